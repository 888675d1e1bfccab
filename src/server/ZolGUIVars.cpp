/*
 * Holds the class registry and hands it to the server module: the hosted application's
 * registration calls fill the globals, and InitServerModule copies them, with the executable's
 * folder and name, into the module it makes. The data-module list exists only between this unit's
 * start and end, so the module gets a list only while the unit is started.
 */
#include "server/ZolGUIVars.h"

#include "platform/rtl/SysUtils.h"
#include "platform/streaming/Resources.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"
#include "server/zolWinUtils.h"

namespace zol {

plat::TClass ZolGUIServerModuleClass = nullptr;
plat::TClass MainModuleClass = nullptr;
plat::TClass AMainFormClass[2] = {nullptr, nullptr};
plat::TClass ALoginFormClass[2] = {nullptr, nullptr};
std::vector<plat::TClass>* ModuleClassList = nullptr;
TZolGUIServerModule* ZolServerSingletonInstance = nullptr;

namespace {
int gUnitCounter = 0;
std::vector<plat::TClass> gModuleClassList;
} // namespace

// A later registration replaces the earlier class.
void RegisterServerModuleClass(plat::TClass C) {
  ZolGUIServerModuleClass = C;
}

void RegisterMainModuleClass(plat::TClass C) {
  MainModuleClass = C;
}

void RegisterAppFormClass(plat::TClass C, bool IsLoginForm, bool IsMobileForm) {
  (IsLoginForm ? ALoginFormClass : AMainFormClass)[IsMobileForm ? 1 : 0] = C;
}

void InitServerModule(TZolGUIServerModule* M) {
  ZolServerSingletonInstance = M;
  // Outside the unit's start and end the list pointer is null and the module keeps its own list.
  if (ModuleClassList)
    M->SetModuleClassList(*ModuleClassList);
  M->SetMainModuleClass(MainModuleClass);
  // Index 0 is the desktop entry, 1 the mobile one, matching RegisterAppFormClass.
  for (bool mobile : {false, true}) {
    M->SetMainFormClass(mobile, AMainFormClass[mobile ? 1 : 0]);
    M->SetLoginFormClass(mobile, ALoginFormClass[mobile ? 1 : 0]);
  }
  M->SetProcessPath(GetModulePath());
  M->SetProcessName(plat::ExtractFileName(GetLibraryName()));
  M->InitPath();
}

void initializeZolGUIVars() {
  // The counter starts at 0, so only the first start runs: two starts leave it at -2, and only the
  // second end brings it back to 0 and clears the list.
  if (gUnitCounter-- != 0)
    return;
  ModuleClassList = &gModuleClassList;
}

void finalizeZolGUIVars() {
  if (++gUnitCounter != 0)
    return;
  gModuleClassList.clear();
  ModuleClassList = nullptr;
}

void RegisterBuildVersion() {
  // Built once and kept static, so the bytes handed to the resource registry stay valid for the
  // program's whole run.
  static const std::string text = [] {
    std::vector<std::string> parts = plat::SplitString(ZOL_VERSION, ".");
    // Pads missing parts with "0" and drops any beyond four: "3.1" gives VMajor=3, VMinor=1,
    // VRelease=0, VBuild=0.
    parts.resize(4, "0");
    return "VMajor=" + parts[0] + "\r\nVMinor=" + parts[1] + "\r\nVRelease=" + parts[2] +
           "\r\nVBuild=" + parts[3] + "\r\n";
  }();
  plat::RegisterResource(kBuildVersionResource, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace zol
