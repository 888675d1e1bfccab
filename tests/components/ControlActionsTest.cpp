// Clicks and actions of web controls: the click's roads, the application object's say on actions
// without handlers, what an action gives a control, the link that keeps them in step, and short
// cuts in hints.
#include "ControlTestSupport.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"

#include <functional>

namespace controltest {

using Lines = std::vector<String>;

// A control that publishes an image index and writes down its clicks.
class TActionControl : public TTestZolControl {
  // ImageIndex is published with default -1 (the field's starting value), so an action link can
  // treat the control as having an image index.
  PLAT_CLASS(TActionControl, TTestZolControl)
public:
  using zol::TZolControl::ActionChange;
  using zol::TZolControl::UpdateActions;
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  void Own(plat::TObject*) { Log().push_back("own click"); }
  // Each call builds a new event from the same object and method; the comparisons with == rely on
  // events matching by those two parts.
  plat::TNotifyEvent OwnHandler() { return plat::TNotifyEvent(this, &TActionControl::Own); }
  int FImageIndex = -1;
};

PLAT_IMPLEMENT_PUBLISHED(TActionControl, TTestZolControl) {
  using T = TActionControl;
  P.Property("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
}

// The action's handlers, writing down who ran them.
class TActionHandlers : public plat::TComponent {
  PLAT_CLASS(TActionHandlers, plat::TComponent)
public:
  // Writes the action's name and its ActionComponent's name, or "-" when it has none, so a test
  // sees which control fired the action.
  void Execute(plat::TObject* Sender) {
    auto* a = plat::ObjectAs<plat::TBasicAction>(Sender);
    Log().push_back("execute " + a->Name() + " for " +
                    (a->ActionComponent() ? a->ActionComponent()->Name() : "-"));
  }
  void Update(plat::TObject* Sender) {
    Log().push_back("update " + plat::ObjectAs<plat::TBasicAction>(Sender)->Name());
  }
  plat::TNotifyEvent ExecuteHandler() { return plat::TNotifyEvent(this, &TActionHandlers::Execute); }
  plat::TNotifyEvent UpdateHandler() { return plat::TNotifyEvent(this, &TActionHandlers::Update); }
};

PLAT_IMPLEMENT_CLASS(TActionHandlers, plat::TComponent)

class ControlActionsTest : public ControlTest {
protected:
  plat::TAction* NewAction(const String& Name) {
    // Actions are owned by Form, and each case frees its own action so that the name "Act" can be
    // reused.
    auto* a = plat::NewComponent<plat::TAction>(Form);
    a->SetName(Name);
    return a;
  }
  // Created on first use and shared across cases, so every action's handler points at one object.
  TActionHandlers* Handlers() {
    if (!FHandlers)
      FHandlers = plat::NewComponent<TActionHandlers>(Form);
    return FHandlers;
  }
  // Marks the control rendered, drains the creation text and clears the log, so each case's log
  // holds only what the case itself triggers.
  TActionControl* Control(const String& Name = "Btn") {
    auto* c = New<TActionControl>(Name, WebForm);
    c->MarkRendered();
    Take("made");
    Log().clear();
    return c;
  }

private:
  TActionHandlers* FHandlers = nullptr;
};

TEST_F(ControlActionsTest, AClickTakesTheOwnHandlerTheActionOrTheApplication) {
  // The control's own handler wins whenever it is set after the action, even when the action has
  // one. An action with no execute handler is passed to the application, which, with AppHandles
  // on, records "execute Act". With neither, nothing happens.
  struct Case {
    const char* Label;
    bool ActionExecute; // the action has an execute handler
    bool OwnAfter;      // the control gets its own handler after the action
    bool HasAction;
    bool AppHandles;
    Lines Expected;
  } const cases[] = {
      {"own handler, no action", false, true, false, false, {"own click"}},
      {"the action's handler", true, false, true, false, {"execute Act for Btn"}},
      {"own handler differing from the action's", true, true, true, false, {"own click"}},
      {"action without handler: the application decides", false, false, true, true, {"app: execute Act"}},
      {"neither", false, false, false, false, {}},
  };
  for (const auto& k : cases) {
    TActionControl* c = Control();
    plat::TAction* a = NewAction("Act");
    if (k.ActionExecute)
      a->SetOnExecute(Handlers()->ExecuteHandler());
    if (k.HasAction)
      c->SetAction(a);
    if (k.OwnAfter)
      c->SetOnClick(c->OwnHandler());
    ZolSession()->AppCalls.clear();
    ZolSession()->AppHandles = k.AppHandles;
    Log().clear();
    c->DoClick();
    // Copying AppCalls into the log with an "app: " prefix lets one comparison cover both kinds of
    // call.
    for (const String& call : ZolSession()->AppCalls)
      Log().push_back("app: " + call);
    EXPECT_EQ(Log(), k.Expected) << k.Label;
    // Freeing both at the end of each case lets the next one reuse the names "Btn" and "Act".
    c->Free();
    a->Free();
  }
}

// Only the control's own UpdateActions consults the application. UpdateAction and ExecuteAction
// called from the platform return false and reach nothing while the action has no handlers.
TEST_F(ControlActionsTest, UpdatesAndExecutionsReachTheApplicationOnlyFromTheControlsOwnRoads) {
  TActionControl* c = Control();
  plat::TAction* a = NewAction("Act");
  c->SetAction(a);
  struct Case {
    const char* Label;
    std::function<bool()> Run;
    bool Handled;
    Lines Expected;
  };
  const Case cases[] = {
      {"update of the control's action",
       [&] {
         c->UpdateActions();
         return true;
       },
       true,
       {"app: update Act"}},
      {"update asked by the platform", [&] { return c->UpdateAction(a); }, false, {}},
      {"execution asked by the platform", [&] { return c->ExecuteAction(a); }, false, {}},
  };
  for (const auto& k : cases) {
    ZolSession()->AppCalls.clear();
    ZolSession()->AppHandles = true;
    Log().clear();
    const bool handled = k.Run();
    for (const String& call : ZolSession()->AppCalls)
      Log().push_back("app: " + call);
    EXPECT_EQ(handled, k.Handled) << k.Label;
    EXPECT_EQ(Log(), k.Expected) << k.Label;
  }
  a->SetOnUpdate(Handlers()->UpdateHandler());
  a->SetOnExecute(Handlers()->ExecuteHandler());
  ZolSession()->AppCalls.clear();
  Log().clear();
  // Once the action has handlers, both calls return true and run them directly, with the control
  // as ActionComponent, and the application is never consulted.
  EXPECT_TRUE(c->UpdateAction(a));
  EXPECT_TRUE(c->ExecuteAction(a));
  c->UpdateActions();
  EXPECT_EQ(Log(), (Lines{"update Act", "execute Act for Btn", "update Act"}));
  EXPECT_TRUE(ZolSession()->AppCalls.empty());
}

TEST_F(ControlActionsTest, AnActionGivesItsValuesAndWithTheDefaultsCheckOnlyWhereTheControlHasItsDefault) {
  struct Case {
    const char* Label;
    bool Check;
    std::function<void(TActionControl*)> Setup;
    // Each field is rendered as text; booleans go through std::to_string and give "0" or "1".
    String Expected; // caption|enabled|hint|visible|click|image
  };
  const auto ownValues = [](TActionControl* c) {
    c->SetCaption("Mine");
    c->SetHint("Own");
    c->SetImageIndex(2);
    c->SetOnClick(c->OwnHandler());
  };
  // Without the check, the action's values replace everything. With the check, only properties
  // still at the control's default are replaced. A caption equal to the control's name counts as a
  // default, so "Btn" becomes "Go". Enabled and visible follow the action whenever they are at
  // their defaults, and when the control already set them false the result is 0 either way.
  const Case cases[] = {
      {"no check, defaults", false, [](TActionControl*) {}, "Go|0|Tip|0|action|4"},
      {"no check, own values", false, ownValues, "Go|0|Tip|0|action|4"},
      {"check, defaults", true, [](TActionControl*) {}, "Go|0|Tip|0|action|4"},
      {"check, caption equal to the name", true, [](TActionControl* c) { c->SetCaption("Btn"); },
       "Go|0|Tip|0|action|4"},
      {"check, own values", true, ownValues, "Mine|0|Own|0|own|2"},
      {"check, disabled and hidden", true,
       [](TActionControl* c) {
         c->SetEnabled(false);
         c->SetVisible(false);
       },
       "Go|0|Tip|0|action|4"},
  };
  for (const auto& k : cases) {
    TActionControl* c = Control();
    plat::TAction* a = NewAction("Act");
    a->SetCaption("Go");
    a->SetEnabled(false);
    a->SetHint("Tip");
    a->SetVisible(false);
    a->SetImageIndex(4);
    a->SetOnExecute(Handlers()->ExecuteHandler());
    k.Setup(c);
    c->ActionChange(a, k.Check);
    // The action's handler is compared first, so a click that came from the action reads "action"
    // and not "own".
    const String click = c->GetOnClick() == a->OnExecute() ? "action" : c->GetOnClick() ? "own" : "none";
    EXPECT_EQ(c->GetCaption() + "|" + std::to_string(c->GetEnabled()) + "|" + c->Hint() + "|" +
                  std::to_string(c->GetVisible()) + "|" + click + "|" + std::to_string(c->ImageIndex()),
              k.Expected)
        << k.Label;
    c->Free();
    a->Free();
  }
}

TEST_F(ControlActionsTest, OnlyACustomActionGivesValuesAndAControlWithoutImageIndexTakesNone) {
  TActionControl* c = Control();
  c->SetCaption("Mine");
  auto* plain = plat::NewComponent<plat::TContainedAction>(Form);
  // A TContainedAction is not a TCustomAction, so the caption stays "Mine".
  c->ActionChange(plain, false);
  EXPECT_EQ(c->GetCaption(), "Mine");
  auto* bare = New<TTestZolControl>("Bare", WebForm);
  plat::TAction* a = NewAction("Act");
  a->SetImageIndex(3);
  a->SetCaption("Go");
  bare->SetAction(a);
  EXPECT_EQ(bare->GetCaption(), "Go");
  // A control that does not publish ImageIndex still gets the framework's link and a linked
  // caption, but no linked image index.
  EXPECT_TRUE(plat::ObjectAs<zol::TZolControlActionLink>(bare->ActionLink()));
  EXPECT_TRUE(plat::ObjectAs<zol::TZolControlActionLink>(bare->ActionLink())->IsCaptionLinked());
  EXPECT_FALSE(bare->ActionLink()->IsImageIndexLinked()) << "-100 stands for the missing image index";
}

TEST_F(ControlActionsTest, ALinkedPropertyFollowsItsActionAndAnUnlinkedOneKeepsItsValue) {
  struct Case {
    const char* Label;
    std::function<void(TActionControl*)> Diverge; // the control's own value, unlinking it
    std::function<void(plat::TAction*)> Change;   // a new value of the action
    std::function<String(TActionControl*)> Read;  // the control's value
    bool (plat::TActionLink::*IsLinked)();
    String Linked, Unlinked;
  };
  using L = plat::TActionLink;
  // Each property is checked both linked and after the control's own value unlinks it. For enabled
  // and visible, the diverging value and the action's new value are both false, so the read gives
  // the same result either way and IsLinked carries the difference.
  const Case cases[] = {
      {"caption", [](TActionControl* c) { c->SetCaption("Mine"); },
       [](plat::TAction* a) { a->SetCaption("New"); }, [](TActionControl* c) { return c->GetCaption(); },
       &L::IsCaptionLinked, "New", "Mine"},
      {"enabled", [](TActionControl* c) { c->SetEnabled(false); },
       [](plat::TAction* a) { a->SetEnabled(false); },
       [](TActionControl* c) { return String(c->GetEnabled() ? "on" : "off"); }, &L::IsEnabledLinked, "off",
       "off"},
      {"hint", [](TActionControl* c) { c->SetHint("Own"); }, [](plat::TAction* a) { a->SetHint("New"); },
       [](TActionControl* c) { return c->Hint(); }, &L::IsHintLinked, "New", "Own"},
      {"visible", [](TActionControl* c) { c->SetVisible(false); },
       [](plat::TAction* a) { a->SetVisible(false); },
       [](TActionControl* c) { return String(c->GetVisible() ? "shown" : "hidden"); }, &L::IsVisibleLinked,
       "hidden", "hidden"},
      {"image index", [](TActionControl* c) { c->SetImageIndex(7); },
       [](plat::TAction* a) { a->SetImageIndex(5); },
       [](TActionControl* c) { return std::to_string(c->ImageIndex()); }, &L::IsImageIndexLinked, "5", "7"},
  };
  for (const auto& k : cases)
    for (const bool linked : {true, false}) {
      TActionControl* c = Control();
      plat::TAction* a = NewAction("Act");
      a->SetCaption("Go");
      a->SetHint("Tip");
      a->SetImageIndex(1);
      c->SetAction(a);
      if (!linked)
        k.Diverge(c);
      // IsLinked is a pointer to a TActionLink member, called on the control's link with ->*.
      EXPECT_EQ((c->ActionLink()->*k.IsLinked)(), linked) << k.Label;
      k.Change(a);
      EXPECT_EQ(k.Read(c), linked ? k.Linked : k.Unlinked) << k.Label << (linked ? " linked" : " unlinked");
      c->Free();
      a->Free();
    }
}

TEST_F(ControlActionsTest, TheClickHandlerFollowsTheActionsWhileLinked) {
  TActionControl* c = Control();
  plat::TAction* a = NewAction("Act");
  a->SetOnExecute(Handlers()->ExecuteHandler());
  c->SetAction(a);
  // While linked, the click handler follows each new execute handler, both in the framework getter
  // and in the platform's OnClick field. Setting an own handler unlinks it for good.
  EXPECT_TRUE(c->GetOnClick() == a->OnExecute());
  a->SetOnExecute(Handlers()->UpdateHandler());
  EXPECT_TRUE(c->GetOnClick() == Handlers()->UpdateHandler()) << "linked: follows";
  EXPECT_TRUE(c->OnClick == Handlers()->UpdateHandler()) << "the platform's click too";
  c->SetOnClick(c->OwnHandler());
  a->SetOnExecute(Handlers()->ExecuteHandler());
  EXPECT_TRUE(c->GetOnClick() == c->OwnHandler()) << "unlinked: keeps its own";
}

TEST_F(ControlActionsTest, HintsShowTheActionsShortCutWhenTheApplicationSaysSo) {
  // An existing application is used if there is one, otherwise one is made here. HintShortCuts is
  // restored, and the application is ended only if this test created it.
  const bool ownApp = plat::Application() == nullptr;
  plat::TApplication* app = ownApp ? plat::CreateApplication() : plat::Application();
  const bool saved = app->HintShortCuts;
  // The shortcut is appended in parentheses, as in "Save (Ctrl+S)". The setting being off, no
  // shortcut, or an empty hint each leave the text unchanged, and DoShowHint returns true in every
  // case.
  struct Case {
    bool ShortCuts;
    plat::TShortCut Key;
    const char* Hint;
    const char* Expected;
  } const cases[] = {
      {true, plat::ShortCut('S', {plat::ssCtrl}), "Save", "Save (Ctrl+S)"},
      {false, plat::ShortCut('S', {plat::ssCtrl}), "Save", "Save"},
      {true, plat::scNone, "Save", "Save"},
      {true, plat::ShortCut('S', {plat::ssCtrl}), "", ""},
  };
  TTestZolControl* c = New<TTestZolControl>("Btn", WebForm);
  plat::TAction* a = NewAction("Act");
  c->SetAction(a);
  auto* link = plat::ObjectAs<zol::TZolControlActionLink>(c->ActionLink());
  ASSERT_NE(link, nullptr);
  for (const auto& k : cases) {
    app->HintShortCuts = k.ShortCuts;
    a->SetShortCut(k.Key);
    String hint = k.Hint;
    EXPECT_TRUE(link->DoShowHint(hint));
    EXPECT_EQ(hint, k.Expected) << k.Hint << " " << k.ShortCuts;
  }
  app->HintShortCuts = saved;
  if (ownApp)
    plat::DoneApplication();
}

TEST_F(ControlActionsTest, ARenderedControlWithAnActionListensForClicks) {
  TActionControl* c = Control();
  plat::TAction* a = NewAction("Act");
  c->SetAction(a);
  Take("action");
  // Setting and then clearing the control's own handler must send nothing, because the action
  // keeps the click listener in place.
  c->SetOnClick(c->OwnHandler());
  c->SetOnClick(nullptr);
  EXPECT_EQ(Take("own handler cleared"), "") << "the action still needs the click listener";
}

} // namespace controltest
