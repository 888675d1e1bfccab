#pragma once
// The form proxy: an application form written as an ordinary form class. Owned by a session's
// application object it is in web mode: it creates and owns a web form that renders it in the
// browser, reads its form resource and forwards its settings, events and operations there.
// Outside a session (a designer) it keeps its settings in fields of its own.
#include "components/zolGUIClasses.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUIFont.h"
#include "components/zolGUITypes.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Icon.h"

#include <cstdint>

namespace zol {

class TZolGUIApplication;
class TZolGUISession;
class TZolClientEvents;
class TZolMask;
class TZolFont;
class TZolBaseJSForm;
class TZolJSForm;
class TZolMainMenu;

// The platform's form with a border style of its own: the framework's, which has one value more.
class TZolBaseIntermForm : public plat::TForm {
  PLAT_CLASS(TZolBaseIntermForm, plat::TForm)
public:
  TFormBorderStyle GetFBorderStyle() const { return FBorderStyle; }
  void SetOwnBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }

protected:
  TFormBorderStyle FBorderStyle = bsSizeable;
};

class TZolBaseForm : public TZolBaseIntermForm, public IZolForm, public IZolControlEx, public IZolLayout {
  PLAT_CLASS(TZolBaseForm, TZolBaseIntermForm)
public:
  // ---- virtual operations, in slot order ----
  void DefineProperties(plat::TFiler* Filer) override;
  void Loaded() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void ReadState(plat::TReader* Reader) override;
  void SetName(const String& NewName) override;
  void Create(plat::TComponent* AOwner) override;
  virtual bool UpdateAction(plat::TBasicAction* Action);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  virtual void CreateWnd();
  void DoCreate() override;
  void DoDestroy() override;
  plat::TComponent* GetZolApplication() override;
  void SetCaption(const String& Value) override;
  // In web mode the caption is the web form's; Caption and Text are one value, as on the platform.
  String Caption() const override;
  String Text() const override { return Caption(); }
  void SetText(const String& Value) override;
  // Class operations: the web form class, and whether the class is a mobile or a login form.
  static plat::TClass JSFormClass();
  static bool IsMobileFormClass() { return false; }
  static bool IsLoginFormClass() { return false; }
  virtual void Show(const TZolDialogCallBackProc& CallBack);
  void Show() { Show(TZolDialogCallBackProc()); }
  virtual void ShowModal(const TZolDialogCallBackAnonProc& CallBack);
  virtual void ShowModal(const TZolDialogCallBackProc& CallBack);
  // Blocking: without synchronous operations it shows the form and answers 0.
  virtual int ShowModal();
  // Blocking: without synchronous operations it answers 0 and leaves Value unchanged.
  virtual int Prompt(const String& Msg, String& Value, plat::TMsgDlgType DlgType,
                     plat::TMsgDlgButtons Buttons, bool Multiline = false);
  virtual void BeginUpdate();
  virtual void EndUpdate();
  // ---- end virtual operations ----

  void AfterConstruction() override;
  void BeforeDestruction() override;

  // A web instance of FormClass owned by AOwner, registered with the main module when there is one.
  static plat::TComponent* CreateWebInstance(plat::TClass FormClass, plat::TComponent* AOwner);
  template <class F> static F* CreateWebInstance(plat::TComponent* AOwner) {
    return static_cast<F*>(CreateWebInstance(F::StaticClass(), AOwner));
  }

  TZolBaseJSForm* WebForm() const { return FWebForm; }
  bool WebMode() const { return FWebMode; }
  bool VCLMode() const { return !FWebMode; }
  TZolFormModes FormMode();
  void SetFormMode(TZolFormModes Value);
  int ModalResult();
  void SetModalResult(int Value) override;
  bool Failed() const { return FFailed; }
  // The calling thread's session in web mode, else the application object's; null outside web mode.
  TZolGUISession* GetZolSession();

  // ---- showing ----
  void Show(const TZolDialogCallBackAnonProc& CallBack);
  void ShowModalN();
  void Close();
  void Hide();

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
  void ShowProgress(const String& Msg);
  void UpdateProgress(double Value, const String& Msg);
  void HideProgress();
  void ShowToast(const String& Msg);

