/*
 * Checks the bridge helpers that turn server text and values into script source: literal escaping,
 * StrToJS, RemoveSpecialChars, the delimiter searches, enum names, number formatting and the
 * function builder. Most tests compare exact output from tables of named cases. Where the output
 * must also be valid script, each case becomes a named snippet, and the snippets are passed
 * together to NodeSyntaxErrors, whose empty result means none failed. The literal tests rebuild
 * each input from its bytes and add a statement that throws when the literal's value differs, so a
 * wrong escape fails even when it still parses.
 */
#include "BridgeTestSupport.h"

#include "bridge/ExtWendUtils.h"
#include "platform/http/WireText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <locale>

using namespace zol;
using zoltest::NodeSyntaxErrors;

namespace {

// One ConvertSpecialChars case. The table shows that newLineOnly still handles quotes, comment
// brackets, the name delimiter and line ends, but leaves backslashes and angle brackets as they
// are.
struct EscapeCase {
  const char* name;
  std::string input;
  bool newLineOnly;
  std::string expected;
};

const EscapeCase kEscapeCases[] = {
    {"backslash doubled", "a\\b", false, "a\\\\b"},
    {"backslash kept for new lines only", "a\\b", true, "a\\b"},
    {"angle brackets", "<b>", false, "\\x3Cb\\x3E"},
    {"angle brackets kept for new lines only", "<b>", true, "<b>"},
    {"name delimiter removed", "a\4b", false, "ab"},
    {"name delimiter removed for new lines only", "a\4b", true, "ab"},
    {"comment brackets", "/*c*/", false, "\\/\\*c\\*\\/"},
    {"comment brackets for new lines only", "/*c*/", true, "\\/\\*c\\*\\/"},
    {"overlapping opening bracket", "/*/", false, "\\/\\*\\/"},
    {"overlapping closing bracket", "*/*", false, "\\*\\/\\*"},
    {"lone slash and star", "a/b*c", false, "a/b*c"},
    {"double quotes", "say \"hi\"", false, "say \\\"hi\\\""},
    {"double quotes for new lines only", "say \"hi\"", true, "say \\\"hi\\\""},
    {"character 1 becomes one backslash", "\1n", false, "\\n"},
    {"character 1 after a doubled backslash", "\\\1", false, "\\\\\\"},
    {"CR LF", "a\r\nb", false, "a\\nb"},
    {"lone CR", "a\rb", false, "a\\nb"},
    {"lone LF", "a\nb", true, "a\\nb"},
    {"CR then CR LF", "\r\r\n", false, "\\n\\n"},
    {"removed delimiter joins a comment bracket", "/\4*", false, "\\/\\*"},
    {"removed delimiter joins CR LF", "\r\4\n", false, "\\n"},
    {"line separator",
     "a\xE2\x80\xA8"
     "b",
     false, "a\\u2028b"},
    {"paragraph separator",
     "a\xE2\x80\xA9"
     "b",
     true, "a\\u2029b"},
    {"other characters untouched", "it's\ttab \xC3\xA9", false, "it's\ttab \xC3\xA9"},
    {"everything for new lines only", "\\<\"\n", true, "\\<\\\"\\n"},
};

// A StrToJS input paired with the exact literal text it must produce.
struct StrToJSCase {
  const char* name;
  std::string input;
  std::string expected;
  bool isExpression; // holds %0, so it compiles only inside a function body
};

// Plain text is escaped and put in double quotes. After the regular-expression mark the text comes
// back as a /.../ literal, and slashes are added only when absent. A splice mark between % and a
// digit cuts the text into quoted pieces joined by + around %N: "Hello %<mark>0 and more" gives
// "Hello "+%0+" and more". Before a non-digit, or in a text holding a semicolon, only the mark is
// dropped and no splice is made.
const StrToJSCase kStrToJSCases[] = {
    {"empty text", "", "\"\"", false},
    {"special characters", "a\"b\\c<d/*e\n", "\"a\\\"b\\\\c\\x3Cd\\/\\*e\\n\"", false},
    {"regular expression", "\3[a-z]+", "/[a-z]+/", false},
    {"regular expression with its slashes", "\3/ab/i", "/ab/i", false},
    {"splice at the start, text after",
     "%\2"
     "0 is the value",
     "%0+\" is the value\"", true},
    {"splice at the end",
     "Hello %\2"
     "0",
     "\"Hello \"+%0", true},
    {"splice in the middle",
     "Hello %\2"
     "0 and more",
     "\"Hello \"+%0+\" and more\"", true},
    {"splice mark before a non-digit", "%\2x", "\"%x\"", false},
    {"splice mark in a text with a semicolon",
     "a;%\2"
     "0",
     "\"a;%0\"", false},
    {"percent at the end", "50%", "\"50%\"", false},
    {"percent without splice mark", "50%0 off", "\"50%0 off\"", false},
    {"single quotes untouched", "it's", "\"it's\"", false},
};

} // namespace

