// Creation, parenting and the statements a control writes before and after its first render.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "components/zolGUIFont.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Threads.h"

#include <functional>
#include <thread>

namespace controltest {

namespace {

using zoltest::ErrorOf;

// Text with every "#" replaced by the control's browser name.
String Named(const String& Text, zol::TZolControl* Control) {
  return plat::StringReplace(Text, "#", Control->GetThisJSName(), {plat::TReplaceFlag::rfReplaceAll});
}

} // namespace

// ---- creation

TEST_F(ControlTest, CreationNumbersTheControlAndMakesItsMainObjectInWebMode) {
  // Two controls made in a row in web mode; each writes its creation into the same response, in
  // the order made.
  auto* first = New<TTestZolControl>("First", WebForm);
  auto* second = New<TTestZolControl>("Second", WebForm);
  EXPECT_TRUE(first->GetWebMode());
  // Creation ids are consecutive, so the second control's id is the first one's plus one.
  EXPECT_EQ(first->CreateId() + 1, second->CreateId());
  ASSERT_NE(first->GetJSControl(), nullptr);
  EXPECT_EQ(first->GetJSControl()->AttachedComponent(), first);
  EXPECT_EQ(first->GetOwnerForm(), Form);
  EXPECT_EQ(first->GetOwnerWebForm(), WebForm);
  // A web form is its own owner web form.
  EXPECT_EQ(WebForm->GetOwnerWebForm(), WebForm);
  const String creation = "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";";
  EXPECT_EQ(Take("creation"), Named(creation, first) + " " + Named(creation, second));
}

TEST_F(ControlTest, AWebControlHasOnlyTheFrameworkFont) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  ASSERT_NE(c->ZolFont(), nullptr);
  EXPECT_EQ(c->Font(), static_cast<plat::TFont*>(c->ZolFont()));
  EXPECT_EQ(c->GetConstraints(), c->Constraints());
  // Asking for the parent font and then changing the font height must leave ParentFont false,
  // because the font was changed after the request.
  c->SetParentFont(true);
  c->ZolFont()->SetHeight(-15);
  EXPECT_FALSE(c->ParentFont());
}

TEST_F(ControlTest, OnAMobileFormTheControlIsMobileWithTheMobileFontHeight) {
  // A form marked Mobile before its controls are made; the control reads the form's mobile flag
  // through its owner.
  TControlTestForm* mobile = NewForm("MobileForm");
  mobile->Mobile = true;
  auto* c = New<TTestZolControl>("Btn", mobile->WebForm, mobile);
  EXPECT_TRUE(c->GetIsMobile());
  // Mobile controls expect -21 as the platform font height and desktop controls expect -11; the
  // framework font takes the same value.
  EXPECT_EQ(c->VclFontHeight(), -21);
  EXPECT_EQ(c->ZolFont()->Height(), -21);
  // Each kind of form gets its own layout config class, which ObjectAs tells apart.
  EXPECT_NE(plat::ObjectAs<zol::TZolmLayoutConfig>(c->GetLayoutConfig()), nullptr);
  auto* desktop = New<TTestZolControl>("Other", WebForm);
  EXPECT_FALSE(desktop->GetIsMobile());
  EXPECT_EQ(desktop->VclFontHeight(), -11);
  EXPECT_NE(plat::ObjectAs<zol::TZolLayoutConfig>(desktop->GetLayoutConfig()), nullptr);
}

TEST_F(ControlTest, WhileDesigningAControlIsAMirrorControlThatWritesNothing) {
  // Drops what came before, so that "mirror" below holds only what the design-time control writes.
  Take("before");
  // The first argument true is design mode; while the scope lives, new controls are mirrors with
  // no browser object.
  zol::TZolWebModeScope design(true, 0);
  auto* c = New<TTestZolControl>("Btn", WebForm);
  EXPECT_FALSE(c->GetWebMode());
  EXPECT_EQ(c->GetJSControl(), nullptr);
  EXPECT_NE(c->Font(), nullptr);
  c->SetEnabled(false);
  c->SetCaption("Go");
  EXPECT_FALSE(c->Enabled());
  // The qualified call reads the platform's text directly and not the control's override.
  EXPECT_EQ(c->plat::TControl::Text(), "Go"); // the platform's own text, which a mirror also sets
  EXPECT_EQ(Take("mirror"), "");
}

