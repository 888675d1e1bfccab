#pragma once
// The web form: the browser-side window of one form proxy, which creates and owns it. It runs the
// per-request render loop of the form, showing and closing with modal results and callbacks,
// message boxes, prompts and toasts, and the form-level browser events. Subclasses supply the
// browser widgets, the message-box JavaScript and the showing JavaScript.
#include "components/zolGUIClasses.h"
#include "components/zolGUICoreInterfaces.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Icon.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace plat {
class TStringList;
}

namespace zol {

class TZolGUIApplication;
class TZolGUISession;
class TZolBaseForm;
class TZolMainMenu;

class TZolThemeProps;
class TZolMonitoredKeys;
class TZolFormNavigateKeys;

// The callbacks of the dialog that waits for its answer.
class TZolCallBackObj : public plat::TObject {
  PLAT_CLASS(TZolCallBackObj, plat::TObject)
public:
  void Create() {}
  void Clear();

  TZolDialogCallBackProc FCallBack;
  TZolPromptCallBackProc FCallBackPrompt;
  TZolDialogCallBackAnonProc FCallBackAnon;
  TZolPromptCallBackAnonProc FCallBackPromptAnon;

protected:
  void Destroy() override;
};

// The modal-result number of a dialog answer's button id: "ok" 1, "cancel" 2, "yes" 6, "no" 7,
// anything else 0 (the comparison is exact).
int ZolDialogResult(const String& ButtonID);

class TZolBaseJSForm : public TZolContainer, public IZolWebForm, public IZolComponentWithImages {
  PLAT_CLASS(TZolBaseJSForm, TZolContainer)
public:
  // ---- construction ----
  // Called by the form proxy with itself as owner and the modes it computed.
  virtual void Create(plat::TComponent* AOwner, TZolFormModes FormModes);
  using TZolContainer::Create;
  // The names of the properties that this class publishes for the form proxy; none here.
  static const plat::TStrings* GetJSFormPropList() { return nullptr; }

  // ---- per-request hooks, called through the form proxy ----
  void DoBeforeHandle();
  // The render loop: passes repeat while a pass adds components; the form is sealed afterwards.
  void DoHandle();
  void DoAfterHandle();
  void DoFinalHandle();
  void ClearSealed() { FSealed = false; }

  // ---- showing and closing ----
  virtual void Show(const TZolDialogCallBackAnonProc& CallBack);
  virtual void Show(const TZolDialogCallBackProc& CallBack);
  void Show() { Show(TZolDialogCallBackProc()); }
  virtual void ShowModal(const TZolDialogCallBackAnonProc& CallBack);
  virtual void ShowModal(const TZolDialogCallBackProc& CallBack);
  // Blocking: waits for the form's modal result while the session's next events run; without
  // synchronous operations it shows the form and answers 0 at once.
  int ShowModal();
  void ShowModalN() { ShowModal(TZolDialogCallBackProc()); }
  void Close() { InternalClose(); }
  virtual void Hide();
  int GetModalResult() const { return FModalResult; }
  void SetModalResult(int Value);
  int LastModalResult() const { return FLastModalResult; }

