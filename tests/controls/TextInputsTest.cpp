// The text inputs on a real session's desktop form: each setting before and after creation, the
// end-of-line key filter, masks, posted values as the browser posts them, number mode with its
// blanks and ranges, the format object, the memo's appended and resent text and the HTML memo.
#include "controls/TextInputTestSupport.h"

#include "bridge/BridgeTestSupport.h"
#include "bridge/ExtWendUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIConst.h"
#include "support/CaseLetters.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace textinputtest;
using buttontest::Has;
using zol::String;
using Lines = std::vector<String>;

// ---- settings before and after creation

struct TSettingCase {
  const char* Label;
  std::function<zol::TZolControl*(TextInputTest&, bool Before)> Open; // the input; Before: set while made
  // Applies the setting to an input already made, casting it back to the case's class.
  std::function<void(zol::TZolControl*)> Set;
  const char* Config; // in the first page, %N = name
  const char* After;  // in the answer, %N = name
};

// Replaces each %N with Name; the search resumes after the inserted name, so a name that itself
// holds %N is not expanded again, and "%N.x=%N" with "e1" gives "e1.x=e1".
String named(const char* Text, const String& Name) {
  String s = Text;
  for (size_t at = s.find("%N"); at != String::npos; at = s.find("%N", at + Name.size()))
    s.replace(at, 2, Name);
  return s;
}

// The start-up script of a first page.
String pageScript(const String& Page) {
  const size_t from = Page.find("Ext.application(");
  const size_t to = from == String::npos ? String::npos : Page.find("</script>", from);
  // Empty when either marker is missing; the slice stops just before "</script>", so only script
  // text is handed to node.
  return to == String::npos ? String() : Page.substr(from, to - from);
}

class TextInputsTest : public TextInputTest {
public:
  // Builds the input through OpenInput; the setting runs while the form is made only when Before
  // is true, otherwise the input keeps its defaults so the test can apply the setting later in a
  // request.
  template <class C> zol::TZolControl* Make(bool Before, const std::function<void(C*)>& Set) {
    return OpenInput<C>([&](C* c) {
      if (Before)
        Set(c);
    });
  }
  using TextInputTest::FirstPage;
  using TextInputTest::InRequest;
  using TextInputTest::JSName;
};

// Ties a setting to class C: Open builds a C with or without the setting, and Set casts the
// generic control back to C; the cast to TextInputsTest& holds because the cases only ever receive
// the fixture itself.
template <class C>
TSettingCase row(const char* Label, std::function<void(C*)> Set, const char* Config, const char* After) {
  return TSettingCase{
      Label,
      [Set](TextInputTest& T, bool Before) { return static_cast<TextInputsTest&>(T).Make<C>(Before, Set); },
      [Set](zol::TZolControl* c) { Set(static_cast<C*>(c)); }, Config, After};
}

// Each case runs twice: once with the setting applied at creation, where it must show in the first
// page's configuration and the page script must parse, and once applied in a later request, where
// the configuration lacks it and the answer carries the After statement.
TEST_F(TextInputsTest, EachSettingGoesIntoTheConfigurationBeforeCreationAndIsCalledAfterIt) {
  using E = zol::TZolEdit;
  using N = zol::TZolNumberEdit;
  using F = zol::TZolFormattedNumberEdit;
  using M = zol::TZolMemo;
  using H = zol::TZolHTMLMemo;
  // The word wrap and toolbar rows expect the same statement in both places, because those
  // settings go out as statements and not as configuration members; the number rows show the other
  // bound written as 0 beside the one that was set.
  const TSettingCase cases[] = {
      row<E>(
          "text", [](E* e) { e->SetText("abc"); }, "value:\"abc\"", "_sfv_(%N,0,\"abc\");"),
      row<E>(
          "input type", [](E* e) { e->SetInputType("email"); }, "inputType:\"email\"",
          "%N.setInputType(\"email\");"),
      row<E>(
          "max length", [](E* e) { e->SetMaxLength(5); }, "maxLength:5,enforceMaxLength:true",
          "%N.setElProp(\"maxLength\",\"5\",2,null,false,\"inputEl\");"),
      row<E>(
          "password char", [](E* e) { e->SetPasswordChar(U'•'); }, "inputType:\"password\"",
          "%N.inputEl.dom.type=\"password\";"),
      row<E>(
          "upper case", [](E* e) { e->SetCharCase(plat::ecUpperCase); }, "text-transform:uppercase",
          "%N.setFieldStyle(\"textTransform:uppercase\");"),
      row<E>(
          "lower case", [](E* e) { e->SetCharCase(plat::ecLowerCase); }, "text-transform:lowercase",
          "%N.setFieldStyle(\"textTransform:lowercase\");"),
      row<E>(
          "case for the script",
          [](E* e) {
            e->SetUseJSCharCase(true);
            e->SetCharCase(plat::ecUpperCase);
          },
          "zolCase:\"up\"", "%N.zolCase=\"up\";"),
      row<N>(
          "maximum", [](N* e) { e->SetMaxValue(10); }, "maxValue:10,minValue:0", "%N.setMaxValue(10);"),
      row<N>(
          "minimum", [](N* e) { e->SetMinValue(-5); }, "maxValue:0,minValue:-5", "%N.setMinValue(-5);"),
      row<F>(
          "formatted maximum", [](F* e) { e->SetMaxValue(10); }, "maxValue:10,minValue:0", "%N.maxValue=10;"),
      row<F>(
          "number format", [](F* e) { e->GetFormattedInput()->SetDecimalGroup(4); },
          "zolFmtObj:{aDec:\".\",aSep:\",\",mDec:2,dGroup:4}",
          "%N.updateNumericFormat({aDec:\".\",aSep:\",\",mDec:2,dGroup:4});"),
      row<M>(
          "memo text", [](M* m) { m->SetText("one\r\ntwo\r\n"); }, "value:\"one\\ntwo\\n\"",
          "_sfv_(%N,0,\"one\\ntwo\\n\");"),
      row<M>(
          "word wrap", [](M* m) { m->SetWordWrap(false); },
          "%N.setElProp(\"wrap\",\"OFF\",2,null,false,\"inputEl\");",
          "%N.setElProp(\"wrap\",\"OFF\",2,null,false,\"inputEl\");"),
      row<H>(
          "toolbar", [](H* m) { m->SetShowToolbar(false); }, "%N.toolbar.hide();", "%N.toolbar.hide();"),
  };
  for (const TSettingCase& c : cases) {
    SCOPED_TRACE(c.Label);
    {
      // Each Open starts a new session, so FirstPage belongs to the input just made.
      zol::TZolControl* input = c.Open(*this, true);
      ASSERT_NE(input, nullptr);
      EXPECT_TRUE(Has(FirstPage, named(c.Config, JSName(input))));
      // An empty string from NodeErrors means node found nothing wrong in the start-up script.
      EXPECT_EQ(NodeErrors("first page", pageScript(FirstPage)), "");
    }
    {
      zol::TZolControl* input = c.Open(*this, false);
      ASSERT_NE(input, nullptr);
      // Without the setting at creation, its configuration text must be absent, or the later check
      // would prove nothing.
      EXPECT_FALSE(Has(FirstPage, named(c.Config, JSName(input))));
      const String answer = InRequest([&] { c.Set(input); });
      EXPECT_TRUE(Has(answer, named(c.After, JSName(input))));
      // The answer must also parse, so statements written after creation are checked the same way
      // as the first page.
      EXPECT_EQ(NodeErrors("answer", answer), "");
    }
  }
}

