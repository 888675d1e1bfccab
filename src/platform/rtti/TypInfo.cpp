/*
 * Converts enumeration values to and from their names and sets to and from comma-separated member
 * lists. It keeps a registry, guarded by a reader/writer lock, of the ident converters registered
 * for integer types. It also builds the TTypeInfo records for ordinal, float, enumeration, set,
 * class and method types. Enumeration records are built from a comma-separated name list, and set
 * records refer to their member enumeration through CompType. SetToString, StringToSet and
 * checkOrdinal all rely on that member enumeration.
 */
#include "platform/rtti/TypInfo.h"

#include "platform/rtl/SysUtils.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace plat {

namespace {

// A string made only of whitespace becomes "".
String trimmed(const String& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == String::npos)
    return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  // e is the index of the last kept character, so the length includes it: for "  ab " this gives b
  // = 2, e = 3, and "ab".
  return s.substr(b, e - b + 1);
}

struct IntConsts {
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};

std::shared_mutex gIntConstsLock;
std::map<PTypeInfo, IntConsts>& intConsts() {
  static std::map<PTypeInfo, IntConsts> map;
  return map;
}

} // namespace

String GetEnumName(PTypeInfo TypeInfo, int64_t Value) {
  if (!TypeInfo || Value < 0 || Value >= int64_t(TypeInfo->EnumNames.size()))
    return "";
  // Enumeration values are indexes into EnumNames, starting from 0.
  return TypeInfo->EnumNames[size_t(Value)];
}

int GetEnumValue(PTypeInfo TypeInfo, const String& Name) {
  if (!TypeInfo)
    return -1;
  // Names are compared ignoring case, and the first match wins.
  for (size_t i = 0; i < TypeInfo->EnumNames.size(); ++i)
    if (SameText(TypeInfo->EnumNames[i], Name))
      return int(i);
  return -1;
}

String SetToString(PTypeInfo SetType, int64_t Value, bool Brackets) {
  String result;
  PTypeInfo comp = SetType ? SetType->CompType : nullptr;
  // Only bits 0 to 31 are read; any higher bit of Value is ignored.
  for (int i = 0; i < kMaxSetMembers; ++i)
    if (Value & (int64_t(1) << i)) {
      if (!result.empty())
        result += ',';
      String name = GetEnumName(comp, i);
      // A bit with no name in the member enumeration, or with no enumeration at all, is written as
      // its decimal index. Example: 5 with members a, b, c gives "a,c", or "[a,c]" with Brackets.
      result += name.empty() ? IntToStr(i) : name;
    }
  return Brackets ? "[" + result + "]" : result;
}

int64_t StringToSet(PTypeInfo SetType, const String& Value) {
  PTypeInfo comp = SetType ? SetType->CompType : nullptr;
  String body = trimmed(Value);
  // Brackets are optional, but an opening bracket needs a closing one; a lone "[" fails because
  // its last character is not "]".
  if (!body.empty() && body.front() == '[') {
    if (body.back() != ']')
      throw EPropertyConvertError("Invalid property element: " + Value);
    body = body.substr(1, body.size() - 2);
  }
  int64_t result = 0;
  size_t start = 0;
  // Empty pieces are skipped, so "", "[]" and "a,,b" are accepted. After a trailing comma, start
  // equals the size, and the last piece is "".
  while (start <= body.size()) {
    size_t comma = body.find(',', start);
    String name = trimmed(body.substr(start, comma == String::npos ? String::npos : comma - start));
    if (!name.empty()) {
      // With no set type, or no member enumeration, every non-empty name fails here. Example: "[ a
      // , c ]" with members a, b, c gives bits 0 and 2, which is 5.
      int member = GetEnumValue(comp, name);
      if (member < 0 || member >= kMaxSetMembers)
        throw EPropertyConvertError("Invalid property element: " + name);
      result |= int64_t(1) << member;
    }
    if (comma == String::npos)
      break;
    start = comma + 1;
  }
  return result;
}

void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
  std::unique_lock lock(gIntConstsLock);
  // Registering a type again replaces both of its converters.
  intConsts()[IntegerType] = IntConsts{IdentToIntFn, IntToIdentFn};
}

TIdentToInt FindIdentToInt(PTypeInfo IntegerType) {
  std::shared_lock lock(gIntConstsLock);
  auto it = intConsts().find(IntegerType);
  // An unregistered type returns nullptr, which callers must test before calling.
  return it == intConsts().end() ? nullptr : it->second.IdentToInt;
}

TIntToIdent FindIntToIdent(PTypeInfo IntegerType) {
  std::shared_lock lock(gIntConstsLock);
  auto it = intConsts().find(IntegerType);
  return it == intConsts().end() ? nullptr : it->second.IntToIdent;
}

TTypeInfo IntegerTypeInfo(const String& Name, int64_t Min, int64_t Max) {
  return OrdinalTypeInfo(tkInteger, Name, Min, Max);
}

TTypeInfo OrdinalTypeInfo(TTypeKind Kind, const String& Name, int64_t Min, int64_t Max) {
  TTypeInfo info;
  info.Kind = Kind;
  info.Name = Name;
  info.MinValue = Min;
  info.MaxValue = Max;
  return info;
}

TTypeInfo FloatTypeInfo(const String& Name, TFloatType FloatType) {
  TTypeInfo info;
  // MinValue and MaxValue stay 0, because float records have no ordinal range.
  info.Kind = tkFloat;
  info.Name = Name;
  info.FloatType = FloatType;
  return info;
}

PTypeInfo BooleanTypeInfo() {
  // Built once, on first call, so every Boolean property shares one record.
  static const TTypeInfo info = detail::enumInfo("Boolean", "False, True");
  return &info;
}

PTypeInfo DateTimeTypeInfo() {
  static const TTypeInfo info = FloatTypeInfo("TDateTime", ftDouble);
  return &info;
}

namespace detail {

TTypeInfo enumInfo(const char* Name, const char* CommaSeparatedNames) {
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = Name;
  String names = CommaSeparatedNames;
  size_t start = 0;
  while (start <= names.size()) {
    size_t comma = names.find(',', start);
    // Names are trimmed and empty pieces are dropped, so "False, True" becomes ["False", "True"].
    String name = trimmed(names.substr(start, comma == String::npos ? String::npos : comma - start));
    if (!name.empty())
      info.EnumNames.push_back(name);
    if (comma == String::npos)
      break;
    start = comma + 1;
  }
  // MinValue stays 0. An empty name list gives MaxValue -1, a range that no value can satisfy.
  info.MaxValue = int64_t(info.EnumNames.size()) - 1;
  return info;
}

TTypeInfo setInfo(PTypeInfo CompType) {
  // Set values are stored as a bit mask, so an enumeration with more members than the streaming
  // format allows is rejected when its set record is first built.
  if (CompType->EnumNames.size() > size_t(kMaxSetMembers))
    throw EPropertyError("Set type of " + CompType->Name + " has more than 32 members");
  TTypeInfo info;
  info.Kind = tkSet;
  info.Name = "set of " + CompType->Name;
  info.CompType = CompType;
  return info;
}

TTypeInfo classInfo(TClass Class) {
  TTypeInfo info;
  info.Kind = tkClass;
  info.Name = Class->Name;
  info.ClassType = Class;
  return info;
}

TTypeInfo methodInfo(const std::type_info& Signature) {
  TTypeInfo info;
  info.Kind = tkMethod;
  info.Name = "method";
  // The record keeps the handler's function type, so that two event types can be compared by
  // signature.
  info.Signature = &Signature;
  return info;
}

} // namespace detail

} // namespace plat
