// Browser events into controls and components: the entry of every event, the standard listeners
// that server handlers switch on and off, and the server side of those listeners.
#include "bridge/Ext.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIClasses.h"
#include "platform/rtl/SysUtils.h"

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zol {

namespace {

// The web form of the form that owns AFrame; null without.
TZolContainer* frameWebForm(plat::TComponent* AFrame) {
  auto* form = plat::Supports<IZolForm>(ScanOwner(AFrame, false));
  return form ? form->GetWebForm() : nullptr;
}

// The web form of a control's or component's owner, when the owner is a container or a frame.
TZolContainer* ownerWebForm(plat::TComponent* AOwner) {
  if (auto* container = plat::ObjectAs<TZolContainer>(AOwner))
    return container->GetOwnerWebForm();
  if (AOwner && plat::Supports<IZolFrame>(AOwner))
    return frameWebForm(AOwner);
  return nullptr;
}

// The parameters the handlers read: the session's own, or with synchronous operations a copy
// that a later request of the session cannot change while a handler waits.
class TEventParams {
public:
  explicit TEventParams(TZolStrings* Source) : FParams(Source) {
    IZolWebSession* session = ZolWebSession();
    if (Source && session && session->SyncMode()) {
      FCopy = plat::NewObject<TZolStrings>();
      FCopy->Assign(Source);
      FParams = FCopy;
    }
  }
  ~TEventParams() { plat::FreeAndNil(FCopy); }
  TEventParams(const TEventParams&) = delete;
  TEventParams& operator=(const TEventParams&) = delete;
  TZolStrings* Get() const { return FParams; }

private:
  TZolStrings* FParams = nullptr;
  TZolStrings* FCopy = nullptr; // owned
};

// Gives the posted field values of the request ("_fp_") to Container.
void assignPostedValues(TZolStrings* Params, TZolContainer* Container) {
  if (!Params || !Container)
    return;
  // As posted: the container reads the list and its marks by rules of its own.
  const String values = Params->GetParam("_fp_")->AsRawValue();
  if (!values.empty())
    Container->AssignFieldValues(values);
}

// The parameters a web form adds to the requests of the listeners of its controls; without a
// web form only the session id.
String ajaxAuxParams(TZolContainer* WebForm) {
  if (WebForm) {
    TExtObject* container = WebForm->GetContainer();
    if (!container)
      container = WebForm->GetJSComponent();
    if (container)
      return "_gv_(" + container->JSName() + ")";
  }
  return "\"&\"+_S_ID";
}

// The integer a parameter holds, when it is one that fits 32 bits (a fraction is cut off);
// otherwise Current.
int32_t paramInt32(TZolStrings* Params, const char* Name, int32_t Current) {
  if (!Params)
    return Current;
  const String text = plat::Trim(Params->GetParam(Name)->AsString());
  // Plain decimal numbers only: no hexadecimal, exponent or infinity forms.
  if (text.empty() || text.find_first_not_of("0123456789+-.") != String::npos)
    return Current;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size())
    return Current;
  const double whole = std::trunc(value);
  if (whole < double(INT32_MIN) || whole > double(INT32_MAX))
    return Current;
  return int32_t(whole);
}

// Clears the size call-back flag whatever the bounds change does.
class TSizeCallBackScope {
public:
  explicit TSizeCallBackScope(TZolControl* C) : FControl(C) { FControl->SetSizeCallBack(true); }
  ~TSizeCallBackScope() {
    if (FControl)
      FControl->SetSizeCallBack(false);
  }
  TSizeCallBackScope(const TSizeCallBackScope&) = delete;
  TSizeCallBackScope& operator=(const TSizeCallBackScope&) = delete;

private:
  plat::TComponentRef<TZolControl> FControl;
};

} // namespace

// --- TZolComponent ---

String TZolComponent::JSAjaxAuxParams(const String&, TExtObject*) {
  return ajaxAuxParams(GetOwnerWebForm());
}

TZolContainer* TZolComponent::PostedValuesContainer() {
  if (plat::Supports<IZolForm>(Owner()))
    return GetOwnerWebForm();
  return ownerWebForm(Owner());
}

bool TZolComponent::HandleEventIntercept(TExtObject* Sender, const String& EventName) {
  TZolStrings* query = GetQueryParams();
  // A value change may free the component: nothing of it is touched afterwards then.
  plat::TComponentRef<TZolComponent> self(this);
  assignPostedValues(query, PostedValuesContainer());
  if (!self)
    return false;
  TEventParams params(query);
  if (FJSHelper->HandleEvent(EventName, Sender, params.Get()))
    DOHandleEvent(EventName, params.Get());
  return false;
}

void TZolComponent::DOHandleEvent(const String& EventName, TZolStrings* Params) {
  // The component's own handling may free it (a timer freed by its OnTimer).
  const plat::TComponentRef<TZolComponent> alive(this);
  JSEventHandler(EventName, Params);
  if (alive && FOnEventHandler)
    FOnEventHandler(this, EventName, Params);
}