// Going back to normal case after upper case must write neither a new text transform nor a field
// style call.
TEST_F(TextInputsTest, ANormalCaseWritesNothingAlsoAfterAnotherCase) {
  auto* edit = OpenInput<zol::TZolEdit>([](zol::TZolEdit* e) { e->SetCharCase(plat::ecUpperCase); });
  const String answer = InRequest([&] { edit->SetCharCase(plat::ecNormal); });
  EXPECT_EQ(Count(answer, "textTransform"), 0u) << answer;
  EXPECT_EQ(Count(answer, "setFieldStyle"), 0u) << answer;
}

// A mask is only written at creation; setting one in a later request leaves the answer without any
// mask object.
TEST_F(TextInputsTest, AMaskSetAfterCreationWritesNothing) {
  auto* edit = OpenInput<zol::TZolEdit>();
  const String answer = InRequest([&] { edit->GetInputMask()->SetMask("99-99"); });
  EXPECT_EQ(Count(answer, "zolInpMaskObj"), 0u) << answer;
}

// ---- end-of-line filter

TEST_F(TextInputsTest, TheEndOfLineFilterLetOnlyItsCharacterThroughForItsEventType) {
  struct TCase {
    const char* Label;
    char32_t Char;
    zol::TZolCharEOLEventType Type;
    const char* Event;
    const char* Expected;
  };
  // The event name matches in any letter case ("KeyDown"); the code is written as four hex digits
  // inside the basic plane and as more beyond it; a character of 0 turns the filter off, so
  // nothing is written.
  const TCase cases[] = {
      {"enter on key press", 13, zol::ceKeyPress, "keypress", "if(P1.getCharCode()!=0x000D)return;"},
      {"key down ignored for key press", 13, zol::ceKeyPress, "keydown", ""},
      {"enter on key down", 13, zol::ceKeyDown, "keydown", "if(P1.getCharCode()!=0x000D)return;"},
      {"key down in other letters", 13, zol::ceKeyDown, "KeyDown", "if(P1.getCharCode()!=0x000D)return;"},
      {"key press ignored for key down", 13, zol::ceKeyDown, "keypress", ""},
      {"non-ASCII", U'é', zol::ceKeyPress, "keypress", "if(P1.getCharCode()!=0x00E9)return;"},
      {"beyond the basic plane", U'😀', zol::ceKeyPress, "keypress", "if(P1.getCharCode()!=0x1F600)return;"},
      {"none", 0, zol::ceKeyPress, "keypress", ""},
  };
  auto* edit = OpenInput<zol::TZolEdit>();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // One edit serves every case; each case sets both the character and the event type again, so
    // earlier cases leave nothing behind.
    edit->SetCharEOL(c.Char);
    edit->SetCharEOLEventType(c.Type);
    // JSEventAuxStatement gives the guard that returns early for other characters, or an empty
    // string when the event type does not match.
    EXPECT_EQ(edit->JSEventAuxStatement(c.Event, nullptr), c.Expected);
  }
}

// An empty key-press handler; it only gives the edit a key listener, so the guard must appear in
// the first page's script.
struct TKeyHook : plat::TObject {
  void Key(plat::TObject*, char32_t&) {}
};

TEST_F(TextInputsTest, TheKeyListenerReturnsEarlyForEveryKeyButTheEndOfLine) {
  TKeyHook hook;
  auto* edit = OpenInput<zol::TZolEdit>([&](zol::TZolEdit* e) {
    e->SetCharEOL(13);
    e->SetOnKeyPress(plat::TKeyPressEvent(&hook, &TKeyHook::Key));
  });
  ASSERT_NE(edit, nullptr);
  // With the end-of-line character at 13, the listener returns for every other character code.
  EXPECT_TRUE(Has(FirstPage, "if(P1.getCharCode()!=0x000D)return;"));
  EXPECT_EQ(NodeErrors("first page", pageScript(FirstPage)), "");
}

// ---- masks