  // ---- settings kept on the web form in web mode, on the form otherwise ----
  TZolAlignmentControl GetAlignmentControl();
  void SetAlignmentControl(TZolAlignmentControl Value);
  void SetLayout(const String& Value);
  plat::TBorderIcons GetBorderIcons();
  void SetBorderIcons(plat::TBorderIcons Value);
  bool GetRTL();
  void SetRTL(bool Value);
  bool GetFreeOnClose();
  void SetFreeOnClose(bool Value);
  plat::TWinControl* GetActiveControl();
  void SetActiveControl(plat::TWinControl* Value);
  bool GetVisible();
  void SetVisible(bool Value);
  plat::TStrings* GetScript();
  void SetScript(plat::TStrings* Value);
  plat::TWinControl* GetParent();
  bool GetPageMode();
  void SetPageMode(bool Value);
  TZolComponent* GetImages();
  void SetImages(TZolComponent* Value);
  int32_t GetImageIndex();
  void SetImageIndex(int32_t Value);
  TResizeEvent GetOnScreenResize();
  void SetOnScreenResize(const TResizeEvent& Value);
  plat::TNotifyEvent GetOnSessionIdle();
  void SetOnSessionIdle(const plat::TNotifyEvent& Value);
  plat::TNotifyEvent GetOnReady();
  void SetOnReady(const plat::TNotifyEvent& Value);
  plat::TNotifyEvent GetOnBeforeShow();
  void SetOnBeforeShow(const plat::TNotifyEvent& Value);
  plat::TNotifyEvent GetOnAfterShow();
  void SetOnAfterShow(const plat::TNotifyEvent& Value);
  plat::TNotifyEvent GetOnFormDestroy();
  void SetOnFormDestroy(const plat::TNotifyEvent& Value);
  // On the form itself in both modes.
  // The form's font serves as the platform control's font too.
  TZolFont* GetFont() const override { return FFont; }
  void SetFont(TZolFont* Value);
  TZolClientEvents* GetClientEvents() const { return FClientEvents; }
  void SetClientEvents(TZolClientEvents* Value);
  const TZolAjaxEvent& GetOnAjaxEvent() const { return FAjaxEvent; }
  void SetOnAjaxEvent(const TZolAjaxEvent& Value) { FAjaxEvent = Value; }
  TZolMask* GetScreenMask();
  void SetScreenMask(TZolMask* Value);
  bool GetMonitorScreenResize() const { return true; }
  bool GetAsyncResize() const { return FAsyncResize; }
  void SetAsyncResize(bool Value) { FAsyncResize = Value; }

  // ---- IZolForm ----
  TZolContainer* GetWebForm() override;
  TZolFont* GetFormFont() override { return FFont; }
  bool IsMobileForm() override;
  bool FormUpdateAction(plat::TBasicAction* Action) override { return UpdateAction(Action); }
  bool FormExecuteAction(plat::TBasicAction* Action) override { return ExecuteAction(Action); }
  int GetCurrentLevel() override;
  void DoBeforeHandle() override;
  void DoHandle() override;
  void DoAfterHandle() override;
  void DoFinalHandle() override;
  void ClearSealed() override;
  void ShowForm() override { Show(); }
  TZolFormModes GetFormModes() override { return FormMode(); }
  int GetModalResult() override { return ModalResult(); }
  // ---- IZolControlEx ----
  void SetParent(plat::TWinControl* AParent) override;
  bool GetIsMobile() const override;
  void ShowMask(const String& Msg) override;
  void HideMask() override;
  // ---- IZolLayout ----
  String GetLayout() override;
  TZolCustomLayoutAttribs* GetLayoutAttribs() override;
  TZolCustomLayoutConfig* GetLayoutConfig() override;
  void SetLayoutAttribs(TZolCustomLayoutAttribs* Value) override;
  void SetLayoutConfig(TZolCustomLayoutConfig* Value) override;

