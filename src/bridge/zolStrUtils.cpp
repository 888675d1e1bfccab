/*
 * Text helpers built on plain byte strings, with a few Unicode-aware paths that convert to UTF-32
 * code points and back. Positions inside follow a 1-based convention, through posFrom, which
 * GetBetweenStr and ReplaceBetweenStr use; equalAt drives ZolStringReplace's ASCII
 * case-insensitive matching. Path routines share folderPart and fileNamePart, which treat a drive
 * colon as a delimiter. zolGetRandomFileName keeps static state under a mutex so that concurrent
 * callers receive distinct names.
 */
#include "bridge/zolStrUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/SecureRandom.h"

#include <mutex>
#include <unordered_set>

namespace zol {

using plat::TFormatSettings;

namespace {

char asciiLower(char c) {
  // Folds ASCII letters only; bytes of multibyte UTF-8 characters stay as they are.
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalAt(const String& value, size_t pos, const String& what, bool ignoreCase) {
  if (pos + what.size() > value.size())
    return false;
  for (size_t k = 0; k < what.size(); ++k) {
    char a = value[pos + k], b = what[k];
    if (ignoreCase ? asciiLower(a) != asciiLower(b) : a != b)
      return false;
  }
  return true;
}

// 1-based position of Sub in S at or after Offset; 0 when none or Offset is out of range.
size_t posFrom(const String& sub, const String& s, size_t offset) {
  // Offset may equal size + 1, which finds nothing but is not counted as out of range.
  if (offset < 1 || offset > s.size() + 1 || sub.empty())
    return 0;
  size_t p = s.find(sub, offset - 1);
  return p == String::npos ? 0 : p + 1;
}

// The folder part of a path (delimiter included), with the delimiter in use and drives ("C:").
String folderPart(const String& path, char delim) {
  // Example: "C:\a\b.txt" gives "C:\a\", and "C:b.txt" gives "C:".
  size_t p = path.find_last_of(String(1, delim) + ":");
  return p == String::npos ? String() : path.substr(0, p + 1);
}

String fileNamePart(const String& path, char delim) {
  size_t p = path.find_last_of(String(1, delim) + ":");
  return p == String::npos ? path : path.substr(p + 1);
}

String driveOf(const String& path) {
  if (path.size() >= 2 && path[1] == ':')
    return path.substr(0, 2);
  return String();
}

bool startsWith(const String& s, const String& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

String AddLeadingChar(const String& S, char AChar) {
  if (S.empty())
    return String(1, AChar);
  // Adds the character only when it is not already there, so repeated calls add it once.
  return S.front() == AChar ? S : AChar + S;
}

String AddTrailingChar(const String& S, char AChar) {
  if (S.empty())
    return String(1, AChar);
  return S.back() == AChar ? S : S + AChar;
}

String RemoveLeadingChar(const String& S, char AChar) {
  return (!S.empty() && S.front() == AChar) ? S.substr(1) : S;
}

String RemoveTrailingChar(const String& S, char AChar) {
  return (!S.empty() && S.back() == AChar) ? S.substr(0, S.size() - 1) : S;
}

String RemoveLeadingStr(const String& S, const String& AStr, bool AIgnoreCase) {
  if (AStr.empty())
    return S;
  if (!AIgnoreCase)
    return startsWith(S, AStr) ? S.substr(AStr.size()) : S;
  // Compared by code point, so a prefix whose case mapping changes its byte length still matches.
  std::u32string s = plat::Utf8ToUtf32(S), a = plat::Utf8ToUtf32(AStr);
  if (a.size() > s.size())
    return S;
  for (size_t i = 0; i < a.size(); ++i)
    if (plat::UnicodeToLower(s[i]) != plat::UnicodeToLower(a[i]))
      return S;
  String rest;
  for (size_t i = a.size(); i < s.size(); ++i)
    plat::AppendUtf8(rest, s[i]);
  return rest;
}

String QuoteStr(const String& S, char QChar) {
  return QChar + S + QChar;
}

String UnQuoteStr(const String& S, char QChar) {
  return RemoveTrailingChar(RemoveLeadingChar(S, QChar), QChar);
}

String UnDoubleQuoteStr(const String& S) {
  return UnQuoteStr(S, '"');
}

String RemoveEnclosed(const String& S, char ALeft, char ARight) {
  // A single character is returned as is, so "(" is not stripped even though it is both ends.
  if (S.size() < 2)
    return S;
  return RemoveTrailingChar(RemoveLeadingChar(S, ALeft), ARight);
}

bool IsDoubleQuoted(const String& S) {
  return S.size() >= 2 && S.front() == '"' && S.back() == '"';
}

bool IsCharBlank(char32_t Ch) {
  return Ch == 9 || Ch == 10 || Ch == 13 || Ch == 32;
}

bool zolIsDigit(char32_t AChar) {
  return AChar >= '0' && AChar <= '9';
}

bool zolIsAlpha(char32_t AChar) {
  return (AChar >= 'a' && AChar <= 'z') || (AChar >= 'A' && AChar <= 'Z');
}

bool zolIsAlpha(const String& AString) {
  if (AString.empty())
    return false;
  for (char c : AString)
    if (!zolIsAlpha(char32_t(static_cast<unsigned char>(c))))
      return false;
  return true;
}

bool ZolCharInSet(char32_t C, const TCharSet& CharSet) {
  // Code points above 255 are never in an 8-bit set.
  return C < 256 && CharSet.Contains(static_cast<unsigned char>(C));
}

String ZolStringReplace(const String& Value, const String& FromStr, const String& ToStr, bool IgnoreCase) {
  if (FromStr.empty())
    return Value;
  // Most values hold nothing to replace: find the first occurrence before building anything.
  size_t first = String::npos;
  if (IgnoreCase) {
    for (size_t i = 0; i + FromStr.size() <= Value.size(); ++i)
      if (equalAt(Value, i, FromStr, true)) {
        first = i;
        break;
      }
  } else {
    first = Value.find(FromStr);
  }
  if (first == String::npos)
    return Value;

  String result;
  // Non-overlapping, left to right: "aaa" with "aa" replaced by "b" gives "ba".
  result.reserve(Value.size() + 4096);
  result.append(Value, 0, first);
  size_t i = first;
  while (i < Value.size()) {
    if (equalAt(Value, i, FromStr, IgnoreCase)) {
      result += ToStr;
      i += FromStr.size();
    } else {
      result += Value[i];
      ++i;
    }
  }
  return result;
}

bool zolHasStrings(const String& S, const TZolStringArray& SubStrs, bool IgnoreCase) {
  // Both sides are lowered, and empty substrings are skipped so they never count as found.
  const String text = IgnoreCase ? plat::AnsiLowerCase(S) : S;
  for (const String& sub : SubStrs) {
    if (sub.empty())
      continue;
    if (text.find(IgnoreCase ? plat::AnsiLowerCase(sub) : sub) != String::npos)
      return true;
  }
  return false;
}

String GetBetweenStr(const String& S, const String& StartStr, const String& EndStr, int xPos) {
  size_t p1 = 1;
  if (!StartStr.empty()) {
    // An xPos below 1 is passed as 0, which posFrom rejects, so the result is empty.
    p1 = posFrom(StartStr, S, xPos < 1 ? 0 : size_t(xPos));
    if (p1 == 0)
      return String();
  }
  size_t p = p1 + StartStr.size();
  size_t p2 = EndStr.empty() ? 0 : posFrom(EndStr, S, p);
  if (p > S.size())
    return String();
  // Example: "a[b]c" between "[" and "]" gives "b": p1 = 2, p = 3, p2 = 4, substring from index 2
  // of length 1. Without EndStr, or without a match, the rest of the text is returned.
  return p2 == 0 ? S.substr(p - 1) : S.substr(p - 1, p2 - p);
}

String ReplaceBetweenStr(const String& S, const String& StartStr, const String& EndStr,
                         const String& NewPattern) {
  size_t p1 = 1;
  if (!StartStr.empty()) {
    p1 = posFrom(StartStr, S, 1);
    if (p1 == 0)
      return S;
  }
  size_t p = p1 + StartStr.size();
  size_t p2 = EndStr.empty() ? 0 : posFrom(EndStr, S, p);
  // StartStr and EndStr stay: "a[b]c" with "X" gives "a[X]c". Without a closing match, everything
  // after StartStr is replaced.
  String result = S.substr(0, p - 1) + NewPattern;
  if (p2 != 0)
    result += S.substr(p2 - 1);
  return result;
}

String RemoveMask(const String& S, const String& Mask, char32_t MaskChar, const TCharSet& DefMaskSet) {
  std::u32string s = plat::Utf8ToUtf32(S), m = plat::Utf8ToUtf32(Mask);
  if (s.size() > m.size())
    m.append(s.size() - m.size(), MaskChar);
  String result;
  for (size_t i = 0; i < s.size(); ++i) {
    // Characters at MaskChar positions are dropped, and so are characters equal to a literal mask
    // character outside DefMaskSet; all others are kept.
    if (m[i] == MaskChar)
      continue;
    if (s[i] == m[i] && !ZolCharInSet(m[i], DefMaskSet))
      continue;
    plat::AppendUtf8(result, s[i]);
  }
  return result;
}

String TranslateFullPath(const String& ARootPath, const String& APartialPath, bool IncludeTrailingDelimiter) {
  // Settings write folders in Windows form ("temp\"); a root in POSIX form makes "/" the
  // delimiter, and the partial path is read in the same form.
  const bool posixRoot = ARootPath.find('/') != String::npos && ARootPath.find('\\') == String::npos;
  const char d = posixRoot ? '/' : '\\';
  String partial = APartialPath;
  if (posixRoot)
    for (char& c : partial)
      if (c == '\\')
        c = '/';
  const String delim(1, d);

  String r = AddTrailingChar(ARootPath, d);
  String result;
  if (partial.empty()) {
    result = r;
  } else if (startsWith(partial, "." + delim)) {
    result = r + partial.substr(2);
  } else if (startsWith(partial, ".." + delim)) {
    String rest = partial;
    while (startsWith(rest, ".." + delim)) {
      r = folderPart(RemoveTrailingChar(r, d), d);
      rest = rest.substr(3);
    }
    result = AddTrailingChar(r, d) + rest;
  } else if ((partial.size() >= 2 && partial[1] == ':') || startsWith(partial, "\\\\")) {
    result = partial;
  } else if (partial.front() == d) {
    result = driveOf(r) + partial;
  } else {
    result = r + partial;
  }
  return IncludeTrailingDelimiter ? AddTrailingChar(result, d) : RemoveTrailingChar(result, d);
}

String ExtractFileNameNoExt(const String& Value) {
  String name = plat::ExtractFileName(Value);
  return ZolStringReplace(name, plat::ExtractFileExt(name), "", false);
}

String ExtractModuleName(const String& APath, bool IncludeTrailingDelimiter) {
  String lower = plat::LowerCase(APath);
  // Matching runs on the lowered copy, so the name returned is in lower case: "C:/Web/App.DLL/x"
  // gives "/app.dll/", or "/app.dll" without the trailing delimiter.
  size_t p = lower.find(".dll");
  String result = "/";
  if (p != String::npos) {
    String upTo = lower.substr(0, p + 4);
    for (char& c : upTo)
      if (c == '/')
        c = '\\';
    result += fileNamePart(upTo, '\\');
    result += '/';
  }
  if (!IncludeTrailingDelimiter)
    result.pop_back();
  return result;
}

String ExtractURLPath(const String& APath, bool IncludeTrailingDelimiter) {
  String t = APath;
  for (char& c : t)
    if (c == '\\')
      c = '/';
  size_t p = plat::LowerCase(t).find(".dll");
  // Example: "/site/app.dll/run" gives "/site/", the folder holding the DLL.
  String result = p == String::npos ? t : folderPart(t.substr(0, p + 4), '/');
  // An empty path stands for the root "/", which loses its delimiter when none is wanted.
  if (result.empty())
    return IncludeTrailingDelimiter ? String(1, '/') : String();
  return IncludeTrailingDelimiter ? result : RemoveTrailingChar(result, '/');
}

String zolGetRandomFileName() {
  // The global cache is served by name alone, so the letters come from the secure source; names
  // handed out within the same millisecond are remembered so that no two threads get the same one.
  static std::mutex issuedLock;
  static String issuedStamp;
  static std::unordered_set<String> issued;

  for (;;) {
    const String prefix = plat::secureRandomString(6, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The stamp has fifteen digits down to milliseconds; the name is six random capital letters
    // followed by it.
    String stamp = plat::FormatDateTime("yymmddhhnnsszzz", plat::Now());
    std::lock_guard<std::mutex> guard(issuedLock);
    if (stamp != issuedStamp) {
      issuedStamp = stamp;
      issued.clear();
    }
    // A repeated prefix within the same millisecond is retried with new letters; the set is
    // cleared whenever the stamp changes, so it never grows past one millisecond's names.
    if (issued.insert(prefix).second)
      return prefix + stamp;
  }
}

String ZolBoolToStr(bool B) {
  return B ? "true" : "false";
}

double zolStrToFloatDef(const String& AValue, double ADefault, const TFormatSettings& FormatSettings) {
  // A "." is turned into the locale's separator, so "1.5" reads as 1.5 in a locale that uses ",".
  String text = ZolStringReplace(AValue, ".", String(1, FormatSettings.DecimalSeparator), false);
  double value = 0; // a number beyond the double range is no double: the default, not infinity
  if (!plat::TryStrToFloat(text, value, FormatSettings))
    return ADefault;
  return value;
}

String zolFloatToStrP(double AValue, const TFormatSettings& FormatSettings) {
  // One decimal, with the locale's separator turned back into ".": 3.14159 gives "3.1".
  String text = plat::Format("%0.1f", {AValue}, FormatSettings);
  return ZolStringReplace(text, String(1, FormatSettings.DecimalSeparator), ".", false);
}

} // namespace zol
