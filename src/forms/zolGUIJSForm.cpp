/*
 * Runs a server-side web form that drives a browser page by adding JavaScript statements to the
 * current session. WebCreate checks that the form is owned by a proxy form, which is itself owned
 * by the application, and reserves a block of tab indexes. DoHandle repeats the load steps until
 * no pass adds components, then seals the form. Show, ShowModal and the dialogs write script and
 * then either return at once or, when the session allows synchronous operations, process session
 * events until a modal result or a browser "callback" event arrives. JSEventHandler dispatches
 * browser events by name, and InternalClose either hands the proxy to the session for freeing or
 * hides the form and runs its pending callback.
 */
#include "forms/zolGUIJSForm.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIUtils.h"
#include "controls/zolControlKit.h"
#include "forms/zolGUIForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"

#include <cstdint>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolCallBackObj, plat::TObject)
// The settings that a form proxy reaches by name: its caption, colour, client size, size
// constraints (the control's) and the form's events.
PLAT_IMPLEMENT_PUBLISHED(TZolBaseJSForm, TZolContainer) {
  using T = TZolBaseJSForm;
  P.Property("Caption", &T::GetCaption, &T::SetCaption);
  // Typed as a colour, so Color is handled as a colour value rather than a plain integer.
  P.Property("Color", &T::GetColor, &T::SetColor).Type(plat::TColorTypeInfo());
  // ClientWidth and ClientHeight read the control's Width and Height; their setters below ignore
  // the value.
  P.Property("ClientWidth", &T::GetClientWidth, &T::SetClientWidth).NoDefault();
  P.Property("ClientHeight", &T::GetClientHeight, &T::SetClientHeight).NoDefault();
  P.Property("OnShow", &T::GetOnShow, &T::SetOnShow);
  // The published name OnResize maps to the form-resize accessors, not to the control's own resize
  // event.
  P.Property("OnResize", &T::GetOnFormResize, &T::SetOnFormResize);
  P.Property("OnClose", &T::GetOnClose, &T::SetOnClose);
  // Only these five mouse events are published for forms.
  publishMouseEvents(P,
                     {TZolMouseEventProp::Click, TZolMouseEventProp::MouseDown, TZolMouseEventProp::MouseUp,
                      TZolMouseEventProp::MouseEnter, TZolMouseEventProp::MouseLeave});
}

namespace {

// The largest int value; it marks a form that no nested wait currently holds.
constexpr int kNoLevel = 2147483647;
// Every form takes its own block of tab indexes.
constexpr int32_t kTabBlock = 128;

// A request parameter as an integer: absent, non-numeric or negative values count as 0.
int sizeParam(TZolStrings* Params, const String& Name) {
  if (!Params)
    return 0;
  // The value is trimmed before parsing. For example, " 640 " gives 640, while "abc" and "-5" both
  // give 0.
  const int value = plat::StrToIntDef(plat::Trim(Params->Values(Name)), 0);
  return value < 0 ? 0 : value;
}

TZolGUISession* sessionOf(TZolGUIApplication* App) {
  // The current request's session is preferred; the application's session is the fallback. With
  // neither, the result is null and callers skip their work.
  if (TZolGUISession* s = ZolSession())
    return s;
  return App ? App->ZolSession() : nullptr;
}

// A text the browser posted with an event, as the request's decoded list holds it.
String postedText(TZolStrings* Params, const char* Name) {
  // A null list gives an empty text.
  return Params ? Params->Values(Name) : String();
}

// A message that starts with "@@" loses the mark and asks the callback for the mask arguments.
String takeMask(String& Msg) {
  // For example, "@@Saved" becomes "Saved", and ",undefined,true" is returned to be appended after
  // the ajaxRequest parameter object.
  if (plat::StartsStr("@@", Msg)) {
    Msg.erase(0, 2);
    return ",undefined,true";
  }
  return String();
}

} // namespace

// ---- callbacks

void TZolCallBackObj::Clear() {
  // All four callbacks are dropped, so the answer to a later dialog cannot reach a handler left
  // over from an earlier one.
  FCallBack.Clear();
  FCallBackPrompt.Clear();
  FCallBackAnon = nullptr;
  FCallBackPromptAnon = nullptr;
}

void TZolCallBackObj::Destroy() {
  Clear();
  inherited::Destroy();
}

// Button ids are compared exactly. Any other id, including an empty one, gives mrNone.
int ZolDialogResult(const String& ButtonID) {
  if (ButtonID == "ok")
    return plat::mrOk;
  if (ButtonID == "cancel")
    return plat::mrCancel;
  if (ButtonID == "yes")
    return plat::mrYes;
  if (ButtonID == "no")
    return plat::mrNo;
  return plat::mrNone;
}

// ---- construction and destruction

