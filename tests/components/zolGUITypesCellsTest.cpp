/*
 * Checks how TZolCellAttribs renders a cell's colour, font and style settings as a JavaScript
 * object literal, and how it tracks whether any of them changed. Each case builds fresh attributes
 * through TCells, applies its setup, compares AsString with the expected literal, and then hands
 * every literal to zoltest::NodeSyntaxErrors, which must report nothing. The literals use short
 * member names in a fixed order and single-quoted values with quotes and backslashes escaped. In
 * JSON mode the font text is written as JSON pairs. Attributes made outside web mode write an
 * empty string but still track changes.
 */
#include "components/zolGUIFont.h"
#include "components/zolGUITypes.h"

#include "bridge/BridgeTestSupport.h"
#include "components/zolGUIRTTI.h"
#include "platform/sys/Threads.h"
#include "platform/vcl/Colors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using plat::String;
using zol::TZolCellAttribs;
using zol::TZolWebModeScope;

// Attributes made per case and freed with it.
struct TCells {
  // Passes both flags straight to the TZolCellAttribs constructor. The destructor frees that
  // object, so each TCells owns the one object it made.
  explicit TCells(bool WebMode, bool UseJson = false)
      : Attribs(plat::NewObject<TZolCellAttribs>(WebMode, UseJson)) {}
  ~TCells() { Attribs->Free(); }
  // Lets tests write cells->AsString(), while the setup lambdas take *cells.Attribs.
  TZolCellAttribs* operator->() const { return Attribs; }
  TZolCellAttribs* Attribs;
};

// One row of the literal table. Setup changes fresh attributes, Literal is the exact AsString
// result, and UseJson selects the JSON form of the font text.
struct TCellCase {
  const char* Label;
  std::function<void(TZolCellAttribs&)> Setup;
  const char* Literal;
  bool UseJson = false;
};

TEST(ZolCellAttribs, LiteralMembers) {
  const TZolWebModeScope web(false, 0);
  // Values are trimmed of surrounding blanks, and a trailing semicolon on a style is not doubled.
  // A colour equal to the default colour is left out, so the 'colour at the default' case renders
  // as an empty literal.
  const TCellCase cases[] = {
      {"nothing changed", [](TZolCellAttribs&) {}, "{}"},
      {"padding", [](TZolCellAttribs& a) { a.Style()->SetPadding("2px"); }, "{fs:'padding:2px;'}"},
      {"padding trimmed", [](TZolCellAttribs& a) { a.Style()->SetPadding("  2px \t"); },
       "{fs:'padding:2px;'}"},
      {"style", [](TZolCellAttribs& a) { a.Style()->SetStyle("color:red"); }, "{fs:'color:red;'}"},
      {"style ending in a semicolon", [](TZolCellAttribs& a) { a.Style()->SetStyle("color:red;"); },
       "{fs:'color:red;'}"},
      {"padding and style",
       [](TZolCellAttribs& a) {
         a.Style()->SetPadding("2px");
         a.Style()->SetStyle("color:red");
       },
       "{fs:'padding:2px;color:red;'}"},
      {"class", [](TZolCellAttribs& a) { a.Style()->SetCls(" x-one x-two "); }, "{fcls:'x-one x-two'}"},
      {"colour", [](TZolCellAttribs& a) { a.SetColor(plat::clRed); }, "{b:'#FF0000'}"},
      {"colour at the default",
       [](TZolCellAttribs& a) {
         a.SetDefaultColor(plat::clRed);
         a.SetColor(plat::clRed);
       },
       "{}"},
      {"font colour", [](TZolCellAttribs& a) { a.Font()->SetColor(plat::clBlue); }, "{fc:'#0000FF'}"},
      {"bold font and a class",
       [](TZolCellAttribs& a) {
         a.Font()->SetStyle({plat::fsBold});
         a.Style()->SetCls("x");
       },
       "{fts:'font-weight:bold',fcls:'x'}"},
      {"bold font as JSON", [](TZolCellAttribs& a) { a.Font()->SetStyle({plat::fsBold}); },
       R"({fts:'"font-weight":"bold"'})", true},
      {"every member",
       [](TZolCellAttribs& a) {
         // Members come out in the order b, fc, fts, fs, fcls, and the font height of -14 is
         // written as font-size:14px.
         a.SetColor(plat::clYellow);
         a.Font()->SetColor(plat::clRed);
         a.Font()->SetHeight(-14);
         a.Style()->SetPadding("1px");
         a.Style()->SetStyle("text-align:right");
         a.Style()->SetCls("c");
       },
       "{b:'#FFFF00',fc:'#FF0000',fts:'font-size:14px',fs:'padding:1px;text-align:right;',fcls:'c'}"},
      {"quotes and backslashes escaped",
       [](TZolCellAttribs& a) {
         // Single quotes and backslashes in any member get a backslash in front, so the
         // single-quoted values stay valid JavaScript.
         a.Font()->SetName("O'Neil");
         a.Style()->SetStyle(R"(content:'a\b')");
         a.Style()->SetCls("it's");
       },
       R"({fts:'font-family:O\'Neil',fs:'content:\'a\\b\';',fcls:'it\'s'})"},
      {"JSON font name with both quotes", [](TZolCellAttribs& a) { a.Font()->SetName(R"(a'b"c)"); },
       R"({fts:'"font-family":"a\'b\\"c"'})", true},
  };
  // Every literal is kept with its label so that one NodeSyntaxErrors call checks them all; an
  // empty result means each one parsed.
  std::vector<std::pair<String, String>> scripts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TCells cells(true, c.UseJson);
    c.Setup(*cells.Attribs);
    EXPECT_EQ(cells->AsString(), c.Literal);
    scripts.emplace_back(c.Label, "var cell = " + cells->AsString() + ";");
  }
  EXPECT_EQ(zoltest::NodeSyntaxErrors(scripts, true), "");
}

