#pragma once
// Type information of the values that published properties hold: their kind, name, ordinal
// range, enumeration names, set member type, float type, class and event signature. One record
// per type, made on first use; enumerations get theirs from PLAT_ENUM or PLAT_ENUM_INFO.
#include "platform/rtl/Event.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/VarRec.h"

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace plat {

PLAT_EXCEPTION(EPropertyError, Exception)
PLAT_EXCEPTION(EPropertyConvertError, Exception)

enum class TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkInt64,
};
using enum TTypeKind;

enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };
using enum TFloatType;

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  int64_t MinValue = 0; // ordinal kinds
  int64_t MaxValue = 0;
  std::vector<String> EnumNames;             // tkEnumeration: the names of 0, 1, ...
  const TTypeInfo* CompType = nullptr;       // tkSet: the member enumeration
  TFloatType FloatType = ftDouble;           // tkFloat
  TClass ClassType = nullptr;                // tkClass
  const std::type_info* Signature = nullptr; // tkMethod: the handler's function type
};
using PTypeInfo = const TTypeInfo*;

// Sets of the streaming format hold at most this many members.
constexpr int kMaxSetMembers = 32;

// Names of an enumeration value, "" when out of range; the value of a name (any case), -1
// when none. Boolean answers "False" and "True".
String GetEnumName(PTypeInfo TypeInfo, int64_t Value);
int GetEnumValue(PTypeInfo TypeInfo, const String& Name);

// A set value (bit n = member n) as "[a,b]" or "a,b", and back; EPropertyConvertError for a
// name that is no member.
String SetToString(PTypeInfo SetType, int64_t Value, bool Brackets = false);
int64_t StringToSet(PTypeInfo SetType, const String& Value);

// Names for the values of an integer type (colours, cursors): the reader accepts an identifier
// for such a property, the writer stores one where a name exists.
using TIdentToInt = bool (*)(const String& Ident, int64_t& Int);
using TIntToIdent = bool (*)(int64_t Int, String& Ident);
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
TIdentToInt FindIdentToInt(PTypeInfo IntegerType);
TIntToIdent FindIntToIdent(PTypeInfo IntegerType);

// Record builders; the type-information of a named type (TColor, TDateTime) is made with these
// and kept in a function-local static by whoever declares the type.
TTypeInfo IntegerTypeInfo(const String& Name, int64_t Min = INT32_MIN, int64_t Max = INT32_MAX);
TTypeInfo OrdinalTypeInfo(TTypeKind Kind, const String& Name, int64_t Min, int64_t Max);
TTypeInfo FloatTypeInfo(const String& Name, TFloatType FloatType);

PTypeInfo BooleanTypeInfo();
// TDateTime is a double to C++; its own record lets the writer store dates as dates.
PTypeInfo DateTimeTypeInfo();

namespace detail {

TTypeInfo enumInfo(const char* Name, const char* CommaSeparatedNames);
TTypeInfo setInfo(PTypeInfo CompType);
TTypeInfo classInfo(TClass Class);
TTypeInfo methodInfo(const std::type_info& Signature);

template <class V> struct IsSet : std::false_type {};
template <class E> struct IsSet<TSet<E>> : std::true_type { using Member = E; };
template <class V> struct IsEvent : std::false_type {};
template <class Sig> struct IsEvent<TEvent<Sig>> : std::true_type { using Signature = Sig; };
template <class V> inline constexpr bool alwaysFalse = false;

template <class I> TTypeInfo integerInfo() {
  const char* name = "Integer";
  if constexpr (std::is_same_v<I, int8_t>)
    name = "ShortInt";
  else if constexpr (std::is_same_v<I, uint8_t>)
    name = "Byte";
  else if constexpr (std::is_same_v<I, int16_t>)
    name = "SmallInt";
  else if constexpr (std::is_same_v<I, uint16_t>)
    name = "Word";
  else if constexpr (std::is_same_v<I, uint32_t>)
    name = "Cardinal";
  return IntegerTypeInfo(name, int64_t(std::numeric_limits<I>::min()),
                         int64_t(std::numeric_limits<I>::max()));
}

} // namespace detail

// The record of a C++ type used as a property value.
template <class V> PTypeInfo TypeInfo() {
  if constexpr (std::is_same_v<V, bool>) {
    return BooleanTypeInfo();
  } else if constexpr (std::is_same_v<V, char>) {
    static const TTypeInfo info = OrdinalTypeInfo(tkChar, "AnsiChar", 0, 255);
    return &info;
  } else if constexpr (std::is_same_v<V, char16_t>) {
    static const TTypeInfo info = OrdinalTypeInfo(tkWChar, "WideChar", 0, 65535);
    return &info;
  } else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4) {
    static const TTypeInfo info = detail::integerInfo<V>();
    return &info;
  } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
    static const TTypeInfo info = OrdinalTypeInfo(tkInt64, "Int64", INT64_MIN, INT64_MAX);
    return &info;
  } else if constexpr (std::is_enum_v<V>) {
    return PlatTypeInfo(static_cast<V*>(nullptr)); // declared next to the enumeration
  } else if constexpr (std::is_same_v<V, float>) {
    static const TTypeInfo info = FloatTypeInfo("Single", ftSingle);
    return &info;
  } else if constexpr (std::is_same_v<V, double>) {
    static const TTypeInfo info = FloatTypeInfo("Double", ftDouble);
    return &info;
  } else if constexpr (std::is_same_v<V, long double>) {
    static const TTypeInfo info = FloatTypeInfo("Extended", ftExtended);
    return &info;
  } else if constexpr (std::is_same_v<V, Currency>) {
    static const TTypeInfo info = FloatTypeInfo("Currency", ftCurr);
    return &info;
  } else if constexpr (std::is_same_v<V, String>) {
    static const TTypeInfo info = OrdinalTypeInfo(tkString, "string", 0, 0);
    return &info;
  } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>) {
    static const TTypeInfo info = detail::classInfo(std::remove_pointer_t<V>::StaticClass());
    return &info;
  } else if constexpr (detail::IsSet<V>::value) {
    static const TTypeInfo info = detail::setInfo(TypeInfo<typename detail::IsSet<V>::Member>());
    return &info;
  } else if constexpr (detail::IsEvent<V>::value) {
    static const TTypeInfo info = detail::methodInfo(typeid(typename detail::IsEvent<V>::Signature));
    return &info;
  } else {
    static_assert(detail::alwaysFalse<V>, "no published form for this type");
  }
}

} // namespace plat

// Gives an enumeration declared elsewhere its type information; the names are its
// enumerators in order, from 0. Use at namespace scope, in the enumeration's namespace.
#define PLAT_ENUM_INFO(E, ...)                                                                               \
  inline ::plat::PTypeInfo PlatTypeInfo(E*) {                                                                \
    static const ::plat::TTypeInfo info = ::plat::detail::enumInfo(#E, #__VA_ARGS__);                        \
    return &info;                                                                                            \
  }

// Declares an enumeration whose values are visible unqualified, with its type information.
#define PLAT_ENUM(E, ...)                                                                                    \
  enum class E { __VA_ARGS__ };                                                                              \
  using enum E;                                                                                              \
  PLAT_ENUM_INFO(E, __VA_ARGS__)
