#pragma once
// The framework's own exception classes: framework errors, and invalid or expired sessions.
#include "platform/rtl/Exceptions.h"

namespace zol {

PLAT_EXCEPTION(EZolGUIException, ::plat::Exception)
PLAT_EXCEPTION(EZolSessionException, ::plat::Exception)

} // namespace zol