TEST(ExtWendUtils, ConvertSpecialCharsCases) {
  for (const auto& c : kEscapeCases)
    EXPECT_EQ(ConvertSpecialChars(c.input, c.newLineOnly), c.expected) << c.name;
}

// Whatever the text, the escaped form stays inside a string literal, keeps its value, and leaves
// nothing that the final clean-up could take for a comment.
TEST(ExtWendUtils, EscapedTextRoundTripsThroughNode) {
  // Inputs chosen to break a weak escaper: overlapping comment brackets, a quote that ends the
  // literal early, a closing script tag, a trailing backslash, and a line separator.
  const std::string hostile[] = {"/*/",       "*/*", "a*/b/*c", "\"; alert(1); \"",
                                 "</script>", "x\\", "**//**",  "line\nbreak\u2028"};
  std::vector<std::pair<String, String>> texts;
  for (const auto& h : hostile) {
    const String literal = StrToJS(h);
    // Both bracket forms are checked separately, because an escape could remove one while forming
    // the other across neighbouring characters.
    EXPECT_EQ(literal.find("/*"), String::npos) << h;
    EXPECT_EQ(literal.find("*/"), String::npos) << h;
    // The decoded value must equal the original text (CR LF is the one change the escaper makes).
    String expectedJs;
    // Each byte is written as \xHH. escape() turns those byte-valued characters into %HH, and
    // decodeURIComponent reads them back as UTF-8. For example, é as C3 A9 becomes \xc3\xa9, then
    // %C3%A9, then é. This lets multi-byte text compare equal to the literal's value.
    for (unsigned char c : h)
      expectedJs += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    // The !== comparison makes any dropped, added or changed character throw, which then appears
    // in NodeSyntaxErrors' result.
    texts.emplace_back(h, "if (" + literal + " !== decodeURIComponent(escape(\"" + expectedJs +
                              "\"))) throw new Error('value changed');");
  }
  EXPECT_EQ(NodeSyntaxErrors(texts, true), "");
}

TEST(ExtWendUtils, StrToJSCases) {
  std::vector<std::pair<String, String>> texts;
  for (const auto& c : kStrToJSCases) {
    const String js = StrToJS(c.input);
    EXPECT_EQ(js, c.expected) << c.name;
    // A case holding %0 is not a valid expression on its own. It is placed in a call g(...) and
    // wrapped by JSWriteFunction, which turns %0 into parameter P0, and the result is assigned to
    // a variable.
    texts.emplace_back(c.name, c.isExpression ? "var f=" + JSWriteFunction("g(" + js + ");") + ";"
                                              : "var v=" + js + ";");
  }
  EXPECT_EQ(NodeSyntaxErrors(texts), "");
}

TEST(ExtWendUtils, RemoveSpecialChars) {
  // Every special character is dropped rather than escaped, including CR LF, a lone CR and a lone
  // LF.
  EXPECT_EQ(RemoveSpecialChars("a\\b<c>d\4e/*f*/g\"h\1i\r\nj\rk\nl"), "abcdefghijkl");
  // Not an inverse of the escaper: each removal runs once over the text.
  EXPECT_EQ(RemoveSpecialChars("//**"), "/*");
}