  // ---- dialogs ----
  void ShowMessage(const String& Msg);
  void ShowMessage(const String& Msg, const TZolDialogCallBackAnonProc& CallBack);
  void ShowMessage(const String& Msg, const TZolDialogCallBackProc& CallBack);
  void ShowMessageN(const String& Msg);
  int MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons);
  void MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                  const TZolDialogCallBackAnonProc& CallBack);
  void MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                  const TZolDialogCallBackProc& CallBack);
  void MessageDlgN(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons);
  void Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
              const TZolPromptCallBackAnonProc& CallBack, bool Multiline = false);
  void Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
              const TZolPromptCallBackProc& CallBack, bool Multiline = false);
  // Blocking: without synchronous operations it answers 0 and leaves Value unchanged.
  int Prompt(const String& Msg, String& Value, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
             bool Multiline = false);
  void ShowProgress(const String& Msg);
  virtual void UpdateProgress(double Value, const String& Msg);
  virtual void HideProgress();
  virtual void ShowToast(const String& Msg);
  // While the form is still loading the text waits in FAlerts; DisplayAlerts writes it later.
  void Alert(const String& Msg);
  void DisplayAlerts();

  // ---- state ----
  int GetCurrentLevel() const { return FCurrentLevel; }
  TZolGUIApplication* GetZolApplication() const { return FZolGUIApplication; }
  // Whether the session runs its events on a worker thread, so a dialog could wait.
  bool IsBlocking();
  TZolFormModes GetFormMode() const { return FFormMode; }
  void SetFormMode(TZolFormModes Value);
  bool IsMaster() const { return FIsMaster; }
  bool IsLogin() const { return FIsLogin; }
  bool IsMain() const { return FIsMain; }
  bool Showing() const { return FShowing; }
  bool FormShown() const { return FFormShown; }
  bool GetFreeOnClose() const { return FFreeOnClose; }
  virtual void SetFreeOnClose(bool Value);
  bool OwnerSizing() const { return FOwnerSizing; }
  void SetOwnerSizing(bool Value) { FOwnerSizing = Value; }
  bool GetBorderless() const { return FBorderless; }
  void SetBorderless(bool Value) { FBorderless = Value; }
  bool GetMovable() const { return FMovable; }
  void SetMovable(bool Value) { FMovable = Value; }
  bool GetAnimate() const { return FAnimate; }
  void SetAnimate(bool Value) { FAnimate = Value; }
  bool GetPageMode() const { return FPageMode; }
  void SetPageMode(bool Value) { FPageMode = Value; }
  bool GetOldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  int GetHeaderHeight() const { return FHeaderHeight; }
  void SetHeaderHeight(int Value) { FHeaderHeight = Value; }
  plat::TBorderIcons GetBorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(plat::TBorderIcons Value) { FBorderIcons = Value; }
  plat::TWinControl* GetActiveControl() const { return FActiveControl.Get(); }
  int32_t GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t Value) { FImageIndex = Value; }
  void SetImages(TZolComponent* Value);
  plat::TStringList* Script() const { return FScript; }
  plat::TStringList* Header() const { return FHeader; }
  bool ScriptChanged() const { return FScriptChanged; }
  int StartTab() const { return FStartTab; }
  int IdleSecs() const { return FIdleSecs; }
  // The browser name of the session idle task runner; empty without one.
  const String& IdleTimerName() const { return FIdleTimerName; }
  const std::vector<TZolControl*>& TabOrders() const { return FTabOrders; }
  TZolCallBackObj* CallBackObj() const { return FCallBackObj; }
  int CallBackRes() const { return FCallBackRes; }
  bool CallBackDone() const { return FCallBackDone; }
  const String& CallBackString() const { return FCallBackString; }
  plat::TStringList* Alerts() const { return FAlerts; }

  // ---- events ----
  const TResizeEvent& GetOnScreenResize() const { return FOnScreenResize; }
  void SetOnScreenResize(const TResizeEvent& Value) { FOnScreenResize = Value; }
  const plat::TCloseEvent& GetOnClose() const { return FOnClose; }
  void SetOnClose(const plat::TCloseEvent& Value) { FOnClose = Value; }
  const plat::TNotifyEvent& GetOnShow() const { return FOnShow; }
  void SetOnShow(const plat::TNotifyEvent& Value) { FOnShow = Value; }
  const plat::TNotifyEvent& GetOnFormResize() const { return FOnResize; }
  void SetOnFormResize(const plat::TNotifyEvent& Value) { FOnResize = Value; }
  const plat::TNotifyEvent& GetOnReady() const { return FOnReady; }
  void SetOnReady(const plat::TNotifyEvent& Value) { FOnReady = Value; }
  const plat::TNotifyEvent& GetOnBeforeShow() const { return FOnBeforeShow; }
  void SetOnBeforeShow(const plat::TNotifyEvent& Value) { FOnBeforeShow = Value; }
  const plat::TNotifyEvent& GetOnAfterShow() const { return FOnAfterShow; }
  virtual void SetOnAfterShow(const plat::TNotifyEvent& Value);
  const plat::TNotifyEvent& GetOnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(const plat::TNotifyEvent& Value) { FOnDestroy = Value; }
  const plat::TNotifyEvent& GetOnCreate() const { return FOnCreate; }
  void SetOnCreate(const plat::TNotifyEvent& Value) { FOnCreate = Value; }
  const plat::TNotifyEvent& GetOnSessionIdle() const { return FOnSessionIdle; }
  void SetOnSessionIdle(const plat::TNotifyEvent& Value) { FOnSessionIdle = Value; }

  // ---- IZolWebForm ----
  bool IsSealed() override { return FSealed; }
  bool IsDestroying() override { return GetIsDestroying(); }
  void SetActiveControl(plat::TWinControl* AControl) override;
  void SetFormLayoutChanged(bool Value) override;
  TExtObject* GetFormPanel() override;
  bool IsBorderless() override { return FBorderless; }
  // The desktop web form's window, where containers park the controls they hide; none here.
  TExtContainer* GetWindowContainer() override { return nullptr; }
  // ---- IZolComponentWithImages ----
  TZolComponent* GetImages() override { return FImages.Get(); }

  // ---- virtual operations, in slot order ----
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  bool GetImplicitRTL() override { return true; }
  void DOHandleEvent(const String& EventName, TZolStrings* Params) override;
  TExtObject* GetEventTargetControl() override;
  TExtContainer* GetContainer() override;
  int GetEffectiveWidth() const override;
  int GetEffectiveHeight() const override;
  // The form proxy's child controls.
  int GetControlCount();
  plat::TControl* GetControl(int Index);
  int RenderTabs(int FirstIndex, std::vector<TZolControl*>* List) override;
  // The close handling: OnClose, then the form proxy's own.
  virtual void DoClose(plat::TCloseAction& Action);
  virtual void InternalClose();
  // Records FModal here; subclasses write the showing JavaScript and set FFormShown, FShowing.
  virtual void DoShow(bool Modal);
  virtual void DoBeforeShow();
  virtual void SetClientHeight(int Value);
  virtual int GetClientHeight();
  virtual void SetClientWidth(int Value);
  virtual int GetClientWidth();
  // The message box and the dialog or prompt in the browser; supplied by subclasses.
  virtual void WebMsgShow(const String& Title, const String& Msg, const String& ButtonText,
                          const String& CallBack, bool Progress);
  virtual void WebMsgDlg(const String& Msg, const String& CallBack, const String& Value,
                         plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons, bool IsPrompt,
                         bool Multiline);
  virtual TExtObject* GetActivePanel();
  virtual void DoDestroy();
  bool ExecuteAction(plat::TBasicAction*) override { return false; }
  // Before a login or main form of an ended session goes: the session's worker lets go of the
  // session first, so nothing still waiting in a handler reads the form afterwards.
  void DetachEndedSessionWorker();