TEST_F(TextInputsTest, TheMaskObjectNamesThePlaceholderOnlyWhenItIsNotTheDefault) {
  // The default mask character '_' leaves the placeholder out; any other character is named, and a
  // non-ASCII one is written as is.
  for (const auto& [maskChar, expected] :
       {std::pair{U'_', "zolInpMaskObj:{mask:\"99-99\"}"},
        std::pair{U'#', "zolInpMaskObj:{mask:\"99-99\",placeholder:\"#\"}"},
        std::pair{U'ø', "zolInpMaskObj:{mask:\"99-99\",placeholder:\"ø\"}"}}) {
    SCOPED_TRACE(expected);
    // Each pass opens a new session, so FirstPage reflects only that pass's mask character.
    OpenInput<zol::TZolEdit>([&](zol::TZolEdit* e) {
      e->GetInputMask()->SetMask("99-99");
      e->GetInputMask()->SetMaskChar(maskChar);
    });
    EXPECT_TRUE(Has(FirstPage, expected));
  }
}

TEST_F(TextInputsTest, AMaskedTextGoesAsTheConfirmedValue) {
  auto* edit = OpenInput<zol::TZolEdit>([](zol::TZolEdit* e) {
    e->GetInputMask()->SetMask("99-99");
    e->SetText("12-34");
  });
  // A masked text goes out as an _sfv_ statement after creation instead of as the configuration's
  // value member.
  EXPECT_TRUE(Has(FirstPage, "_sfv_(" + JSName(edit) + ",0,\"12-34\");"));
  EXPECT_FALSE(Has(FirstPage, "value:\"12-34\""));
}

TEST_F(TextInputsTest, TheTextIsUnmaskedByEachOption) {
  struct TCase {
    const char* Label;
    bool Unmask, RemoveMaskChar, RemoveWhiteSpace;
    const char* Expected;
  };
  // With mask "(99) 99", the brackets and the space are literals and '_' is the mask character:
  // unmasking drops the literals, RemoveMaskChar turns '_' into a blank, and RemoveWhiteSpace
  // drops blanks, so with all three "(12) 3_" becomes "123 " and then "123".
  const TCase cases[] = {
      {"as typed", false, false, false, "(12) 3_"},
      {"mask characters blank", false, true, false, "(12) 3 "},
      {"literals out", true, false, false, "123_"},
      {"literals out, mask characters blank", true, true, false, "123 "},
      {"everything out", true, true, true, "123"},
      {"blanks out", false, false, true, "(12)3_"},
  };
  auto* edit = OpenInput<zol::TZolEdit>([](zol::TZolEdit* e) { e->GetInputMask()->SetMask("(99) 99"); });
  // Posted once; GetText applies the current options each time it is read, so the same stored text
  // is checked under every combination.
  Post(edit, "(12) 3_");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    edit->GetInputMask()->SetUnmaskText(c.Unmask);
    edit->GetInputMask()->SetRemoveMaskChar(c.RemoveMaskChar);
    edit->GetInputMask()->SetRemoveWhiteSpace(c.RemoveWhiteSpace);
    EXPECT_EQ(edit->GetText(), c.Expected);
  }
}

// ---- posted values

TEST_F(TextInputsTest, APostedTextIsStoredInTheEditsCaseAndNotSentBack) {
  struct TCase {
    plat::TEditCharCase Case;
    const char* Posted;
    const char* Stored;
  };
  // Every entry of the shared case table is joined with " / " into one posted text, and its
  // expected upper and lower forms are joined the same way.
  String letters, upper, lower;
  for (const casetest::TCaseLetters& c : casetest::kCaseLetters) {
    letters += String(c.Text) + " / ";
    upper += String(c.Upper) + " / ";
    lower += String(c.Lower) + " / ";
  }
  const TCase cases[] = {
      {plat::ecUpperCase, "zoë ärger", "ZOË ÄRGER"},
      {plat::ecLowerCase, "ÇA VA ΣΩ", "ça va σω"},
      {plat::ecNormal, "Zoë", "Zoë"},
      {plat::ecUpperCase, letters.c_str(), upper.c_str()},
      {plat::ecLowerCase, letters.c_str(), lower.c_str()},
      {plat::ecNormal, letters.c_str(), letters.c_str()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Posted);
    // A new session per case, so each edit starts with only its own case setting.
    auto* edit = OpenInput<zol::TZolEdit>([&](zol::TZolEdit* e) { e->SetCharCase(c.Case); });
    const String answer = Post(edit, c.Posted);
    EXPECT_EQ(edit->GetText(), c.Stored);
    // The server stores the text in its own case but sends no _sfv_ back, leaving the user's
    // typing on screen alone.
    EXPECT_EQ(Count(answer, "_sfv_(" + JSName(edit)), 0u) << answer;
    // The answer still acknowledges submission 1, the default number Post uses.
    EXPECT_TRUE(Has(answer, "_rsov_(" + JSName(edit) + ",1);"));
  }
}

TEST_F(TextInputsTest, SeveralChangesInOneRequestAreSentOnce) {
  auto* edit = OpenInput<zol::TZolEdit>();
  const String answer = InRequest([&] {
    edit->SetText("a");
    edit->SetText("b");
    edit->SetText("c");
  });
  // Three changes in one request give one _sfv_ holding only the last value, "c".
  EXPECT_EQ(Count(answer, "_sfv_(" + JSName(edit)), 1u) << answer;
  EXPECT_TRUE(Has(answer, "_sfv_(" + JSName(edit) + ",0,\"c\");"));
  // A later empty request sends nothing, so the change is not left pending.
  EXPECT_EQ(Count(InRequest([] {}), "_sfv_("), 0u);
}

// ---- number mode

