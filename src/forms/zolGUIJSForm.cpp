#include "forms/zolGUIJSForm.h"

#include "platform/rtl/Exceptions.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolCallBackObj, plat::TObject)
PLAT_IMPLEMENT_CLASS(TZolBaseJSForm, TZolContainer)

namespace {
[[noreturn]] void notYet() { throw plat::Exception("not yet"); }
} // namespace

void TZolCallBackObj::Clear() {
  FCallBack = {};
  FCallBackPrompt = {};
  FCallBackAnon = nullptr;
  FCallBackPromptAnon = nullptr;
}
void TZolCallBackObj::Destroy() {
  Clear();
  inherited::Destroy();
}

int ZolDialogResult(const String& ButtonID) {
  if (ButtonID == "ok") return 1;
  if (ButtonID == "cancel") return 2;
  if (ButtonID == "yes") return 6;
  if (ButtonID == "no") return 7;
  return 0;
}

void TZolBaseJSForm::Create(plat::TComponent*, TZolFormModes) { notYet(); }
void TZolBaseJSForm::DoBeforeHandle() {}
void TZolBaseJSForm::DoHandle() {}
void TZolBaseJSForm::DoAfterHandle() {}
void TZolBaseJSForm::DoFinalHandle() {}
void TZolBaseJSForm::Show(const TZolDialogCallBackAnonProc&) { notYet(); }
void TZolBaseJSForm::Show(const TZolDialogCallBackProc&) { notYet(); }
void TZolBaseJSForm::ShowModal(const TZolDialogCallBackAnonProc&) { notYet(); }
void TZolBaseJSForm::ShowModal(const TZolDialogCallBackProc&) { notYet(); }
int TZolBaseJSForm::ShowModal() { notYet(); }
void TZolBaseJSForm::Hide() { notYet(); }
void TZolBaseJSForm::SetModalResult(int) { notYet(); }
void TZolBaseJSForm::ShowMessage(const String&) { notYet(); }
void TZolBaseJSForm::ShowMessage(const String&, const TZolDialogCallBackAnonProc&) { notYet(); }
void TZolBaseJSForm::ShowMessage(const String&, const TZolDialogCallBackProc&) { notYet(); }
void TZolBaseJSForm::ShowMessageN(const String&) { notYet(); }
int TZolBaseJSForm::MessageDlg(const String&, plat::TMsgDlgType, plat::TMsgDlgButtons) { notYet(); }
void TZolBaseJSForm::MessageDlg(const String&, plat::TMsgDlgType, plat::TMsgDlgButtons,
                                const TZolDialogCallBackAnonProc&) { notYet(); }
void TZolBaseJSForm::MessageDlg(const String&, plat::TMsgDlgType, plat::TMsgDlgButtons,
                                const TZolDialogCallBackProc&) { notYet(); }
void TZolBaseJSForm::MessageDlgN(const String&, plat::TMsgDlgType, plat::TMsgDlgButtons) { notYet(); }
void TZolBaseJSForm::Prompt(const String&, const String&, plat::TMsgDlgType, plat::TMsgDlgButtons,
                            const TZolPromptCallBackAnonProc&, bool) { notYet(); }
void TZolBaseJSForm::Prompt(const String&, const String&, plat::TMsgDlgType, plat::TMsgDlgButtons,
                            const TZolPromptCallBackProc&, bool) { notYet(); }
