// The render phases of controls and components: the registration and client-event statements,
// the configuration of the first render in its order, phases that run once, and the per-request
// steps afterwards.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "components/zolGUIFont.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <functional>

namespace controltest {

namespace {

using zol::TExtObject;

// Text with every "#" replaced by the browser name of Obj and every "$" by that of Sub.
String Named(const String& Text, TExtObject* Obj, TExtObject* Sub = nullptr) {
  // A null object maps to an empty string, so a "$" left in text with no Sub simply disappears.
  // Every zol::IdentDelim character is erased from the browser name before it is substituted.
  auto bare = [](TExtObject* O) {
    String n = O ? O->JSName() : String();
    std::erase(n, zol::IdentDelim);
    return n;
  };
  // rfReplaceAll is needed because one creation text holds the name several times. For example,
  // "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";" has four "#" that must all change.
  String out = plat::StringReplace(Text, "#", bare(Obj), {plat::TReplaceFlag::rfReplaceAll});
  return plat::StringReplace(out, "$", bare(Sub), {plat::TReplaceFlag::rfReplaceAll});
}

// The layout settings of a control, writing down when they are applied.
class TLogLayoutConfig : public zol::TZolLayoutConfig {
  PLAT_CLASS(TLogLayoutConfig, zol::TZolLayoutConfig)
public:
  // Neither hook calls the inherited code. Layout is only recorded, in the position where ApplyTo
  // and ApplyToContainer fall among the other logged steps.
  void ApplyTo(plat::TControl*, TExtObject*) override { Log().push_back("ApplyTo"); }
  void ApplyToContainer(plat::TControl*, TExtObject*) override { Log().push_back("ApplyToContainer"); }
};

// Dragging settings with a fixed configuration text.
class TFixedDraggable : public zol::TZolDraggable {
  PLAT_CLASS(TFixedDraggable, zol::TZolDraggable)
public:
  String AttribsToStr() override { return Attribs; }
  String Attribs;
};

PLAT_IMPLEMENT_CLASS(TLogLayoutConfig, zol::TZolLayoutConfig)
PLAT_IMPLEMENT_CLASS(TFixedDraggable, zol::TZolDraggable)

// A control whose steps owned elsewhere (styles, layout, state, events) write down that they ran,
// with switches for every first-render setting.
class TRenderControl : public TTestZolControl {
  PLAT_CLASS(TRenderControl, TTestZolControl)
public:
  // This must run after inherited::Create, which sets up FLayoutConfig. The object it made is
  // freed, and a TLogLayoutConfig owned by this control takes its place, so the first render logs
  // ApplyTo and ApplyToContainer.
  void Create(plat::TComponent* AOwner) override {
    inherited::Create(AOwner);
    plat::FreeAndNil(FLayoutConfig);
    FLayoutConfig = plat::NewObject<TLogLayoutConfig>(static_cast<plat::TControl*>(this));
  }
  void SetFloating(bool V) { FFloating = V; }
  // A priority of 0 is written as alwaysOnTop:true, and a priority of 5 as alwaysOnTop:5, as the
  // first-render cases expect.
  void SetAlwaysOnTop(bool V, int32_t Priority) {
    FAlwaysOnTop = V;
    FAlwaysOnTopPriority = Priority;
  }
  // The new settings are created before the old ones are freed, and FDraggable is never left
  // pointing at freed memory. The text goes into the creation verbatim: "{delegate:1}" becomes
  // draggable:{delegate:1}.
  void SetDraggableText(const String& Text) {
    auto* d = plat::NewObject<TFixedDraggable>(static_cast<plat::TControl*>(this));
    d->Attribs = Text;
    plat::FreeAndNil(FDraggable);
    FDraggable = d;
  }
  // Without dragging settings this is false rather than a null dereference.
  bool DraggableSent() const { return FDraggable && FDraggable->Sent(); }
  void SetShowAnimation(const String& V) { FShowAnimation = V; }
  void MarkCursorChanged() { FCursorChanged = true; }
  void MarkFontChanged() { FFontChanged = true; }
  void SetApplyStyleToField(bool V) { FApplyStyleToField = V; }
  // The handlers do nothing; only assigning them matters, because an assigned event is what makes
  // the render ask the matching InternalSetOn hook.
  void Handler(plat::TObject*) {}
  void MouseHandler(plat::TObject*, plat::TMouseButton, plat::TShiftState, int, int) {}
  void ResizeHandler(plat::TObject*, int, int) {}
  void DragHandler(plat::TObject*, int, int) {}
  plat::TNotifyEvent AHandler() { return plat::TNotifyEvent(this, &TRenderControl::Handler); }

