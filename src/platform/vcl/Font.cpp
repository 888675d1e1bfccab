/*
 * Implements the font's published properties and setters, the MulDiv arithmetic behind Size, and a
 * character-set type whose values resources write by name. Each setter goes through change, which
 * stores the value and calls Changed only when it differs, so OnChange fires once per real change.
 * Assign copies all eight values through the virtual accessors and fires Changed once if any of
 * them differed. One table of charset names serves both directions of the name lookup that is
 * registered with the type.
 */
#include "platform/vcl/Font.h"

#include "platform/rtti/Published.h"
#include "platform/vcl/Colors.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <strings.h>

namespace plat {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0)
    return -1;
  // Two 32-bit factors cannot overflow a 64-bit product. The sign is set aside and restored at the
  // end, so rounding treats both signs the same way.
  int64_t product = int64_t(a) * int64_t(b);
  bool negative = (product < 0) != (c < 0);
  uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t divisor = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
  // Adding half the divisor rounds the magnitude half up, which becomes half away from zero once
  // the sign is restored. For example, MulDiv(-11, 72, 96) gives 792 + 48 = 840, and 840 / 96 = 8,
  // returned as -8, so the default height of -11 reads as Size 8.
  uint64_t quotient = (magnitude + divisor / 2) / divisor;
  if (quotient > uint64_t(std::numeric_limits<int32_t>::max()))
    return -1;
  return negative ? -int32_t(quotient) : int32_t(quotient);
}

namespace {

struct TCharsetName {
  int64_t Value;
  const char* Name;
};
// Both lookups scan this table linearly. A value or name that is absent makes them answer false.
constexpr std::array<TCharsetName, 19> kCharsetNames{{
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
}};

// Answers false for a value the table lacks, such as 3, and leaves Ident untouched in that case.
bool charsetToIdent(int64_t Int, String& Ident) {
  for (const auto& entry : kCharsetNames)
    if (entry.Value == Int) {
      Ident = entry.Name;
      return true;
    }
  return false;
}

bool identToCharset(const String& Ident, int64_t& Int) {
  for (const auto& entry : kCharsetNames)
    if (strcasecmp(entry.Name, Ident.c_str()) == 0) {
      Int = entry.Value;
      return true;
    }
  return false;
}

} // namespace

PTypeInfo TFontCharsetTypeInfo() {
  // The names are registered with the type, so any property of this type reads and writes them.
  static const TTypeInfo info = IntegerTypeInfo("TFontCharset", 0, 255);
  // The comma expression runs the registration once, when the first call initialises this static,
  // and afterwards just yields true.
  static const bool registered = (RegisterIntegerConsts(&info, identToCharset, charsetToIdent), true);
  (void)registered;
  return &info;
}

PLAT_IMPLEMENT_PUBLISHED(TFont, TPersistent) {
  // Charset and Color get their own type infos so that their values go through the names
  // registered with those types.
  P.Property("Charset", &TFont::Charset, &TFont::SetCharset).Type(TFontCharsetTypeInfo()).NoDefault();
  P.Property("Color", &TFont::Color, &TFont::SetColor).Type(TColorTypeInfo()).NoDefault();
  P.Property("Height", &TFont::Height, &TFont::SetHeight).NoDefault();
  P.Property("Name", &TFont::Name, &TFont::SetName);
  P.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  // Height carries the size; writing both would let the later one override the former.
  P.Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  P.Property("Style", &TFont::Style, &TFont::SetStyle).NoDefault();
  P.Property("Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
  P.Property("Quality", &TFont::Quality, &TFont::SetQuality).Default(fqDefault);
}

void TFont::Create() {
  FColor = clWindowText;
}

// Comparing before storing keeps repeated assignments of the same value from reaching OnChange.
template <class V> void TFont::change(V& Field, const V& Value) {
  if (Field == Value)
    return;
  Field = Value;
  Changed();
}

void TFont::SetName(const String& Value) {
  // An empty face name would leave the font without any; the platform ignores it as well.
  if (!Value.empty())
    change(FName, Value);
}

void TFont::SetHeight(int32_t Value) {
  change(FHeight, Value);
}

void TFont::SetColor(TColor Value) {
  change(FColor, Value);
}

void TFont::SetStyle(TFontStyles Value) {
  change(FStyle, Value);
}

void TFont::SetCharset(TFontCharset Value) {
  change(FCharset, Value);
}

void TFont::SetPitch(TFontPitch Value) {
  change(FPitch, Value);
}

void TFont::SetOrientation(int32_t Value) {
  change(FOrientation, Value);
}

void TFont::SetQuality(TFontQuality Value) {
  change(FQuality, Value);
}

void TFont::Changed() {
  if (OnChange.Assigned())
    OnChange(this);
}

void TFont::Assign(TPersistent* Source) {
  auto* source = ObjectAs<TFont>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Assigning a font to itself returns early and never calls Changed.
  if (source == this)
    return;
  // Through the accessors: the source may keep its values outside the platform fields.
  bool differs = FName != source->Name() || FHeight != source->Height() || FColor != source->Color() ||
                 FStyle != source->Style() || FCharset != source->Charset() || FPitch != source->Pitch() ||
                 FOrientation != source->Orientation() || FQuality != source->Quality();
  FName = source->Name();
  FHeight = source->Height();
  FColor = source->Color();
  FStyle = source->Style();
  FCharset = source->Charset();
  FPitch = source->Pitch();
  FOrientation = source->Orientation();
  FQuality = source->Quality();
  if (differs)
    Changed();
}

} // namespace plat
