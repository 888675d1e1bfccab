// Decoding of what the browser sends, the preparation of supplied JavaScript, colours and themes.
#include "BridgeTestSupport.h"
#include "RequestTestSupport.h"

#include "bridge/zolDateUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include <filesystem>

namespace zoltest {
namespace {

using zol::RawByteString;

// ---------------------------------------------------------------------------------------------
// Decoding

TEST(RequestDecoding, URIDecode) {
  // Each % with two hex digits, in either case, becomes one byte; an escape that is cut short or
  // not hex stays as written, and "+" is not read as a blank. In "%%41" the first "%" is followed
  // by "%4", which is no escape and stays, and then "%41" becomes "A", giving "%A".
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a%41%4", "aA%4"}, {"%zz", "%zz"}, {"plain text", "plain text"}, {"a+b", "a+b"}, {"%4a%4A", "JJ"},
      {"%", "%"},         {"%%41", "%A"}, {"%C3%A9", "\xC3\xA9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zol::URIDecode(RawByteString(c.in)), c.out) << c.in;
}

TEST(RequestDecoding, ParametersInTheirCharacterSet) {
  // An empty character set decodes as UTF-8. Bytes that are not valid UTF-8 become U+FFFD (EF BF
  // BD). U+200B is dropped from UTF-8 text, escaped or raw, but under windows-1252 its three bytes
  // are read as three characters.
  const struct {
    const char* value;
    const char* charset;
    String text;
  } cases[] = {
      {"caf%C3%A9", "utf-8", "caf\xC3\xA9"},
      {"caf%C3%A9", "", "caf\xC3\xA9"},
      {"caf%E9", "iso-8859-1", "caf\xC3\xA9"},
      {"%80", "windows-1252", "\xE2\x82\xAC"},
      {"%D0", "koi8-r", "\xD0\xBF"},
      {"caf%E9", "utf-8", "caf\xEF\xBF\xBD"},
      {"a+b", "utf-8", "a+b"},
      {"a%E2%80%8Bb\xE2\x80\x8B", "utf-8", "ab"},
      {"a%E2%80%8Bb", "windows-1252",
       "a\xC3\xA2\xE2\x82\xAC\xE2\x80\xB9"
       "b"},
      {"", "utf-8", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zol::DecodeParam(c.value, c.charset), c.text) << c.value << " in " << c.charset;
}

// The bridge's marks never survive decoding, except the prefix of a well-formed typed value.
TEST(RequestDecoding, MarksAreRemoved) {
  // The marks \1 to \5 are removed first, so "tr%01ue" still counts as "true". A \3 type prefix is
  // then kept only where it is followed by a well-formed value, as "true" or a 14-digit date here;
  // otherwise just the prefix goes, so "%03b%03" leaves "b" and an unknown letter such as "x"
  // leaves only the text after it.
  const struct {
    const char* value;
    String text;
  } cases[] = {
      {"a%01b%02c%03d%04e%05f", "abcdef"},
      {"%03b%03true", "\3b\3true"},
      {"%03d%0320191018093000", "\3d\3"
                                "20191018093000"},
      {"%03b%03/;pwned();//", "/;pwned();//"},
      {"%03x%03a b", "a b"},
      {"%03%03%03x", "x"},
      {"%03b%03", "b"},
      {"%03/%03x", "/x"},
      {"%03b%03tr%01ue", "\3b\3true"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zol::DecodeParam(c.value, "utf-8"), c.text) << c.value;
}

// A "\3b\3" prefix gives a boolean that compares its text with "true" ignoring case, so "yes" is
// false. A "\3d\3" prefix reads yyyymmddhhnnss.
TEST(RequestDecoding, TypedValues) {
  EXPECT_EQ(zol::DecodeVar("\3b\3TRUE").VarType(), plat::varBoolean);
  EXPECT_TRUE(zol::DecodeVar("\3b\3TRUE").AsBoolean());
  EXPECT_FALSE(zol::DecodeVar("\3b\3yes").AsBoolean());
  EXPECT_EQ(zol::DecodeVar("\3b\3false").VarType(), plat::varBoolean);

  // 20191018093000 is read as 2019-10-18 09:30:00.
  const plat::Variant date = zol::DecodeVar("\3d\3"
                                            "20191018093000");
  EXPECT_EQ(date.VarType(), plat::varDate);
  EXPECT_EQ(date.AsDouble(), plat::EncodeDateTime(2019, 10, 18, 9, 30, 0, 0));
  // Month 13 is no date and raises EConvertError instead of giving a string.
  EXPECT_THROW(zol::DecodeVar("\3d\3"
                              "20191318093000"),
               plat::EConvertError);

  // An unknown type letter drops the prefix. A bare prefix with no value, or one that is not at
  // the start, stays as plain text.
  const struct {
    String value;
    String text;
  } texts[] = {
      {"\3x\3abc", "abc"}, {"\3b\3", "\3b\3"}, {"plain", "plain"}, {"", ""}, {"a\3b\3c", "a\3b\3c"},
  };
  for (const auto& c : texts) {
    EXPECT_EQ(zol::DecodeVar(c.value).VarType(), plat::varString);
    EXPECT_EQ(zol::DecodeVar(c.value).AsString(), c.text);
  }

  // The round trip that a posted typed value makes.
  EXPECT_TRUE(zol::DecodeVar(zol::DecodeParam("%03b%03true", "")).AsBoolean());
}

// StrToRaw gives one byte per character, so é (C3 A9) becomes E9, and a byte that is not valid
// UTF-8 is copied unchanged. DecodeCharSet leaves an already decoded String as it is, and leaves
// raw bytes as they are under an unknown character set. EncodeCharSet with no character set keeps
// UTF-8. URIEncode keeps "/" and escapes the blank and the bytes above ASCII.
TEST(RequestDecoding, CharacterSetConversions) {
  EXPECT_EQ(zol::StrToRaw("caf\xC3\xA9"), "caf\xE9");
  EXPECT_EQ(zol::StrToRaw("a\xFF"
                          "b"),
            "a\xFF"
            "b")
      << "a byte that is no character stays";
  EXPECT_EQ(zol::DecodeCharSet(String("caf\xC3\xA9"), "iso-8859-1"), "caf\xC3\xA9");
  EXPECT_EQ(zol::DecodeCharSet(RawByteString("caf\xE9"), "iso-8859-1"), "caf\xC3\xA9");
  EXPECT_EQ(zol::DecodeCharSet(RawByteString(""), "iso-8859-1"), "");
  EXPECT_EQ(zol::DecodeCharSet(RawByteString("caf\xC3\xA9"), "no-such-charset"), "caf\xC3\xA9");
  EXPECT_EQ(zol::EncodeCharSet("caf\xC3\xA9", "iso-8859-1"), "caf\xE9");
  EXPECT_EQ(zol::EncodeCharSet("caf\xC3\xA9", ""), "caf\xC3\xA9");
  EXPECT_EQ(zol::EncodeCharSet("", "iso-8859-1"), "");
  EXPECT_EQ(zol::URIEncode("a b/c\xC3\xA9"), "a%20b/c%C3%A9");
}

// In a list, the _S_ID line is trimmed, and it is also found among the &-joined pairs of a "_fp_"
// line. Any control character, including \0 and \x7F, gives no id at all rather than being
// stripped.
TEST(RequestDecoding, SessionIdInParameters) {
  const struct {
    std::vector<String> lines;
    const char* id;
  } lists[] = {
      {{"_S_ID=ABC"}, "ABC"},          {{"_S_ID= ABC "}, "ABC"}, {{"_fp_=a=1&_S_ID=ABC&b=2"}, "ABC"},
      {{"_fp_=a=1&_S_ID=ABC"}, "ABC"}, {{"_fp_=a=1&b=2"}, ""},   {{"x=1"}, ""},
      {{"_S_ID=A\3B\4C"}, ""},         {{"_fp_=_S_ID"}, ""},
      {{String("_S_ID=ABC\0", 10)}, ""}, {{"_S_ID=ABC\x7F"}, ""},
  };
  for (const auto& c : lists) {
    plat::TStringList* list = plat::NewObject<plat::TStringList>();
    for (const String& line : c.lines)
      list->Add(line);
    EXPECT_EQ(zol::ExtractSessionId(list), c.id) << c.lines[0];
    list->Free();
  }

  // After "--EXECURL--" comes a Base64 query that is decoded and searched. If it does not decode,
  // no id is returned even though a plain _S_ID follows.
  const String inner = plat::EncodeBase64("x=1&_S_ID=XYZ");
  const struct {
    String text;
    const char* id;
  } texts[] = {
      {"", ""},
      {"a=1&_S_ID=ABC&b=2", "ABC"},
      {"a=1&_S_ID=A B&b=2", "A B"},
      {"--EXECURL--" + inner + "&z=1", "XYZ"},
      {"--EXECURL--not base64!&_S_ID=ABC", ""},
      // Decoded before it is looked at: a control character is no blank to trim away.
      {"a=1&_S_ID=ABC%00", ""},
      {"_S_ID=%20ABC%20", "ABC"},
  };
  for (const auto& c : texts)
    EXPECT_EQ(zol::ExtractSessionId(c.text), c.id) << c.text;
}

// Every Cookie header is read, whatever the case of its name. A later duplicate replaces an
// earlier value (a=3). Blanks around names and values are trimmed, a name without "=" gets an
// empty value, and marks are removed ("x\1y\5" gives "xy"). Cookies the request already held
// ("stale") are discarded, and the trailing ";  " adds nothing.
TEST(RequestDecoding, CookieHeaders) {
  TestExchange x("/", {{"Cookie", "a=1; b = two ;c"},
                       {"Accept", "*/*"},
                       {"cookie", "a=3;d=x\1y\5;  "},
                       {"Cookie", "e=\3\4x"}});
  x.Request->Cookies()->AddClientCookie("stale=1");
  zol::ExtractCookies(x.Request);
  const plat::TIdCookies* cookies = x.Request->Cookies();
  const struct {
    const char* name;
    const char* value;
  } expected[] = {{"a", "3"}, {"b", "two"}, {"c", ""}, {"d", "xy"}, {"e", "x"}};
  ASSERT_EQ(cookies->Count(), int(std::size(expected)));
  for (const auto& c : expected) {
    ASSERT_NE(cookies->Cookie(c.name), nullptr) << c.name;
    EXPECT_EQ(cookies->Cookie(c.name)->Value, c.value) << c.name;
  }
  EXPECT_EQ(cookies->Cookie("stale"), nullptr);

  // A flood of names is bounded as the request's own cookies are; a name held takes its later value.
  String flood;
  // This yields kMaxCookies + 50 distinct names. Only kMaxCookies are kept, while the repeated n0
  // at the end replaces the value of the name already held rather than counting as a new one.
  for (int i = 0; i < plat::TIdHTTPRequestInfo::kMaxCookies + 50; ++i)
    flood += "n" + std::to_string(i) + "=v; ";
  TestExchange y("/", {{"Cookie", flood + "n0=last"}});
  zol::ExtractCookies(y.Request);
  EXPECT_EQ(y.Request->Cookies()->Count(), plat::TIdHTTPRequestInfo::kMaxCookies);
  ASSERT_NE(y.Request->Cookies()->Cookie("n0"), nullptr);
  EXPECT_EQ(y.Request->Cookies()->Cookie("n0")->Value, "last");
}

// ---------------------------------------------------------------------------------------------
// Small conversions

TEST(WebUtilities, SmallConversions) {
  // Only a "text/" type counts, matched ignoring case, so "tex" fails.
  EXPECT_TRUE(zol::IsTextMime("text/html"));
  EXPECT_TRUE(zol::IsTextMime("TEXT/css"));
  EXPECT_FALSE(zol::IsTextMime("tex"));
  EXPECT_FALSE(zol::IsTextMime("application/json"));
  EXPECT_EQ(zol::GetEocMark("O1A"), "/*[O1A]*/");
  EXPECT_EQ(zol::RemoveJSDelimeter("O\4"
                                   "1A\4.x"),
            "O1A.x");
  // Each \r\n, lone \r or lone \n becomes one <br>, so "\n\r" gives two.
  EXPECT_EQ(zol::ConvertCR("a\r\nb\rc\nd\n\re"), "a<br>b<br>c<br>d<br><br>e");

  // Bit 1 is Shift, 2 is Alt and 4 is Ctrl: 5 = 1 + 4 gives Shift and Ctrl, 8 gives none, and -1,
  // with all bits set, gives all three.
  EXPECT_EQ(zol::GetShiftState(5), plat::TShiftState({plat::ssShift, plat::ssCtrl}));
  EXPECT_EQ(zol::GetShiftState(2), plat::TShiftState({plat::ssAlt}));
  EXPECT_EQ(zol::GetShiftState(8), plat::TShiftState());
  EXPECT_EQ(zol::GetShiftState(-1), plat::TShiftState({plat::ssShift, plat::ssAlt, plat::ssCtrl}));

  // The codes 0, 1 and 2 map to left, middle and right; any other code falls back to left.
  const std::pair<int, plat::TMouseButton> buttons[] = {
      {0, plat::mbLeft}, {1, plat::mbMiddle}, {2, plat::mbRight}, {3, plat::mbLeft}, {-1, plat::mbLeft}};
  for (const auto& [code, button] : buttons)
    EXPECT_EQ(zol::MouseButtonFromJS(code), button) << code;
}

TEST(WebUtilities, ColoursAsCss) {
  // TColor holds red in its lowest byte, so 0x123456 gives #563412. -1 gives "none", clNone gives
  // a transparent rgba, and system colours map to fixed values.
  const std::pair<plat::TColor, const char*> cases[] = {
      {plat::clRed, "#FF0000"},        {plat::clBlue, "#0000FF"},      {plat::clLime, "#00FF00"},
      {0x123456, "#563412"},           {plat::clBlack, "#000000"},     {-1, "none"},
      {plat::clNone, "rgba(0,0,0,0)"}, {plat::clBtnFace, "#F0F0F0"},   {plat::clWindowText, "#000000"},
      {plat::clInfoBk, "#FFFFE1"},     {plat::clHighlight, "#0078D7"},
  };
  for (const auto& [colour, css] : cases)
    EXPECT_EQ(zol::zolColor2Web(colour), css) << colour;
}

// ---------------------------------------------------------------------------------------------
// Supplied JavaScript

TEST(SuppliedScript, LineCommentsBecomeBlockComments) {
  const struct {
    const char* code;
    const char* converted;
  } cases[] = {
      {"a=1; // set\r\nb=2", "a=1; /* set*/\r\nb=2"},
      {"a=1; // set\nb=2", "a=1; /* set*/\nb=2"},
      {"a=1; // set\rb=2", "a=1; /* set*/\rb=2"},
      {"a=1; // last", "a=1; /* last*/"},
      {"a=\"x//y\"; // c", "a=\"x//y\"; /* c*/"},
      {"a='x//y';", "a='x//y';"},
      {"a='it\\'s // not';b=1", "a='it\\'s // not';b=1"},
      {"a=\"say \\\"//\\\" \";b=1", "a=\"say \\\"//\\\" \";b=1"},
      {"a=`x//y`;", "a=`x//y`;"},
      {"a=\"'\"; // c", "a=\"'\"; /* c*/"},
      {"u=http://x.y;", "u=http://x.y;"},
      {"/* a // b */ c", "/* a // b */ c"},
      {"x(); // a */ pwned();", "x(); /* a * / pwned();*/"},
      {"r=/\\//g; // c", "r=/\\//g; /* c*/"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zol::ConvertComments(c.code), c.converted) << c.code;
}

// The function name is dropped, each line break (CR, LF or CR LF) and each tab becomes one blank,
// and line comments become block comments. With true, only the body from the blank before "{" is
// returned. Text without a usable function header is simply joined.
TEST(SuppliedScript, FunctionsOnOneLine) {
  const String named = "function onClick(sender){\r\n  // greet\r\n  alert('hi');\n\tdone();\r}";
  EXPECT_EQ(zol::PrepareJSFunction(named, false), "function(sender){   /* greet*/   alert('hi');  done(); }");
  EXPECT_EQ(zol::PrepareJSFunction("function (a, b) {return a+b;}", true), " {return a+b;}");
  EXPECT_EQ(zol::PrepareJSFunction("x();\ny();", false), "x(); y();");
  EXPECT_EQ(zol::PrepareJSFunction("function", false), "function");

  // The "// keep" comment must not swallow "+ 1" once the lines are joined, so Node both parses
  // the code and checks that f(1) is 2.
  const String body = zol::PrepareJSFunction("function f(a){\n  return a // keep\n    + 1;\n}", false);
  EXPECT_EQ(NodeSyntaxErrors({{"one-line function", "var f=" + body + ";if(f(1)!==2)throw 0;"}}, true), "");
}

// Lines are joined with blanks, tabs become blanks and leading blanks are dropped. Script tag
// lines, in any case, add no code, and a ";" is appended when the text does not already end with
// one, so a single empty line gives ";".
TEST(SuppliedScript, ScriptLinesJoined) {
  const struct {
    std::vector<String> lines;
    const char* code;
  } cases[] = {
      {{}, ""},
      {{"a();"}, "a();"},
      {{"a()"}, "a();"},
      {{"var", "x = 1", "return x"}, "var x = 1 return x;"},
      {{"<SCRIPT type=\"text/javascript\">", "a(); // go", "</Script>"}, "a(); /* go*/ ;"},
      {{"\tvar\ty=2;"}, "var y=2;"},
      {{""}, ";"},
  };
  std::vector<std::pair<String, String>> checked;
  for (const auto& c : cases) {
    plat::TStringList* list = plat::NewObject<plat::TStringList>();
    for (const String& line : c.lines)
      list->Add(line);
    const String code = zol::AdjustJSCode(list);
    EXPECT_EQ(code, c.code) << (c.lines.empty() ? String("(none)") : c.lines[0]);
    list->Free();
  }
  plat::TStringList* list = plat::NewObject<plat::TStringList>();
  // A comment in the middle of an expression and a call split across lines must still parse and
  // run once the lines are joined.
  list->SetText("function add(a, b) {\n  return a\n    + b; // sum\n}\nif (add(1,\n2) !== 3) throw 0");
  checked.emplace_back("joined lines", "var a=1;" + zol::AdjustJSCode(list));
  list->Free();
  EXPECT_EQ(NodeSyntaxErrors(checked, true), "");
}

// ---------------------------------------------------------------------------------------------
// Themes

class Themes : public ::testing::Test {
protected:
  void SetUp() override {
    // The three roots point into a temp folder. The extra files sit where a name holding ".." or a
    // path would resolve, so a check that only looks for the file would accept it.
    zol::SetThemeRootsProvider([this] {
      return zol::TZolThemeRoots{roots.Path() + "ext", roots.Path() + "packages/", roots.Path() + "touch"};
    });
    roots.Write("ext/build/classic/theme-neptune/resources/theme-neptune-all.css");
    roots.Write("packages/themes/ext-theme-zol_dark/resources/ext-theme-zol_dark-all.css");
    roots.Write("touch/build/modern/theme-ios-7/resources/theme-ios-7-all.css");
    // Where a name with a path in it would lead if it were taken.
    roots.Write("ext/build/classic/theme-../resources/theme-..-all.css");
    roots.Write("secret/resources/theme-x-all.css");
  }
  // The provider is cleared so that later tests, such as ThemesWithoutRoots, see no roots.
  void TearDown() override { zol::SetThemeRootsProvider(nullptr); }

  TempFolder roots;
};

// A desktop name is accepted only when its -all.css file exists in the build tree or the packages
// tree. Names with "..", "/", "\", a blank or a newline are refused even where a matching file
// exists.
TEST_F(Themes, DesktopThemeNeedsItsStyleSheet) {
  const struct {
    const char* name;
    const char* result;
  } cases[] = {
      {"neptune", "neptune"},
      {"zol_dark", "zol_dark"},
      {"crisp", ""},
      {"zol_light", ""},
      {"", ""},
      {"..", ""},
      {"../../secret", ""},
      {"neptune/", ""},
      {"a b", ""},
      {"nept\\une", ""},
      {"neptune\n", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zol::ValidateTheme(c.name), c.result) << c.name;
}

// An unknown or path-like mobile name falls back to "triton"; an empty name stays empty.
TEST_F(Themes, MobileThemeFallsBackToTriton) {
  const struct {
    const char* name;
    const char* result;
  } cases[] = {
      {"ios-7", "ios-7"}, {"material", "triton"}, {"", ""}, {"..", "triton"}, {"../theme-ios-7", "triton"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zol::ValidateTouchTheme(c.name), c.result) << c.name;
}

// With no roots provider set, no desktop theme is found, and the mobile one still falls back to
// "triton".
TEST(ThemesWithoutRoots, NothingIsFound) {
  EXPECT_EQ(zol::ValidateTheme("neptune"), "");
  EXPECT_EQ(zol::ValidateTouchTheme("ios-7"), "triton");
}

} // namespace
} // namespace zoltest
