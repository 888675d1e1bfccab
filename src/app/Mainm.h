#pragma once
// Pellum's main form, a mobile one. Until the framework's mobile forms exist the class stands
// only for its registration: it tells the server that the application starts on a mobile form,
// so desktop browsers are sent to the mobile entry.
#include "platform/rtl/Component.h"

namespace pellum {

class TMainmForm : public plat::TComponent {
  PLAT_CLASS(TMainmForm, plat::TComponent)
public:
  static bool IsLoginForm() { return false; }
  static bool IsMobileForm() { return true; }
};

void initializeMainm();
void finalizeMainm();

} // namespace pellum
