// The test forms of the timer, label and screen mask suite, opened from the echo object's event
// "open". The desktop form: a chained timer that counts to 3 in a label and then stops itself, a
// timer with only a client script that counts in the page, an unsequenced timer started by a
// button, labels in HTML and right-aligned, and a button whose screen mask covers a label. The
// mobile form: a chained timer that counts to 3 in window.__mobileTicks.
#include "bridge/ExtWendUtils.h"
#include "controls/zolLabel.h"
#include "controls/zolTimer.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUImForm.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"

#include <string>

namespace browserapp {

using plat::String;

class TTimerLabelForm : public zol::TZolForm {
  PLAT_CLASS(TTimerLabelForm, zol::TZolForm)
public:
  void ChainTimerTimer(plat::TObject*) {
    ++FCount;
    label("CountLabel")->SetCaption(std::to_string(FCount));
    if (FCount >= 3)
      timer("ChainTimer")->SetEnabled(false);
  }
  void UnseqTimerTimer(plat::TObject*) {
    ++FUnsequenced;
    label("UnseqLabel")->SetCaption("unsequenced " + std::to_string(FUnsequenced));
    if (FUnsequenced >= 2)
      timer("UnseqTimer")->SetEnabled(false);
  }
  void CheckButtonClick(plat::TObject*) {
    label("CheckLabel")->SetCaption("count " + std::to_string(FCount));
  }
  void StartButtonClick(plat::TObject*) { timer("UnseqTimer")->SetEnabled(true); }
  void MaskButtonClick(plat::TObject*) { label("CheckLabel")->SetCaption("masked click"); }

private:
  zol::TZolLabel* label(const char* Name) { return static_cast<zol::TZolLabel*>(FindComponent(Name)); }
  zol::TZolTimer* timer(const char* Name) { return static_cast<zol::TZolTimer*>(FindComponent(Name)); }
  int FCount = 0;
  int FUnsequenced = 0;
};
PLAT_IMPLEMENT_PUBLISHED(TTimerLabelForm, zol::TZolForm) {
  using T = TTimerLabelForm;
  P.Method("ChainTimerTimer", &T::ChainTimerTimer);
  P.Method("UnseqTimerTimer", &T::UnseqTimerTimer);
  P.Method("CheckButtonClick", &T::CheckButtonClick);
  P.Method("StartButtonClick", &T::StartButtonClick);
  P.Method("MaskButtonClick", &T::MaskButtonClick);
}

class TTimerLabelMobileForm : public zol::TZolmForm {
  PLAT_CLASS(TTimerLabelMobileForm, zol::TZolmForm)
public:
  void MobileTimerTimer(plat::TObject*) {
    ++FCount;
    if (zol::TZolGUISession* session = zol::ZolSession())
      session->AddJS("window.__mobileTicks=" + std::to_string(FCount) + ";");
    if (FCount >= 3)
      static_cast<zol::TZolTimer*>(FindComponent("MobileTimer"))->SetEnabled(false);
  }

private:
  int FCount = 0;
};
PLAT_IMPLEMENT_PUBLISHED(TTimerLabelMobileForm, zol::TZolmForm) {
  P.Method("MobileTimerTimer", &TTimerLabelMobileForm::MobileTimerTimer);
}

namespace {

// The echo object finds test forms by class name. This file is linked into the program whole,
// so its registration runs before main.
const bool kRegistered = [] {
  plat::RegisterClasses({TTimerLabelForm::StaticClass(), TTimerLabelMobileForm::StaticClass()});
  return true;
}();

} // namespace

} // namespace browserapp
