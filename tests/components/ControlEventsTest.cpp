// Browser events into controls and components, sent as the browser sends them through the
// session's event road; the standard listeners that handler assignments switch; the decoding of
// mouse, resize and move parameters.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

#include <functional>

namespace controltest {

using Lines = std::vector<String>;

namespace {

// A web form that writes down the posted values it is given.
class TPostWebForm : public TControlTestWebForm {
  PLAT_CLASS(TPostWebForm, TControlTestWebForm)
public:
  // Logs each posted value string; "stop" marks the session's current event as handled, and "free"
  // frees Victim and sets it to null.
  void AssignFieldValues(const String& Values, plat::TStrings*) override {
    Log().push_back("posted " + Values);
    if (Values == "stop")
      zol::ZolWebSession()->LastEventRec().Handled = true;
    if (Values == "free")
      plat::FreeAndNil(Victim);
  }
  plat::TComponent* Victim = nullptr; // freed by the value "free"
};

PLAT_IMPLEMENT_CLASS(TPostWebForm, TControlTestWebForm)

} // namespace

// A control whose handlers write down what they get.
class TEventControl : public TTestZolControl {
  PLAT_CLASS(TEventControl, TTestZolControl)
public:
  using zol::TZolControl::FHasCustomClicks;
  void Click(plat::TObject*) { Log().push_back("click"); }
  void DblClick(plat::TObject*) { Log().push_back("dblclick"); }
  void Enter(plat::TObject*) { Log().push_back("enter"); }
  void Leave(plat::TObject*) { Log().push_back("leave"); }
  // Logs the button as its number with X and Y, so the parameter test can read how the query was
  // decoded.
  void Mouse(plat::TObject*, plat::TMouseButton B, plat::TShiftState, int X, int Y) {
    Log().push_back("mouse " + std::to_string(int(B)) + " " + std::to_string(X) + " " + std::to_string(Y));
  }
  void Move(plat::TObject*, plat::TShiftState, int, int) { Log().push_back("move"); }
  // Logs the size passed in, the size the control has while the handler runs and whether the
  // call-back flag is still on: the resize test reads the old size from the first and the new from
  // the second.
  void Resized(plat::TObject*, int W, int H) {
    Log().push_back("resize from " + std::to_string(W) + "x" + std::to_string(H) + " to " +
                    std::to_string(Width()) + "x" + std::to_string(Height()) +
                    (SizeCallBack() ? " call-back" : ""));
  }
  // Logs the place passed in and whether the call-back flag is still on.
  void Dragged(plat::TObject*, int L, int T) {
    Log().push_back("drag " + std::to_string(L) + "," + std::to_string(T) +
                    (SizeCallBack() ? " call-back" : ""));
  }
  // Keeps the parameter object it was given and its "v" value, then runs OnAny so a test can look
  // at the session's record while the event is in progress.
  void Any(plat::TObject*, const String& Name, zol::TZolStrings* Params) {
    Log().push_back("ajax " + Name);
    SeenParams = Params;
    SeenValue = Params ? Params->GetParam("v")->AsString() : String();
    if (OnAny)
      OnAny();
  }
  plat::TNotifyEvent ClickHandler() { return plat::TNotifyEvent(this, &TEventControl::Click); }
  zol::TZolAjaxEvent AnyHandler() { return zol::TZolAjaxEvent(this, &TEventControl::Any); }

  // Throws before any change when RaiseOnBounds is set, to test what a refused browser resize or
  // move leaves behind.
  void SetBounds(int L, int T, int W, int H) override {
    if (RaiseOnBounds)
      throw plat::Exception("bounds refused");
    inherited::SetBounds(L, T, W, H);
  }

