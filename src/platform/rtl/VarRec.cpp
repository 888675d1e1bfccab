/*
 * Stores v in ten-thousandths, rounding halves away from zero.
 */
#include "platform/rtl/VarRec.h"

#include <cmath>

namespace plat {

Currency Currency::FromDouble(double v) {
  return Currency{int64_t(std::llround(v * 10000.0))};
}

} // namespace plat