TEST_F(ControlTest, TheMainThreadMakesMirrorControlsAndARequestThreadWebControls) {
  // Makes the test thread the main thread for this scope, in place of the fixture's scope, which
  // names another thread id.
  zol::TZolWebModeScope mainThread(false, plat::GetCurrentThreadId());
  auto* mirror = New<TTestBareControl>("Mirror", nullptr, Root);
  TTestBareControl* web = nullptr;
  // A control made on a second thread, which is not the main thread, so it is made in web mode;
  // join makes sure it exists before the checks below.
  std::thread([&] { web = plat::NewComponent<TTestBareControl>(Root); }).join();
  EXPECT_FALSE(mirror->GetWebMode());
  EXPECT_TRUE(mirror->VCLMode());
  ASSERT_NE(web, nullptr);
  EXPECT_TRUE(web->GetWebMode());
  EXPECT_FALSE(web->VCLMode());
}

// ---- refusals: each message, and nothing changed by a refused step

TEST_F(ControlTest, RefusalsRaiseTheirMessagesAndChangeNothing) {
  // The fixture sets up a second form so that parenting across forms can be refused.
  TControlTestForm* other = NewForm("OtherForm");
  auto* foreign = New<TTestContainer>("Foreign", other->WebForm, other);
  auto* outer = New<TTestContainer>("Outer", WebForm);
  auto* inner = New<TTestContainer>("Inner", outer);
  auto* plain = New<TTestZolControl>("Plain", WebForm);
  auto* child = New<TTestZolControl>("Child", outer);
  // Drops the setup output and the insert lines, so each case can expect an empty response and an
  // empty Log.
  Take("setting up");
  Log().clear();

  struct Case {
    const char* Label;
    std::function<void()> Step;
    String Message;
  };
  const std::vector<Case> cases = {
      {"no owner", [] { plat::NewComponent<TTestZolControl>(nullptr); },
       "Fatal Error: Control can not be created  with a nil Owner."},
      {"self as parent", [&] { child->SetParent(child); }, "Error: Self can not be parent"},
      {"a plain control as parent", [&] { child->SetParent(plain); },
       "TZolControl can not accept child controls."},
      {"inserting into a plain control", [&] { plain->InsertControl(child); },
       "TZolControl can not accept child controls."},
      {"a container of another form", [&] { child->SetParent(foreign); },
       "TTestZolControl.SetParent(): Parent.OwnerForm must be same as Self.OwnerForm"},
      {"a child as parent", [&] { outer->SetParent(inner); },
       "A control cannot have one of its children as its parent"},
  };
  for (const Case& c : cases) {
    // Alive before the step; a refused creation must leave the count unchanged, since a failed
    // construction also ends through Destroy.
    const int alive = Alive();
    EXPECT_EQ(ErrorOf(c.Step), c.Message) << c.Label;
    EXPECT_EQ(Alive(), alive) << c.Label;
    // The tree must be exactly as it was set up: Child in Outer, Outer in the web form, and
    // Foreign and Plain empty.
    EXPECT_EQ(child->Parent(), outer) << c.Label;
    EXPECT_EQ(outer->Parent(), WebForm) << c.Label;
    EXPECT_EQ(outer->ControlCount(), 2) << c.Label;
    EXPECT_EQ(foreign->ControlCount(), 0) << c.Label;
    EXPECT_EQ(plain->ControlCount(), 0) << c.Label;
    // The stream after << is evaluated only when the check fails, so Log() then has a first entry
    // to show.
    EXPECT_TRUE(Log().empty()) << c.Label << ": " << Log().front();
    EXPECT_EQ(Take(c.Label), "") << c.Label;
  }
}

