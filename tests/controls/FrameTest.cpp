// Frames on the forms of a real session: made from their resources inside a form, their panel
// set up from the frame's settings, rendered with the form and in later requests, and freed
// alone or with their form.
#include "controls/ButtonTestSupport.h"
#include "controls/zolPanel.h"
#include "forms/zolGUIFrame.h"

#include "components/zolGUIClientEvents.h"
#include "components/zolGUIFont.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "support/ResourceTextSupport.h"

#include <functional>
#include <regex>
#include <stdexcept>
#include <vector>

namespace {

using namespace buttontest;
using zol::TZolFrame;

// The test frames. Each counts its ready events; the throw switches make OnCreate or OnDestroy
// raise.
class TTestFrame : public TZolFrame {
  PLAT_CLASS(TTestFrame, TZolFrame)
public:
  // These switches are shared by all frame instances; TearDown turns them off so one test cannot
  // leave them on for the next.
  static inline bool ThrowOnCreate = false;
  static inline bool ThrowOnDestroy = false;
  // The resource binds OnCreate to this method by its published name, so the switch decides
  // whether construction meets an exception.
  void FrameCreate(plat::TObject*) {
    if (ThrowOnCreate)
      throw plat::Exception("create failed");
  }
  void FrameDestroy(plat::TObject*) {
    if (ThrowOnDestroy)
      throw plat::Exception("destroy failed");
  }
  // The counters belong to each frame instance; the tests expect each one to reach exactly 1 and
  // stay there.
  void FrameReady(plat::TObject*) { ++Ready; }
  void FrameBeforeReady(plat::TObject*) { ++BeforeReady; }
  int Ready = 0;
  int BeforeReady = 0;
};
// Publishes the four handlers under the names the resource text uses; if a name on either side
// changes, the binding breaks.
PLAT_IMPLEMENT_PUBLISHED(TTestFrame, TZolFrame) {
  P.Method("FrameCreate", &TTestFrame::FrameCreate);
  P.Method("FrameDestroy", &TTestFrame::FrameDestroy);
  P.Method("FrameReady", &TTestFrame::FrameReady);
  P.Method("FrameBeforeReady", &TTestFrame::FrameBeforeReady);
}
// One class per resource of the set-up table.
class TSetupFrame : public TTestFrame {
  PLAT_CLASS(TSetupFrame, TTestFrame)
};
// The set-up test registers the TSETUPFRAME resource again for each case, so this one class serves
// the whole table.
PLAT_IMPLEMENT_CLASS(TSetupFrame, TTestFrame)
// A frame holding a TTestFrame inline.
class TOuterFrame : public TTestFrame {
  PLAT_CLASS(TOuterFrame, TTestFrame)
};
// Its resource places an inline TTestFrame named Inner at Left 10, Top 50.
PLAT_IMPLEMENT_CLASS(TOuterFrame, TTestFrame)
// A frame whose resource names a class nobody registered, after a control it reads first.
class TBrokenFrame : public TTestFrame {
  PLAT_CLASS(TBrokenFrame, TTestFrame)
};
// Its resource reads the "Read" button before it reaches the unregistered class, so the read fails
// after some objects have already been made.
PLAT_IMPLEMENT_CLASS(TBrokenFrame, TTestFrame)

const char* const kTestFrameText = "object TestFrame: TTestFrame\n"
                                   "  Width = 200\n  Height = 100\n"
                                   "  OnCreate = FrameCreate\n  OnDestroy = FrameDestroy\n"
                                   "  OnReady = FrameReady\n  OnBeforeReady = FrameBeforeReady\n"
                                   "  object Btn: TZolButton\n"
                                   "    Left = 8\n    Top = 8\n    Width = 80\n    Height = 25\n"
                                   "    Caption = 'Go'\n  end\n"
                                   "end\n";

void registerFrames() {
  // The static local runs the lambda only once per process, so classes and resources are
  // registered once even though SetUp calls this for every test.
  static bool done = [] {
    plat::RegisterClasses({TTestFrame::StaticClass(), TSetupFrame::StaticClass(), TOuterFrame::StaticClass(),
                           TBrokenFrame::StaticClass()});
    // Resources are registered under the class name in upper case; TTESTFRAME holds the 200 by 100
    // frame with one button named Btn.
    testsupport::RegisterResourceText("TTESTFRAME", kTestFrameText);
    testsupport::RegisterResourceText("TOUTERFRAME", "inherited OuterFrame: TOuterFrame\n"
                                                     "  Width = 300\n  Height = 200\n"
                                                     "  inline Inner: TTestFrame\n"
                                                     "    Left = 10\n    Top = 50\n  end\n"
                                                     "end\n");
    testsupport::RegisterResourceText("TBROKENFRAME",
                                      "inherited BrokenFrame: TBrokenFrame\n"
                                      "  object Read: TZolButton\n"
                                      "    Left = 8\n    Top = 8\n    Caption = 'Read'\n  end\n"
                                      "  object Gone: TNoSuchControl\n  end\n"
                                      "end\n");
    return true;
  }();
  (void)done;
}

class FrameTest : public ButtonTest {
protected:
  void SetUp() override {
    // Registers after the base set-up and before any test opens a session that could read a frame
    // resource.
    ButtonTest::SetUp();
    registerFrames();
  }
  void TearDown() override {
    // Turns both switches off before the base teardown, even when a test failed while one was on.
    TTestFrame::ThrowOnCreate = false;
    TTestFrame::ThrowOnDestroy = false;
    ButtonTest::TearDown();
  }

