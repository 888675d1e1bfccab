#pragma once
// The value types that the bridge and the component model share. They sit in the bridge, where
// their lowest readers are; the component model's types header re-exports them.
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"

namespace plat {
class TStrings;
} // namespace plat

namespace zol {

// The parameters of a browser event, as name=value lines. The component model's typed parameter
// list derives from the string list and takes over this name.
using TZolStrings = plat::TStrings;

// What a control renders into one of its browser objects.
PLAT_ENUM(TJSControlOption, jsRenderFont, jsRenderStyle)
using TJSControlOptions = plat::TSet<TJSControlOption>;

} // namespace zol
