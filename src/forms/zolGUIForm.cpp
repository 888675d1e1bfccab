/*
 * Runs forms in two ways. In web mode, owned by a TZolGUIApplication, nearly every call and
 * setting is forwarded to a companion web form made in Create. Outside web mode, which is allowed
 * only while designing, the form's own fields hold the settings. Create works out the form's mode
 * (main, master, login) from the session, builds the web form with it, then reads the resource; a
 * failed read frees what was read and the web form. Destroy unregisters the form from the main
 * module, frees the web form, drops the form from the session and may end the session. The class
 * operations installed at unit start choose the web form class and the instance builder per class.
 */
#include "forms/zolGUIForm.h"

#include "components/zolGUIBaseClasses.h"
#include "components/zolGUIClientEvents.h"
#include "components/zolGUIUtils.h"
#include "forms/zolGUIJSForm.h"
#include "forms/zolGUIStream.h"
#include "forms/zolMainMenu.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"

#include <algorithm>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolBaseIntermForm, plat::TForm)
PLAT_IMPLEMENT_CLASS(TZolBaseForm, TZolBaseIntermForm)
PLAT_IMPLEMENT_CLASS(TZolIntermForm, TZolBaseForm)

namespace {

// The form flags the resources of every form are read with.
constexpr uint8_t kFormReadFlags = 0x0A;
// Added to the read flags when the web form is borderless.
constexpr uint8_t kBorderlessFlag = 0x04;

// Plain functions so they can fill the class operation tables below.
plat::TClass baseJSFormClass() {
  return TZolBaseForm::JSFormClass();
}
plat::TClass formJSFormClass() {
  return TZolForm::JSFormClass();
}
bool answerFalse() {
  return false;
}
const plat::TStrings* noPropList() {
  return nullptr;
}

// The base table gives TZolBaseJSForm, answers false to both questions and has no property list;
// the TZolForm table differs only in its web form class and in its property list.
const TZolFormClassOps kBaseFormOps{&baseJSFormClass, &answerFalse, &answerFalse,
                                    &TZolBaseForm::CreateWebInstance, &noPropList};
const TZolFormClassOps kFormOps{&formJSFormClass, &answerFalse, &answerFalse,
                                &TZolBaseForm::CreateWebInstance, &ZolJSForm_FormPropList};

// False when the class has no operations or no login entry; both tables in this file answer false,
// so only classes with other operations can count as login forms.
bool classIsLoginForm(plat::TClass C) {
  const TZolFormClassOps* ops = ZolFormClassOps(C);
  return ops && ops->IsLoginForm && ops->IsLoginForm();
}

void eraseFrom(std::vector<plat::TComponent*>& List, plat::TComponent* C) {
  // Removes every occurrence of C; a list without it is left as it was.
  List.erase(std::remove(List.begin(), List.end(), C), List.end());
}

// Offers the action to every framework control owned by Root, depth first in owned order.
bool offerAction(plat::TComponent* Root, plat::TBasicAction* Action, bool Execute) {
  // Stops at the first control that handles the action; every component, control or not, is
  // searched in turn, so controls owned deeper down are reached too.
  for (int i = 0; i < Root->ComponentCount(); ++i) {
    plat::TComponent* c = Root->Components(i);
    if (auto* control = plat::ObjectAs<TZolControl>(c))
      if (Execute ? control->ExecuteAction(Action) : control->UpdateAction(Action))
        return true;
    if (offerAction(c, Action, Execute))
      return true;
  }
  return false;
}

// A setting of the web form in web mode, the form's own field otherwise.
template <class V, class G> V webOr(TZolBaseJSForm* Web, G Get, const V& Own) {
  // A null web form means either that the form is not in web mode or that the web form is gone; in
  // both cases the form's own field answers.
  return Web ? V((Web->*Get)()) : Own;
}
template <class V, class S> void setWebOr(TZolBaseJSForm* Web, S Set, V& Own, const V& Value) {
  // Only one place is written: in web mode the form's own field keeps its old value.
  if (Web)
    (Web->*Set)(Value);
  else
    Own = Value;
}

} // namespace

// ---- class operations

plat::TClass TZolBaseForm::JSFormClass() {
  return TZolBaseJSForm::StaticClass();
}

const TZolFormClassOps* TZolBaseForm::BaseFormClassOps() {
  return &kBaseFormOps;
}

// Construction runs Create with AOwner. The form is then registered with its application's main
// module, but only when it has a web form whose application has a main module; otherwise it is
// only constructed.
plat::TComponent* TZolBaseForm::CreateWebInstance(plat::TClass FormClass, plat::TComponent* AOwner) {
  auto* form = plat::Construct(plat::NewInstanceOf<TZolBaseForm>(FormClass), AOwner);
  if (TZolGUIApplication* app = form->FWebForm ? form->FWebForm->GetZolApplication() : nullptr)
    if (TZolGUIMainModule* module = app->ZolMainModule())
      module->RegisterFormInstance(form);
  return form;
}

