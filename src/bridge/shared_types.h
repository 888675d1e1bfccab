#pragma once
// The value types that the bridge and the component model share. They sit in the bridge, where
// their lowest readers are; the component model's types header re-exports them.
#include "bridge/request_params.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"

namespace zol {

// What a control renders into one of its browser objects.
PLAT_ENUM(TJSControlOption, jsRenderFont, jsRenderStyle)
using TJSControlOptions = plat::TSet<TJSControlOption>;

} // namespace zol