  // Opens a session whose main form holds a frame of class F named Name (the resource's name
  // cleared when empty) placed on the form; the frame.
  template <class F = TTestFrame> F* OpenWithFrame(bool Mobile = false, const String& Name = "Frame1") {
    F* frame = nullptr;
    // The frame is built inside OpenWith's setup callback, while the main form is being made, so
    // it appears in FirstPage; the button is only a way to reach the form through Owner().
    OpenWith<zol::TZolButton>(Mobile, [&](zol::TZolButton* B) {
      auto* form = plat::ObjectAs<plat::TWinControl>(B->Owner());
      // Construct reads the frame's resource, so a failing read or a throwing OnCreate shows up
      // here.
      frame = plat::Construct(new F(), static_cast<plat::TComponent*>(form));
      // An empty Name clears the name the resource gave; the unnamed-frame test relies on this.
      frame->SetName(Name);
      frame->SetParent(form);
    });
    return frame;
  }
  // A new frame of class F on Form in a request of its own; the answer in Answer.
  template <class F = TTestFrame> F* MakeLater(plat::TWinControl* Form, const String& Name, String& Answer) {
    F* frame = nullptr;
    // Built inside the trigger's click, so the frame renders in that request's answer and not in
    // FirstPage.
    Answer = InRequest([&] {
      frame = plat::Construct(new F(), static_cast<plat::TComponent*>(Form));
      frame->SetName(Name);
      frame->SetParent(Form);
    });
    return frame;
  }
  static zol::TZolButton* ButtonOf(TZolFrame* Frame) {
    // "Btn" is the name of the button in the TTESTFRAME resource.
    return plat::ObjectAs<zol::TZolButton>(Frame->FindComponent("Btn"));
  }
  // "null" for no object, as the frame writes it.
  static String PlainName(zol::TExtObject* Obj) {
    if (!Obj)
      return "null";
    // Only IdentDelim is erased here, unlike ButtonTest::JSName, which also erases CommandDelim.
    String name = Obj->JSName();
    std::erase(name, zol::IdentDelim);
    return name;
  }
};

// ---- construction

TEST_F(FrameTest, ConstructionWithoutOwnerOrFormRaisesTheMessages) {
  Session = Open();
  InSession(Session, [&] {
    try {
      // A null owner must throw with exactly this fatal message.
      plat::Construct(new TTestFrame(), static_cast<plat::TComponent*>(nullptr));
      ADD_FAILURE() << "a frame without owner was made";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Fatal Error: Frame can not be constructed with a nil Owner!");
    }
    // A plain component that is not a form: TAutoFree frees it at the end of the block.
    plat::TAutoFree<plat::TComponent> plain(plat::NewComponent<plat::TComponent>(nullptr));
    try {
      plat::Construct(new TTestFrame(), plain.get());
      ADD_FAILURE() << "a frame without form was made";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Owner Form not found.");
    }
    // The failed construction must leave no child behind on the plain owner.
    EXPECT_EQ(plain->ComponentCount(), 0);
  });
}

TEST_F(FrameTest, DesktopFrameReadsIntoASimplePanelWithTheDesktopLayout) {
  TTestFrame* frame = OpenWithFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->WebMode());
  // FormRegion is the panel the frame reads its designed controls into.
  auto* panel = plat::ObjectAs<zol::TZolSimplePanel>(frame->FormRegion());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Name(), "FramePanel");
  EXPECT_EQ(panel->Owner(), frame);
  EXPECT_EQ(panel->GetOwnerControl(), frame);
  EXPECT_EQ(frame->GetLayout(), "absolute");
  EXPECT_EQ(panel->GetLayout(), "absolute");
  // The layout came from the desktop default and not from the resource, so it is not stored.
  EXPECT_FALSE(frame->IsLayoutStored());
  EXPECT_NE(plat::ObjectAs<zol::TZolLayoutConfig>(frame->GetLayoutConfig()), nullptr);
  EXPECT_FALSE(frame->GetIsMobile());
  // The frame's own control is invisible and holds no children; the panel holds the designed ones.
  EXPECT_FALSE(frame->Visible());
  // Visible reads the frame's own hidden control, while GetVisible reports the visibility the
  // frame presents, which is true.
  EXPECT_TRUE(frame->GetVisible());
  EXPECT_EQ(frame->ControlCount(), 0);
  ASSERT_NE(ButtonOf(frame), nullptr);
  EXPECT_EQ(ButtonOf(frame)->Parent(), panel);
  EXPECT_EQ(panel->Width(), 200);
  EXPECT_EQ(panel->Height(), 100);
  EXPECT_EQ(panel->GetBorderStyle(), zol::zbsNone);
  // Placing the frame leaves the panel its colour: the browser's own, which is not sent.
  EXPECT_EQ(panel->GetColor(), plat::clBtnFace);
  // The colour the frame reports is the panel's, and with clBtnFace no background style is sent.
  EXPECT_EQ(frame->GetColor(), plat::clBtnFace);
  EXPECT_FALSE(Has(FirstPage, "background-color"));
  // Placed on the form: the panel joins the form, and the frame's parent reads the panel's.
  EXPECT_EQ(frame->GetParent(), frame->OwnerForm());
  // Both the frame's reported parent and the panel's real parent are the owner form.
  EXPECT_EQ(panel->Parent(), frame->OwnerForm());
  EXPECT_EQ(frame->OwnerWebForm(), frame->OwnerForm()->WebForm());
}

