#pragma once
// The framework's font: the platform font with the control that owns it and a default height.
#include "platform/vcl/Font.h"

#include <cstdint>

namespace plat {
class TControl;
} // namespace plat

namespace zol {

class TZolFont : public plat::TFont {
  PLAT_CLASS(TZolFont, plat::TFont)
public:
  using inherited::Create;
  // A font that belongs to AOwnerControl (null for a font of a form, frame or cell).
  virtual void Create(plat::TControl* AOwnerControl);

  plat::TControl* OwnerControl() const { return FOwnerControl; }
  int32_t DefaultHeight() const { return FDefaultHeight; }
  // The height a control of its kind starts with; 0 is ignored. The font takes it as its height.
  void SetDefaultHeight(int32_t Value);

private:
  plat::TControl* FOwnerControl = nullptr;
  int32_t FDefaultHeight = 0;
};

} // namespace zol
