/*
 * Implements the variant's conversions, comparison, array access and kind queries. Each As* reader
 * switches on FType and reads FInt, FFloat or FString. A kind that has no value in the target goes
 * to castError, which raises EVariantError naming both kinds. The integer readers share toInt64,
 * whose rounding helpers send halves to the even neighbour, and AsInteger then narrows that
 * result. compare serves both == and <=>; its ForEquality flag lets arrays be tested for equality
 * but never ordered. The free helpers set the Null, Date and Array kinds, which no public
 * constructor produces.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <cmath>
#include <limits>

namespace plat {

namespace {

[[noreturn]] void conversionError(const String& from, TVarType to) {
  throw EVariantError("Could not convert variant of type (" + from + ") into type (" + VarTypeAsText(to) +
                      ")");
}

// The platform's Round: halves go to the even neighbour. False when out of range.
bool roundToInt64(double v, int64_t& out) {
  // nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4. The
  // negated test also rejects NaN, since every comparison with NaN is false. The upper bound is
  // exclusive because 2^63 itself does not fit.
  double r = std::nearbyint(v);
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    return false;
  out = int64_t(r);
  return true;
}

// Rounds a scaled currency to whole units, half to even. 25000 gives q 2 and r 5000 with q even,
// so 2; 35000 gives 4; -35000 gives q -3 and r -5000, so -4. Division truncates toward zero, so
// the remainder carries the sign of the amount.
int64_t roundCurrency(int64_t scaled) {
  int64_t q = scaled / 10000;
  int64_t r = scaled % 10000;
  if (r > 5000 || (r == 5000 && (q & 1)))
    ++q;
  else if (r < -5000 || (r == -5000 && (q & 1)))
    --q;
  return q;
}

// These kinds hold whole numbers in FInt; Currency is left out because its FInt is scaled.
bool isIntegral(TVarType t) {
  return t == varSmallint || t == varInteger || t == varInt64 || t == varBoolean;
}

template <class T> std::partial_ordering order(const T& a, const T& b) {
  return a <=> b;
}

// Keeps the Format unit's "%s" working for variants: any program that holds a variant
// links this unit, whose destructor is out of line.
[[maybe_unused]] const bool kFormatHookSet = [] {
  VariantToStringForFormat = &VarToStr;
  return true;
}();

} // namespace

// Forwards so that both unsigned widths share one range check.
Variant::Variant(unsigned long v) : Variant(static_cast<unsigned long long>(v)) {}

// A value above the int64 maximum raises rather than turning into a negative number.
Variant::Variant(unsigned long long v) : FType(varInt64) {
  if (v > uint64_t(std::numeric_limits<int64_t>::max()))
    conversionError("UInt64", varInt64);
  FInt = int64_t(v);
}

Variant::Variant(char16_t v) : FType(varString) {
  AppendUtf8(FString, v);
}

Variant::~Variant() = default;

// Each helper sets the kind after default construction, which is why these functions are friends.
Variant Null() {
  Variant v;
  v.FType = varNull;
  return v;
}

Variant VarFromDateTime(TDateTime Value) {
  Variant v;
  v.FType = varDate;
  v.FFloat = Value;
  return v;
}

Variant VarArrayOf(std::vector<Variant> Values) {
  Variant v;
  v.FType = varArray;
  v.FArray = std::move(Values);
  return v;
}

void Variant::castError(TVarType Target) const {
  conversionError(VarTypeAsText(FType), Target);
}

// Target only names the kind in the error message. A Boolean gives -1 for True. Text is tried as
// an integer first, then as a float rounded half to even, so "7" gives 7 and "2.5" gives 2.
int64_t Variant::toInt64(TVarType Target) const {
  int64_t result = 0;
  switch (FType) {
  case varEmpty:
    return 0;
  case varSmallint:
  case varInteger:
  case varInt64:
    return FInt;
  case varBoolean:
    return FInt ? -1 : 0;
  case varCurrency:
    return roundCurrency(FInt);
  case varDouble:
  case varDate:
    if (roundToInt64(FFloat, result))
      return result;
    break;
  case varString:
    if (double d; TryStrToInt64(FString, result) || (TryStrToFloat(FString, d) && roundToInt64(d, result)))
      return result;
    break;
  default: // Null and arrays have no number
    break;
  }
  // Every case that did not return falls through to here; castError never returns.
  castError(Target);
}

int64_t Variant::AsInt64() const {
  return toInt64(varInt64);
}

// Widens through toInt64, then checks the 32-bit range, so 3000000000 and "3e9" both raise with
// Integer as the target.
int32_t Variant::AsInteger() const {
  int64_t v = toInt64(varInteger);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    castError(varInteger);
  return int32_t(v);
}

double Variant::AsDouble() const {
  switch (FType) {
  case varEmpty:
    return 0;
  case varSmallint:
  case varInteger:
  case varInt64:
    return double(FInt);
  case varBoolean:
    // True reads as -1.0 here too, matching toInt64.
    return FInt ? -1 : 0;
  case varCurrency:
    return Currency{FInt}.ToDouble();
  case varDouble:
  case varDate:
    return FFloat;
  case varString:
    if (double d; TryStrToFloat(FString, d))
      return d;
    break;
  default:
    break;
  }
  castError(varDouble);
}

bool Variant::AsBoolean() const {
  switch (FType) {
  case varEmpty:
    return false;
  case varSmallint:
  case varInteger:
  case varInt64:
  case varBoolean:
  case varCurrency:
    // Currency is tested on its scaled value, which is zero exactly when the amount is.
    return FInt != 0;
  case varDouble:
  case varDate:
    return FFloat != 0;
  case varString:
    if (bool b; TryStrToBool(FString, b))
      return b;
    break;
  default:
    break;
  }
  castError(varBoolean);
}

// Null and arrays have no text and raise; Unassigned gives an empty string.
String Variant::AsString() const {
  switch (FType) {
  case varEmpty:
    return "";
  case varSmallint:
  case varInteger:
  case varInt64:
    return IntToStr(FInt);
  case varBoolean:
    return FInt ? "True" : "False";
  case varCurrency:
    return CurrToStr(Currency{FInt});
  case varDouble:
    return FloatToStr(FFloat);
  case varDate:
    return DateTimeToStr(FFloat);
  case varString:
    return FString;
  default:
    break;
  }
  castError(varString);
}

// A negative Index is rejected before the size_t cast, which would otherwise turn it into a huge
// index.
const Variant& Variant::operator[](int Index) const {
  if (FType != varArray)
    throw EVariantError("Variant is not an array");
  if (Index < 0 || size_t(Index) >= FArray.size())
    throw EVariantError("Variant or safe array index out of bounds");
  return FArray[size_t(Index)];
}

// Checks run in order: Null, then arrays, then Unassigned, then text, then numbers. An unordered
// result makes ==, < and > all false.
std::partial_ordering Variant::compare(const Variant& Other, bool ForEquality) const {
  const Variant& a = *this;
  const Variant& b = Other;
  if (a.FType == varNull || b.FType == varNull)
    return a.FType == b.FType ? std::partial_ordering::equivalent : std::partial_ordering::unordered;
  if (a.FType == varArray || b.FType == varArray) {
    // Ordering two arrays raises, and so does comparing an array with any value that is not Null.
    if (!ForEquality || a.FType != b.FType)
      throw EVariantError("Invalid variant operation");
    if (a.FArray.size() != b.FArray.size())
      return std::partial_ordering::unordered;
    // Each element comparison is itself an equality test, so nested arrays compare too.
    for (size_t i = 0; i < a.FArray.size(); ++i)
      if (a.FArray[i].compare(b.FArray[i], true) != 0)
        return std::partial_ordering::unordered;
    return std::partial_ordering::equivalent;
  }
  if (a.FType == varEmpty || b.FType == varEmpty) {
    if (a.FType == b.FType)
      return std::partial_ordering::equivalent;
    // Unassigned stands for the zero of the other side's kind.
    const Variant& other = a.FType == varEmpty ? b : a;
    // Unassigned against "abc" compares "" with "abc" and is less; against 5.5 it compares 0 with
    // 5.5.
    Variant zero = other.FType == varString    ? Variant("")
                   : other.FType == varBoolean ? Variant(false)
                                               : Variant(0);
    return a.FType == varEmpty ? zero.compare(b, ForEquality) : a.compare(zero, ForEquality);
  }
  if (a.FType == varString && b.FType == varString)
    return order(a.FString, b.FString);
  // A text against a Boolean reads as a Boolean, against any other kind as a number.
  if (a.FType == varString || b.FType == varString) {
    // True reads as -1, so True orders below False; text that is not a Boolean raises through
    // AsBoolean.
    if (a.FType == varBoolean || b.FType == varBoolean)
      return order(a.AsBoolean() ? -1 : 0, b.AsBoolean() ? -1 : 0);
    // Text that is not a number raises here, as "abc" does against 1.
    return order(a.AsDouble(), b.AsDouble());
  }
  // Integral pairs compare exactly as int64, which keeps precision that doubles lose above 2^53.
  if (isIntegral(a.FType) && isIntegral(b.FType))
    return order(a.toInt64(varInt64), b.toInt64(varInt64));
  // Two currencies compare their scaled integers exactly; a currency against any other kind goes
  // through doubles below.
  if (a.FType == varCurrency && b.FType == varCurrency)
    return order(a.FInt, b.FInt);
  // All remaining pairs, Date included, compare as doubles.
  return order(a.AsDouble(), b.AsDouble());
}

bool Variant::operator==(const Variant& Other) const {
  return compare(Other, true) == 0;
}

std::partial_ordering Variant::operator<=>(const Variant& Other) const {
  return compare(Other, false);
}

bool VarIsOrdinal(const Variant& V) {
  return isIntegral(V.VarType());
}

bool VarIsFloat(const Variant& V) {
  return V.VarType() == varDouble || V.VarType() == varCurrency;
}

String VarToStr(const Variant& V) {
  return VarToStrDef(V, "");
}

// Only Null takes Default; Unassigned still gives "" through AsString, and an array raises.
String VarToStrDef(const Variant& V, const String& Default) {
  return VarIsNull(V) ? Default : V.AsString();
}

String VarTypeAsText(TVarType AType) {
  switch (AType) {
  case varEmpty:
    return "Empty";
  case varNull:
    return "Null";
  case varSmallint:
    return "SmallInt";
  case varInteger:
    return "Integer";
  case varDouble:
    return "Double";
  case varCurrency:
    return "Currency";
  case varDate:
    return "Date";
  case varBoolean:
    return "Boolean";
  case varInt64:
    return "Int64";
  case varString:
    return "String";
  case varArray:
    return "Array Variant";
  }
  // Reached for codes outside the named kinds.
  return "Unknown";
}

int VarArrayLowBound(const Variant& V, int Dim) {
  // Called only for its checks, so a non-array or any dimension other than 1 raises the same
  // errors; the lower bound is always 0.
  VarArrayHighBound(V, Dim);
  return 0;
}

int VarArrayHighBound(const Variant& V, int Dim) {
  if (!VarIsArray(V))
    throw EVariantError("Variant is not an array");
  if (Dim != 1)
    throw EVariantError("Variant or safe array index out of bounds");
  return int(V.FArray.size()) - 1;
}

} // namespace plat
