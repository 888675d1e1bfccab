/*
 * Tests the theme manager, which reads CSS sheets into TZolThemeProps records found by a key: a
 * leading '@' picks the mobile sheet folder and a flag picks the big rule. The ThemeTest fixture
 * takes the manager and the desktop, packaged and mobile sheet folders from the test module,
 * writes sheets there before asking, and counts log lines to check what was reported. values
 * flattens a record into named pairs so a mismatch names its field, and absentValues builds the
 * record expected when a rule omits values. The tests cover reading declarations, mapping keys to
 * files, keeping read records, retrying a failed read, Assign, listing themes, and many threads
 * asking at once.
 */
#include "ServerModuleTestSupport.h"
#include "support/SysTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUITheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using namespace servertest;
using namespace zol;

namespace {

namespace fs = std::filesystem;

// Every value of a theme by name, so that a failure names the field.
std::vector<std::pair<std::string, int>> values(const TZolThemeProps& P) {
  // The order is fixed and IsThemeBig is first, which the Assign test relies on when it clears
  // expected[0]; Booleans compare as 0 or 1.
  return {{"IsThemeBig", P.IsThemeBig},
          {"IsMobile", P.IsMobile},
          {"IsDark", P.IsDark},
          {"BandHeight", P.BandHeight},
          {"BorderWidth", P.BorderWidth},
          {"PanelBandHeight", P.PanelBandHeight},
          {"PanelBandWidth", P.PanelBandWidth},
          {"BorderBottomWidth", P.BorderBottomWidth},
          {"TabControlHeaderHeight", P.TabControlHeaderHeight},
          {"TabControlBorderWidth", P.TabControlBorderWidth},
          {"MenuBandHeight", P.MenuBandHeight},
          {"FieldsetPaddingRight", P.FieldsetPaddingRight},
          {"FieldsetPaddingBottom", P.FieldsetPaddingBottom},
          {"MobileBandHeight", P.MobileBandHeight},
          {"MobileBorderWidth", P.MobileBorderWidth},
          {"DefaultEditHeight", P.DefaultEditHeight},
          {"NoBorderBandHeight", P.NoBorderBandHeight},
          {"NoBorderBorderWidth", P.NoBorderBorderWidth},
          {"NoBorderBorderBottomWidth", P.NoBorderBorderBottomWidth},
          {"BorderlessTheme", P.BorderlessTheme},
          {"FormShowIcon", P.FormShowIcon},
          {"CalendarFWidth", P.CalendarFWidth},
          {"CalendarFHeight", P.CalendarFHeight}};
}

// What a sheet whose theme rule says nothing gives: the Absent column, which differs from the
// created values in the header height and in the borderless bottom, which follows the bottom.
std::vector<std::pair<std::string, int>> absentValues(const std::function<void(TZolThemeProps&)>& Change) {
  // The created record holds a BandHeight of 26, as the empty-key check shows, so these two
  // overrides give the values of a sheet that was read but left them out.
  plat::TAutoFree<TZolThemeProps> p(plat::NewObject<TZolThemeProps>());
  p->BandHeight = 25;
  p->NoBorderBorderBottomWidth = 6;
  // Change runs after the two absent values, so a case that sets BandHeight or the borderless
  // bottom overrides them; for "left border only" the result keeps BandHeight 25 and has 4 in all
  // three border fields.
  Change(*p);
  return values(*p);
}

class ThemeTest : public ModuleTest {
protected:
  // The base SetUp must run first, because it makes the Module the folders and the manager are
  // taken from.
  void SetUp() override {
    ModuleTest::SetUp();
    Manager = Module->ThemeManager();
    Sheets = native(Module->ZolFullPath()) + "css/";
    Packages = native(Module->ZolPackagesFullPath()) + "themes/";
    MobileSheets = native(Module->ZolmFullPath()) + "css/";
  }
  static std::string native(const std::string& Path) { return plat::ToNativePath(Path); }