// ---- construction

void TZolBaseForm::Create(plat::TComponent* AOwner) {
  // These defaults are set before anything is read, so the resource can override them.
  FFreeOnClose = true;
  FAsyncResize = true;
  FFont = plat::NewObject<TZolFont>();
  FFont->OnFontChanged = plat::TNotifyEvent(this, &TZolBaseForm::H_FontChanged);
  FClientEvents = plat::NewObject<TZolClientEvents>(static_cast<plat::TComponent*>(this));
  auto* app = plat::ObjectAs<TZolGUIApplication>(AOwner);
  // Web mode depends only on the owner's class.
  FWebMode = app != nullptr;
  if (!FWebMode) {
    // Outside the designer a form must have a TZolGUIApplication owner, otherwise creating it
    // throws.
    if (!ComponentState().Contains(plat::csDesigning))
      throw plat::Exception("Form Owner must be ZolApplication");
    FHeader = plat::NewObject<plat::TStringList>();
    FScript = plat::NewObject<plat::TStringList>();
    FScreenMask = plat::NewObject<TZolMask>(static_cast<plat::TComponent*>(this));
    FCreated = true;
    // A mobile form lays out as vbox, any other form as absolute.
    FLayout = IsMobileForm() ? "vbox" : "absolute";
    inherited::Create(AOwner);
    return;
  }
  // A null session gives no main class, no login class and no created login form, so the mode
  // below stays empty.
  TZolGUISession* session = app->ZolSession();
  const plat::TClass mainClass = session ? session->MainFormClass() : nullptr;
  const plat::TClass loginClass = session ? session->LoginFormClass() : nullptr;
  const bool loginCreated = session && session->LoginFormCreated();
  TZolGUIMainModule* module = app->ZolMainModule();

  // Only the control part: a web-mode form has no desktop window.
  plat::TScrollingWinControl::Create(AOwner);
  // A padding change realigns the form's children.
  Padding()->OnChange = plat::TNotifyEvent(this, &TZolBaseForm::DoPaddingChange);

  FFailed = false;
  FMode = {};
  // A form of the session's main class becomes main only while the main module has no main form
  // yet, or when there is no module. It is also master unless a login class exists and its form
  // was already made: with a login form created the mode is {fmMain}, and without a login class it
  // is {fmMain, fmMaster}. A form of the login class gets {fmLogin, fmMaster}. Every other form
  // gets no mode, and the main class wins if it is also the login class.
  if (mainClass && ClassType() == mainClass && (!module || !module->MainForm())) {
    FMode += TZolFormModes{fmMain};
    if (!(loginClass && loginCreated))
      FMode += TZolFormModes{fmMaster};
  } else if (loginClass && ClassType() == loginClass) {
    FMode = TZolFormModes{fmLogin, fmMaster};
  }

  const TZolFormClassOps* ops = ZolFormClassOps(ClassType());
  // Falls back to TZolBaseJSForm when the class has no operations or no web form entry.
  const plat::TClass webClass = ops && ops->JSFormClass ? ops->JSFormClass() : TZolBaseJSForm::StaticClass();
  const TZolFormModes modes = FMode;
  // The web form exists before the resource is read, so properties read through the forwarding
  // setters land on it.
  FWebForm = plat::ConstructBy(plat::NewInstanceOf<TZolBaseJSForm>(webClass),
                               [&](TZolBaseJSForm* W) { W->Create(this, modes); });

  uint8_t flags = kFormReadFlags;
  if (FWebForm->GetBorderless())
    flags |= kBorderlessFlag;
  if (IsMobileForm())
    flags |= zlfMobile;
  // Destroy erases the form from this list again in web mode, whether or not the read succeeded.
  if (session)
    session->Forms().push_back(this);

  // Counted before reading, so the failure path frees exactly the components the read added.
  const int ownedBeforeRead = ComponentCount();
  try {
    // A bare TZolBaseForm has no resource, and its web form only gets a unique name; any other
    // class must find its resource or the read throws EResNotFound.
    if (ClassType() == TZolBaseForm::StaticClass())
      FWebForm->SetName(zolUniqueObjectName("TZolGUIForm"));
    else if (!ZolInitInheritedComponent(this, flags, TZolBaseForm::StaticClass()))
      throw plat::EResNotFound("Resource " + ClassName() + " not found");
  } catch (...) {
    // Destroy uses this flag to decide whether the session ends.
    FFailed = true;
    // What was read has not joined the window in the browser yet (controls join at the first
    // render), so the window's end there would not take it along. It goes first, the last read
    // first, each while its parent and the web form still stand, and so ends its own browser
    // objects.
    zolFreeOwnedFrom(this, ownedBeforeRead);
    plat::FreeAndNil(FWebForm);
    // The web form is already null here, so forwarding calls during the teardown that follows do
    // nothing.
    throw;
  }
  // With OldCreateOrder, the OnCreate handler runs as the last step of Create.
  if (OldCreateOrder())
    DoCreate();
}

