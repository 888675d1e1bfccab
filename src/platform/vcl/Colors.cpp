/*
 * Converts colour values to RGB, and between colours and their names or text. Negative colours
 * index a fixed desktop scheme by their low byte. Named colours are looked up in a table both
 * ways, and other values are written as 8-digit hexadecimal.
 */
#include "platform/vcl/Colors.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace plat {

namespace {

// The default desktop scheme, written as red, green, blue.
constexpr std::array<uint32_t, 31> kSystemScheme = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

// Swaps the scheme's red, green, blue order into the colour's layout with red in the low byte;
// 0x0078D7 becomes 0xD77800.
TColor fromRGB(uint32_t Rgb) {
  return TColor(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}

// The aliases come last so that a value's first name is the one written.
constexpr std::array<std::pair<const char*, TColor>, 54> kColorNames = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuBar", clMenuBar},
    {"clLtGray", clLtGray},
    {"clDkGray", clDkGray},
}};

// Case-insensitive whole-string match: both strings must end together, so a prefix never matches.
bool sameText(const std::string& A, const char* B) {
  size_t i = 0;
  for (; i < A.size() && B[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i])))
      return false;
  return i == A.size() && !B[i];
}

} // namespace

TColor ColorToRGB(TColor Color) {
  // Non-negative colours already hold their RGB value.
  if (Color >= 0)
    return Color;
  // Only the low byte selects the scheme entry; an index of 31 or more gives black.
  const uint32_t index = uint32_t(Color) & 0xFF;
  return index < kSystemScheme.size() ? fromRGB(kSystemScheme[index]) : clBlack;
}

bool ColorToIdent(int64_t Color, std::string& Ident) {
  // The first entry with a matching value wins, which is why aliases sit at the end of the table.
  for (const auto& [name, value] : kColorNames)
    if (value == Color) {
      Ident = name;
      return true;
    }
  return false;
}

bool IdentToColor(const std::string& Ident, int64_t& Color) {
  for (const auto& [name, value] : kColorNames)
    if (sameText(Ident, name)) {
      Color = value;
      return true;
    }
  return false;
}

std::string ColorToString(TColor Color) {
  std::string ident;
  if (ColorToIdent(Color, ident))
    return ident;
  char buf[16];
  // Unnamed colours are written as "$" and eight hex digits, so 0x00123456 gives "$00123456".
  std::snprintf(buf, sizeof buf, "$%.8X", uint32_t(Color));
  return buf;
}

TColor StringToColor(const std::string& S) {
  int64_t value = 0;
  if (IdentToColor(S, value))
    return TColor(value);
  int number = 0;
  // Text that is neither a name nor an integer raises EConvertError.
  if (!TryStrToInt(S, number))
    throw EConvertError("'" + S + "' is not a valid colour");
  return number;
}

} // namespace plat
