#pragma once
// Base64 with the standard alphabet and "=" padding, over bytes held in a std::string or a
// byte vector. Encoding writes one line unless asked to wrap; decoding is strict about the
// alphabet but not about line breaks, white space or missing padding.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The line length of the MIME form, which the platform's encoder writes by default.
constexpr int kBase64MimeLineLength = 76;

// CharsPerLine 0 writes one line; otherwise lines of that many characters are separated
// by CRLF, with no break after the last.
std::string EncodeBase64(std::string_view Bytes, int CharsPerLine = 0);
std::string EncodeBase64(std::span<const uint8_t> Bytes, int CharsPerLine = 0);

// EEncodingError when the text holds a character outside the alphabet (white space aside),
// padding anywhere but at the end, or a final group of a single character.
std::string DecodeBase64(std::string_view Text);
std::vector<uint8_t> DecodeBase64Bytes(std::string_view Text);

} // namespace plat
