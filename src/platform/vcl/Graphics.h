#pragma once
// Colours as settings hold them: 0x00BBGGRR.
#include "platform/rtti/TypInfo.h"

#include <cstdint>

namespace plat {

using TColor = int32_t;

// The type of colour properties, so that resources name it as the platform does.
PTypeInfo TColorTypeInfo();

} // namespace plat
