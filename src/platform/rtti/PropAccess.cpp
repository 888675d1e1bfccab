/*
 * Implements typed and variant access to published properties through each property record's
 * GetProc and SetProc. Each typed accessor first checks the record's type kind and raises
 * EPropertyConvertError on a mismatch, then calls through get or set, which raise EPropertyError
 * when the accessor is missing. The name-based overloads resolve the record with FindPropInfo and
 * forward to the record-based ones. The variant layer picks a typed accessor by kind and converts
 * the value. IsDefaultPropertyValue reads the current value and compares it with each kind's
 * default.
 */
#include "platform/rtti/PropAccess.h"

#include "platform/rtl/Unicode.h"

#include <cmath>

namespace plat {

namespace {

// tkClass is not listed: GetOrdProp handles it separately, and SetOrdProp refuses it.
bool isOrdinal(TTypeKind k) {
  return k == tkInteger || k == tkChar || k == tkWChar || k == tkEnumeration || k == tkSet || k == tkInt64;
}

[[noreturn]] void typeError(PPropInfo PropInfo) {
  throw EPropertyConvertError("Invalid property type: " + PropInfo->PropType->Name);
}

void require(PPropInfo PropInfo, bool ok) {
  if (!ok)
    typeError(PropInfo);
}

// Every read passes through here, so a missing getter raises EPropertyError before any conversion.
TPropValue get(TObject* Instance, PPropInfo PropInfo) {
  if (!PropInfo->GetProc)
    throw EPropertyError("Property " + PropInfo->Name + " is write-only");
  return PropInfo->GetProc(Instance);
}

void set(TObject* Instance, PPropInfo PropInfo, const TPropValue& Value) {
  if (!PropInfo->SetProc)
    throw EPropertyError("Property is read-only");
  PropInfo->SetProc(Instance, Value);
}

// Access to a property that must be of one kind, in that kind's domain.
template <class T> T getOfKind(TObject* Instance, PPropInfo PropInfo, TTypeKind Kind) {
  // The kind check comes first, so a mismatch raises EPropertyConvertError; std::get then expects
  // the getter to return the T alternative.
  require(PropInfo, PropInfo->PropType->Kind == Kind);
  return std::get<T>(get(Instance, PropInfo));
}

void setOfKind(TObject* Instance, PPropInfo PropInfo, TTypeKind Kind, const TPropValue& Value) {
  require(PropInfo, PropInfo->PropType->Kind == Kind);
  set(Instance, PropInfo, Value);
}

// A variant as a whole number: floats are truncated, text is read as a number.
int64_t truncated(const Variant& Value) {
  // Float kinds and Date are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2. The bound
  // keeps the value inside int64, and because the test is negated it also rejects NaN.
  if (VarIsFloat(Value) || VarType(Value) == varDate) {
    double d = std::trunc(Value.AsDouble());
    if (!(std::fabs(d) < 9.2e18))
      throw EPropertyConvertError("Invalid property value");
    return int64_t(d);
  }
  // Other kinds go through AsInt64, so text is rounded half to even rather than truncated: "2.9"
  // gives 3 and "2.5" gives 2. Null raises EVariantError.
  return Value.AsInt64();
}

int64_t charValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    String text = Value.AsString();
    size_t pos = 0;
    // Text must hold exactly one code point: "" gives 0 and "A" gives 65, while "ab" leaves pos
    // short of the end and raises.
    char32_t c = text.empty() ? 0 : NextCodePoint(text, pos);
    if (pos != text.size())
      throw EPropertyConvertError("Invalid property value");
    return int64_t(c);
  }
  // A value that is not text is taken as the character code, for example 65.
  return truncated(Value);
}

} // namespace

bool IsPublishedProp(TClass AClass, const String& PropName) {
  return GetPropInfo(AClass, PropName) != nullptr;
}

bool IsPublishedProp(const TObject* Instance, const String& PropName) {
  return GetPropInfo(Instance, PropName) != nullptr;
}

PPropInfo FindPropInfo(const TObject* Instance, const String& PropName) {
  PPropInfo info = GetPropInfo(Instance, PropName);
  if (!info)
    throw EPropertyError("Property " + PropName + " does not exist");
  return info;
}

int64_t GetOrdProp(TObject* Instance, PPropInfo PropInfo) {
  // An object property reads as its address, which SetOrdProp will not take back.
  if (PropInfo->PropType->Kind == tkClass)
    return int64_t(reinterpret_cast<intptr_t>(GetObjectProp(Instance, PropInfo)));
  require(PropInfo, isOrdinal(PropInfo->PropType->Kind));
  return std::get<int64_t>(get(Instance, PropInfo));
}

void SetOrdProp(TObject* Instance, PPropInfo PropInfo, int64_t Value) {
  require(PropInfo, isOrdinal(PropInfo->PropType->Kind));
  set(Instance, PropInfo, Value);
}

