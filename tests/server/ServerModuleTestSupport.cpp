/*
 * Builds the tests' own server modules. FirstInit initialises a module as a server module and
 * points its process at the folder held in NextFolder, so MakeModule stores the folder before it
 * constructs the component. The published handlers each add one "Test" log line, so a resource's
 * event bindings can be checked by reading the order of the log, and ModuleRaise throws to try out
 * a failing event. UseResource, ModuleText and UseArguments set the resource text and program
 * arguments that the next MakeModule picks up, so tests call them before it.
 */
#include "ServerModuleTestSupport.h"

#include "platform/rtl/System.h"
#include "platform/rtti/Published.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIMainModule.h"
#include "server/zolLogger.h"
#include "support/ResourceTextSupport.h"

namespace servertest {

// Publishes the handlers by name; these are the names that event properties in the resource text
// refer to, such as OnCreate = ModuleCreate.
PLAT_IMPLEMENT_PUBLISHED(TTestServerModule, zol::TZolGUIServerModule) {
  P.Method("ModuleBeforeInit", &TTestServerModule::ModuleBeforeInit);
  P.Method("ModuleCreate", &TTestServerModule::ModuleCreate);
  P.Method("ModuleBeforeShutdown", &TTestServerModule::ModuleBeforeShutdown);
  P.Method("ModuleDestroy", &TTestServerModule::ModuleDestroy);
  P.Method("ModuleRaise", &TTestServerModule::ModuleRaise);
}

PLAT_IMPLEMENT_CLASS(TTestBareModule, zol::TZolGUIServerModule)

void TTestBareModule::FirstInit() {
  zol::InitServerModule(this);
  // NextFolder is static, so a bare module takes whatever folder the last MakeModule stored.
  SetProcessPath(TTestServerModule::NextFolder);
  SetProcessName("servertest");
}

PLAT_IMPLEMENT_CLASS(TTestMainModule, zol::TZolGUIMainModule)

void TTestServerModule::FirstInit() {
  zol::InitServerModule(this);
  SetProcessPath(NextFolder);
  SetProcessName("servertest");
}

void TTestServerModule::ModuleBeforeInit(plat::TObject*) {
  Logger()->AddLog("Test", "OnBeforeInit");
}
void TTestServerModule::ModuleCreate(plat::TObject*) {
  Logger()->AddLog("Test", "OnCreate");
}
void TTestServerModule::ModuleBeforeShutdown(plat::TObject*) {
  Logger()->AddLog("Test", "OnBeforeShutdown");
}
void TTestServerModule::ModuleDestroy(plat::TObject*) {
  Logger()->AddLog("Test", "OnDestroy");
}

// Throws from inside an event handler, so a test can see how the module reacts when a bound event
// fails.
void TTestServerModule::ModuleRaise(plat::TObject*) {
  throw zol::EZolGUIException("raised by a handler");
}

void TTestServerModule::ModuleException(zol::TZolGUIMainModule* Sender, std::exception_ptr, bool& Handled) {
  // The call is counted and the sender kept before the possible throw, so a test still sees the
  // call when RaiseInHandler makes it fail; in that case Handled keeps the value it came in with.
  ++ExceptionCalls;
  LastSender = Sender;
  if (RaiseInHandler)
    throw plat::EConvertError("handler failed");
  Handled = HandleIt;
}

void UseResource(const std::string& Text) {
  testsupport::RegisterResourceText("TTESTSERVERMODULE", Text);
}

std::string ModuleText(std::initializer_list<std::string> PropertyLines) {
  // For example, ModuleText({"Enabled = False"}) gives "object TestServerModule:
  // TTestServerModule", then "OldCreateOrder = False", "Enabled = False", "Height = 150" and
  // "Width = 215" on indented lines, then "end".
  std::string text = "object TestServerModule: TTestServerModule\n  OldCreateOrder = False\n";
  for (const std::string& line : PropertyLines)
    text += "  " + line + "\n";
  return text + "  Height = 150\n  Width = 215\nend\n";
}

void UseArguments(std::initializer_list<std::string> Args) {
  // The program name comes first as argv[0], and the caller's arguments follow in order.
  std::vector<std::string> all{"servertest"};
  all.insert(all.end(), Args.begin(), Args.end());
  // The pointers in argv point into the strings of all, so they stay valid only while all lives.
  std::vector<const char*> argv;
  for (const std::string& a : all)
    argv.push_back(a.c_str());
  plat::SetProgramArguments(int(argv.size()), argv.data());
}

TTestServerModule* MakeModule(const std::string& Folder) {
  // The folder must be stored before construction, because FirstInit reads it while NewComponent
  // runs.
  TTestServerModule::NextFolder = Folder;
  return plat::NewComponent<TTestServerModule>(nullptr);
}

} // namespace servertest