int TZolBaseJSForm::Prompt(const String&, String&, plat::TMsgDlgType, plat::TMsgDlgButtons, bool) { notYet(); }
void TZolBaseJSForm::ShowProgress(const String&) { notYet(); }
void TZolBaseJSForm::UpdateProgress(double, const String&) {}
void TZolBaseJSForm::HideProgress() {}
void TZolBaseJSForm::ShowToast(const String&) { notYet(); }
void TZolBaseJSForm::Alert(const String&) { notYet(); }
void TZolBaseJSForm::DisplayAlerts() {}
bool TZolBaseJSForm::IsBlocking() { return false; }
void TZolBaseJSForm::SetFormMode(TZolFormModes Value) { FFormMode = Value; }
void TZolBaseJSForm::SetFreeOnClose(bool Value) { FFreeOnClose = Value; }
void TZolBaseJSForm::SetImages(TZolComponent* Value) { FImages = Value; }
void TZolBaseJSForm::SetOnAfterShow(const plat::TNotifyEvent& Value) { FOnAfterShow = Value; }
void TZolBaseJSForm::SetActiveControl(plat::TWinControl* AControl) { FActiveControl = AControl; }
void TZolBaseJSForm::SetFormLayoutChanged(bool Value) { FFormLayoutChanged = Value; }
TExtObject* TZolBaseJSForm::GetFormPanel() { return FJSFormPanel.Get(); }
void TZolBaseJSForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
}
void TZolBaseJSForm::DOHandleEvent(const String& EventName, TZolStrings* Params) {
  inherited::DOHandleEvent(EventName, Params);
}
TExtObject* TZolBaseJSForm::GetEventTargetControl() { return FJSFormPanel.Get(); }
TExtContainer* TZolBaseJSForm::GetContainer() { return FJSFormPanel.Get(); }
int TZolBaseJSForm::GetEffectiveWidth() const { return Width(); }
int TZolBaseJSForm::GetEffectiveHeight() const { return Height(); }
int TZolBaseJSForm::GetControlCount() { return 0; }
plat::TControl* TZolBaseJSForm::GetControl(int) { return nullptr; }
int TZolBaseJSForm::RenderTabs(int FirstIndex, std::vector<TZolControl*>* List) {
  return inherited::RenderTabs(FirstIndex, List);
}
void TZolBaseJSForm::DoClose(plat::TCloseAction&) {}
void TZolBaseJSForm::InternalClose() { notYet(); }
void TZolBaseJSForm::DoShow(bool Modal) { FModal = Modal; }
void TZolBaseJSForm::DoBeforeShow() {}
void TZolBaseJSForm::SetClientHeight(int) {}
int TZolBaseJSForm::GetClientHeight() { return Height(); }
void TZolBaseJSForm::SetClientWidth(int) {}
int TZolBaseJSForm::GetClientWidth() { return Width(); }
void TZolBaseJSForm::WebMsgShow(const String&, const String&, const String&, const String&, bool) {}
void TZolBaseJSForm::WebMsgDlg(const String&, const String&, const String&, plat::TMsgDlgType,
                               plat::TMsgDlgButtons, bool, bool) {}
TExtObject* TZolBaseJSForm::GetActivePanel() { return FJSFormPanel.Get(); }
void TZolBaseJSForm::DoDestroy() {}
void TZolBaseJSForm::Destroy() { inherited::Destroy(); }
void TZolBaseJSForm::JSEventHandler(const String&, TZolStrings*) {}
void TZolBaseJSForm::FinalLoadCompleted() { inherited::FinalLoadCompleted(); }
void TZolBaseJSForm::SetClientVars() {}
void TZolBaseJSForm::WebCreate() {}
void TZolBaseJSForm::WebVisible(bool Value) { inherited::WebVisible(Value); }
void TZolBaseJSForm::BeforeComponentsLoadCompleted() { inherited::BeforeComponentsLoadCompleted(); }
String TZolBaseJSForm::GetDefaultLayout() { return "absolute"; }
void TZolBaseJSForm::PreLoadCompleted() {}
void TZolBaseJSForm::AssignLocaleParams() {}
void TZolBaseJSForm::InitShow(const TZolDialogCallBackProc&) {}
void TZolBaseJSForm::InitShow(const TZolDialogCallBackAnonProc&) {}
void TZolBaseJSForm::ExecuteCallback() {}
void TZolBaseJSForm::DoScreenSize() {}
plat::TComponent* TZolBaseJSForm::SenderForm() { return this; }
void TZolBaseJSForm::_ShowMessage(const String&, bool) {}
void TZolBaseJSForm::_MessageDlg(const String&, const String&, plat::TMsgDlgType, plat::TMsgDlgButtons, bool,
                                 bool, bool) {}
void TZolBaseJSForm::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
}

void initializezolGUIJSForm() {}
void finalizezolGUIJSForm() {}

} // namespace zol
