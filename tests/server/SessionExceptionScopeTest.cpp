// The application's exception handler runs in the session whose main module reports the
// exception, and the thread's own scope comes back after it, however the handler ends; a handler
// that tries to end the program is refused, alerts its session, and the server serves on.
#include "server/zolGUIApplication.h"

#include "bridge/ExtWendUtils.h"
#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/SessionTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServerStats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zol;

// Returns an exception_ptr that holds a thrown EZolGUIException. This is the form HandleException
// takes, and nothing escapes.
std::exception_ptr raised(const char* Message) {
  try {
    throw EZolGUIException(Message);
  } catch (...) {
    return std::current_exception();
  }
}

// The application's OnException: records the thread's session and runs a test's step.
struct ExceptionHandler : plat::TObject {
  // Reads the thread's session and application at the moment of the call. This shows whose scope
  // HandleException set up for the handler. Step runs before Handled is set, so a Step that throws
  // leaves Handled untouched.
  void Handle(TZolGUIMainModule* Sender, std::exception_ptr, bool& Handled) {
    ++Calls;
    SeenSender = Sender;
    SeenSession = ZolSession();
    SeenApplication = ZolApplication();
    if (Step)
      Step();
    Handled = true;
  }
  int Calls = 0;
  TZolGUIMainModule* SeenSender = nullptr;
  TZolGUISession* SeenSession = nullptr;
  TZolGUIApplication* SeenApplication = nullptr;
  std::function<void()> Step;
};

class SessionExceptionScopeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Removes the "m" session class type, then initialises the application. The server is then
    // pointed at the test application, and its OnException is bound to Handler.
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    sessionapp::UseTestApplication(Env.Server);
    Env.Server->OnException = TZolExceptionEvent(Handler, &ExceptionHandler::Handle);
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the event is unbound while Handler still
    // lives. The thread variables are cleared so the next test starts with no scope.
    Env.Server->OnException.Clear();
    ClearThreadVars();
  }

  int Get(const std::string& Target = "/") {
    routetest::Request r;
    r.target = Target;
    return routetest::Send(Env.Server, r).status;
  }

  // The server's sessions other than Not.
  TZolGUISession* SessionOtherThan(TZolGUISession* Not = nullptr) {
    // Copies the list under the lock and searches the copy. The first session that is not Not is
    // the answer, or null when there is none.
    Env.Sessions->Lock();
    const std::vector<ManagedSession*> list = Env.Sessions->SessionList();
    Env.Sessions->Unlock();
    for (ManagedSession* s : list)
      if (s != Not)
        return dynamic_cast<TZolGUISession*>(s);
    return nullptr;
  }

  std::string LogText() {
    std::string all;
    // Joins the text of every regular file under the log folder, at any depth, in the order the
    // directory iterator yields them.
    for (const auto& file : std::filesystem::recursive_directory_iterator(Env.Dir.Path + "log"))
      if (file.is_regular_file()) {
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
      }
    return all;
  }

  // Clock is declared first, so it is installed before Env makes the server and removed only after
  // Env is destroyed.
  testsupport::ScopedManualClock Clock;
  sessiontest::ServerWithManager Env;
  ExceptionHandler HandlerObject;
  // Handler points at HandlerObject, the object that the OnException event is bound to.
  ExceptionHandler* Handler = &HandlerObject;
};