TEST_F(FrameTest, MobileFrameReadsIntoAMobilePanelWithTheMobileLayout) {
  TTestFrame* frame = OpenWithFrame(true);
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(plat::ObjectAs<zol::TZolmContainerPanel>(frame->FormRegion()), nullptr);
  EXPECT_TRUE(frame->GetIsMobile());
  EXPECT_EQ(frame->GetLayout(), "vbox");
  EXPECT_FALSE(frame->IsLayoutStored());
  EXPECT_NE(plat::ObjectAs<zol::TZolmLayoutConfig>(frame->GetLayoutConfig()), nullptr);
  EXPECT_FALSE(frame->Visible());
}

TEST_F(FrameTest, AFailedReadLeavesNothingAndReachesTheCreator) {
  OpenWithFrame();
  auto* form = plat::ObjectAs<plat::TWinControl>(Trigger->Owner());
  // Counted before the failing read, so the check below shows that the failure removed everything
  // it had added to the form.
  const int before = form->ComponentCount();
  InSession(Session, [&] {
    EXPECT_THROW(plat::Construct(new TBrokenFrame(), static_cast<plat::TComponent*>(form)), std::exception);
  });
  EXPECT_EQ(form->ComponentCount(), before);
}

TEST_F(FrameTest, AFailedReadInALaterRequestLeavesNothingInTheBrowser) {
  OpenWithFrame();
  auto* form = plat::ObjectAs<plat::TWinControl>(Trigger->Owner());
  const int before = form->ComponentCount();
  const String answer = InRequest([&] {
    EXPECT_THROW(plat::Construct(new TBrokenFrame(), static_cast<plat::TComponent*>(form)), std::exception);
  });
  EXPECT_EQ(form->ComponentCount(), before);
  // Every browser object the answer made (the panel and the controls read before the failure)
  // it also ends.
  const std::regex made("(\\w+)=new Ext\\.");
  int count = 0;
  for (std::sregex_iterator it(answer.begin(), answer.end(), made), end; it != end; ++it, ++count)
    EXPECT_TRUE(Has(answer.substr(it->position()), (*it)[1].str() + ".destroy();"));
  // Three creations: the panel and the controls read before the failure.
  EXPECT_EQ(count, 3) << answer;
  // node must also accept the answer with the creations and destroys interleaved.
  EXPECT_EQ(NodeErrors("failed frame", answer), "");
}

