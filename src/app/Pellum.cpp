// The program's entry: the units start in order, the application object is made, the server
// module is created (which starts the server), and the main loop runs until the server is told
// to stop. The end of the program shuts the server down through the exit procedures.
#include "app/FormResources.h"
#include "app/MainModule.h"
#include "app/Mainm.h"
#include "app/ServerModule.h"
#include "forms/framework_units.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/streaming/Resources.h"
#include "platform/vcl/Application.h"
#include "server/zolGUIConst.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// The executable's version record, from which the framework learns its version.
void registerBuildVersion() {
  static const std::string text = [] {
    std::vector<std::string> parts = plat::SplitString(ZOL_VERSION, ".");
    parts.resize(4, "0");
    return "VMajor=" + parts[0] + "\r\nVMinor=" + parts[1] + "\r\nVRelease=" + parts[2] +
           "\r\nVBuild=" + parts[3] + "\r\n";
  }();
  plat::RegisterResource(zol::kBuildVersionResource, reinterpret_cast<const uint8_t*>(text.data()),
                         text.size());
}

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
  registerBuildVersion();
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
