// The general helpers for components: icon classes, button scales, tags, captions, colours,
// sort orders, names, child fonts and string lists; and the folders EmptyFolder refuses.
#include "ComponentTestSupport.h"
#include "components/zolGUIUtils.h"
#include "support/SysTestSupport.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using namespace zol;
namespace fs = std::filesystem;

namespace {

// A control that publishes ParentFont and records each time it is set.
class TFontProbe : public plat::TControl {
  PLAT_CLASS(TFontProbe, plat::TControl)
public:
  // Records each value before passing it to the base setter, so a test sees every assignment in
  // call order, even one that changes nothing.
  void SetParentFont(bool Value) override {
    Sets.push_back(Value);
    inherited::SetParentFont(Value);
  }
  // One entry per SetParentFont call; tests clear it once the controls are built.
  std::vector<bool> Sets;
};

// Counts its frees.
class TFreeProbe : public plat::TObject {
  PLAT_CLASS(TFreeProbe, plat::TObject)
public:
  void Create(int* Frees) { FFrees = Frees; }

protected:
  // Counts one free per destruction; Create must have been given a counter that outlives the
  // probe.
  void Destroy() override {
    ++*FFrees;
    inherited::Destroy();
  }

private:
  int* FFrees = nullptr;
};

} // namespace

// Publishes ParentFont through the probe's own setter, default true, so code that sets the
// property by name reaches the recording override.
PLAT_IMPLEMENT_PUBLISHED(TFontProbe, plat::TControl) {
  P.Property("ParentFont", &TFontProbe::ParentFont, &TFontProbe::SetParentFont).Default(true);
}
PLAT_IMPLEMENT_CLASS(TFreeProbe, plat::TObject)

