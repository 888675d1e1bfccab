// The general helpers that look at requests and answer them: request tests, URLs, the scripts
// that replace the browser's page, and the platform a user agent names.
#include "bridge/ExtWendUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/gui_texts.h"
#include "components/zolGUIUtils.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/http/UrlCoding.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace zol {

namespace {

// The test is case-sensitive, so every user-agent check below depends on the exact capitalisation
// of its marker text.
bool has(const std::string& Text, const char* Part) {
  return Text.find(Part) != std::string::npos;
}

// A JavaScript string literal of any text: the bridge's marks cannot take effect inside it.
std::string jsStringLiteral(const std::string& Text) {
  // Reserved marks are stripped first, then ConvertSpecialChars runs with its flag false, and the
  // result is wrapped in double quotes. The return value can therefore be spliced directly into
  // script as an expression.
  return '"' + ConvertSpecialChars(plat::stripReservedMarks(Text), false) + '"';
}

} // namespace

std::string zolHTTPDocument(const std::string& ADoc) {
  // For example, "/img/a.png" becomes "img/a.png". The request tests and URL helpers work on this
  // slash-free form.
  return RemoveLeadingChar(ADoc, '/');
}

bool ZolIsAjaxRequest(plat::TIdHTTPRequestInfo* ARequest) {
  // A null request is never AJAX.
  if (!ARequest)
    return false;
  plat::TStrings* headers = ARequest->RawHeaders();
  // The header is looked up under its CGI-style name first and under its plain name second. Only
  // the exact, case-sensitive value "XMLHttpRequest" counts.
  std::string value = headers->Values("HTTP-X-REQUESTED-WITH");
  if (value.empty())
    value = headers->Values("X-REQUESTED-WITH");
  return value == "XMLHttpRequest";
}

bool ZolIsFileRequest(plat::TIdHTTPRequestInfo* ARequest) {
  const std::string doc = zolHTTPDocument(ARequest->Document());
  // Any dot anywhere in the document makes it a file. "/img/a.png" is a file, but so is
  // "/v1.2/page". A request for "/" gives an empty document and is not a file.
  return !doc.empty() && doc.find('.') != std::string::npos;
}

std::string zolGetHeader(const std::string& HeaderName, plat::TIdHTTPRequestInfo* ARequest) {
  if (!ARequest)
    return "";
  // CGI-style names are turned into header names: "HTTP_X_FORWARDED_FOR" becomes
  // "X-FORWARDED-FOR". Raw headers are searched first and custom headers second. The result is
  // empty when neither set has the header.
  std::string name = plat::StartsStr("HTTP_", HeaderName) ? HeaderName.substr(5) : HeaderName;
  std::replace(name.begin(), name.end(), '_', '-');
  std::string value = ARequest->RawHeaders()->Values(name);
  if (value.empty())
    value = ARequest->CustomHeaders()->Values(name);
  return value;
}

void AdjustContentType(plat::TIdHTTPResponseInfo* AResponse) {
  // An existing content type is kept. The UTF-8 HTML default is set only when the current type is
  // blank after trimming.
  if (plat::Trim(AResponse->ContentType()).empty())
    AResponse->SetContentType("text/html; charset=utf-8");
}

std::string zolCreateUrl(const std::string& AHost, const std::string& AUrlPath, bool ASSL,
                         const std::string& AAPath) {
  const std::string path = RemoveLeadingChar(RemoveTrailingChar(AUrlPath, '/'), '/');
  std::string url =
      AHost.empty() ? "/" + path : (ASSL ? "https://" : "http://") + AddTrailingChar(AHost, '/') + path;
  if (!AAPath.empty())
    url = AddTrailingChar(url, '/') + AAPath;
  return url;
}

std::string zolExtractXVersion(const std::string& APath, const std::string& ASig) {
  // The path is lowercased but ASig is not, so ASig must be lowercase to match.
  // "/lib/ext-7.0.1/all.js" with signature "ext" yields "7.0.1". Only the first occurrence is
  // examined.
  const std::string path = plat::LowerCase(APath);
  const std::string prefix = "/" + ASig + "-";
  const size_t start = path.find(prefix);
  if (start == std::string::npos)
    return "";
  const size_t end = path.find('/', start + prefix.size());
  // A version with no closing "/" after it, such as "/ext-7.0", gives an empty result.
  if (end == std::string::npos)
    return "";
  const std::string version = path.substr(start + prefix.size(), end - start - prefix.size());
  // Only digits, dots and dashes are accepted. Any other character rejects the whole version.
  if (version.find_first_not_of("0123456789.-") != std::string::npos)
    return "";
  return version;
}

std::string zolSendDoc(const std::string& Value, bool IsAjax) {
  // AJAX answers are raw JavaScript. Full-page answers wrap the same code in a script element.
  return IsAjax ? Value : "<script type=\"text/javascript\">" + Value + "</script>";
}

