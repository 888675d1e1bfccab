// Feeds any text to the Cookie header reader, as one header and as the request's headers. The
// cookies read keep the limit on their number, have unique, trimmed, non-empty names, and read
// back the same from the header written from them; a request's cookies hold none of the
// framework's marks, whichever reader made them.
#include "bridge/zolGUIJSUtils.h"
#include "fuzz_check.h"
#include "platform/http/Cookie.h"
#include "platform/http/RequestInfo.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <set>
#include <string>

using namespace plat;
using zolfuzz::check;
using zolfuzz::hasMarks;

namespace {

void checkCookies(TIdCookies* cookies, int limit) {
  check(limit <= 0 || cookies->Count() <= limit);
  std::set<std::string> names;
  std::string header;
  for (int i = 0; i < cookies->Count(); ++i) {
    const TIdCookie* c = cookies->Items(i);
    check(!c->CookieName.empty() && c->CookieName == Trim(c->CookieName) && c->Value == Trim(c->Value));
    check(c->CookieName.find_first_of("=;") == std::string::npos && c->Value.find(';') == std::string::npos);
    check(names.insert(c->CookieName).second);
    header += (i ? "; " : "") + c->ClientCookie();
  }
  TAutoFree<TIdCookies> again(NewObject<TIdCookies>());
  again->AddClientCookies(header);
  check(again->Count() == cookies->Count());
  for (int i = 0; i < cookies->Count(); ++i)
    check(again->Items(i)->CookieName == cookies->Items(i)->CookieName &&
          again->Items(i)->Value == cookies->Items(i)->Value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  TAutoFree<TIdCookies> cookies(NewObject<TIdCookies>());
  cookies->AddClientCookies(text, 20);
  checkCookies(cookies.get(), 20);

  // Several Cookie headers: the input cut at each line feed.
  THeaderFields headers;
  for (const std::string& line : SplitString(text, "\n"))
    headers.emplace_back("Cookie", line);
  TAutoFree<TIdHTTPRequestInfo> request(NewObject<TIdHTTPRequestInfo>());
  request->Build("GET", "/", "HTTP/1.1", headers, std::string());
  for (int pass = 0; pass < 2; ++pass) {
    checkCookies(request->Cookies(), TIdHTTPRequestInfo::kMaxCookies);
    for (int i = 0; i < request->Cookies()->Count(); ++i)
      check(!hasMarks(request->Cookies()->Items(i)->CookieName) &&
            !hasMarks(request->Cookies()->Items(i)->Value));
    zol::ExtractCookies(request.get());
  }
  return 0;
}
