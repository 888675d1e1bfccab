#pragma once
// Colours as settings hold them: 0x00BBGGRR.
#include <cstdint>

namespace plat {

using TColor = int32_t;

} // namespace plat
