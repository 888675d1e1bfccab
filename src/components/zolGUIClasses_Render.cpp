// The render phases of components and controls: what each writes at its first render, how a
// phase runs only once, the per-request steps that follow, and the registration statements
// that tie browser objects to their server-side owners.
#include "bridge/Ext.h"
#include "bridge/ExtWend.h"
#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIFont.h"
#include "platform/rtl/SysUtils.h"

namespace zol {

namespace {

// The name of the owner a component registers with: the frame when it is owned by one, else its
// form; empty without one.
String ownerFormOrFrameName(plat::TComponent* Owner, plat::TComponent* OwnerForm) {
  // A frame owner's name is returned even when it is empty. The form is consulted only when the
  // direct owner is not a frame, and a missing form gives an empty name, which makes the
  // component's SetClientVars write nothing.
  if (plat::Supports<IZolFrame>(Owner))
    return Owner->Name();
  return OwnerForm ? OwnerForm->Name() : String();
}

// Statements are filed under the object's browser name. A null object or a missing web session
// drops the code without a trace.
void queueAfterCreate(TExtObject* Obj, const String& Code) {
  if (!Obj)
    return;
  if (IZolWebSession* session = ZolWebSession())
    session->AfterCreateJS(Obj->JSName(), Code);
}

// Every IdentDelim character is removed from the browser name. A null object yields an empty
// string, so callers that append "_C" then get just "_C".
String nameWithoutDelimiters(TExtObject* Obj) {
  String name = Obj ? Obj->JSName() : String();
  std::erase(name, IdentDelim);
  return name;
}

} // namespace

// ---- the component

void TZolComponent::JSAfterCreate(const String& Code, TExtObject* AJSComponent) {
  queueAfterCreate(AJSComponent ? AJSComponent : FJSComponent.Get(), Code);
}

// Writes one registration statement _cdo_(name, object, sub-object, owner) to run after the object
// is created. The name falls back from the given Name to the component's Name to the browser name
// plus "_C", so an unnamed component whose browser name is O1 registers as "O1_C". The owner is
// inserted unquoted, so the browser reads it as an expression. The name and a non-empty sub-object
// are quoted, and an empty sub-object becomes null.
void TZolComponent::SetClientVars(TExtObject* AJSComponent, const String& Name, const String& SubObjName) {
  TExtObject* obj = AJSComponent ? AJSComponent : FJSComponent.Get();
  const String owner = ownerFormOrFrameName(Owner(), GetOwnerForm());
  // Without an owner name or an object there is nothing to file the registration under, so nothing
  // is queued.
  if (owner.empty() || !obj)
    return;
  const String js = obj->JSName();
  String n = plat::Trim(Name);
  if (n.empty())
    n = plat::Trim(this->Name());
  if (n.empty())
    n = js + "_C";
  const String sub = SubObjName.empty() ? String("null") : "\"" + SubObjName + "\"";
  JSAfterCreate("_cdo_(\"" + n + "\"," + js + "," + sub + "," + owner + ");", obj);
}

// Only components past their first load get the per-request hook; during the first load the
// request is the render itself.
void TZolComponent::DoBeforeAjaxHandle() {
  if (!FIsLoading)
    BeforeNotifyAjax();
}

void TZolComponent::DoBeforeLoadCompleted() {
  if (FIsBeforeLoading)
    BeforeLoadCompleted();
}

// The first-render phases form a chain: while FIsBeforeLoading is still set, LoadCompleted must
// not run, because BeforeLoadCompleted has not yet done its part. Each *LoadCompleted clears its
// own flag, so first-render work runs once. Every later call goes to the matching per-request step
// unless NoAjax suppresses it.
void TZolComponent::DoLoadCompleted(bool NoAjax) {
  if (FIsBeforeLoading)
    return;
  if (FIsLoading)
    LoadCompleted();
  else if (!NoAjax)
    NotifyAjax();
}

void TZolComponent::DoAfterLoadCompleted(bool NoAjax) {
  // The helper is told on every pass, first render or not, before either branch.
  FJSHelper->LoadCompleted();
  if (FIsAfterLoading)
    AfterLoadCompleted();
  else if (!NoAjax)
    AfterNotifyAjax();
}

void TZolComponent::DoFinalLoadCompleted(bool NoAjax) {
  if (FIsFinalLoading)
    FinalLoadCompleted();
  else if (!NoAjax)
    FinalNotifyAjax();
}

void TZolComponent::BeforeLoadCompleted() {
  FIsBeforeLoading = false;
}

// Registration is queued while FIsLoading is still set; clearing it afterwards switches setters to
// immediate calls before the mask is initialised.
void TZolComponent::LoadCompleted() {
  SetClientVars(nullptr, String(), String());
  FIsLoading = false;
  InitMask();
}

void TZolComponent::AfterLoadCompleted() {
  FIsAfterLoading = false;
}

void TZolComponent::FinalLoadCompleted() {
  FIsFinalLoading = false;
}

// ---- the control: registration and client events

void TZolControl::JSAfterCreate(const String& Code, TExtObject* AJSComponent) {
  queueAfterCreate(AJSComponent ? AJSComponent : GetJSControl(), Code);
}

// A null object gives false, so callers may ask before the browser object exists.
bool TZolControl::ConfigAvailable(TExtObject* AJSComponent) const {
  TExtObject* obj = AJSComponent ? AJSComponent : GetJSControl();
  return obj && obj->IsConfigAvailable();
}

namespace {

// The form or frame name the browser files a control's objects under; when it has no name, the
// browser name of its panel or web form + "_C".
String registrationOwner(TZolControl* Control, plat::TComponent* OwnerForm) {
  // Order of precedence is a named frame, then the frame's panel, then a named owner form, then
  // the web form. Unlike the component version, an unnamed frame still yields an owner from its
  // panel, and the "_C" suffix keeps the result from being empty.
  plat::TComponent* owner = Control->Owner();
  if (auto* frame = plat::Supports<IZolFrame>(owner)) {
    if (!owner->Name().empty())
      return owner->Name();
    TZolContainer* panel = frame->GetFramePanel();
    return nameWithoutDelimiters(panel ? panel->GetJSControl() : nullptr) + "_C";
  }
  if (OwnerForm && !OwnerForm->Name().empty())
    return OwnerForm->Name();
  TZolContainer* webForm = Control->GetOwnerWebForm();
  return nameWithoutDelimiters(webForm ? webForm->GetJSControl() : nullptr) + "_C";
}

} // namespace

void TZolControl::SetClientVars(TExtObject* AJSComponent, const String& Name, const String& SubObjName) {
  // With an explicit object, the delimiter-stripped name of that object is the fallback; otherwise
  // the control's own name from GetThisJSName is.
  const String j0 = AJSComponent ? nameWithoutDelimiters(AJSComponent) : GetThisJSName();
  String n = plat::Trim(Name);
  if (n.empty())
    n = plat::Trim(this->Name());
  if (n.empty())
    n = j0 + "_C";
  // A web form registers itself with a null name.
  const bool isWebForm = plat::Supports<IZolWebForm>(this) != nullptr;
  const String q = isWebForm ? String("null") : "\"" + n + "\"";
  const String f = registrationOwner(this, GetOwnerForm());
  // An explicit object gets exactly one statement and skips the list and the client afterCreate
  // code.
  if (AJSComponent) {
    const String k = SubObjName.empty() ? String("null") : QuoteStr(SubObjName, '"');
    JSAfterCreate("_cdo_(" + q + "," + AJSComponent->JSName() + "," + k + "," + f + ");", AJSComponent);
    return;
  }
  // Without an explicit object, each non-null object of the list gets its own statement; the key
  // "@" denotes the control's own object and is sent as null.
  for (int i = 0; i < FJSObjectList->Count(); ++i) {
    TExtObject* obj = FJSObjectList->GetObjectsFromIndex(i);
    if (!obj)
      continue;
    const String key = FJSObjectList->Names(i);
    String fn;
    if (FClientEvents->Enabled()) {
      // A client afterCreate handler is looked up as afterCreate for "@" and as key.afterCreate
      // for other keys. It is appended as a fifth argument only when present, and
      // AssignClientEvents skips these lines so they are not sent twice.
      fn = FClientEvents->ZolLines().Values(key == "@" ? String("afterCreate") : key + ".afterCreate");
      if (!fn.empty())
        fn = PrepareJSFunction(fn, false);
    }
    const String k = key == "@" ? String("null") : "\"" + key + "\"";
    JSAfterCreate("_cdo_(" + q + "," + obj->JSName() + "," + k + "," + f + (fn.empty() ? "" : "," + fn) + ");",
                  obj);
  }
}

// Parses one event line of the form key.OnEvent=code. For grid.OnClick=f() Key becomes grid, Event
// becomes click wrapped in double quotes, and Fn becomes the prepared f(). For OnShow=g() Key
// stays "@". A line without "=" keeps the whole line as the event and prepares an empty function.
// Blank lines return false and leave the outputs untouched.
bool TZolControl::GetFn(const plat::TStrings* List, int Index, String& Key, String& Event, String& Fn) {
  const String line = List->Strings(Index);
  if (plat::Trim(line).empty())
    return false;
  // Key is reset here because callers reuse the same variables across lines.
  Key = "@";
  const size_t eq = line.find('=');
  Fn = PrepareJSFunction(eq == String::npos ? String() : line.substr(eq + 1), false);
  String event = line.substr(0, eq);
  if (const size_t dot = event.find('.'); dot != String::npos) {
    Key = event.substr(0, dot);
    event = event.substr(dot + 1);
  }
  if (plat::StartsText("On", event))
    event = event.substr(2);
  Event = "\"" + plat::LowerCase(event) + "\"";
  return true;
}

// Attaches the handlers listed in the client events: ext lines become _coe_ statements and zol
// lines become _coxe_ statements, each queued on the object its key names. Nothing is sent when
// the owner name or the control's own name is empty.
void TZolControl::AssignClientEvents() {
  if (!FClientEvents->Enabled())
    return;
  const bool isWebForm = plat::Supports<IZolWebForm>(this) != nullptr;
  String f, q;
  if (isWebForm) {
    f = Name();
    q = "null";
  } else {
    plat::TComponent* owner = Owner();
    f = plat::Supports<IZolFrame>(owner) ? owner->Name() : (GetOwnerForm() ? GetOwnerForm()->Name() : String());
    q = "\"" + Name() + "\"";
  }
  if (f.empty() || Name().empty())
    return;
  // An unknown key, including "@" unless the list holds it, falls back to the control's main
  // browser object.
  auto objectOf = [this](const String& Key) -> TExtObject* {
    TExtObject* obj = FJSObjectList->IndexOfName(Key) >= 0 ? FJSObjectList->GetObjects(Key) : nullptr;
    return obj ? obj : GetJSControl();
  };
  auto quotedKey = [](const String& Key) { return Key == "@" ? String("null") : "\"" + Key + "\""; };
  String key, event, fn;
  const plat::TStrings& ext = FClientEvents->ExtLines();
  for (int i = 0; i < ext.Count(); ++i)
    if (GetFn(&ext, i, key, event, fn))
      JSAfterCreate("_coe_(" + f + "," + q + "," + quotedKey(key) + "," + event + "," + fn + ");", objectOf(key));
  const plat::TStrings& zol = FClientEvents->ZolLines();
  for (int i = 0; i < zol.Count(); ++i) {
    // afterCreate lines are sent by SetClientVars as part of registration, so they are skipped
    // here.
    if (!GetFn(&zol, i, key, event, fn) || plat::SameText(event, "\"aftercreate\""))
      continue;
    // beforeinit code goes into the object's configuration instead of a statement, and is dropped
    // when the key names no listed object.
    if (plat::SameText(event, "\"beforeinit\"")) {
      if (TExtObject* obj = FJSObjectList->IndexOfName(key) >= 0 ? FJSObjectList->GetObjects(key) : nullptr)
        JSCode("beforeinit:" + fn, obj);
      continue;
    }
    JSAfterCreate("_coxe_(" + f + "," + q + "," + quotedKey(key) + "," + event + "," + fn + ");", objectOf(key));
  }
}

// ---- the control: phases

void TZolControl::DoBeforeAjaxHandle() {
  if (GetIsAjax())
    BeforeAjaxHandled();
}

void TZolControl::DoBeforeLoadCompleted() {
  // Browser classes are configured before the flag is cleared; align tasks are checked on every
  // pass, first render or not.
  if (FIsBeforeLoading) {
    ConfigJSClasses();
    BeforeLoadCompleted();
  }
  CheckAlignTasks();
}

void TZolControl::DoBeforeRender() {
  // The flag is cleared before BeforeRender runs, so a call made from within it does not run it
  // again.
  if (FIsBeforeRender) {
    FIsBeforeRender = false;
    BeforeRender();
  }
}

void TZolControl::DoLoadCompleted(bool NoAjax) {
  if (FIsBeforeLoading)
    return;
  if (FIsLoading)
    LoadCompleted();
  else if (!NoAjax)
    AjaxHandled();
  CheckAlignTasks();
}

void TZolControl::DoRenderCompleted() {
  // RenderCompleted sets FRendered, so its work runs once per control.
  if (!FRendered)
    RenderCompleted();
}

void TZolControl::DoAfterLoadCompleted(bool NoAjax) {
  FJSHelper->LoadCompleted();
  if (FIsAfterLoading)
    AfterLoadCompleted();
  else if (!NoAjax)
    AfterAjaxHandled();
  CheckAlignTasks();
}

void TZolControl::DoFinalLoadCompleted(bool NoAjax) {
  if (FIsFinalLoading)
    FinalLoadCompleted();
  else if (!NoAjax)
    FinalAjaxHandled();
  CheckSizeTasks();
}

void TZolControl::BeforeLoadCompleted() {
  FIsBeforeLoading = false;
  UpdateActions();
  ApplyClientLayout();
}

// Pending colour, font and style lists go out first. The title is set only when a hint exists and
// is shown, and the font's change marks are reset so the next request does not resend what the
// render carried.
void TZolControl::RenderCompleted() {
  ApplyStyles();
  if (!Hint().empty() && GetShowHint())
    SetDomProperty("title", Hint(), nullptr);
  FFont->ResetChanged();
  FRendered = true;
}

void TZolControl::AfterLoadCompleted() {
  FIsAfterLoading = false;
  ApplyIconCls(true);
}

void TZolControl::FinalLoadCompleted() {
  FIsFinalLoading = false;
}

void TZolControl::BeforeNotifyAjax() {
  // The dirty marks are cleared and the position and size are recorded at the start of each
  // request.
  FAlignDirty = false;
  FBoundsChanged = false;
  FFirstRect = plat::TRect{Left(), Top(), Width(), Height()};
}

// Each change flag is cleared before its value is sent. A font change made while loading is not
// sent here, but its marks are still reset.
void TZolControl::NotifyAjax() {
  UpdateActions();
  if (FCursorChanged) {
    FCursorChanged = false;
    SetJSCursor(Cursor());
  }
  if (FFontChanged) {
    FFontChanged = false;
    if (!GetIsLoading())
      ApplyFont();
    FFont->ResetChanged();
  }
  if (FTabChanged) {
    FTabChanged = false;
    SetJSTabIndex();
  }
  UpdateState();
}

void TZolControl::AfterNotifyAjax() {
  ApplyIconCls(false);
}

// The control's configuration, in a fixed order; see the numbered steps.
void TZolControl::LoadCompleted() {
  TExtComponent* main = GetJSControl();
  // 1-3: registration, client events, tab index
  SetClientVars(nullptr, String(), String());
  AssignClientEvents();
  SetJSTabIndex();
  // 4: the parent's font
  if (ParentFont() && Parent())
    ParentFontChanged();
  // 5: border
  const String border = GetBorderStyleAttribs();
  // A border from the border style replaces the widget's own border, so the config border is
  // turned off, and on panels the body border is turned off too.
  if (!border.empty()) {
    if (main) {
      JSConfig("border", {false}, main);
      if (plat::ContainsStr(main->GetExtClassName(), ".Panel"))
        JSConfig("bodyBorder", {false}, main);
    }
    // Field-styled controls put the border on the field and blank the borders of the wrappers
    // matched by the two CSS selectors.
    if (FApplyStyleToField) {
      SetDomStyleCSSProperty("border", "none", nullptr, ".x-form-text-wrap");
      SetDomStyleCSSProperty("border", "none", nullptr, ".x-form-trigger-wrap");
      AddFieldStyle("border", border, nullptr);
    } else {
      AddStyle("border", border, nullptr);
    }
  } else if (FControlOptions.Contains(zoBorderNeeded) && main) {
    IZolWebSession* session = ZolWebSession();
    if (session && session->ThemeBorderless())
      JSConfig("border", {true}, main);
  }
  // 6: colour inherited from the parent
  if (!FColorChanged && GetColor() != FColor)
    FColorChanged = true;
  // 7-8: resizing, floating, modal, always on top
  if (FOnResize)
    JSConfig("liquidLayout", {false}, main);
  if (FFloating)
    JSConfig("floating", {true}, main);
  if (FModal)
    JSConfig("modal", {true}, main);
  if (FAlwaysOnTop) {
    // A non-zero priority is sent as the number; otherwise alwaysOnTop is just true.
    if (FAlwaysOnTopPriority != 0)
      JSConfig("alwaysOnTop", {FAlwaysOnTopPriority}, main);
    else
      JSConfig("alwaysOnTop", {true}, main);
  }
  if (FFloating && FVisible && main)
    JSCall("show", plat::TVarArray{}, main);
  // 9: right-to-left on every browser object of the list
  {
    // Example: a left-to-right control inside a right-to-left container gets rtl false on the
    // desktop, or direction ltr on mobile, so it does not follow the container. A right-to-left
    // control that gets its direction implicitly inside a right-to-left container gets nothing, as
    // it already matches.
    TZolContainer* container = GetZolParent();
    const bool containerRTL = container && container->GetRTL();
    const bool mobile = GetIsMobile();
    for (int i = 0; i < FJSObjectList->Count(); ++i) {
      TExtObject* obj = FJSObjectList->GetObjectsFromIndex(i);
      if (!obj)
        continue;
      if (GetRTL()) {
        if (mobile) {
          AddStyle("direction", "rtl", obj);
          AddStyle("align", "right", obj);
        } else if (!(GetImplicitRTL() && containerRTL)) {
          JSConfig("rtl", {true}, obj);
        }
      } else if (containerRTL) {
        if (mobile)
          AddStyle("direction", "ltr", obj);
        else
          JSConfig("rtl", {false}, obj);
      }
    }
  }
  // 10: the widget variant
  if (!FUI.empty())
    if (TExtComponent* mainControl = GetJSMainControl())
      JSConfig("ui", {FUI}, mainControl);
  // 11: from here on setters write calls
  FIsLoading = false;
  // 12-14: hidden, mask, disabled
  if (!FVisible && main)
    main->SetFHidden(true);
  InitMask();
  if (!GetEnabled())
    SetJSEnabled(false, GetJSMainControl());
  // 15: animations of mobile forms
  if (GetIsMobile()) {
    if (!FShowAnimation.empty())
      JSConfig("showAnimation", {FShowAnimation}, main);
    if (!FHideAnimation.empty())
      JSConfig("hideAnimation", {FHideAnimation}, main);
  }
  // 16-17: layout, state, special ids
  FLayoutApplied = true;
  // A container applies its container settings to its inner container object; any other control
  // applies them to its main object.
  if (FLayoutConfig) {
    FLayoutConfig->ApplyTo(this, main);
    TZolContainer* self = plat::ObjectAs<TZolContainer>(this);
    FLayoutConfig->ApplyToContainer(this, self ? static_cast<TExtObject*>(self->GetContainer()) : main);
  }
  UpdateState();
  AdjustSpecialId();
  // 18: dragging
  bool draggable = false;
  // Dragging is enabled only when the attributes produce text. initDraggable is invoked only for
  // controls without OnResize, and in the browser only when the object reports liquidLayout.
  if (FDraggable) {
    const String attribs = FDraggable->AttribsToStr();
    if (!attribs.empty()) {
      draggable = true;
      JSConfig("constrain", {true}, main);
      JSConfig("draggable", attribs, main);
      FDraggable->SetSent(true);
      if (!FOnResize) {
        const String self1(1, TargetNameMark);
        JSCallGlobal("if(" + self1 + ".liquidLayout)" + self1 + ".initDraggable", plat::TVarArray{}, main);
      }
    }
  }
  // 19: size constraints
  if (TZolSizeConstraints* c = GetConstraints()) {
    // Zero limits are not sent.
    const std::pair<const char*, int> limits[] = {
        {"maxWidth", c->MaxWidth()}, {"minWidth", c->MinWidth()}, {"maxHeight", c->MaxHeight()}, {"minHeight", c->MinHeight()}};
    for (const auto& [name, value] : limits)
      if (value != 0)
        JSConfig(name, {value}, main);
  }
  // 20: browser events with server handlers
  if (FOnClick || HasAction() || HasClick())
    InternalSetOnClick(true);
  if (FOnDblClick)
    InternalSetOnDblClick(true);
  if (FOnMouseDown)
    InternalSetOnMouseDown(true);
  if (FOnMouseEnter)
    InternalSetOnMouseEnter(true);
  if (FOnMouseLeave)
    InternalSetOnMouseLeave(true);
  if (FOnMouseMove)
    InternalSetOnMouseMove(true);
  if (FOnMouseUp)
    InternalSetOnMouseUp(true);
  if (FOnResize)
    InternalSetOnResize(true);
  // A handler may come before the first render (a form resource sets it while loading), when
  // its setter could not write the listener yet.
  if (draggable || FOnEndDrag)
    InternalSetOnEndDrag(true);
}

} // namespace zol