TEST(ExtWendUtils, DelimiterSearch) {
  // Positions are 1-based and 0 means not found. In xxaxb, searching from 1 finds the a at 3, and
  // from 4 finds the b at 5. An offset past the end, or an empty text, gives 0. Offset 0 gives the
  // same result as 1.
  struct {
    std::string_view delimiters, text;
    int offset, expected;
  } const firstCases[] = {
      {"ab", "xxaxb", 1, 3}, {"ab", "xxaxb", 4, 5}, {"ab", "xxaxb", 6, 0},
      {"z", "abc", 1, 0},    {"a", "abc", 0, 1},    {"a", "", 1, 0},
  };
  for (const auto& c : firstCases)
    EXPECT_EQ(FirstDelimiter(c.delimiters, c.text, c.offset), c.expected) << c.text << " from " << c.offset;

  // RPosEx gives the last 1-based start of sub at or after the offset. In abxab the starts are 1
  // and 4, so offsets 1 and 4 give 4 and offset 5 gives 0. An empty sub finds nothing.
  struct {
    std::string_view sub, text;
    int offset, expected;
  } const lastCases[] = {
      {"ab", "abxab", 1, 4}, {"ab", "abxab", 4, 4}, {"ab", "abxab", 5, 0},
      {"q", "abc", 1, 0},    {"", "abc", 1, 0},
  };
  for (const auto& c : lastCases)
    EXPECT_EQ(RPosEx(c.sub, c.text, c.offset), c.expected) << c.sub << " in " << c.text;

  // The result is a 0-based index into the list. Both wor and hel occur in the text here, and the
  // answer is wor's index, 1.
  EXPECT_EQ(RCaseOf("hello world", {"xyz", "wor", "hel"}), 1);
  // An empty entry matches nothing, so with no other match the result is -1, the same as for an
  // empty list.
  EXPECT_EQ(RCaseOf("hello", {"", "x"}), -1);
  EXPECT_EQ(RCaseOf("hello", {}), -1);
}

TEST(ExtWendUtils, EnumToJSString) {
  // The lowercase prefix up to the first capital is dropped and the rest is lowercased: lyHbox
  // gives hbox and xtTBButton gives tbbutton. A name with no capital leaves nothing. A name that
  // starts with a capital is only lowercased. cssPerc maps to %.
  const std::pair<std::string, std::string> cases[] = {
      {"lyHbox", "hbox"}, {"rgCenter", "center"}, {"xtTBButton", "tbbutton"},
      {"cssPerc", "%"},   {"none", ""},           {"Fit", "fit"},
  };
  for (const auto& [identifier, expected] : cases)
    EXPECT_EQ(EnumToJSString(identifier), expected) << identifier;
  // The result is cut to 100 characters: a prefix x followed by 150 capitals gives 100 lowercase
  // letters.
  EXPECT_EQ(EnumToJSString("x" + std::string(150, 'A')), std::string(100, 'a'));
  // The list form picks the name at a 0-based index. Index 3 in a one-name list gives an empty
  // string.
  EXPECT_EQ(EnumToJSString({"lyAuto", "lyHbox"}, 1), "hbox");
  EXPECT_EQ(EnumToJSString({"lyAuto"}, 3), "");
}

namespace {
// A facet whose decimal point is a comma. It is installed globally so the test shows FloatToStrx
// output does not follow the global locale.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};
} // namespace

