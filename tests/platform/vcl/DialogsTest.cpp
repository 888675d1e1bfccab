/*
 * Checks, through table-driven loops, that each message-dialog button maps to its caption and to
 * the enum name its runtime type information reports, that each dialog kind maps to its caption,
 * and that two grid options carry their names.
 */
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

using namespace plat;

// The framework compares these captions with the browser library's own, so each must be the
// platform's exactly, accelerator mark included.
TEST(Dialogs, ButtonsAndKindsCarryThePlatformsCaptionsAndNames) {
  // Name serves twice: as the label printed when a caption check fails, and as the expected enum
  // name.
  const struct {
    TMsgDlgBtn Button;
    const char* Caption;
    const char* Name;
  } buttons[] = {{mbYes, "&Yes", "mbYes"},
                 {mbNo, "&No", "mbNo"},
                 {mbOK, "OK", "mbOK"},
                 {mbCancel, "Cancel", "mbCancel"},
                 {mbAbort, "&Abort", "mbAbort"},
                 {mbRetry, "&Retry", "mbRetry"},
                 {mbIgnore, "&Ignore", "mbIgnore"},
                 {mbAll, "&All", "mbAll"},
                 {mbNoToAll, "N&o to All", "mbNoToAll"},
                 {mbYesToAll, "Yes to &All", "mbYesToAll"},
                 {mbHelp, "&Help", "mbHelp"},
                 {mbClose, "&Close", "mbClose"}};
  for (const auto& b : buttons) {
    EXPECT_EQ(MsgDlgButtonCaption(b.Button), b.Caption) << b.Name;
    // The null pointer only selects the PlatTypeInfo overload for TMsgDlgBtn; the enum value is
    // passed as a 64-bit ordinal.
    EXPECT_EQ(GetEnumName(PlatTypeInfo(static_cast<TMsgDlgBtn*>(nullptr)), int64_t(b.Button)), b.Name);
  }
  const struct {
    TMsgDlgType Kind;
    const char* Caption;
  } kinds[] = {{mtWarning, "Warning"},
               {mtError, "Error"},
               {mtInformation, "Information"},
               {mtConfirmation, "Confirm"},
               {mtCustom, ""}};
  // mtCustom expects an empty caption.
  for (const auto& k : kinds)
    EXPECT_EQ(MsgDlgTypeCaption(k.Kind), k.Caption);
  EXPECT_EQ(GetEnumName(PlatTypeInfo(static_cast<TGridOption*>(nullptr)), int64_t(goRowSelect)),
            "goRowSelect");
  EXPECT_EQ(GetEnumName(PlatTypeInfo(static_cast<TGridOption*>(nullptr)), int64_t(goThumbTracking)),
            "goThumbTracking");
}