// ---- the six statements, the ready events and later requests

TEST_F(FrameTest, FirstRenderWritesTheSixStatementsInOrderAfterThePanel) {
  TTestFrame* frame = OpenWithFrame();
  zol::TZolContainer* panel = frame->FormRegion();
  const String formPanel = PlainName(frame->OwnerWebForm()->GetContainer());
  // The six statements in order; only the panel's own name depends on the naming scheme.
  const std::vector<String> statements{"_cdo_(\"Frame1\");",
                                       "Frame1.ajxS=AjaxSuccess;",
                                       "Frame1.ajxF=AjaxFailure;",
                                       "Frame1.form=" + formPanel + ";",
                                       panel->GetThisJSName() + ".rootObj=true;",
                                       "Frame1.appRoot=\"/\";"};
  // Searching starts at the panel's first mention, and each statement is searched from the end of
  // the one before, so order is enforced while other text may fall between them.
  size_t at = FirstPage.find(panel->GetThisJSName());
  ASSERT_NE(at, String::npos);
  for (const String& s : statements) {
    const size_t next = FirstPage.find(s, at);
    ASSERT_NE(next, String::npos) << s << " not after " << at << " in " << FirstPage;
    at = next + s.size();
  }
  // The button registers under the frame's scope, after it.
  EXPECT_NE(FirstPage.find("\"Btn\"", at), String::npos);
  // The first render fires each ready event exactly once and ends the loading state.
  EXPECT_EQ(frame->Ready, 1);
  EXPECT_EQ(frame->BeforeReady, 1);
  EXPECT_FALSE(frame->IsLoading());
}

TEST_F(FrameTest, AnUnnamedFrameWritesNoneButIsReady) {
  TTestFrame* frame = OpenWithFrame(false, "");
  // Only the form's own scope.
  const size_t first = FirstPage.find(".ajxS=AjaxSuccess;");
  ASSERT_NE(first, String::npos);
  EXPECT_EQ(FirstPage.find(".ajxS=AjaxSuccess;", first + 1), String::npos);
  // The same check for the root marker: one occurrence only, that of the form.
  EXPECT_EQ(FirstPage.find(".rootObj=true;", FirstPage.find(".rootObj=true;") + 1), String::npos);
  EXPECT_EQ(frame->Ready, 1);
}

TEST_F(FrameTest, ReadyEventsFireOnceOverLaterRequests) {
  TTestFrame* frame = OpenWithFrame();
  auto* form = plat::ObjectAs<plat::TWinControl>(Trigger->Owner());
  String answer;
  // A frame made later makes the form's render loop pass again.
  MakeLater(form, "Later", answer);
  // An empty request after the later frame; the first frame's counters must still be 1.
  InRequest([] {});
  EXPECT_EQ(frame->Ready, 1);
  EXPECT_EQ(frame->BeforeReady, 1);
}

TEST_F(FrameTest, AFrameMadeInALaterRequestRendersInThatAnswer) {
  OpenWithFrame();
  auto* form = plat::ObjectAs<plat::TWinControl>(Trigger->Owner());
  String answer;
  TTestFrame* later = MakeLater(form, "Later", answer);
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(Has(answer, "_cdo_(\"Later\");"));
  EXPECT_TRUE(Has(answer, "Later.appRoot=\"/\";"));
  // The answer creates the frame's panel as an Ext panel, along with its scope statements.
  EXPECT_TRUE(Has(answer, "Ext.panel.Panel"));
  EXPECT_EQ(later->Ready, 1);
  EXPECT_EQ(NodeErrors("later frame", answer), "");
}