protected:
  void Destroy() override;
  void JSEventHandler(const String& EventName, TZolStrings* Params) override;
  void FinalLoadCompleted() override;
  virtual void SetClientVars();
  void WebCreate() override;
  void WebVisible(bool Value) override;
  void BeforeComponentsLoadCompleted() override;
  String GetDefaultLayout() override;
  virtual void PreLoadCompleted();
  virtual void AssignLocaleParams();

  // The show callback and modal state for a new showing.
  void InitShow(const TZolDialogCallBackProc& CallBack);
  void InitShow(const TZolDialogCallBackAnonProc& CallBack);
  void ExecuteCallback();
  // OnScreenResize with the application's screen size.
  void DoScreenSize();
  // The form proxy, or the web form itself when its owner is no form proxy.
  plat::TComponent* SenderForm();
  void _ShowMessage(const String& Msg, bool WithCallback);
  void _MessageDlg(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                   plat::TMsgDlgButtons Buttons, bool WithCallback, bool IsPrompt, bool Multiline);
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  // Runs the session's next events until the dialog's answer has come; Method names the caller
  // in the refusal.
  void waitForCallBack(const char* Method);

  // Fields, in order.
  TExtRef<TExtContainer> FJSFormPanel;
  std::vector<TZolControl*> FTabOrders;
  plat::TStringList* FAlerts = nullptr; // owned
  bool FLayoutChanged = false;
  bool FIsClosing = false;
  bool FScriptChanged = false;
  bool FCloseEvent = false;
  bool FMovable = true;
  bool FModal = false;
  bool FBlocking = false;
  bool FBorderless = false;
  int FHeaderHeight = 0;
  TZolFormModes FFormMode;
  TZolCallBackObj* FCallBackObj = nullptr; // owned
  int FLastModalResult = 0;
  int FModalResult = 0;
  bool FFreeOnClose = false;
  bool FOwnerSizing = false;
  plat::TBorderIcons FBorderIcons{plat::biSystemMenu, plat::biMinimize, plat::biMaximize};
  plat::TComponentRef<plat::TWinControl> FActiveControl;
  TResizeEvent FOnScreenResize;
  bool FCallBackDone = false;
  bool FAnimate = false;
  int FCallBackRes = 0;
  int FStartTab = 0;
  String FCallBackString;
  plat::TComponentRef<TZolComponent> FImages;
  plat::TCloseEvent FOnClose;
  plat::TNotifyEvent FOnResize;
  plat::TNotifyEvent FOnReady;
  bool FSealed = false;
  plat::TStringList* FScript = nullptr; // owned
  plat::TStringList* FHeader = nullptr; // owned
  bool FAppRtl = false;
  TZolGUIApplication* FZolGUIApplication = nullptr; // the owner's owner
  bool FCallBackArmed = false;
  bool FFormLayoutChanged = false;
  TZolDialogCallBackProc FCallBack;
  TZolDialogCallBackAnonProc FCallBackAnon;
  plat::TNotifyEvent FOnDestroy;
  plat::TNotifyEvent FOnShow;
  plat::TNotifyEvent FOnBeforeShow;
  plat::TNotifyEvent FOnCreate;
  bool FOldCreateOrder = false;
  plat::TNotifyEvent FOnAfterShow;
  int FCurrentLevel = 2147483647;
  int FIdleSecs = 0;
  int32_t FImageIndex = -1;
  bool FPageMode = false;
  plat::TNotifyEvent FOnSessionIdle;
  bool FShowing = false;
  bool FIsMaster = false;
  bool FActivated = false;
  bool FFormShown = false;
  bool FIsLogin = false;
  bool FIsMain = false;

  // Writes one statement into the response of the form's session.
  void WriteJS(const String& Statement);
  void StartIdleTimer();
  void BrowserClose(TZolGUISession* Session);

