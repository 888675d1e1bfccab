// The test form of the panels suite, opened from the echo object's event "open": a collapsible
// captioned panel with a click handler, a group box, and a page control of three sheets of which
// the second refuses its first activation and the third can be closed. What the handlers see is
// told to the page in window.__panels.
#include "controls/zolGroupBox.h"
#include "controls/zolPageControl.h"
#include "controls/zolPanel.h"
#include "forms/zolGUIForm.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"

#include <string>

namespace browserapp {

using plat::String;

class TPanelsForm : public zol::TZolForm {
  PLAT_CLASS(TPanelsForm, zol::TZolForm)
public:
  void CapPanelCollapse(plat::TObject*) { report("collapses", ++FCollapses); }
  void CapPanelClick(plat::TObject*) { report("clicks", ++FClicks); }
  void PagesChange(plat::TObject*) {
    report("changed", static_cast<zol::TZolPageControl*>(FindComponent("Pages"))->GetTabIndex());
  }
  void GuardBeforeActivate(plat::TObject*, bool& Allow) {
    Allow = ++FGuardAsks > 1;
    report("guardAsks", FGuardAsks);
  }
  void CountButtonClick(plat::TObject*) {
    report("pages", static_cast<zol::TZolPageControl*>(FindComponent("Pages"))->GetPageCount());
  }

private:
  static void report(const char* Name, int Value) {
    if (zol::TZolGUISession* session = zol::ZolSession())
      session->AddJS("window.__panels=window.__panels||{};window.__panels." + String(Name) + "=" +
                     std::to_string(Value) + ";");
  }
  int FCollapses = 0;
  int FClicks = 0;
  int FGuardAsks = 0;
};
PLAT_IMPLEMENT_PUBLISHED(TPanelsForm, zol::TZolForm) {
  using T = TPanelsForm;
  P.Method("CapPanelCollapse", &T::CapPanelCollapse);
  P.Method("CapPanelClick", &T::CapPanelClick);
  P.Method("PagesChange", &T::PagesChange);
  P.Method("GuardBeforeActivate", &T::GuardBeforeActivate);
  P.Method("CountButtonClick", &T::CountButtonClick);
}

namespace {

// The echo object finds test forms by class name. This file is linked into the program whole,
// so its registration runs before main.
const bool kRegistered = [] {
  plat::RegisterClasses({TPanelsForm::StaticClass()});
  return true;
}();

} // namespace

} // namespace browserapp