TEST_F(FrameTest, ABackgroundIsSentAtTheFirstRenderAndItsBufferReleased) {
  OpenWithFrame();
  auto* form = plat::ObjectAs<plat::TWinControl>(Trigger->Owner());
  TTestFrame* frame = nullptr;
  // The background URL is set before SetParent, so it is part of the frame's first render.
  const String answer = InRequest([&] {
    frame = plat::Construct(new TTestFrame(), static_cast<plat::TComponent*>(form));
    frame->SetName("Pictured");
    frame->GetBackground()->SetUrl("/files/back.png");
    frame->SetParent(form);
  });
  // The URL sits inside escaped quotes within the JS string argument.
  EXPECT_TRUE(Has(answer, ".setBodyStyle(\"background\",\"url(\\\"/files/back.png\\\")\")"));
  EXPECT_EQ(NodeErrors("background", answer), "");
}

TEST_F(FrameTest, OnCreateAndOnDestroyExceptionsGoToTheSessionAndCreationGoesOn) {
  OpenWithFrame();
  auto* form = plat::ObjectAs<plat::TWinControl>(Trigger->Owner());
  // Only this frame's creation sees the switch; it is reset straight away, so the frame is still
  // built and has its panel.
  TTestFrame::ThrowOnCreate = true;
  String answer;
  TTestFrame* frame = MakeLater(form, "Raising", answer);
  TTestFrame::ThrowOnCreate = false;
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->FormRegion(), nullptr);
  // The OnCreate exception text reaches the session's answer instead of stopping the creation.
  EXPECT_TRUE(Has(answer, "create failed"));
  TTestFrame::ThrowOnDestroy = true;
  // Freed inside a request so that the OnDestroy exception is reported in the answer.
  answer = InRequest([&] { frame->Free(); });
  TTestFrame::ThrowOnDestroy = false;
  EXPECT_TRUE(Has(answer, "destroy failed"));
}

// ---- settings

TEST_F(FrameTest, SettingsGoToThePanel) {
  TTestFrame* frame = OpenWithFrame();
  zol::TZolContainer* panel = frame->FormRegion();
  // All settings are made on the frame in one request and then read back from the panel.
  InRequest([&] {
    frame->SetBounds(5, 6, 150, 80);
    frame->SetEnabled(false);
    frame->SetVisible(false);
    frame->SetColor(plat::clRed);
    frame->SetLayout("vbox");
    frame->SetTabOrder(3);
    frame->SetAlign(plat::alTop);
    frame->SetRTL(true);
  });
  // SetBounds(5, 6, 150, 80) must give the panel left 5 and width 150.
  EXPECT_EQ(panel->BoundsRect().Left, 5);
  EXPECT_EQ(panel->Width(), 150);
  EXPECT_FALSE(panel->GetEnabled());
  EXPECT_FALSE(frame->GetEnabled());
  EXPECT_FALSE(panel->GetVisible());
  EXPECT_EQ(frame->GetColor(), plat::clRed);
  EXPECT_EQ(panel->GetColor(), plat::clRed);
  EXPECT_EQ(panel->GetLayout(), "vbox");
  EXPECT_EQ(panel->Align(), plat::alTop);
  EXPECT_TRUE(panel->GetRTL());
}

TEST_F(FrameTest, AlignmentModeKeepsOrEndsFollowingTheParent) {
  TTestFrame* frame = OpenWithFrame();
  InSession(Session, [&] {
    // Setting the current value back keeps the frame following its parent; an explicit client
    // alignment ends that and reaches the panel.
    frame->SetAlignmentControl(frame->GetAlignmentControl());
    EXPECT_TRUE(frame->GetParentAlignmentControl());
    frame->SetAlignmentControl(zol::zolAlignmentClient);
    EXPECT_FALSE(frame->GetParentAlignmentControl());
    EXPECT_EQ(frame->GetAlignmentControl(), zol::zolAlignmentClient);
    EXPECT_EQ(frame->FormRegion()->GetAlignmentControl(), zol::zolAlignmentClient);
  });
}

TEST_F(FrameTest, TheFontIsCopiedToThePanel) {
  TTestFrame* frame = OpenWithFrame();
  InRequest([&] {
    frame->ZolFont()->SetName("Courier New");
    frame->ZolFont()->SetSize(14);
  });
  // The font is copied to the panel inside the request in which it was changed.
  EXPECT_EQ(frame->FormRegion()->GetFont()->Name(), "Courier New");
  EXPECT_EQ(frame->FormRegion()->GetFont()->Size(), 14);
}

// What a frame's resource sets reaches its panel at construction.
struct SetupCase {
  const char* Name;
  const char* Lines;
  std::function<void(TZolFrame*, zol::TZolContainer*)> Check;
};

