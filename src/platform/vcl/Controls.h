#pragma once
// Controls without windows: the tree of parents and children, bounds with constraints, the
// alignment and anchoring of children inside a parent's client area, the visual settings that
// children take from their parent, and the events that a framework above fires. Nothing here
// paints or talks to a screen; a framework control derives from these and renders itself.
#include "platform/rtl/Component.h"
#include "platform/rtti/TypInfo.h"

#include <cstdint>

namespace plat {

// Mouse pointer shapes: the platform's numbers, with names that resources read and write.
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = crSizeAll;

// The type of cursor properties, with the cursor names registered for it.
PTypeInfo TCursorTypeInfo();
bool CursorToIdent(int64_t Cursor, String& Ident);
bool IdentToCursor(const String& Ident, int64_t& Cursor);

} // namespace plat