String GetEnumProp(TObject* Instance, PPropInfo PropInfo) {
  require(PropInfo, PropInfo->PropType->Kind == tkEnumeration);
  return GetEnumName(PropInfo->PropType, GetOrdProp(Instance, PropInfo));
}

void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  require(PropInfo, PropInfo->PropType->Kind == tkEnumeration);
  // A negative result means the name is not an element of the enumeration.
  int v = GetEnumValue(PropInfo->PropType, Value);
  if (v < 0)
    throw EPropertyConvertError("Invalid property element: " + Value);
  SetOrdProp(Instance, PropInfo, v);
}

String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets) {
  require(PropInfo, PropInfo->PropType->Kind == tkSet);
  return SetToString(PropInfo->PropType, GetOrdProp(Instance, PropInfo), Brackets);
}

void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  require(PropInfo, PropInfo->PropType->Kind == tkSet);
  // StringToSet turns the names into a bit mask before the ordinal write checks the kind again.
  SetOrdProp(Instance, PropInfo, StringToSet(PropInfo->PropType, Value));
}

// Int64 shares the ordinal path, so any ordinal kind passes here, not Int64 alone.
int64_t GetInt64Prop(TObject* Instance, PPropInfo PropInfo) {
  return GetOrdProp(Instance, PropInfo);
}

void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, int64_t Value) {
  SetOrdProp(Instance, PropInfo, Value);
}

long double GetFloatProp(TObject* Instance, PPropInfo PropInfo) {
  return getOfKind<long double>(Instance, PropInfo, tkFloat);
}

void SetFloatProp(TObject* Instance, PPropInfo PropInfo, long double Value) {
  setOfKind(Instance, PropInfo, tkFloat, Value);
}

String GetStrProp(TObject* Instance, PPropInfo PropInfo) {
  return getOfKind<String>(Instance, PropInfo, tkString);
}

void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  setOfKind(Instance, PropInfo, tkString, Value);
}

TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo) {
  return getOfKind<TObject*>(Instance, PropInfo, tkClass);
}

void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value) {
  setOfKind(Instance, PropInfo, tkClass, Value);
}

TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo) {
  return getOfKind<TMethod>(Instance, PropInfo, tkMethod);
}

void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value) {
  setOfKind(Instance, PropInfo, tkMethod, Value);
}

// Each name-based overload resolves the record with FindPropInfo first, so an unpublished name
// raises EPropertyError before any read or write.
int64_t GetOrdProp(TObject* Instance, const String& PropName) {
  return GetOrdProp(Instance, FindPropInfo(Instance, PropName));
}
void SetOrdProp(TObject* Instance, const String& PropName, int64_t Value) {
  SetOrdProp(Instance, FindPropInfo(Instance, PropName), Value);
}
String GetEnumProp(TObject* Instance, const String& PropName) {
  return GetEnumProp(Instance, FindPropInfo(Instance, PropName));
}
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value) {
  SetEnumProp(Instance, FindPropInfo(Instance, PropName), Value);
}
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets) {
  return GetSetProp(Instance, FindPropInfo(Instance, PropName), Brackets);
}
void SetSetProp(TObject* Instance, const String& PropName, const String& Value) {
  SetSetProp(Instance, FindPropInfo(Instance, PropName), Value);
}
int64_t GetInt64Prop(TObject* Instance, const String& PropName) {
  return GetInt64Prop(Instance, FindPropInfo(Instance, PropName));
}
void SetInt64Prop(TObject* Instance, const String& PropName, int64_t Value) {
  SetInt64Prop(Instance, FindPropInfo(Instance, PropName), Value);
}
long double GetFloatProp(TObject* Instance, const String& PropName) {
  return GetFloatProp(Instance, FindPropInfo(Instance, PropName));
}
void SetFloatProp(TObject* Instance, const String& PropName, long double Value) {
  SetFloatProp(Instance, FindPropInfo(Instance, PropName), Value);
}
String GetStrProp(TObject* Instance, const String& PropName) {
  return GetStrProp(Instance, FindPropInfo(Instance, PropName));
}
void SetStrProp(TObject* Instance, const String& PropName, const String& Value) {
  SetStrProp(Instance, FindPropInfo(Instance, PropName), Value);
}
TObject* GetObjectProp(TObject* Instance, const String& PropName) {
  return GetObjectProp(Instance, FindPropInfo(Instance, PropName));
}
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value) {
  SetObjectProp(Instance, FindPropInfo(Instance, PropName), Value);
}
TMethod GetMethodProp(TObject* Instance, const String& PropName) {
  return GetMethodProp(Instance, FindPropInfo(Instance, PropName));
}
void SetMethodProp(TObject* Instance, const String& PropName, const TMethod& Value) {
  SetMethodProp(Instance, FindPropInfo(Instance, PropName), Value);
}

