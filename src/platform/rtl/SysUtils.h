#pragma once
// The run-time library's text, number and path routines with the platform's semantics:
// 1-based positions that clamp instead of failing, conversions that raise EConvertError with
// the platform's messages, and number text that follows TFormatSettings, never the C locale.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/VarRec.h"

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using TDateTime = double;
// The largest date-time: 9999-12-31 23:59:59.999.
inline constexpr TDateTime MaxDateTime = 2958465.99999;

// ---------------------------------------------------------------------------------------------
// Format settings

// The locale-dependent parts of number and date text. The defaults are those of US English.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  String CurrencyString = "$";
  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  uint8_t CurrencyFormat = 0;
  // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1",
  // 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)"
  uint8_t NegCurrFormat = 0;
  uint8_t CurrencyDecimals = 2;
  String ShortDateFormat = "M/d/yyyy";
  String LongDateFormat = "dddd, MMMM d, yyyy";
  String ShortTimeFormat = "h:mm AMPM";
  String LongTimeFormat = "h:mm:ss AMPM";
  String TimeAMString = "AM";
  String TimePMString = "PM";
  String EraName = "A.D.";
  std::array<String, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<String, 12> LongMonthNames{"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  // Sunday first.
  std::array<String, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<String, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

  // Settings that do not depend on any locale: "." and ",", ISO-like date and 24-hour time.
  static TFormatSettings Invariant();
};

// The process-wide default settings. SetFormatSettings is meant for start-up and tests.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// ---------------------------------------------------------------------------------------------
// Integers

String IntToStr(int64_t value);
String UIntToStr(uint64_t value);
// Upper-case hexadecimal with at least digits digits; negative values as 64-bit two's complement.
String IntToHex(int64_t value, int digits);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

// Leading blanks, an optional sign, then decimal digits or hexadecimal after "$", "x" or "0x".
// Nothing may follow. Hexadecimal may use the full unsigned range of the type (so "$FFFFFFFF" is -1).
bool TryStrToInt(const String& s, int& value);
bool TryStrToInt64(const String& s, int64_t& value);
// Raise EConvertError "'<s>' is not a valid integer value".
int StrToInt(const String& s);
int64_t StrToInt64(const String& s);
int StrToIntDef(const String& s, int def);
int64_t StrToInt64Def(const String& s, int64_t def);

// ---------------------------------------------------------------------------------------------
// Floating point

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The general text: up to 15 significant digits, exponent form ("1E20", "1.5E-5") when the
// number has more than 15 integer digits or is below 0.0001. "NAN", "INF" and "-INF" for the rest.
String FloatToStr(long double value, const TFormatSettings& fs = FormatSettings());
// precision: significant digits (at most 18, digits beyond the 15th shown as zeros); digits:
// decimals for fixed, number and currency, least exponent digits for general and exponent.
// Fixed, number and currency fall back to general when the integer part exceeds precision.
String FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& fs = FormatSettings());
// The pattern language of the platform: sections "pos;neg;zero", "0" and "#" digit places,
// "." decimal point, "," thousands, "E+0"/"E-0" exponent, quoted literals.
String FormatFloat(const String& format, long double value, const TFormatSettings& fs = FormatSettings());
// The currency text: general format with up to four decimals.
String CurrToStr(Currency value, const TFormatSettings& fs = FormatSettings());

// Leading and trailing blanks, sign, digits with the settings' decimal separator, optional
// exponent. Raises EConvertError "'<s>' is not a valid floating point value".
bool TryStrToFloat(const String& s, long double& value, const TFormatSettings& fs = FormatSettings());
bool TryStrToFloat(const String& s, double& value, const TFormatSettings& fs = FormatSettings());
long double StrToFloat(const String& s, const TFormatSettings& fs = FormatSettings());
long double StrToFloatDef(const String& s, long double def, const TFormatSettings& fs = FormatSettings());
// The nearest integer; a value exactly between two integers goes to the even one (2.5 -> 2).
int64_t Round(double value);

// ---------------------------------------------------------------------------------------------
// Case and comparison

// ASCII letters only.
String UpperCase(const String& s);
String LowerCase(const String& s);
// Every letter that UnicodeToUpper/UnicodeToLower maps.
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);

// Byte order: < 0, 0 or > 0.
int CompareStr(const String& a, const String& b);
// Byte order after ASCII upper-casing.
int CompareText(const String& a, const String& b);
bool SameStr(const String& a, const String& b);
bool SameText(const String& a, const String& b);
// Code-point order; the Text variants fold case first. No locale collation.
int AnsiCompareStr(const String& a, const String& b);
int AnsiCompareText(const String& a, const String& b);
bool AnsiSameStr(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);

// ---------------------------------------------------------------------------------------------
// Text routines

// Remove characters up to and including ' ' (control characters too).
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);

