// The screen mask: its settings reach the attached control's mask at the first render and after.
#include "forms/zolScreenMask.h"

#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Controls.h"

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolScreenMask, TZolComponent) {
  using T = TZolScreenMask;
  P.Property("TargetControl", &T::GetTargetControl, &T::SetTargetControl);
  P.Property("AttachedControl", &T::GetAttachedControl, &T::SetAttachedControl);
  P.Property("Enabled", &T::GetEnabled, &T::SetEnabled);
  P.Property("DisplayMessage", &T::GetDisplayMessage, &T::SetDisplayMessage);
}

void TZolScreenMask::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FEnabled = true;
}

TZolMask* TZolScreenMask::attachedMask() {
  IZolMask* mask = plat::Supports<IZolMask>(FAttachedControl.Get());
  return mask ? mask->GetScreenMask() : nullptr;
}

TZolMask* TZolScreenMask::liveMask() {
  return WebMode() && !GetIsLoading() ? attachedMask() : nullptr;
}

void TZolScreenMask::SetTargetControl(plat::TControl* Value) {
  if (Value == FTargetControl.Get())
    return;
  FTargetControl = Value;
  if (TZolMask* mask = liveMask())
    mask->SetTarget(Value);
}

void TZolScreenMask::SetEnabled(bool Value) {
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  TZolMask* mask = liveMask();
  if (!mask)
    return;
  mask->SetEnabled(Value);
  if (Value) {
    mask->SetMessage(FDisplayMessage);
    mask->SetTarget(FTargetControl.Get());
  }
}

void TZolScreenMask::SetDisplayMessage(const String& Value) {
  if (Value == FDisplayMessage)
    return;
  FDisplayMessage = Value;
  if (TZolMask* mask = liveMask())
    mask->SetMessage(Value);
}

void TZolScreenMask::LoadCompleted() {
  if (TZolMask* mask = attachedMask(); mask && FEnabled) {
    mask->SetEnabled(true);
    mask->SetMessage(FDisplayMessage);
    mask->SetTarget(FTargetControl.Get());
  }
  inherited::LoadCompleted();
}

// Each reference is cleared on its own: one component may be both.
void TZolScreenMask::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != plat::opRemove || !AComponent)
    return;
  if (AComponent == FAttachedControl.Get())
    FAttachedControl.Reset();
  if (AComponent == FTargetControl.Get())
    FTargetControl.Reset();
}

void initializezolScreenMask() {
  if (!plat::GetClass(TZolScreenMask::StaticClass()->Name))
    plat::RegisterClass(TZolScreenMask::StaticClass());
}

void finalizezolScreenMask() {}

} // namespace zol
