#pragma once
// UTF-8 helpers: conversions between the UTF encodings, code-point walking that never reads past
// the end, and simple case mapping.
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// The replacement character that stands for every byte that is not part of a valid sequence.
inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at pos and moves pos past it. An invalid or truncated sequence, an
// overlong form, a surrogate or a value above U+10FFFF decodes as U+FFFD and consumes one byte.
// pos at or beyond the end returns 0 and leaves pos unchanged.
char32_t NextCodePoint(std::string_view s, size_t& pos);

// Appends the UTF-8 form of c; surrogates and values above U+10FFFF append U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

std::u16string Utf8ToUtf16(std::string_view s);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);
std::u32string Utf8ToUtf32(std::string_view s);
std::string Utf32ToUtf8(std::u32string_view s);

// The number of code points, an invalid byte counting as one.
size_t Utf8Length(std::string_view s);
bool IsValidUtf8(std::string_view s);

// Simple case mapping: one code point for one, as Unicode maps every letter that has a partner in
// the other case (a letter whose full mapping is longer, such as U+00DF, stays as it is).
char32_t UnicodeToUpper(char32_t c);
char32_t UnicodeToLower(char32_t c);

} // namespace plat