// --- TZolControl: the entry of an event ---

TExtHandleEventIntercept TZolControl::GetHandleIntercept() {
  return {this, &TZolControl::HandleEventIntercept};
}

String TZolControl::JSAjaxAuxParams(const String&, TExtObject*) {
  return ajaxAuxParams(GetOwnerWebForm());
}

TZolContainer* TZolControl::PostedValuesContainer() {
  if (TZolContainer* webForm = GetOwnerWebForm())
    return webForm;
  return ownerWebForm(Owner());
}

bool TZolControl::IsDataEvent(const String& EventName) {
  return plat::SameText(EventName, "data") || plat::SameText(EventName, "load");
}

bool TZolControl::CanHandleEvent(const String& EventName) {
  return IsDataEvent(EventName) || IsEnabled();
}

bool TZolControl::HandleEventIntercept(TExtObject* Sender, const String& EventName) {
  if (plat::SameText(EventName, "_dummy_"))
    return true;
  IZolWebSession* session = ZolWebSession();
  TZolEventRecord* record = session ? &session->LastEventRec() : nullptr;
  if (record) {
    record->Handled = false;
    record->EventName = EventName;
    record->Obj = Sender;
    record->Control = this;
    record->Valid = true;
  }
  // The record stays valid only while the event is handled, however the handlers end.
  struct TInvalidate {
    TZolEventRecord* Record;
    ~TInvalidate() {
      if (Record)
        Record->Valid = false;
    }
  } invalidate{record};
  TZolStrings* query = GetQueryParams();
  // A value change may free the control: nothing of it is touched afterwards then.
  plat::TComponentRef<TZolControl> self(this);
  assignPostedValues(query, PostedValuesContainer());
  if (!self)
    return false;
  if ((!record || !record->Handled) && CanHandleEvent(EventName)) {
    TEventParams params(query);
    // False: a handler freed this control; nothing of it may be touched any more.
    if (FJSHelper->HandleEvent(EventName, Sender, params.Get()))
      DOHandleEvent(EventName, params.Get());
  }
  return false;
}

void TZolControl::DOHandleEvent(const String& EventName, TZolStrings* Params) {
  JSEventHandler(EventName, Params);
  if (FAjaxEvent)
    FAjaxEvent(this, EventName, Params);
}

TExtObject* TZolControl::GetEventTargetControl() {
  return GetJSComponent();
}

// --- TZolControl: the standard listeners ---

bool TZolControl::listenersLive() const {
  return !FIsLoading;
}

void TZolControl::setListener(bool On, const char* EventName, plat::TVarArray Params, const TZolJSEvent& Handler) {
  TExtObject* target = GetEventTargetControl();
  if (!target)
    return;
  if (On)
    JSAddEvent(EventName, Params, Handler, target);
  else
    JSRemoveEvent(EventName, Handler, target);
}

void TZolControl::InternalSetOnClick(bool On) {
  if (FHasCustomClicks)
    return;
  setListener(On, "click", {"this", JSExpressionValue("%0.nm")}, TZolJSEvent(this, &TZolControl::H_JSOnClick));
}

void TZolControl::InternalSetOnDblClick(bool On) {
  if (FHasCustomClicks)
    return;
  setListener(On, "dblclick", {"this", JSExpressionValue("%0.nm")},
              TZolJSEvent(this, &TZolControl::H_JSOnDblClick));
}

void TZolControl::InternalSetOnMouseDown(bool On) {
  setListener(On, "mousedown",
              {"This", JSExpressionValue("%0.nm"), "X", JSExpressionValue("%1"), "Y", JSExpressionValue("%2"), "B",
               JSExpressionValue("%3")},
              TZolJSEvent(this, &TZolControl::H_JSOnMouseDown));
}

void TZolControl::InternalSetOnMouseUp(bool On) {
  setListener(On, "mouseup",
              {"this", JSExpressionValue("%0.nm"), "X", JSExpressionValue("%1"), "Y", JSExpressionValue("%2"), "B",
               JSExpressionValue("%3")},
              TZolJSEvent(this, &TZolControl::H_JSOnMouseUp));
}

void TZolControl::InternalSetOnMouseEnter(bool On) {
  setListener(On, "mouseover", {"this", JSExpressionValue("%0.nm")},
              TZolJSEvent(this, &TZolControl::H_JSOnMouseOver));
}

void TZolControl::InternalSetOnMouseLeave(bool On) {
  setListener(On, "mouseout", {"this", JSExpressionValue("%0.nm")},
              TZolJSEvent(this, &TZolControl::H_JSOnMouseOut));
}

void TZolControl::InternalSetOnResize(bool On) {
  setListener(On, "resize",
              {"this", JSExpressionValue("%0.nm"), "w", JSExpressionValue("%1"), "h", JSExpressionValue("%2")},
              TZolJSEvent(this, &TZolControl::H_JSOnResize));
}

