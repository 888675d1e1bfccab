#pragma once
// Timers, labels and screen masks on the main form of a real desktop session, with the trigger
// button of the button tests for work inside a real event request, and the ticks a browser posts.
#include "controls/ButtonTestSupport.h"
#include "controls/zolLabel.h"
#include "controls/zolTimer.h"
#include "forms/zolScreenMask.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace timerlabeltest {

using zol::String;

// Whether the parts occur in Text in the given order, with the text shown when they do not.
::testing::AssertionResult InOrder(const String& Text, std::initializer_list<String> Parts);
// How often Part occurs in Text.
size_t Count(const String& Text, const String& Part);

class TimerLabelTest : public buttontest::ButtonTest {
public:
  // The runner's and the task's names as the answers show them.
  static String Runner(zol::TZolTimer* Timer);
  static String Task(zol::TZolTimer* Timer);

protected:
  // Opens a desktop session whose main form holds what Setup makes on it (after a button "Btn",
  // before the trigger); the first page is in FirstPage.
  void OpenForm(const std::function<void(webformtest::TTestWebForm*)>& Setup);
  // A tick of the runner named Name as the browser's task posts it; with Seq >= 0 it carries that
  // request number. The answer.
  String Tick(const String& Name, int32_t Seq = -1);
  // Every answer a test checks is also compiled by node at its end.
  String Checked(const String& Label, const String& Answer);
  void TearDown() override;

  webformtest::TTestWebForm* Form = nullptr;

private:
  std::vector<std::pair<String, String>> FAnswers;
};

} // namespace timerlabeltest