void TZolBaseJSForm::Create(plat::TComponent* AOwner, TZolFormModes FormModes) {
  // The form-mode flags are set before the container's own Create runs.
  SetFormMode(FormModes);
  TZolContainer::Create(AOwner);
  SetParentAlignmentControl(false);
  // -1 means the form has no image.
  FImageIndex = -1;
  FMovable = true;
}

void TZolBaseJSForm::WebCreate() {
  inherited::WebCreate();
  SetLayout(GetDefaultLayout());
  FTabOrders.clear();
  FFreeOnClose = true;
  // The owner must be the proxy form, and the proxy's owner must be the application; otherwise
  // WebCreate throws.
  if (!plat::ObjectAs<TZolBaseForm>(Owner()))
    throw plat::Exception("TZolJSForm Owner must be TZolBaseForm");
  FZolGUIApplication = plat::ObjectAs<TZolGUIApplication>(Owner()->Owner());
  if (!FZolGUIApplication)
    throw plat::Exception("TZolForm Owner must be TZolGUIApplication");
  // This takes the next tab block. For example, with LastTabStart at 256 the form starts at 256
  // and the next form at 384. FTabBlockTaken tells Destroy that there is a block to give back.
  if (TZolGUIMainModule* module = FZolGUIApplication->ZolMainModule()) {
    FStartTab = module->LastTabStart();
    module->SetLastTabStart(FStartTab + kTabBlock);
    FTabBlockTaken = true;
  }
  FHeader = plat::NewObject<plat::TStringList>();
  FAlerts = plat::NewObject<plat::TStringList>();
  FScript = plat::NewObject<plat::TStringList>();
  // Any change to the script list sets FScriptChanged through H_ScriptChanged.
  FScript->SetOnChange(plat::TNotifyEvent(this, &TZolBaseJSForm::H_ScriptChanged));
  FCallBackObj = plat::NewObject<TZolCallBackObj>();
}

void TZolBaseJSForm::H_ScriptChanged(plat::TObject*) {
  FScriptChanged = true;
}

void TZolBaseJSForm::Destroy() {
  // The block is returned only if no later form took one after it. For example, start 256 and
  // LastTabStart 384 resets to 256; if another form has moved it to 512, it is left alone.
  if (FTabBlockTaken && FZolGUIApplication) {
    if (TZolGUIMainModule* module = FZolGUIApplication->ZolMainModule();
        module && module->LastTabStart() == FStartTab + kTabBlock)
      module->SetLastTabStart(FStartTab);
  }
  inherited::Destroy();
  // The callback holder and the lists are freed only after the base destruction has run.
  plat::FreeAndNil(FCallBackObj);
  plat::FreeAndNil(FHeader);
  plat::FreeAndNil(FAlerts);
  plat::FreeAndNil(FScript);
}

void TZolBaseJSForm::SetFormMode(TZolFormModes Value) {
  FFormMode = Value;
  // The mode flags are cached from the set so that later checks need no set lookups.
  FIsMaster = Value.Contains(fmMaster);
  FIsLogin = Value.Contains(fmLogin);
  FIsMain = Value.Contains(fmMain);
}

// ---- statements

void TZolBaseJSForm::WriteJS(const String& Statement) {
  // With no session, the statement is dropped.
  if (TZolGUISession* session = sessionOf(FZolGUIApplication))
    session->AddJS(Statement);
}

plat::TComponent* TZolBaseJSForm::SenderForm() {
  // Callbacks receive the owning proxy form as their sender where there is one, otherwise this
  // object.
  if (auto* form = plat::ObjectAs<TZolBaseForm>(Owner()))
    return form;
  return this;
}

bool TZolBaseJSForm::IsBlocking() {
  TZolGUISession* session = sessionOf(FZolGUIApplication);
  // No session means no blocking, so every caller takes its non-waiting path and returns 0.
  return session && session->AllowSynchronousOps();
}

// ---- client variables

void TZolBaseJSForm::SetClientVars() {
  // The client-side object name is the owner's trimmed Name, or the form's JS name plus "_C" when
  // that is empty.
  String f = Owner() ? plat::Trim(Owner()->Name()) : String();
  if (f.empty())
    f = GetThisJSName() + "_C";
  String root;
  if (TZolGUISession* session = sessionOf(FZolGUIApplication))
    root = session->GetURLPath();
  if (root.empty())
    root = "/";
  // For example, an owner "Form1" with the path "/app" gives
  // _cdo_("Form1");Form1.ajxS=AjaxSuccess;Form1.ajxF=AjaxFailure; then the rootObj flag, and
  // Form1.appRoot set to "/app" as a JS string.
  const String code = "_cdo_(\"" + f + "\");" + f + ".ajxS=AjaxSuccess;" + f + ".ajxF=AjaxFailure;" +
                      GetThisJSName() + ".rootObj=true;" + f + ".appRoot=" + StrToJS(root) + ";";
  JSAfterCreate(code, GetJSControl());
}

