#include "platform/vcl/Graphics.h"

namespace plat {

PTypeInfo TColorTypeInfo() {
  static const TTypeInfo info = IntegerTypeInfo("TColor");
  return &info;
}

} // namespace plat