TEST_F(TextInputsTest, ANumberEditStartsAtZeroAndMayBeBlank) {
  auto* edit = OpenInput<zol::TZolNumberEdit>();
  EXPECT_EQ(edit->GetValue(), 0.0);
  // A new number edit allows a blank, and a blank reads as the blank value -1.
  EXPECT_TRUE(edit->GetAllowBlank());
  EXPECT_EQ(edit->GetBlankValue(), -1);
  // The first page writes the starting 0 through _sfv_, and the configuration holds two decimals,
  // a point separator and a step of 1.
  EXPECT_TRUE(Has(FirstPage, "_sfv_(" + JSName(edit) + ",0,0);"));
  EXPECT_TRUE(Has(FirstPage,
                  "allowExponential:false,decimalPrecision:2,decimalSeparator:\".\",hideTrigger:true,"
                  "keyNavEnabled:false,step:1"));
  // Each blank spelling is posted after a 5, so the blank is always a change from a real number.
  for (const char* blank : {"", "null", "NULL"}) {
    SCOPED_TRACE(blank);
    Post(edit, "5");
    ASSERT_EQ(edit->GetValue(), 5.0);
    const String answer = Post(edit, blank);
    EXPECT_TRUE(edit->GetIsBlankValue());
    // A blank post reads as the blank value, -1, with an empty text, and nothing is sent back.
    EXPECT_EQ(edit->GetValue(), -1.0);
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_EQ(Count(answer, "_sfv_(" + JSName(edit)), 0u) << answer;
  }
  // Blanking the text from the program, unlike a post, does send _sfv_, with 1 as its second
  // argument and an empty string.
  const String answer = InRequest([&] { edit->SetText(""); });
  EXPECT_TRUE(Has(answer, "_sfv_(" + JSName(edit) + ",1,\"\");"));
}

