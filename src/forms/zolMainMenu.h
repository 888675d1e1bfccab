#pragma once
// A form's main menu. For now it knows only the panel that carries its toolbar instead of the
// form's own panel, which decides whether the form's client height loses the menu band.
#include "components/zolGUIClasses.h"
#include "platform/rtl/Component.h"
#include "platform/vcl/Menus.h"

namespace zol {

class TZolMainMenu : public plat::TMainMenu {
  PLAT_CLASS(TZolMainMenu, plat::TMainMenu)
public:
  TZolContainer* GetAttachedPanel() const { return FAttachedPanel.Get(); }
  // The panel that carries the menu is told so; the previous one is told it no longer does.
  void SetAttachedPanel(TZolContainer* Value);

private:
  plat::TComponentRef<TZolContainer> FAttachedPanel; // not owned
};

void initializezolMainMenu();
void finalizezolMainMenu();

} // namespace zol