namespace {

// A bare name, trimmed, becomes the family class plus a prefixed icon class: "  home " with x-fa
// and fa gives "x-fa fa-home", and an empty family reuses the family class as prefix. A trimmed
// name that still holds a space is returned as a class list, and a blank one gives an empty
// string.
TEST(IconClasses, FromAFamilyByNameOrByKind) {
  struct Case {
    const char *font, *familyCls, *family, *classes;
  };
  const Case byName[] = {
      {"home", "x-fa", "fa", "x-fa fa-home"},
      {"  home ", "x-fa", "fa", "x-fa fa-home"},
      {"home", "pictos", "", "pictos pictos-home"},
      {"x-fa fa-home", "pictos", "", "x-fa fa-home"}, // a class list already
      {" my-icon  big ", "x-fa", "fa", "my-icon  big"},
      {"", "x-fa", "fa", ""},
      {"   ", "x-fa", "fa", ""},
  };
  for (const Case& c : byName)
    EXPECT_EQ(zolGetXIconCls(c.font, c.familyCls, c.family), c.classes) << "'" << c.font << "'";

  struct KindCase {
    const char* font;
    TZolIconFontFamily family;
    const char* classes;
  };
  // zicoPictos and zicoFontAwesome pick the pictos and x-fa/fa pairs, while zicoCustom returns the
  // trimmed name alone.
  const KindCase byKind[] = {
      {"home", zicoPictos, "pictos pictos-home"},
      {"home", zicoFontAwesome, "x-fa fa-home"},
      {"home", zicoCustom, "home"},
      {" home ", zicoFontAwesome, "x-fa fa-home"},
      {"x-fa fa-home ", zicoPictos, "x-fa fa-home"},
      {"", zicoPictos, ""},
      {" ", zicoFontAwesome, ""},
  };
  for (const KindCase& c : byKind)
    EXPECT_EQ(zolGetXIconCls(c.font, c.family), c.classes) << "'" << c.font << "' " << int(c.family);
}

// With an image the scale grows at heights 24, 32, 48 and 64; without one at 32, 48, 64 and 80, so
// height 31 is medium with an image and small without. Zero and negative heights give small.
TEST(ButtonScales, FromTheHeightWithAndWithoutAnImage) {
  struct Case {
    int height;
    TZolButtonScale withImage, without;
  };
  const Case cases[] = {
      {-5, bbsSmall, bbsSmall},      {0, bbsSmall, bbsSmall},   {23, bbsSmall, bbsSmall},
      {24, bbsMedium, bbsSmall},     {31, bbsMedium, bbsSmall}, {32, bbsLarge, bbsMedium},
      {47, bbsLarge, bbsMedium},     {48, bbs48x48, bbsLarge},  {63, bbs48x48, bbsLarge},
      {64, bbs64x64, bbs48x48},      {79, bbs64x64, bbs48x48},  {80, bbs64x64, bbs64x64},
      {INT_MAX, bbs64x64, bbs64x64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zolIsButtonScale(500, c.height, true), c.withImage) << c.height;
    EXPECT_EQ(zolIsButtonScale(1, c.height, false), c.without) << c.height;
  }
  struct NameCase {
    TZolButtonScale scale;
    const char* name;
  };
  // bbsAuto names nothing, and the three largest scales share the name "large".
  for (const NameCase& c :
       {NameCase{bbsAuto, ""}, NameCase{bbsSmall, "small"}, NameCase{bbsMedium, "medium"},
        NameCase{bbsLarge, "large"}, NameCase{bbs48x48, "large"}, NameCase{bbs64x64, "large"}})
    EXPECT_EQ(zolGetButtonScale(c.scale), c.name) << int(c.scale);
}

TEST(SmallTexts, TagsAmpersandsAndIds) {
  struct TagCase {
    const char *code, *tag, *param, *result;
  };
  // The code is trimmed of spaces and line breaks; if it already starts with the tag, in any case,
  // it is returned unwrapped. Otherwise it is wrapped, keeping the space after the tag name even
  // for an empty parameter.
  const TagCase tags[] = {
      {" a{color:red} ", "style", "type=\"text/css\"", "<style type=\"text/css\">a{color:red}</style>"},
      {"\r\n<STYLE>a{}</STYLE>\r\n", "style", "type=\"text/css\"", "<STYLE>a{}</STYLE>"},
      {"<Style media=x>b{}</Style>", "style", "", "<Style media=x>b{}</Style>"},
      {"b{}", "style", "", "<style >b{}</style>"},
      {"", "meta", "x", "<meta x></meta>"},
  };
  for (const TagCase& c : tags)
    EXPECT_EQ(zolEncloseTag(c.code, c.tag, c.param), c.result) << c.code;

  struct AmpCase {
    const char *in, *out;
  };
  // A doubled ampersand is a literal one and a single one is dropped: "&&&x" reads as "&&" then
  // "&x", giving "&x".
  const AmpCase amps[] = {{"&File", "File"},
                          {"Save &As", "Save As"},
                          {"A&&B", "A&B"},
                          {"&&&x", "&x"},
                          {"&&&&", "&&"},
                          {"x&", "x"},
                          {"&", ""},
                          {"", ""},
                          {"no marks", "no marks"}};
  for (const AmpCase& c : amps)
    EXPECT_EQ(zolRemoveAmp(c.in), c.out) << c.in;

  // An underscore and the signed decimal id; 5000000000 shows the id is not cut to 32 bits.
  EXPECT_EQ(zolItemId2Str(17), "_17");
  EXPECT_EQ(zolItemId2Str(0), "_0");
  EXPECT_EQ(zolItemId2Str(-3), "_-3");
  EXPECT_EQ(zolItemId2Str(5000000000), "_5000000000");
}

TEST(SmallTests, ValuesRectanglesAndTicks) {
  // Matches are exact: case and trailing spaces count, an empty list holds nothing, and an empty
  // string matches only an empty entry.
  EXPECT_TRUE(zolVarInValues(3, {1, 2, 3}));
  EXPECT_FALSE(zolVarInValues(4, {1, 2, 3}));
  EXPECT_FALSE(zolVarInValues(0, {}));
  EXPECT_TRUE(zolStrInValues("ok", {"yes", "ok"}));
  EXPECT_FALSE(zolStrInValues("OK", {"yes", "ok"}));
  EXPECT_FALSE(zolStrInValues("ok ", {"ok"}));
  EXPECT_FALSE(zolStrInValues("", {}));
  EXPECT_TRUE(zolStrInValues("", {"a", ""}));

  const plat::TRect r{1, 2, 3, 4};
  EXPECT_TRUE(CompareRects(r, plat::TRect{1, 2, 3, 4}));
  for (const plat::TRect& other :
       {plat::TRect{0, 2, 3, 4}, plat::TRect{1, 0, 3, 4}, plat::TRect{1, 2, 0, 4}, plat::TRect{1, 2, 3, 0}})
    EXPECT_FALSE(CompareRects(r, other)) << other.Left << other.Top << other.Right << other.Bottom;

  struct TickCase {
    uint32_t a, b, diff;
  };
  // Differences wrap modulo 2^32: 5 minus 0xFFFFFFFE gives 7, and 0 minus 1 gives 0xFFFFFFFF.
  for (const TickCase& c : {TickCase{5, 0xFFFFFFFEu, 7}, TickCase{10, 3, 7}, TickCase{0, 0, 0},
                            TickCase{0, 1, 0xFFFFFFFFu}, TickCase{0, 0xFFFFFFFFu, 1}})
    EXPECT_EQ(zolRealTickDiff(c.a, c.b), c.diff) << c.a << " " << c.b;
}

TEST(RenderColor, WrittenOnlyWhenItDiffersFromWhatTheBrowserShows) {
  struct Case {
    plat::TColor color, def;
    bool render;
  };
  // No colour (-1) and clBtnFace are not written. Without a default, colours resolving to black
  // count as already shown; with one, a colour is written only when the two differ once system
  // colours are resolved, so clWhite against clWindow is not.
  const Case cases[] = {
      {-1, -1, false},
      {-1, plat::clRed, false},
      {plat::clBtnFace, -1, false},
      {plat::clBtnFace, plat::clRed, false},
      {plat::clWindowText, -1, false},
      {plat::clBlack, -1, false},
      {plat::clBtnText, -1, false}, // resolves to black
      {plat::clRed, -1, true},
      {plat::clWindow, -1, true},
      {plat::clRed, plat::clRed, false},
      {plat::clRed, plat::clBlue, true},
      {plat::clWhite, plat::clWindow, false}, // the same colour once resolved
      {plat::clBlack, plat::clWindowText, false},
      {plat::clWindowText, plat::clWhite, true},
      {plat::clBlack, plat::clWhite, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZolRenderColor(c.color, c.def), c.render) << std::hex << c.color << " " << c.def;
}

TEST(SortControl, AnExplicitOrderOrTheLayoutsOwn) {
  struct Case {
    const char* layout;
    TZolSortControls given, result;
  };
  // An explicit order wins. Otherwise the layout is matched ignoring case but not spaces: vbox
  // sorts vertically, hbox and column horizontally, others not at all.
  const Case cases[] = {
      {"vbox", zolSortNone, zolSortVertical},       {"VBox", zolSortNone, zolSortVertical},
      {"hbox", zolSortNone, zolSortHorizontal},     {"Column", zolSortNone, zolSortHorizontal},
      {"border", zolSortNone, zolSortNone},         {"", zolSortNone, zolSortNone},
      {" vbox", zolSortNone, zolSortNone},          {"vbox", zolSortHorizontal, zolSortHorizontal},
      {"border", zolSortVertical, zolSortVertical},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zolGetSortControl(c.layout, c.given), c.result) << c.layout << " " << int(c.given);
}

TEST(UniqueComponentName, TheFirstNumberTheOwnerDoesNotHold) {
  // The leading T is dropped and the lowest number from 1 that no owned component uses, ignoring
  // case, is added: with ZolButton1, zolbutton2 and ZolButton4 taken, the answer is ZolButton3.
  // Without an owner it is 1.
  plat::TAutoFree<plat::TComponent> owner(plat::NewComponent<plat::TComponent>(nullptr));
  EXPECT_EQ(zolUniqueComponentName("TZolButton", nullptr), "ZolButton1");
  EXPECT_EQ(zolUniqueComponentName("TZolButton", owner.get()), "ZolButton1");
  plat::NewComponent<plat::TComponent>(owner.get())->SetName("ZolButton1");
  EXPECT_EQ(zolUniqueComponentName("TZolButton", owner.get()), "ZolButton2");
  plat::NewComponent<plat::TComponent>(owner.get())->SetName("zolbutton2"); // names ignore case
  plat::NewComponent<plat::TComponent>(owner.get())->SetName("ZolButton4");
  EXPECT_EQ(zolUniqueComponentName("TZolButton", owner.get()), "ZolButton3");
  EXPECT_EQ(zolUniqueComponentName("TZolEdit", owner.get()), "ZolEdit1");
  EXPECT_EQ(zolUniqueComponentName("TZolButton", nullptr), "ZolButton1");
}

TEST(UniqueObjectName, NumbersFollowOneAnother) {
  // Names are the class, U and a process-wide number, so consecutive calls give consecutive
  // numbers; substr(12) skips "TZolGUIFormU".
  const std::string first = zolUniqueObjectName("TZolGUIForm");
  ASSERT_EQ(first.rfind("TZolGUIFormU", 0), 0u) << first;
  const long n = std::stol(first.substr(12));
  EXPECT_EQ(zolUniqueObjectName("TZolGUIForm"), "TZolGUIFormU" + std::to_string(n + 1));
  EXPECT_EQ(zolUniqueObjectName(""), "U" + std::to_string(n + 2));
}

// Only the children that follow their parent's font get it again; the others, and controls
// that do not publish the setting, are left as they are.
TEST(SetChildrenFont, SetsParentFontAgainWhereItIsOn) {
  plat::TAutoFree<plat::TWinControl> parent(plat::NewComponent<plat::TWinControl>(nullptr));
  auto* following = plat::NewComponent<TFontProbe>(parent.get());
  auto* own = plat::NewComponent<TFontProbe>(parent.get());
  auto* plain = plat::NewComponent<plat::TControl>(parent.get());
  for (plat::TControl* c :
       {static_cast<plat::TControl*>(following), static_cast<plat::TControl*>(own), plain})
    c->SetParent(parent.get());
  // ParentFont is turned off before the records are cleared, so they hold only the calls
  // SetChildrenFont makes.
  own->SetParentFont(false);
  following->Sets.clear();
  own->Sets.clear();

  // Only the following child gets SetParentFont(true), once; the child with its own font gets no
  // call and stays off.
  SetChildrenFont(parent.get());
  EXPECT_EQ(following->Sets, std::vector<bool>{true});
  EXPECT_TRUE(own->Sets.empty());
  EXPECT_FALSE(own->ParentFont());
  SetChildrenFont(nullptr);
}

TEST(FreeStringList, FreesEachObjectOnceAndClearsTheList) {
  // For both ownership settings each probe must be freed once, the entry without an object passed
  // over, and the caller's pointer set to nullptr.
  for (bool owns : {false, true}) {
    int frees = 0;
    auto* list = plat::NewObject<plat::TStringList>();
    list->SetOwnsObjects(owns);
    list->AddObject("a", plat::NewObject<TFreeProbe>(&frees));
    list->Add("no object");
    list->AddObject("b", plat::NewObject<TFreeProbe>(&frees));
    FreeStringList(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(frees, 2) << "owning list: " << owns;
  }
  plat::TStringList* none = nullptr;
  FreeStringList(none);
  EXPECT_EQ(none, nullptr);
}

// Makes every later unlink, unlinkat and rmdir of this process fail with EPERM, so that a
// test may hand the root to a deleting function without risk.
bool forbidDeletion() {
  // The filter loads the system call number; each pair returns EPERM on a match or skips that
  // return, and the last instruction allows every other call.
  std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (long nr : {long(__NR_unlink), long(__NR_unlinkat), long(__NR_rmdir)}) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(nr), 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  // Unprivileged filters need NO_NEW_PRIVS first; both last for the rest of the process and cannot
  // be undone, which is why the test calls this in a death test's child.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Hands every spelling of the root to EmptyFolder, with deletion forbidden: a refusal deletes
// nothing and so logs nothing, where a walk would log its failed deletions. The number of
// paths that were not refused.
int rootsNotRefused(const std::string& Probe, const std::vector<std::string>& Roots) {
  // Unlinking the existing probe must now fail with EPERM; any other outcome means no filter is
  // active, and 100 makes the exit code nonzero.
  if (!forbidDeletion() || unlink(Probe.c_str()) == 0 || errno != EPERM) {
    std::fprintf(stderr, "deletion could not be forbidden\n");
    return 100;
  }
  int failures = 0;
  for (const std::string& root : Roots) {
    componenttest::RecordingLogSink sink;
    // Sub-folders are left alone: should the refusal fail, the walk stays in the root itself.
    const int deleted = EmptyFolder(root, true, &sink, INT_MAX);
    // A nonzero count or any logged line means EmptyFolder walked the path instead of refusing it.
    if (deleted != 0 || !sink.Lines.empty()) {
      std::fprintf(stderr, "not refused: '%s' (%s)\n", root.c_str(),
                   sink.Lines.empty() ? "" : sink.Lines[0].c_str());
      ++failures;
    }
  }
  return failures;
}

TEST(EmptyFolderRoot, EverySpellingOfTheRootIsRefused) {
  // The threadsafe style runs the test in a freshly started child, so the irreversible filter
  // never touches the test runner.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::TempDir dir;
  std::ofstream(dir.Path + "probe") << "x";
  // A link to the root checks that spellings are resolved through links, not only as text.
  fs::create_directory_symlink("/", dir.Path + "root-link");
  const std::vector<std::string> roots = {
      "/",
      "\\",
      "//",
      "/./",
      "/a/..",
      "/a/../",
      "/../",
      "///.//",
      " / ",
      "\\.\\",
      "/tmp/..",
      "/tmp/../",
      dir.Path + "root-link/",
      dir.Path + "root-link",
      dir.Path + "root-link/tmp/../",
  };
  // _Exit skips destructors, so the child's temporary folder is not removed under the filter; exit
  // code 0 means every spelling was refused.
  EXPECT_EXIT(std::_Exit(rootsNotRefused(dir.Path + "probe", roots)), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::exists(dir.Path + "probe"));
}

// A path that only passes through ".." is still emptied.
TEST(EmptyFolderRoot, AFolderReachedThroughDotsIsEmptied) {
  testsupport::TempDir dir;
  fs::create_directories(dir.Path + "cache");
  fs::create_directories(dir.Path + "other");
  std::ofstream(dir.Path + "cache/x.txt") << "x";
  std::ofstream(dir.Path + "other/keep.txt") << "x";
  // Only the file in cache is deleted, giving a count of 1, while the file in the folder passed
  // through stays.
  EXPECT_EQ(EmptyFolder(dir.Path + "other/../cache/", false, nullptr, 0), 1);
  EXPECT_FALSE(fs::exists(dir.Path + "cache/x.txt"));
  EXPECT_TRUE(fs::exists(dir.Path + "other/keep.txt"));
}

} // namespace
