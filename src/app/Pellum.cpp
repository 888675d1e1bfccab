// The program's entry: the units start in order, the application object is made, the server
// module is created (which starts the server), and the main loop runs until the server is told
// to stop. The end of the program shuts the server down through the exit procedures.
#include "app/FormResources.h"
#include "app/MainModule.h"
#include "app/Mainm.h"
#include "app/ServerModule.h"
#include "forms/framework_units.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Application.h"
#include "server/ZolGUIVars.h"

#include <cstdio>
#include <exception>

namespace {

void initializeUnits() {
  zol::initializeFrameworkUnits();
  pellum::initializeServerModule();
  pellum::initializeMainModule();
  pellum::initializeMainm();
}

void finalizeUnits() {
  pellum::finalizeMainm();
  pellum::finalizeMainModule();
  pellum::finalizeServerModule();
  zol::finalizeFrameworkUnits();
  plat::DoneApplication();
}

} // namespace

int main(int argc, char** argv) {
  plat::SetProgramArguments(argc, argv);
  // The form resources come first: the units' initializations and the server module read them.
  pellum::RegisterFormResources();
  zol::RegisterBuildVersion();
  initializeUnits();
  plat::AddExitProc(&finalizeUnits);
  plat::ReportMemoryLeaksOnShutdown = true;

  plat::TApplication* app = plat::CreateApplication();
  app->Initialize();
  try {
    plat::NewComponent<pellum::TZolServerModule>(app);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pellum: %s\n", e.what());
    plat::Halt(1);
  }
  app->Run();
  plat::Halt(plat::ExitCode);
}