// ---- render loop

void TZolBaseJSForm::DoBeforeHandle() {
  DoBeforeAjaxHandle();
}

void TZolBaseJSForm::DoHandle() {
  // The loading state is captured once, so every pass reports the first-render state to
  // DoLoadCompleted.
  const bool loading = GetIsLoading();
  IZolWebSession* session = ZolWebSession();
  try {
    do {
      // The flag is reset at the start of each pass, so only components added during this pass
      // cause another pass.
      if (session)
        session->SetComponentAdded(false);
      try {
        DoBeforeLoadCompleted();
        DoBeforeRender();
        // The first-render set-up runs once: a further pass finds the form rendered.
        if (loading && GetIsLoading())
          PreLoadCompleted();
      } catch (...) {
        // DoLoadCompleted runs even when a step throws, so the load state is closed before the
        // exception leaves.
        DoLoadCompleted(loading);
        throw;
      }
      DoLoadCompleted(loading);
    } while (session && session->GetComponentAdded());
  } catch (...) {
    // A failed render also seals the form and runs DoRenderCompleted before the exception is
    // rethrown.
    FSealed = true;
    DoRenderCompleted();
    throw;
  }
  FSealed = true;
  DoRenderCompleted();
}

void TZolBaseJSForm::DoAfterHandle() {
  DoAfterLoadCompleted(false);
}

void TZolBaseJSForm::DoFinalHandle() {
  DoFinalLoadCompleted(false);
}

void TZolBaseJSForm::PreLoadCompleted() {
  // The proxy form's client events and Ajax handler are copied onto this form before the first
  // render completes.
  if (auto* form = plat::ObjectAs<TZolBaseForm>(Owner())) {
    if (form->GetClientEvents() && ClientEvents())
      ClientEvents()->Assign(form->GetClientEvents());
    SetOnAjaxEvent(form->GetOnAjaxEvent());
  }
  // Only the master form sets the number separators on the client.
  if (FIsMaster)
    AssignLocaleParams();
  if (FIsMain) {
    // Only the main form starts the idle timer, and only when the server module gives a positive
    // timeout.
    TZolGUIServerModule* server = TZolRequestScope::CurrentModule();
    FIdleSecs = server ? server->IdleTimeoutSecs() : 0;
    if (FIdleSecs > 0)
      StartIdleTimer();
  }
  SetClientVars();
}

void TZolBaseJSForm::StartIdleTimer() {
  const String runner = GetThisJSName() + "_idle";
  FIdleTimerName = runner;
  // The interval is half the idle timeout, in milliseconds. For example, 300 s gives 150000 ms,
  // and 45 s truncates to 22 × 1000 = 22000.
  const int64_t interval = int64_t(FIdleSecs / 2) * 1000;
  WriteJS("var " + runner + "=new Ext.util.TaskRunner({interval:1000});");
  // Each tick posts a "timer" event with idle:1, which JSEventHandler checks before firing
  // OnSessionIdle.
  WriteJS(runner + ".start({interval:" + std::to_string(interval) + ",run:function(){ajaxRequest(" +
          GetThisJSName() + ",\"timer\",{idle:1,notSeq:1});}});");
  WriteJS(runner + ".zolStop=function(){this.stopAll()};");
  // The runner is registered by name in zolVars._timers, and its zolStop stops all of its tasks.
  WriteJS("zolVars._timers[\"" + runner + "\"]=" + runner + ";");
}

void TZolBaseJSForm::AssignLocaleParams() {
  const plat::TFormatSettings fmt = FmtSettings();
  // Each separator is a single character, quoted through StrToJS.
  WriteJS("Ext.util.Format.decimalSeparator=" + StrToJS(String(1, fmt.DecimalSeparator)) + ";");
  WriteJS("Ext.util.Format.thousandSeparator=" + StrToJS(String(1, fmt.ThousandSeparator)) + ";");
}

void TZolBaseJSForm::FinalLoadCompleted() {
  inherited::FinalLoadCompleted();
  // OnReady fires only after the base class has finished its final load step.
  if (FOnReady)
    FOnReady(SenderForm());
}

void TZolBaseJSForm::BeforeComponentsLoadCompleted() {
  inherited::BeforeComponentsLoadCompleted();
  // Until the form has been shown, DoShow runs with the stored modal flag. If showing added
  // components, their loaded states are reset so that the load runs again for them.
  if (!FFormShown) {
    DoShow(FModal);
    IZolWebSession* session = ZolWebSession();
    if (session && session->GetComponentAdded()) {
      session->SetComponentAdded(false);
      SetComponentsBeforeLoaded();
      SetComponentsLoaded(false);
    }
  }
}

