#pragma once
// A server module of the tests' own: read from a resource that a test writes in the text form,
// started in a temporary folder with a command line of the test's choice, and the lines of
// its log in order.
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace servertest {

class TTestServerModule : public zol::TZolGUIServerModule {
  PLAT_CLASS(TTestServerModule, zol::TZolGUIServerModule)
public:
  // The start folder of the next module made.
  static inline std::string NextFolder;

  void FirstInit() override;

  // Handlers that resources bind by name; each writes a log line, so the order of events
  // and log lines can be read from the log.
  void ModuleBeforeInit(plat::TObject* Sender);
  void ModuleCreate(plat::TObject* Sender);
  void ModuleBeforeShutdown(plat::TObject* Sender);
  void ModuleDestroy(plat::TObject* Sender);
  void ModuleRaise(plat::TObject* Sender);

  // An OnException handler: records what it was given and answers HandleIt.
  void ModuleException(zol::TZolGUIMainModule* Sender, std::exception_ptr E, bool& Handled);
  bool HandleIt = false;
  bool RaiseInHandler = false;
  int ExceptionCalls = 0;
  zol::TZolGUIMainModule* LastSender = nullptr;
};

// A module without a form resource of its own.
class TTestBareModule : public zol::TZolGUIServerModule {
  PLAT_CLASS(TTestBareModule, zol::TZolGUIServerModule)
public:
  void FirstInit() override;
};

// A main module whose session has a client address.
class TTestMainModule : public zol::TZolGUIMainModule {
  PLAT_CLASS(TTestMainModule, zol::TZolGUIMainModule)
public:
  std::string GetRemoteAddress() const override { return "10.0.0.9"; }
};

// The resource of TTestServerModule from now on, given as text.
void UseResource(const std::string& Text);
// The resource with these property lines inside the root object.
std::string ModuleText(std::initializer_list<std::string> PropertyLines);
// The program's arguments from now on (the program's name comes first by itself).
void UseArguments(std::initializer_list<std::string> Args);

// A module made in Folder from the current resource and arguments.
TTestServerModule* MakeModule(const std::string& Folder);

// A disabled module of its own in a temporary folder for each test, with no program arguments.
class ModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseArguments({});
    setenv("ZOLGUI_HOME", (Dir.Path + "fw/").c_str(), 1);
    UseResource(ModuleText({"Enabled = False"}));
    Module = MakeModule(Dir.Path);
  }
  void TearDown() override {
    Module->Free();
    unsetenv("ZOLGUI_HOME");
  }
  testsupport::TempDir Dir;
  TTestServerModule* Module = nullptr;
};

using testsupport::InOrder;
using testsupport::LogLines;

} // namespace servertest