TEST_F(TextInputsTest, APostedNumberIsLimitedByTheRangeAndOnlyALimitedOneGoesBack) {
  struct TCase {
    const char* Label;
    double Max, Min;
    const char* Posted;
    double Stored;
    const char* SentBack; // null: nothing
  };
  // Max and Min both 0 means no range, yet a zero maximum paired with a minimum of -5 still
  // limits, so "3" becomes 0; a lone minus and a value inside the range are stored without an
  // answer.
  const TCase cases[] = {
      {"above the maximum", 10, 0, "12", 10, "10"},        {"inside", 10, 0, "7", 7, nullptr},
      {"below the minimum", 10, 0, "-3", 0, "0"},          {"above a zero maximum", 0, -5, "3", 0, "0"},
      {"below a negative minimum", 0, -5, "-9", -5, "-5"}, {"no range", 0, 0, "123456", 123456, nullptr},
      {"a lone minus", 10, -10, "-", 0, nullptr},          {"decimals", 10, 0, "1.5", 1.5, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    auto* edit = OpenInput<zol::TZolNumberEdit>([&](zol::TZolNumberEdit* e) {
      e->SetMaxValue(c.Max);
      e->SetMinValue(c.Min);
    });
    const String answer = Post(edit, c.Posted);
    EXPECT_EQ(edit->GetValue(), c.Stored);
    // Only a value the range changed goes back, e.g. "12" with maximum 10 is stored as 10 and sent
    // as _sfv_(name,1,10).
    if (c.SentBack)
      EXPECT_TRUE(Has(answer, "_sfv_(" + JSName(edit) + ",1," + c.SentBack + ");"));
    else
      EXPECT_EQ(Count(answer, "_sfv_(" + JSName(edit)), 0u) << answer;
  }
}

TEST_F(TextInputsTest, ALoneMinusReadsAsMinusZero) {
  auto* edit = OpenInput<zol::TZolNumberEdit>();
  Post(edit, "-");
  EXPECT_EQ(edit->GetValue(), 0.0);
  // The lone minus is stored as -0.0; EXPECT_EQ passes because -0.0 equals 0.0, so signbit is what
  // tells the sign apart.
  EXPECT_TRUE(std::signbit(edit->GetValue()));
}

TEST_F(TextInputsTest, APointIsTheDecimalPointAlsoWhenTheSessionWritesAComma) {
  const plat::TFormatSettings saved = plat::FormatSettings();
  plat::TFormatSettings comma = saved;
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  // The comma settings must be in place while the session opens; both the catch and the line after
  // it restore the saved settings, so a failure cannot leave commas behind for later tests.
  plat::SetFormatSettings(comma);
  zol::TZolNumberEdit* edit = nullptr;
  try {
    edit = OpenInput<zol::TZolNumberEdit>();
  } catch (...) {
    plat::SetFormatSettings(saved);
    throw;
  }
  plat::SetFormatSettings(saved);
  Post(edit, "1.5");
  // The posted text is read with a point whatever the session's separator.
  EXPECT_EQ(edit->GetValue(), 1.5);
  // Read inside the session, which opened with the comma settings, the text shows "1,5" even
  // though the process settings were restored.
  InSession(Session, [&] { EXPECT_EQ(edit->GetText(), "1,5"); });
  EXPECT_TRUE(Has(FirstPage, "decimalSeparator:\",\""));
}

TEST_F(TextInputsTest, AnUnreadableNumberLeavesTheValueAndTheServerServing) {
  auto* edit = OpenInput<zol::TZolNumberEdit>([](zol::TZolNumberEdit* e) {
    e->SetMaxValue(10);
    e->SetMinValue(0);
  });
  Post(edit, "4");
  ASSERT_EQ(edit->GetValue(), 4.0);
  // The first Post used submit 1, so the unreadable posts take 2 upward, each with a fresh number.
  int submit = 2;
  for (const char* posted : {"abc", "nan", "NAN", "inf", "-INF", "1e999"}) {
    SCOPED_TRACE(posted);
    // The conversion error ends the request before the click's handler.
    const String answer = Post(edit, posted, submit, nullptr, false);
    EXPECT_EQ(edit->GetValue(), 4.0);
    EXPECT_FALSE(edit->GetIsBlankValue());
    // Though the value was refused, the answer acknowledges the submission by its number.
    EXPECT_TRUE(Has(answer, "_rsov_(" + JSName(edit) + "," + std::to_string(submit) + ");"));
    ++submit;
  }
  // Setting an unreadable text from the program raises EConvertError and leaves the value at 4.
  EXPECT_THROW(InSession(Session, [&] { edit->SetText("NaN"); }), plat::EConvertError);
  EXPECT_EQ(edit->GetValue(), 4.0);
  // A readable post afterwards, with the next unused number, is still applied, so the session
  // keeps serving.
  Post(edit, "6", submit);
  EXPECT_EQ(edit->GetValue(), 6.0);
}

TEST_F(TextInputsTest, BoundsChangedAfterTheRenderGoAtOnce) {
  auto* plain = OpenInput<zol::TZolNumberEdit>([](zol::TZolNumberEdit* e) { e->SetValue(50); });
  // On the plain number edit the new maximum goes out at once as setMaxValue, while the stored 50
  // stays above it.
  String answer = InRequest([&] { plain->SetMaxValue(10); });
  EXPECT_TRUE(Has(answer, JSName(plain) + ".setMaxValue(10);"));
  EXPECT_EQ(plain->GetValue(), 50.0);

  auto* formatted =
      OpenInput<zol::TZolFormattedNumberEdit>([](zol::TZolFormattedNumberEdit* e) { e->SetValue(50); });
  answer = InRequest([&] {
    formatted->SetMaxValue(10);
    formatted->SetMinValue(-20);
  });
  const String name = JSName(formatted);
  // The formatted edit clamps 50 to the new maximum and sends that value before assigning
  // maxValue, then assigns minValue.
  EXPECT_TRUE(Has(answer, "_sfv_(" + name + ",0,10);" + name + ".maxValue=10;"));
  EXPECT_TRUE(Has(answer, name + ".minValue=-20;"));
  EXPECT_EQ(formatted->GetValue(), 10.0);
  EXPECT_EQ(NodeErrors("bounds", answer), "");
}

// ---- format object

TEST_F(TextInputsTest, TheFormatObjectHasAMemberPerSetting) {
  using FI = zol::TZolFormattedInput;
  struct TCase {
    const char* Label;
    std::function<void(FI*)> Set;
    const char* Expected;
  };
  // Defaults give point, comma and two decimals; further members follow in the order dGroup,
  // aSign, pSign; the cases show an own sign is used only once DefaultCurrencySign is false, its
  // blanks are trimmed and one space is set on the number's side when the space is available ("$ "
  // on the left, " €" on the right), pSign "s" marks a sign on the right, and a blank own sign
  // falls back to the session's "$".
  const TCase cases[] = {
      {"defaults", [](FI*) {}, "{aDec:\".\",aSep:\",\",mDec:2}"},
      {"no thousand separator", [](FI* f) { f->SetShowThousandSeparator(false); },
       "{aDec:\".\",aSep:\"\",mDec:2}"},
      {"group of four", [](FI* f) { f->SetDecimalGroup(4); }, "{aDec:\".\",aSep:\",\",mDec:2,dGroup:4}"},
      {"session's sign", [](FI* f) { f->SetShowCurrencySign(true); },
       "{aDec:\".\",aSep:\",\",mDec:2,aSign:\"$\"}"},
      {"own sign ignored by default",
       [](FI* f) {
         f->SetShowCurrencySign(true);
         f->SetCurrencySign("€");
       },
       "{aDec:\".\",aSep:\",\",mDec:2,aSign:\"$\"}"},
      {"own sign, right, with space",
       [](FI* f) {
         f->SetShowCurrencySign(true);
         f->SetDefaultCurrencySign(false);
         f->SetCurrencySign(" € ");
         f->SetCurrencySignPos(zol::cpsRight);
         f->SetCurrencySignSpace(zol::crsAvailable);
       },
       "{aDec:\".\",aSep:\",\",mDec:2,aSign:\" €\",pSign:\"s\"}"},
      {"blank own sign takes the session's, left with space",
       [](FI* f) {
         f->SetShowCurrencySign(true);
         f->SetDefaultCurrencySign(false);
         f->SetCurrencySign("  ");
         f->SetCurrencySignPos(zol::cpsLeft);
         f->SetCurrencySignSpace(zol::crsAvailable);
       },
       "{aDec:\".\",aSep:\",\",mDec:2,aSign:\"$ \"}"},
      {"right without space",
       [](FI* f) {
         f->SetShowCurrencySign(true);
         f->SetCurrencySignPos(zol::cpsRight);
         f->SetCurrencySignSpace(zol::crsNone);
       },
       "{aDec:\".\",aSep:\",\",mDec:2,aSign:\"$\",pSign:\"s\"}"},
  };
  auto* edit = OpenInput<zol::TZolFormattedNumberEdit>();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // Each case starts from a newly made formatted input handed to the edit and freed right after,
    // so no earlier case's settings carry over; the case then changes the edit's own object
    // through GetFormattedInput.
    auto* fresh = plat::NewObject<FI>(static_cast<zol::TZolBaseEdit*>(edit));
    edit->SetFormattedInput(fresh);
    fresh->Free();
    c.Set(edit->GetFormattedInput());
    String object;
    // Read inside the session, whose format settings supply the "$" sign and the separators.
    InSession(Session, [&] { object = edit->GetJSFormatObject(); });
    EXPECT_EQ(object, c.Expected);
  }
}

TEST_F(TextInputsTest, TheSessionsCurrencyFormatPlacesTheSignByDefault) {
  struct TCase {
    uint8_t Format;
    const char* Expected;
  };
  // The session's currency format picks the default placement: 0 sign left, 1 sign right, 2 left
  // with a space, 3 right with a space.
  const TCase cases[] = {{0, "aSign:\"$\"}"},
                         {1, "aSign:\"$\",pSign:\"s\"}"},
                         {2, "aSign:\"$ \"}"},
                         {3, "aSign:\" $\",pSign:\"s\"}"}};
  const plat::TFormatSettings saved = plat::FormatSettings();
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Format));
    plat::TFormatSettings fs = saved;
    fs.CurrencyFormat = c.Format;
    // Set before the session opens; restored in the catch and right after opening, as in the
    // decimal-point test.
    plat::SetFormatSettings(fs);
    zol::TZolFormattedNumberEdit* edit = nullptr;
    try {
      edit = OpenInput<zol::TZolFormattedNumberEdit>(
          [](zol::TZolFormattedNumberEdit* e) { e->GetFormattedInput()->SetShowCurrencySign(true); });
    } catch (...) {
      plat::SetFormatSettings(saved);
      throw;
    }
    plat::SetFormatSettings(saved);
    EXPECT_TRUE(Has(FirstPage, c.Expected));
    ASSERT_NE(edit, nullptr);
  }
}

