// A client that clicks, again and again, a button whose handler waits for a dialog, and never
// answers: each click runs nested in the waits before it on the session's one worker. Against the
// browser suites' program, whose blocking-dialog form has such buttons: past the server's bound on
// nested waits the further ones are refused with the message of a wait that cannot block, the
// process lives on with its memory flat, and another session is served all the while.
#include "PellumTestSupport.h"
#include "support/EventRequests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace pellumtest {
namespace {

const ProgramBinary kBrowserApp{BROWSER_APP_BINARY};
// The server's default bound.
constexpr int kBound = 32;

// A desktop session of the program: its start page, then its numbered events.
class DesktopTab {
public:
  explicit DesktopTab(uint16_t Port) : FPort(Port) {
    auto page = GetFrom(Port, kOwner, "/");
    if (!page || page->status != 200)
      return;
    FId = page->header("session_id");
    FCookie = SecretCookie(*page);
    FEcho = FirstGroup(page->body, R"re(window\.__echoObj=(\w+);)re");
  }
  bool ready() const { return !FId.empty() && !FEcho.empty(); }
  const std::string& echo() const { return FEcho; }

  // The answer's body; empty when no ordinary answer came.
  std::string event(const std::string& Obj, const std::string& Evt, const std::string& Extra = "") {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", unsigned(FSeq++));
    auto r =
        GetFrom(FPort, kOwner,
                testsupport::EventTarget(FId, testsupport::EventQuery(Obj, Evt) + Extra + "&_seq_=" + hex),
                kAjax + CookieHeader(FCookie));
    return Answered(r) ? r->body : std::string();
  }

private:
  uint16_t FPort;
  std::string FId, FCookie, FEcho;
  int FSeq = 0;
};

// The browser name of a control of the blocking-dialog form, from the answer that made it.
std::string ControlName(const std::string& Answer, const std::string& Control) {
  return FirstGroup(Answer, "_cdo_\\(\"" + Control + "\",(\\w+),");
}

TEST(NestedWaits, ClicksBehindAnUnansweredDialogAreRefusedPastTheBoundAndTheServerLivesOn) {
  const struct {
    const char* Button;
    const char* Method;
    int Clicks;
  } cases[] = {
      // A few hundred past the bound: refused clicks must leave nothing behind.
      {"AskButton", "MessageDlg", kBound + 300},
      // Each click makes a form of its own, which stays as the handler's; fewer show the bound.
      {"ModalButton", "ShowModal", kBound + 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Method);
    Pellum server(kBrowserApp, {});
    ASSERT_TRUE(server.ready());
    DesktopTab attacker(server.port()), other(server.port());
    ASSERT_TRUE(attacker.ready() && other.ready());
    const std::string form = attacker.event(attacker.echo(), "open", "&form=TSyncForm");
    const std::string button = ControlName(form, c.Button);
    ASSERT_FALSE(button.empty()) << form;

    const std::string refusal = std::string("Blocking method ") + c.Method + "() can not be called here.";
    long residentAfterBound = 0;
    for (int click = 1; click <= c.Clicks; ++click) {
      const std::string answer = attacker.event(button, "click");
      ASSERT_FALSE(answer.empty()) << "click " << click;
      ASSERT_EQ(answer.find(refusal) != std::string::npos, click > kBound)
          << "click " << click << ": " << answer;
      if (click == kBound + 10)
        residentAfterBound = server.residentKb();
      if (click % 16 == 0) {
        const std::string echoed = other.event(other.echo(), "echo", "&n=" + std::to_string(click));
        ASSERT_NE(echoed.find("__echo"), std::string::npos) << "click " << click << ": " << echoed;
      }
    }
    EXPECT_TRUE(server.alive());
    EXPECT_NE(other.event(other.echo(), "echo", "&n=0").find("__echo"), std::string::npos);
    const long residentAtEnd = server.residentKb();
    ASSERT_GT(residentAfterBound, 0);
    // Refused clicks keep nothing: what grows is the heap's slack and, under AddressSanitizer, its
    // quarantine of freed blocks (up to 256 MB by default), which an unbounded nesting outgrows.
    EXPECT_LT(residentAtEnd - residentAfterBound, 96 * 1024)
        << residentAfterBound << " KB after the bound, " << residentAtEnd << " KB at the end";
    // A session with every allowed wait still open ends in order with the server.
    EXPECT_EQ(server.stop(), 0);
  }
}

} // namespace
} // namespace pellumtest
