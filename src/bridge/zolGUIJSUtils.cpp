/*
 * Turns what the browser sends into the values the bridge works with, and prepares JavaScript text
 * for output. Raw request text goes through DecodeRequestParams, which splits it into pairs and
 * hands each piece to DecodeParamText (percent-decoding, then reading in a character set) and, for
 * most values, DecodeParam, which strips the bridge's marks through WithoutRequestMarks.
 * ExtractSessionId builds on that same decoding. ConvertComments is the first step of both
 * PrepareJSFunction and AdjustJSCode, which then flatten the code onto one line. Theme checks read
 * their folders from a provider that SetThemeRootsProvider installs and that themeRoots copies
 * under a lock.
 */
#include "bridge/zolGUIJSUtils.h"

#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWendUtils.h"
#include "bridge/zolDateUtils.h"
#include "bridge/zolStrUtils.h"
#include "platform/http/Charset.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/UrlCoding.h"
#include "platform/http/WireText.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <mutex>

namespace zol {

namespace {

// Two of these around a letter form a typed value's prefix: character 3, letter, character 3.
constexpr char kTypeMark = '\3';
const char* const kZeroWidthSpace = "\xE2\x80\x8B";
// Request keys whose values are lists of their own with the bridge's marks as separators: the
// posted field values and a grid's row values. Their readers decide what each mark means.
bool isMarkedList(const String& Name) {
  return plat::SameText(Name, "_fp_") || plat::SameText(Name, "vr");
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

bool hasTypePrefix(const String& Value) {
  // More than three characters are required, so a prefix with nothing behind it is plain text.
  return Value.size() > 3 && Value[0] == kTypeMark && Value[2] == kTypeMark;
}

// The charset that decoding falls back to: the current request's, else UTF-8.
String charSetOrRequest(const String& ACharSet) {
  if (!ACharSet.empty())
    return ACharSet;
  // Each step may come back empty: no request thread, no current request, or a request without a
  // charset.
  if (TIdExtSession* session = CurrentFCGIThread())
    if (plat::TIdHTTPRequestInfo* request = session->CurrentRequest())
      if (!request->CharSet().empty())
        return request->CharSet();
  return "utf-8";
}

std::mutex gThemeRootsLock;
std::function<TZolThemeRoots()> gThemeRootsProvider; // guarded by gThemeRootsLock

TZolThemeRoots themeRoots() {
  std::function<TZolThemeRoots()> provider;
  {
    std::lock_guard<std::mutex> lock(gThemeRootsLock);
    // The provider is copied under the lock and called outside it, so a slow provider does not
    // hold the lock and a provider that calls SetThemeRootsProvider cannot deadlock on the
    // non-recursive mutex.
    provider = gThemeRootsProvider;
  }
  return provider ? provider() : TZolThemeRoots();
}

bool isThemeName(const String& Value) {
  // An empty name passes here; callers reject it before this check.
  return std::all_of(Value.begin(), Value.end(),
                     [](char c) { return isAsciiAlnum(c) || c == '_' || c == '-'; });
}

// A style sheet below a root; never found without a root.
bool styleSheetExists(const String& Root, const String& RelativeName) {
  return !Root.empty() &&
         plat::FileExists(plat::ToNativePath(plat::IncludeTrailingPathDelimiter(Root) + RelativeName));
}

} // namespace

String WithoutRequestMarks(const String& Value) {
  // Example: "\3b\3true" keeps its prefix, while "\3b\3a b" holds a blank after the prefix, so it
  // comes back as "a b" without the prefix.
  if (hasTypePrefix(Value) && isAsciiLetter(Value[1])) {
    const String rest = plat::stripReservedMarks(Value.substr(3));
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), isAsciiAlnum))
      return Value.substr(0, 3) + rest;
    return rest;
  }
  return plat::stripReservedMarks(Value);
}

