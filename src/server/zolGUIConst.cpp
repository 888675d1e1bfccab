#include "server/zolGUIConst.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/streaming/Resources.h"

#include <memory>

namespace zol {

std::string FrameWorkversion = "0.0.0.0";
std::string ZolExtJSVersion;
std::string ZolTouchVersion;
std::string ZolThemeVersion;

const char* const kZolServerCaption = "ZolGUI Server";
const char* const kZolBrowserNotSupported =
    "Your browser is not supported.<br />You may experience compatibility issues.";
const char* const kZolNoChildControls = "TZolControl can not accept child controls.";

namespace {
// Counts nested starts downwards. Example: two initialize calls take it 0 to -1 (the first call
// runs) then -2 (the second returns early). Two finalize calls take it to -1 (returns early) and
// then 0, and only that last call resets the versions.
int gUnitCounter = 0;
} // namespace

std::string VersionFromText(const std::string& Text) {
  std::unique_ptr<plat::TStringList, void (*)(plat::TStringList*)> lines(
      plat::NewObject<plat::TStringList>(), [](plat::TStringList* l) { l->Free(); });
  lines->SetText(Text);
  return lines->Values("VMajor") + "." + lines->Values("VMinor") + "." + lines->Values("VRelease") + "." +
         lines->Values("VBuild");
}

std::string ReadVersion(const std::string& ResName, uintptr_t Instance) {
  (void)Instance; // the program's resources are one store
  std::unique_ptr<plat::TResourceStream, void (*)(plat::TResourceStream*)> res(
      plat::NewObject<plat::TResourceStream>(ResName), [](plat::TResourceStream* r) { r->Free(); });
  return VersionFromText(std::string(reinterpret_cast<const char*>(res->Memory()), size_t(res->Size())));
}

void initializeZolGUIConst() {
  if (gUnitCounter-- != 0)
    return;
  FrameWorkversion = ReadVersion(kBuildVersionResource);
  ZolExtJSVersion = ZOL_EXTJS_VERSION;
  ZolTouchVersion = "2.4.2";
}

void finalizeZolGUIConst() {
  if (++gUnitCounter != 0)
    return;
  FrameWorkversion = "0.0.0.0";
  ZolExtJSVersion.clear();
  ZolTouchVersion.clear();
  ZolThemeVersion.clear();
}

} // namespace zol