// 1-based position of sub in s from offset on; 0 when not found, sub empty or offset out of range.
int Pos(const String& sub, const String& s, int offset = 1);
// The platform's copy: index < 1 counts as 1, beyond the end or count <= 0 gives "".
String Copy(const String& s, int index, int count);
// Deletes count characters from index on (1-based, clamped like Copy).
void Delete(String& s, int index, int count);
// Inserts sub before index (1-based; clamped to the ends).
void Insert(const String& sub, String& s, int index);

enum class TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
// rfIgnoreCase compares with ASCII case folding. An empty oldPattern changes nothing.
String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags = {});

// s in single quotes, each quote doubled.
String QuotedStr(const String& s);
String AnsiQuotedStr(const String& s, char quote);
// The text between quote characters with doubled quotes undone; s unchanged when it does not
// start with quote or the closing quote is missing.
String AnsiDequotedStr(const String& s, char quote);
// Reads the quoted text that starts at pos (0-based): the text with doubled quotes undone, pos
// moved past the closing quote. "" with pos unchanged when s has no quote at pos; an
// unterminated text runs to the end.
String AnsiExtractQuotedStr(const String& s, size_t& pos, char quote);

bool StartsStr(const String& sub, const String& s);
bool StartsText(const String& sub, const String& s);
bool EndsStr(const String& sub, const String& s);
bool EndsText(const String& sub, const String& s);
bool ContainsStr(const String& s, const String& sub);
bool ContainsText(const String& s, const String& sub);

// "-1"/"0", or "True"/"False" with useBoolStrs.
String BoolToStr(bool b, bool useBoolStrs = false);
// "True"/"False" (any case) or a number, non-zero being true. Otherwise EConvertError
// "'<s>' is not a valid boolean value".
bool TryStrToBool(const String& s, bool& value);
bool StrToBool(const String& s);
bool StrToBoolDef(const String& s, bool def);

// Whether the character of s at index (1-based) is one of delimiters.
bool IsDelimiter(const String& delimiters, const String& s, int index);
// 1-based position of the last character of s that is one of delimiters; 0 when none.
int LastDelimiter(const String& delimiters, const String& s);

String StringOfChar(char c, int count);
String DupeString(const String& s, int count);
// Reverses the code points, so UTF-8 sequences stay intact.
String ReverseString(const String& s);
// Splits at every character of delimiters; empty parts are kept.
std::vector<String> SplitString(const String& s, const String& delimiters);

// ---------------------------------------------------------------------------------------------
// Paths. Both "/" and "\" count as delimiters; a drive is "X:" or "\\server\share".

inline constexpr char PathDelim = '/';
inline constexpr char DriveDelim = ':';
inline constexpr char PathSep = ':';

bool IsPathDelimiter(const String& s, int index);
String IncludeTrailingPathDelimiter(const String& s);
String ExcludeTrailingPathDelimiter(const String& s);
String ExtractFilePath(const String& fileName);
String ExtractFileDir(const String& fileName);
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);
String ExtractFileDrive(const String& fileName);
String ChangeFileExt(const String& fileName, const String& extension);
// The absolute, normalised form of fileName ("." and ".." resolved) against the current folder.
String ExpandFileName(const String& fileName);
// The one place where Windows-form paths from settings and resources ("temp\x") meet the file
// system: every "\" becomes "/". The file-system routines below call it themselves.
String ToNativePath(const String& path);

// ---------------------------------------------------------------------------------------------
// File system. None of these raise; failure is the result.

bool FileExists(const String& fileName);
bool DirectoryExists(const String& dir);
bool ForceDirectories(const String& dir);
// The system's text for an error number ("No space left on device").
String SysErrorMessage(int Error);
// ForceDirectories that tells why: 0 when the folder is there, else the system's error number of
// the step that failed.
int ForceDirectoriesError(const String& dir);
bool CreateDir(const String& dir);
bool RemoveDir(const String& dir);
bool DeleteFile(const String& fileName);
bool RenameFile(const String& oldName, const String& newName);
// The last modification time in local time; false when the file is missing.
bool FileAge(const String& fileName, TDateTime& age);
// -1 when the file is missing.
int64_t FileSize(const String& fileName);
String GetCurrentDir();

// ---------------------------------------------------------------------------------------------
// Exceptions

// What a caught exception says, for a log line or an answer. Every place that turns an
// exception into text starts from this.
struct TExceptionText {
  enum TKind { ekNone, ekPlatform, ekStandard, ekForeign };
  TKind Kind = ekNone;
  // ekPlatform: the exception's ClassName; ekStandard: its dynamic type, demangled; else empty.
  std::string ClassName;
  // The exception's message (what()); "Unknown exception" for one of no standard type; empty
  // when there is none (ekNone).
  std::string Message;
};
TExceptionText DescribeException(std::exception_ptr E);
// The name of a type as C++ writes it, from its typeid name.
std::string DemangledTypeName(const char* Name);

} // namespace plat
