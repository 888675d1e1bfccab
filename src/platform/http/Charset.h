#pragma once
// The charset lookup of the HTTP layer: bytes in a character set named by a request or
// response (a MIME charset name such as "utf-8", "iso-8859-1" or "windows-1252") to and from
// the UTF-8 text the program works in.
#include <string>
#include <string_view>

namespace plat {

// Whether the name denotes UTF-8 or is empty, which the layer reads as UTF-8.
bool isUtf8Charset(std::string_view charset);

// Bytes of the named character set as UTF-8. A byte that is not valid in it becomes U+FFFD;
// an unknown name reads the bytes as UTF-8.
std::string decodeCharset(std::string_view bytes, std::string_view charset);

// UTF-8 text as bytes of the named character set. A character the set cannot hold becomes "?";
// an unknown name leaves the text in UTF-8.
std::string encodeCharset(std::string_view text, std::string_view charset);

} // namespace plat