  // Parent folders are made first so a sheet can go where no folder exists yet; binary mode writes
  // the text byte for byte, and the temporary stream is closed at the end of the statement, so the
  // file is complete before the manager reads it.
  static void Write(const std::string& FileName, const std::string& Text) {
    fs::create_directories(fs::path(FileName).parent_path());
    std::ofstream(FileName, std::ios::binary) << Text;
  }
  // Counts log lines that contain Text anywhere, so a prefix such as "TZolThemeProps" matches
  // every message that starts with it.
  int LogCount(const std::string& Text) const {
    const std::vector<std::string> lines = LogLines(Dir.Path);
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(Text) != std::string::npos; }));
  }

  TZolThemeManager* Manager = nullptr;
  std::string Sheets, Packages, MobileSheets;
};

} // namespace

// Each case writes its sheet under a fresh name (t0, t1, ...), because a record is kept per name
// once read; reusing a name would answer the first case's values.
TEST_F(ThemeTest, TheThemeRuleGivesEachValueOrItsAbsentOne) {
  struct Case {
    const char* Name;
    const char* Sheet;
    std::function<void(TZolThemeProps&)> Expect;
  };
  // From the expectations: a grouped selector, a big-only rule, an unterminated comment and a
  // final declaration without a semicolon are not read; a later rule replaces an earlier one
  // whole, so its menu-band-height is dropped; the selector matches in any case.
  const Case cases[] = {
      {"nothing", ".other{window-header-height:40px;}", [](TZolThemeProps&) {}},
      {"every value",
       ".zolgui_theme{window-header-height:30px; border-left-width:7px; border-bottom-width:8px;"
       " tab-header-height:29px; form-show-icon:false; theme-borderless:true; theme_dark:TRUE;"
       " panel-header-height:31px; panel-header-width:32px; menu-band-height:33px;"
       " calendar-form-width:200px; calendar-form-height:300px; mobile-band-height:50px;"
       " mobile-border-width:9px; borderless-border-width:3px; borderless-band-height:4px;"
       " default-edit-height:24px; borderless-bottom-width:2px; tab-border-width:0;"
       " fieldset-padding-right:11px; fieldset-padding-bottom:12px;}",
       [](TZolThemeProps& p) {
         p.BandHeight = 30, p.BorderWidth = 7, p.BorderBottomWidth = 8, p.TabControlHeaderHeight = 29;
         p.FormShowIcon = false, p.BorderlessTheme = true, p.IsDark = true;
         p.PanelBandHeight = 31, p.PanelBandWidth = 32, p.MenuBandHeight = 33;
         p.CalendarFWidth = 200, p.CalendarFHeight = 300, p.MobileBandHeight = 50, p.MobileBorderWidth = 9;
         p.NoBorderBorderWidth = 3, p.NoBorderBandHeight = 4, p.DefaultEditHeight = 24;
         p.NoBorderBorderBottomWidth = 2, p.TabControlBorderWidth = 0;
         p.FieldsetPaddingRight = 11, p.FieldsetPaddingBottom = 12;
       }},
      // Three values default to one read before them.
      {"left border only", ".zolgui_theme{border-left-width:4px;}",
       [](TZolThemeProps& p) { p.BorderWidth = p.BorderBottomWidth = p.NoBorderBorderBottomWidth = 4; }},
      {"bottom border", ".zolgui_theme{border-bottom-width:3px;}",
       [](TZolThemeProps& p) { p.BorderBottomWidth = p.NoBorderBorderBottomWidth = 3; }},
      {"borderless border", ".zolgui_theme{borderless-border-width:2px;}",
       [](TZolThemeProps& p) { p.NoBorderBorderWidth = p.NoBorderBandHeight = 2; }},
      {"last without semicolon", ".zolgui_theme{menu-band-height:30px;window-header-height:40px}",
       [](TZolThemeProps& p) { p.MenuBandHeight = 30; }},
      {"second rule decides",
       ".zolgui_theme{window-header-height:40px;menu-band-height:30px;}"
       ".zolgui_theme{window-header-height:41px;}",
       [](TZolThemeProps& p) { p.BandHeight = 41; }},
      {"grouped selector", ".zolgui_theme, .x{window-header-height:40px;}", [](TZolThemeProps&) {}},
      {"selector in other case", ".ZolGUI_Theme{window-header-height:40px;}",
       [](TZolThemeProps& p) { p.BandHeight = 40; }},
      {"units and numbers",
       ".zolgui_theme{window-header-height:20PX; menu-band-height:20 px; panel-header-height:$20;"
       " panel-header-width:0x10px; tab-header-height:-3px; calendar-form-width:1.5px;"
       " calendar-form-height:pxpx; border-left-width:1p x;}",
       [](TZolThemeProps& p) {
         // "$20" and "0x10px" read as hexadecimal 32 and 16 and "-3px" keeps its sign, while the
         // upper-case unit, the spaced unit, the fraction, "pxpx" and "1p x" leave their fields at
         // the absent values.
         p.PanelBandHeight = 32, p.PanelBandWidth = 16, p.TabControlHeaderHeight = -3;
       }},
      {"empty Booleans", ".zolgui_theme{form-show-icon:;theme-borderless: ;theme_dark:;}",
       [](TZolThemeProps&) {}},
      {"numeric Booleans", ".zolgui_theme{form-show-icon:0;theme-borderless:2;theme_dark:-1;}",
       [](TZolThemeProps& p) { p.FormShowIcon = false, p.BorderlessTheme = true, p.IsDark = true; }},
      {"comment with brace",
       "/* .zolgui_theme{window-header-height:1px;} */\n"
       ".zolgui_theme{window-header-height:40px;}",
       [](TZolThemeProps& p) { p.BandHeight = 40; }},
      {"unterminated comment", "/* note\n.zolgui_theme{window-header-height:40px;}", [](TZolThemeProps&) {}},
      {"big rule only", ".zolgui_theme_big{window-header-height:40px;}", [](TZolThemeProps&) {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string theme = "t" + std::to_string(n++);
    Write(Sheets + "zol-xtheme-" + theme + ".css", c.Sheet);
    // Comparing the flattened lists makes a failure print the differing field, and the case name
    // shows which sheet produced it.
    EXPECT_EQ(values(*Manager->GetThemeProps(theme, false)), absentValues(c.Expect)) << c.Name;
  }
}

// The key maps to a file: "default" or "@default" to the sheet with no name part, "@name" to the
// mobile folder, and for zol_blue the packaged sheet (33) is taken over the one in the sheets
// folder (43).
TEST_F(ThemeTest, TheKeyChoosesTheSheetItsKindAndItsSize) {
  Write(Sheets + "zol-xtheme.css", ".zolgui_theme{window-header-height:31px;}");
  Write(Sheets + "zol-xtheme-classic.css",
        ".zolgui_theme{window-header-height:32px;}.zolgui_theme_big{window-header-height:35px;}");
  Write(Packages + "css/zol-xtheme-zol_blue.css", ".zolgui_theme{window-header-height:33px;}");
  Write(Sheets + "zol-xtheme-zol_blue.css", ".zolgui_theme{window-header-height:43px;}");
  Write(Sheets + "zol-xtheme-Zol_red.css", ".zolgui_theme{window-header-height:36px;}");
  Write(Sheets + "zol-xtheme-Aria.css", ".zolgui_theme{window-header-height:38px;}");
  Write(MobileSheets + "zol-triton.css",
        ".zolgui_theme{window-header-height:34px;}.zolgui_theme_big{window-header-height:39px;}");
  Write(MobileSheets + "zol-.css", ".zolgui_theme{window-header-height:37px;}");
  // Where a name that leaves its folder would lead.
  fs::create_directories(MobileSheets + "zol-");
  // "@/../../secret" would resolve through css/zol-/.. and css/.. to this file at the mobile root,
  // which is why the zol- folder is made first; the case expects the created value 26, not 99.
  Write(native(Module->ZolmFullPath()) + "secret.css", ".zolgui_theme{window-header-height:99px;}");
  // The key "x/y" would reach this file inside a zol-xtheme-x folder; the case expects 26, not 98.
  Write(Sheets + "zol-xtheme-x/y.css", ".zolgui_theme{window-header-height:98px;}");

  struct Case {
    const char* Key;
    bool Big;
    int BandHeight;
    bool Mobile;
  };
  const Case cases[] = {
      {"default", false, 31, false},
      {"DeFault", false, 31, false},
      {"classic", false, 32, false},
      {"CLASSIC", false, 32, false},
      {"classic", true, 35, false},
      {"zol_blue", false, 33, false},
      {"Zol_red", false, 36, false},
      {"@triton", false, 34, true},
      {"@default", false, 37, true},
      {"@", false, 37, true},
      {"@classic", false, 26, true},
      {"triton", false, 26, false},
      // Names are kept without regard to case, and so find their sheet, whoever asks first.
      {"aria", false, 38, false},
      {"ARIA", false, 38, false},
      {"@TRITON", true, 39, true},
      // Names that would leave their folder.
      {"@/../../secret", false, 26, true},
      {"x/y", false, 26, false},
      {"x\\y", false, 26, false},
      {"line\nbreak", false, 26, false},
  };
  // A missing sheet or a refused name still answers a record with the created values, and IsMobile
  // and IsThemeBig follow the key and the flag even then, as the "@/../../secret" case shows.
  for (const Case& c : cases) {
    TZolThemeProps* props = Manager->GetThemeProps(c.Key, c.Big);
    EXPECT_EQ(props->BandHeight, c.BandHeight) << c.Key << " " << c.Big;
    EXPECT_EQ(props->IsMobile, c.Mobile) << c.Key;
    EXPECT_EQ(props->IsThemeBig, c.Big) << c.Key;
  }
  // Four refused names: the keys with a slash, a backslash or a line break; the two missing files
  // are "@classic" and "triton".
  EXPECT_EQ(LogCount("TZolThemeProps: Invalid theme name: "), 4);
  EXPECT_EQ(LogCount("TZolThemeProps: File not found: "), 2);
}

TEST_F(ThemeTest, EachNameKindAndSizeIsReadOnceAndKept) {
  Write(Sheets + "zol-xtheme-classic.css", ".zolgui_theme{window-header-height:32px;}");
  Write(MobileSheets + "zol-classic.css", ".zolgui_theme{window-header-height:34px;}");

  // Name, kind and size together form the key, so these three calls give three distinct records.
  TZolThemeProps* desktop = Manager->GetThemeProps("classic", false);
  TZolThemeProps* big = Manager->GetThemeProps("classic", true);
  TZolThemeProps* mobile = Manager->GetThemeProps("@classic", false);
  EXPECT_NE(desktop, big);
  EXPECT_NE(desktop, mobile);
  EXPECT_EQ(mobile->BandHeight, 34);
  // Later changes of the sheet are not seen: the values are kept for the server's life.
  Write(Sheets + "zol-xtheme-classic.css", ".zolgui_theme{window-header-height:40px;}");
  // The same pointer for "Classic" shows the key is matched without regard to case, and BandHeight
  // stays 32 although the sheet now says 40.
  EXPECT_EQ(Manager->GetThemeProps("Classic", false), desktop);
  EXPECT_EQ(Manager->GetThemeProps("@CLASSIC", false), mobile);
  EXPECT_EQ(Manager->GetThemeProps("classic", true), big);
  EXPECT_EQ(desktop->BandHeight, 32);

  // A missing sheet is logged once; its entry is kept all the same.
  TZolThemeProps* missing = Manager->GetThemeProps("gone", false);
  // The second call answers the kept record without looking for the file again, so only one "File
  // not found" line appears.
  EXPECT_EQ(Manager->GetThemeProps("gone", false), missing);
  EXPECT_EQ(LogCount("TZolThemeProps: File not found: "), 1);
  EXPECT_EQ(missing->BandHeight, 26);

  // The empty key answers the created values and reads nothing.
  TZolThemeProps* none = Manager->GetThemeProps("", true);
  // The empty key ignores the flag: both calls give one record, and IsThemeBig stays false
  // although it was first asked for with true.
  EXPECT_EQ(Manager->GetThemeProps("", false), none);
  EXPECT_EQ(none->BandHeight, 26);
  EXPECT_EQ(none->MobileBandHeight, 47);
  EXPECT_EQ(none->CalendarFWidth, 189);
  EXPECT_TRUE(none->FormShowIcon);
  EXPECT_FALSE(none->IsThemeBig);
  // Only the "gone" message carries the prefix, so the empty key logged nothing.
  EXPECT_EQ(LogCount("TZolThemeProps"), 1);
}

TEST_F(ThemeTest, AnUnreadableBooleanFailsAndIsTriedAgainNextTime) {
  const char* declarations[] = {"theme_dark:maybe;", "theme-borderless:yes;", "form-show-icon:on;"};
  // Each declaration gets its own theme name so no kept record from an earlier pass can answer.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(declarations[i]);
    const std::string theme = "odd" + std::to_string(i);
    const std::string file = Sheets + "zol-xtheme-" + theme + ".css";
    Write(file, std::string(".zolgui_theme{window-header-height:30px;") + declarations[i] + "}");
    // The word cannot be read as a Boolean, and the whole lookup fails with EConvertError instead
    // of answering a record.
    EXPECT_THROW(Manager->GetThemeProps(theme, false), plat::EConvertError);
    // The big rule says nothing, so the same sheet reads without fault for the big size.
    EXPECT_EQ(Manager->GetThemeProps(theme, true)->BandHeight, 25);
    Write(file, ".zolgui_theme{window-header-height:31px;}");
    // Reading 31 from the rewritten sheet shows the failed read left no record behind.
    EXPECT_EQ(Manager->GetThemeProps(theme, false)->BandHeight, 31);
  }
}

TEST(ThemePropsAssign, ACopyTakesEveryValueButTheBigFlag) {
  plat::TAutoFree<TZolThemeProps> source(plat::NewObject<TZolThemeProps>());
  plat::TAutoFree<TZolThemeProps> copy(plat::NewObject<TZolThemeProps>());
  // Each field of the source differs from the created value.
  TZolThemeProps& s = *source;
  s.IsThemeBig = true, s.IsMobile = true, s.IsDark = true, s.BandHeight = 1, s.BorderWidth = 2;
  s.PanelBandHeight = 3, s.PanelBandWidth = 4, s.BorderBottomWidth = 5, s.TabControlHeaderHeight = 6;
  s.TabControlBorderWidth = 7, s.MenuBandHeight = 8, s.FieldsetPaddingRight = 9, s.FieldsetPaddingBottom = 10;
  s.MobileBandHeight = 11, s.MobileBorderWidth = 12, s.DefaultEditHeight = 13, s.NoBorderBandHeight = 14;
  s.NoBorderBorderWidth = 15, s.NoBorderBorderBottomWidth = 16, s.BorderlessTheme = true;
  s.FormShowIcon = false, s.CalendarFWidth = 17, s.CalendarFHeight = 18;

  // Every field of the source differs from the created value, so the comparison proves each one
  // was copied; only expected[0], IsThemeBig, keeps the copy's own false.
  copy->Assign(source.get());
  auto expected = values(s);
  expected[0].second = false;
  EXPECT_EQ(values(*copy), expected);

  plat::TAutoFree<plat::TStringList> other(plat::NewObject<plat::TStringList>());
  // A string list cannot take a theme record as its source, and Assign reports that with
  // EConvertError.
  EXPECT_THROW(other->Assign(source.get()), plat::EConvertError);
}

TEST_F(ThemeTest, TheListNamesSheetThemesThenPackagedOnesEachByName) {
  EXPECT_TRUE(Manager->GetAllThemes().empty());
  for (const char* file :
       {"zol-xtheme.css", "zol-xtheme-common.css", "zol-xtheme-gray.css", "zol-xtheme-Aria.css",
        "zol-xtheme-classic.css", "zol-xtheme-classic.big.css", "other.css", "zol-theme-x.css"})
    Write(Sheets + file, "");
  for (const char* folder :
       {"ext-theme-zol_new", "ext-theme-zol_blue", "ext-theme-neptune", "ext-themeXs", "theme-crisp"})
    fs::create_directories(Packages + folder);
  Write(Packages + "ext-theme-file", "");

  // The sheet with no name part lists as "default"; common, other.css, zol-theme-x.css,
  // ext-theme-zol_new, theme-crisp and the plain file ext-theme-file do not appear.
  const TZolStringArray expected{"Aria", "classic", "classic.big", "default",
                                 "gray", "neptune", "s",           "zol_blue"};
  // An empty list was not kept: the folders are read again.
  EXPECT_EQ(Manager->GetAllThemes(), expected);
  Write(Sheets + "zol-xtheme-late.css", "");
  // AllThemes answers the kept list, so the sheet written after the listing is not in it.
  EXPECT_EQ(Manager->AllThemes(), expected);
}

TEST(ThemeModule, TheModuleListsTheThemesWhenMade) {
  testsupport::TempDir dir;
  UseArguments({});
  // The home folder is set before the module is made and cleared at the end so later tests do not
  // see it.
  setenv("ZOLGUI_HOME", (dir.Path + "fw/").c_str(), 1);
  UseResource(ModuleText({"Enabled = False", "ZolRoot = 'sheets\\'"}));
  std::filesystem::create_directories(dir.Path + "sheets/css");
  std::ofstream(dir.Path + "sheets/css/zol-xtheme-classic.css") << "";
  TTestServerModule* module = MakeModule(dir.Path);
  ASSERT_NE(module->ThemeManager(), nullptr);
  // The sheet is removed before the first question, so "classic" in the answer proves the list was
  // read while the module was being made.
  std::filesystem::remove(dir.Path + "sheets/css/zol-xtheme-classic.css");
  EXPECT_EQ(module->ThemeManager()->GetAllThemes(), TZolStringArray{"classic"});
  module->Free();
  unsetenv("ZOLGUI_HOME");
}

// The ready counter and the go flag hold every thread until all have started, so the sixteen
// lookups run as close together as possible.
TEST_F(ThemeTest, ManyThreadsAskingForOneThemeReadItOnce) {
  Write(Sheets + "zol-xtheme-classic.css", ".zolgui_theme{window-header-height:32px;}");
  Write(Sheets + "zol-xtheme-gray.css", "");
  constexpr int kThreads = 16;
  std::vector<TZolThemeProps*> found(kThreads), missing(kThreads);
  std::vector<TZolStringArray> lists(kThreads);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      // Each thread enters the module's scope before calling the manager.
      TZolServerInstanceScope scope(Module);
      ++ready;
      while (!go.load())
        std::this_thread::yield();
      // Alternating "classic" and "CLASSIC" checks that keys differing only in case still meet at
      // one record under contention.
      found[size_t(i)] = Manager->GetThemeProps(i % 2 ? "classic" : "CLASSIC", false);
      missing[size_t(i)] = Manager->GetThemeProps("@absent", true);
      lists[size_t(i)] = Manager->GetAllThemes();
    });
  while (ready.load() < kThreads)
    std::this_thread::yield();
  go = true;
  for (std::thread& t : threads)
    t.join();

  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(found[size_t(i)], found[0]);
    EXPECT_EQ(missing[size_t(i)], missing[0]);
    // The gray sheet is empty yet listed, since the list is built from file names, not from what
    // the sheets contain.
    EXPECT_EQ(lists[size_t(i)], (TZolStringArray{"classic", "gray"}));
  }
  EXPECT_EQ(found[0]->BandHeight, 32);
  EXPECT_TRUE(missing[0]->IsMobile);
  // One log line for "@absent" shows the missing sheet was looked for once, not once per thread.
  EXPECT_EQ(LogCount("TZolThemeProps: File not found: "), 1);
}