void TZolBaseForm::AfterConstruction() {
  inherited::AfterConstruction();
}

void TZolBaseForm::BeforeDestruction() {
  // The web form detaches from an ended session's worker before the inherited step runs.
  if (FWebMode && FWebForm)
    FWebForm->DetachEndedSessionWorker();
  inherited::BeforeDestruction();
}

void TZolBaseForm::DoCreate() {
  // Outside web mode the inherited DoCreate runs; a web-mode form whose web form is gone runs no
  // handler at all.
  if (!FWebMode || !FWebForm) {
    if (!FWebMode)
      inherited::DoCreate();
    return;
  }
  TZolGUISession* session = GetZolSession();
  // Blocking is switched off around the OnCreate handler and switched back on after it.
  if (session)
    session->DisableBlocking();
  try {
    if (OnCreate)
      OnCreate(this);
  } catch (const std::exception& e) {
    const String msg = e.what();
    // A std::exception from OnCreate goes to the session first. The web form shows it as an alert
    // only when there is no session or the session does not handle it. It is not rethrown, so the
    // form still gets made.
    if (!session || !session->HandleException(std::current_exception(), msg, false))
      if (FWebForm)
        FWebForm->Alert(msg);
  }
  if (session)
    session->EnableBlocking();
}

void TZolBaseForm::DoDestroy() {
  if (!FWebMode) {
    inherited::DoDestroy();
    return;
  }
  if (FWebForm)
    FWebForm->DoDestroy();
}

// Outside web mode the form frees its own lists, mask and layout objects before the inherited
// Destroy, then its font and client events after it; the web branch also frees those two last.
void TZolBaseForm::Destroy() {
  if (!FWebMode) {
    plat::FreeAndNil(FHeader);
    plat::FreeAndNil(FScript);
    plat::FreeAndNil(FScreenMask);
    plat::FreeAndNil(FLayoutConfig);
    plat::FreeAndNil(FLayoutAttribs);
    inherited::Destroy();
    plat::FreeAndNil(FFont);
    plat::FreeAndNil(FClientEvents);
    return;
  }
  // With OldCreateOrder, OnDestroy runs before the form leaves the main module and loses its web
  // form.
  if (OldCreateOrder())
    DoDestroy();
  bool moduleFound = false;
  // The owner is read here so the session can still be found once the web form is freed.
  TZolGUIApplication* app = plat::ObjectAs<TZolGUIApplication>(Owner());
  if (FWebForm) {
    if (TZolGUIApplication* webApp = FWebForm->GetZolApplication())
      if (TZolGUIMainModule* module = webApp->ZolMainModule()) {
        moduleFound = true;
        module->UnRegisterFormInstance(this);
      }
    plat::FreeAndNil(FWebForm);
  }
  TZolGUISession* session = ZolSession();
  if (!session && app)
    session = app->ZolSession();
  if (session) {
    eraseFrom(session->Forms(), this);
    session->RemoveFromComponentCleanup(this);
    // The session ends in two cases: a form that was made without fault but found no main module
    // to leave, or a failed form that was master. A failed login form, with {fmLogin, fmMaster},
    // ends the session. A failed form with no mode does not. A normal form registered with a
    // module does not.
    if ((!moduleFound && !FFailed) || (FFailed && FMode.Contains(fmMaster)))
      session->Terminate(String());
  }
  // Controls are removed before the scrolling control's own Destroy runs.
  zolRemoveControls(this);
  plat::TScrollingWinControl::Destroy();
  plat::FreeAndNil(FFont);
  plat::FreeAndNil(FClientEvents);
}

// Null outside web mode; otherwise the form's own session, or else the application's.
TZolGUISession* TZolBaseForm::GetZolSession() {
  if (!FWebMode)
    return nullptr;
  if (TZolGUISession* s = ZolSession())
    return s;
  auto* app = plat::ObjectAs<TZolGUIApplication>(GetZolApplication());
  return app ? app->ZolSession() : nullptr;
}

plat::TComponent* TZolBaseForm::GetZolApplication() {
  if (FWebMode)
    return FWebForm ? FWebForm->GetZolApplication() : nullptr;
  return nullptr;
}

// ---- closing

