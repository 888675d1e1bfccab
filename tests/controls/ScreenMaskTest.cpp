// The screen mask on a real session's form: the first render of the attached control's mask,
// whether the screen mask was made before or after it, each later setting, and what a disabled
// screen mask, a component without a mask and a freed component change.
#include "controls/TimerLabelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace timerlabeltest;
using buttontest::Has;
using zol::String;

// Each test opens its own form through OpenMasked. The four pointers below are filled inside that
// form's creation callback and are used by the test afterwards.
class ScreenMaskTest : public TimerLabelTest {
protected:
  // Opens the form with a button "Masked" whose mask the screen mask "Mask1" configures (made
  // before the button when MaskFirst), with the message "Wait", covering the label "Area"; Setup
  // may change the screen mask before the first render.
  void OpenMasked(bool MaskFirst, const std::function<void(zol::TZolScreenMask*)>& Setup = nullptr) {
    OpenForm([&](webformtest::TTestWebForm* F) {
      // Both orders share this lambda, so MaskFirst changes only where in the creation sequence
      // the screen mask is made, not how it is made or named.
      auto makeMask = [&] {
        Mask = plat::NewComponent<zol::TZolScreenMask>(F);
        Mask->SetName("Mask1");
      };
      if (MaskFirst)
        makeMask();
      Masked = plat::NewComponent<zol::TZolButton>(F);
      Masked->SetName("Masked");
      Masked->SetParent(F);
      Area = plat::NewComponent<zol::TZolLabel>(F);
      Area->SetName("Area");
      Area->SetParent(F);
      Other = plat::NewComponent<zol::TZolLabel>(F);
      Other->SetName("Other");
      Other->SetParent(F);
      if (!MaskFirst)
        makeMask();
      // These are set after all components exist, in either order, so the order of construction is
      // the only difference MaskFirst makes.
      Mask->SetAttachedControl(Masked);
      Mask->SetTargetControl(Area);
      Mask->SetDisplayMessage("Wait");
      // Setup runs last and still inside the form's creation, so its changes are in place before
      // the first page is rendered.
      if (Setup)
        Setup(Mask);
    });
  }
  zol::TZolScreenMask* Mask = nullptr;
  zol::TZolButton* Masked = nullptr;
  zol::TZolLabel* Area = nullptr;
  zol::TZolLabel* Other = nullptr;
};

TEST_F(ScreenMaskTest, TheFirstRenderSetsTheMaskUpWhetherMadeBeforeOrAfterItsControl) {
  // Both orders must give the same first page. SCOPED_TRACE tags any failure with the order that
  // produced it.
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "made before" : "made after");
    OpenMasked(first);
    const String b = JSName(Masked);
    const String page = Checked("first page", FirstPage);
    EXPECT_TRUE(Has(page, b + ".zolMask={ldMask:true"));
    // The message is accepted either inside the object literal or as a separate assignment after
    // it.
    EXPECT_TRUE(Has(page, "maskMsg:\"Wait\"") || Has(page, b + ".zolMask.maskMsg=\"Wait\";"));
    EXPECT_TRUE(Has(page, b + ".zolMask.targetObj=" + JSName(Area) + ";"));
    EXPECT_TRUE(Mask->GetEnabled());
    EXPECT_TRUE(Masked->GetScreenMask()->GetEnabled());
    EXPECT_EQ(Masked->GetScreenMask()->GetMessage(), "Wait");
    EXPECT_EQ(Masked->GetScreenMask()->GetTarget(), Area);
  }
}

TEST_F(ScreenMaskTest, EachLaterSettingReachesTheMask) {
  OpenMasked(true);
  const String b = JSName(Masked);
  // Each setting changes in its own request, so each answer holds only the statement for that one
  // change.
  EXPECT_TRUE(Has(Checked("message", InRequest([&] { Mask->SetDisplayMessage("Other"); })),
                  b + ".zolMask.maskMsg=\"Other\";"));
  EXPECT_TRUE(Has(Checked("target", InRequest([&] { Mask->SetTargetControl(Other); })),
                  b + ".zolMask.targetObj=" + JSName(Other) + ";"));
  EXPECT_TRUE(
      Has(Checked("disabled", InRequest([&] { Mask->SetEnabled(false); })), b + ".zolMask.ldMask=false;"));
  EXPECT_FALSE(Masked->GetScreenMask()->GetEnabled());
  // Re-enabling writes the whole mask object again with the current message, here "Other", and
  // only then the target.
  const String on = Checked("enabled", InRequest([&] { Mask->SetEnabled(true); }));
  EXPECT_TRUE(InOrder(
      on, {b + ".zolMask={ldMask:true,maskMsg:\"Other\"", b + ".zolMask.targetObj=" + JSName(Other) + ";"}));
  // The same values again write nothing.
  const String same = Checked("same", InRequest([&] {
                                Mask->SetDisplayMessage("Other");
                                Mask->SetTargetControl(Other);
                                Mask->SetEnabled(true);
                              }));
  EXPECT_FALSE(Has(same, "zolMask"));
}

TEST_F(ScreenMaskTest, ADisabledScreenMaskLeavesTheMaskAlone) {
  // The mask is disabled in Setup, before the first render. The page must not mention the button's
  // mask, and later message changes must stay silent too.
  OpenMasked(true, [](zol::TZolScreenMask* M) { M->SetEnabled(false); });
  EXPECT_FALSE(Has(Checked("first page", FirstPage), JSName(Masked) + ".zolMask"));
  EXPECT_FALSE(Masked->GetScreenMask()->GetEnabled());
  EXPECT_FALSE(Has(Checked("message", InRequest([&] { Mask->SetDisplayMessage("Other"); })), "zolMask"));
}

TEST_F(ScreenMaskTest, AComponentWithoutAMaskChangesNothing) {
  plat::TComponent* plain = nullptr;
  OpenMasked(true, [&](zol::TZolScreenMask* M) {
    // A bare TComponent owned by the form has no screen mask, so the settings have nothing to
    // write to.
    plain = plat::NewComponent<plat::TComponent>(M->Owner());
    M->SetAttachedControl(plain);
  });
  EXPECT_FALSE(Has(Checked("first page", FirstPage), "zolMask"));
  const String answer = Checked("changes", InRequest([&] {
                                  Mask->SetDisplayMessage("Other");
                                  Mask->SetTargetControl(Other);
                                  Mask->SetEnabled(false);
                                  // Turning Enabled off and on rewrites the whole mask for a real
                                  // control, but here it must write nothing.
                                  Mask->SetEnabled(true);
                                }));
  EXPECT_FALSE(Has(answer, "zolMask"));
}

TEST_F(ScreenMaskTest, AComponentThatIsBothAttachedAndTargetIsForgottenWhenFreed) {
  OpenMasked(true, [&](zol::TZolScreenMask* M) {
    // Area becomes both the attached control and the target, so freeing it must clear both
    // references.
    M->SetAttachedControl(Area);
    M->SetTargetControl(Area);
  });
  InRequest([&] { Area->Free(); });
  EXPECT_EQ(Mask->GetAttachedControl(), nullptr);
  EXPECT_EQ(Mask->GetTargetControl(), nullptr);
  // With both references cleared, later settings, even a new target, have no control to write to.
  const String answer = Checked("after", InRequest([&] {
                                  Mask->SetDisplayMessage("Other");
                                  Mask->SetEnabled(false);
                                  Mask->SetEnabled(true);
                                  Mask->SetTargetControl(Other);
                                }));
  EXPECT_FALSE(Has(answer, "zolMask"));
}

} // namespace
