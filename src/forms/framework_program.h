#pragma once
// The life of a small server program on the framework with a server module and a main module of
// its own and the framework's units only (the browser suites' program, the benchmarks' program):
// its form resources come first, since the units' start and the server module read them; then
// the framework's units, the program's classes, the application and its server module (which
// starts the server); the main loop runs until the server is told to stop, and the end of the
// program ends the units through the exit procedures.
#include "forms/framework_units.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Application.h"
#include "server/ZolGUIVars.h"

#include <cstdio>
#include <exception>

namespace zol {

namespace program_detail {
inline void finalizeUnits() {
  finalizeFrameworkUnits();
  plat::DoneApplication();
}
} // namespace program_detail

// Name: the program's name before the message of a server module that could not be made (the
// program then ends with 1). RegisterForms: registers the program's form classes.
template <class ServerModule, class MainModule>
void RunServerProgram(int Argc, char** Argv, const char* Name, void (*RegisterFormResources)(),
                      void (*RegisterForms)()) {
  plat::SetProgramArguments(Argc, Argv);
  RegisterFormResources();
  RegisterBuildVersion();
  initializeFrameworkUnits();
  RegisterServerModuleClass(ServerModule::StaticClass());
  RegisterMainModuleClass(MainModule::StaticClass());
  RegisterForms();
  plat::AddExitProc(&program_detail::finalizeUnits);
  plat::ReportMemoryLeaksOnShutdown = true;

  plat::TApplication* app = plat::CreateApplication();
  app->Initialize();
  try {
    plat::NewComponent<ServerModule>(app);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", Name, e.what());
    plat::Halt(1);
  }
  app->Run();
  plat::Halt(plat::ExitCode);
}

} // namespace zol
