// Reading forms and frames from their resources into live objects, class level by class level.
#include "forms/zolGUIStream.h"

#include "FakeSessions.h"
#include "FormTestClasses.h"

#include "controls/zolPanel.h"

#include "components/zolGUIRTTI.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/streaming/GlobalNames.h"
#include "platform/streaming/Resources.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace formtest;
using plat::TAutoFree;
using plat::TComponent;

// Looks Name up among the components Owner owns and casts the hit to T; the tests assert the
// result is non-null before they dereference it.
template <class T> T* child(TComponent* Owner, const char* Name) {
  return plat::ObjectAs<T>(Owner->FindComponent(Name));
}

class ReadComponent : public ::testing::Test {
protected:
  // Registration has to happen before any ReadForm call. ClassLevels and ReadFailures derive from
  // this fixture, so their cases get it too.
  static void SetUpTestSuite() { RegisterFormTestClasses(); }
};

// Each property kind the reading must handle is checked once on Button1: a sub-object (Font), a
// collection (Items), binary data, a reference to a sibling and an event.
TEST_F(ReadComponent, FillsChildrenSubPropertiesCollectionsBinaryDataEventsAndReferences) {
  TAutoFree<TComponent> form(ReadForm(TFormTestLevel1::StaticClass()));
  auto* f = plat::ObjectAs<TFormTestLevel1>(form.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Name(), "FormLevel1");
  EXPECT_EQ(f->Caption, "Level one");
  EXPECT_EQ(f->Color, -1);
  // No session: the theme's defaults (band 26, bottom 6, borders 6).
  EXPECT_EQ(f->Height, 26 + 6 + 300);
  // Width adds a border of 6 on each side of the client width, so 400 + 12 = 412. Height likewise
  // comes to 26 + 6 + 300 = 332.
  EXPECT_EQ(f->Width, 400 + 2 * 6);
  auto* button = child<TFormTestPart>(f, "Button1");
  auto* panel = child<TFormTestPart>(f, "Panel1");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(button->Owner(), f);
  EXPECT_EQ(button->Color, -1);
  EXPECT_EQ(button->Font->Name, "Arial");
  ASSERT_EQ(button->Items->Count(), 2);
  EXPECT_EQ(plat::ObjectAs<stest::TTestItem>(button->Items->Items(1))->Caption, "second");
  EXPECT_EQ(button->Data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  // Link is resolved to the live Panel1 of the same form, not to a copy or a name.
  EXPECT_EQ(button->Link, panel);
  ASSERT_TRUE(button->OnClick.Assigned());
  // Invoking the handler read from the resource runs the form's method, so Clicks moving from 0 to
  // 1 shows that the event was bound to this form.
  button->OnClick(button);
  EXPECT_EQ(f->Clicks, 1);
}

// Level 3 is read over level 1 and level 2 is passed over. Caption and Button1's caption come from
// level 3, Button3 exists only there, and Panel1 survives from level 1.
TEST_F(ReadComponent, DeepestLevelFirstAndALevelWithoutResourceIsSkipped) {
  TAutoFree<TComponent> form(ReadForm(TFormTestLevel3::StaticClass()));
  auto* f = plat::ObjectAs<TFormTestForm>(form.get());
  EXPECT_EQ(f->Caption, "Level three");
  EXPECT_EQ(child<TFormTestPart>(f, "Button1")->Caption, "B1 again");
  EXPECT_NE(child<TFormTestPart>(f, "Button3"), nullptr);
  EXPECT_NE(child<TFormTestPart>(f, "Panel1"), nullptr);
}

// Read is the value ZolInitInheritedComponent must return. Caption is the form's caption
// afterwards, and it stays empty when nothing was read.
struct LevelCase {
  const char* Name;
  plat::TClass Class;
  uint8_t Flags;
  bool Read;
  const char* Caption;
};

class ClassLevels : public ReadComponent, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ClassLevels, ReadTheLevelsBelowTheRootAncestor) {
  const LevelCase& c = GetParam();
  // Only the instance is made here, with no owner. The call on the next line does all the reading.
  TAutoFree<TComponent> form(Construct(plat::NewInstanceOf<TComponent>(c.Class), static_cast<TComponent*>(nullptr)));
  // TFormTestForm is passed as the root ancestor, so only the classes below it are read; the last
  // case shows that the root itself never is.
  EXPECT_EQ(zol::ZolInitInheritedComponent(form.get(), c.Flags, TFormTestForm::StaticClass()), c.Read);
  EXPECT_EQ(plat::ObjectAs<TFormTestForm>(form.get())->Caption, c.Caption);
}

