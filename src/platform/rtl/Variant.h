#pragma once
// Variants: values that carry their kind, as request values, property values and value-list
// elements do. Every kind has a constructor of its own, so a character pointer becomes text
// and never a Boolean; conversions follow the platform's rules and raise EVariantError.
#include "platform/rtl/VarRec.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using String = std::string;
using TDateTime = double;

// The kinds, with the platform's type codes.
enum class TVarType : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varBoolean = 0x000B,
  varInt64 = 0x0014,
  varString = 0x0100,
  varArray = 0x2000, // an array of variants
};
using enum TVarType;

class Variant {
public:
  Variant() = default; // unassigned
  template <class B>
  requires std::same_as<B, bool> Variant(B v) : FType(varBoolean), FInt(v ? 1 : 0) {}
  Variant(short v) : FType(varSmallint), FInt(v) {}
  Variant(int v) : FType(varInteger), FInt(v) {}
  Variant(unsigned v) : FType(varInt64), FInt(v) {}
  Variant(long v) : FType(varInt64), FInt(v) {}
  Variant(long long v) : FType(varInt64), FInt(v) {}
  // EVariantError beyond the 64-bit signed range.
  Variant(unsigned long v);
  Variant(unsigned long long v);
  Variant(float v) : FType(varDouble), FFloat(v) {}
  Variant(double v) : FType(varDouble), FFloat(v) {}
  Variant(long double v) : FType(varDouble), FFloat(double(v)) {}
  Variant(Currency v) : FType(varCurrency), FInt(v.Scaled) {}
  Variant(char v) : FType(varString), FString(1, v) {}
  // A 16-bit character becomes its UTF-8 text; wider characters would pass for numbers.
  Variant(char16_t v);
  Variant(char32_t) = delete;
  Variant(wchar_t) = delete;
  Variant(const char* v) : FType(varString), FString(v ? v : "") {}
  Variant(char* v) : Variant(static_cast<const char*>(v)) {}
  Variant(std::string v) : FType(varString), FString(std::move(v)) {}
  Variant(std::string_view v) : FType(varString), FString(v) {}
  // No other pointer has a variant form.
  template <class T> Variant(T*) = delete;
  Variant(std::nullptr_t) = delete;

  Variant(const Variant&) = default;
  Variant(Variant&&) noexcept = default;
  Variant& operator=(const Variant&) = default;
  Variant& operator=(Variant&&) noexcept = default;
  ~Variant();

  TVarType VarType() const { return FType; }

  // Unassigned converts to 0, False and ""; Null converts to nothing.
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  String AsString() const;

  // The elements of an array variant, from 0; EVariantError out of bounds or on no array.
  const Variant& operator[](int Index) const;

  // Numbers compare by value whatever their kinds, texts byte by byte, a text with a number
  // as that number; Unassigned as the other side's zero. Null equals only Null and is
  // unordered against the rest. Arrays are equal element by element and have no order.
  // EVariantError when a text that meets a number is no number, or an array meets a value.
  bool operator==(const Variant& Other) const;
  std::partial_ordering operator<=>(const Variant& Other) const;

  friend Variant Null();
  friend Variant VarFromDateTime(TDateTime Value);
  friend Variant VarArrayOf(std::vector<Variant> Values);
  friend int VarArrayHighBound(const Variant& V, int Dim);

private:
  int64_t toInt64(TVarType Target) const;
  [[noreturn]] void castError(TVarType Target) const;
  std::partial_ordering compare(const Variant& Other, bool ForEquality) const;

  TVarType FType = varEmpty;
  int64_t FInt = 0;  // SmallInt, Integer, Int64, Boolean (0 or 1) and Currency (scaled)
  double FFloat = 0; // Double and Date
  String FString;
  std::vector<Variant> FArray;
};

Variant Null();
inline Variant Unassigned() {
  return Variant();
}
Variant VarFromDateTime(TDateTime Value);
Variant VarArrayOf(std::vector<Variant> Values);
inline Variant VarArrayOf(std::initializer_list<Variant> Values) {
  return VarArrayOf(std::vector<Variant>(Values));
}

inline TVarType VarType(const Variant& V) {
  return V.VarType();
}
inline bool VarIsNull(const Variant& V) {
  return V.VarType() == varNull;
}
inline bool VarIsEmpty(const Variant& V) {
  return V.VarType() == varEmpty;
}
inline bool VarIsClear(const Variant& V) {
  return V.VarType() == varEmpty;
}
inline bool VarIsStr(const Variant& V) {
  return V.VarType() == varString;
}
inline bool VarIsArray(const Variant& V) {
  return V.VarType() == varArray;
}
// Ordinal kinds include Boolean; the float kinds are Double and Currency. Date is neither.
bool VarIsOrdinal(const Variant& V);
bool VarIsFloat(const Variant& V);
inline bool VarIsNumeric(const Variant& V) {
  return VarIsOrdinal(V) || VarIsFloat(V);
}

// The text of a variant, "" for Null (and for Unassigned). Booleans give "True" or "False",
// numbers FloatToStr/CurrToStr text, dates DateTimeToStr text.
String VarToStr(const Variant& V);
// Default for Null; otherwise the variant's text.
String VarToStrDef(const Variant& V, const String& Default);

// The platform's name of a kind, as conversion errors show it.
String VarTypeAsText(TVarType AType);

// Bounds of dimension 1, the only one; EVariantError for anything but an array.
int VarArrayLowBound(const Variant& V, int Dim);
int VarArrayHighBound(const Variant& V, int Dim);

} // namespace plat
