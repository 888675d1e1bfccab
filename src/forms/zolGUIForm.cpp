#include "forms/zolGUIForm.h"

#include "platform/rtl/Exceptions.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolBaseIntermForm, plat::TForm)
PLAT_IMPLEMENT_CLASS(TZolBaseForm, TZolBaseIntermForm)
PLAT_IMPLEMENT_CLASS(TZolIntermForm, TZolBaseForm)
PLAT_IMPLEMENT_CLASS(TZolForm, TZolIntermForm)

namespace {
[[noreturn]] void notYet() { throw plat::Exception("not yet"); }
} // namespace

void TZolBaseForm::DefineProperties(plat::TFiler* Filer) { inherited::DefineProperties(Filer); }
void TZolBaseForm::Loaded() { inherited::Loaded(); }
void TZolBaseForm::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
}
void TZolBaseForm::ReadState(plat::TReader* Reader) { inherited::ReadState(Reader); }
void TZolBaseForm::SetName(const String& NewName) { inherited::SetName(NewName); }
void TZolBaseForm::Create(plat::TComponent*) { notYet(); }
bool TZolBaseForm::UpdateAction(plat::TBasicAction*) { return false; }
bool TZolBaseForm::ExecuteAction(plat::TBasicAction*) { return false; }
void TZolBaseForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
}
void TZolBaseForm::CreateWnd() {}
void TZolBaseForm::DoCreate() { inherited::DoCreate(); }
void TZolBaseForm::DoDestroy() { inherited::DoDestroy(); }
plat::TComponent* TZolBaseForm::GetZolApplication() { return nullptr; }
void TZolBaseForm::SetCaption(const String& Value) { inherited::SetCaption(Value); }
plat::TClass TZolBaseForm::JSFormClass() { return TZolBaseJSForm::StaticClass(); }
void TZolBaseForm::Show(const TZolDialogCallBackProc&) { notYet(); }
void TZolBaseForm::ShowModal(const TZolDialogCallBackAnonProc&) { notYet(); }
void TZolBaseForm::ShowModal(const TZolDialogCallBackProc&) { notYet(); }
int TZolBaseForm::ShowModal() { notYet(); }
int TZolBaseForm::Prompt(const String&, String&, plat::TMsgDlgType, plat::TMsgDlgButtons, bool) { notYet(); }
void TZolBaseForm::BeginUpdate() {}
void TZolBaseForm::EndUpdate() {}
void TZolBaseForm::AfterConstruction() { inherited::AfterConstruction(); }
void TZolBaseForm::BeforeDestruction() { inherited::BeforeDestruction(); }
plat::TComponent* TZolBaseForm::CreateWebInstance(plat::TClass, plat::TComponent*) { notYet(); }
TZolFormModes TZolBaseForm::FormMode() { return FMode; }
void TZolBaseForm::SetFormMode(TZolFormModes Value) { FMode = Value; }
int TZolBaseForm::ModalResult() { return 0; }
void TZolBaseForm::SetModalResult(int) {}
plat::TComponent* TZolBaseForm::GetZolSession() { return nullptr; }
void TZolBaseForm::Show(const TZolDialogCallBackAnonProc&) { notYet(); }
void TZolBaseForm::ShowModalN() { notYet(); }
void TZolBaseForm::Close() { notYet(); }
void TZolBaseForm::Hide() { notYet(); }
void TZolBaseForm::ShowMessage(const String&) { notYet(); }
void TZolBaseForm::ShowMessage(const String&, const TZolDialogCallBackAnonProc&) { notYet(); }
void TZolBaseForm::ShowMessage(const String&, const TZolDialogCallBackProc&) { notYet(); }
void TZolBaseForm::ShowMessageN(const String&) { notYet(); }
int TZolBaseForm::MessageDlg(const String&, plat::TMsgDlgType, plat::TMsgDlgButtons) { notYet(); }
void TZolBaseForm::MessageDlg(const String&, plat::TMsgDlgType, plat::TMsgDlgButtons,
                              const TZolDialogCallBackAnonProc&) { notYet(); }
void TZolBaseForm::MessageDlg(const String&, plat::TMsgDlgType, plat::TMsgDlgButtons,
                              const TZolDialogCallBackProc&) { notYet(); }
void TZolBaseForm::MessageDlgN(const String&, plat::TMsgDlgType, plat::TMsgDlgButtons) { notYet(); }
void TZolBaseForm::Prompt(const String&, const String&, plat::TMsgDlgType, plat::TMsgDlgButtons,
                          const TZolPromptCallBackAnonProc&, bool) { notYet(); }
void TZolBaseForm::Prompt(const String&, const String&, plat::TMsgDlgType, plat::TMsgDlgButtons,
                          const TZolPromptCallBackProc&, bool) { notYet(); }
