#pragma once
// The frame: a piece of user interface designed once, like a form, and placed inside forms or
// other containers as often as the application likes. Made while a session handles a request it
// is in web mode: its resource wraps its controls in one container panel ("FramePanel"), which
// becomes its body in the browser; the frame copies its settings into that panel, forwards later
// ones, hangs it into the parent the application gives the frame and forwards the render phases.
// Otherwise it is the platform frame with the settings kept in its own fields.
#include "components/zolGUIClasses.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUITypes.h"
#include "platform/vcl/Forms.h"

#include <cstdint>

namespace zol {

class TZolBaseForm;
class TZolBaseJSForm;
class TZolClientEvents;
class TZolFont;
class TZolGUISession;
class TZolPicture;

class TZolFrame : public plat::TCustomFrame,
                  public IZolDialogs,
                  public IZolLayout,
                  public IZolCoreNotify,
                  public IZolControlEx,
                  public IZolControl,
                  public IZolControlOrdered,
                  public IZolFrame {
  PLAT_CLASS(TZolFrame, plat::TCustomFrame)
public:
  // ---- virtual operations, in slot order ----
  void Loaded() override;
  void Create(plat::TComponent* AOwner) override;
  // Web mode: the platform parent, then the panel's (see SetPanelParent).
  void SetParent(plat::TWinControl* AParent) override;
  // The platform's bounds, and in web mode the panel's.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  virtual void DoCreate();
  virtual void DoDestroy();
  // The frame's first render, after its panel's: OnReady, then the background.
  virtual void LoadCompleted();
  // ---- end virtual operations ----

  void AfterConstruction() override;
  void BeforeDestruction() override;

  bool WebMode() const { return FWebMode; }
  // Web mode: the panel that holds the frame's controls; null otherwise.
  TZolContainer* FormRegion() const { return FFramePanel; }
  TZolBaseJSForm* OwnerWebForm() const { return FOwnerWebForm; }
  TZolBaseForm* OwnerForm() const { return FOwnerForm; }
  // The effective parent: in web mode the parent of the frame's panel.
  plat::TWinControl* GetParent() const { return FParent; }
  // The owner form's session (the calling thread's, else its application object's); without owner
  // form the calling thread's.
  TZolGUISession* GetZolSession();
  bool IsLoading() const { return FIsLoading; }

  // ---- settings ----
  bool GetTabStop() const { return TabStop(); }
  void SetTabStop(bool Value);
  int GetTabOrder() const { return TabOrder(); }
  void SetTabOrder(int Value);
  void SetAlign(plat::TAlign Value) override;
  void SetAnchors(plat::TAnchors Value) override;
  void SetAlignWithMargins(bool Value) override;
  void SetShowHint(bool Value);
  void SetParentShowHint(bool Value);
  plat::TSizeConstraints* GetConstraints() const;
  void SetConstraints(plat::TSizeConstraints* Value);
  plat::TMargins* GetMargins() const;
  void SetMargins(plat::TMargins* Value);
  TZolClientEvents* GetClientEvents() const;
  void SetClientEvents(TZolClientEvents* Value);
  void SetLayout(const String& Value);
  const TZolAjaxEvent& GetOnAjaxEvent() const { return FAjaxEvent; }
  void SetOnAjaxEvent(const TZolAjaxEvent& Value);
  bool GetAutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  // Own right-to-left, unless it follows a parent (ParentRTL with a parent).
  bool GetRTL();
  void SetRTL(bool Value);
  bool GetParentRTL() const { return FParentRTL; }
  void SetParentRTL(bool Value) { FParentRTL = Value; }
  // Own mode, unless it follows a parent (ParentAlignmentControl with a parent).
  TZolAlignmentControl GetAlignmentControl();
  // A value other than the one in effect and own ends following the parent.
  void SetAlignmentControl(TZolAlignmentControl Value);
  bool GetParentAlignmentControl() const { return FParentAlignmentControl; }
  void SetParentAlignmentControl(bool Value);
  // The frame's font serves as the platform control's font too.
  plat::TFont* GetFont() const override;
  void SetFont(plat::TFont* Value) override;
  TZolFont* ZolFont() const { return FFont; }
  void SetParentFont(bool Value) override;
  const plat::TNotifyEvent& GetOnReady() const { return FOnReady; }
  void SetOnReady(const plat::TNotifyEvent& Value) { FOnReady = Value; }
  const plat::TNotifyEvent& GetOnBeforeReady() const { return FOnBeforeReady; }
  void SetOnBeforeReady(const plat::TNotifyEvent& Value) { FOnBeforeReady = Value; }
  const plat::TNotifyEvent& GetOnCreate() const { return FOnCreate; }
  void SetOnCreate(const plat::TNotifyEvent& Value) { FOnCreate = Value; }
  const plat::TNotifyEvent& GetOnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(const plat::TNotifyEvent& Value) { FOnDestroy = Value; }
  // Made empty on first read; owned.
  TZolPicture* GetBackground();
  void SetBackground(TZolPicture* Value);
  bool HasBackground() const { return FBackground != nullptr; }
  bool IsLayoutStored() const;

  // ---- IZolDialogs: the owner form's ----
  void ShowMessage(const String& Msg, const TZolDialogCallBackAnonProc& CallBack) override;
  void ShowMessage(const String& Msg, const TZolDialogCallBackProc& CallBack) override;
  void ShowMessage(const String& Msg) override;
  void ShowMessageN(const String& Msg) override;
  void ShowProgress(const String& Msg) override;
  void UpdateProgress(double Value, const String& Msg) override;
  void HideProgress() override;
  void ShowToast(const String& Msg) override;
  void MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                  const TZolDialogCallBackAnonProc& CallBack) override;
  void MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                  const TZolDialogCallBackProc& CallBack) override;
  int MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) override;
  void MessageDlgN(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) override;
  void Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
              const TZolPromptCallBackAnonProc& CallBack, bool Multiline = false) override;
  void Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
              const TZolPromptCallBackProc& CallBack, bool Multiline = false) override;
  int Prompt(const String& Msg, String& Value, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
             bool Multiline = false) override;
  // ---- IZolLayout ----
  String GetLayout() override { return FLayout; }
  bool GetIsMobile() const override { return FIsMobile; }
  TZolCustomLayoutAttribs* GetLayoutAttribs() override;
  TZolCustomLayoutConfig* GetLayoutConfig() override;
  void SetLayoutAttribs(TZolCustomLayoutAttribs* Value) override;
  void SetLayoutConfig(TZolCustomLayoutConfig* Value) override;
  // ---- IZolCoreNotify: each phase goes on to the panel ----
  void DoBeforeAjaxHandle() override;
  void DoBeforeLoadCompleted() override;
  void DoLoadCompleted(bool NoAjax) override;
  void DoAfterLoadCompleted(bool NoAjax) override;
  void DoFinalLoadCompleted(bool NoAjax) override;
  void DoBeforeRender() override;
  void DoRenderCompleted() override;
  bool GetIsAjax() const override;
  // ---- IZolControlEx ----
  void ShowMask(const String& Msg) override;
  void HideMask() override;
  // ---- IZolControl ----
  String GetCaption() override { return Caption(); }
  void SetCaption(const String& Value) override { SetText(Value); }
  String GetText() override { return Text(); }
  void SetText(const String& Value) override { plat::TCustomFrame::SetText(Value); }
  plat::TColor GetColor() override;
  void SetColor(plat::TColor Value) override;
  bool GetEnabled() override;
  void SetEnabled(bool Value) override;
  bool GetVisible() override;
  void SetVisible(bool Value) override;
  // ---- IZolControlOrdered ----
  int32_t GetCreateOrder() override { return FCreateOrder; }
  void SetCreateOrder(int32_t Value) override { FCreateOrder = Value; }
  // ---- IZolFrame ----
  TZolContainer* GetFramePanel() override { return FFramePanel; }
  TZolFont* GetFrameFont() override { return FFont; }

  void GetTabOrderList(std::vector<plat::TWinControl*>& List) override;