TEST_F(TextInputsTest, EqualSeparatorsRaise) {
  auto* edit = OpenInput<zol::TZolFormattedNumberEdit>();
  edit->SetDecimalSeparator(U',');
  edit->SetThousandSeparator(U',');
  try {
    // The check happens when the format object is built, not when the separators are set.
    InSession(Session, [&] { edit->GetJSFormatObject(); });
    ADD_FAILURE() << "no exception";
  } catch (const zol::EZolGUIException& e) {
    EXPECT_STREQ(e.what(), "DecimalSeparator should be different than ThousandSeparator");
  }
}

TEST_F(TextInputsTest, SeveralFormatChangesGoAsOneUpdate) {
  auto* edit = OpenInput<zol::TZolFormattedNumberEdit>();
  const String answer = InRequest([&] {
    edit->GetFormattedInput()->SetShowCurrencySign(true);
    edit->GetFormattedInput()->SetDecimalGroup(2);
    edit->SetDecimalSeparator(U'٫');
  });
  // Three format changes in one request give one updateNumericFormat call holding all of them; the
  // non-ASCII decimal separator is written as is.
  EXPECT_EQ(Count(answer, ".updateNumericFormat("), 1u) << answer;
  EXPECT_TRUE(Has(answer, JSName(edit) +
                              ".updateNumericFormat({aDec:\"٫\",aSep:\",\",mDec:2,dGroup:2,aSign:\"$\"});"));
  EXPECT_EQ(NodeErrors("format", answer), "");
}

// ---- memo

TEST_F(TextInputsTest, LinesAddedInOneRequestGoAsOneAppend) {
  auto* memo = OpenInput<zol::TZolMemo>([](zol::TZolMemo* m) { m->GetLines()->Add("first"); });
  const String name = JSName(memo);
  // The first page joins the memo's lines with \n and ends the value with one.
  EXPECT_TRUE(Has(FirstPage, "value:\"first\\n\""));
  const String answer = InRequest([&] {
    memo->GetLines()->Add("one");
    memo->GetLines()->Add("two");
    memo->GetLines()->Add("three");
  });
  // The append adds "\r" first only when the current value is not empty and does not end in CR or
  // LF, then writes each line followed by "\r", scrolls to the bottom and calls _sfv_ without a
  // value.
  EXPECT_TRUE(Has(
      answer, "var _d=" + name +
                  ".inputEl.dom;_d.value+=(_d.value&&\"\\r\\n\".indexOf(_d.value.slice(-1))<0?\"\\r\":\"\")+"
                  "\"one\\rtwo\\rthree\\r\";"
                  "_d.scrollTop=_d.scrollHeight;_sfv_(" +
                  name + ",0);"));
  EXPECT_EQ(Count(answer, "_d.value+="), 1u);
  // The server keeps its text with CR LF line ends.
  EXPECT_EQ(memo->GetText(), "first\r\none\r\ntwo\r\nthree\r\n");
  // A later empty request appends nothing again.
  EXPECT_EQ(Count(InRequest([] {}), "_d.value+="), 0u);
}

