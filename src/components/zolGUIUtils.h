#pragma once
// General helpers of the framework.
#include "components/zolGUITypes.h"
#include "platform/rtl/DateTime.h"

#include <string>

namespace plat {
class TStrings;
class TIdHTTPRequestInfo;
class TIdHTTPResponseInfo;
} // namespace plat

namespace zol {

class TZolLogger;

// Deletes the contents of the folder APath (which ends with a delimiter) and, with EraseFolder,
// the folder itself; answers the number of files deleted. Names beginning with "." are left
// alone, and with AMinFolderLen other than 0 so are sub-folders whose names are no longer than
// that. A symbolic link is removed as a link, never followed. Failures are logged (when there
// is a logger) and skipped; nothing is raised. "", "/" and "\" are refused.
int EmptyFolder(const std::string& APath, bool EraseFolder, TZolLogger* ALogger, int AMinFolderLen);

// The program's "/name=value" parameters as "name=value" lines, each lower-cased as a whole;
// parameters without the leading "/" or without "=" are left out. Nothing for a null list.
void ResolveCommandLines(plat::TStrings* OutS);

// ---- Requests and responses ----
// ADoc without one leading "/".
std::string zolHTTPDocument(const std::string& ADoc);
// Whether the browser sent it as an Ajax call; false for no request.
bool ZolIsAjaxRequest(plat::TIdHTTPRequestInfo* ARequest);
// Whether the document, without its leading "/", names a file: not empty and holding a ".".
bool ZolIsFileRequest(plat::TIdHTTPRequestInfo* ARequest);
// An empty content type becomes "text/html; charset=utf-8".
void AdjustContentType(plat::TIdHTTPResponseInfo* AResponse);
// "http(s)://" + AHost + "/" + AUrlPath (no host: "/" + AUrlPath), then "/" + AAPath when given.
std::string zolCreateUrl(const std::string& AHost, const std::string& AUrlPath, bool ASSL,
                         const std::string& AAPath = "");

// ---- Scripts that replace the browser's document ----
// Value as it is for an Ajax answer, else inside a script element.
std::string zolSendDoc(const std::string& Value, bool IsAjax);
// ADoc is a JavaScript expression giving the new page's HTML; ACookie script that sets cookies.
std::string zolWriteDocument(const std::string& ADoc, const std::string& ACookie, bool IsAjax);
// URL is written as a JavaScript string, so no character of it can end the string early.
std::string zolRedirect(const std::string& ACookie, const std::string& URL, bool IsAjax);
std::string zolRestart(const std::string& ACookie, const std::string& AURL);
// The template's lines with AMsg and AUrl in their places (both as given: a caller with outside
// text escapes it for HTML first), or a bare page of AMsg without a template.
std::string zolTerminateMsg(const std::string& AMsg, const std::string& AUrl, const std::string& ACookie,
                            plat::TStrings* ATemplate, bool IsAjax);
// Text for an HTML page: "&", "<", ">", the two quotes.
std::string htmlEscape(const std::string& Text);

// ---- The browser's platform, from its user agent ----
bool isPhone(const std::string& Aua);
bool isTablet(const std::string& Aua);
TZolPlatforms zolGetPlatforms(const std::string& Aua);

// The file for a URL path under a special folder: when the lower-cased AValue begins with ASig
// (given a leading "/" when AValue has one), SRoot + SFolder + the rest of AValue resolved
// against ARoot and expanded to an absolute, normalised path; empty otherwise and when SRoot is
// empty. The result may lie outside SRoot: callers that serve it must check.
std::string zolAdjustSpecialPath(const std::string& ARoot, const std::string& SRoot,
                                 const std::string& AValue, const std::string& ASig,
                                 const std::string& SFolder);
// ADoc without its leading session-type prefixes ("/m/x.js" gives "/x.js"); AApp receives the
// session class of the first prefix removed, null when none was.
std::string zolRemoveSessionSig(const std::string& ADoc, plat::TClass& AApp);
// The file's local time stamp; 0 when it cannot be read.
plat::TDateTime zolFileAge(const std::string& AFileName);

} // namespace zol