void TZolBaseJSForm::DoBeforeShow() {
  if (FOnBeforeShow)
    FOnBeforeShow(SenderForm());
}

void TZolBaseJSForm::DoShow(bool Modal) {
  // At this level DoShow only records the modal flag.
  FModal = Modal;
}

// ---- showing and closing

void TZolBaseJSForm::InitShow(const TZolDialogCallBackProc& CallBack) {
  // Each InitShow clears the result and the wait level and keeps exactly one kind of callback: the
  // one passed in.
  FModalResult = 0;
  FCurrentLevel = kNoLevel;
  FCallBack = CallBack;
  FCallBackAnon = nullptr;
}

void TZolBaseJSForm::InitShow(const TZolDialogCallBackAnonProc& CallBack) {
  FModalResult = 0;
  FCurrentLevel = kNoLevel;
  FCallBack.Clear();
  FCallBackAnon = CallBack;
}

void TZolBaseJSForm::Show(const TZolDialogCallBackAnonProc& CallBack) {
  InitShow(CallBack);
  DoShow(false);
}

void TZolBaseJSForm::Show(const TZolDialogCallBackProc& CallBack) {
  InitShow(CallBack);
  DoShow(false);
}

void TZolBaseJSForm::ShowModal(const TZolDialogCallBackAnonProc& CallBack) {
  // A call made while the form is already showing is ignored.
  if (FShowing)
    return;
  InitShow(CallBack);
  DoShow(true);
}

void TZolBaseJSForm::ShowModal(const TZolDialogCallBackProc& CallBack) {
  if (FShowing)
    return;
  InitShow(CallBack);
  DoShow(true);
}

// Without synchronous operations the session cannot wait: the form shows and the answer is 0.
int TZolBaseJSForm::ShowModal() {
  // An already showing form returns 0 without waiting.
  if (FShowing)
    return 0;
  InitShow(TZolDialogCallBackProc());
  DoShow(true);
  if (!IsBlocking())
    return 0;
  TZolGUISession* session = sessionOf(FZolGUIApplication);
  // The session is non-null here because IsBlocking returned true.
  if (!session->CheckCanBlock())
    throw plat::Exception("Blocking method ShowModal() can not be called here.");
  // The level keeps the form from the session's clean-up while this wait is on.
  FCurrentLevel = session->NestedLevel();
  FBlocking = true;
  // A handler run meanwhile may free the form outright; then there is nothing left to wait for.
  plat::TComponentRef<TZolBaseJSForm> self(this);
  try {
    // The wait ends on a nonzero modal result, on InternalClose clearing FBlocking, or when the
    // form is freed.
    while (self && FModalResult == 0 && FBlocking)
      session->ProcessEvents(0, true);
  } catch (const plat::EAbort&) {
    // An abort is not passed on: the level is released and the current result is returned.
    if (self)
      FCurrentLevel = kNoLevel;
  }
  return self ? FModalResult : 0;
}

void TZolBaseJSForm::Hide() {
  SetVisible(false);
  FShowing = false;
}

void TZolBaseJSForm::SetModalResult(int Value) {
  // A zero result is only stored. A nonzero result closes the form if it is showing.
  FModalResult = Value;
  if (Value != 0 && FShowing)
    InternalClose();
}

void TZolBaseJSForm::SetFreeOnClose(bool Value) {
  FFreeOnClose = Value;
}

void TZolBaseJSForm::DoClose(plat::TCloseAction& Action) {
  if (FOnClose)
    FOnClose(SenderForm(), Action);
  if (auto* form = plat::ObjectAs<TZolBaseForm>(Owner()))
    form->WebFormClose(Action);
}

void TZolBaseJSForm::InternalClose() {
  // This guard stops a second close from starting while one is running, including a nested call
  // from OnClose.
  if (GetIsDestroying() || FIsClosing)
    return;
  FIsClosing = true;
  // Clearing FBlocking ends a ShowModal wait on this form.
  FBlocking = false;
  plat::TCloseAction action = plat::caHide;
  try {
    if (FShowing) {
      // The callback is armed before OnClose runs. If the form is freed instead of hidden,
      // DoDestroy runs the callback.
      FCallBackArmed = true;
      DoClose(action);
      // caNone from OnClose or from the proxy cancels the close: the result is cleared and the
      // form stays showing.
      if (action == plat::caNone) {
        FModalResult = 0;
        FIsClosing = false;
        return;
      }
      FShowing = false;
    }
  } catch (...) {
    // The closing flag is cleared on an exception, so a later close can run.
    FIsClosing = false;
    throw;
  }
  // FLastModalResult is the value that ExecuteCallback passes to the callbacks.
  FLastModalResult = FModalResult;
  // Login and main forms are always freed on close, whatever FFreeOnClose was set to.
  if (FIsLogin || FIsMain)
    FFreeOnClose = true;
  FIsClosing = false;
  plat::TComponent* proxy = Owner();
  if (FFreeOnClose) {
    // Never freed at once: the close may run inside the form's own code (an OnShow handler
    // on the first page), so the session frees it at the end of the request.
    if (TZolGUISession* session = sessionOf(FZolGUIApplication))
      session->AddToComponentCleanup(proxy);
    else
      proxy->Free();
    return;
  }
  // A form that is kept is hidden, and its armed callback runs once.
  Hide();
  FCloseEvent = false;
  if (FCallBackArmed) {
    FCallBackArmed = false;
    ExecuteCallback();
  }
}

