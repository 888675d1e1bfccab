#pragma once
// Run-time access to published properties: by property record or by name, in each kind's own
// domain, as text (enumeration and set names) and as a variant. A name that is not published
// raises EPropertyError; a value that does not fit raises EPropertyConvertError.
#include "platform/rtl/Variant.h"
#include "platform/rtti/Published.h"

namespace plat {

bool IsPublishedProp(TClass AClass, const String& PropName);
bool IsPublishedProp(const TObject* Instance, const String& PropName);
// The property record of a name; EPropertyError "Property X does not exist" when none.
PPropInfo FindPropInfo(const TObject* Instance, const String& PropName);

// Ordinal kinds: integer, character, enumeration, set (bit n = member n) and Int64.
int64_t GetOrdProp(TObject* Instance, PPropInfo PropInfo);
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, int64_t Value);
String GetEnumProp(TObject* Instance, PPropInfo PropInfo);
void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets = false);
void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
int64_t GetInt64Prop(TObject* Instance, PPropInfo PropInfo);
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, int64_t Value);
long double GetFloatProp(TObject* Instance, PPropInfo PropInfo);
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, long double Value);
String GetStrProp(TObject* Instance, PPropInfo PropInfo);
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo);
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value);
TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo);
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value);

// The same by name.
int64_t GetOrdProp(TObject* Instance, const String& PropName);
void SetOrdProp(TObject* Instance, const String& PropName, int64_t Value);
String GetEnumProp(TObject* Instance, const String& PropName);
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value);
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, const String& PropName, const String& Value);
int64_t GetInt64Prop(TObject* Instance, const String& PropName);
void SetInt64Prop(TObject* Instance, const String& PropName, int64_t Value);
long double GetFloatProp(TObject* Instance, const String& PropName);
void SetFloatProp(TObject* Instance, const String& PropName, long double Value);
String GetStrProp(TObject* Instance, const String& PropName);
void SetStrProp(TObject* Instance, const String& PropName, const String& Value);
TObject* GetObjectProp(TObject* Instance, const String& PropName);
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value);
TMethod GetMethodProp(TObject* Instance, const String& PropName);
void SetMethodProp(TObject* Instance, const String& PropName, const TMethod& Value);

// As a variant. Enumerations and sets read as their names when PreferStrings (Booleans as
// Booleans otherwise), objects as their address, events as their type's name. Writing accepts
// names or numbers for enumerations and sets, and text or numbers for the rest.
Variant GetPropValue(TObject* Instance, PPropInfo PropInfo, bool PreferStrings = true);
Variant GetPropValue(TObject* Instance, const String& PropName, bool PreferStrings = true);
void SetPropValue(TObject* Instance, PPropInfo PropInfo, const Variant& Value);
void SetPropValue(TObject* Instance, const String& PropName, const Variant& Value);

// The stored rule, and whether the value equals the property's default (ordinals: the declared
// default, Int64: that or 0, floats: 0, strings: empty, events: unassigned, components: none;
// objects: none; a sub-object that exists is written through its own properties).
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo);
bool IsDefaultPropertyValue(TObject* Instance, PPropInfo PropInfo);

} // namespace plat