void DecodeRequestParams(const String& AParams, const String& ACharset, plat::TStrings* Into) {
  Into->Clear();
  for (const plat::TWirePair& pair : plat::splitPairs(AParams)) {
    // The name is decoded on its own, so an encoded "=" or "&" in it never splits the pair.
    const String name = plat::stripReservedMarks(DecodeParamText(String(pair.Name), ACharset));
    if (!pair.HasValue) {
      Into->Add(name);
      continue;
    }
    const String value = String(pair.Value);
    // Marked lists skip the mark stripping, because their readers use those marks as separators.
    Into->Add(name + "=" +
              (isMarkedList(name) ? DecodeParamText(value, ACharset) : DecodeParam(value, ACharset)));
  }
}

String URIEncode(const String& Value) {
  return plat::pathEncode(Value);
}

RawByteString URIDecode(const RawByteString& Value) {
  return RawByteString(plat::percentDecode(Value));
}

// The request's values are held as the bytes that arrived, so they need no conversion to bytes
// before the percent-decoding.
String DecodeParamText(const String& Value, const String& ACharset) {
  if (Value.empty())
    return String();
  // The value is reinterpreted as bytes without conversion, because the request stores what
  // arrived byte for byte.
  const String text = DecodeCharSet(URIDecode(RawByteString(Value)), ACharset);
  // Searching first avoids building a copy when, as usual, no zero-width space is present.
  return text.find(kZeroWidthSpace) == String::npos ? text
                                                    : ZolStringReplace(text, kZeroWidthSpace, "", false);
}

String DecodeParam(const String& Value, const String& ACharset) {
  return WithoutRequestMarks(DecodeParamText(Value, ACharset));
}

plat::Variant DecodeVar(const String& Value) {
  if (!hasTypePrefix(Value))
    return plat::Variant(Value);
  const String rest = Value.substr(3);
  // Only "b" and "d" are converted; any other letter yields the text after the prefix.
  switch (Value[1]) {
  case 'b':
    return plat::Variant(plat::SameText(rest, "true"));
  case 'd':
    return plat::VarFromDateTime(zolStringToDateTime(rest));
  default:
    return plat::Variant(rest);
  }
}

String DecodeCharSet(const String& AValue, const String& ACharSet) {
  // StrToRaw takes the low byte of each character, so text read earlier byte for byte returns to
  // its original bytes before decoding.
  return DecodeCharSet(StrToRaw(AValue), ACharSet);
}

String DecodeCharSet(const RawByteString& AValue, const String& ACharSet) {
  if (AValue.empty())
    return String();
  return plat::decodeCharset(AValue, charSetOrRequest(ACharSet));
}

RawByteString EncodeCharSet(const String& AValue, const String& ACharSet) {
  if (AValue.empty())
    return RawByteString();
  return RawByteString(plat::encodeCharset(AValue, ACharSet.empty() ? String("utf-8") : ACharSet));
}

RawByteString StrToRaw(const String& Value) {
  RawByteString bytes;
  bytes.reserve(Value.size());
  size_t pos = 0;
  while (pos < Value.size()) {
    const size_t start = pos;
    const char32_t c = plat::NextCodePoint(Value, pos);
    // NextCodePoint reports a lone invalid byte as the replacement character after moving one
    // byte; that byte is copied unchanged instead of as the low byte of U+FFFD.
    const bool invalidByte = c == plat::kReplacementChar && pos == start + 1;
    // Example: "é" (U+00E9, two UTF-8 bytes) becomes the single byte 0xE9.
    bytes += invalidByte ? Value[start] : char(c & 0xFF);
  }
  return bytes;
}

String RemoveJSDelimeter(const String& Value) {
  String r = Value;
  std::erase(r, IdentDelim);
  return r;
}