private:
  void H_ScriptChanged(plat::TObject* Sender);
  bool FTabBlockTaken = false;
  String FIdleTimerName;
};

// The desktop web form: a floating window holding the form panel or, for the main form in page
// display mode, the form panel alone in the page; the main form also makes the page viewport.
// It writes the window's decoration, the document and form key settings and the desktop message
// boxes, and reports the window's size, moves, activation, closing and keys back to the form.
class TZolJSForm : public TZolBaseJSForm {
  PLAT_CLASS(TZolJSForm, TZolBaseJSForm)
public:
  using TKeyEvent = plat::TKeyEvent;
  using TKeyPressEvent = plat::TKeyPressEvent;

  // Every setting this class publishes, less the scroll bars: what a form resource may set.
  static const plat::TStrings* GetJSFormPropList();

  TExtContainer* JSWindow() const { return FJSWindow.Get(); }
  TExtContainer* JSViewPort() const { return FJSViewPort.Get(); }
  TExtContainer* GetWindowContainer() override { return FJSWindow.Get(); }
  TExtComponent* GetLayoutTarget() override { return FJSFormPanel.Get(); }

  // ---- settings ----
  TZolMainMenu* GetMenu() const;
  void SetMenu(TZolMainMenu* Value);
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  // Stored only: the browser gets the border style at the first render.
  void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
  plat::TWindowState GetWindowState() const { return FWindowState; }
  void SetWindowState(plat::TWindowState Value);
  plat::TPosition GetPosition() const { return FPosition; }
  void SetPosition(plat::TPosition Value);
  plat::TIcon* GetIcon();
  void SetIcon(plat::TIcon* Value);
  bool GetMonitorScreenResize() const { return FMonitorScreenResize; }
  void SetMonitorScreenResize(bool) {}
  bool GetKeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  TZolMonitoredKeys* GetMonitoredKeys() const { return FMonitoredKeys; }
  void SetMonitoredKeys(TZolMonitoredKeys* Value);
  TZolFormNavigateKeys* GetNavigateKeys() const { return FNavigateKeys; }
  void SetNavigateKeys(TZolFormNavigateKeys* Value);
  plat::TFormStyle GetFormStyle() const { return FFormStyle; }
  void SetFormStyle(plat::TFormStyle Value) { FFormStyle = Value; }
  bool Maximized() const { return FMaximized; }
  bool AlignPending() const { return FAlignPending; }
  plat::TPoint PrevSize() const { return FPrevSize; }

