/*
 * Text checks on server answers and a fixture, built on the button tests, that opens a session
 * form, posts timer ticks and collects checked answers. OpenForm keeps the form that owns the
 * trigger button. Tick posts into that session. Checked records each answer, cut down to its
 * start-up script, so TearDown can have node report syntax errors before the base teardown runs.
 */
#include "controls/TimerLabelTestSupport.h"

#include "bridge/BridgeTestSupport.h"
#include "bridge/zolGUIJSUtils.h"
#include "server/RoutingTestSupport.h"

#include <cstring>

namespace timerlabeltest {

::testing::AssertionResult InOrder(const String& Text, std::initializer_list<String> Parts) {
  size_t at = 0;
  for (const String& part : Parts) {
    const size_t found = Text.find(part, at);
    if (found == String::npos)
      return ::testing::AssertionFailure() << "no " << part << " (in this order) in " << Text;
    // The search resumes after the end of each match, so parts may not overlap: "ab" then "b" in
    // "ab" fails.
    at = found + part.size();
  }
  return ::testing::AssertionSuccess();
}

size_t Count(const String& Text, const String& Part) {
  size_t n = 0;
  // Restarting one past each hit counts overlapping occurrences: "aa" in "aaa" counts 2.
  for (size_t at = Text.find(Part); at != String::npos; at = Text.find(Part, at + 1))
    ++n;
  return n;
}

void TimerLabelTest::OpenForm(const std::function<void(webformtest::TTestWebForm*)>& Setup) {
  Form = nullptr;
  OpenWith<zol::TZolButton>(false, [&](zol::TZolButton* B) {
    Form = static_cast<webformtest::TTestWebForm*>(B->Owner());
    if (Setup)
      Setup(Form);
  });
  ASSERT_NE(Session, nullptr);
}

String TimerLabelTest::Runner(zol::TZolTimer* Timer) {
  return zol::RemoveJSDelimeter(Timer->JSTimerHandle()->JSName());
}

String TimerLabelTest::Task(zol::TZolTimer* Timer) {
  return zol::RemoveJSDelimeter(Timer->Task()->JSName());
}

String TimerLabelTest::Tick(const String& Name, int32_t Seq) {
  return routetest::PostEvent(
             Env.Server, Session->SessionId(),
             testsupport::EventQuery(Name, "timer", Seq >= 0 ? "_seq_=" + plat::IntToHex(Seq, 1) : ""))
      .body;
}

String TimerLabelTest::Checked(const String& Label, const String& Answer) {
  // Of a start page, the start-up script.
  String script = Answer;
  // Only a page that starts with "<!DOCTYPE" and holds "<script>" is cut down to its first script;
  // any other answer is stored whole.
  if (const size_t open = Answer.find("<script>"); Answer.starts_with("<!DOCTYPE") && open != String::npos) {
    const size_t from = open + std::strlen("<script>");
    script = Answer.substr(from, Answer.find("</script>", from) - from);
  }
  FAnswers.emplace_back(Label, script);
  return Answer;
}

void TimerLabelTest::TearDown() {
  if (!FAnswers.empty()) {
    EXPECT_EQ(zoltest::NodeSyntaxErrors(FAnswers), "");
  }
  FAnswers.clear();
  Form = nullptr;
  buttontest::ButtonTest::TearDown();
}

} // namespace timerlabeltest