// 0x08 is kFormFlags with bit 0x02 cleared. As its case name says, only the class's own level is
// then read, and level 2 has no resource of its own, so the call returns false. The lambda names
// each case after its Name field.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassLevels,
    ::testing::Values(LevelCase{"OwnResource", TFormTestLevel1::StaticClass(), kFormFlags, true, "Level one"},
                      LevelCase{"OnlyAnAncestorHasOne", TFormTestLevel2::StaticClass(), kFormFlags, true, "Level one"},
                      LevelCase{"AllLevels", TFormTestLevel3::StaticClass(), kFormFlags, true, "Level three"},
                      LevelCase{"OwnLevelOnlyWithoutTheFlag", TFormTestLevel2::StaticClass(), 0x08, false, ""},
                      LevelCase{"NoResourceAtAnyLevel", TFormTestNoRes::StaticClass(), kFormFlags, false, ""},
                      LevelCase{"TheRootAncestorItselfIsNotRead", TFormTestForm::StaticClass(), kFormFlags, false,
                                ""}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.Name); });

// TFormTestFrame::Create does the reading, so constructing the frame is enough. Button1 comes from
// the first level with its caption replaced by the second, and the buttons of both levels end up
// in the one FramePanel.
TEST_F(ReadComponent, FrameLevelsShareOnePanelMadeAtTheFirstLevel) {
  TAutoFree<TComponent> frame(Construct(new TFormTestFrame2(), static_cast<TComponent*>(nullptr)));
  auto* panel = child<zol::TZolSimplePanel>(frame.get(), "FramePanel");
  ASSERT_NE(panel, nullptr);
  // The panel carries the frame's colour and size.
  EXPECT_EQ(panel->GetColor(), -1);
  EXPECT_EQ(panel->Height(), 200);
  EXPECT_EQ(panel->Width(), 300);
  EXPECT_EQ(child<TFormTestPart>(frame.get(), "Button1")->Caption, "one again");
  EXPECT_NE(child<TFormTestPart>(frame.get(), "Button2"), nullptr);
  EXPECT_NE(child<TFormTestPart>(frame.get(), "Button3"), nullptr);
}

// TFormTestBareFrame has no resource, yet the panel is still made when its descendant's level is
// read.
TEST_F(ReadComponent, AFrameBelowAClassWithoutResourceStillGetsItsPanel) {
  TAutoFree<TComponent> frame(Construct(new TFormTestBareFrame1(), static_cast<TComponent*>(nullptr)));
  EXPECT_NE(child<zol::TZolSimplePanel>(frame.get(), "FramePanel"), nullptr);
  EXPECT_NE(child<TFormTestPart>(frame.get(), "Button1"), nullptr);
}

TEST_F(ReadComponent, InlineFrameInsideAFormReadsInTheFormsPhase) {
  TAutoFree<TComponent> form(ReadForm(TFormTestWithFrame::StaticClass()));
  auto* frame = child<TFormTestFrame2>(form.get(), "Frame");
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(child<zol::TZolSimplePanel>(frame, "FramePanel"), nullptr);
  EXPECT_EQ(child<TFormTestPart>(frame, "Button1")->Caption, "one again");
  // A single Loaded call shows that the inline frame was finished together with its form and not a
  // second time by its own read.
  EXPECT_EQ(frame->LoadedCalls, 1);
}

// ---- Failures ----

struct FailureCase {
  const char* Name;
  const char* Resource;
  const char* Message; // a part of the reader's message
};

class ReadFailures : public ReadComponent, public ::testing::WithParamInterface<FailureCase> {};

// Failing classes: one resource each, registered as the test needs it.
class TFormTestFailing : public TFormTestForm {
  PLAT_CLASS(TFormTestFailing, TFormTestForm)
};
PLAT_IMPLEMENT_CLASS(TFormTestFailing, TFormTestForm)

