#include "support/SysTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "server/seCSSParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace zol;

namespace {

using Declarations = std::vector<std::pair<std::string, std::string>>;
struct Rule {
  std::string Selector;
  Declarations Attributes;
  bool operator==(const Rule&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const Rule& R) {
  Out << R.Selector << " {";
  for (const auto& [name, value] : R.Attributes)
    Out << " [" << name << "]=[" << value << "]";
  return Out << " }";
}

class CSSParserTest : public ::testing::Test {
protected:
  void SetUp() override { Parser = plat::NewComponent<TseCSSParser>(nullptr); }
  void TearDown() override { Parser->Free(); }

  void Read(const std::string& Text) {
    plat::TAutoFree<plat::TStringList> lines(plat::NewObject<plat::TStringList>());
    lines->SetText(Text);
    Parser->SetCSSText(lines.get());
    Parser->Parse();
  }
  std::vector<Rule> Rules() const {
    std::vector<Rule> rules;
    for (int i = 0; i < Parser->GetElementsCount(); ++i) {
      TseCSSElement* element = Parser->GetElement(i);
      Rule rule{element->Name, {}};
      for (int k = 0; k < element->GetAttributesCount(); ++k)
        rule.Attributes.emplace_back(element->GetCSSAttribute(k)->Name, element->GetCSSAttribute(k)->Value);
      rules.push_back(rule);
    }
    return rules;
  }