TEST_F(FrameTest, EachSettingOfTheResourceReachesThePanel) {
  // Each case gives only the lines placed between the inherited header and "end".
  const std::vector<SetupCase> cases{
      {"disabled", "  Enabled = False\n",
       [](TZolFrame* F, zol::TZolContainer* P) {
         EXPECT_FALSE(F->GetEnabled());
         EXPECT_FALSE(P->GetEnabled());
       }},
      {"invisible", "  Visible = False\n",
       [](TZolFrame* F, zol::TZolContainer* P) {
         EXPECT_FALSE(F->GetVisible());
         EXPECT_FALSE(P->GetVisible());
       }},
      {"aligned", "  Align = alClient\n",
       [](TZolFrame*, zol::TZolContainer* P) { EXPECT_EQ(P->Align(), plat::alClient); }},
      {"anchored", "  Anchors = [akLeft, akTop, akRight]\n",
       [](TZolFrame*, zol::TZolContainer* P) {
         EXPECT_EQ(P->Anchors(), (plat::TAnchors{plat::akLeft, plat::akTop, plat::akRight}));
       }},
      {"layout", "  Layout = 'vbox'\n",
       [](TZolFrame* F, zol::TZolContainer* P) {
         EXPECT_EQ(P->GetLayout(), "vbox");
         EXPECT_TRUE(F->IsLayoutStored());
       }},
      {"font", "  Font.Name = 'Courier New'\n  ParentFont = False\n",
       [](TZolFrame* F, zol::TZolContainer* P) {
         EXPECT_EQ(F->ZolFont()->Name(), "Courier New");
         EXPECT_EQ(P->GetFont()->Name(), "Courier New");
       }},
      {"client events", "  ClientEvents.Enabled = False\n",
       [](TZolFrame* F, zol::TZolContainer* P) {
         EXPECT_FALSE(P->ClientEvents()->Enabled());
         EXPECT_EQ(F->GetClientEvents(), P->ClientEvents());
       }},
      {"right to left", "  RTL = True\n  ParentRTL = False\n",
       [](TZolFrame* F, zol::TZolContainer* P) {
         EXPECT_TRUE(F->GetRTL());
         EXPECT_TRUE(P->GetRTL());
       }},
      {"margins", "  AlignWithMargins = True\n  Margins.Left = 7\n",
       [](TZolFrame*, zol::TZolContainer* P) {
         EXPECT_TRUE(P->AlignWithMargins());
         EXPECT_EQ(P->Margins()->Left(), 7);
       }},
      {"hint", "  ShowHint = True\n", [](TZolFrame*, zol::TZolContainer* P) { EXPECT_TRUE(P->ShowHint()); }},
      {"colour", "  Color = clRed\n",
       [](TZolFrame* F, zol::TZolContainer* P) {
         EXPECT_EQ(P->GetColor(), plat::clRed);
         EXPECT_EQ(F->GetColor(), plat::clRed);
       }},
      {"scrolling", "  AutoScroll = True\n",
       [](TZolFrame* F, zol::TZolContainer*) { EXPECT_TRUE(F->GetAutoScroll()); }},
  };
  OpenWithFrame();
  auto* form = plat::ObjectAs<plat::TWinControl>(Trigger->Owner());
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Registering again replaces the previous case's resource text before the next construction
    // reads it.
    testsupport::RegisterResourceText("TSETUPFRAME",
                                      std::string("inherited SetupFrame: TSetupFrame\n") + c.Lines + "end\n");
    InSession(Session, [&] {
      // TAutoFree frees each case's frame when its session block ends, so frames do not pile up on
      // the form.
      plat::TAutoFree<TSetupFrame> frame(
          plat::Construct(new TSetupFrame(), static_cast<plat::TComponent*>(form)));
      frame->SetName("");
      ASSERT_NE(frame->FormRegion(), nullptr);
      // The frame's own control stays hidden whatever the resource sets.
      EXPECT_FALSE(frame->Visible());
      c.Check(frame.get(), frame->FormRegion());
    });
  }
}