void TZolBaseJSForm::DetachEndedSessionWorker() {
  // Only login and main forms detach the worker, and only once their session has terminated.
  if (!FIsLogin && !FIsMain)
    return;
  if (TZolGUISession* session = sessionOf(FZolGUIApplication); session && session->GetTerminated())
    session->DetachWorker(true);
}

void TZolBaseJSForm::ExecuteCallback() {
  plat::TComponent* sender = SenderForm();
  // If both callbacks are set, the method runs before the anonymous one.
  if (FCallBack)
    FCallBack(sender, FLastModalResult);
  if (FCallBackAnon)
    FCallBackAnon(sender, FLastModalResult);
}

void TZolBaseJSForm::DoDestroy() {
  // A std::exception from a callback or OnDestroy is handed to the session. If the session does
  // not take it, the message is shown as an alert. Other exception types are not caught here.
  try {
    if (FCallBackArmed) {
      FCallBackArmed = false;
      ExecuteCallback();
    }
    if (FOnDestroy)
      FOnDestroy(SenderForm());
  } catch (const std::exception& e) {
    const String msg = e.what();
    TZolGUISession* session = sessionOf(FZolGUIApplication);
    if (!session || !session->HandleException(std::current_exception(), msg, false))
      Alert(msg);
  }
}

// ---- dialogs

void TZolBaseJSForm::_ShowMessage(const String& Msg, bool WithCallback) {
  // The message is copied because takeMask strips the mark in place.
  String text = Msg;
  const String mask = takeMask(text);
  const String m = ConvertCR(text);
  String c;
  // The fn option sends the pressed button id back as a "callback" event.
  if (WithCallback)
    c = ",fn:function(bid){ajaxRequest(" + GetThisJSName() + ",\"callback\",{ButtonID:bid}" + mask + ")}";
  String b = zolRemoveAmp(plat::MsgDlgButtonCaption(plat::mbOK));
  // The OK caption loses its ampersand. If it reads "ok" in any case, it is left empty so that the
  // client's default caption is used.
  b = plat::SameText(b, "ok") ? String() : StrToJS(b);
  WebMsgShow(FZolGUIApplication ? FZolGUIApplication->AppName() : String(), m, b, c, false);
}

void TZolBaseJSForm::_MessageDlg(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                                 plat::TMsgDlgButtons Buttons, bool WithCallback, bool IsPrompt,
                                 bool Multiline) {
  String text = Msg;
  const String mask = takeMask(text);
  const String m = ConvertCR(text);
  String c;
  // A prompt reports to "promptcallback" and also sends the entered text t. For example, a plain
  // dialog gives ajaxRequest(name,"callback",{ButtonID:bid}).
  if (WithCallback)
    c = "ajaxRequest(" + GetThisJSName() + ",\"" + (IsPrompt ? "promptcallback" : "callback") + "\"," +
        (IsPrompt ? "{ButtonID:bid, text:t}" : "{ButtonID:bid}") + mask + ")";
  WebMsgDlg(m, c, Value, DlgType, Buttons, IsPrompt, Multiline);
}

void TZolBaseJSForm::waitForCallBack(const char* Method) {
  TZolGUISession* session = sessionOf(FZolGUIApplication);
  if (!session || !session->CheckCanBlock())
    throw plat::Exception(String("Blocking method ") + Method + "() can not be called here.");
  // As for a modal wait: a form closed during its own dialog stays until the dialog's handler
  // has read its answer.
  struct LevelMark {
    plat::TComponentRef<TZolBaseJSForm> Form;
    const int Saved;
    // The mark saves the form's wait level and restores it on every exit path, but only if the
    // form still exists.
    LevelMark(TZolBaseJSForm* F, int Now) : Form(F), Saved(F->FCurrentLevel) { F->FCurrentLevel = Now; }
    ~LevelMark() {
      if (Form)
        Form->FCurrentLevel = Saved;
    }
  } mark(this, session->NestedLevel());
  // FCallBackDone is cleared before the loop; the "callback" and "promptcallback" branch of
  // JSEventHandler sets it.
  FCallBackDone = false;
  // A form freed outright by a handler run meanwhile gets no answer any more: the wait ends as
  // an abort.
  while (mark.Form && !FCallBackDone)
    session->ProcessEvents(0, true);
  if (!mark.Form)
    plat::Abort();
}

