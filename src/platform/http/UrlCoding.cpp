/*
 * Applies WireText's percent coding to paths and form fields, and strips the framework's reserved
 * mark bytes.
 */
#include "platform/http/UrlCoding.h"

#include "platform/http/Charset.h"

#include <algorithm>

namespace plat {

std::string pathEncode(std::string_view text) {
  return percentEncode(text, pathBytes());
}

std::string formDecode(std::string_view text, std::string_view charset) {
  std::string plus(text);
  // Replacing before decoding keeps an encoded %2B a literal plus.
  std::replace(plus.begin(), plus.end(), '+', ' ');
  return decodeCharset(percentDecode(plus), charset);
}

std::string stripReservedMarks(std::string text) {
  std::erase_if(text, [](char c) { return c >= 1 && c <= 5; });
  return text;
}

} // namespace plat
