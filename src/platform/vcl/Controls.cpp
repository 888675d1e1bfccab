#include "platform/vcl/Controls.h"

#include <array>
#include <strings.h>

namespace plat {

namespace {

struct TCursorName {
  TCursor Value;
  const char* Name;
};
// crSize shares its number with crSizeAll, so only the latter is a name to write.
constexpr std::array<TCursorName, 22> kCursorNames{{
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
}};

} // namespace

bool CursorToIdent(int64_t Cursor, String& Ident) {
  for (const auto& entry : kCursorNames)
    if (entry.Value == Cursor) {
      Ident = entry.Name;
      return true;
    }
  return false;
}

bool IdentToCursor(const String& Ident, int64_t& Cursor) {
  for (const auto& entry : kCursorNames)
    if (strcasecmp(entry.Name, Ident.c_str()) == 0) {
      Cursor = entry.Value;
      return true;
    }
  if (strcasecmp(Ident.c_str(), "crSize") == 0) {
    Cursor = crSize;
    return true;
  }
  return false;
}

PTypeInfo TCursorTypeInfo() {
  // The names are registered with the type, so no property of it is read before they exist.
  static const TTypeInfo info = IntegerTypeInfo("TCursor", INT16_MIN, INT16_MAX);
  static const bool registered = (RegisterIntegerConsts(&info, IdentToCursor, CursorToIdent), true);
  (void)registered;
  return &info;
}

} // namespace plat
