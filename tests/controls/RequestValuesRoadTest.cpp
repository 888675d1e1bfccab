// What the browser sends reaches the handlers and the controls byte for byte, through the router
// and the session road, whether a value comes in the query or in a form-encoded body: as an event
// parameter, and as a posted field value of an edit and a memo. Every value is decoded once, at
// the edge; none twice.
#include "controls/TextInputTestSupport.h"

#include "components/zolGUIPostedValues.h"
#include "server/RoutingTestSupport.h"

#include <cstdio>

namespace textinputtest {

namespace {

String hundredKilobytes() {
  String text;
  while (text.size() < 100 * 1024)
    text += "\xCE\xB1\xCE\xB2 a&b=c%d+e %41 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80\r\n";
  return text;
}

// A value as the browser's script puts it on the wire (Wire) and the text the server must hold.
struct Case {
  const char* What;
  String Wire; // already encoded, as it goes between "name=" and the next "&"
  String Text;
};

std::vector<Case> cases() {
  const String big = hundredKilobytes();
  return {
      {"an ampersand", EncodeComponent("a&b"), "a&b"},
      {"an equals sign", EncodeComponent("a=b"), "a=b"},
      {"a plus typed", EncodeComponent("a+b"), "a+b"},
      {"%2B typed", EncodeComponent("%2B"), "%2B"},
      {"a raw plus is no blank", "a+b", "a+b"},
      {"percent signs typed", EncodeComponent("100% %zz %"), "100% %zz %"},
      {"invalid percent sequences on the wire stay", "%zz%4%", "%zz%4%"},
      {"CJK", EncodeComponent("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"),
       "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"},
      {"emoji", EncodeComponent("\xF0\x9F\x98\x80\xF0\x9F\x91\x8D"), "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D"},
      {"a zero-width space goes",
       EncodeComponent("a\xE2\x80\x8B"
                       "b"),
       "ab"},
      {"100 kB", EncodeComponent(big), big},
  };
}

class RequestValuesRoadTest : public TextInputTest {
protected:
  // The trigger's click with Params (the query's or, with InBody, a form-encoded body's); Work
  // runs in its handler.
  String ClickWith(const String& Params, bool InBody, const std::function<void()>& Work, bool Runs = true) {
    return InRequest(Work, Params, InBody, Runs);
  }
  // Field's posted value as the browser's "_fp_" carries it: a compound value encoded once inside
  // the list, the list encoded once more.
  String Posted(zol::TZolControl* Field, const String& WireText, int Submit) {
    char submit[16];
    std::snprintf(submit, sizeof submit, "%x", unsigned(Submit));
    return "_fp_=" + EncodeComponent(JSName(Field) + "=" +
                                     EncodeComponent(String("\x02") + submit + "\x02\x02") + WireText);
  }
};

} // namespace

TEST_F(RequestValuesRoadTest, EventParametersArriveByteExactFromTheQueryAndTheBody) {
  OpenInput<zol::TZolEdit>();
  for (const bool inBody : {false, true}) {
    for (const Case& c : cases()) {
      String seen, typed;
      ClickWith("p=" + c.Wire + "&q=%03b%03true", inBody, [&] {
        seen = Session->QParams()->Values("p");
        typed = Trigger->GetQueryParams()->GetParam("q")->AsBoolean() ? "true" : "false";
      });
      EXPECT_TRUE(seen == c.Text) << c.What << (inBody ? " in the body" : " in the query") << ": "
                                  << seen.substr(0, 80);
      EXPECT_EQ(typed, "true") << c.What;
    }
  }
  // The bridge's marks mean nothing in a parameter: they go, but for a typed value's prefix.
  String seen;
  ClickWith("p=a%01b%02c%03d%04e%05f", true, [&] { seen = Session->QParams()->Values("p"); });
  EXPECT_EQ(seen, "abcdef");
}

TEST_F(RequestValuesRoadTest, PostedFieldValuesArriveByteExactInAnEditAndAMemo) {
  zol::TZolMemo* memo = nullptr;
  zol::TZolEdit* edit = OpenInput<zol::TZolEdit>([&](zol::TZolEdit* e) {
    memo = plat::NewComponent<zol::TZolMemo>(e->Owner());
    memo->SetName("Memo");
    memo->SetParent(e->Parent());
  });
  ASSERT_NE(memo, nullptr);
  int submit = 1;
  for (const bool inBody : {false, true}) {
    for (const Case& c : cases()) {
      ++submit;
      ClickWith(Posted(edit, c.Wire, submit), inBody, [] {});
      EXPECT_TRUE(edit->GetText() == c.Text)
          << c.What << (inBody ? " in the body" : " in the query") << ": " << edit->GetText().substr(0, 80);
      ClickWith(Posted(memo, c.Wire, submit), inBody, [] {});
      // A memo holds its text as lines.
      String expected = c.Text;
      EXPECT_TRUE(memo->GetText() == expected || memo->GetText() == expected + "\r\n")
          << c.What << (inBody ? " in the body" : " in the query") << ": " << memo->GetText().substr(0, 80);
    }
  }
  // A value with a mark that means nothing there is refused, and the field keeps its text.
  const String before = edit->GetText();
  for (const char* marked : {"5%015", "a%04b", "x%05", "%02y", "%03z"}) {
    const String answer = ClickWith(
        Posted(edit, marked, ++submit), true, [] {}, false);
    EXPECT_EQ(edit->GetText(), before) << marked;
    EXPECT_TRUE(buttontest::Has(answer, zol::kReservedMarkError)) << marked;
  }
}

} // namespace textinputtest