// Without synchronous operations a message cannot wait for its answer.
void TZolBaseJSForm::ShowMessage(const String& Msg) {
  const bool blocking = IsBlocking();
  // The browser is asked to report back only when the message will wait for its answer.
  _ShowMessage(Msg, blocking);
  if (blocking)
    waitForCallBack("ShowMessage");
}

void TZolBaseJSForm::ShowMessage(const String& Msg, const TZolDialogCallBackAnonProc& CallBack) {
  // The holder is cleared so that the answer reaches only this callback. An empty callback means
  // no callback request is sent.
  FCallBackObj->Clear();
  FCallBackObj->FCallBackAnon = CallBack;
  _ShowMessage(Msg, bool(CallBack));
}

void TZolBaseJSForm::ShowMessage(const String& Msg, const TZolDialogCallBackProc& CallBack) {
  FCallBackObj->Clear();
  // An empty method callback is not stored; the holder stays cleared.
  if (CallBack)
    FCallBackObj->FCallBack = CallBack;
  _ShowMessage(Msg, bool(CallBack));
}

void TZolBaseJSForm::ShowMessageN(const String& Msg) {
  FCallBackObj->Clear();
  _ShowMessage(Msg, false);
}

int TZolBaseJSForm::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) {
  FCallBackObj->Clear();
  const bool blocking = IsBlocking();
  // Blocking calls take their result from FCallBackRes, which the callback event sets.
  // Non-blocking calls return 0.
  _MessageDlg(Msg, String(), DlgType, Buttons, blocking, false, false);
  if (!blocking)
    return 0;
  waitForCallBack("MessageDlg");
  return FCallBackRes;
}

void TZolBaseJSForm::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                                const TZolDialogCallBackAnonProc& CallBack) {
  FCallBackObj->Clear();
  FCallBackObj->FCallBackAnon = CallBack;
  _MessageDlg(Msg, String(), DlgType, Buttons, bool(CallBack), false, false);
}

void TZolBaseJSForm::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                                const TZolDialogCallBackProc& CallBack) {
  FCallBackObj->Clear();
  if (CallBack)
    FCallBackObj->FCallBack = CallBack;
  _MessageDlg(Msg, String(), DlgType, Buttons, bool(CallBack), false, false);
}

void TZolBaseJSForm::MessageDlgN(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) {
  FCallBackObj->Clear();
  _MessageDlg(Msg, String(), DlgType, Buttons, false, false, false);
}

void TZolBaseJSForm::Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                            plat::TMsgDlgButtons Buttons, const TZolPromptCallBackAnonProc& CallBack,
                            bool Multiline) {
  FCallBackObj->Clear();
  FCallBackObj->FCallBackPromptAnon = CallBack;
  // A prompt always requests a callback, even when the given callback is empty.
  _MessageDlg(Msg, Value, DlgType, Buttons, true, true, Multiline);
}

void TZolBaseJSForm::Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                            plat::TMsgDlgButtons Buttons, const TZolPromptCallBackProc& CallBack,
                            bool Multiline) {
  FCallBackObj->Clear();
  if (CallBack)
    FCallBackObj->FCallBackPrompt = CallBack;
  _MessageDlg(Msg, Value, DlgType, Buttons, true, true, Multiline);
}

int TZolBaseJSForm::Prompt(const String& Msg, String& Value, plat::TMsgDlgType DlgType,
                           plat::TMsgDlgButtons Buttons, bool Multiline) {
  FCallBackObj->Clear();
  const bool blocking = IsBlocking();
  _MessageDlg(Msg, Value, DlgType, Buttons, blocking, true, Multiline);
  if (!blocking)
    return 0;
  waitForCallBack("Prompt");
  // Value is replaced by the posted text only after a completed wait.
  Value = FCallBackString;
  return FCallBackRes;
}

void TZolBaseJSForm::ShowProgress(const String& Msg) {
  WebMsgShow(FZolGUIApplication ? FZolGUIApplication->AppName() : String(), Msg, String(), String(), true);
}

void TZolBaseJSForm::UpdateProgress(double, const String&) {}

void TZolBaseJSForm::HideProgress() {}

void TZolBaseJSForm::ShowToast(const String& Msg) {
  WriteJS("Ext.toast({html:" + StrToJS(Msg) + ",closable:false,align:\"t\"});");
}