TEST_F(ControlTest, ASealedWebFormTakesNoNewControls) {
  // Counts the form's components so the test can show that the refused control was not left behind
  // as one.
  const int components = Form->ComponentCount();
  WebForm->Sealed = true;
  EXPECT_EQ(ErrorOf([&] { New<TTestZolControl>("Late", WebForm); }),
            "Dynamic controls can not created at this stage: TTestZolControl");
  EXPECT_EQ(Form->ComponentCount(), components);
  // Only the web form counts: the refused control's Create and Destroy cancel each other.
  EXPECT_EQ(Alive(), 1); // the web form
  WebForm->Sealed = false;
  // Clearing Sealed lets creation go through again.
  EXPECT_NE(New<TTestZolControl>("InTime", WebForm), nullptr);
}

// ---- parenting

TEST_F(ControlTest, MovingAControlTellsTheOldContainerBeforeAndTheNewOneAfterTheMove) {
  auto* left = New<TTestContainer>("Left", WebForm);
  auto* right = New<TTestContainer>("Right", WebForm);
  auto* c = New<TTestZolControl>("Btn", left);
  c->SetParent(right);
  // Setting the same parent a second time must write no further insert or remove line.
  c->SetParent(right);
  EXPECT_EQ(c->Parent(), right);
  EXPECT_EQ(c->GetZolParent(), right);
  // A parent of null removes the control without the " moving" mark, because it has no new
  // container.
  c->SetParent(nullptr);
  // Each move writes the old container's remove, marked as a move, before the new container's
  // insert.
  EXPECT_EQ(Log(),
            (std::vector<String>{"WebForm inserts Left", "WebForm inserts Right", "Left inserts Btn",
                                 "Left removes Btn moving", "Right inserts Btn", "Right removes Btn"}));
}

TEST_F(ControlTest, AFrameOrAFormAsParentPutsTheControlIntoItsPanelOrWebForm) {
  auto* frame = New<TTestFrame>("Frame", WebForm);
  // The panel has no parent of its own and is owned by the frame, so it is freed together with the
  // frame.
  auto* panel = New<TTestContainer>("Panel", nullptr, frame);
  frame->Panel = panel;
  // Drops the lines that setting up the frame wrote, leaving only the control's insert.
  Log().clear();
  auto* c = New<TTestZolControl>("Btn", frame, frame);
  EXPECT_EQ(c->GetZolParent(), panel);
  EXPECT_EQ(Log(), (std::vector<String>{"Panel inserts Btn"}));
}

// ---- statements before and after the first render

TEST_F(ControlTest, SettersWriteNothingBeforeTheFirstRenderAndOneCallAfterIt) {
  struct Case {
    const char* Label;
    std::function<void(TTestZolControl*)> Change;
    String Before; // what the change writes while the control is still loading
    String After;  // and after its first render ("#" is its browser name)
  };
  const std::vector<Case> cases = {
      {"disabling", [](auto* c) { c->SetEnabled(false); }, "", "#.setDisabled(true);"},
      {"enabling, unchanged", [](auto* c) { c->SetEnabled(true); }, "", ""},
      {"hiding", [](auto* c) { c->SetVisible(false); }, "", "#.hide();"},
      {"showing, unchanged", [](auto* c) { c->SetVisible(true); }, "", ""},
      {"hiding by the platform",
       [](auto* c) { static_cast<plat::TControl*>(c)->plat::TControl::SetVisible(false); }, "", "#.hide();"},
      {"hiding by Hide", [](auto* c) { c->Hide(); }, "", "#.hide();"},
      {"UI", [](auto* c) { c->SetUI("big"); }, "", "#.setUi(\"big\");"},
      {"UI, unchanged", [](auto* c) { c->SetUI(""); }, "", ""},
      {"tab stop", [](auto* c) { c->SetTabStop(false); }, "", "#.uTabStop=false;"},
      {"focus", [](auto* c) { c->WebFocus(); }, "_ffc_(#);", "_ffc_(#);"},
      {"to the front", [](auto* c) { c->BringToFront(); }, "", "#.show();"},
      {"to the back", [](auto* c) { c->SendToBack(); }, "", ""},
      {"tab order", [](auto* c) { c->SetTabOrder(4); }, "", ""},
      {"special ids", [](auto* c) { c->SetSpecialId("a", ""); }, "#.Id1=\"a\";", "#.Id1=\"a\";"},
  };
  // Each case runs twice, on fresh controls: once while the control is still loading and once
  // after a simulated first render.
  for (const Case& c : cases) {
    auto* control = New<TTestZolControl>("Ctl", WebForm);
    // Drops the creation statements, so "before" holds only what the change wrote.
    Take(String(c.Label) + ", creation");
    c.Change(control);
    EXPECT_EQ(Take(String(c.Label) + ", before"), Named(c.Before, control)) << c.Label;
    control->Free();
    // Drops what freeing the first control wrote.
    Take("freeing");

    control = New<TTestZolControl>("Ctl", WebForm);
    // Starts a new request, so the second control's creation is not counted; it is then marked as
    // rendered.
    NextRequest();
    control->MarkRendered();
    c.Change(control);
    EXPECT_EQ(Take(String(c.Label) + ", after"), Named(c.After, control)) << c.Label;
    control->Free();
    // A new request before the next case, so its response starts empty.
    NextRequest();
  }
}

