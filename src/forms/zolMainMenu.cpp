#include "forms/zolMainMenu.h"

#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolMainMenu, plat::TMainMenu) {
  using T = TZolMainMenu;
  P.Property("AttachedPanel", &T::GetAttachedPanel, &T::SetAttachedPanel);
}

void TZolMainMenu::SetAttachedPanel(TZolContainer* Value) {
  TZolContainer* old = FAttachedPanel.Get();
  if (old == Value)
    return;
  if (old)
    old->SetHasMenu(false);
  FAttachedPanel = Value;
  if (Value)
    Value->SetHasMenu(true);
}

void initializezolMainMenu() {
  plat::RegisterClass(TZolMainMenu::StaticClass());
}

void finalizezolMainMenu() {}

} // namespace zol
