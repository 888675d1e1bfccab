// Feeds any text to the parameter decoders: percent and form decoding, the "name=value&..."
// splitter, a request's query and form body, the bridge's posted-field decoder and its typed
// values. Encoding and decoding give back the text; no decoded text carries the framework's
// marks (but the one type prefix); the pairs put together again give the text; the number
// readers give back a number written out.
#include "bridge/request_params.h"
#include "bridge/zolGUIJSUtils.h"
#include "fuzz_check.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/UrlCoding.h"
#include "platform/http/WireText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

using namespace plat;
using zolfuzz::check;

namespace {

// The marks of text but the one prefix of a typed value (character 3, a letter, character 3).
bool hasMarksPastTypePrefix(std::string_view text) {
  const bool prefixed = text.size() > 3 && text[0] == '\3' && text[2] == '\3';
  return zolfuzz::hasMarks(prefixed ? text.substr(3) : text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);

  const std::string encoded = percentEncode(text, unreservedBytes());
  for (const char c : encoded)
    check(unreservedBytes().contains(uint8_t(c)) || c == '%' || std::isxdigit(uint8_t(c)));
  check(percentDecode(encoded) == text);
  check(percentDecode(text).size() <= text.size());
  check(percentDecode(pathEncode(text)) == text);
  check(zol::URIDecode(zol::RawByteString(zol::URIEncode(text))) == text);

  const std::vector<TWirePair> pairs = splitPairs(text, '&', true);
  std::string joined;
  for (size_t i = 0; i < pairs.size(); ++i) {
    check(pairs[i].Name.find_first_of("&=") == std::string_view::npos);
    joined += (i ? "&" : "") + std::string(pairs[i].Name) + (pairs[i].HasValue ? "=" : "") +
              std::string(pairs[i].Value);
  }
  check(joined == text);

  // The text as a query and as a form body, read in the charset the first byte picks.
  static const char* const kCharsets[] = {"", "utf-8", "iso-8859-1", "windows-1252", "x-unknown"};
  const std::string charset = kCharsets[Size ? Data[0] % 5 : 0];
  TAutoFree<TIdHTTPRequestInfo> request(NewObject<TIdHTTPRequestInfo>());
  const THeaderFields headers = {
      {"Content-Type", "application/x-www-form-urlencoded" + (charset.empty() ? "" : "; charset=" + charset)},
      {"Content-Length", std::to_string(text.size())}};
  try {
    // A "#" would end the query; written as "%23" it decodes as the body's "#" does.
    std::string query;
    for (const char c : text)
      query += c == '#' ? std::string("%23") : std::string(1, c);
    request->Build("POST", "/p?" + query, "HTTP/1.1", headers, text);
  } catch (const EIdHTTPBadRequest&) {
    check(false);
  }
  check(request->FormParams() == text);
  const size_t pieces = splitPairs(text).size();
  // The query holds the form body's text: both decode to the same parameters.
  check(size_t(request->Params()->Count()) == 2 * pieces);
  for (size_t i = 0; i < pieces; ++i)
    check(request->Params()->Strings(int(i)) == request->Params()->Strings(int(i + pieces)));
  for (int i = 0; i < request->Params()->Count(); ++i)
    check(!zolfuzz::hasMarks(request->Params()->Strings(i)));

  // The bridge's decoders, as the events read their parameters.
  const std::string decoded = zol::DecodeParam(text, charset);
  check(!hasMarksPastTypePrefix(decoded));
  check(zol::WithoutRequestMarks(decoded) == decoded);
  TAutoFree<zol::TZolStrings> params(NewObject<zol::TZolStrings>());
  zol::DecodeRequestParams(text, charset, params.get());
  for (int i = 0; i < params->Count(); ++i) {
    check(!zolfuzz::hasMarks(params->Names(i)));
    const bool markedList = SameText(params->Names(i), "_fp_") || SameText(params->Names(i), "vr");
    check(markedList || !hasMarksPastTypePrefix(params->ValueFromIndex(i)));
    // The values arrive decoded: a malformed date behind a date mark raises the conversion error
    // on reading, as a posted date does; nothing else raises.
    zol::TZolParam* p = nullptr;
    try {
      p = params->GetParam(params->Names(i));
    } catch (const EConvertError&) {
      continue;
    }
    (void)p->AsBoolean();
    (void)p->AsInteger(7);
    (void)p->AsCardinal(7);
    (void)p->AsDouble(7);
    const int64_t n = p->AsInt64(7);
    if (p->AsString() == IntToStr(n))
      check(p->AsInteger() == int32_t(uint32_t(n)));
  }
  // A number written out reads back.
  if (Size >= 8) {
    int64_t n;
    std::memcpy(&n, Data, 8);
    TAutoFree<zol::TZolStrings> one(NewObject<zol::TZolStrings>());
    one->Add("n=" + IntToStr(n));
    check(one->GetParam("n")->AsInt64() == n);
  }
  (void)zol::ExtractSessionId(text);
  return 0;
}
