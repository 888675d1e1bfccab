#pragma once
// Pellum's main form, a mobile one. Until the framework's mobile forms exist the class is a
// stand-in: it tells the server that the application starts on a mobile form, so desktop
// browsers are sent to the mobile entry, and a session makes one as its main form, which shows
// nothing in the browser yet.
#include "components/zolGUICoreInterfaces.h"
#include "platform/rtl/Component.h"

namespace zol {
class TZolGUIMainModule;
}

namespace pellum {

class TMainmForm : public plat::TComponent, public zol::IZolForm {
  PLAT_CLASS(TMainmForm, plat::TComponent)
public:
  // IZolForm: no browser window yet, nothing to render.
  zol::TZolContainer* GetWebForm() override { return nullptr; }
  zol::TZolFont* GetFormFont() override { return nullptr; }
  bool IsMobileForm() override { return true; }
  bool FormUpdateAction(plat::TBasicAction*) override { return false; }
  bool FormExecuteAction(plat::TBasicAction*) override { return false; }
  int GetCurrentLevel() override { return 0; }
  void DoBeforeHandle() override {}
  void DoHandle() override {}
  void DoAfterHandle() override {}
  void DoFinalHandle() override {}
  void ClearSealed() override {}
  plat::TComponent* GetZolApplication() override { return Owner(); }
  void ShowForm() override {}
  zol::TZolFormModes GetFormModes() override { return {}; }
  int GetModalResult() override { return 0; }

  // The session's main module it is registered with; not owned.
  zol::TZolGUIMainModule* Module = nullptr;

protected:
  void Destroy() override;
};

void initializeMainm();
void finalizeMainm();

} // namespace pellum