TEST(ExtWendUtils, NumbersForJavaScript) {
  // std::locale::global returns the locale it replaces. The checks below are EXPECTs and do not
  // abort, so the restore further down is always reached.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  // The expected text is script number text: no trailing .0 for 100, a signed exponent for 1e20,
  // 15 significant digits for 1/3, and NaN and the infinities spelled as script spells them.
  const std::pair<long double, std::string> floats[] = {
      {1.5L, "1.5"},
      {-0.25L, "-0.25"},
      {100.0L, "100"},
      {1e20L, "1e+20"},
      {1.0L / 3.0L, "0.333333333333333"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& [value, expected] : floats)
    EXPECT_EQ(FloatToStrx(value), expected);
  std::locale::global(previous);

  // Currency values are scaled by 10000: 12345 is 1.2345 and 10000 is plain 1. LLONG_MIN still
  // shows its full magnitude, which negating the value first could not give, because that negation
  // overflows.
  const std::pair<long long, std::string> currencies[] = {
      {12345, "1.2345"}, {10000, "1"}, {-5000, "-0.5"}, {0, "0"}, {LLONG_MIN, "-922337203685477.5808"},
  };
  for (const auto& [scaled, expected] : currencies)
    EXPECT_EQ(CurrencyToJS(scaled), expected);
}

TEST(ExtWendUtils, JSBuildFunction) {
  // %N becomes parameter PN. Parameters run from P0 up to the highest N used, so %0 and %2 give
  // P0,P1,P2. A % before a non-digit, or inside a quoted string, is left alone, even after an
  // escaped quote. With addReturn, return goes before the last statement; semicolons inside
  // strings are skipped when finding it. No return is added before a trailing var declaration, and
  // a final try block gets it inside, before the closing brace.
  struct {
    const char* name;
    std::string command;
    bool addReturn;
    std::string params, body;
  } const cases[] = {
      {"setter call",
       "O\4"
       "5\4.setValue(%0);",
       true, "P0",
       "return O\4"
       "5\4.setValue(P0);"},
      {"gap in the digits", "a(%0);b(%2);", true, "P0,P1,P2", "a(P0);return b(P2);"},
      {"percent before a non-digit", "x=y%a+%1;", true, "P0,P1", "return x=y%a+P1;"},
      {"digits inside a string", "f(\"50%2\",%1);", true, "P0,P1", "return f(\"50%2\",P1);"},
      {"escaped quote inside a string", "f(\"a\\\"%1\");", true, "", "return f(\"a\\\"%1\");"},
      {"semicolon inside a string", "f(\"a;b\");", true, "", "return f(\"a;b\");"},
      {"single-quoted string", "f('%3;');g();", true, "", "f('%3;');return g();"},
      {"without return", "g(%0);", false, "P0", "g(P0);"},
      {"silent body keeps its try", "try{a();}catch(e){};", true, "", "try{a();return }catch(e){};"},
      {"empty silent body", "try{}catch(e){};", true, "", "try{}catch(e){};"},
      {"declaration last", "a();var x=1;", true, "", "a();var x=1;"},
      {"keyword prefix of a name", "a();format(1);", true, "", "a();return format(1);"},
      {"empty command", "", true, "", "return "},
  };
  std::vector<std::pair<String, String>> texts;
  for (const auto& c : cases) {
    String params, body;
    JSBuildFunction(c.command, params, body, c.addReturn);
    EXPECT_EQ(params, c.params) << c.name;
    EXPECT_EQ(body, c.body) << c.name;
    // Name delimiters are erased from the written function, so only script text reaches the syntax
    // check.
    String written = JSWriteFunction(c.command);
    std::erase(written, IdentDelim);
    texts.emplace_back(c.name, "var f=" + written + ";");
  }
  // The exact form is function(params){body}, with the delimiters kept.
  EXPECT_EQ(JSWriteFunction("O\4"
                            "1\4.setValue(%0);"),
            "function(P0){return O\4"
            "1\4.setValue(P0);}");
  EXPECT_EQ(NodeSyntaxErrors(texts), "");
}

// The one escaper of script string literals: every ASCII byte, both quotes and the characters
// that end lines give literals that node reads back as the text they came from.
TEST(ExtWendUtils, JSEscapedLiteralsEvaluateToTheirText) {
  std::vector<std::string> inputs;
  // Each of the 128 ASCII bytes gets its own input with an x after it, and below all of them
  // together form one more input.
  for (unsigned b = 0; b < 128; ++b)
    inputs.push_back(std::string(1, char(b)) + "x");
  std::string ascii;
  for (unsigned b = 0; b < 128; ++b)
    ascii += char(b);
  inputs.insert(inputs.end(), {ascii, "</script><!--", "'\"\\'\\\"", "a\\", "\xE2\x80\xA8\xE2\x80\xA9",
                               "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\r\n\r", ""});
  std::vector<std::pair<String, String>> texts;
  // Every input is checked inside both quote kinds, because jsEscape is given the quote it must
  // escape.
  for (char quote : {'"', '\''}) {
    for (const std::string& in : inputs) {
      String bytes;
      for (unsigned char c : in)
        bytes += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
      const std::string literal = quote + plat::jsEscape(in, quote) + quote;
      // texts.size() % inputs.size() restarts the numbering at 0 for the second quote, so labels
      // match across both passes.
      texts.emplace_back(std::string(1, quote) + " input " + std::to_string(texts.size() % inputs.size()),
                         "if (" + literal + " !== decodeURIComponent(escape(\"" + bytes +
                             "\"))) throw new Error('value changed');");
    }
  }
  EXPECT_EQ(NodeSyntaxErrors(texts, true), "");
}
