// A desktop test form that holds one designed frame twice. The frame's button names, when
// clicked, the frame it belongs to: each copy's handler runs on that copy only.
#include "controls/zolButton.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUIFrame.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"

namespace browserapp {

using plat::String;

class TButtonFrame : public zol::TZolFrame {
  PLAT_CLASS(TButtonFrame, zol::TZolFrame)
public:
  void FrameButtonClick(plat::TObject* Sender) {
    if (auto* button = plat::ObjectAs<zol::TZolButton>(Sender))
      button->SetCaption("Clicked in " + Name());
  }
};
PLAT_IMPLEMENT_PUBLISHED(TButtonFrame, zol::TZolFrame) {
  P.Method("FrameButtonClick", &TButtonFrame::FrameButtonClick);
}

class TFramesForm : public zol::TZolForm {
  PLAT_CLASS(TFramesForm, zol::TZolForm)
};
PLAT_IMPLEMENT_CLASS(TFramesForm, zol::TZolForm)

// The echo object's "open" finds the form by its registered name, and the form's resource the
// frame; this file joins the program without a call from its start, so it registers them here.
[[maybe_unused]] const bool kFramesRegistered = [] {
  plat::RegisterClasses({TFramesForm::StaticClass(), TButtonFrame::StaticClass()});
  return true;
}();

} // namespace browserapp
