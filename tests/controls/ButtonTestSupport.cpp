#include "controls/ButtonTestSupport.h"

#include "bridge/BridgeTestSupport.h"
#include "bridge/ExtWendUtils.h"
#include "platform/vcl/Graphics.h"
#include "server/RoutingTestSupport.h"

namespace buttontest {

PLAT_IMPLEMENT_CLASS(TFakeImages, zol::TZolComponent)

void ButtonTest::TearDown() {
  Session = nullptr;
  Trigger = nullptr;
  webformtest::WebFormTest::TearDown();
}

void ButtonTest::makeTrigger(plat::TWinControl* Form, bool Mobile) {
  if (Mobile)
    Trigger = plat::NewComponent<zol::TZolmBitBtn>(Form);
  else
    Trigger = plat::NewComponent<zol::TZolButton>(Form);
  Trigger->SetName("Trigger");
  Trigger->SetParent(Form);
  Trigger->SetOnClick(TriggerHook.Event());
}

String ButtonTest::JSName(zol::TZolControl* Control) {
  String name = Control->GetJSControl()->JSName();
  std::erase(name, zol::CommandDelim);
  std::erase(name, zol::IdentDelim);
  return name;
}

String ButtonTest::Click(zol::TZolControl* Button) {
  routetest::Request r;
  const String name = JSName(Button);
  r.target = String(FMobile ? "/m" : "") + "/HandleEvent?_S_ID=" + Session->SessionId() + "&IsEvent=1&Obj=" + name +
             "&Evt=" + (FMobile ? "tap" : "click") + "&this=" + name;
  r.headers.emplace_back("X-Requested-With", "XMLHttpRequest");
  return routetest::Send(Env.Server, r).body;
}

String ButtonTest::InRequest(const std::function<void()>& Work) {
  bool ran = false;
  TriggerHook.Work = [&](plat::TObject*) {
    ran = true;
    Work();
  };
  const String answer = Click(Trigger);
  TriggerHook.Work = nullptr;
  EXPECT_TRUE(ran) << "the trigger's click did not reach the server: " << answer;
  return answer;
}

String ButtonTest::NodeErrors(const String& Label, const String& Answer) {
  return zoltest::NodeSyntaxErrors({{Label, Answer}});
}

::testing::AssertionResult Has(const String& Text, const String& Part) {
  if (Text.find(Part) != String::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no " << Part << " in " << Text;
}

plat::TBitmap* NewPicture(plat::TColor Back, plat::TColor Fore, int Size) {
  auto* picture = plat::NewObject<plat::TBitmap>();
  picture->SetPixelFormat(plat::pf32bit);
  picture->SetSize(Size, Size);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x)
      picture->Canvas()->SetPixel(x, y, (x >= Size / 4 && x < 3 * Size / 4 && y >= Size / 4 && y < 3 * Size / 4) ? Fore : Back);
  return picture;
}

} // namespace buttontest
