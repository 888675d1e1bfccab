#pragma once
// The class registry through which the hosted application hands its classes to the framework:
// its server module, its main module and its forms, registered while the program starts and
// copied into the server module when that is made.
#include "platform/rtl/Object.h"

#include <vector>

namespace zol {

class TZolGUIServerModule;

extern plat::TClass ZolGUIServerModuleClass;
extern plat::TClass MainModuleClass;
// Index 0: desktop, 1: mobile.
extern plat::TClass AMainFormClass[2];
extern plat::TClass ALoginFormClass[2];
// Further data-module classes; made by the unit's start, freed by its end.
extern std::vector<plat::TClass>* ModuleClassList;
extern TZolGUIServerModule* ZolServerSingletonInstance;

void RegisterServerModuleClass(plat::TClass C);
void RegisterMainModuleClass(plat::TClass C);
// Files a form class as the main or login form of its platform; a later one replaces it.
void RegisterAppFormClass(plat::TClass C, bool IsLoginForm, bool IsMobileForm);
// The same, asking the form class itself which it is.
template <class F> void RegisterAppFormClass() {
  RegisterAppFormClass(F::StaticClass(), F::IsLoginForm(), F::IsMobileForm());
}

// Hands the registered classes, the executable's folder and name to the module; the hosted
// application's FirstInit calls it.
void InitServerModule(TZolGUIServerModule* M);

// Files the executable's version record, from which the framework learns its version; a program
// calls it before the units start.
void RegisterBuildVersion();

void initializeZolGUIVars();
void finalizeZolGUIVars();

} // namespace zol