TEST_F(SessionExceptionScopeTest, TheHandlerRunsInTheMainModulesSessionAndTheScopeComesBack) {
  // Each plain GET here opens a new session, so two requests give the two different sessions
  // checked below.
  ASSERT_EQ(Get(), 200);
  TZolGUISession* failing = SessionOtherThan();
  ASSERT_EQ(Get(), 200);
  TZolGUISession* other = SessionOtherThan(failing);
  ASSERT_TRUE(failing && other && failing != other);
  ASSERT_NE(failing->ZolMainModule(), nullptr);

  struct Case {
    const char* Name;
    TZolGUISession* Before; // the thread's scope when the exception is reported
    bool HandlerRaises;
  };
  // The cases are: no scope, another session's scope, the failing session's own scope, and a
  // handler that throws. In each one the handler must see the failing session, and the earlier
  // scope must come back afterwards.
  for (const Case& c : {Case{"no scope", nullptr, false}, Case{"another session", other, false},
                        Case{"its own session", failing, false}, Case{"a raising handler", other, true}}) {
    SCOPED_TRACE(c.Name);
    SetThreadScope(c.Before);
    Handler->Step = c.HandlerRaises ? std::function<void()>([] { throw plat::EConvertError("handler"); })
                                    : std::function<void()>();
    const int calls = Handler->Calls;
    // The sender is the failing session's main module. HandleException takes the handler's session
    // from it, whatever the thread's scope is.
    Env.Server->HandleException(failing->ZolMainModule(), raised("in a session"), "", true);
    EXPECT_EQ(Handler->Calls, calls + 1);
    EXPECT_EQ(Handler->SeenSender, failing->ZolMainModule());
    EXPECT_EQ(Handler->SeenSession, failing);
    EXPECT_EQ(Handler->SeenApplication, failing->ZolGUIApplication());
    // The scope comes back even in the raising case, where the handler's throw ended the call
    // early.
    EXPECT_EQ(ZolSession(), c.Before);
    EXPECT_EQ(ZolApplication(), c.Before ? c.Before->ZolGUIApplication() : nullptr);
  }
  // The handler's throw in the last case is logged under HandleException as an EConvertError, and
  // it does not escape the call.
  EXPECT_NE(LogText().find("[TZolGUIServerModule.HandleException]:EConvertError : handler"),
            std::string::npos);

  // Another sender is no main module: the handler gets none and the thread's scope as it is.
  SetThreadScope(other);
  // With a null sender the handler runs in the thread's current scope, which is other here.
  Env.Server->HandleException(nullptr, raised("elsewhere"), "", true);
  EXPECT_EQ(Handler->SeenSender, nullptr);
  EXPECT_EQ(Handler->SeenSession, other);
}

TEST_F(SessionExceptionScopeTest, AHandlerThatEndsTheProgramIsRefusedAndAlertsItsSession) {
  ASSERT_EQ(Get(), 200);
  TZolGUISession* failing = SessionOtherThan();
  ASSERT_TRUE(failing);
  ASSERT_EQ(ZolGlobalServer(), Env.Server);
  ASSERT_FALSE(Env.Server->Terminated());
  // With ZolExitProc installed as the exit procedure, the Halt(3) inside the handler goes through
  // it and is refused.
  plat::SetExitProc(&ZolExitProc);
  Handler->Step = [] { plat::Halt(3); };
  // The response is cleared so that the alert found below can only come from this call.
  failing->Response.clear();

  // The refusal stops the handler before it could call the exception handled.
  EXPECT_FALSE(Env.Server->HandleException(failing->ZolMainModule(), raised("fatal"), "", true));
  // The handler ran exactly once, and HandleException answered false because Handled = true was
  // never reached.
  EXPECT_EQ(Handler->Calls, 1);
  const std::string message = "Unexpected attempt to terminate server application with Exit Code: 3";
  EXPECT_NE(failing->Response.find("alert(" + StrToJS(message) + ");"), std::string::npos)
      << failing->Response;
  const std::string log = LogText();
  EXPECT_NE(log.find("[Exit]:" + message), std::string::npos) << log;
  EXPECT_EQ(log.find("EAbort"), std::string::npos) << "the refusal is silent";
  // ExitCode stays 0 and the exit procedure is still installed, so the program did not end. The
  // exit procedure is then removed so that later tests run without it.
  EXPECT_EQ(plat::ExitCode.load(), 0);
  EXPECT_EQ(plat::ExitProc(), &ZolExitProc);
  plat::SetExitProc(nullptr);

  // A new GET still gets 200 and opens a session besides the failing one.
  EXPECT_EQ(Get(), 200) << "the server serves on";
  EXPECT_NE(SessionOtherThan(failing), nullptr);
}

} // namespace