Variant GetPropValue(TObject* Instance, PPropInfo PropInfo, bool PreferStrings) {
  PTypeInfo type = PropInfo->PropType;
  switch (type->Kind) {
  case tkInteger:
  case tkChar:
  case tkWChar:
  case tkInt64:
  case tkClass:
    // Characters read as their codes and objects as their address, each as an integer variant.
    return Variant(GetOrdProp(Instance, PropInfo));
  case tkEnumeration:
    if (PreferStrings)
      return Variant(GetEnumProp(Instance, PropInfo));
    // A Boolean comes back as a Boolean variant only when names were not asked for; with
    // PreferStrings it reads as its enumeration name.
    if (type == BooleanTypeInfo())
      return Variant(GetOrdProp(Instance, PropInfo) != 0);
    return Variant(GetOrdProp(Instance, PropInfo));
  case tkSet:
    if (PreferStrings)
      return Variant(GetSetProp(Instance, PropInfo));
    return Variant(GetOrdProp(Instance, PropInfo));
  case tkFloat: {
    long double v = GetFloatProp(Instance, PropInfo);
    // The DateTime type becomes a Date variant. A currency is rescaled with llroundl, so 1.2345
    // becomes 12345 scaled units.
    if (type == DateTimeTypeInfo())
      return VarFromDateTime(double(v));
    if (type->FloatType == ftCurr)
      return Variant(Currency{int64_t(std::llroundl(v * 10000.0L))});
    return Variant(double(v));
  }
  case tkMethod:
    // An event gives its type's name, not the handler.
    return Variant(type->Name);
  case tkString:
    return Variant(GetStrProp(Instance, PropInfo));
  default:
    typeError(PropInfo);
  }
}

Variant GetPropValue(TObject* Instance, const String& PropName, bool PreferStrings) {
  return GetPropValue(Instance, FindPropInfo(Instance, PropName), PreferStrings);
}

void SetPropValue(TObject* Instance, PPropInfo PropInfo, const Variant& Value) {
  PTypeInfo type = PropInfo->PropType;
  switch (type->Kind) {
  case tkChar:
  case tkWChar:
    // A character accepts text of one code point or a number; see charValue.
    SetOrdProp(Instance, PropInfo, charValue(Value));
    break;
  case tkInteger:
  case tkInt64:
    SetOrdProp(Instance, PropInfo, truncated(Value));
    break;
  case tkEnumeration:
    // Text is taken as an element name, a Boolean as 1 or 0, and anything else as a truncated
    // number.
    if (VarIsStr(Value))
      SetEnumProp(Instance, PropInfo, Value.AsString());
    else if (VarType(Value) == varBoolean)
      SetOrdProp(Instance, PropInfo, Value.AsBoolean() ? 1 : 0);
    else
      SetOrdProp(Instance, PropInfo, truncated(Value));
    break;
  case tkSet:
    // Text is parsed by StringToSet; a number is taken as the bit mask itself.
    if (VarIsStr(Value))
      SetSetProp(Instance, PropInfo, Value.AsString());
    else
      SetOrdProp(Instance, PropInfo, truncated(Value));
    break;
  case tkFloat:
    // AsDouble parses text and raises EVariantError for Null or an array.
    SetFloatProp(Instance, PropInfo, Value.AsDouble());
    break;
  case tkString:
    // VarToStr turns Null into an empty string rather than raising.
    SetStrProp(Instance, PropInfo, VarToStr(Value));
    break;
  default:
    // Object and event properties have no variant write and also raise here.
    typeError(PropInfo);
  }
}

void SetPropValue(TObject* Instance, const String& PropName, const Variant& Value) {
  SetPropValue(Instance, FindPropInfo(Instance, PropName), Value);
}

bool IsStoredProp(TObject* Instance, PPropInfo PropInfo) {
  // A stored function, when the record has one, takes precedence over the fixed StoredValue.
  return PropInfo->StoredProc ? PropInfo->StoredProc(Instance) : PropInfo->StoredValue;
}

bool IsDefaultPropertyValue(TObject* Instance, PPropInfo PropInfo) {
  switch (PropInfo->PropType->Kind) {
  case tkInteger:
  case tkChar:
  case tkWChar:
  case tkEnumeration:
  case tkSet:
    // An ordinal without a declared default never counts as being at its default.
    return PropInfo->Default != kNoDefault && GetOrdProp(Instance, PropInfo) == PropInfo->Default;
  case tkInt64:
    // An Int64 without a declared default takes 0 as its default.
    return GetOrdProp(Instance, PropInfo) == (PropInfo->Default == kNoDefault ? 0 : PropInfo->Default);
  case tkFloat:
    // Floats, strings, events and objects count as default only when zero, empty or unassigned.
    return GetFloatProp(Instance, PropInfo) == 0;
  case tkString:
    return GetStrProp(Instance, PropInfo).empty();
  case tkMethod:
    return GetMethodProp(Instance, PropInfo).code == nullptr;
  case tkClass:
    return GetObjectProp(Instance, PropInfo) == nullptr;
  default:
    // Any other kind never counts as default.
    return false;
  }
}

} // namespace plat
