#pragma once
// The platform's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with "*" taking a
// width or precision from the arguments. Types: d u x (upper-case hex) e f g n m p s, any case;
// "%%" writes "%". A mismatch raises EConvertError with the platform's messages.
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/VarRec.h"

namespace plat {

String Format(const String& fmt, TVarArray args);
String Format(const String& fmt, TVarArray args, const TFormatSettings& fs);

// Set by the variant unit: the text of a variant for "%s". Until then a variant argument is
// an incompatible argument.
extern String (*VariantToStringForFormat)(const Variant&);

} // namespace plat