// One pass that knows strings (with escapes), block comments and line ends; the comment text is
// kept, with any "*/" in it broken up so that it cannot end the new comment early.
String ConvertComments(const String& JSCode) {
  String out;
  out.reserve(JSCode.size() + 16);
  const size_t n = JSCode.size();
  char quote = 0;
  size_t i = 0;
  while (i < n) {
    const char c = JSCode[i];
    const char next = i + 1 < n ? JSCode[i + 1] : '\0';
    if (quote) {
      out += c;
      // A backslash copies the next character as well, so an escaped quote does not end the
      // string.
      if (c == '\\' && i + 1 < n)
        out += JSCode[++i];
      else if (c == quote)
        quote = 0;
      ++i;
    } else if (c == '"' || c == '\'' || c == '`') {
      quote = c;
      out += c;
      ++i;
    } else if (c == '/' && next == '*') {
      // An unclosed block comment runs to the end of the code and is copied as it is.
      const size_t close = JSCode.find("*/", i + 2);
      const size_t stop = close == String::npos ? n : close + 2;
      out.append(JSCode, i, stop - i);
      i = stop;
    } else if (c == '/' && next == '/' && !(i > 0 && (JSCode[i - 1] == ':' || JSCode[i - 1] == '\\'))) {
      const size_t lineEnd = JSCode.find_first_of("\r\n", i + 2);
      const size_t stop = lineEnd == String::npos ? n : lineEnd;
      out += "/*" + ZolStringReplace(JSCode.substr(i + 2, stop - i - 2), "*/", "* /", false) + "*/";
      i = stop;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

String PrepareJSFunction(const String& fn, bool OnlyBody) {
  String s = ConvertComments(fn);
  // "\r\n" is replaced before "\r" and "\n", so one line end becomes one blank and not two.
  for (const char* lineEnd : {"\r\n", "\t", "\n", "\r"})
    s = ZolStringReplace(s, lineEnd, " ", false);
  static const String kFunction = "function";
  const size_t p = s.find(kFunction);
  if (p == String::npos)
    return s;
  if (OnlyBody) {
    // Example: "function f(a) {x}" loses everything from "function" to the first ")", leaving "
    // {x}".
    const size_t close = s.find(')', p);
    if (close != String::npos)
      s.erase(p, close - p + 1);
  } else {
    // Example: "function f(a) {x}" loses the name between "function" and "(", becoming
    // "function(a) {x}".
    const size_t open = s.find('(', p + kFunction.size());
    if (open != String::npos)
      s.erase(p + kFunction.size(), open - p - kFunction.size());
  }
  return s;
}

String AdjustJSCode(plat::TStrings* ACode) {
  String s = ConvertComments(ACode->Text());
  if (s.empty())
    return s;
  // Trailing line ends are removed first, so the ";" is added right after the last statement and
  // not after an empty line.
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
    s.pop_back();
  s = AddTrailingChar(s, ';');
  s = ZolStringReplace(s, "<script", "<script", true);
  s = ZolStringReplace(s, "</script", "</script", true);
  for (const char* lineEnd : {"\r\n", "\r", "\n", "\t"})
    s = ZolStringReplace(s, lineEnd, " ", false);
  // Only the first opening tag (up to its ">") and the first closing tag are removed.
  for (const char* tag : {"<script", "</script"}) {
    const size_t open = s.find(tag);
    const size_t close = open == String::npos ? String::npos : s.find('>', open);
    if (close != String::npos)
      s.erase(open, close - open + 1);
  }
  const size_t first = s.find_first_not_of(' ');
  // The result is trimmed of blanks at both ends; text made only of blanks comes back empty.
  return first == String::npos ? String() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

String ExtractSessionId(plat::TStrings* AParams) {
  String id = AParams->Values("_S_ID");
  if (id.empty()) {
    static const String kMark = "_S_ID";
    // Fallback: the id inside the posted field values, read from one character after "_S_ID" (its
    // separator) up to the next "&". Example: "_S_ID=abc&x=1" gives "abc".
    const String posted = AParams->Values("_fp_");
    const size_t p = posted.find(kMark);
    const size_t start = p + kMark.size() + 1;
    // start is used only when the mark was found and lies inside the text.
    if (p != String::npos && start <= posted.size()) {
      const size_t amp = posted.find('&', start);
      id = posted.substr(start, amp == String::npos ? String::npos : amp - start);
    }
  }
  // The id arrives decoded: a control character in it (a NUL, say) would otherwise be trimmed
  // away and leave a real session's id standing.
  if (std::any_of(id.begin(), id.end(), [](char c) { return (c >= 0 && c < ' ' && c != '\t') || c == '\x7F'; }))
    return String();
  return plat::Trim(id);
}

String ExtractSessionId(const String& AParams) {
  if (AParams.empty())
    return String();
  String text = AParams;
  if (plat::ContainsStr(text, "--EXECURL--")) {
    try {
      // Only the Base64 text between the marker and the next "&" is decoded and read; text that is
      // not valid Base64 gives no id.
      text = plat::DecodeBase64(GetBetweenStr(text, "--EXECURL--", "&"));
    } catch (const plat::EEncodingError&) {
      return String();
    }
  }
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  DecodeRequestParams(text, String(), list.get());
  return ExtractSessionId(list.get());
}

void ExtractCookies(plat::TIdHTTPRequestInfo* ARequest) {
  // The same reader and limit as the request's own cookies.
  plat::TIdCookies* cookies = ARequest->Cookies();
  // The cookie list is cleared first, so the cookies come only from the headers present now.
  cookies->Clear();
  const plat::TStrings* headers = ARequest->RawHeaders();
  for (int i = 0; i < headers->Count(); ++i)
    if (plat::SameText(headers->Names(i), "Cookie"))
      cookies->AddClientCookies(plat::stripReservedMarks(headers->ValueFromIndex(i)),
                                plat::TIdHTTPRequestInfo::kMaxCookies);
}

bool IsTextMime(const String& Value) {
  // Case-insensitive; values shorter than four characters never match.
  return plat::SameText(Value.substr(0, 4), "text");
}

String GetEocMark(const String& JSName) {
  return "/*[" + JSName + "]*/";
}

plat::TShiftState GetShiftState(int32_t Value) {
  // Bits from the browser: 1 Shift, 2 Alt, 4 Ctrl. Example: 5 gives Shift and Ctrl.
  plat::TShiftState state;
  if (Value & 1)
    state.Include(plat::ssShift);
  if (Value & 2)
    state.Include(plat::ssAlt);
  if (Value & 4)
    state.Include(plat::ssCtrl);
  return state;
}

plat::TMouseButton MouseButtonFromJS(int32_t Value) {
  // Browser codes: 1 middle, 2 right; 0 and any other code mean left.
  switch (Value) {
  case 1:
    return plat::mbMiddle;
  case 2:
    return plat::mbRight;
  default:
    return plat::mbLeft;
  }
}

String zolColor2Web(plat::TColor C) {
  if (C == -1)
    return "none";
  if (C == plat::clNone)
    return "rgba(0,0,0,0)";
  // ColorToRGB stores red in the low byte; the swap puts it first for CSS. Example: red 0x0000FF
  // becomes FF0000, giving "#FF0000".
  const uint32_t bgr = uint32_t(plat::ColorToRGB(C)) & 0xFFFFFF;
  const uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  return "#" + plat::IntToHex(rgb, 6);
}

String ConvertCR(const String& S) {
  String r = S;
  for (const char* lineEnd : {"\r\n", "\r", "\n"})
    r = ZolStringReplace(r, lineEnd, "<br>", false);
  return r;
}

String ValidateTouchTheme(const String& Value) {
  if (Value.empty())
    return Value;
  const String sheet = "build\\modern\\theme-" + Value + "\\resources\\theme-" + Value + "-all.css";
  // The name is checked before it becomes part of a path; an unknown or missing theme falls back
  // to "triton", and an empty value passes through.
  return isThemeName(Value) && styleSheetExists(themeRoots().TouchFullPath, sheet) ? Value : String("triton");
}

String ValidateTheme(const String& Value) {
  if (Value.empty() || !isThemeName(Value))
    return String();
  const TZolThemeRoots roots = themeRoots();
  // Names starting with "zol_" are looked up among the framework's own packages, all others in the
  // widget library's classic build.
  const bool own = Value.compare(0, 4, "zol_") == 0;
  const bool found =
      own ? styleSheetExists(roots.ZolPackagesFullPath,
                             "themes\\ext-theme-" + Value + "\\resources\\ext-theme-" + Value + "-all.css")
          : styleSheetExists(roots.ExtFullPath,
                             "build\\classic\\theme-" + Value + "\\resources\\theme-" + Value + "-all.css");
  return found ? Value : String();
}

void SetThemeRootsProvider(std::function<TZolThemeRoots()> Provider) {
  std::lock_guard<std::mutex> lock(gThemeRootsLock);
  gThemeRootsProvider = std::move(Provider);
}

} // namespace zol