TEST_F(ControlTest, AHiddenControlIsNotBroughtToTheFront) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  NextRequest();
  c->MarkRendered();
  // After rendering, the control is hidden; its hide statement is taken away next.
  c->SetVisible(false);
  Take("hiding");
  c->BringToFront();
  // BringToFront on a hidden control writes no show.
  EXPECT_EQ(Take("to the front"), "");
}

TEST_F(ControlTest, TheTabIndexGoesIntoTheCreationOrIsAssignedAndOnADesktopFormJoinsTheTabList) {
  TControlTestForm* mobile = NewForm("MobileForm");
  mobile->Mobile = true;
  Take("forms");
  auto* c = New<TTestZolControl>("Btn", WebForm);
  c->SetWebTabIndex(3);
  // Before the first render, the tab index goes into the creation config; on the desktop form an
  // addToTab call follows the creation.
  c->SetJSTabIndex();
  EXPECT_EQ(Take("before"),
            Named("#=new Ext.Component({id:\"#_id\",tabIndex:3});#.nm=\"#\";#.addToTab(30);", c));
  auto* m = New<TTestZolControl>("MBtn", mobile->WebForm, mobile);
  m->SetWebTabIndex(2);
  m->SetJSTabIndex();
  // The mobile control gets the tabIndex config but no addToTab.
  EXPECT_EQ(Take("before, mobile"), Named("#=new Ext.Component({id:\"#_id\",tabIndex:2});#.nm=\"#\";", m));

  NextRequest();
  c->MarkRendered();
  m->MarkRendered();
  c->SetJSTabIndex();
  m->SetJSTabIndex();
  // After the render, the index is assigned as a statement, and again only the desktop control
  // joins the tab list.
  EXPECT_EQ(Take("after"), Named("#.tabIndex=3;#.addToTab(30);", c) + Named("#.tabIndex=2;", m));

  c->SetWebTabIndex(0);
  c->SetJSTabIndex();
  // A tab index of 0 writes nothing.
  EXPECT_EQ(Take("no index"), "");
}

TEST_F(ControlTest, AChangedWebTabIndexIsMarkedOnlyAfterTheFirstRender) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  c->SetWebTabIndex(3);
  // Before the render, a change of the tab index is not marked.
  EXPECT_FALSE(c->TabChanged());
  c->MarkRendered();
  c->SetWebTabIndex(3);
  // Setting the same value again after the render is not a change.
  EXPECT_FALSE(c->TabChanged());
  c->SetWebTabIndex(4);
  EXPECT_TRUE(c->TabChanged());
  EXPECT_EQ(c->WebTabIndex(), 4);
}