void TZolControl::InternalSetOnEndDrag(bool On) {
  setListener(On, "enddrag",
              {"this", JSExpressionValue("%0.nm"), "x", JSExpressionValue("%1"), "y", JSExpressionValue("%2")},
              TZolJSEvent(this, &TZolControl::H_JSOnMove));
}

// --- TZolControl: the event properties ---

// The click listener also serves an action or a click of the subclass's own, so clearing the
// handler keeps it for them.
void TZolControl::SetOnClick(const plat::TNotifyEvent& Value) {
  FOnClick = Value;
  OnClick = Value;
  if (listenersLive())
    InternalSetOnClick(FOnClick.Assigned() || HasAction() || HasClick());
}

void TZolControl::SetOnDblClick(const plat::TNotifyEvent& Value) {
  FOnDblClick = Value;
  if (listenersLive())
    InternalSetOnDblClick(Value.Assigned());
}

void TZolControl::SetOnMouseDown(const plat::TMouseEvent& Value) {
  FOnMouseDown = Value;
  if (listenersLive())
    InternalSetOnMouseDown(Value.Assigned());
}

void TZolControl::SetOnMouseEnter(const plat::TNotifyEvent& Value) {
  FOnMouseEnter = Value;
  if (listenersLive())
    InternalSetOnMouseEnter(Value.Assigned());
}

void TZolControl::SetOnMouseLeave(const plat::TNotifyEvent& Value) {
  FOnMouseLeave = Value;
  if (listenersLive())
    InternalSetOnMouseLeave(Value.Assigned());
}

void TZolControl::SetOnMouseMove(const plat::TMouseMoveEvent& Value) {
  FOnMouseMove = Value;
  if (listenersLive())
    InternalSetOnMouseMove(Value.Assigned());
}

void TZolControl::SetOnMouseUp(const plat::TMouseEvent& Value) {
  FOnMouseUp = Value;
  if (listenersLive())
    InternalSetOnMouseUp(Value.Assigned());
}

void TZolControl::SetOnResize(const TZolResizeEvent& Value) {
  FOnResize = Value;
  if (listenersLive())
    InternalSetOnResize(Value.Assigned());
}

void TZolControl::SetOnEndDrag(const TZolEndDragEvent& Value) {
  FOnEndDrag = Value;
  if (listenersLive())
    InternalSetOnEndDrag(Value.Assigned());
}

// --- TZolControl: the server handlers ---

void TZolControl::H_JSOnClick(TExtObject*, const String&, TZolStrings*) {
  DoClick();
}

void TZolControl::H_JSOnDblClick(TExtObject*, const String&, TZolStrings*) {
  if (FOnDblClick)
    FOnDblClick(this);
}

void TZolControl::H_JSOnMouseOver(TExtObject*, const String&, TZolStrings*) {
  if (FOnMouseEnter)
    FOnMouseEnter(this);
}

void TZolControl::H_JSOnMouseOut(TExtObject*, const String&, TZolStrings*) {
  if (FOnMouseLeave)
    FOnMouseLeave(this);
}

namespace {

void fireMouse(TZolControl* Sender, const plat::TMouseEvent& Handler, TZolStrings* Params) {
  if (!Handler)
    return;
  int32_t x = 0, y = 0, b = 0;
  if (Params) {
    x = Params->GetParam("X")->AsInteger(0);
    y = Params->GetParam("Y")->AsInteger(0);
    b = Params->GetParam("B")->AsInteger(0);
  }
  Handler(Sender, MouseButtonFromJS(b), plat::TShiftState(), x, y);
}

} // namespace

void TZolControl::H_JSOnMouseDown(TExtObject*, const String&, TZolStrings* Params) {
  fireMouse(this, FOnMouseDown, Params);
}

void TZolControl::H_JSOnMouseUp(TExtObject*, const String&, TZolStrings* Params) {
  fireMouse(this, FOnMouseUp, Params);
}

void TZolControl::H_JSOnResize(TExtObject*, const String&, TZolStrings* Params) {
  const int oldWidth = Width();
  const int oldHeight = Height();
  const int w = std::max(0, paramInt32(Params, "w", oldWidth));
  const int h = std::max(0, paramInt32(Params, "h", oldHeight));
  {
    TSizeCallBackScope scope(this);
    SetBounds(Left(), Top(), w, h);
  }
  if (FOnResize)
    FOnResize(this, oldWidth, oldHeight);
}

void TZolControl::H_JSOnMove(TExtObject*, const String&, TZolStrings* Params) {
  const int x = paramInt32(Params, "x", Left());
  const int y = paramInt32(Params, "y", Top());
  {
    TSizeCallBackScope scope(this);
    SetBounds(x, y, Width(), Height());
  }
  if (FOnEndDrag)
    FOnEndDrag(this, Left(), Top());
}

} // namespace zol
