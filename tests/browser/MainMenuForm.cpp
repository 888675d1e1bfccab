// The test form of the main menu suite, opened from the echo object's event "open": a menu File
// with Open, a check item and a separator. Open inserts one more item under File each time; the
// check item's handler shows its state in the window title.
#include "forms/zolGUIForm.h"
#include "forms/zolMainMenu.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"

#include <string>

namespace browserapp {

using plat::String;

class TMainMenuForm : public zol::TZolForm {
  PLAT_CLASS(TMainMenuForm, zol::TZolForm)
public:
  void OpenItemClick(plat::TObject*) {
    auto* file = plat::ObjectAs<zol::TZolMenuItem>(FindComponent("FileItem"));
    auto* item = plat::NewComponent<zol::TZolMenuItem>(this);
    item->SetCaption("Added " + std::to_string(++FAdded));
    file->Add(item);
  }
  void CheckMeItemCheck(plat::TObject* Sender) {
    SetCaption(String("Checked: ") + (static_cast<zol::TZolMenuItem*>(Sender)->GetChecked() ? "yes" : "no"));
  }

private:
  int FAdded = 0;
};
PLAT_IMPLEMENT_PUBLISHED(TMainMenuForm, zol::TZolForm) {
  using T = TMainMenuForm;
  P.Method("OpenItemClick", &T::OpenItemClick);
  P.Method("CheckMeItemCheck", &T::CheckMeItemCheck);
}

namespace {

// The echo object finds test forms by class name. This file is linked into the program whole,
// so its registration runs before main.
const bool kRegistered = [] {
  plat::RegisterClasses({TMainMenuForm::StaticClass()});
  return true;
}();

} // namespace

} // namespace browserapp
