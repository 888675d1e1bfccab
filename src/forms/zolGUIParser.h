#pragma once
// Helpers over one line of a form resource in its text form ("object Name: TClass",
// "Name = Value", "end"). Every helper works on a trimmed copy of the line.
#include "platform/rtl/SysUtils.h"

namespace zol {

using String = plat::String;

// The trimmed text before the first Separator; empty for an empty line, a line that starts
// with "'" or "#" (a continuation of a long string) and a line without Separator.
String GetName(const String& Line, const String& Separator);
// The trimmed text after the first Separator, with the same guards.
String GetValue(const String& Line, const String& Separator);
// The trimmed line up to and including the first Separator, one blank and Value; empty when
// the line has no Separator.
String SetValue(const String& Line, const String& Separator, const String& Value);
// The first word of the line.
String GetAttrib(const String& Line);
// Whether Word opens an object: "object", "inline" or "inherited", in any case.
bool IsObject(const String& Word);
String GetPropertyName(const String& Line);
String GetPropertyValue(const String& Line);
String SetPropertyValue(const String& Line, const String& Value);
// The class name of an object line (the text after ":").
String GetObjectClass(const String& Line);
// The object name of an object line: every "object" taken out, then the text before ":".
String GetObjectName(const String& Line);

} // namespace zol
