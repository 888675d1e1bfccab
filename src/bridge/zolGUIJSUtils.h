#pragma once
// Small building blocks shared by the request pipeline, the session and the controls: decoding
// what the browser sends (percent-encoded values, typed values, the session id, cookies, key and
// button codes), preparing JavaScript that users or controls supply so that it fits on one line,
// colours as CSS text, and the check that a requested theme exists on disk.
#include "platform/rtl/Variant.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/InputState.h"

#include <functional>
#include <string>

namespace plat {
class TStrings;
class TIdHTTPRequestInfo;
} // namespace plat

namespace zol {

using String = std::string;

// Bytes that are not (yet) text in any character set; the type keeps them apart from the UTF-8
// text that every other string holds.
struct RawByteString : std::string {
  RawByteString() = default;
  explicit RawByteString(std::string Bytes) : std::string(std::move(Bytes)) {}
};

String URIEncode(const String& Value);
// %XX becomes its byte; a "%" without two hexadecimal digits stays. "+" stays "+".
RawByteString URIDecode(const RawByteString& Value);

// One request value as it arrived (its bytes, percent-encoded) to text: percent-decoded ("+"
// stays "+"), read in ACharset (the request's character set, else UTF-8 when empty), without
// zero-width spaces. The bridge's marks (characters 1 to 5) stay: the posted field values give
// characters 2 and 3 a meaning of their own.
String DecodeParamText(const String& Value, const String& ACharset);
// DecodeParamText, then without the bridge's marks (characters 1 to 5). The one mark kept is the
// prefix of a typed value (character 3, a letter, character 3) when what follows it is letters and
// digits only, as the typed values are; other text behind such a prefix loses the prefix and stays
// plain text.
String DecodeParam(const String& Value, const String& ACharset);
// The typed value behind a prefix of character 3, a type letter and character 3: "b" a Boolean,
// "d" a date-time from fourteen digits (a malformed date raises EConvertError), any other letter
// the text behind the prefix. Anything else is the text itself.
plat::Variant DecodeVar(const String& Value);

// The mark rule of DecodeParam on its own, for request text that is already decoded.
String WithoutRequestMarks(const String& Value);
// The one reading of a request's parameters (its query, and its form-encoded body after it): the
// text split at every "&" (blanks do not split), each piece at its first "=", then the name and
// the value decoded apart, so that an encoded "&" or "=" stays inside its value. Names lose every
// mark; values are DecodeParam's, but for the lists of their own that use marks as separators (the
// posted field values "_fp_", whose values are encoded once more, and a grid's row values "vr"),
// which keep their marks for the list's reader. A piece without "=" is a name with no value.
void DecodeRequestParams(const String& AParams, const String& ACharset, plat::TStrings* Into);

// The low byte of each character of AValue, read in ACharSet; with an empty ACharSet the current
// request's character set, else UTF-8.
String DecodeCharSet(const String& AValue, const String& ACharSet);
String DecodeCharSet(const RawByteString& AValue, const String& ACharSet);
// UTF-8 when ACharSet is empty.
RawByteString EncodeCharSet(const String& AValue, const String& ACharSet);
// The low byte of each character; a byte that is no part of a valid UTF-8 sequence stays as it is.
RawByteString StrToRaw(const String& Value);

String RemoveJSDelimeter(const String& Value);

// Line comments become block comments, so that the code survives being joined into one line.
// Strings in any of the three quotes (with their escapes), block comments and "://" are left
// alone; a line ends at LF, CR or CR LF; a "*/" inside a converted comment is broken up.
String ConvertComments(const String& JSCode);
// A function text on one line; with OnlyBody just its braced body, otherwise as an anonymous
// function.
String PrepareJSFunction(const String& fn, bool OnlyBody);
// Script lines (possibly wrapped in one script tag) as one statement text ending in ";"; line
// ends and tabs become blanks, so no two tokens merge.
String AdjustJSCode(plat::TStrings* ACode);

// The session id that a request carries in "_S_ID", in the posted field values "_fp_", or in a
// query text (also inside a Base64 "--EXECURL--" part). Empty when there is none.
String ExtractSessionId(const String& AParams);
String ExtractSessionId(plat::TStrings* AParams);
// The request's cookies anew from its Cookie headers, all of them in order, without the bridge's
// marks; a later cookie of a name replaces an earlier one.
void ExtractCookies(plat::TIdHTTPRequestInfo* ARequest);

bool IsTextMime(const String& Value);
String GetEocMark(const String& JSName);
plat::TShiftState GetShiftState(int32_t Value);
plat::TMouseButton MouseButtonFromJS(int32_t Value);
String zolColor2Web(plat::TColor C);
String ConvertCR(const String& S);

// Theme names are letters, digits, "_" and "-"; any other name is refused before it names a file.
// The desktop theme, or empty when its style sheet is missing; the mobile theme, or "triton".
String ValidateTheme(const String& Value);
String ValidateTouchTheme(const String& Value);

// The folders that theme style sheets are looked up in, as the server module knows them.
struct TZolThemeRoots {
  String ExtFullPath;         // the widget library's build
  String ZolPackagesFullPath; // the framework's own packages
  String TouchFullPath;       // the mobile library's build
};
// Installed by the server module at start-up; without it no theme is found.
void SetThemeRootsProvider(std::function<TZolThemeRoots()> Provider);

} // namespace zol
