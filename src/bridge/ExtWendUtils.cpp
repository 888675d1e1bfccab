#include "bridge/ExtWendUtils.h"

#include "bridge/zolStrUtils.h"
#include "platform/http/WireText.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace zol {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Walks a piece of JavaScript and tells for each byte whether it stands outside string
// literals, so that "%0" or ";" inside user data is never taken for code.
class CodeScanner {
public:
  // True when the byte at i is code; call once per byte in order.
  bool isCode(char c) {
    if (FQuote) {
      if (FEscaped)
        FEscaped = false;
      else if (c == '\\')
        FEscaped = true;
      else if (c == FQuote)
        FQuote = 0;
      return false;
    }
    if (c == '"' || c == '\'' || c == '`') {
      FQuote = c;
      return false;
    }
    return true;
  }

private:
  char FQuote = 0;
  bool FEscaped = false;
};

// "return" takes an expression; a last statement that begins with one of these keywords (a
// silent capture's "try", a declaration) has no value to return and is left as it is.
bool startsWithStatementKeyword(std::string_view Statement) {
  static constexpr std::string_view kKeywords[] = {"break",  "class",    "const", "continue", "do",
                                                   "for",    "function", "if",    "let",      "return",
                                                   "switch", "throw",    "try",   "var",      "while"};
  const size_t start = Statement.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos)
    return false;
  size_t end = start;
  while (end < Statement.size() && (std::isalnum(static_cast<unsigned char>(Statement[end])) ||
                                    Statement[end] == '_' || Statement[end] == '$'))
    ++end;
  const std::string_view word = Statement.substr(start, end - start);
  return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

} // namespace

int FirstDelimiter(std::string_view Delimiters, std::string_view S, int Offset) {
  if (Offset < 1)
    Offset = 1;
  if (size_t(Offset) > S.size())
    return 0;
  size_t p = S.find_first_of(Delimiters, size_t(Offset - 1));
  return p == std::string_view::npos ? 0 : int(p + 1);
}

int RPosEx(std::string_view Substr, std::string_view Str, int Offset) {
  if (Substr.empty() || Substr.size() > Str.size())
    return 0;
  if (Offset < 1)
    Offset = 1;
  size_t p = Str.rfind(Substr);
  return (p == std::string_view::npos || p + 1 < size_t(Offset)) ? 0 : int(p + 1);
}

int RCaseOf(std::string_view S, std::initializer_list<std::string_view> Cases) {
  int index = 0;
  for (std::string_view c : Cases) {
    if (!c.empty() && S.find(c) != std::string_view::npos)
      return index;
    ++index;
  }
  return -1;
}

// One left-to-right pass. Removing the name delimiters comes first, as it may join characters
// into a comment bracket or a line break. A "/" or "*" that touches its partner is escaped
// whichever pair it belongs to, so overlapping brackets such as "/*/" keep their text and no
// bracket survives that the final clean-up could take for a comment. The other control
// characters pass as they are: they are the framework's marks, which StrToJS reads afterwards.
String ConvertSpecialChars(std::string_view S, bool ANewLineOnly) {
  String s(S);
  std::erase(s, IdentDelim);
  String out;
  out.reserve(s.size() + s.size() / 8 + 8);
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    const char prev = i > 0 ? s[i - 1] : '\0';
    const char next = i + 1 < n ? s[i + 1] : '\0';
    switch (c) {
    case '/':
      out += (next == '*' || prev == '*') ? "\\/" : "/";
      break;
    case '*':
      out += (next == '/' || prev == '/') ? "\\*" : "*";
      break;
    case TargetNameMark:
      out += '\\';
      break;
    case '\r':
      out += "\\n";
      if (next == '\n')
        ++i;
      break;
    default:
      if ((ANewLineOnly && (c == '\\' || c == '<' || c == '>')) ||
          (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7F')
        out += c;
      else
        i += plat::appendJSEscaped(out, s, i, '"') - 1;
    }
  }
  return out;
}

String RemoveSpecialChars(std::string_view S) {
  static const char* const kRemoved[] = {"\\", "<", ">", "\4", "/*", "*/", "\"", "\1", "\r\n", "\r", "\n"};
  String r(S);
  for (const char* piece : kRemoved)
    r = ZolStringReplace(r, piece, "", false);
  return r;
}

String StrToJS(std::string_view S) {
  String r = ConvertSpecialChars(S, false);
  if (!r.empty() && r[0] == CommandDelim) {
    r.erase(0, 1);
    return (!r.empty() && r[0] == '/') ? r : "/" + r + "/";
  }
  const size_t i = r.find('%');
  const bool splice = i != String::npos && i + 1 < r.size() && r[i + 1] == SpliceMark;
  if (splice)
    r.erase(i + 1, 1);
  if (splice && r.find(';') == String::npos && i + 1 < r.size() && isDigit(r[i + 1])) {
    static constexpr std::string_view kExpressionEnd = " \"'[]{}><=!*-+/,";
    const int j = FirstDelimiter(kExpressionEnd, r, int(i) + 3);
    if (j != 0) {
      r.insert(size_t(j - 1), "+\"");
      r += '"';
    }
    if (i == 0)
      return r;
    r.insert(i, "\"+");
    return '"' + r;
  }
  return '"' + r + '"';
}

String EnumToJSString(std::string_view Identifier) {
  const size_t first = Identifier.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  if (first == std::string_view::npos)
    return String();
  const String r = plat::LowerCase(String(Identifier.substr(first, 100)));
  return r == "perc" ? String("%") : r;
}

String EnumToJSString(std::initializer_list<std::string_view> Names, int Value) {
  if (Value < 0 || size_t(Value) >= Names.size())
    return String();
  return EnumToJSString(Names.begin()[Value]);
}

String FloatToStrx(long double Value) {
  const double v = double(Value);
  if (std::isnan(v))
    return "NaN";
  if (std::isinf(v))
    return v < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return String(buf, res.ptr);
}

String CurrencyToJS(long long Scaled) {
  const bool negative = Scaled < 0;
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(Scaled) : uint64_t(Scaled);
  String r = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    String digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0')
      digits.pop_back();
    r += '.' + digits;
  }
  return r;
}

void JSBuildFunction(std::string_view ACommand, String& Params, String& Body, bool AddReturn) {
  Body.assign(ACommand);
  Params.clear();
  int highest = -1;
  CodeScanner scanner;
  for (size_t i = 0; i < Body.size(); ++i) {
    if (scanner.isCode(Body[i]) && Body[i] == '%' && i + 1 < Body.size() && isDigit(Body[i + 1])) {
      Body[i] = 'P';
      highest = std::max(highest, Body[i + 1] - '0');
    }
  }
  for (int p = 0; p <= highest; ++p)
    Params += (p ? ",P" : "P") + std::to_string(p);
  if (!AddReturn)
    return;
  size_t lastSemicolon = String::npos;
  CodeScanner semicolons;
  for (size_t i = 0; i + 1 < Body.size(); ++i)
    if (semicolons.isCode(Body[i]) && Body[i] == ';')
      lastSemicolon = i;
  const size_t at = lastSemicolon == String::npos ? 0 : lastSemicolon + 1;
  if (!startsWithStatementKeyword(std::string_view(Body).substr(at)))
    Body.insert(at, "return ");
}

String JSWriteFunction(std::string_view Command) {
  String params, body;
  JSBuildFunction(Command, params, body, true);
  return "function(" + params + "){" + body + "}";
}

} // namespace zol