void TZolBaseForm::DoClose(plat::TCloseAction& Action) {
  // The inherited step decides first, and caNone stops all further handling.
  inherited::DoClose(Action);
  if (Action == plat::caNone)
    return;
  if (!FWebMode) {
    // A desktop form with FreeOnClose turns any other close action into caFree.
    if (FFreeOnClose)
      Action = plat::caFree;
    return;
  }
  // A web-mode close with mrCancel does nothing more.
  if (ModalResult() == plat::mrCancel)
    return;
  TZolGUISession* session = GetZolSession();
  auto* app = plat::ObjectAs<TZolGUIApplication>(GetZolApplication());
  // A login form closed with mrOk stops the wait for login. It then builds a form of the main
  // class, through that class's own CreateWebInstance when its operations have one or through this
  // class's otherwise, and shows it if it supports IZolForm.
  if (classIsLoginForm(ClassType())) {
    if (session && ModalResult() == plat::mrOk) {
      session->SetWaitLogin(false);
      if (plat::TClass mainClass = session->MainFormClass()) {
        const TZolFormClassOps* ops = ZolFormClassOps(mainClass);
        plat::TComponent* form = ops && ops->CreateWebInstance ? ops->CreateWebInstance(mainClass, app)
                                                               : CreateWebInstance(mainClass, app);
        if (auto* shown = plat::Supports<IZolForm>(form))
          shown->ShowForm();
      }
    }
  } else if (FWebForm && FWebForm->GetFormMode().Contains(fmMain)) {
    if (session && session->LoginFormClass() && app)
      app->Restart();
  }
}

void TZolBaseForm::Close() {
  if (FWebMode) {
    // Without a web form a web-mode form cannot be closed this way.
    if (FWebForm)
      FWebForm->InternalClose();
  } else
    inherited::Close();
}

void TZolBaseForm::Hide() {
  if (FWebMode) {
    if (FWebForm)
      FWebForm->Hide();
  } else
    SetVisible(false);
}

// ---- showing

void TZolBaseForm::Show(const TZolDialogCallBackAnonProc& CallBack) {
  // The web form shows the form when there is one. Outside web mode the form becomes visible and
  // the callback runs at once with the current modal result. A web-mode form without a web form
  // does nothing.
  if (FWebForm) {
    FWebForm->Show(CallBack);
    return;
  }
  if (!FWebMode) {
    SetVisible(true);
    if (CallBack)
      CallBack(this, ModalResult());
  }
}

void TZolBaseForm::Show(const TZolDialogCallBackProc& CallBack) {
  if (FWebForm) {
    FWebForm->Show(CallBack);
    return;
  }
  if (!FWebMode) {
    SetVisible(true);
    if (CallBack)
      CallBack(this, ModalResult());
  }
}

void TZolBaseForm::ShowModal(const TZolDialogCallBackAnonProc& CallBack) {
  if (FWebForm)
    FWebForm->ShowModal(CallBack);
  else if (!FWebMode && CallBack)
    CallBack(this, ModalResult());
}

void TZolBaseForm::ShowModal(const TZolDialogCallBackProc& CallBack) {
  if (FWebForm)
    FWebForm->ShowModal(CallBack);
  else if (!FWebMode && CallBack)
    CallBack(this, ModalResult());
}

int TZolBaseForm::ShowModal() {
  // 0 when there is no web form.
  return FWebForm ? FWebForm->ShowModal() : 0;
}

void TZolBaseForm::ShowModalN() {
  if (FWebForm)
    FWebForm->ShowModalN();
}

// ---- dialogs: the web form's in web mode; outside it a message answers 1 and a dialog 0

