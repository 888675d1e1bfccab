#pragma once
// The session registry of modules: names in form resources that point into another module
// ("DataModule1.Table1") resolve to a form or data module of the calling thread's session, a
// data module being made for the session on first reference; names of forms and data modules
// need to be unique within their session only; data modules join their session's list instead
// of the process-wide one.
#include "platform/rtl/Component.h"
#include "platform/streaming/GlobalNames.h"
#include "platform/vcl/DataModule.h"

#include <map>
#include <mutex>

namespace zol {

using String = plat::String;
class IZolModuleSession;

// The data-module hooks of the registry, in place of the platform's, which it keeps.
class TZolDataModuleReg : public plat::TObject {
  PLAT_CLASS(TZolDataModuleReg, plat::TObject)
public:
  virtual void Create() {}
  // In web mode the module joins its session's list (nothing happens without a session);
  // outside web mode the previous hook runs.
  void AddDataModule(plat::TDataModule* DataModule);
  // The module leaves the list of the session it joined (found through its main module or the
  // calling thread's session, whichever thread frees it) and is unregistered from the
  // session's main module; without a session the previous hook runs.
  void RemoveDataModule(plat::TDataModule* DataModule);

  plat::TDataModuleHook pAddDataModule;
  plat::TDataModuleHook pRemoveDataModule;

private:
  std::mutex FLock;
  std::map<plat::TDataModule*, IZolModuleSession*> FSessions; // the session each module joined
};

// Starts and stops the registry; starts and stops nest.
void zolGUI_InitModuleReg();
void zolGUI_DoneModuleReg();

// The global-component finder given to the platform: the lookup that makes a missing data
// module.
plat::TComponent* zol_FindRegisteredComponent(const String& Name);
// The lookup in the calling thread's session: its forms (not inline) by name, then its data
// modules; with CreateIfMissing a new data module of the class "T" + Name from the server
// module's module classes, owned by and registered with the session's main module. Null
// outside web mode, while the registry is stopped and without a session.
plat::TComponent* FindRegisteredComponent(const String& Name, bool CreateIfMissing);
// The name test given to the platform: in web mode unique within the session.
bool zol_IsUniqueGlobalComponentNameProc(const String& Name);

// The registry while started, else null.
TZolDataModuleReg* DataModuleReg();

} // namespace zol
