#pragma once
// Points and rectangles of the control and graphics stand-ins. Bounds may come from a browser,
// so sums and differences saturate at the 32-bit range instead of overflowing.
#include <algorithm>
#include <cstdint>

namespace plat {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

inline int SaturatedInt(int64_t Value) {
  return int(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

// Right and Bottom lie just outside the rectangle.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return SaturatedInt(int64_t(Right) - Left); }
  int Height() const { return SaturatedInt(int64_t(Bottom) - Top); }
  bool operator==(const TRect&) const = default;
};
inline TRect Rect(int Left, int Top, int Right, int Bottom) {
  return TRect{Left, Top, Right, Bottom};
}
inline TRect Bounds(int Left, int Top, int Width, int Height) {
  return TRect{Left, Top, SaturatedInt(int64_t(Left) + Width), SaturatedInt(int64_t(Top) + Height)};
}

} // namespace plat
