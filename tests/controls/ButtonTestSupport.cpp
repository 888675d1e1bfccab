/*
 * Builds and sends browser events for the button test fixture. makeTrigger places a trigger button
 * on the form being made. click turns a control's browser name into an event query ("tap" on
 * mobile, "click" otherwise) and sends it through the router under the session's id. InRequest
 * points the trigger's hook at test code for exactly one click and checks whether it ran. FMobile,
 * which OpenWith sets, picks both the event name and the "/m" route, so OpenWith must come before
 * any click.
 */
#include "controls/ButtonTestSupport.h"

#include "bridge/BridgeTestSupport.h"
#include "bridge/ExtWendUtils.h"
#include "platform/vcl/Graphics.h"
#include "server/RoutingTestSupport.h"

namespace buttontest {

PLAT_IMPLEMENT_CLASS(TFakeImages, zol::TZolComponent)

void ButtonTest::TearDown() {
  // Only forgets the session and trigger; this class frees neither before the base teardown runs.
  Session = nullptr;
  Trigger = nullptr;
  webformtest::WebFormTest::TearDown();
}

void ButtonTest::makeTrigger(plat::TWinControl* Form, bool Mobile) {
  // Mobile forms get a TZolmBitBtn and desktop forms a TZolButton; both are held as a
  // TZolCustomButton.
  if (Mobile)
    Trigger = plat::NewComponent<zol::TZolmBitBtn>(Form);
  else
    Trigger = plat::NewComponent<zol::TZolButton>(Form);
  Trigger->SetName("Trigger");
  Trigger->SetParent(Form);
  // Every click of the trigger lands in TriggerHook.Run, which calls whatever Work InRequest has
  // installed at that moment.
  Trigger->SetOnClick(TriggerHook.Event());
}

String ButtonTest::JSName(zol::TZolControl* Control) {
  String name = Control->GetJSControl()->JSName();
  // The browser name carries delimiter characters; erasing every occurrence of both leaves the
  // plain name used in event queries.
  std::erase(name, zol::CommandDelim);
  std::erase(name, zol::IdentDelim);
  return name;
}

String ButtonTest::Click(zol::TZolControl* Button) {
  return click(Button, String(), false);
}

String ButtonTest::click(zol::TZolControl* Button, const String& More, bool InBody) {
  const String name = JSName(Button);
  const String query = testsupport::EventQuery(name, FMobile ? "tap" : "click",
                                               "this=" + name + (More.empty() ? "" : "&" + More));
  return routetest::Send(Env.Server,
                         routetest::EventRequest(Session->SessionId(), query, FMobile ? "/m" : "", InBody))
      .body;
}

String ButtonTest::InRequest(const std::function<void()>& Work, const String& More, bool InBody, bool Runs) {
  bool ran = false;
  // Captures ran and Work by reference, so the hook must be cleared before this call returns.
  TriggerHook.Work = [&](plat::TObject*) {
    ran = true;
    if (Work)
      Work();
  };
  const String answer = click(Trigger, More, InBody);
  // Clearing it means a later click of the trigger, for example through Click, runs no code that
  // points at this call's locals.
  TriggerHook.Work = nullptr;
  // With Runs false the click is expected never to reach the handler; the answer is printed either
  // way to show what happened.
  EXPECT_EQ(ran, Runs) << (Runs ? "the trigger's click did not reach the server: "
                                : "the trigger's click ran, against the expectation: ")
                       << answer;
  return answer;
}

String ButtonTest::NodeErrors(const String& Label, const String& Answer) {
  return zoltest::NodeSyntaxErrors({{Label, Answer}});
}

::testing::AssertionResult Has(const String& Text, const String& Part) {
  if (Text.find(Part) != String::npos)
    return ::testing::AssertionSuccess();
  // The failure message quotes both strings so a missing fragment can be found in the full answer.
  return ::testing::AssertionFailure() << "no " << Part << " in " << Text;
}

plat::TBitmap* NewPicture(plat::TColor Back, plat::TColor Fore, int Size) {
  auto* picture = plat::NewObject<plat::TBitmap>();
  picture->SetPixelFormat(plat::pf32bit);
  picture->SetSize(Size, Size);
  // Every pixel is written; for Size 64 the Fore square covers x and y from 16 up to but not
  // including 48, a 32 by 32 centre.
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x)
      picture->Canvas()->SetPixel(
          x, y, (x >= Size / 4 && x < 3 * Size / 4 && y >= Size / 4 && y < 3 * Size / 4) ? Fore : Back);
  return picture;
}

} // namespace buttontest
