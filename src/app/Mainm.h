#pragma once
// Pellum's main form: a mobile form with one image button, read from its form resource.
#include "controls/zolmBitBtn.h"
#include "forms/zolGUImForm.h"

namespace pellum {

class TMainmForm : public zol::TZolmForm {
  PLAT_CLASS(TMainmForm, zol::TZolmForm)
public:
  // Bound when the form's resource is read.
  zol::TZolmBitBtn* ZolmBitBtn1 = nullptr;
};

void initializeMainm();
void finalizeMainm();

} // namespace pellum