TEST_F(ControlTest, ATabOrderChangeAfterTheWebFormsRenderAsksTheFormToRenumber) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  c->SetTabOrder(2);
  // Before the web form's render, a new tab order does not ask the form to renumber.
  EXPECT_FALSE(WebForm->ForceRenderTabs());
  WebForm->MarkRendered();
  c->SetTabOrder(2);
  // After the render, the same tab order is not a change; only the differing 5 sets
  // ForceRenderTabs.
  EXPECT_FALSE(WebForm->ForceRenderTabs());
  c->SetTabOrder(5);
  EXPECT_TRUE(WebForm->ForceRenderTabs());
  EXPECT_EQ(c->GetTabOrder(), 5);
}

TEST_F(ControlTest, FocusMakesTheControlTheWebFormsActiveControl) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  c->SetFocus();
  EXPECT_EQ(WebForm->ActiveControl, c);
}

TEST_F(ControlTest, TheWebFormHearsOfALayoutChangeOnceTheLastBracketCloses) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  // With no bracket open, each layout change reaches the web form at once as one true.
  c->SetLayoutChanged();
  EXPECT_EQ(WebForm->LayoutChanges, std::vector<bool>{true});

  WebForm->LayoutChanges.clear();
  c->BeginUpdate();
  c->SetLayoutChanged();
  c->SetLayoutChanged();
  // Two changes inside the control's own bracket are held back.
  EXPECT_TRUE(WebForm->LayoutChanges.empty());
  c->EndUpdate();
  // They reach the form as a single notice when the bracket closes.
  EXPECT_EQ(WebForm->LayoutChanges, std::vector<bool>{true});

  WebForm->LayoutChanges.clear();
  WebForm->BeginUpdate();
  c->SetLayoutChanged();
  // A bracket on the web form also holds back its control's change, and the form reports itself as
  // updated until the bracket closes.
  EXPECT_TRUE(WebForm->Updated());
  EXPECT_TRUE(WebForm->LayoutChanges.empty());
  WebForm->EndUpdate();
  EXPECT_EQ(WebForm->LayoutChanges, std::vector<bool>{true});
  EXPECT_FALSE(WebForm->Updated());

  WebForm->LayoutChanges.clear();
  c->BeginUpdate();
  c->EndUpdate();
  // A bracket with no change inside it sends nothing.
  EXPECT_TRUE(WebForm->LayoutChanges.empty());
}

