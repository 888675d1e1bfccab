#pragma once
// What a pointer or key event reports besides its position or key: the modifier keys and mouse
// buttons held down, and which mouse button the event is about.
#include "platform/rtl/Set.h"

namespace plat {

enum class TShiftStateItem {
  ssShift,
  ssAlt,
  ssCtrl,
  ssLeft,
  ssRight,
  ssMiddle,
  ssDouble,
  ssTouch,
  ssPen,
  ssCommand
};
using enum TShiftStateItem;
using TShiftState = TSet<TShiftStateItem>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

} // namespace plat
