#pragma once
// The screen mask: a component placed on a form that switches on and configures the wait mask
// of another control, with its message and the control it covers.
#include "components/zolGUIClasses.h"

namespace plat {
class TControl;
} // namespace plat

namespace zol {

class TZolScreenMask : public TZolComponent {
  PLAT_CLASS(TZolScreenMask, TZolComponent)
public:
  void Create(plat::TComponent* AOwner) override;

  // What the mask covers.
  plat::TControl* GetTargetControl() const { return FTargetControl.Get(); }
  void SetTargetControl(plat::TControl* Value);
  // Whose mask is configured; a component without a mask leaves everything as it is.
  plat::TComponent* GetAttachedControl() const { return FAttachedControl.Get(); }
  void SetAttachedControl(plat::TComponent* Value) { FAttachedControl = Value; }
  bool GetEnabled() const { return FEnabled; }
  // Enabling after the first render also sends the message and the target.
  void SetEnabled(bool Value);
  const String& GetDisplayMessage() const { return FDisplayMessage; }
  void SetDisplayMessage(const String& Value);

protected:
  void LoadCompleted() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;

private:
  // The attached control's mask, when changes go to the browser: in web mode, after the first render.
  TZolMask* liveMask();
  TZolMask* attachedMask();

  // Neither is owned; each reads null once its component is freed, also when one component is both.
  plat::TComponentRef<plat::TControl> FTargetControl;
  plat::TComponentRef<plat::TComponent> FAttachedControl;
  bool FEnabled = false;
  String FDisplayMessage;
};

void initializezolScreenMask();
void finalizezolScreenMask();

} // namespace zol