  // GetBorderStyleAttribs returns this. A non-empty value adds border:false to the creation and a
  // border style, which goes on the field when ApplyStyleToField is set.
  String Border;
  bool RTL = false;
  bool ImplicitRTL = false;
  // HasAction returns this. When it is true, the first render asks InternalSetOnClick even without
  // an OnClick handler.
  bool Action = false;
  // Under a session with Borderless set, this option makes the creation carry border:true.
  void NeedBorder() { FControlOptions.Include(zol::zoBorderNeeded); }

protected:
  // These overrides log their name and skip the inherited code. The tests therefore see which
  // steps run, and in what order, without their browser output.
  void UpdateActions() override { Log().push_back("UpdateActions"); }
  void CheckAlignTasks() override { Log().push_back("CheckAlignTasks"); }
  void CheckSizeTasks() override { Log().push_back("CheckSizeTasks"); }
  void UpdateState() override { Log().push_back("UpdateState"); }
  void InitMask() override { Log().push_back("InitMask"); }
  void BeforeRender() override { Log().push_back("BeforeRender"); }
  bool HasAction() override { return Action; }
  void InternalSetOnClick(bool) override { Log().push_back("OnClick"); }
  void InternalSetOnDblClick(bool) override { Log().push_back("OnDblClick"); }
  void InternalSetOnMouseDown(bool) override { Log().push_back("OnMouseDown"); }
  void InternalSetOnMouseUp(bool) override { Log().push_back("OnMouseUp"); }
  void InternalSetOnResize(bool) override { Log().push_back("OnResize"); }
  void InternalSetOnEndDrag(bool) override { Log().push_back("OnEndDrag"); }
  // The inherited call is kept so the tab index still reaches the response. Index 3 gives
  // tabIndex:3 in the creation and "#.addToTab(30);" after the registration.
  void SetJSTabIndex() override {
    Log().push_back("SetJSTabIndex");
    inherited::SetJSTabIndex();
  }
  void ApplyStyles() override { Log().push_back("ApplyStyles"); }
  void ApplyFont() override { Log().push_back("ApplyFont"); }
  // The cursor is logged as its number, so the per-request test expects "SetJSCursor 0".
  void SetJSCursor(plat::TCursor C) override { Log().push_back("SetJSCursor " + std::to_string(C)); }
  String GetBorderStyleAttribs() override { return Border; }
  void ApplyIconCls(bool Force) override { Log().push_back(Force ? "ApplyIconCls force" : "ApplyIconCls"); }
  bool GetRTL() override { return RTL; }
  bool GetImplicitRTL() override { return ImplicitRTL; }
  void AddStyle(const String& N, const String& V, TExtObject*) override {
    Log().push_back("AddStyle " + N + " " + V);
  }
  void AddFieldStyle(const String& N, const String& V, TExtObject*) override {
    Log().push_back("AddFieldStyle " + N + " " + V);
  }
  using TTestZolControl::SetDomProperty;
  void SetDomProperty(const String& N, const plat::TVarRec& V, TExtObject*) override {
    // Only VString is read, so the log holds the value as text, for example "SetDomProperty title
    // Tip" for a shown hint.
    Log().push_back("SetDomProperty " + N + " " + V.VString);
  }
  void SetDomStyleCSSProperty(const String& N, const plat::TVarRec& V, TExtObject*,
                              const String& Sel) override {
    // The selector is logged too, so a field border shows up as ".x-form-text-wrap" and
    // ".x-form-trigger-wrap" entries.
    Log().push_back("SetDomStyleCSSProperty " + N + " " + V.VString + " " + Sel);
  }
};

PLAT_IMPLEMENT_CLASS(TRenderControl, TTestZolControl)

// A component with a main browser object of its own.
class TRenderComponent : public zol::TZolComponent {
  PLAT_CLASS(TRenderComponent, zol::TZolComponent)
protected:
  // Each Ajax notification hook only logs its name, so the component test can count how often each
  // one runs per request.
  void NotifyAjax() override { Log().push_back("NotifyAjax"); }
  void AfterNotifyAjax() override { Log().push_back("AfterNotifyAjax"); }
  void FinalNotifyAjax() override { Log().push_back("FinalNotifyAjax"); }
  void BeforeNotifyAjax() override { Log().push_back("BeforeNotifyAjax"); }
  void InitMask() override { Log().push_back("InitMask"); }
};

PLAT_IMPLEMENT_CLASS(TRenderComponent, zol::TZolComponent)

using Lines = std::vector<String>;

class ControlRenderTest : public ControlTest {
protected:
  // The phases as the web form runs them: NoAjaxLoad at the form's first render; NoAjaxAfter
  // only as a repeated walk would.
  static void RunPhases(zol::IZolCoreNotify* C, bool NoAjaxLoad, bool NoAjaxAfter = false) {
    // The order matters: a DoLoadCompleted given before DoBeforeLoadCompleted leaves the control
    // still loading, as the phase test checks.
    C->DoBeforeLoadCompleted();
    C->DoBeforeRender();
    C->DoLoadCompleted(NoAjaxLoad);
    C->DoRenderCompleted();
    C->DoAfterLoadCompleted(NoAjaxAfter);
    C->DoFinalLoadCompleted(NoAjaxAfter);
  }
  // RenderFirst passes NoAjaxLoad as true for the form's first render. RenderRequest passes false,
  // which is the per-request road.
  static void RenderFirst(zol::IZolCoreNotify* C) { RunPhases(C, true); }
  static void RenderRequest(zol::IZolCoreNotify* C) { RunPhases(C, false); }
  TExtObject* AddSubObject(zol::TZolControl* C, const String& Key) {
    // The class must be registered under the key before JSCreateControl, which writes "$=new
    // Ext.Component(...)" for the sub-object.
    C->GetJSObjects()->SetJSClasses(Key, "Ext.Component");
    TExtObject* obj = C->GetJSObjects()->JSCreateControl(Key);
    return obj;
  }
};

} // namespace

// ---- registration and client events

TEST_F(ControlRenderTest, RegistrationAndClientEventStatementsFollowTheCreationOfTheirObjects) {
  struct Case {
    const char* Label;
    const char* Name;
    Lines ZolEvents;
    Lines ExtEvents;
    bool Enabled;
    bool SubObject;
    // The cases cover these rules. An empty event line is skipped, and event keys are lower-cased
    // without "On": OnShow and onHide become "show" and "hide". A prefix naming no object stays as
    // the sub-object argument. beforeInit enters the creation as beforeinit. afterCreate becomes
    // the last argument of the registration.
    String Expected; // # the main object, $ the sub-object "btn"
  };
  const String create = "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";";
  const String createSub = " $=new Ext.Component({id:\"$_id\"});$.nm=\"$\";";
  const Case cases[] = {
      {"plain", "Btn", {}, {}, true, false, create + "_cdo_(\"Btn\",#,null,MainForm);"},
      {"empty name",
       "",
       {"OnShow=function(){a()}"},
       {},
       true,
       false,
       create + "_cdo_(\"#_C\",#,null,MainForm);"},
      {"afterCreate of the main object",
       "Btn",
       {"afterCreate=function(){a()}"},
       {},
       true,
       false,
       create + "_cdo_(\"Btn\",#,null,MainForm,function(){a()});"},
      {"ext and framework events",
       "Btn",
       {"OnShow=function(){c()}", "", "onHide=function(){d()}"},
       {"OnClick=function(){b()}"},
       true,
       false,
       create + "_cdo_(\"Btn\",#,null,MainForm);_coe_(MainForm,\"Btn\",null,\"click\",function(){b()});"
                "_coxe_(MainForm,\"Btn\",null,\"show\",function(){c()});"
                "_coxe_(MainForm,\"Btn\",null,\"hide\",function(){d()});"},
      {"a key naming no object attaches to the main object",
       "Btn",
       {"zz.OnHide=function(){d()}"},
       {},
       true,
       false,
       create + "_cdo_(\"Btn\",#,null,MainForm);_coxe_(MainForm,\"Btn\",\"zz\",\"hide\",function(){d()});"},
      {"beforeinit goes into the creation code",
       "Btn",
       {"beforeInit=function(){e()}"},
       {},
       true,
       false,
       "#=new "
       "Ext.Component({id:\"#_id\",beforeinit:function(){e()}});#.nm=\"#\";_cdo_(\"Btn\",#,null,MainForm);"},
      {"sub-object",
       "Btn",
       {"btn.afterCreate=function(){f()}", "btn.OnToggle=function(){g()}"},
       {"btn.OnClick=function(){b()}"},
       true,
       true,
       create + "_cdo_(\"Btn\",#,null,MainForm);" + createSub +
           "_cdo_(\"Btn\",$,\"btn\",MainForm,function(){f()});"
           "_coe_(MainForm,\"Btn\",\"btn\",\"click\",function(){b()});"
           "_coxe_(MainForm,\"Btn\",\"btn\",\"toggle\",function(){g()});"},
      {"client events off",
       "Btn",
       {"afterCreate=function(){a()}", "OnShow=function(){c()}"},
       {"OnClick=function(){b()}"},
       false,
       false,
       create + "_cdo_(\"Btn\",#,null,MainForm);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // With an empty name, the registration falls back to the browser name plus "_C", as in
    // "_cdo_(\"#_C\",#,null,MainForm);".
    auto* control = New<TRenderControl>(c.Name, WebForm);
    TExtObject* sub = c.SubObject ? AddSubObject(control, "btn") : nullptr;
    control->ClientEvents()->SetEnabled(c.Enabled);
    for (const String& line : c.ZolEvents)
      control->ClientEvents()->ZolEvents()->Add(line);
    for (const String& line : c.ExtEvents)
      control->ClientEvents()->ExtEvents()->Add(line);
    // A null object with empty name and sub-object registers the main object under the control's
    // own name.
    control->SetClientVars(nullptr, "", "");
    // ExtEvents become "_coe_" statements and ZolEvents "_coxe_" statements. When client events
    // are disabled, neither is written and afterCreate is dropped from the registration.
    control->AssignClientEvents();
    EXPECT_EQ(Take(c.Label), Named(c.Expected, control->GetJSControl(), sub));
    // Each case frees its control, so the next one starts with a new control and its own creation
    // text.
    control->Free();
  }
}

TEST_F(ControlRenderTest, AGivenObjectIsRegisteredUnderTheGivenNameAndSubObject) {
  auto* control = New<TRenderControl>("Btn", WebForm);
  TExtObject* sub = AddSubObject(control, "btn");
  // The creation is taken away so the later SetClientVars call is the only possible output.
  Take("creation");
  // After the response of the creation nothing is placed any more.
  control->SetClientVars(sub, " Other ", "menu");
  EXPECT_EQ(Take("too late"), "");
  NextRequest();
  // A control created in the new request writes its creation and can still register objects in
  // that response.
  auto* second = New<TRenderControl>("Second", WebForm);
  TExtObject* sub2 = AddSubObject(second, "btn");
  // The name " Other " is trimmed to "Other", and "menu" becomes the sub-object argument.
  second->SetClientVars(sub2, " Other ", "menu");
  // An empty name falls back to the control's name "Second" with a null sub-object. Both
  // registrations name sub2 ("$"), not the main object.
  second->SetClientVars(sub2, "", "");
  EXPECT_EQ(
      Take("given"),
      Named("#=new Ext.Component({id:\"#_id\"});#.nm=\"#\"; $=new Ext.Component({id:\"$_id\"});$.nm=\"$\";"
            "_cdo_(\"Other\",$,\"menu\",MainForm);_cdo_(\"Second\",$,null,MainForm);",
            second->GetJSControl(), sub2));
  (void)sub;
}

TEST_F(ControlRenderTest, TheWebFormRegistersWithNullAsItsOwnName) {
  NextRequest();
  TControlTestForm* form = NewForm("Second");
  auto* webForm = static_cast<TControlTestWebForm*>(form->WebForm);
  webForm->ClientEvents()->ExtEvents()->Add("OnResize=function(){r()}");
  webForm->ClientEvents()->ZolEvents()->Add("OnClose=function(){s()}");
  // The web form registers with null as its name and its form's name "Second" as the last
  // argument. Its events name "WebForm" and null where a control would give its own name.
  webForm->SetClientVars(nullptr, "", "");
  webForm->AssignClientEvents();
  EXPECT_EQ(Take("web form"),
            Named("#=new Ext.container.Container({id:\"#_id\"});#.nm=\"#\";_cdo_(null,#,null,Second);"
                  "_coe_(WebForm,null,null,\"resize\",function(){r()});"
                  "_coxe_(WebForm,null,null,\"close\",function(){s()});",
                  webForm->GetJSControl()));
}

TEST_F(ControlRenderTest, UnderAnUnnamedFormTheWebFormsNameStandsInAndNoClientEventIsWritten) {
  NextRequest();
  TControlTestForm* form = NewForm("");
  auto* c = New<TRenderControl>("Btn", form->WebForm, form);
  c->ClientEvents()->ExtEvents()->Add("OnClick=function(){b()}");
  // Under a form with an empty name, the web form's browser name plus "_C" takes the form
  // argument's place. The ext click event produces no "_coe_" statement.
  c->SetClientVars(nullptr, "", "");
  c->AssignClientEvents();
  EXPECT_EQ(Take("unnamed form"),
            Named("$=new Ext.container.Container({id:\"$_id\"});$.nm=\"$\"; "
                  "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";_cdo_(\"Btn\",#,null,$_C);",
                  c->GetJSControl(), form->WebForm->GetJSControl()));
}

TEST_F(ControlRenderTest, AComponentRegistersItsMainObjectWithItsForm) {
  struct Case {
    const char* Label;
    const char* Name;
    const char* GivenName;
    const char* Sub;
    const char* Expected;
  };
  const Case cases[] = {
      {"named", "Timer1", "", "", "_cdo_(\"Timer1\",#,null,MainForm);"},
      {"given name and sub-object", "Timer1", " Clock ", "tick", "_cdo_(\"Clock\",#,\"tick\",MainForm);"},
      {"empty name", "", "", "", "_cdo_(\"#_C\",#,null,MainForm);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    auto* component = New<TRenderComponent>(c.Name);
    // The proxy becomes the component's main browser object, and its creation goes out in this
    // response.
    auto* proxy = zol::NewExt<zoltest::TTestProxy>(&zoltest::TTestProxy::CreateAs, "Ext.Component", false);
    component->SetJSComponent(proxy);
    const String creation = Take("creation");
    // Called after the creation was taken, this writes nothing, which the next check expects.
    component->SetClientVars(nullptr, c.GivenName, c.Sub);
    EXPECT_EQ(Take(c.Label), "") << "placed behind the creation, which went out already";
    NextRequest();
    auto* proxy2 = zol::NewExt<zoltest::TTestProxy>(&zoltest::TTestProxy::CreateAs, "Ext.Component", false);
    // The component is handed a fresh object in the new request, so the registration below has a
    // creation to follow.
    component->JSHackObject(proxy2, "");
    component->SetClientVars(proxy2, c.GivenName, c.Sub);
    const String out = Take(c.Label);
    String expected = c.Expected;
    // The registered object is the given one; an empty name falls back to its browser name.
    EXPECT_TRUE(plat::EndsStr(Named(expected, proxy2), out)) << out;
    component->Free();
    (void)creation;
  }
}

TEST_F(ControlRenderTest, AComponentUnderAnUnnamedFormRegistersNothing) {
  NextRequest();
  TControlTestForm* form = NewForm("");
  auto* component = New<TRenderComponent>("Timer1", nullptr, form);
  auto* proxy = zol::NewExt<zoltest::TTestProxy>(&zoltest::TTestProxy::CreateAs, "Ext.Component", false);
  component->SetJSComponent(proxy);
  Take("creation");
  NextRequest();
  auto* proxy2 = zol::NewExt<zoltest::TTestProxy>(&zoltest::TTestProxy::CreateAs, "Ext.Component", false);
  const String creation = Take("creation 2");
  component->SetClientVars(proxy2, "", "");
  // Only the absence of a registration is checked; the creation of proxy2 may still be in the
  // output.
  EXPECT_FALSE(plat::ContainsStr(Take("nothing"), "_cdo_"));
}

// ---- the first render

TEST_F(ControlRenderTest, AControlWithEverySettingGivesItsConfigurationInStepOrder) {
  auto* c = New<TRenderControl>("Btn", WebForm);
  c->ClientEvents()->ZolEvents()->Add("afterCreate=function(){a()}");
  c->ClientEvents()->ExtEvents()->Add("OnClick=function(){b()}");
  c->SetWebTabIndex(3);
  c->Border = "1px solid red";
  c->SetFloating(true);
  c->SetModal(true);
  c->SetAlwaysOnTop(true, 5);
  c->RTL = true;
  c->SetUI("small");
  c->SetEnabled(false);
  c->SetHint("Tip");
  c->SetShowHint(true);
  c->SetDraggableText("{delegate:1}");
  c->GetConstraints()->SetMaxWidth(400);
  c->GetConstraints()->SetMinHeight(20);
  c->SetOnClick(c->AHandler());
  c->SetOnDblClick(c->AHandler());
  // Setup steps such as SetEnabled may log, so the log is cleared and holds only the render.
  Log().clear();
  RenderFirst(c);
  // The settings map to the creation as follows. The border gives border:false. Priority 5 gives
  // alwaysOnTop:5. Dragging adds constrain:true and the given text. The max and min constraints
  // give maxWidth:400 and minHeight:20. After the registration and the click event come the tab
  // placement, show, and an initDraggable guarded by liquidLayout.
  EXPECT_EQ(
      Take("full"),
      Named("#=new Ext.Component({id:\"#_id\",tabIndex:3,border:false,floating:true,modal:true,alwaysOnTop:5,"
            "rtl:true,ui:\"small\",disabled:true,constrain:true,draggable:{delegate:1},maxWidth:400,"
            "minHeight:20});#.nm=\"#\";_cdo_(\"Btn\",#,null,MainForm,function(){a()});"
            "_coe_(MainForm,\"Btn\",null,\"click\",function(){b()});#.addToTab(30);#.show();"
            "if(#.liquidLayout)#.initDraggable();",
            c->GetJSControl()));
  // CheckAlignTasks is asked three times in one first render. The border style comes right after
  // SetJSTabIndex, and the layout hooks come between InitMask and UpdateState.
  EXPECT_EQ(Log(),
            (Lines{"UpdateActions", "CheckAlignTasks", "BeforeRender", "SetJSTabIndex",
                   "AddStyle border 1px solid red", "InitMask", "ApplyTo", "ApplyToContainer", "UpdateState",
                   "OnClick", "OnDblClick", "OnEndDrag", "CheckAlignTasks", "ApplyStyles",
                   "SetDomProperty title Tip", "ApplyIconCls force", "CheckAlignTasks", "CheckSizeTasks"}));
  EXPECT_TRUE(c->DraggableSent());
  EXPECT_TRUE(c->Rendered());
  EXPECT_FALSE(c->GetIsLoading());
}

TEST_F(ControlRenderTest, EachSettingWritesItsOwnConfiguration) {
  struct Case {
    const char* Label;
    std::function<void(TRenderControl*)> Setup;
    bool Mobile;
    String Expected; // the creation, # the main object
    Lines Steps;     // what the style, event and mask hooks were asked, in order
  };
  // A resize handler is built per control, because each event must point at the control it is
  // assigned to.
  const auto handler = [](TRenderControl* c) {
    return zol::TZolResizeEvent(c, &TRenderControl::ResizeHandler);
  };
  const Case cases[] = {
      {"nothing set",
       [](TRenderControl*) {},
       false,
       "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {}},
      {"border on the field",
       [](TRenderControl* c) {
         c->Border = "2px dotted";
         c->SetApplyStyleToField(true);
       },
       false,
       "#=new Ext.Component({id:\"#_id\",border:false});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {"SetDomStyleCSSProperty border none .x-form-text-wrap",
        "SetDomStyleCSSProperty border none .x-form-trigger-wrap", "AddFieldStyle border 2px dotted"}},
      {"resize handler: no liquid layout, no draggable init",
       [handler](TRenderControl* c) {
         // A resize handler turns off liquid layout. The creation then carries liquidLayout:false,
         // and the guarded initDraggable statement is left out.
         c->SetOnResize(handler(c));
         c->SetDraggableText("{a:1}");
       },
       false,
       "#=new Ext.Component({id:\"#_id\",liquidLayout:false,constrain:true,draggable:{a:1}});#.nm=\"#\";"
       "_cdo_(\"Btn\",#,null,F);",
       {"OnResize", "OnEndDrag"}},
      {"always on top without priority, floating hidden",
       [](TRenderControl* c) {
         // A priority of 0 is written as plain alwaysOnTop:true. A hidden control gets hidden:true
         // in its creation instead of a later statement.
         c->SetAlwaysOnTop(true, 0);
         c->SetFloating(true);
         c->SetVisible(false);
       },
       false,
       "#=new Ext.Component({id:\"#_id\",floating:true,alwaysOnTop:true,hidden:true});#.nm=\"#\";"
       "_cdo_(\"Btn\",#,null,F);",
       {}},
      {"an end-drag handler without dragging",
       [](TRenderControl* c) { c->SetOnEndDrag(zol::TZolEndDragEvent(c, &TRenderControl::DragHandler)); },
       false,
       "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {"OnEndDrag"}},
      {"an action wires the click",
       [](TRenderControl* c) { c->Action = true; },
       false,
       "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {"OnClick"}},
      {"mouse handlers",
       [](TRenderControl* c) {
         c->SetOnMouseUp(plat::TMouseEvent(c, &TRenderControl::MouseHandler));
         c->SetOnMouseDown(plat::TMouseEvent(c, &TRenderControl::MouseHandler));
       },
       false,
       "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {"OnMouseDown", "OnMouseUp"}},
      {"right-to-left on a mobile form",
       [](TRenderControl* c) {
         // On a mobile form, right-to-left becomes the styles "direction rtl" and "align right"
         // instead of an rtl setting. The show animation goes into the creation as
         // showAnimation:"fadeIn".
         c->RTL = true;
         c->SetShowAnimation("fadeIn");
       },
       true,
       "#=new Ext.Component({id:\"#_id\",showAnimation:\"fadeIn\"});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {"AddStyle direction rtl", "AddStyle align right"}},
      {"invisible: created hidden, no later hide",
       [](TRenderControl* c) { c->SetVisible(false); },
       false,
       "#=new Ext.Component({id:\"#_id\",hidden:true});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {}},
      {"a border needed under a borderless theme",
       [this](TRenderControl* c) {
         // Borderless is a session setting, so the lambda captures this to reach ZolSession.
         ZolSession()->Borderless = true;
         c->NeedBorder();
       },
       false,
       "#=new Ext.Component({id:\"#_id\",border:true});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {}},
      {"a hint without show-hint is no title",
       [](TRenderControl* c) { c->SetHint("Tip"); },
       false,
       "#=new Ext.Component({id:\"#_id\"});#.nm=\"#\";_cdo_(\"Btn\",#,null,F);",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // Every case gets a new request and a new form "F". The control's creation and registration
    // then make up the whole output, with F as the form argument.
    NextRequest();
    TControlTestForm* form = NewForm("F");
    // Mobile is set before the control is created and rendered, because it decides how
    // right-to-left is written.
    form->Mobile = c.Mobile;
    Take("form");
    auto* control = New<TRenderControl>("Btn", nullptr, form);
    c.Setup(control);
    Log().clear();
    RenderFirst(control);
    EXPECT_EQ(Take(c.Label), Named(c.Expected, control->GetJSControl()));
    Lines steps;
    // Only style, DOM and event hooks are kept. Steps such as UpdateState and CheckAlignTasks are
    // left out, because they run in every case.
    for (const String& line : Log())
      if (plat::StartsStr("Add", line) || plat::StartsStr("SetDom", line) || plat::StartsStr("On", line))
        steps.push_back(line);
    EXPECT_EQ(steps, c.Steps);
    form->Free();
  }
}

TEST_F(ControlRenderTest, PhasesRunOnceAndASecondLoadTakesThePerRequestRoadUnlessNoAjax) {
  auto* c = New<TRenderControl>("Btn", WebForm);
  // Without the before-load phase, the load is held back and the control stays loading.
  c->DoLoadCompleted(true);
  EXPECT_TRUE(c->GetIsLoading()) << "the load waits for the before-load phase";
  RenderFirst(c);
  const String first = Take("first");
  Log().clear();
  // With NoAjax in every phase, a second pass writes nothing. Only the align and size checks run
  // again, three CheckAlignTasks and one CheckSizeTasks.
  RunPhases(c, true, true);
  EXPECT_EQ(Take("again, no Ajax"), "");
  EXPECT_EQ(Log(), (Lines{"CheckAlignTasks", "CheckAlignTasks", "CheckAlignTasks", "CheckSizeTasks"}));
  Log().clear();
  // A load phase without NoAjax takes the per-request road: UpdateActions, UpdateState and
  // CheckAlignTasks, with nothing written when nothing changed.
  c->DoLoadCompleted(false);
  EXPECT_EQ(Take("again"), "");
  EXPECT_EQ(Log(), (Lines{"UpdateActions", "UpdateState", "CheckAlignTasks"}));
  EXPECT_NE(first, "");
}

TEST_F(ControlRenderTest, AControlCreatedDuringARequestRendersFullyInThatResponse) {
  auto* first = New<TRenderControl>("First", WebForm);
  RenderFirst(first);
  Take("first response");
  NextRequest(true, "");
  // Only the existing control is prepared for the request. The late control has not yet been
  // rendered when its phases run.
  first->DoBeforeAjaxHandle();
  auto* late = New<TRenderControl>("Late", WebForm);
  late->SetWebTabIndex(2);
  Log().clear();
  for (zol::IZolCoreNotify* c :
       {static_cast<zol::IZolCoreNotify*>(first), static_cast<zol::IZolCoreNotify*>(late)})
    RenderRequest(c);
  // The late control renders fully in the request's response: creation, registration and a tab
  // placement of 20 for index 2. The first control adds nothing.
  EXPECT_EQ(Take("request"), Named("#=new Ext.Component({id:\"#_id\",tabIndex:2});#.nm=\"#\";"
                                   "_cdo_(\"Late\",#,null,MainForm);#.addToTab(20);",
                                   late->GetJSControl()));
  EXPECT_TRUE(late->Rendered());
}

TEST_F(ControlRenderTest, WithParentFontTheLoadTakesTheParentsFontAndKeepsFollowingIt) {
  auto* panel = New<TTestContainer>("Panel", WebForm);
  auto* c = New<TRenderControl>("Btn", panel);
  c->SetParentFont(true);
  panel->ZolFont()->SetHeight(-15);
  // The control's own height of -11 replaces the parent font for the moment. Setting ParentFont
  // again takes the panel's -15 back.
  c->ZolFont()->SetHeight(-11);
  c->SetParentFont(true);
  EXPECT_EQ(c->ZolFont()->Height(), -15);
  panel->ZolFont()->SetHeight(-17);
  // The first render picks up the panel's later change to -17, and ParentFont stays set.
  RenderFirst(c);
  EXPECT_EQ(c->ZolFont()->Height(), -17);
  EXPECT_TRUE(c->ParentFont());
}

// ---- per request

TEST_F(ControlRenderTest, EachChangeGivesOneStatementInTheLoadPhaseAndNothingUnchangedIsWritten) {
  auto* c = New<TRenderControl>("Btn", WebForm);
  RenderFirst(c);
  Take("first");
  NextRequest(true, "");
  // A request with no changes writes nothing.
  RenderRequest(c);
  EXPECT_EQ(Take("unchanged"), "");
  c->SetWebTabIndex(4);
  c->MarkCursorChanged();
  c->MarkFontChanged();
  c->DoBeforeAjaxHandle();
  c->DoBeforeLoadCompleted();
  c->DoBeforeRender();
  // The changes are written neither by the Ajax preparation nor by the phases before the load.
  EXPECT_EQ(Take("before the load phase"), "");
  Log().clear();
  c->DoLoadCompleted(false);
  // Only the tab index produces output here, "tabIndex=4" and a placement of 40. The cursor and
  // font changes only reach their logged hooks.
  EXPECT_EQ(Take("load phase"), Named("#.tabIndex=4;#.addToTab(40);", c->GetJSControl()));
  EXPECT_EQ(Log(), (Lines{"UpdateActions", "SetJSCursor 0", "ApplyFont", "SetJSTabIndex", "UpdateState",
                          "CheckAlignTasks"}));
  Log().clear();
  c->DoRenderCompleted();
  c->DoAfterLoadCompleted(false);
  c->DoFinalLoadCompleted(false);
  EXPECT_EQ(Take("after"), "");
  // After the load, only the icon class is applied, this time without force, followed by the align
  // and size checks.
  EXPECT_EQ(Log(), (Lines{"ApplyIconCls", "CheckAlignTasks", "CheckSizeTasks"}));
  Log().clear();
  NextRequest(true, "");
  RenderRequest(c);
  EXPECT_EQ(Take("once only"), "");
  // The font change was applied once, and the next request does not ask ApplyFont again.
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "ApplyFont"), 0);
}

TEST_F(ControlRenderTest, AComponentRunsEachPhaseOnceThenItsPerRequestHooks) {
  auto* component = New<TRenderComponent>("Timer1");
  auto* proxy = zol::NewExt<zoltest::TTestProxy>(&zoltest::TTestProxy::CreateAs, "Ext.Component", false);
  component->SetJSComponent(proxy);
  component->JSHackObject(proxy, "");
  // As with controls, a load before the before-load phase leaves the component loading.
  component->DoLoadCompleted(true);
  EXPECT_TRUE(component->IsLoading());
  Log().clear();
  RenderFirst(component);
  EXPECT_TRUE(plat::EndsStr(Named("_cdo_(\"Timer1\",#,null,MainForm);", proxy), Take("first")));
  // On the first render, InitMask is the only logged hook; no Ajax notification runs.
  EXPECT_EQ(Log(), (Lines{"InitMask"}));
  Log().clear();
  NextRequest(true, "");
  component->DoBeforeAjaxHandle();
  RenderRequest(component);
  // RenderRequest runs all four notifications. The following RenderFirst, with a NoAjax load,
  // skips BeforeNotifyAjax and NotifyAjax but runs AfterNotifyAjax and FinalNotifyAjax again.
  RenderFirst(component);
  EXPECT_EQ(Take("requests"), "");
  EXPECT_EQ(Log(), (Lines{"BeforeNotifyAjax", "NotifyAjax", "AfterNotifyAjax", "FinalNotifyAjax",
                          "AfterNotifyAjax", "FinalNotifyAjax"}));
}

TEST_F(ControlRenderTest, AFontSentOnceIsNotSentAgainAndWhatItLostIsReset) {
  auto* c = New<TTestZolControl>("Btn", WebForm);
  c->ZolFont()->SetStyle({plat::fsBold});
  RenderFirst(c);
  Take("first render");
  NextRequest(true, "");
  // Going from bold to italic sends the new font-style, and resets font-weight to an empty value,
  // since bold was dropped.
  c->ZolFont()->SetStyle({plat::fsItalic});
  RenderRequest(c);
  EXPECT_EQ(
      Take("bold to italic"),
      Named("#.setElProp({\"font-style\":\"italic\",\"font-weight\":\"\"},null,0);", c->GetJSControl()));
  NextRequest(true, "");
  RenderRequest(c);
  EXPECT_EQ(Take("unchanged"), "");
  NextRequest(true, "");
  // Clearing the style now resets only font-style, because font-weight was already reset in the
  // earlier request.
  c->ZolFont()->SetStyle({});
  RenderRequest(c);
  EXPECT_EQ(Take("italic off"), Named("#.setElProp({\"font-style\":\"\"},null,0);", c->GetJSControl()));
}

TEST_F(ControlRenderTest, AControlThatFollowsItsParentsColourRendersWithIt) {
  auto* panel = New<TTestContainer>("Panel", WebForm);
  panel->SetColor(plat::clRed);
  auto* follower = New<TTestZolControl>("Follower", panel);
  auto* own = New<TTestZolControl>("Own", panel);
  own->SetColor(plat::clBlue);
  Take("creation");
  RenderFirst(follower);
  // The follower has no colour of its own, so it renders with the panel's clRed, written as
  // "#FF0000".
  EXPECT_TRUE(plat::ContainsStr(Take("follower"), "#FF0000"));
  RenderFirst(own);
  const String ownColour = Take("own colour");
  // The control's own clBlue is written, and the parent's red does not appear.
  EXPECT_TRUE(plat::ContainsStr(ownColour, "#0000FF")) << ownColour;
  EXPECT_FALSE(plat::ContainsStr(ownColour, "#FF0000")) << ownColour;
}

TEST_F(ControlRenderTest, RightToLeftIsConfiguredOnTheDesktopAndAStyleOnMobileForms) {
  struct Case {
    const char* Label;
    bool Mobile;
    const char* RightToLeft; // of a right-to-left control
    const char* LeftToRight; // of a left-to-right control in a right-to-left panel
  };
  const Case cases[] = {
      {"desktop", false, "rtl:true", "rtl:false"},
      {"mobile", true, "direction:rtl;align:right", "direction:ltr"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Label);
    TControlTestForm* form = NewForm(k.Mobile ? "MobileForm" : "DesktopForm");
    form->Mobile = k.Mobile;
    auto* panel = New<TTestContainer>("Panel", form->WebForm, form);
    panel->SetRTL(true);
    auto* rtl = New<TTestZolControl>("Rtl", form->WebForm, form);
    rtl->SetRTL(true);
    // The left-to-right control sits in a right-to-left panel, so it must state its direction
    // explicitly: rtl:false on the desktop, "direction:ltr" on mobile.
    auto* ltr = New<TTestZolControl>("Ltr", panel, form);
    ltr->SetRTL(false);
    auto* plain = New<TTestZolControl>("Plain", form->WebForm, form);
    RenderFirst(rtl);
    RenderFirst(ltr);
    RenderFirst(plain);
    const String text = Take(k.Label);
    EXPECT_TRUE(plat::ContainsStr(text, k.RightToLeft)) << text;
    EXPECT_TRUE(plat::ContainsStr(text, k.LeftToRight)) << text;
    // One setting each: the plain control outside the panel adds none.
    auto count = [&](const String& Part) {
      size_t n = 0;
      // Each search resumes one character after the last match, so every occurrence of Part is
      // counted.
      for (size_t at = text.find(Part); at != String::npos; at = text.find(Part, at + 1))
        ++n;
      return n;
    };
    // Exactly two settings are expected, one from the right-to-left control and one from the
    // left-to-right control in the panel.
    EXPECT_EQ(count("rtl:") + count("direction:"), 2u) << text;
  }
}

} // namespace controltest
