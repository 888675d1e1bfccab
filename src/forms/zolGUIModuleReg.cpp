/*
 * Routes data-module tracking and global component-name lookups to per-session lists in web mode,
 * and hands them to the previously installed platform hooks otherwise. zolGUI_InitModuleReg
 * installs one TZolDataModuleReg as the add/remove hook, the find-global-component proc, the
 * unique-name proc and the fixup scope, saving what it replaces. zolGUI_DoneModuleReg puts those
 * back. AddDataModule records each module's session in FSessions, so RemoveDataModule reaches the
 * same session list later. Lookups search the current session and can build a missing module from
 * the server's class list.
 */
#include "forms/zolGUIModuleReg.h"

#include "components/zolGUIRTTI.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIModuleSession.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"

#include <algorithm>
#include <atomic>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolDataModuleReg, plat::TObject)

namespace {

// Changed under the global name-space lock; read by the lookups of any thread.
std::atomic<TZolDataModuleReg*> gDataModuleReg{nullptr};
plat::TIsUniqueGlobalNameProc pIsUniqueGlobalComponentNameProc = nullptr;
// Init calls minus Done calls. Only the first Init installs the hooks, and only the Done that
// brings this back to zero removes them.
int ICreated = 0;
plat::TFixupScopeProc gPreviousFixupScope = nullptr;

// Pending references of other modules belong to the session that read them.
const void* sessionScope() {
  return CurrentModuleSession();
}

template <class List> bool contains(const List& L, plat::TComponent* C) {
  return std::find(L.begin(), L.end(), C) != L.end();
}

} // namespace

TZolDataModuleReg* DataModuleReg() {
  return gDataModuleReg.load();
}

// ---- Data-module hooks ----

void TZolDataModuleReg::AddDataModule(plat::TDataModule* DataModule) {
  // Outside web mode nothing is recorded, and the call goes to the hook that was active before
  // Init.
  if (!ZolWebMode()) {
    if (pAddDataModule.Assigned())
      pAddDataModule(DataModule);
    return;
  }
  // The owner's session takes precedence over the current one. If neither exists, the module is
  // not tracked.
  IZolModuleSession* session = ModuleSessionOf(DataModule->Owner());
  if (!session)
    session = CurrentModuleSession();
  if (!session)
    return;
  std::vector<plat::TComponent*>& list = session->ModuleSessionDataModules();
  // A repeated add leaves the list unchanged but rewrites the FSessions entry.
  if (!contains(list, DataModule))
    list.push_back(DataModule);
  std::lock_guard lock(FLock);
  FSessions[DataModule] = session;
}

void TZolDataModuleReg::RemoveDataModule(plat::TDataModule* DataModule) {
  IZolModuleSession* session = nullptr;
  {
    std::lock_guard lock(FLock);
    // The session recorded at add time is used first, so removal finds the right list even when
    // another session is current.
    if (auto it = FSessions.find(DataModule); it != FSessions.end()) {
      session = it->second;
      FSessions.erase(it);
    }
  }
  if (!session)
    session = ModuleSessionOf(DataModule->Owner());
  if (!session)
    session = CurrentModuleSession();
  // If no session can be found, the call falls back to the previous hook, even in web mode.
  if (!session) {
    if (pRemoveDataModule.Assigned())
      pRemoveDataModule(DataModule);
    return;
  }
  std::erase(session->ModuleSessionDataModules(), static_cast<plat::TComponent*>(DataModule));
  // The main module is not unregistered from itself.
  if (TZolGUIMainModule* main = session->ModuleSessionMainModule(); main && main != DataModule)
    main->UnRegisterModuleInstance(DataModule);
}

// ---- Start and stop ----