void TZolBaseForm::ShowMessage(const String& Msg) {
  // Without a web form this does nothing, in either mode.
  if (FWebForm)
    FWebForm->ShowMessage(Msg);
}
void TZolBaseForm::ShowMessage(const String& Msg, const TZolDialogCallBackAnonProc& CallBack) {
  if (FWebForm)
    FWebForm->ShowMessage(Msg, CallBack);
  else if (!FWebMode && CallBack)
    CallBack(this, 1);
}
void TZolBaseForm::ShowMessage(const String& Msg, const TZolDialogCallBackProc& CallBack) {
  if (FWebForm)
    FWebForm->ShowMessage(Msg, CallBack);
  else if (!FWebMode && CallBack)
    CallBack(this, 1);
}
void TZolBaseForm::ShowMessageN(const String& Msg) {
  if (FWebForm)
    FWebForm->ShowMessageN(Msg);
}
int TZolBaseForm::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) {
  return FWebForm ? FWebForm->MessageDlg(Msg, DlgType, Buttons) : 0;
}
void TZolBaseForm::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                              const TZolDialogCallBackAnonProc& CallBack) {
  if (FWebForm)
    FWebForm->MessageDlg(Msg, DlgType, Buttons, CallBack);
  else if (!FWebMode && CallBack)
    CallBack(this, 0);
}
void TZolBaseForm::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                              const TZolDialogCallBackProc& CallBack) {
  if (FWebForm)
    FWebForm->MessageDlg(Msg, DlgType, Buttons, CallBack);
  else if (!FWebMode && CallBack)
    CallBack(this, 0);
}
void TZolBaseForm::MessageDlgN(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) {
  if (FWebForm)
    FWebForm->MessageDlgN(Msg, DlgType, Buttons);
}
void TZolBaseForm::Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                          plat::TMsgDlgButtons Buttons, const TZolPromptCallBackAnonProc& CallBack,
                          bool Multiline) {
  if (FWebForm)
    FWebForm->Prompt(Msg, Value, DlgType, Buttons, CallBack, Multiline);
}
void TZolBaseForm::Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                          plat::TMsgDlgButtons Buttons, const TZolPromptCallBackProc& CallBack,
                          bool Multiline) {
  if (FWebForm)
    FWebForm->Prompt(Msg, Value, DlgType, Buttons, CallBack, Multiline);
}
int TZolBaseForm::Prompt(const String& Msg, String& Value, plat::TMsgDlgType DlgType,
                         plat::TMsgDlgButtons Buttons, bool Multiline) {
  // Without a web form Value is left unchanged and the answer is 0.
  return FWebForm ? FWebForm->Prompt(Msg, Value, DlgType, Buttons, Multiline) : 0;
}
void TZolBaseForm::ShowProgress(const String& Msg) {
  if (FWebForm)
    FWebForm->ShowProgress(Msg);
}
void TZolBaseForm::UpdateProgress(double Value, const String& Msg) {
  if (FWebForm)
    FWebForm->UpdateProgress(Value, Msg);
}
void TZolBaseForm::HideProgress() {
  if (FWebForm)
    FWebForm->HideProgress();
}
void TZolBaseForm::ShowToast(const String& Msg) {
  if (FWebForm)
    FWebForm->ShowToast(Msg);
}
void TZolBaseForm::ShowMask(const String& Msg) {
  if (FWebForm)
    FWebForm->ShowMask(Msg);
}
void TZolBaseForm::HideMask() {
  if (FWebForm)
    FWebForm->HideMask();
}
void TZolBaseForm::BeginUpdate() {
  if (FWebForm)
    FWebForm->BeginUpdate();
}
void TZolBaseForm::EndUpdate() {
  if (FWebForm)
    FWebForm->EndUpdate();
}

// ---- per-request hooks

void TZolBaseForm::DoBeforeHandle() {
  // Each request hook forwards to the web form and does nothing without one.
  if (FWebForm)
    FWebForm->DoBeforeHandle();
}
void TZolBaseForm::DoHandle() {
  if (FWebForm)
    FWebForm->DoHandle();
}
void TZolBaseForm::DoAfterHandle() {
  if (FWebForm)
    FWebForm->DoAfterHandle();
}
void TZolBaseForm::DoFinalHandle() {
  if (FWebForm)
    FWebForm->DoFinalHandle();
}
void TZolBaseForm::ClearSealed() {
  if (FWebForm)
    FWebForm->ClearSealed();
}
int TZolBaseForm::GetCurrentLevel() {
  // -1 outside web mode or without a web form.
  return FWebMode && FWebForm ? FWebForm->GetCurrentLevel() : -1;
}

// ---- state and settings

TZolFormModes TZolBaseForm::FormMode() {
  // After the web form exists, its mode answers; FMode keeps what Create or an earlier SetFormMode
  // set.
  return FWebForm ? FWebForm->GetFormMode() : FMode;
}
void TZolBaseForm::SetFormMode(TZolFormModes Value) {
  if (FWebForm)
    FWebForm->SetFormMode(Value);
  else
    FMode = Value;
}
int TZolBaseForm::ModalResult() {
  return FWebForm ? FWebForm->GetModalResult() : inherited::ModalResult();
}
void TZolBaseForm::SetModalResult(int Value) {
  if (FWebForm)
    FWebForm->SetModalResult(Value);
  else
    inherited::SetModalResult(Value);
}

TZolContainer* TZolBaseForm::GetWebForm() {
  return FWebForm;
}

// False without an entry; both tables in this file answer false.
bool TZolBaseForm::IsMobileForm() {
  const TZolFormClassOps* ops = ZolFormClassOps(ClassType());
  return ops && ops->IsMobileForm && ops->IsMobileForm();
}
bool TZolBaseForm::GetIsMobile() const {
  // The cast is there because IsMobileForm itself is not const.
  return const_cast<TZolBaseForm*>(this)->IsMobileForm();
}

bool TZolBaseForm::UpdateAction(plat::TBasicAction* Action) {
  return offerAction(this, Action, false);
}
bool TZolBaseForm::ExecuteAction(plat::TBasicAction* Action) {
  return offerAction(this, Action, true);
}