void TZolBaseJSForm::Alert(const String& Msg) {
  // While the form loads, alerts are queued. DisplayAlerts writes them, in order, after loading.
  if (GetIsLoading() && FAlerts) {
    FAlerts->Add(Msg);
    return;
  }
  WriteJS("alert(" + StrToJS(Msg) + ");");
}

void TZolBaseJSForm::DisplayAlerts() {
  if (GetIsLoading() || !FAlerts)
    return;
  // Each alert is removed from the queue before its script is written, so the queue is emptied in
  // first-in order.
  while (FAlerts->Count() > 0) {
    const String msg = FAlerts->Strings(0);
    FAlerts->Delete(0);
    WriteJS("alert(" + StrToJS(msg) + ");");
  }
}

void TZolBaseJSForm::WebMsgShow(const String&, const String&, const String&, const String&, bool) {}

void TZolBaseJSForm::WebMsgDlg(const String&, const String&, const String&, plat::TMsgDlgType,
                               plat::TMsgDlgButtons, bool, bool) {}

// ---- browser events

void TZolBaseJSForm::DOHandleEvent(const String& EventName, TZolStrings* Params) {
  inherited::DOHandleEvent(EventName, Params);
}

void TZolBaseJSForm::JSEventHandler(const String& EventName, TZolStrings* Params) {
  inherited::JSEventHandler(EventName, Params);
  TZolGUISession* session = sessionOf(FZolGUIApplication);
  // Event names are compared without regard to case.
  if (plat::SameText(EventName, "timer")) {
    // OnSessionIdle fires only for idle ticks, and only when the session's idle timer exceeds
    // FIdleSecs × 1000. For example, a 300 s timeout needs more than 300000.
    if (Params && plat::Trim(Params->Values("idle")) == "1" && session && FOnSessionIdle &&
        int64_t(session->IdleTimer()) > int64_t(FIdleSecs) * 1000)
      FOnSessionIdle(SenderForm());
  } else if (plat::SameText(EventName, "uresize")) {
    const int w = sizeParam(Params, "w");
    const int h = sizeParam(Params, "h");
    // The sum is taken in 64 bits. A size of 0 × 0 is ignored, while 1024 × 0 is applied.
    if (int64_t(w) + h > 0 && FZolGUIApplication) {
      FZolGUIApplication->SetScreenWH(w, h);
      DoScreenSize();
    }
  } else if (plat::SameText(EventName, "bclose")) {
    BrowserClose(session);
  } else if (plat::SameText(EventName, "cinfo")) {
    // Client info is accepted only by the master form.
    if (!FIsMaster)
      return;
    const String ci = postedText(Params, "ci");
    // An empty ci keeps the stored client info, but DoScreenSize still runs.
    if (!ci.empty() && FZolGUIApplication)
      FZolGUIApplication->SetClientInfo(ci);
    DoScreenSize();
  } else if (plat::SameText(EventName, "callback") || plat::SameText(EventName, "promptcallback")) {
    // The done flag is set first, so that a waitForCallBack loop ends after this event.
    FCallBackDone = true;
    FCallBackRes = ZolDialogResult(Params ? Params->Values("ButtonID") : String());
    FCallBackString = postedText(Params, "text");
    plat::TComponent* sender = SenderForm();
    if (plat::SameText(EventName, "promptcallback")) {
      // Prompt callbacks are copied but stay in the holder, so they run again if another
      // promptcallback arrives.
      const TZolPromptCallBackProc method = FCallBackObj->FCallBackPrompt;
      const TZolPromptCallBackAnonProc anon = FCallBackObj->FCallBackPromptAnon;
      if (method)
        method(sender, FCallBackRes, FCallBackString);
      if (anon)
        anon(sender, FCallBackRes, FCallBackString);
    } else {
      const TZolDialogCallBackProc method = FCallBackObj->FCallBack;
      const TZolDialogCallBackAnonProc anon = FCallBackObj->FCallBackAnon;
      // Dialog callbacks are cleared before they run, so a handler can open a new dialog with its
      // own callbacks.
      FCallBackObj->Clear();
      if (method)
        method(sender, FCallBackRes);
      if (anon)
        anon(sender, FCallBackRes);
    }
  }
}

void TZolBaseJSForm::BrowserClose(TZolGUISession* Session) {
  // Blocking is disabled while OnBrowserClose runs, and its exceptions are reported to the session
  // under "OnBrowserClose". Blocking is then re-enabled, and the session is told to terminate
  // after 0 seconds.
  if (Session)
    Session->DisableBlocking();
  try {
    TZolGUIMainModule* module = FZolGUIApplication ? FZolGUIApplication->ZolMainModule() : nullptr;
    if (module && module->OnBrowserClose)
      module->OnBrowserClose(module);
  } catch (...) {
    if (Session)
      Session->HandleException(std::current_exception(), "OnBrowserClose", false);
  }
  if (Session) {
    Session->EnableBlocking();
    Session->TerminateAfterSecs(0);
  }
}

