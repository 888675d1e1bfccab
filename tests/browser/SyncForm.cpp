// The test forms of the blocking-dialog suite, opened from the echo object's event "open". Each
// turns synchronous operations on for its session's main module when it is made, so that the
// session's later events run on a worker and their handlers may wait for the browser. The
// desktop form: a button whose handler waits for a Yes/No box and puts the answer into a label,
// and a button whose handler waits for a second form shown modally and puts its modal result
// into the label. The modal form: an OK button with a modal result. The mobile form and the
// desktop timer form: a timer that fires once and waits for the same box, then tells the page the
// answer, and which form had it; two of them open at once wait for two boxes at once.
#include "bridge/ExtWendUtils.h"
#include "controls/zolButton.h"
#include "controls/zolLabel.h"
#include "controls/zolTimer.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUImForm.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"

#include <string>

namespace browserapp {

using plat::String;

namespace {

void enableSynchronousOperations() {
  if (zol::TZolGUISession* session = zol::ZolSession())
    if (zol::TZolGUIMainModule* module = session->ZolMainModule())
      module->SetEnableSynchronousOperations(true);
}

constexpr plat::TMsgDlgButtons kYesNo = plat::TMsgDlgButtons{plat::mbYes, plat::mbNo};

// A timer's handler: the timer fires once, the handler waits for the box, then tells the page the
// answer (window.__syncAnswer) and which form had it (window.__syncAnswers, "<form> <answer>").
void askFromTimer(zol::TZolBaseForm* Form) {
  static_cast<zol::TZolTimer*>(Form->FindComponent("AskTimer"))->SetEnabled(false);
  const String answer = std::to_string(Form->MessageDlg("Go on?", plat::mtConfirmation, kYesNo));
  if (zol::TZolGUISession* session = zol::ZolSession())
    session->AddJS("window.__syncAnswer=" + answer +
                   ";(window.__syncAnswers=window.__syncAnswers||[]).push(" +
                   zol::StrToJS(Form->Name() + " " + answer) + ");");
}

} // namespace

class TSyncModalForm : public zol::TZolForm {
  PLAT_CLASS(TSyncModalForm, zol::TZolForm)
};
PLAT_IMPLEMENT_CLASS(TSyncModalForm, zol::TZolForm)

class TSyncForm : public zol::TZolForm {
  PLAT_CLASS(TSyncForm, zol::TZolForm)
public:
  void Create(plat::TComponent* AOwner) override {
    enableSynchronousOperations();
    inherited::Create(AOwner);
  }
  void AskButtonClick(plat::TObject*) {
    const int answer = MessageDlg("Go on?", plat::mtConfirmation, kYesNo);
    result(answer == plat::mrYes ? "yes " + std::to_string(answer) : "no " + std::to_string(answer));
  }
  void ModalButtonClick(plat::TObject*) {
    auto* modal = zol::TZolBaseForm::CreateWebInstance<TSyncModalForm>(ZolGUIApplication());
    result("modal " + std::to_string(modal->ShowModal()));
  }

private:
  void result(const String& Text) {
    static_cast<zol::TZolLabel*>(FindComponent("ResultLabel"))->SetCaption(Text);
  }
  zol::TZolGUIApplication* ZolGUIApplication() { return plat::ObjectAs<zol::TZolGUIApplication>(Owner()); }
};
PLAT_IMPLEMENT_PUBLISHED(TSyncForm, zol::TZolForm) {
  P.Method("AskButtonClick", &TSyncForm::AskButtonClick);
  P.Method("ModalButtonClick", &TSyncForm::ModalButtonClick);
}

class TSyncMobileForm : public zol::TZolmForm {
  PLAT_CLASS(TSyncMobileForm, zol::TZolmForm)
public:
  void Create(plat::TComponent* AOwner) override {
    enableSynchronousOperations();
    inherited::Create(AOwner);
  }
  void AskTimerTimer(plat::TObject*) { askFromTimer(this); }
};
PLAT_IMPLEMENT_PUBLISHED(TSyncMobileForm, zol::TZolmForm) {
  P.Method("AskTimerTimer", &TSyncMobileForm::AskTimerTimer);
}

class TSyncTimerForm : public zol::TZolForm {
  PLAT_CLASS(TSyncTimerForm, zol::TZolForm)
public:
  void Create(plat::TComponent* AOwner) override {
    enableSynchronousOperations();
    inherited::Create(AOwner);
  }
  void AskTimerTimer(plat::TObject*) { askFromTimer(this); }
};
PLAT_IMPLEMENT_PUBLISHED(TSyncTimerForm, zol::TZolForm) {
  P.Method("AskTimerTimer", &TSyncTimerForm::AskTimerTimer);
}

namespace {

// The echo object finds test forms by class name. This file is linked into the program whole,
// so its registration runs before main.
const bool kRegistered = [] {
  plat::RegisterClasses({TSyncForm::StaticClass(), TSyncModalForm::StaticClass(),
                         TSyncMobileForm::StaticClass(), TSyncTimerForm::StaticClass()});
  return true;
}();

} // namespace

} // namespace browserapp