void zolGUI_InitModuleReg() {
  plat::TGlobalNameSpaceWriteGuard nameSpace;
  // The count rises even on an early return, so a nested Init needs its own matching Done.
  if (++ICreated != 1 || gDataModuleReg.load())
    return;
  TZolDataModuleReg* reg = plat::NewObject<TZolDataModuleReg>();
  // The hooks being replaced are kept for non-web calls and for restoring them in Done.
  reg->pAddDataModule = plat::AddDataModule();
  reg->pRemoveDataModule = plat::RemoveDataModule();
  plat::SetAddDataModule(plat::TDataModuleHook(reg, &TZolDataModuleReg::AddDataModule));
  plat::SetRemoveDataModule(plat::TDataModuleHook(reg, &TZolDataModuleReg::RemoveDataModule));
  plat::RegisterFindGlobalComponentProc(&zol_FindRegisteredComponent);
  pIsUniqueGlobalComponentNameProc =
      plat::IsUniqueGlobalComponentNameProc.exchange(&zol_IsUniqueGlobalComponentNameProc);
  gPreviousFixupScope = plat::SetFixupScopeProc(&sessionScope);
  // The registry is published last, so lookups only see it once every hook is in place.
  gDataModuleReg = reg;
}

void zolGUI_DoneModuleReg() {
  plat::TGlobalNameSpaceWriteGuard nameSpace;
  if (ICreated == 0 || --ICreated != 0)
    return;
  // The registry is cleared first, so lookups return nullptr while the hooks are being restored.
  TZolDataModuleReg* reg = gDataModuleReg.exchange(nullptr);
  if (!reg)
    return;
  plat::UnregisterFindGlobalComponentProc(&zol_FindRegisteredComponent);
  plat::IsUniqueGlobalComponentNameProc = pIsUniqueGlobalComponentNameProc;
  pIsUniqueGlobalComponentNameProc = nullptr;
  plat::SetFixupScopeProc(gPreviousFixupScope);
  gPreviousFixupScope = nullptr;
  plat::SetAddDataModule(reg->pAddDataModule);
  plat::SetRemoveDataModule(reg->pRemoveDataModule);
  reg->Free();
}

// ---- Lookups ----

plat::TComponent* FindRegisteredComponent(const String& Name, bool CreateIfMissing) {
  if (!ZolWebMode() || !gDataModuleReg.load())
    return nullptr;
  IZolModuleSession* session = CurrentModuleSession();
  if (!session)
    return nullptr;
  // Inline forms are skipped. Names compare case-insensitively, and forms are searched before data
  // modules, so a form wins over a module with the same name.
  for (plat::TComponent* form : session->ModuleSessionForms())
    if (!form->ComponentState().Contains(plat::csInline) && plat::SameText(form->Name(), Name))
      return form;
  for (plat::TComponent* module : session->ModuleSessionDataModules())
    if (plat::SameText(module->Name(), Name))
      return module;
  TZolGUIServerModule* server = TZolRequestScope::CurrentModule();
  if (!CreateIfMissing || !server)
    return nullptr;
  for (plat::TClass cls : server->ModuleClassList()) {
    // For example, the name "Orders" matches class "TOrders". Only the first matching class is
    // used.
    if (!plat::SameText(cls->Name, "T" + Name))
      continue;
    TZolGUIMainModule* main = session->ModuleSessionMainModule();
    if (!main)
      return nullptr;
    // The new module is owned by the session's main module and registered with it.
    auto* module =
        plat::Construct(plat::NewInstanceOf<plat::TComponent>(cls), static_cast<plat::TComponent*>(main));
    main->RegisterModuleInstance(module);
    return module;
  }
  return nullptr;
}

plat::TComponent* zol_FindRegisteredComponent(const String& Name) {
  return FindRegisteredComponent(Name, true);
}

bool zol_IsUniqueGlobalComponentNameProc(const String& Name) {
  // A name is unique in web mode when nothing in the current session matches. No module is created
  // during this check.
  if (ZolWebMode())
    return FindRegisteredComponent(Name, false) == nullptr;
  if (pIsUniqueGlobalComponentNameProc)
    return pIsUniqueGlobalComponentNameProc(Name);
  return plat::FindGlobalComponent(Name) == nullptr;
}

} // namespace zol
