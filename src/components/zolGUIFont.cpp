#include "components/zolGUIFont.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolFont, plat::TFont)

void TZolFont::Create(plat::TControl* AOwnerControl) {
  FOwnerControl = AOwnerControl;
  inherited::Create();
}

void TZolFont::SetDefaultHeight(int32_t Value) {
  if (Value == 0)
    return;
  FDefaultHeight = Value;
  SetHeight(Value);
}

} // namespace zol