  TseCSSParser* Parser = nullptr;
};

std::vector<std::string> cut(const std::string& Text) {
  plat::TAutoFree<plat::TStringList> lines(plat::NewObject<plat::TStringList>());
  const int count = TseCSSParser::GetCSSLines(Text, lines.get());
  std::vector<std::string> result = lines->ToStringArray();
  EXPECT_EQ(count, int(result.size()));
  return result;
}

} // namespace

TEST(CSSCutting, RulesEndAtTheNextClosingBraceAfterCommentsGo) {
  struct Case {
    const char* Text;
    std::vector<std::string> Rules;
  };
  const Case cases[] = {
      {"a{x:1;}b{y:2;}", {"a{x:1;}", "b{y:2;}"}},
      {"  a {\r\n  x : 1;\n}\n\n b{y:2;}  ", {"a {  x : 1;}", "b{y:2;}"}},
      // A comment goes before the rules are cut, closing braces and all.
      {"/* } { */a{x:1;}", {"a{x:1;}"}},
      {"a{x:1; /* y:2; } */ z:3;}", {"a{x:1;  z:3;}"}},
      // The closing mark is looked for after the opening one only.
      {"/*/ a{x:1;} */b{y:2;}", {"b{y:2;}"}},
      {"*/a{x:1;}", {"*/a{x:1;}"}},
      // An unterminated comment stays, and so becomes part of the next rule.
      {"a{x:1;}/* b{y:2;}", {"a{x:1;}", "/* b{y:2;}"}},
      // Nothing knows nesting: the outer block ends at the inner closing brace.
      {"@media print{a{x:1;}}b{y:2;}", {"@media print{a{x:1;}", "}", "b{y:2;}"}},
      // A closing brace before any opening one cuts a rule of its own.
      {"}a{x:1;}", {"}", "a{x:1;}"}},
      {"a{x:1;", {}},
      {"a{x:1;}b{y:2;", {"a{x:1;}"}},
      {"no rules at all", {}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cut(c.Text), c.Rules) << c.Text;
}

TEST_F(CSSParserTest, OnlyDeclarationsEndedBySemicolonsAreRead) {
  struct Case {
    const char* Text;
    std::vector<Rule> Rules;
  };
  const Case cases[] = {
      {"a { x : 1 ; y:2px; }", {{"a", {{"x", "1"}, {"y", "2px"}}}}},
      // The last declaration needs its own semicolon.
      {"a{x:1;y:2}", {{"a", {{"x", "1"}}}}},
      // One without a colon ends the rule's declarations.
      {"a{x:1;junk;y:2;}", {{"a", {{"x", "1"}}}}},
      {"a{;x:1;}", {{"a", {}}}},
      {"a{x:1}b{y:2;}", {{"a", {}}, {"b", {{"y", "2"}}}}},
      // The value is everything after the first colon.
      {"a{background:url(http://h/i.png) no-repeat;}",
       {{"a", {{"background", "url(http://h/i.png) no-repeat"}}}}},
      {"a{x:;}", {{"a", {{"x", ""}}}}},
      // Duplicates stay, in order.
      {"a{x:1;X:2;}a{x:3;}", {{"a", {{"x", "1"}, {"X", "2"}}}, {"a", {{"x", "3"}}}}},
      {"h1, .b  p{x:1;}", {{"h1, .b  p", {{"x", "1"}}}}},
      // Rules without a selector are dropped.
      {"{x:1;}  \n {y:2;}b{z:3;}", {{"b", {{"z", "3"}}}}},
      {"}a{x:1;}", {{"a", {{"x", "1"}}}}},
      {"/* note a{x:1;}", {{"/* note a", {{"x", "1"}}}}},
      {"a{}", {{"a", {}}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Read(c.Text);
    EXPECT_EQ(Rules(), c.Rules) << c.Text;
  }
}

TEST_F(CSSParserTest, AParseReplacesTheRulesAndRuleTextsOfTheLastOne) {
  Read("a{x:1;}b{y:2;}c{z:3;}");
  ASSERT_EQ(Parser->GetElementsCount(), 3);
  EXPECT_EQ(Parser->GetElement(1)->RawText, "b{y:2;}");
  Read("d{w:4;}");
  EXPECT_EQ(Rules(), (std::vector<Rule>{{"d", {{"w", "4"}}}}));
  EXPECT_EQ(Parser->CSSLines()->ToStringArray(), std::vector<std::string>{"d{w:4;}"});
  Read("nothing here");
  EXPECT_EQ(Parser->GetElementsCount(), 0);
  EXPECT_EQ(Parser->CSSLines()->Count(), 0);
}

TEST_F(CSSParserTest, ValuesAreFoundByGroupedOrExactSelector) {
  Read(".zolgui_theme{h:1px;only-first:7;}\n"
       ".X, .zolgui_theme_big{h:2;}\n"
       ".zolgui_theme{h:3;W:4;}\n"
       ".Y{H:5;}\n"
       "\"q r\",s{h:6;}\n");
  struct Case {
    const char* Element;
    const char* Attribute;
    const char* Value;
    const char* Exact;
  };
  const Case cases[] = {
      // The first rule that names the selector answers; the exact search takes the last one.
      {".zolgui_theme", "h", "1px", "3"},
      {".ZOLGUI_THEME", "H", "1px", "3"},
      {".zolgui_theme", "w", "", "4"},
      {".zolgui_theme", "only-first", "7", ""},
      // A grouped selector names each item, but is exact only as the whole text.
      {".zolgui_theme_big", "h", "2", ""},
      {".x", "h", "2", ""},
      {".X, .zolgui_theme_big", "h", "", "2"},
      {".x, .ZOLGUI_theme_big", "h", "", "2"},
      {".y", "h", "5", "5"},
      // Double quotes group the items of a grouped selector.
      {"q r", "h", "6", ""},
      {"q", "h", "", ""},
      {"s", "h", "6", ""},
      {".z", "h", "", ""},
      {".y", "missing", "", ""},
      {"", "h", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parser->GetValue(c.Element, c.Attribute), c.Value) << c.Element << " " << c.Attribute;
    EXPECT_EQ(Parser->GetExactValue(c.Element, c.Attribute), c.Exact) << c.Element << " " << c.Attribute;
  }
  EXPECT_EQ(Parser->Elements()->GetElement(".Y"), Parser->GetElement(3));
  EXPECT_EQ(Parser->Elements()->GetElement(".none"), nullptr);
}

TEST_F(CSSParserTest, IndexedGettersAnswerNullOutOfRange) {
  Read("a{x:1;y:2;}");
  TseCSSElement* rule = Parser->GetElement(0);
  ASSERT_NE(rule, nullptr);
  for (int index : {-1, 1, 100})
    EXPECT_EQ(Parser->GetElement(index), nullptr) << index;
  for (int index : {-1, 2})
    EXPECT_EQ(rule->GetCSSAttribute(index), nullptr) << index;
  for (int index : {-1, 2})
    EXPECT_EQ(rule->Attributes()->GetName(index), nullptr) << index;
  EXPECT_EQ(rule->GetCSSAttribute(1)->Value, "2");
  EXPECT_EQ(rule->Attributes()->GetValue("Y"), "2");
  EXPECT_EQ(rule->Attributes()->GetValue("z"), "");
}

TEST_F(CSSParserTest, AFileNameLoadsTheSheetOnlyWhenAutoLoadingAndNew) {
  testsupport::TempDir dir;
  const std::string first = dir.Path + "first.css";
  const std::string second = dir.Path + "second.css";
  // Bytes above 127 are kept as they are, without any decoding.
  std::ofstream(first, std::ios::binary) << "a{x:\xE9t\xE9;}\r\n";
  std::ofstream(second, std::ios::binary) << "b{y:2;}";

  Parser->SetAutoLoadFilename(true);
  Parser->SetFilename(first);
  Parser->Parse();
  EXPECT_EQ(Rules(), (std::vector<Rule>{{"a", {{"x", "\xE9t\xE9"}}}}));

  // The same name again reads nothing: the text set since stays.
  plat::TAutoFree<plat::TStringList> own(plat::NewObject<plat::TStringList>());
  own->SetText("c{z:3;}");
  Parser->SetCSSText(own.get());
  Parser->SetFilename(first);
  EXPECT_EQ(Parser->CSSText()->Text(), "c{z:3;}\r\n");
  // No list given leaves the text too.
  Parser->SetCSSText(nullptr);
  EXPECT_EQ(Parser->CSSText()->Text(), "c{z:3;}\r\n");

  Parser->SetFilename(second);
  EXPECT_EQ(Parser->CSSText()->Text(), "b{y:2;}\r\n");
  Parser->SetFilename("   ");
  EXPECT_EQ(Parser->CSSText()->Count(), 0);

  Parser->SetAutoLoadFilename(false);
  Parser->SetCSSText(own.get());
  Parser->SetFilename(first);
  EXPECT_EQ(Parser->Filename(), first);
  EXPECT_EQ(Parser->CSSText()->Count(), 0);

  Parser->SetAutoLoadFilename(true);
  EXPECT_THROW(Parser->SetFilename(dir.Path + "missing.css"), plat::EFOpenError);
}

TEST_F(CSSParserTest, AssigningGivesTheRulesToAStringList) {
  Read("a{x:1;}b{y:2;}");
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  list->Assign(Parser);
  ASSERT_EQ(list->ToStringArray(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list->Objects(1), Parser->GetElement(1));
}