TEST_F(ControlTest, CaptionAndTextAreKeptAndTheCaptionMayLoseItsAccelerators) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  // Without RemoveAmp the caption is kept exactly as given, ampersands included.
  c->SetCaption("&Save && close");
  EXPECT_EQ(c->GetCaption(), "&Save && close");
  c->SetRemoveAmp(true);
  c->SetCaption("&Open && close");
  // With RemoveAmp, each single & is dropped and each && becomes one &: "&Open && close" gives
  // "Open & close".
  EXPECT_EQ(c->GetCaption(), "Open & close");
  c->SetText("abc");
  EXPECT_EQ(c->GetText(), "abc");
  c->RefreshText("abc");
  EXPECT_EQ(c->GetText(), "abc");
  // Before the first render, only the creation is written; caption and text changes add nothing.
  EXPECT_EQ(Take("caption and text"), Named("#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";", c));
}

TEST_F(ControlTest, AControlFollowsItsParentsColourUntilItIsGivenItsOwn) {
  auto* panel = New<TTestContainer>("Panel", WebForm);
  auto* c = New<TTestZolControl>("Btn", panel);
  panel->SetColor(plat::clRed);
  EXPECT_EQ(panel->GetColor(), plat::clRed);
  // A new control follows its parent's colour, so the panel's red reaches it.
  EXPECT_TRUE(c->ParentColor());
  EXPECT_EQ(c->Color(), plat::clRed);
  EXPECT_EQ(c->GetColor(), plat::clRed);
  c->SetColor(plat::clBlue);
  // Giving the control a colour of its own turns ParentColor off.
  EXPECT_FALSE(c->ParentColor());
  EXPECT_EQ(c->GetColor(), plat::clBlue);
  panel->SetColor(plat::clGreen);
  EXPECT_EQ(c->GetColor(), plat::clBlue) << "its own colour stays";
}

// ---- ids

TEST_F(ControlTest, TheElementIdIsTheJavaScriptNameOrTheNameBasedId) {
  // With the session sequence set to 0x1A, the expected browser name is "O1A", and element ids add
  // "_id" and then the given suffix.
  session->Sequence = 0x1A;
  auto* c = New<TTestZolControl>("Btn", WebForm);
  EXPECT_EQ(c->GetThisJSName(), "O1A");
  EXPECT_EQ(c->CalcMyId("btn"), "O1A_id_btn");
  EXPECT_EQ(c->CalcMyId(""), "O1A_id");

  // With names as ids, the id is built from the form and control names, as the expected
  // "mainform_named_0_btn" shows.
  ZolSession()->UseNameAsId = true;
  auto* named = New<TTestZolControl>("Named", WebForm);
  EXPECT_EQ(named->CalcMyId("btn"), "mainform_named_0_btn");
}

TEST_F(ControlTest, AControlTakesTheSpecialIdsOfTheNearestContainerThatGivesThem) {
  auto* sheet = New<TTestSheet>("Sheet", WebForm);
  sheet->SheetId1 = "tabs";
  sheet->SheetId2 = "page";
  auto* inner = New<TTestContainer>("Inner", sheet);
  auto* c = New<TTestZolControl>("Btn", inner);
  // Outside is in no container that gives special ids, so it writes nothing.
  auto* outside = New<TTestZolControl>("Outside", WebForm);
  // A new request leaves only what AdjustSpecialId writes.
  NextRequest();
  c->AdjustSpecialId();
  outside->AdjustSpecialId();
  // Inner gives no ids, so Btn takes the ids of Sheet, the next container up.
  EXPECT_EQ(Take("special ids"), Named("#.Id1=\"tabs\";#.Id2=\"page\";", c));
}

// ---- the main browser object

TEST_F(ControlTest, TheMainObjectIsTheDefaultEntryElseTheAtEntryElseTheFirstObject) {
  struct Case {
    const char* Label;
    // Traced case: with lines x, @ and y and no default name, the main object is the one on "@"; a
    // default name that has no line also falls back to "@".
    std::vector<const char*> Lines; // names of the lines; "-" before a name: the line holds no object
    const char* DefaultName;
    const char* Main; // the line whose object is the main one; "" for none
  };
  const std::vector<Case> cases = {
      {"only grid", {"grid"}, "", "grid"},
      {"at and others", {"x", "@", "y"}, "", "@"},
      {"the default name", {"@", "x"}, "x", "x"},
      {"a default name without its line", {"x", "@"}, "y", "@"},
      {"the first with an object", {"-a", "b", "c"}, "", "b"},
      {"an empty list", {}, "", ""},
      {"no object at all", {"-a"}, "", ""},
  };
  for (const Case& c : cases) {
    auto* control = New<TTestBareControl>("Bare", WebForm);
    zol::TJSObjectList* list = control->GetJSObjects();
    for (String line : c.Lines) {
      // Each listed name is non-empty, so its first character can be read.
      const bool empty = line[0] == '-';
      if (empty)
        line.erase(0, 1);
      // Each line is stored as "name=" so that IndexOfName finds it by name.
      list->Add(line + "=");
      if (!empty)
        list->JSCreateControl(line);
    }
    list->SetDefaultJSControlName(c.DefaultName);
    // -1 stands for "no main line", which the cases with an empty list or with no object use.
    const int mainLine = String(c.Main).empty() ? -1 : list->IndexOfName(c.Main);
    EXPECT_EQ(control->GetJSControl(), list->GetObjectsFromIndex(mainLine)) << c.Label;
    // With no chosen main control, the component, the control and the main control are one object.
    EXPECT_EQ(control->GetJSComponent(), control->GetJSControl()) << c.Label;
    EXPECT_EQ(control->GetJSMainControl(), control->GetJSControl()) << c.Label;
    control->Free();
  }
}

TEST_F(ControlTest, AChosenMainControlWinsUntilItIsGone) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  zol::TJSObjectList* list = c->GetJSObjects();
  list->Add("field=");
  zol::TExtComponent* field = list->JSCreateControl("field");
  // The chosen field is the main control but not the control's own object.
  c->SetJSMainControl(field);
  EXPECT_EQ(c->GetJSMainControl(), field);
  EXPECT_NE(c->GetJSControl(), field);
  field->Free();
  // Freeing the chosen field makes the main control fall back to the control's own object.
  EXPECT_EQ(c->GetJSMainControl(), c->GetJSControl());
}