void TZolBaseForm::SetName(const String& NewName) {
  inherited::SetName(NewName);
  // Both the form and its web form take the new name.
  if (FWebForm)
    FWebForm->SetName(NewName);
}

void TZolBaseForm::SetCaption(const String& Value) {
  if (FWebForm)
    FWebForm->SetCaption(Value);
  else
    inherited::SetCaption(Value);
}

String TZolBaseForm::Caption() const {
  return FWebForm ? FWebForm->Caption() : inherited::Caption();
}

void TZolBaseForm::SetText(const String& Value) {
  // In web mode text is treated as the caption.
  if (FWebForm)
    SetCaption(Value);
  else
    inherited::SetText(Value);
}

void TZolBaseForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!FWebMode) {
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  // The control takes the bounds first, then the web form takes them with owner sizing flagged.
  // The flag is cleared on both normal and throwing exit, so a failed resize does not leave it
  // set.
  plat::TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (!FWebForm)
    return;
  FWebForm->SetOwnerSizing(true);
  try {
    FWebForm->SetBounds(ALeft, ATop, AWidth, AHeight);
  } catch (...) {
    FWebForm->SetOwnerSizing(false);
    throw;
  }
  FWebForm->SetOwnerSizing(false);
}

void TZolBaseForm::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == plat::opInsert) {
    // In web mode, an added control or GUI base component that supports IZolCoreNotify marks the
    // session as having a new component.
    if (FWebMode &&
        (plat::ObjectAs<plat::TControl>(AComponent) || plat::ObjectAs<TZolGUIBaseComponent>(AComponent)) &&
        plat::Supports<IZolCoreNotify>(AComponent))
      if (IZolWebSession* session = ZolWebSession())
        session->SetComponentAdded(true);
  } else if (Operation == plat::opRemove) {
    // Losing the web form nulls the pointer, so every forwarding call turns into a no-op.
    if (AComponent == FWebForm)
      FWebForm = nullptr;
  }
}

void TZolBaseForm::Loaded() {
  // A web-mode form skips the form's own Loaded step and runs only the component's.
  if (FWebMode)
    plat::TComponent::Loaded();
  else
    inherited::Loaded();
}

void TZolBaseForm::ReadState(plat::TReader* Reader) {
  if (FWebMode)
    plat::TScrollingWinControl::ReadState(Reader);
  else
    inherited::ReadState(Reader);
}

void TZolBaseForm::DefineProperties(plat::TFiler* Filer) {
  inherited::DefineProperties(Filer);
}

// Empty, so no window handle is ever made.
void TZolBaseForm::CreateWnd() {}

void TZolBaseForm::H_FontChanged(plat::TObject*) {
  // Children take the new font only once loading is over; in web mode a missing web form also
  // counts as loading.
  const bool loading =
      FWebMode ? (!FWebForm || FWebForm->GetIsLoading()) : ComponentState().Contains(plat::csLoading);
  if (!loading)
    SetChildrenFont(this);
}

void TZolBaseForm::DoPaddingChange(plat::TObject*) {
  Realign();
}

void TZolBaseForm::SetParent(plat::TWinControl* AParent) {
  // A null parent is allowed; any other parent of the wrong kind throws before anything is stored.
  if (AParent && !plat::ObjectAs<TZolContainer>(AParent) && !plat::ObjectAs<TZolBaseForm>(AParent) &&
      !plat::Supports<IZolFrame>(AParent))
    throw plat::Exception("Form parent must be TZolContainer, TZolFrame or TZolBaseForm");
  if (FWebMode) {
    if (FWebForm)
      FWebForm->SetParent(AParent);
  } else
    FParent = AParent;
}

plat::TWinControl* TZolBaseForm::GetParent() {
  if (FWebMode)
    return FWebForm ? FWebForm->Parent() : nullptr;
  return FParent;
}

void TZolBaseForm::GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) {
  inherited::GetChildren(Proc, Root);
}