TEST_P(ReadFailures, RaiseTheReadersMessageAndReleaseEverything) {
  const FailureCase& c = GetParam();
  // The static initialiser runs on the first case only, so the class is registered once for the
  // whole table while its resource is replaced per case.
  static const bool registered = (plat::RegisterClass(TFormTestFailing::StaticClass()), true);
  (void)registered;
  std::string text = c.Resource;
  // Text that starts with "object" is registered as resource text. Anything else is registered as
  // raw bytes, whose length is the string's, ending at the first NUL.
  if (text.compare(0, 6, "object") == 0)
    testsupport::RegisterResourceText("TFORMTESTFAILING", text);
  else
    plat::RegisterResource("TFORMTESTFAILING", reinterpret_cast<const uint8_t*>(c.Resource), text.size());
  try {
    TAutoFree<TComponent> form(ReadForm(TFormTestFailing::StaticClass()));
    // Reaching this line means ReadForm returned. TAutoFree still frees the form at the end of the
    // scope.
    ADD_FAILURE() << "read without error";
  } catch (const plat::Exception& e) {
    EXPECT_NE(e.Message.find(c.Message), std::string::npos) << e.Message;
  }
  // A failed read must leave no global list of components being loaded.
  EXPECT_EQ(plat::GlobalLoaded(), nullptr);
  // Another thread can take the name space: the read gave it back.
  std::atomic<bool> done{false};
  std::thread other([&] {
    plat::TGlobalNameSpaceWriteGuard nameSpace;
    done = true;
  });
  // join returns only after the other thread has taken the name-space guard and released it.
  other.join();
  EXPECT_TRUE(done);
}

// The three text cases each fail on a name or value that the message has to contain. The binary
// case fails inside the stream itself, with the stream error message.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadFailures,
    ::testing::Values(FailureCase{"UnknownClass",
                                  "object FormF: TFormTestFailing\n  object X: TNoSuchClass\n  end\nend\n",
                                  "TNoSuchClass"},
                      FailureCase{"UnknownPropertyOfAChild",
                                  "object FormF: TFormTestFailing\n  object B: TFormTestPart\n    NoSuchProp = 1\n  end\nend\n",
                                  "NoSuchProp"},
                      FailureCase{"BadValue", "object FormF: TFormTestFailing\n  Caption = 'c'\n  Left = 'x'\nend\n",
                                  "Left"},
                      FailureCase{"DamagedResource", "TPF0\x0f" "TFormTestFailing\x05" "FormF\x05Left\x09", "Stream read error"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Name); });

// ---- The hosted application's mobile form ----

std::string fileText(const std::string& Path) {
  // A file that cannot be opened yields an empty string, which the ASSERT_FALSE below turns into a
  // failure.
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HostedMobileForm, RewrittenWithTheMobileListGlyphUntouched) {
  std::string in = fileText(std::string(ZOL_SOURCE_DIR) + "/src/app/Mainm.dfm");
  ASSERT_FALSE(in.empty());
  plat::TAutoFree<plat::TStringStream> stream(plat::NewObject<plat::TStringStream>(in));
  String rootName;
  // The rewrite happens inside the stream, with the mobile flag added to the form flags. rootName
  // receives the root component's name, and the sizes come from the default theme, since no
  // session is passed.
  zol::ZolConvertResource(stream.get(), kFormFlags | zol::zlfMobile, false, rootName, zol::ZolmJSForm_FormPropList(),
                          zol::ZolThemeSizesOf(nullptr));
  std::string out = stream->DataString();
  EXPECT_EQ(rootName, "MainmForm");
  // The first child's line marks the split: everything before it is the rewritten header, and
  // everything from it on must pass through unchanged.
  size_t childIn = in.find("  object ZolmBitBtn1");
  size_t childOut = out.find("  object ZolmBitBtn1");
  ASSERT_NE(childIn, std::string::npos);
  ASSERT_NE(childOut, std::string::npos);
  // Default mobile theme: band 47, shown title, full screen.
  EXPECT_EQ(out.substr(0, childOut), Crlf("object MainmForm: TMainmForm\n"
                                          "  Left = 0\n"
                                          "  Top = 0\n"
                                          "  ClientHeight = 480\n"
                                          "  ClientWidth = 320\n"
                                          "  Caption = 'MainmForm'\n"
                                          "  TitleButtons = <>\n"
                                          "  ScrollPosition = 0\n"
                                          "  ScrollHeight = 47\n"
                                          "Width = 320\n"
                                          "Height = 574\n"));
  // The child part must equal the input apart from line ends, which is how the mobile list glyph
  // is shown to be left untouched.
  EXPECT_EQ(out.substr(childOut), Crlf(in.substr(childIn)));
  // The rewritten text must still convert to the binary resource format without error.
  EXPECT_NO_THROW(stest::TextToBinary(out));
}

} // namespace
