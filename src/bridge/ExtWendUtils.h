#pragma once
// Text utilities of the JavaScript bridge: the marks that travel through the statement buffer,
// delimiter search, the string escaper and the literal writer, number and enumeration texts, and
// the building of function literals from tracked statements.
#include <initializer_list>
#include <string>
#include <string_view>

namespace zol {

using String = std::string;

// Control characters of the statement buffer; none of them reaches the browser.
inline constexpr char CommandDelim = '\3'; // in front of a declaration; as a first character: a regex
inline constexpr char IdentDelim = '\4';   // around the hexadecimal part of an object name
inline constexpr char JSDelim = '\5';      // between the tracked statements of one proxy
inline constexpr std::string_view DeclareJS = "/*var*/ ";
// Consumed before text reaches the buffer: the target's name in helper templates (a remaining one
// becomes a backslash), and after "%" the mark of an expression spliced into a string.
inline constexpr char TargetNameMark = '\1';
inline constexpr char SpliceMark = '\2';

// Positions are 1-based with 0 for "not found", as callers compare them with each other.
int FirstDelimiter(std::string_view Delimiters, std::string_view S, int Offset);
int RPosEx(std::string_view Substr, std::string_view Str, int Offset = 1);
int RCaseOf(std::string_view S, std::initializer_list<std::string_view> Cases);

String ConvertSpecialChars(std::string_view S, bool ANewLineOnly);
String RemoveSpecialChars(std::string_view S);
String StrToJS(std::string_view S);

// The JavaScript text of an enumeration identifier (lyHbox gives hbox, cssPerc gives %), and of
// the Value-th identifier of an enumeration's names.
String EnumToJSString(std::string_view Identifier);
String EnumToJSString(std::initializer_list<std::string_view> Names, int Value);

// Numbers for JavaScript: "." as decimal point whatever the locale; NaN and the infinities as
// the JavaScript names; currency with its four decimals at most and no exponent.
String FloatToStrx(long double Value);
String CurrencyToJS(long long Scaled);

void JSBuildFunction(std::string_view ACommand, String& Params, String& Body, bool AddReturn);
String JSWriteFunction(std::string_view Command);

} // namespace zol