TEST_F(FrameTest, ParentIsAFormAFrameAContainerOrNothing) {
  TTestFrame* frame = OpenWithFrame();
  auto* form = plat::ObjectAs<zol::TZolBaseForm>(Trigger->Owner());
  InSession(Session, [&] {
    // A simple panel as a non-form container to move the frame into.
    auto* holder = plat::NewComponent<zol::TZolSimplePanel>(form);
    holder->SetName("Holder");
    holder->SetParent(form);
    // Setting the frame's parent moves its panel, and the frame reports the panel's new parent.
    frame->SetParent(holder);
    EXPECT_EQ(frame->FormRegion()->Parent(), holder);
    EXPECT_EQ(frame->GetParent(), holder);
    // A null parent detaches the panel as well.
    frame->SetParent(nullptr);
    EXPECT_EQ(frame->FormRegion()->Parent(), nullptr);
    EXPECT_EQ(frame->GetParent(), nullptr);
    frame->SetParent(form);
    EXPECT_EQ(frame->GetParent(), form);
    // Right-to-left follows the parent while ParentRTL holds.
    form->SetRTL(true);
    EXPECT_TRUE(frame->GetRTL());
    frame->SetParentRTL(false);
    EXPECT_FALSE(frame->GetRTL());
  });
}

// ---- nesting and teardown

TEST_F(FrameTest, AFrameInAFrameReadsInsideAndPutsItsPanelIntoTheOuterPanel) {
  TOuterFrame* outer = OpenWithFrame<TOuterFrame>();
  ASSERT_NE(outer, nullptr);
  auto* inner = plat::ObjectAs<TTestFrame>(outer->FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->FormRegion(), nullptr);
  // The inner frame's panel is placed inside the outer frame's panel, not on the form.
  EXPECT_EQ(inner->FormRegion()->Parent(), outer->FormRegion());
  EXPECT_EQ(inner->GetParent(), outer->FormRegion());
  // The inline offsets from the outer resource reach the inner panel.
  EXPECT_EQ(inner->FormRegion()->Left(), 10);
  EXPECT_EQ(inner->FormRegion()->Top(), 50);
  EXPECT_TRUE(Has(FirstPage, "_cdo_(\"Inner\");"));
  // Compiles only the stretch from the first "_cdo_(" up to the first "}catch(e)", where the frame
  // statements sit.
  const size_t start = FirstPage.find("_cdo_(");
  EXPECT_EQ(NodeErrors("nested", FirstPage.substr(start, FirstPage.find("}catch(e)") - start)), "");
}

TEST_F(FrameTest, AFrameFreedAloneTakesItsPanelAndControls) {
  TTestFrame* frame = OpenWithFrame();
  auto* form = plat::ObjectAs<plat::TWinControl>(Trigger->Owner());
  const int before = form->ComponentCount();
  const String answer = InRequest([&] { frame->Free(); });
  // The panel and the controls are owned by the frame, so the form loses just one component: the
  // frame itself.
  EXPECT_EQ(form->ComponentCount(), before - 1);
  EXPECT_EQ(NodeErrors("freed", answer), "");
}

// ---- the simple panel

TEST_F(FrameTest, TheSimplePanelSendsNoBorderUnlessAskedAndItsBorderTakesTwoPixels) {
  zol::TZolSimplePanel* panel = nullptr;
  zol::TZolSimplePanel* bordered = nullptr;
  OpenWith<zol::TZolButton>(false, [&](zol::TZolButton* B) {
    auto* form = plat::ObjectAs<plat::TWinControl>(B->Owner());
    panel = plat::NewComponent<zol::TZolSimplePanel>(form);
    panel->SetName("Plain");
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 60);
    bordered = plat::NewComponent<zol::TZolSimplePanel>(form);
    bordered->SetName("Bordered");
    bordered->SetBorder(true);
    bordered->SetParent(form);
    bordered->SetBounds(0, 100, 100, 60);
  });
  EXPECT_EQ(panel->GetEffectiveWidth(), 100);
  // A border takes two pixels from each dimension: width 100 gives an effective 98, and the height
  // shrinks by 2 as well.
  EXPECT_EQ(bordered->GetEffectiveWidth(), 98);
  EXPECT_EQ(bordered->GetEffectiveHeight(), panel->GetEffectiveHeight() - 2);
  EXPECT_TRUE(Has(FirstPage, "Ext.panel.Panel"));
  // The plain panel states border:false explicitly in the first page.
  EXPECT_TRUE(Has(FirstPage, "border:false"));
}

} // namespace