TEST_F(ControlTest, EnablingWritesOnTheObjectItIsGivenOrOnTheMainOne) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  zol::TJSObjectList* list = c->GetJSObjects();
  list->Add("field=");
  zol::TExtComponent* field = list->JSCreateControl("field");
  NextRequest();
  // Given an object, enabling writes on that object; given null, as on the next line, it writes on
  // the control's main object.
  c->SetJSEnabled(false, field);
  c->SetJSEnabled(true, nullptr);
  String fieldName = field->JSName();
  // The browser name is written without the identifier delimiter, so it is removed here before
  // comparing.
  std::erase(fieldName, zol::IdentDelim);
  EXPECT_EQ(Take("enabling"), fieldName + ".setDisabled(true);" + Named("#.setDisabled(false);", c));
}

TEST_F(ControlTest, TheWebTextOfAnAlignment) {
  EXPECT_EQ(zol::TZolControl::GetAlignWebText(plat::taLeftJustify), "left");
  EXPECT_EQ(zol::TZolControl::GetAlignWebText(plat::taRightJustify), "right");
  EXPECT_EQ(zol::TZolControl::GetAlignWebText(plat::taCenter), "center");
  // A value outside the three alignments gives "left".
  EXPECT_EQ(zol::TZolControl::GetAlignWebText(plat::TAlignment(7)), "left");
}

TEST_F(ControlTest, ClientEventsAreTheControlsOwnAndTakeTheLinesTheyAreGiven) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  ASSERT_NE(c->ClientEvents(), nullptr);
  EXPECT_TRUE(c->ClientEvents()->Enabled());
  plat::TAutoFree<zol::TZolClientEvents> given(plat::NewObject<zol::TZolClientEvents>(nullptr));
  given->ExtEvents()->Add("click=function(){}");
  // SetClientEvents copies the given lines into the control's own events object; it does not keep
  // the given object.
  c->SetClientEvents(given.get());
  EXPECT_EQ(c->ClientEvents()->ExtEvents()->Text(), given->ExtEvents()->Text());
  EXPECT_NE(c->ClientEvents(), given.get());
}

namespace {
// A non-visual component whose browser object the test chooses.
class TParentedComponent : public zol::TZolComponent {
  PLAT_CLASS(TParentedComponent, zol::TZolComponent)
public:
  using zol::TZolComponent::SetParentComponent;
};
// SetParentComponent is made public by the using declaration, so the test can call it.
PLAT_IMPLEMENT_CLASS(TParentedComponent, zol::TZolComponent)
} // namespace

TEST_F(ControlTest, AComponentParentedToAContainerJoinsTheContainersBrowserObject) {
  auto* panel = New<TTestContainer>("Panel", WebForm);
  // Not a control, so New only names it and gives it Form as owner, without setting a parent.
  auto* c = New<TParentedComponent>("Item");
  c->SetJSComponent(zol::NewExt<zol::TExtComponent>(&zol::TExtObject::Create));
  String item = c->JSComponent()->JSName();
  std::erase(item, zol::IdentDelim);
  Take("before");
  // Parenting the component to the container writes an add call of the item on the container's
  // object.
  c->SetParentComponent(panel);
  EXPECT_EQ(Take("join"), Named("#.add(", panel) + item + ");");
}

} // namespace controltest