std::string zolWriteDocument(const std::string& ADoc, const std::string& ACookie, bool IsAjax) {
  // ADoc is spliced unquoted into dc.write(...), so it must already be a JavaScript expression, as
  // zolTerminateMsg builds. Clearing onbeforeunload stops the page rewrite from prompting the
  // user.
  return zolSendDoc(ACookie + (IsAjax ? "_clat_();" : "") +
                        "var w=window;var dc=w.document;w.onbeforeunload=null;dc.open();dc.write(" + ADoc +
                        ");dc.close();",
                    IsAjax);
}

std::string zolRedirect(const std::string& ACookie, const std::string& URL, bool IsAjax) {
  // The URL is quoted with jsStringLiteral. Both unload handlers are cleared so the navigation is
  // not interrupted.
  return zolSendDoc(
      ACookie + (IsAjax ? "_clat_();" : "") +
          "window.onunload=null;window.onbeforeunload=null;window.location=" + jsStringLiteral(URL) + ";",
      IsAjax);
}

std::string zolRestart(const std::string& ACookie, const std::string& AURL) {
  // With a URL this is an AJAX-form redirect. Without one, the page is reloaded. Either way the
  // result is bare script, never wrapped in a script element.
  if (!AURL.empty())
    return zolRedirect(ACookie, AURL, true);
  return ACookie + "_clat_();" +
         "window.onunload=null;window.onbeforeunload=null;window.document.close();window.location.reload("
         "true);";
}

std::string zolTerminateMsg(const std::string& AMsg, const std::string& AUrl, const std::string& ACookie,
                            const plat::TStrings* ATemplate, bool IsAjax) {
  std::string doc;
  // Template lines are joined with CRLF, and both placeholders are replaced before the whole page
  // is quoted. Without a template, the message is placed between "<html>" and "</html>" as an
  // unescaped string concatenation.
  if (ATemplate) {
    std::string page;
    for (int i = 0; i < ATemplate->Count(); ++i)
      page += (i > 0 ? "\r\n" : "") + ATemplate->Strings(i);
    page = ZolStringReplace(page, kZolMessagePlaceholder, AMsg, false);
    page = ZolStringReplace(page, kZolUrlPlaceholder, AUrl, false);
    doc = jsStringLiteral(page);
  } else {
    doc = "\"<html>\"+" + jsStringLiteral(AMsg) + "+\"</html>\"";
  }
  return zolWriteDocument(doc, ACookie, IsAjax);
}

bool isPhone(const std::string& Aua) {
  bool mobileMark = false;
  // "Mobile" counts only when followed by '/', ';' or a blank. "Mobile/15E148" and "Mobile Safari"
  // count, but "Mobile" at the very end of the string does not, because p + 6 must still be inside
  // the text.
  if (size_t p = Aua.find("Mobile"); p != std::string::npos && p + 6 < Aua.size()) {
    const char next = Aua[p + 6];
    mobileMark = next == '/' || next == ';' || IsCharBlank(char32_t(static_cast<unsigned char>(next)));
  }
  if (has(Aua, "iPhone") || has(Aua, "iPod"))
    return true;
  // Any Android 2 agent is a phone. Later Android versions are phones only with the Mobile mark.
  // Silk agents are never phones here and fall through to the tablet test.
  if (!has(Aua, "Silk") && has(Aua, "Android") && (has(Aua, "Android 2") || mobileMark))
    return true;
  if ((has(Aua, "BlackBerry") || has(Aua, "BB")) && mobileMark)
    return true;
  return has(Aua, "Windows Phone");
}

bool isTablet(const std::string& Aua) {
  // Phones are excluded first, so an Android agent without the Mobile mark lands here as a tablet.
  if (isPhone(Aua))
    return false;
  return has(Aua, "iPad") || has(Aua, "Android") || has(Aua, "Silk") || has(Aua, "RIM Tablet OS)") ||
         (has(Aua, "MSIE 10") && has(Aua, "; Touch"));
}

TZolPlatforms zolGetPlatforms(const std::string& Aua) {
  TZolPlatforms result;
  // Phone and tablet are exclusive. An agent that is neither returns zpDesktop alone.
  if (isPhone(Aua)) {
    result.Include(zpPhone);
    if (has(Aua, "iPhone"))
      result.Include(zpiPhone);
    if (has(Aua, "iPod"))
      result.Include(zpiPod);
  } else if (isTablet(Aua)) {
    result.Include(zpTablet);
    if (has(Aua, "iPad"))
      result.Include(zpiPad);
  }
  if (result.Empty())
    return TZolPlatforms{zpDesktop};
  // Only phones and tablets get zpMobile plus the Android and iOS family flags.
  result.Include(zpMobile);
  if (has(Aua, "Android") || has(Aua, "Silk"))
    result.Include(zpAndroid);
  if (result.Contains(zpiPhone) || result.Contains(zpiPad) || result.Contains(zpiPod))
    result.Include(zpiOS);
  return result;
}

} // namespace zol