  // ---- events; Sender is the form proxy ----
  const plat::TNotifyEvent& GetOnActivate() const { return FOnActivate; }
  void SetOnActivate(const plat::TNotifyEvent& Value) { FOnActivate = Value; }
  const plat::TNotifyEvent& GetOnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(const plat::TNotifyEvent& Value) { FOnDeactivate = Value; }
  const TKeyEvent& GetOnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(const TKeyEvent& Value);
  const TKeyEvent& GetOnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(const TKeyEvent& Value);
  const TKeyPressEvent& GetOnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(const TKeyPressEvent& Value);
  const plat::TNotifyEvent& GetOnSubmit() const { return FOnSubmit; }
  void SetOnSubmit(const plat::TNotifyEvent& Value);
  const plat::TNotifyEvent& GetOnCancel() const { return FOnCancel; }
  void SetOnCancel(const plat::TNotifyEvent& Value);
  void SetOnAfterShow(const plat::TNotifyEvent& Value) override;
  void SetFreeOnClose(bool Value) override;

  // ---- size and position ----
  int GetClientHeight() override;
  int GetClientWidth() override;
  // Centres the form on the screen the browser reported; nothing while that is unknown.
  void CenterForm();
  bool RenderXY(const plat::TPoint& P) override;

  // ---- window ----
  void Hide() override;
  void BringToFront() override;
  void DoShow(bool Modal) override;
  void DoBeforeShow() override;
  TExtObject* GetActivePanel() override;

  // ---- message boxes ----
  void WebMsgShow(const String& Title, const String& Msg, const String& ButtonText, const String& CallBack,
                  bool Progress) override;
  void WebMsgDlg(const String& Msg, const String& CallBack, const String& Value, plat::TMsgDlgType DlgType,
                 plat::TMsgDlgButtons Buttons, bool IsPrompt, bool Multiline) override;
  void UpdateProgress(double Value, const String& Msg) override;
  void HideProgress() override;

  void DOHandleEvent(const String& EventName, TZolStrings* Params) override;

protected:
  void Destroy() override;
  void DoLoadCompleted(bool NoAjax) override;
  void ConfigJSClasses() override;
  void LoadCompleted() override;
  void RenderCompleted() override;
  void AfterNotifyAjax() override;
  void InternalSetCaption(const String& Value) override;
  void WebCreate() override;
  void PreLoadCompleted() override;

private:
  // The box object: the right-to-left one in a right-to-left application.
  String msgBox() const;
  bool isWindow() const { return !FBorderless; }
  void initIcon();
  void H_IconChanged(plat::TObject* Sender);
  void setFormIcon(bool Update);
  void freeIcon();
  void setExtBorderStyle();
  void setFormKeyOps();
  void setFormScript();
  void maskTask();
  bool parentAlignsClient();
  void requestViewPortSize();
  void savePrevSize(int W, int H) { FPrevSize = plat::TPoint{W, H}; }
  void maximizeOrRestore(bool Maximized);
  void setPanelListener(bool On, const char* EventName, bool WithKey, bool WithShift,
                        const TZolJSEvent& Handler);
  const TZolThemeProps* themeSizes();

  void ExtOnBeforeClose(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnActivate(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnDeactivate(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnAfterRender(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnShow(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnHide(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnSize(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnMove(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnMaximize(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnMinimize(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnRestore(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtViewPortOnSize(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnKeyDown(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnKeyUp(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnKeyPress(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnSubmit(TExtObject* This, const String& EventName, TZolStrings* Params);
  void ExtOnCancel(TExtObject* This, const String& EventName, TZolStrings* Params);

  // Fields, in order.
  TExtRef<TExtContainer> FJSWindow;
  TExtRef<TExtContainer> FJSViewPort;
  plat::TFormStyle FFormStyle = plat::fsNormal;
  plat::TComponentRef<TZolMainMenu> FMenu; // not owned
  bool FMonitorScreenResize = true;
  TFormBorderStyle FBorderStyle = bsSizeable;
  plat::TPosition FPosition = plat::poScreenCenter;
  bool FMaximized = false;
  bool FAlignPending = false;
  plat::TPoint FPrevSize{0, 0};
  TZolFormNavigateKeys* FNavigateKeys = nullptr; // owned
  TZolMonitoredKeys* FMonitoredKeys = nullptr;   // owned
  TKeyEvent FOnKeyUp, FOnKeyDown;
  TKeyPressEvent FOnKeyPress;
  plat::TNotifyEvent FOnCancel, FOnSubmit, FOnActivate, FOnDeactivate;
  plat::TIcon* FIcon = nullptr; // owned; made on first use, freed once turned into a URL
  plat::TWindowState FWindowState = plat::wsNormal;
  bool FKeyPreview = false;
};

void initializezolGUIJSForm();
void finalizezolGUIJSForm();

} // namespace zol