void TZolBaseForm::ShowProgress(const String&) {}
void TZolBaseForm::UpdateProgress(double, const String&) {}
void TZolBaseForm::HideProgress() {}
void TZolBaseForm::ShowToast(const String&) {}
TZolAlignmentControl TZolBaseForm::GetAlignmentControl() { return FAlignmentControl; }
void TZolBaseForm::SetAlignmentControl(TZolAlignmentControl Value) { FAlignmentControl = Value; }
void TZolBaseForm::SetLayout(const String& Value) { FLayout = Value; }
plat::TBorderIcons TZolBaseForm::GetBorderIcons() { return BorderIcons(); }
void TZolBaseForm::SetBorderIcons(plat::TBorderIcons Value) { inherited::SetBorderIcons(Value); }
bool TZolBaseForm::GetRTL() { return FRTL; }
void TZolBaseForm::SetRTL(bool Value) { FRTL = Value; }
bool TZolBaseForm::GetFreeOnClose() { return FFreeOnClose; }
void TZolBaseForm::SetFreeOnClose(bool Value) { FFreeOnClose = Value; }
plat::TWinControl* TZolBaseForm::GetActiveControl() { return nullptr; }
void TZolBaseForm::SetActiveControl(plat::TWinControl*) {}
bool TZolBaseForm::GetVisible() { return Visible(); }
void TZolBaseForm::SetVisible(bool Value) { inherited::SetVisible(Value); }
plat::TStrings* TZolBaseForm::GetScript() { return FScript; }
void TZolBaseForm::SetScript(plat::TStrings*) {}
plat::TWinControl* TZolBaseForm::GetParent() { return FParent; }
bool TZolBaseForm::GetPageMode() { return FPageMode; }
void TZolBaseForm::SetPageMode(bool Value) { FPageMode = Value; }
TZolComponent* TZolBaseForm::GetImages() { return FImages.Get(); }
void TZolBaseForm::SetImages(TZolComponent* Value) { FImages = Value; }
int32_t TZolBaseForm::GetImageIndex() { return FImageIndex; }
void TZolBaseForm::SetImageIndex(int32_t Value) { FImageIndex = Value; }
TResizeEvent TZolBaseForm::GetOnScreenResize() { return FOnScreenResize; }
void TZolBaseForm::SetOnScreenResize(const TResizeEvent& Value) { FOnScreenResize = Value; }
plat::TNotifyEvent TZolBaseForm::GetOnSessionIdle() { return FOnSessionIdle; }
void TZolBaseForm::SetOnSessionIdle(const plat::TNotifyEvent& Value) { FOnSessionIdle = Value; }
plat::TNotifyEvent TZolBaseForm::GetOnReady() { return FOnReady; }
void TZolBaseForm::SetOnReady(const plat::TNotifyEvent& Value) { FOnReady = Value; }
plat::TNotifyEvent TZolBaseForm::GetOnBeforeShow() { return FOnBeforeShow; }
void TZolBaseForm::SetOnBeforeShow(const plat::TNotifyEvent& Value) { FOnBeforeShow = Value; }
plat::TNotifyEvent TZolBaseForm::GetOnAfterShow() { return FOnAfterShow; }
void TZolBaseForm::SetOnAfterShow(const plat::TNotifyEvent& Value) { FOnAfterShow = Value; }
plat::TNotifyEvent TZolBaseForm::GetOnFormDestroy() { return FOnDestroyDesktop; }
void TZolBaseForm::SetOnFormDestroy(const plat::TNotifyEvent& Value) { FOnDestroyDesktop = Value; }
void TZolBaseForm::SetFont(TZolFont*) {}
void TZolBaseForm::SetClientEvents(TZolClientEvents*) {}
TZolMask* TZolBaseForm::GetScreenMask() { return FScreenMask; }
void TZolBaseForm::SetScreenMask(TZolMask*) {}
bool TZolBaseForm::IsMobileForm() { return false; }
int TZolBaseForm::GetCurrentLevel() { return -1; }
void TZolBaseForm::DoBeforeHandle() {}
void TZolBaseForm::DoHandle() {}
void TZolBaseForm::DoAfterHandle() {}
void TZolBaseForm::DoFinalHandle() {}
void TZolBaseForm::ClearSealed() {}
void TZolBaseForm::SetParent(plat::TWinControl* AParent) { FParent = AParent; }
bool TZolBaseForm::GetIsMobile() const { return false; }
void TZolBaseForm::ShowMask(const String&) {}
void TZolBaseForm::HideMask() {}
String TZolBaseForm::GetLayout() { return FLayout; }
TZolCustomLayoutAttribs* TZolBaseForm::GetLayoutAttribs() { return FLayoutAttribs; }
TZolCustomLayoutConfig* TZolBaseForm::GetLayoutConfig() { return FLayoutConfig; }
void TZolBaseForm::SetLayoutAttribs(TZolCustomLayoutAttribs*) {}
void TZolBaseForm::SetLayoutConfig(TZolCustomLayoutConfig*) {}
void TZolBaseForm::Destroy() { inherited::Destroy(); }
void TZolBaseForm::DoClose(plat::TCloseAction& Action) { inherited::DoClose(Action); }
void TZolBaseForm::GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) {
  inherited::GetChildren(Proc, Root);
}
void TZolBaseForm::H_FontChanged(plat::TObject*) {}
void TZolBaseForm::DoPaddingChange(plat::TObject*) {}
const TZolFormClassOps* TZolBaseForm::BaseFormClassOps() { return nullptr; }

void TZolForm::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
}
void TZolForm::Create(plat::TComponent* AOwner) { inherited::Create(AOwner); }
plat::TClass TZolForm::JSFormClass() { return TZolBaseJSForm::StaticClass(); }
bool TZolForm::GetMovable() { return FMovable; }
void TZolForm::SetMovable(bool Value) { FMovable = Value; }

void initializezolGUIForm() {}
void finalizezolGUIForm() {}

} // namespace zol