// Settings kept on the web form in web mode, in the form's own fields otherwise.
TZolAlignmentControl TZolBaseForm::GetAlignmentControl() {
  return webOr(FWebForm, &TZolBaseJSForm::GetAlignmentControl, FAlignmentControl);
}
void TZolBaseForm::SetAlignmentControl(TZolAlignmentControl Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetAlignmentControl, FAlignmentControl, Value);
}
String TZolBaseForm::GetLayout() {
  return webOr(FWebForm, &TZolBaseJSForm::GetLayout, FLayout);
}
void TZolBaseForm::SetLayout(const String& Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetLayout, FLayout, Value);
}
plat::TBorderIcons TZolBaseForm::GetBorderIcons() {
  // Outside web mode the inherited border icons answer.
  return FWebForm ? FWebForm->GetBorderIcons() : BorderIcons();
}
void TZolBaseForm::SetBorderIcons(plat::TBorderIcons Value) {
  if (FWebForm)
    FWebForm->SetBorderIcons(Value);
  else
    inherited::SetBorderIcons(Value);
}
bool TZolBaseForm::GetRTL() {
  return webOr(FWebForm, &TZolBaseJSForm::GetRTL, FRTL);
}
void TZolBaseForm::SetRTL(bool Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetRTL, FRTL, Value);
}
bool TZolBaseForm::GetFreeOnClose() {
  return webOr(FWebForm, &TZolBaseJSForm::GetFreeOnClose, FFreeOnClose);
}
void TZolBaseForm::SetFreeOnClose(bool Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetFreeOnClose, FFreeOnClose, Value);
}
plat::TWinControl* TZolBaseForm::GetActiveControl() {
  return FWebForm ? FWebForm->GetActiveControl() : nullptr;
}
void TZolBaseForm::SetActiveControl(plat::TWinControl* Value) {
  // A control that is not a TZolControl is passed as null; outside web mode the call is ignored.
  if (FWebForm)
    FWebForm->SetActiveControl(plat::ObjectAs<TZolControl>(Value) ? Value : nullptr);
}
bool TZolBaseForm::GetVisible() {
  return FWebForm ? FWebForm->Visible() : Visible();
}
void TZolBaseForm::SetVisible(bool Value) {
  if (FWebForm)
    FWebForm->SetVisible(Value);
  else
    inherited::SetVisible(Value);
}
plat::TStrings* TZolBaseForm::GetScript() {
  return webOr(FWebForm, &TZolBaseJSForm::Script, FScript);
}
void TZolBaseForm::SetScript(plat::TStrings* Value) {
  // The new lines are copied into whichever list is current; when there is none the call is
  // ignored.
  if (plat::TStrings* script = GetScript())
    script->Assign(Value);
}
bool TZolBaseForm::GetPageMode() {
  // Page mode always lives in the form's own field and is also copied to the web form, so this
  // getter never asks the web form.
  return FPageMode;
}
void TZolBaseForm::SetPageMode(bool Value) {
  FPageMode = Value;
  if (FWebForm)
    FWebForm->SetPageMode(Value);
}
TZolComponent* TZolBaseForm::GetImages() {
  return FWebForm ? FWebForm->GetImages() : FImages.Get();
}
void TZolBaseForm::SetImages(TZolComponent* Value) {
  if (FWebForm)
    FWebForm->SetImages(Value);
  else
    FImages = Value;
}
int32_t TZolBaseForm::GetImageIndex() {
  return webOr(FWebForm, &TZolBaseJSForm::GetImageIndex, FImageIndex);
}
void TZolBaseForm::SetImageIndex(int32_t Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetImageIndex, FImageIndex, Value);
}
TResizeEvent TZolBaseForm::GetOnScreenResize() {
  return webOr(FWebForm, &TZolBaseJSForm::GetOnScreenResize, FOnScreenResize);
}
void TZolBaseForm::SetOnScreenResize(const TResizeEvent& Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetOnScreenResize, FOnScreenResize, Value);
}
plat::TNotifyEvent TZolBaseForm::GetOnSessionIdle() {
  return webOr(FWebForm, &TZolBaseJSForm::GetOnSessionIdle, FOnSessionIdle);
}
void TZolBaseForm::SetOnSessionIdle(const plat::TNotifyEvent& Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetOnSessionIdle, FOnSessionIdle, Value);
}
plat::TNotifyEvent TZolBaseForm::GetOnReady() {
  return webOr(FWebForm, &TZolBaseJSForm::GetOnReady, FOnReady);
}
void TZolBaseForm::SetOnReady(const plat::TNotifyEvent& Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetOnReady, FOnReady, Value);
}
plat::TNotifyEvent TZolBaseForm::GetOnBeforeShow() {
  return webOr(FWebForm, &TZolBaseJSForm::GetOnBeforeShow, FOnBeforeShow);
}
void TZolBaseForm::SetOnBeforeShow(const plat::TNotifyEvent& Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetOnBeforeShow, FOnBeforeShow, Value);
}
plat::TNotifyEvent TZolBaseForm::GetOnAfterShow() {
  return webOr(FWebForm, &TZolBaseJSForm::GetOnAfterShow, FOnAfterShow);
}
void TZolBaseForm::SetOnAfterShow(const plat::TNotifyEvent& Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetOnAfterShow, FOnAfterShow, Value);
}
plat::TNotifyEvent TZolBaseForm::GetOnFormDestroy() {
  // Outside web mode this maps to the form's inherited OnDestroy event.
  return webOr(FWebForm, &TZolBaseJSForm::GetOnDestroy, OnDestroy);
}
void TZolBaseForm::SetOnFormDestroy(const plat::TNotifyEvent& Value) {
  setWebOr(FWebForm, &TZolBaseJSForm::SetOnDestroy, OnDestroy, Value);
}
void TZolBaseForm::SetFont(TZolFont* Value) {
  // The values are copied into the form's own font, which it keeps; a null Value is ignored.
  if (FFont && Value)
    FFont->Assign(Value);
}
void TZolBaseForm::SetClientEvents(TZolClientEvents* Value) {
  if (FClientEvents && Value)
    FClientEvents->Assign(Value);
}
TZolMask* TZolBaseForm::GetScreenMask() {
  return FWebForm ? FWebForm->GetScreenMask() : FScreenMask;
}
void TZolBaseForm::SetScreenMask(TZolMask* Value) {
  // Copies into the current mask; nothing happens if either side is null.
  if (TZolMask* mask = GetScreenMask(); mask && Value)
    mask->Assign(Value);
}
TZolCustomLayoutAttribs* TZolBaseForm::GetLayoutAttribs() {
  return FWebForm ? FWebForm->GetLayoutAttribs() : FLayoutAttribs;
}
TZolCustomLayoutConfig* TZolBaseForm::GetLayoutConfig() {
  return FWebForm ? FWebForm->GetLayoutConfig() : FLayoutConfig;
}
void TZolBaseForm::SetLayoutAttribs(TZolCustomLayoutAttribs* Value) {
  // Outside web mode layout attributes and layout config cannot be set.
  if (FWebForm)
    FWebForm->SetLayoutAttribs(Value);
}
void TZolBaseForm::SetLayoutConfig(TZolCustomLayoutConfig* Value) {
  if (FWebForm)
    FWebForm->SetLayoutConfig(Value);
}