TEST_F(TextInputsTest, AnyOtherChangeInTheRequestResendsTheWholeText) {
  struct TCase {
    const char* Label;
    std::function<void(plat::TStrings*)> Change;
    const char* Text;
  };
  // Each change follows an Add in the same request, so the append is dropped and the whole text is
  // resent; e.g. "put" gives a, b, then c replaced by y.
  const TCase cases[] = {
      {"delete", [](plat::TStrings* l) { l->Delete(0); }, "b\\nc\\n"},
      {"insert", [](plat::TStrings* l) { l->Insert(1, "x"); }, "a\\nx\\nb\\nc\\n"},
      {"put", [](plat::TStrings* l) { l->Put(2, "y"); }, "a\\nb\\ny\\n"},
      {"clear", [](plat::TStrings* l) { l->Clear(); }, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    auto* memo = OpenInput<zol::TZolMemo>([](zol::TZolMemo* m) { m->GetLines()->SetText("a\r\nb\r\n"); });
    const String answer = InRequest([&] {
      memo->GetLines()->Add("c");
      c.Change(memo->GetLines());
    });
    EXPECT_EQ(Count(answer, "_d.value+="), 0u) << answer;
    EXPECT_TRUE(Has(answer, "_sfv_(" + JSName(memo) + ",0,\"" + c.Text + "\");"));
  }
}

TEST_F(TextInputsTest, AppendedTextStaysValidJavaScript) {
  auto* memo = OpenInput<zol::TZolMemo>();
  const String answer = InRequest([&] {
    // Quotes, backslashes, a script end tag, CR LF and U+2028 inside added lines must still give
    // one append that holds no literal "</script>" and that node parses.
    memo->GetLines()->Add("say \"hi\" and 'bye'");
    memo->GetLines()->Add("C:\\temp\\");
    memo->GetLines()->Add("</script><script>alert(1)</script>");
    memo->GetLines()->Add("two\r\nlines\u2028");
  });
  EXPECT_EQ(Count(answer, "_d.value+="), 1u) << answer;
  EXPECT_FALSE(Has(answer, "</script>"));
  EXPECT_EQ(NodeErrors("append", answer), "");
}

TEST_F(TextInputsTest, APostedMemoTextIsNotSentBack) {
  auto* memo = OpenInput<zol::TZolMemo>();
  const String answer = Post(memo, "typed\nby the user");
  // The posted LF splits the text into two server lines.
  EXPECT_EQ(memo->GetLines()->Count(), 2);
  EXPECT_EQ(memo->GetLines()->Strings(1), "by the user");
  EXPECT_EQ(Count(answer, "_d.value+="), 0u) << answer;
  EXPECT_EQ(Count(answer, "_sfv_(" + JSName(memo)), 0u) << answer;
}

// The memo's text after a post of Posted and the answer's append statements, run in node against a
// stand-in of the browser's text area, read into lines as the server reads a posted text.
struct TAppendCase {
  const char* Label;
  const char* Posted;
  // How many lines the click's handler adds.
  int Adds;
  Lines Held; // the server's lines afterwards
};

// A JavaScript array of the texts.
String jsArray(const Lines& Texts) {
  String out = "[";
  for (size_t i = 0; i < Texts.size(); ++i)
    out += (i ? "," : "") + zol::StrToJS(Texts[i]);
  return out + "]";
}

// The statements of Answer from the first From to the end of the first Through after it.
String statementsOf(const String& Answer, const String& From, const String& Through) {
  const size_t from = Answer.find(From);
  const size_t through = from == String::npos ? String::npos : Answer.find(Through, from);
  // Empty when either marker is missing; the slice includes Through itself.
  return through == String::npos ? String() : Answer.substr(from, through + Through.size() - from);
}

TEST_F(TextInputsTest, AddedLinesStandOnLinesOfTheirOwnWhateverTheTextBeforeThemEndsWith) {
  // "a blank last line" keeps the empty line between the typed text and the added one.
  const TAppendCase cases[] = {
      {"empty", "", 1, {"line 1"}},
      {"empty, two lines", "", 2, {"line 1", "line 2"}},
      {"no final line break", "typed by the user", 1, {"typed by the user", "line 1"}},
      {"no final line break, two lines", "typed by the user", 2, {"typed by the user", "line 1", "line 2"}},
      {"LF", "typed\nby the user\n", 1, {"typed", "by the user", "line 1"}},
      {"LF, two lines", "typed\nby the user\n", 2, {"typed", "by the user", "line 1", "line 2"}},
      {"CR LF", "typed\r\nby the user\r\n", 1, {"typed", "by the user", "line 1"}},
      {"CR LF, two lines", "typed\r\nby the user\r\n", 2, {"typed", "by the user", "line 1", "line 2"}},
      {"a blank last line", "typed\n\n", 1, {"typed", "", "line 1"}},
  };
  // The browser's text read into lines: CR LF, LF and CR each end a line, and a final line break
  // starts no line of its own.
  const String readLines =
      "var lines=text.split(/\\r\\n|\\r|\\n/);if(lines[lines.length-1]===\"\")lines.pop();"
      "if(JSON.stringify(lines)!==JSON.stringify(held))"
      "throw new Error(JSON.stringify(text)+\" holds \"+JSON.stringify(lines));";
  for (const TAppendCase& c : cases) {
    for (const bool html : {false, true}) {
      SCOPED_TRACE(String(c.Label) + (html ? " (HTML memo)" : " (memo)"));
      zol::TZolCustomMemo* memo = html ? static_cast<zol::TZolCustomMemo*>(OpenInput<zol::TZolHTMLMemo>())
                                       : OpenInput<zol::TZolMemo>();
      const String name = JSName(memo);
      // The lines are added by the click's handler, so the append follows the posted text within
      // the same request.
      const String answer = Post(memo, c.Posted, 1, [&] {
        for (int i = 1; i <= c.Adds; ++i)
          memo->GetLines()->Add("line " + std::to_string(i));
      });
      Lines held;
      for (int i = 0; i < memo->GetLines()->Count(); ++i)
        held.push_back(memo->GetLines()->Strings(i));
      EXPECT_EQ(held, c.Held);
      const String posted = zol::StrToJS(c.Posted);
      String script;
      if (html) {
        const String append = statementsOf(answer, "var _dom=", "_ifrb.scrollTop=_ifrb.scrollHeight;");
        ASSERT_FALSE(append.empty()) << answer;
        script = "var " + name + "={textareaEl:{dom:{value:" + posted +
                 ",scrollHeight:40}},pushValue:function(){this.pushed=this.textareaEl.dom.value;},"
                 "iframeEl:{dom:{contentWindow:{document:{body:{scrollHeight:40}}}}}};" +
                 append + "var text=" + name + ".textareaEl.dom.value;if(" + name +
                 ".pushed!==text)throw new Error(\"not pushed\");";
      } else {
        const String append = statementsOf(answer, "var _d=", "_d.scrollTop=_d.scrollHeight;");
        ASSERT_FALSE(append.empty()) << answer;
        script = "var " + name + "={inputEl:{dom:{value:" + posted + ",scrollHeight:40}}};" + append +
                 "var text=" + name + ".inputEl.dom.value;";
      }
      // readLines then checks that the browser's resulting text reads as the same lines the server
      // holds.
      script += "var held=" + jsArray(c.Held) + ";" + readLines;
      EXPECT_EQ(zoltest::NodeSyntaxErrors({{c.Label, script}}, true), "");
    }
  }
}

// A request made before the answer to the one before it arrived carries the same submission of
// the memo again: the lines the first handler added stay. A new submission, or another text, is
// applied. The browser hears of each submission either way.
TEST_F(TextInputsTest, ACopyOfAnAppliedSubmissionLeavesWhatTheProgramChangedSince) {
  struct TCase {
    const char* Label;
    const char* Text;
    int Submit;
    Lines Held;
  };
  const TCase cases[] = {
      {"the same submission again", "typed by the user", 1, {"typed by the user", "line 1", "line 2"}},
      {"a new submission number", "typed by the user", 2, {"typed by the user", "line 2"}},
      {"the same number with another text", "typed again", 1, {"typed again", "line 2"}},
  };
  for (const TCase& c : cases) {
    for (const bool html : {false, true}) {
      SCOPED_TRACE(String(c.Label) + (html ? " (HTML memo)" : " (memo)"));
      zol::TZolCustomMemo* memo = html ? static_cast<zol::TZolCustomMemo*>(OpenInput<zol::TZolHTMLMemo>())
                                       : OpenInput<zol::TZolMemo>();
      int added = 0;
      // The counter runs across both posts, so each line's number shows which handler added it.
      const auto addLine = [&] { memo->GetLines()->Add("line " + std::to_string(++added)); };
      Post(memo, "typed by the user", 1, addLine);
      const String answer = Post(memo, c.Text, c.Submit, addLine);
      Lines held;
      for (int i = 0; i < memo->GetLines()->Count(); ++i)
        held.push_back(memo->GetLines()->Strings(i));
      EXPECT_EQ(held, c.Held);
      // Each case's answer acknowledges the submission by its own number, even when the post is
      // treated as a copy.
      EXPECT_TRUE(Has(answer, "_rsov_(" + JSName(memo) + "," + std::to_string(c.Submit) + ")")) << answer;
    }
  }
}

TEST_F(TextInputsTest, TheHTMLMemoAppendsIntoItsEditor) {
  auto* memo = OpenInput<zol::TZolHTMLMemo>([](zol::TZolHTMLMemo* m) { m->SetBorderStyle(zol::zbsNone); });
  const String name = JSName(memo);
  // A border style of none is written as setBorder(false) on the inner component, and the toolbar
  // shows by default, so no hide call is written.
  EXPECT_TRUE(Has(FirstPage, name + ".inputCmp.setBorder(false);"));
  EXPECT_FALSE(Has(FirstPage, ".toolbar.hide()"));
  const String answer = InRequest([&] { memo->GetLines()->Add("<b>x</b>"); });
  // In the HTML memo, < and > in added text are written as \x3C and \x3E escapes, the text area's
  // value is pushed into the editor, and the editor's body is scrolled to the bottom.
  EXPECT_TRUE(
      Has(answer, "var _dom=" + name +
                      ".textareaEl.dom;_dom.value+=(_dom.value&&\"\\r\\n\".indexOf(_dom.value.slice(-1))<0?"
                      "\"\\r\":\"\")+\"\\x3Cb\\x3Ex\\x3C/b\\x3E\\r\";"
                      "_dom.scrollTop=_dom.scrollHeight;" +
                      name + ".pushValue();var _ifrb=" + name +
                      ".iframeEl.dom.contentWindow.document.body;_ifrb.scrollTop=_ifrb.scrollHeight;"));
  EXPECT_FALSE(memo->GridEmbeddable());
  // Showing a toolbar that is already shown writes no show call.
  const String shown = InRequest([&] { memo->SetShowToolbar(true); });
  EXPECT_FALSE(Has(shown, "toolbar.show"));
  EXPECT_EQ(NodeErrors("html memo", answer), "");
}

// ---- libraries

TEST_F(TextInputsTest, TheDesktopPageLoadsJQueryFirstAndThenThePlugIns) {
  OpenInput<zol::TZolEdit>();
  const size_t jquery = FirstPage.find("jQuery/jquery-1.11.2.min.js");
  const size_t mask = FirstPage.find("jQuery/MaskedInput/jquery.inputmask.min.js");
  const size_t numeric = FirstPage.find("jQuery/autoNumeric/autoNumeric-1.9.35.js");
  const size_t framework = FirstPage.find("ext-zolgui-min.js");
  ASSERT_NE(jquery, String::npos) << FirstPage;
  ASSERT_NE(mask, String::npos) << FirstPage;
  ASSERT_NE(numeric, String::npos) << FirstPage;
  // jQuery must load before the mask plug-in, the mask plug-in before the number plug-in, and
  // jQuery before the framework script.
  EXPECT_LT(jquery, mask);
  EXPECT_LT(mask, numeric);
  EXPECT_LT(jquery, framework);
}

TEST_F(TextInputsTest, TheMobilePageLoadsJQueryButNoPlugIn) {
  // The mobile flag gives a mobile main form, here holding a mobile button.
  OpenWith<zol::TZolmBitBtn>(true);
  EXPECT_NE(FirstPage.find("jQuery/jquery-1.11.2.min.js"), String::npos) << FirstPage;
  EXPECT_EQ(FirstPage.find("jquery.inputmask"), String::npos);
  EXPECT_EQ(FirstPage.find("autoNumeric"), String::npos);
}

} // namespace