protected:
  void Destroy() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) override;
  // Form streaming names the parent: in web mode only the panel goes there.
  void SetParentComponent(plat::TComponent* Value) override;
  // Web mode keeps no platform font: the frame's own is the only one.
  plat::TFont* NewFont() override;
  void ParentColorChanged() override;
  void DoBeforeFrameReady();
  void DoFrameReady();
  // The panel's parent from P: a frame's panel, a container or a form; anything else leaves it.
  void SetPanelParent(plat::TWinControl* P);
  void H_FontChanged(plat::TObject* Sender);
  // Realigns the platform children when the padding changes.
  void DoPaddingChange(plat::TObject* Sender);
  // The parent's font, when the frame follows it.
  void AssignParentFont(plat::TWinControl* AParent);
  // Hands an exception of OnCreate or OnDestroy to the session; none escapes.
  void HandleExp(const std::exception_ptr& E, const String& Msg);

  // Fields, in order.
  TZolContainer* FFramePanel = nullptr; // owned (a component of the frame); web mode only
  plat::TNotifyEvent FOnCreate, FOnDestroy;
  bool FParentRTL = true;
  bool FRTL = false;
  bool FWebMode = false;
  TZolBaseJSForm* FOwnerWebForm = nullptr; // not owned
  TZolBaseForm* FOwnerForm = nullptr;      // not owned
  plat::TWinControl* FParent = nullptr;    // not owned
  TZolFont* FFont = nullptr;               // owned
  bool FEnabled = true;
  bool FVisible = true;
  bool FIsMobile = false;
  bool FAutoScroll = false;
  IZolCoreNotify* FICore = nullptr; // the panel's phases
  TZolAlignmentControl FAlignmentControl = zolAlignmentServer;
  bool FIsLoading = false;
  bool FBeforeFrameReady = false;
  bool FParentAlignmentControl = true;
  TZolAjaxEvent FAjaxEvent;
  plat::TColor FColor = 0;
  String FLayout;
  int32_t FCreateOrder = 0;
  TZolCustomLayoutAttribs* FLayoutAttribs = nullptr; // owned
  TZolCustomLayoutConfig* FLayoutConfig = nullptr;   // owned
  TZolClientEvents* FClientEvents = nullptr;         // owned
  plat::TNotifyEvent FOnReady, FOnBeforeReady;
  TZolPicture* FBackground = nullptr; // owned; made on first use
};

void initializezolGUIFrame();
void finalizezolGUIFrame();

} // namespace zol