  bool RaiseOnBounds = false;
  zol::TZolStrings* SeenParams = nullptr;
  String SeenValue;
  std::function<void()> OnAny;
};

PLAT_IMPLEMENT_CLASS(TEventControl, TTestZolControl)

// A component whose event handler writes down what it gets.
class TEventComponent : public zol::TZolComponent {
  PLAT_CLASS(TEventComponent, zol::TZolComponent)
public:
  void Any(plat::TObject*, const String& Name, zol::TZolStrings*) { Log().push_back("component " + Name); }
  using zol::TZolComponent::HandleEventIntercept;
};

PLAT_IMPLEMENT_CLASS(TEventComponent, zol::TZolComponent)

class ControlEventsTest : public ControlTest {
protected:
  // A form whose web form writes down posted values; the controls of the test go on it.
  void UsePostingForm() {
    auto* form = plat::NewComponent<TControlTestForm>(Root);
    form->SetName("PostForm");
    auto* webForm = plat::NewComponent<TPostWebForm>(form);
    webForm->SetName("WebForm");
    form->WebForm = webForm;
    Form = form;
    WebForm = webForm;
    Take("posting form");
  }
  TEventControl* Rendered(const String& Name = "Btn") {
    // Made, marked rendered, then output and log emptied, so a test sees only what follows.
    auto* c = New<TEventControl>(Name, WebForm);
    c->MarkRendered();
    Take("made " + Name);
    Log().clear();
    return c;
  }
  // The browser's event request for the main object of C, through the session's event road.
  void Send(zol::TZolControl* C, const String& Event, const String& Extra = String()) {
    PostEvent(C->GetThisJSName(), Event, Extra);
  }
  // The response with the control's browser name as "#".
  String Named(const String& Label, zol::TZolControl* C) {
    return plat::StringReplace(Take(Label), C->GetThisJSName(), "#", {plat::TReplaceFlag::rfReplaceAll});
  }
};

// ---- the entry of an event

TEST_F(ControlEventsTest, AnEventReachesItsHandlersThroughTheSessionAndFillsTheRecord) {
  TEventControl* c = Rendered();
  c->SetOnClick(c->ClickHandler());
  c->SetOnAjaxEvent(c->AnyHandler());
  Take("listener");
  zol::TZolEventRecord& rec = ZolSession()->EventRec;
  // Checked from inside the handler: while the event runs the record is valid, not handled, and
  // names the event, the control and its main browser object.
  c->OnAny = [&] {
    EXPECT_TRUE(rec.Valid);
    EXPECT_FALSE(rec.Handled);
    EXPECT_EQ(rec.EventName, "click");
    EXPECT_EQ(rec.Control.Get(), c);
    EXPECT_EQ(rec.Obj.Get(), c->GetJSComponent());
  };
  Send(c, "click", "v=1");
  EXPECT_EQ(Log(), (Lines{"click", "ajax click"}));
  // After the event the record is no longer valid, and the handler saw the session's own parameter
  // object, not a copy.
  EXPECT_FALSE(rec.Valid);
  EXPECT_EQ(c->SeenParams, session->QParams());
  EXPECT_EQ(c->SeenValue, "1");
}

TEST_F(ControlEventsTest, TheDummyEventReachesNothingAndLeavesTheRecord) {
  UsePostingForm();
  TEventControl* c = Rendered();
  c->SetOnClick(c->ClickHandler());
  c->SetOnAjaxEvent(c->AnyHandler());
  Take("listener");
  zol::TZolEventRecord& rec = ZolSession()->EventRec;
  rec.EventName = "before";
  for (const char* name : {"_dummy_", "_DUMMY_"}) {
    // Neither spelling of the dummy name reaches a handler or applies the posted values, and the
    // record keeps the event name set before it.
    Send(c, name, "_fp_=x");
    EXPECT_EQ(Log(), Lines{}) << name;
    EXPECT_EQ(rec.EventName, "before");
    EXPECT_FALSE(rec.Control);
  }
}

TEST_F(ControlEventsTest, ADisabledControlTakesOnlyDataEventsButItsPostedValuesAreApplied) {
  UsePostingForm();
  // A disabled control drops click and loaded but still takes data and LOAD; in every row the
  // posted values are applied first.
  struct Case {
    bool Enabled;
    const char* Event;
    Lines Expected;
  } const cases[] = {
      {true, "click", {"posted a1", "ajax click"}},
      {false, "click", {"posted a1"}},
      {false, "data", {"posted a1", "ajax data"}},
      {false, "LOAD", {"posted a1", "ajax LOAD"}},
      {false, "loaded", {"posted a1"}},
  };
  TEventControl* c = Rendered();
  c->SetOnAjaxEvent(c->AnyHandler());
  for (const auto& k : cases) {
    c->SetEnabled(k.Enabled);
    Take("state");
    Log().clear();
    Send(c, k.Event, "_fp_=a1");
    EXPECT_EQ(Log(), k.Expected) << k.Event << (k.Enabled ? " enabled" : " disabled");
  }
  Log().clear();
  // Without _fp_ no posted values are applied at all.
  Send(c, "data", "");
  EXPECT_EQ(Log(), Lines{"ajax data"}) << "no posted values, no step";
}

TEST_F(ControlEventsTest, PostedValuesComeBeforeTheHandlersAndAHandledEventGoesNoFurther) {
  UsePostingForm();
  TEventControl* c = Rendered();
  c->SetOnClick(c->ClickHandler());
  c->SetOnAjaxEvent(c->AnyHandler());
  Take("listener");
  Send(c, "click", "_fp_=f");
  EXPECT_EQ(Log(), (Lines{"posted f", "click", "ajax click"}));
  // Applying the values dealt with the event already.
  Log().clear();
  Send(c, "click", "_fp_=stop");
  // No handler runs once the posted value marks the event handled, and the record is left invalid.
  EXPECT_EQ(Log(), Lines{"posted stop"});
  EXPECT_FALSE(ZolSession()->EventRec.Valid);
  // The next event starts unhandled.
  Log().clear();
  Send(c, "click", "");
  EXPECT_EQ(Log(), (Lines{"click", "ajax click"}));
}

TEST_F(ControlEventsTest, AHandlerMayFreeItsControl) {
  TEventControl* c = Rendered();
  c->SetOnAjaxEvent(c->AnyHandler());
  // A handler object that frees the control it is attached to from inside its click handler.
  struct TFreeing : plat::TObject {
    TEventControl* Victim = nullptr;
    void Run(plat::TObject*) {
      Log().push_back("freeing");
      Victim->Free();
    }
  };
  TFreeing freeing;
  freeing.Victim = c;
  c->SetOnClick(plat::TNotifyEvent(&freeing, &TFreeing::Run));
  Take("listener");
  const String name = c->GetThisJSName();
  Send(c, "click", "");
  // The control leaves the web form and ends inside the handler, and the Ajax handler is not run
  // after it; the record is left invalid with no control but keeps the event name.
  EXPECT_EQ(Log(), (Lines{"freeing", "WebForm removes Btn", "end Btn"}));
  zol::TZolEventRecord& rec = ZolSession()->EventRec;
  EXPECT_FALSE(rec.Valid);
  EXPECT_EQ(rec.Control.Get(), nullptr);
  EXPECT_EQ(rec.EventName, "click");
}

TEST_F(ControlEventsTest, AValueChangeMayFreeTheControlTheEventIsFor) {
  UsePostingForm();
  auto* form = static_cast<TPostWebForm*>(WebForm);
  TEventControl* c = Rendered();
  c->SetOnClick(c->ClickHandler());
  Take("listener");
  form->Victim = c;
  Send(c, "click", "_fp_=free");
  // The control is freed while values are applied, before the handlers; the record ends invalid
  // with its control reference cleared.
  EXPECT_EQ(Log(), (Lines{"posted free", "WebForm removes Btn", "end Btn"})) << "no handler runs";
  EXPECT_FALSE(ZolSession()->EventRec.Valid);
  EXPECT_EQ(ZolSession()->EventRec.Control.Get(), nullptr);
}

TEST_F(ControlEventsTest, InSynchronousModeHandlersReadACopyOfTheParameters) {
  TEventControl* c = Rendered();
  c->SetOnAjaxEvent(c->AnyHandler());
  // With Sync off the handler gets the session's parameter object itself; with it on, a different
  // object holding the same values.
  for (const bool sync : {false, true}) {
    ZolSession()->Sync = sync;
    c->SeenParams = nullptr;
    Send(c, "blur", "v=seven");
    EXPECT_EQ(c->SeenValue, "seven") << sync;
    if (sync)
      EXPECT_NE(c->SeenParams, session->QParams());
    else
      EXPECT_EQ(c->SeenParams, session->QParams());
  }
}

TEST_F(ControlEventsTest, AComponentAppliesPostedValuesAndRunsItsHandlerWithoutAnEnabledTest) {
  UsePostingForm();
  // The component is not a control: its handler runs even for the dummy name, after the posted
  // values, HandleEventIntercept returns false and the session's record stays empty.
  auto* comp = New<TEventComponent>("Timer");
  comp->SetOnEventHandler(zol::TZolAjaxEvent(comp, &TEventComponent::Any));
  zol::TExtObject* obj = NewProxy();
  NextRequest(true, "_fp_=z");
  EXPECT_FALSE(comp->HandleEventIntercept(obj, "_dummy_"));
  EXPECT_EQ(Log(), (Lines{"posted z", "component _dummy_"}));
  EXPECT_FALSE(ZolSession()->EventRec.Valid);
  EXPECT_EQ(ZolSession()->EventRec.EventName, "");
}

TEST_F(ControlEventsTest, ListenersSendTheWebFormsParametersOrTheSessionId) {
  TEventControl* c = Rendered();
  const String container = WebForm->GetContainer()->JSName();
  // A control or component under the form sends _gv_ with the web form's container; a component
  // made under Root sends the session id instead.
  EXPECT_EQ(c->JSAjaxAuxParams("click", nullptr), "_gv_(" + container + ")");
  auto* comp = New<TEventComponent>("Timer");
  EXPECT_EQ(comp->JSAjaxAuxParams("tick", nullptr), "_gv_(" + container + ")");
  auto* loose = plat::NewComponent<TEventComponent>(Root);
  EXPECT_EQ(loose->JSAjaxAuxParams("tick", nullptr), "\"&\"+_S_ID");
  Take("nothing written");
}

// ---- the standard listeners

TEST_F(ControlEventsTest, AssigningAHandlerAfterTheFirstRenderAddsItsListenerAndClearingRemovesIt) {
  struct Case {
    const char* Label;
    std::function<void(TEventControl*, bool)> Assign;
    const char* Params; // the listener's parameters, "#" the control
    const char* Event;
  };
  // Each row assigns a handler, checks the listener function and its .on statement, checks that a
  // repeat assignment writes nothing, that clearing writes .un, and that assigning again writes
  // .on once more.
  const Case cases[] = {
      {"click", [](TEventControl* c, bool on) { c->SetOnClick(on ? c->ClickHandler() : nullptr); },
       "(P0){return Ext.xR(\"this=\"+P0.nm", "click"},
      {"double click",
       [](TEventControl* c, bool on) {
         c->SetOnDblClick(on ? plat::TNotifyEvent(c, &TEventControl::DblClick) : nullptr);
       },
       "(P0){return Ext.xR(\"this=\"+P0.nm", "dblclick"},
      {"mouse down",
       [](TEventControl* c, bool on) {
         c->SetOnMouseDown(on ? plat::TMouseEvent(c, &TEventControl::Mouse) : nullptr);
       },
       "(P0,P1,P2,P3){return Ext.xR(\"This=\"+P0.nm+\"&X=\"+P1+\"&Y=\"+P2+\"&B=\"+P3", "mousedown"},
      {"mouse up",
       [](TEventControl* c, bool on) {
         c->SetOnMouseUp(on ? plat::TMouseEvent(c, &TEventControl::Mouse) : nullptr);
       },
       "(P0,P1,P2,P3){return Ext.xR(\"this=\"+P0.nm+\"&X=\"+P1+\"&Y=\"+P2+\"&B=\"+P3", "mouseup"},
      {"mouse enter",
       [](TEventControl* c, bool on) {
         c->SetOnMouseEnter(on ? plat::TNotifyEvent(c, &TEventControl::Enter) : nullptr);
       },
       "(P0){return Ext.xR(\"this=\"+P0.nm", "mouseover"},
      {"mouse leave",
       [](TEventControl* c, bool on) {
         c->SetOnMouseLeave(on ? plat::TNotifyEvent(c, &TEventControl::Leave) : nullptr);
       },
       "(P0){return Ext.xR(\"this=\"+P0.nm", "mouseout"},
      {"resize",
       [](TEventControl* c, bool on) {
         c->SetOnResize(on ? zol::TZolResizeEvent(c, &TEventControl::Resized) : nullptr);
       },
       "(P0,P1,P2){return Ext.xR(\"this=\"+P0.nm+\"&w=\"+P1+\"&h=\"+P2", "resize"},
      {"end of drag",
       [](TEventControl* c, bool on) {
         c->SetOnEndDrag(on ? zol::TZolEndDragEvent(c, &TEventControl::Dragged) : nullptr);
       },
       "(P0,P1,P2){return Ext.xR(\"this=\"+P0.nm+\"&x=\"+P1+\"&y=\"+P2", "enddrag"},
  };
  String formName = WebForm->GetContainer()->JSName();
  std::erase(formName, '\4');
  for (const auto& k : cases) {
    // A new control per row, named C0, C1 and so on from the row's index.
    TEventControl* c = Rendered(String("C") + std::to_string(&k - cases));
    k.Assign(c, true);
    const String on = Named(String(k.Label) + " on", c);
    // The listener calls Ext.xR with the query built from its parameters and the form's values,
    // then the control as "#" and the event name.
    const String function =
        String("=(function") + k.Params + "+\"\"+_gv_(" + formName + "),#,\"" + k.Event + "\");});";
    EXPECT_NE(on.find(function), String::npos) << k.Label << ": " << on;
    EXPECT_NE(on.find(String("#.on(\"") + k.Event + "\","), String::npos) << k.Label << ": " << on;
    k.Assign(c, true);
    EXPECT_EQ(Take(String(k.Label) + " again"), "") << k.Label;
    k.Assign(c, false);
    const String off = Named(String(k.Label) + " off", c);
    EXPECT_NE(off.find(String("#.un(\"") + k.Event + "\","), String::npos) << k.Label << ": " << off;
    k.Assign(c, true);
    EXPECT_NE(Named(String(k.Label) + " on again", c).find(String("#.on(\"") + k.Event + "\","), String::npos)
        << k.Label;
  }
}

TEST_F(ControlEventsTest, SomeAssignmentsWriteNoListener) {
  struct Case {
    const char* Label;
    bool Rendered;
    bool CustomClicks;
    std::function<void(TEventControl*)> Assign;
  };
  // Mouse move, clicks on a control with its own click handling, and any assignment before the
  // first render write no listener.
  const Case cases[] = {
      {"mouse move", true, false,
       [](TEventControl* c) { c->SetOnMouseMove(plat::TMouseMoveEvent(c, &TEventControl::Move)); }},
      {"custom click", true, true, [](TEventControl* c) { c->SetOnClick(c->ClickHandler()); }},
      {"custom double click", true, true,
       [](TEventControl* c) { c->SetOnDblClick(plat::TNotifyEvent(c, &TEventControl::DblClick)); }},
      {"before the first render", false, false, [](TEventControl* c) { c->SetOnClick(c->ClickHandler()); }},
  };
  for (const auto& k : cases) {
    auto* c = New<TEventControl>(String("C") + std::to_string(&k - cases), WebForm);
    if (k.Rendered)
      c->MarkRendered();
    c->FHasCustomClicks = k.CustomClicks;
    Take("made");
    k.Assign(c);
    EXPECT_EQ(Take(k.Label), "") << k.Label;
  }
}

TEST_F(ControlEventsTest, SetOnClickAlsoSetsThePlatformsClick) {
  TEventControl* c = Rendered();
  c->SetOnClick(c->ClickHandler());
  // SetOnClick sets the platform's OnClick to the same handler, and clearing it leaves OnClick
  // unassigned.
  EXPECT_TRUE(c->OnClick == c->ClickHandler());
  EXPECT_TRUE(c->GetOnClick() == c->ClickHandler());
  c->SetOnClick(nullptr);
  EXPECT_FALSE(c->OnClick.Assigned());
}

// ---- parameters of the mouse, resize and move handlers

TEST_F(ControlEventsTest, MouseParametersReadAsZeroWhenMissingOrGarbled) {
  // Traced: B 0 gives button 0, B 2 gives 1 and B 1 gives 2; an unknown B such as 9 gives 0; a
  // missing or unreadable X or Y gives 0, "7.9" reads as 7 and "-5" stays -5.
  struct Case {
    const char* Query;
    const char* Expected; // button, X, Y
  } const cases[] = {
      {"X=10&Y=20&B=0", "mouse 0 10 20"}, {"X=10&Y=20&B=2", "mouse 1 10 20"},
      {"X=1&Y=2&B=1", "mouse 2 1 2"},     {"", "mouse 0 0 0"},
      {"X=abc&Y=&B=zz", "mouse 0 0 0"},   {"X=-5&Y=7.9&B=9", "mouse 0 -5 7"},
  };
  TEventControl* c = Rendered();
  c->SetOnMouseDown(plat::TMouseEvent(c, &TEventControl::Mouse));
  c->SetOnMouseUp(plat::TMouseEvent(c, &TEventControl::Mouse));
  Take("listeners");
  for (const auto& k : cases)
    for (const char* event : {"mousedown", "mouseup"}) {
      Log().clear();
      Send(c, event, k.Query);
      EXPECT_EQ(Log(), Lines{k.Expected}) << event << " " << k.Query;
    }
}

TEST_F(ControlEventsTest, ABrowserResizeIsTakenWithoutEchoAndOnResizeGetsTheOldSize) {
  // Width and height are read separately, and a missing, unreadable, overflowing, hex or exponent
  // value keeps the current side: "w=250.7&h=" gives 250x40, a negative value gives 0, and
  // 2147483648 keeps 120.
  struct Case {
    const char* Query;
    const char* Expected;
  } const cases[] = {
      {"w=300&h=200", "resize from 120x40 to 300x200"},
      {"", "resize from 120x40 to 120x40"},
      {"w=abc&h=9999999999", "resize from 120x40 to 120x40"},
      {"w=-20&h=-1", "resize from 120x40 to 0x0"},
      {"w=0x10&h=1e3", "resize from 120x40 to 120x40"},
      {"w=250.7&h=", "resize from 120x40 to 250x40"},
      {"w=1-2&h=Infinity", "resize from 120x40 to 120x40"},
      {"w=2147483648&h=-2147483649", "resize from 120x40 to 120x40"},
  };
  TEventControl* c = Rendered();
  c->SetOnResize(zol::TZolResizeEvent(c, &TEventControl::Resized));
  Take("listener");
  for (const auto& k : cases) {
    c->SetBounds(5, 6, 120, 40);
    Take("reset");
    Log().clear();
    Send(c, "resize", k.Query);
    EXPECT_EQ(Log(), Lines{k.Expected}) << k.Query;
    // The position stays 5,6, the flag is off again and the new size is not sent back.
    EXPECT_EQ(c->Left(), 5);
    EXPECT_EQ(c->Top(), 6);
    EXPECT_FALSE(c->SizeCallBack());
    EXPECT_EQ(Take("after"), "") << "the browser's size is not sent back: " << k.Query;
  }
}

TEST_F(ControlEventsTest, AMoveIsTakenWithoutEchoAndOnEndDragGetsTheNewPlace) {
  // Each coordinate is read on its own: an unreadable y keeps 6, a missing pair keeps 5,6 and an x
  // too big for an int keeps 5.
  struct Case {
    const char* Query;
    const char* Expected;
  } const cases[] = {
      {"x=30&y=40", "drag 30,40"},
      {"x=-30&y=abc", "drag -30,6"},
      {"", "drag 5,6"},
      {"x=99999999999&y=7", "drag 5,7"},
  };
  TEventControl* c = Rendered();
  c->SetOnEndDrag(zol::TZolEndDragEvent(c, &TEventControl::Dragged));
  Take("listener");
  for (const auto& k : cases) {
    c->SetBounds(5, 6, 120, 40);
    Take("reset");
    Log().clear();
    Send(c, "enddrag", k.Query);
    EXPECT_EQ(Log(), Lines{k.Expected}) << k.Query;
    EXPECT_EQ(c->Width(), 120);
    EXPECT_FALSE(c->SizeCallBack());
    EXPECT_EQ(Take("after"), "") << k.Query;
  }
}

// A form resource sets the handler while the control is still loading: its setter cannot write
// the listener then, so the first render must.
TEST_F(ControlEventsTest, AnEndDragHandlerSetBeforeTheFirstRenderGetsItsListenerThere) {
  auto* c = New<TEventControl>("Btn", WebForm);
  ASSERT_TRUE(c->GetIsLoading());
  c->SetOnEndDrag(zol::TZolEndDragEvent(c, &TEventControl::Dragged));
  EXPECT_EQ(plat::ContainsStr(Take("while loading"), "enddrag"), false);
  // The load and render phases are run by hand in this order through the notify interface; the
  // first render then writes the enddrag listener without making the control draggable.
  zol::IZolCoreNotify* phases = c;
  phases->DoBeforeLoadCompleted();
  phases->DoBeforeRender();
  phases->DoLoadCompleted(true);
  phases->DoRenderCompleted();
  phases->DoAfterLoadCompleted(false);
  phases->DoFinalLoadCompleted(false);
  const String created = Named("first render", c);
  EXPECT_NE(created.find("#.on(\"enddrag\","), String::npos) << created;
  EXPECT_EQ(created.find("draggable"), String::npos) << "no dragging was asked for: " << created;

  c->SetBounds(5, 6, 120, 40);
  Take("placed");
  Log().clear();
  Send(c, "enddrag", "x=30&y=40");
  EXPECT_EQ(Log(), Lines{"drag 30,40"});
}

TEST_F(ControlEventsTest, TheSizeCallBackFlagIsClearedWhenTheBoundsChangeRaises) {
  TEventControl* c = Rendered();
  c->SetOnResize(zol::TZolResizeEvent(c, &TEventControl::Resized));
  c->SetOnEndDrag(zol::TZolEndDragEvent(c, &TEventControl::Dragged));
  Take("listeners");
  c->RaiseOnBounds = true;
  for (const char* event : {"resize", "enddrag"}) {
    // Both events reach the throwing SetBounds: the refusal surfaces from Send, the call-back flag
    // is cleared anyway, and no handler runs.
    EXPECT_EQ(zoltest::ErrorOf([&] { Send(c, event, "w=1&h=2&x=3&y=4"); }), "bounds refused") << event;
    EXPECT_FALSE(c->SizeCallBack()) << event;
    EXPECT_EQ(Log(), Lines{}) << "no handler after a refused change: " << event;
  }
}

TEST_F(ControlEventsTest, ClickDoubleClickEnterAndLeaveReachTheirHandlers) {
  TEventControl* c = Rendered();
  c->SetOnClick(c->ClickHandler());
  c->SetOnDblClick(plat::TNotifyEvent(c, &TEventControl::DblClick));
  c->SetOnMouseEnter(plat::TNotifyEvent(c, &TEventControl::Enter));
  c->SetOnMouseLeave(plat::TNotifyEvent(c, &TEventControl::Leave));
  Take("listeners");
  for (const char* event : {"click", "dblclick", "mouseover", "mouseout"})
    Send(c, event, "");
  // Each browser event name reaches its own handler: mouseover goes to enter and mouseout to
  // leave.
  EXPECT_EQ(Log(), (Lines{"click", "dblclick", "enter", "leave"}));
}

} // namespace controltest
