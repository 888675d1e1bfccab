#include "controls/TextInputTestSupport.h"

#include "bridge/zolGUIJSUtils.h"
#include "server/RoutingTestSupport.h"

#include <cstdio>

namespace textinputtest {

String encodeComponent(const String& Text) {
  String out;
  for (const unsigned char c : Text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        String("-_.!~*'()").find(char(c)) != String::npos) {
      out += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

String TextInputTest::Post(zol::TZolControl* Field, const String& Text, int Submit,
                           const std::function<void()>& Work, bool Runs) {
  char submit[16];
  std::snprintf(submit, sizeof submit, "%x", unsigned(Submit));
  const String compound = String("\x02") + submit + "\x02\x02" + Text;
  const String posted = JSName(Field) + "=" + encodeComponent(compound);
  bool ran = false;
  TriggerHook.Work = [&](plat::TObject*) {
    ran = true;
    if (Work)
      Work();
  };
  routetest::Request r;
  const String trigger = JSName(Trigger);
  r.target = "/HandleEvent?_S_ID=" + Session->SessionId() + "&IsEvent=1&Obj=" + trigger +
             "&Evt=click&this=" + trigger + "&_fp_=" + encodeComponent(posted);
  r.headers.emplace_back("X-Requested-With", "XMLHttpRequest");
  const String answer = routetest::Send(Env.Server, r).body;
  TriggerHook.Work = nullptr;
  EXPECT_EQ(ran, Runs) << "the trigger's click ran or not against the expectation: " << answer;
  return answer;
}

size_t TextInputTest::Count(const String& Text, const String& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != String::npos; at = Text.find(Part, at + 1))
    ++n;
  return n;
}

} // namespace textinputtest