  virtual bool ExecuteAction(plat::TBasicAction* Action);
  // The web form's close path hands the close to the form's own close handling.
  void WebFormClose(plat::TCloseAction& Action) { DoClose(Action); }

protected:
  void Destroy() override;
  void DoClose(plat::TCloseAction& Action) override;
  void GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) override;
  void H_FontChanged(plat::TObject* Sender);
  // Realigns the form when its padding changes.
  void DoPaddingChange(plat::TObject* Sender);
  // The class operations that the class-info records of subclasses hand out.
  static const TZolFormClassOps* BaseFormClassOps();

  // Fields, in order.
  TZolFormModes FMode;
  bool FFailed = false;
  TZolAlignmentControl FAlignmentControl = zolAlignmentServer;
  TZolBaseJSForm* FWebForm = nullptr; // owned (web mode)
  TZolFont* FFont = nullptr;          // owned
  bool FRTL = false;
  bool FCreated = false;
  bool FWebMode = false;
  bool FAnimate = false;
  bool FFreeOnClose = true;
  bool FAsyncResize = true;
  TResizeEvent FOnScreenResize;
  plat::TStringList* FHeader = nullptr;      // owned (desktop mode)
  plat::TStringList* FScript = nullptr;      // owned (desktop mode)
  TZolClientEvents* FClientEvents = nullptr; // owned
  TZolAjaxEvent FAjaxEvent;
  TZolMask* FScreenMask = nullptr; // owned (desktop mode)
  plat::TNotifyEvent FOnSessionIdle, FOnReady, FOnBeforeShow, FOnAfterShow;
  int FHeaderHeight = 0;
  plat::TWinControl* FParent = nullptr;
  String FLayout;
  plat::TComponentRef<TZolComponent> FImages;
  int32_t FImageIndex = -1;
  TZolCustomLayoutConfig* FLayoutConfig = nullptr;   // owned (desktop mode)
  TZolCustomLayoutAttribs* FLayoutAttribs = nullptr; // owned (desktop mode)
  bool FPageMode = false;

private:
  plat::TNotifyEvent FOnDestroyDesktop;
};

// Adds the pixels-per-inch setting, which always reads 96.
class TZolIntermForm : public TZolBaseForm {
  PLAT_CLASS(TZolIntermForm, TZolBaseForm)
public:
  int GetPixelsPerInch() const { return 96; }
  void SetPixelsPerInch(int) {}
};

// The base of desktop-browser application forms; its web form is the desktop web form.
//
// Its caption, colour, client size, icon, size constraints, window settings and window events
// are reached by name: in web mode on the web form when the web form publishes that name, in
// the form's own storage otherwise (desktop mode, or a web form without that setting).
class TZolForm : public TZolIntermForm {
  PLAT_CLASS(TZolForm, TZolIntermForm)
public:
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void Create(plat::TComponent* AOwner) override;
  static plat::TClass JSFormClass();

  bool GetMovable();
  void SetMovable(bool Value);
  // In web mode these live on the desktop web form; otherwise in the form's own fields.
  bool GetMonitorScreenResize();
  void SetMonitorScreenResize(bool Value);
  plat::TNotifyEvent GetOnSubmit();
  void SetOnSubmit(const plat::TNotifyEvent& Value);
  plat::TNotifyEvent GetOnCancel();
  void SetOnCancel(const plat::TNotifyEvent& Value);
  bool GetKeyPreview();
  void SetKeyPreview(bool Value);
  bool GetAutoScroll();
  void SetAutoScroll(bool Value);
  TZolMainMenu* GetMenu();
  void SetMenu(TZolMainMenu* Value);
  TZolFormNavigateKeys* GetNavigateKeys();
  void SetNavigateKeys(TZolFormNavigateKeys* Value);
  TZolMonitoredKeys* GetMonitoredKeys();
  void SetMonitoredKeys(TZolMonitoredKeys* Value);
  // The desktop web form, when the web form is one.
  TZolJSForm* DesktopWebForm() const;

  // The object that holds the by-name setting Name: the web form when it publishes it, else
  // null (the form's own storage).
  plat::TObject* ByNameTarget(const String& Name) const;
  // The form's own storage of the by-name settings that the platform form has no field for.
  plat::TIcon* OwnIcon();
  plat::TNotifyEvent FOnActivate, FOnDeactivate;

protected:
  void Destroy() override;

  plat::TNotifyEvent FonCancel, FonSubmit;
  TZolMainMenu* FMenu = nullptr; // not owned; forgotten when it goes
  bool FMonitorScreenResize = true;
  // Made only when no desktop web form holds them (desktop mode, or a web form of another kind).
  TZolMonitoredKeys* FMonitoredKeys = nullptr;   // owned
  TZolFormNavigateKeys* FNavigateKeys = nullptr; // owned
  bool FMovable = true;
  bool FKeyPreview = false;
  bool FAutoScroll = false;
  plat::TIcon* FIcon = nullptr; // owned, made on first use
};

void initializezolGUIForm();
void finalizezolGUIForm();

} // namespace zol
