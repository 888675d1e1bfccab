#pragma once
// Text routines shared by the whole framework: the replace-all that every escaping step goes
// through, single characters at the ends of a text, quoting, text between markers, folder and
// URL paths, locale-independent numbers, the mask remover of masked edits and random cache-file
// names. Every routine returns a new text and never raises (but for what it documents).
#include "platform/rtl/SysUtils.h"

#include <bitset>
#include <initializer_list>
#include <string>
#include <vector>

namespace zol {

using plat::String;

using TZolStringArray = std::vector<String>;
using TZolIntegerArray = std::vector<int>;
using PZolIntegerArray = TZolIntegerArray*;

// A set of 8-bit characters.
class TCharSet {
public:
  TCharSet() = default;
  TCharSet(std::initializer_list<char> chars) {
    for (char c : chars)
      FBits.set(static_cast<unsigned char>(c));
  }
  bool Contains(unsigned char c) const { return FBits.test(c); }
  void Include(unsigned char c) { FBits.set(c); }

private:
  std::bitset<256> FBits;
};

String AddLeadingChar(const String& S, char AChar);
String AddTrailingChar(const String& S, char AChar);
String RemoveLeadingChar(const String& S, char AChar);
String RemoveTrailingChar(const String& S, char AChar);
String RemoveLeadingStr(const String& S, const String& AStr, bool AIgnoreCase);
String QuoteStr(const String& S, char QChar);
String UnQuoteStr(const String& S, char QChar);
String UnDoubleQuoteStr(const String& S);
String RemoveEnclosed(const String& S, char ALeft, char ARight);
bool IsDoubleQuoted(const String& S);

bool IsCharBlank(char32_t Ch);
bool zolIsDigit(char32_t AChar);
bool zolIsAlpha(char32_t AChar);
bool zolIsAlpha(const String& AString);
bool ZolCharInSet(char32_t C, const TCharSet& CharSet);

String ZolStringReplace(const String& Value, const String& FromStr, const String& ToStr, bool IgnoreCase);
bool zolHasStrings(const String& S, const TZolStringArray& SubStrs, bool IgnoreCase);
String GetBetweenStr(const String& S, const String& StartStr, const String& EndStr, int xPos = 1);
String ReplaceBetweenStr(const String& S, const String& StartStr, const String& EndStr,
                         const String& NewPattern);
String RemoveMask(const String& S, const String& Mask, char32_t MaskChar, const TCharSet& DefMaskSet);

String TranslateFullPath(const String& ARootPath, const String& APartialPath, bool IncludeTrailingDelimiter);
String ExtractFileNameNoExt(const String& Value);
String ExtractModuleName(const String& APath, bool IncludeTrailingDelimiter);
String ExtractURLPath(const String& APath, bool IncludeTrailingDelimiter);
String zolGetRandomFileName();

String ZolBoolToStr(bool B);
double zolStrToFloatDef(const String& AValue, double ADefault, const plat::TFormatSettings& FormatSettings);
String zolFloatToStrP(double AValue, const plat::TFormatSettings& FormatSettings);

} // namespace zol