// ---- TZolForm

void TZolForm::Create(plat::TComponent* AOwner) {
  // Set before the inherited Create, so the resource read there can override them.
  FMovable = true;
  FMonitorScreenResize = true;
  // Made before the resource is read, which may set them; a desktop web form has its own.
  bool webKeys = false;
  if (plat::ObjectAs<TZolGUIApplication>(AOwner)) {
    const TZolFormClassOps* ops = ZolFormClassOps(ClassType());
    const plat::TClass webClass = ops && ops->JSFormClass ? ops->JSFormClass() : nullptr;
    // True only in web mode for a class whose operations give a web form class derived from
    // TZolJSForm; with the TZolForm table a plain TZolForm in web mode makes neither key object.
    webKeys = webClass && webClass->InheritsFrom(TZolJSForm::StaticClass());
  }
  if (!webKeys) {
    FNavigateKeys = plat::NewObject<TZolFormNavigateKeys>();
    FMonitoredKeys = plat::NewObject<TZolMonitoredKeys>(static_cast<plat::TPersistent*>(this));
  }
  inherited::Create(AOwner);
}

void TZolForm::Destroy() {
  // The icon and key objects are freed after the inherited Destroy has run.
  inherited::Destroy();
  plat::FreeAndNil(FIcon);
  plat::FreeAndNil(FMonitoredKeys);
  plat::FreeAndNil(FNavigateKeys);
}

plat::TClass TZolForm::JSFormClass() {
  return TZolJSForm::StaticClass();
}

TZolJSForm* TZolForm::DesktopWebForm() const {
  // Null when there is no web form or it is not a TZolJSForm.
  return plat::ObjectAs<TZolJSForm>(WebForm());
}

void TZolForm::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == plat::opInsert) {
    auto* menu = plat::ObjectAs<TZolMainMenu>(AComponent);
    // A main menu owned by this form becomes its menu when added outside loading while no menu is
    // set.
    if (menu && menu->Owner() == this && !ComponentState().Contains(plat::csLoading) && !GetMenu())
      SetMenu(menu);
  } else if (Operation == plat::opRemove && AComponent == FMenu) {
    FMenu = nullptr;
  }
}

bool TZolForm::GetMovable() {
  // Movability lives on the web form when there is one, in FMovable otherwise.
  return WebForm() ? WebForm()->GetMovable() : FMovable;
}
void TZolForm::SetMovable(bool Value) {
  if (WebForm())
    WebForm()->SetMovable(Value);
  else
    FMovable = Value;
}

void initializezolGUIForm() {
  // Without these entries these classes find no operations, so Create falls back to TZolBaseJSForm
  // and no property list is supplied.
  SetZolFormClassOps(TZolBaseForm::StaticClass(), &kBaseFormOps);
  SetZolFormClassOps(TZolForm::StaticClass(), &kFormOps);
}

void finalizezolGUIForm() {}

} // namespace zol