// ---- resources

TEST_F(TextInputsTest, TheEditsWriteTheirSettingsToAResource) {
  auto* edit = OpenInput<zol::TZolEdit>([](zol::TZolEdit* e) {
    e->SetPasswordChar(U'*');
    e->SetCharCase(plat::ecUpperCase);
    e->GetInputMask()->SetMask("99-99");
    e->SetText("AB");
  });
  String text;
  InSession(Session, [&] { text = testsupport::ComponentResourceText(edit->Owner()); });
  // The resource text holds each setting in property = value form, with strings in single quotes.
  EXPECT_TRUE(Has(text, "PasswordChar = '*'"));
  EXPECT_TRUE(Has(text, "CharCase = ecUpperCase"));
  EXPECT_TRUE(Has(text, "InputMask.Mask = '99-99'"));
  EXPECT_TRUE(Has(text, "Text = 'AB'"));

  auto* number = OpenInput<zol::TZolNumberEdit>([](zol::TZolNumberEdit* e) { e->SetMaxValue(10); });
  InSession(Session, [&] { text = testsupport::ComponentResourceText(number->Owner()); });
  EXPECT_TRUE(Has(text, "MaxValue = 10"));
  // The number edit writes its maximum but no Text line.
  EXPECT_FALSE(Has(text, "Text = "));
}