void TZolBaseJSForm::DoScreenSize() {
  // OnScreenResize receives the screen size stored in the application.
  if (FOnScreenResize && FZolGUIApplication)
    FOnScreenResize(SenderForm(), FZolGUIApplication->ScreenWidth(), FZolGUIApplication->ScreenHeight());
}

// ---- other settings

void TZolBaseJSForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Outside loading, and unless the owner is doing the sizing, the new bounds are also passed on
  // to the proxy form.
  if (!GetIsLoading() && !FOwnerSizing) {
    if (auto* form = plat::ObjectAs<TZolBaseForm>(Owner()))
      form->SetBounds(ALeft, ATop, AWidth, AHeight);
  }
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZolBaseJSForm::SetActiveControl(plat::TWinControl* AControl) {
  FActiveControl = AControl;
  // Focus is sent to the client only while the form is showing; otherwise the control is just
  // stored.
  if (FShowing)
    if (auto* control = plat::ObjectAs<TZolControl>(AControl))
      control->WebFocus();
}

void TZolBaseJSForm::SetFormLayoutChanged(bool Value) {
  // During loading the value is stored as given. Afterwards only true is recorded, in
  // FLayoutChanged; false is ignored.
  if (GetIsLoading()) {
    FFormLayoutChanged = Value;
    return;
  }
  if (Value)
    FLayoutChanged = true;
}

void TZolBaseJSForm::SetImages(TZolComponent* Value) {
  FImages = Value;
}

void TZolBaseJSForm::SetOnAfterShow(const plat::TNotifyEvent& Value) {
  FOnAfterShow = Value;
}

TExtObject* TZolBaseJSForm::GetFormPanel() {
  // The panel getters below all return this same panel.
  return FJSFormPanel.Get();
}

TExtObject* TZolBaseJSForm::GetEventTargetControl() {
  return FJSFormPanel.Get();
}

TExtContainer* TZolBaseJSForm::GetContainer() {
  return FJSFormPanel.Get();
}

TExtObject* TZolBaseJSForm::GetActivePanel() {
  return FJSFormPanel.Get();
}

void TZolBaseJSForm::WebVisible(bool Value) {
  // Only hiding is forwarded, and only once the form has a JS control. Showing is ignored here.
  if (!Value && GetJSControl())
    inherited::WebVisible(Value);
}

String TZolBaseJSForm::GetDefaultLayout() {
  auto* form = plat::Supports<IZolForm>(Owner());
  // Mobile proxy forms use the "vbox" layout; all others use "absolute".
  return form && form->IsMobileForm() ? "vbox" : "absolute";
}

int TZolBaseJSForm::GetClientWidth() {
  return Width();
}
int TZolBaseJSForm::GetClientHeight() {
  return Height();
}
void TZolBaseJSForm::SetClientWidth(int) {}
void TZolBaseJSForm::SetClientHeight(int) {}

int TZolBaseJSForm::GetEffectiveWidth() const {
  // The const_cast allows the non-const client-size getter to be called.
  return const_cast<TZolBaseJSForm*>(this)->GetClientWidth();
}
int TZolBaseJSForm::GetEffectiveHeight() const {
  return const_cast<TZolBaseJSForm*>(this)->GetClientHeight();
}

int TZolBaseJSForm::GetControlCount() {
  // Controls are counted on the owning proxy. An owner that is not a TWinControl gives 0.
  auto* form = plat::ObjectAs<plat::TWinControl>(Owner());
  return form ? form->ControlCount() : 0;
}

plat::TControl* TZolBaseJSForm::GetControl(int Index) {
  auto* form = plat::ObjectAs<plat::TWinControl>(Owner());
  return form ? form->Controls(Index) : nullptr;
}

// The form's controls are the form proxy's children, not the web form's own.
int TZolBaseJSForm::RenderTabs(int FirstIndex, std::vector<TZolControl*>* List) {
  // FTabOrders is cleared first. When a list is passed in, the tab orders go there and FTabOrders
  // stays empty.
  FTabOrders.clear();
  std::vector<TZolControl*> children;
  // Only children that are TZolControl take part in tab ordering.
  for (int i = 0; i < GetControlCount(); ++i)
    if (auto* child = plat::ObjectAs<TZolControl>(GetControl(i)))
      children.push_back(child);
  return RenderChildTabs(std::move(children), FirstIndex, List ? List : &FTabOrders);
}

void TZolBaseJSForm::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The stored active control is dropped when that control is removed, so no freed control is
  // kept.
  if (Operation == plat::opRemove && AComponent == FActiveControl.Get())
    FActiveControl = nullptr;
}

void initializezolGUIJSForm() {}
void finalizezolGUIJSForm() {}

} // namespace zol