TEST(ZolCellAttribs, EscapedValuesReachTheBrowserUnchanged) {
  const TZolWebModeScope web(false, 0);
  TCells cells(true, true);
  // Both values hold a single quote and a backslash, and the font name also holds a double quote,
  // so this checks the escaping of the literal and of the JSON inside it together.
  cells->Font()->SetName(R"(a'b"c\d)");
  cells->Style()->SetCls(R"(x'y\z)");
  // The font text is JSON inside the literal; the browser parses it after reading the member.
  const String script = "var cell = " + cells->AsString() +
                        ";\nvar font = JSON.parse('{' + cell.fts + '}');\n"
                        "if (font['font-family'] !== 'a\\'b\"c\\\\d') throw new Error('font');\n"
                        "if (cell.fcls !== 'x\\'y\\\\z') throw new Error('class');";
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"cell", script}}, true), "");
}

TEST(ZolCellAttribs, ModifiedAndClear) {
  const TZolWebModeScope web(false, 0);
  TCells cells(true);
  // Fresh attributes are unmodified and hold kNoColor until a colour is set.
  EXPECT_FALSE(cells->Modified());
  EXPECT_EQ(cells->Color(), TZolCellAttribs::kNoColor);
  cells->Font()->SetStyle({plat::fsBold});
  EXPECT_TRUE(cells->Modified()); // through the font
  // Clear undoes the font change as well, returning the literal to {}.
  cells->Clear();
  EXPECT_FALSE(cells->Modified());
  EXPECT_EQ(cells->AsString(), "{}");

  // Each change on its own must mark the attributes modified and be undone by Clear, so the loop
  // reuses one object for all four changes.
  for (auto change : std::initializer_list<std::function<void(TZolCellAttribs&)>>{
           [](TZolCellAttribs& a) { a.SetColor(plat::clRed); },
           [](TZolCellAttribs& a) { a.Style()->SetPadding("1px"); },
           [](TZolCellAttribs& a) { a.Style()->SetStyle("x:y"); },
           [](TZolCellAttribs& a) { a.Style()->SetCls("c"); },
       }) {
    change(*cells.Attribs);
    EXPECT_TRUE(cells->Modified());
    cells->Clear();
    EXPECT_FALSE(cells->Modified());
    EXPECT_EQ(cells->AsString(), "{}");
  }
}

TEST(ZolCellAttribs, OutsideWebModeNothingIsWritten) {
  const TZolWebModeScope mirror(false, plat::GetCurrentThreadId());
  TCells cells(false);
  cells->SetColor(plat::clRed);
  cells->Style()->SetPadding("2px");
  cells->Style()->SetCls("x");
  // Without web mode the literal is empty, not {}, even after changes, yet Clear still resets the
  // modified flag.
  EXPECT_EQ(cells->AsString(), "");
  cells->Clear();
  EXPECT_FALSE(cells->Modified());
  // Any font change marks the attributes modified.
  cells->Font()->SetName("Arial");
  EXPECT_TRUE(cells->Modified());
}

} // namespace
