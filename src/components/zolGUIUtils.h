#pragma once
// General helpers of the framework.
#include "platform/rtl/DateTime.h"

#include <string>

namespace plat {
class TStrings;
}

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

// What the path helpers and the server's cache roads need of the session layer, which is built
// above them: the session types registered by URL prefix ("m" for the mobile session) and the
// calling thread's session. The session layer installs them; until then no prefix names a
// session type and no thread has a session.
struct TZolSessionHooks {
  // Whether Prefix (any case) names a registered session type; Mobile tells whether it is mobile.
  bool (*SessionType)(const std::string& Prefix, bool& Mobile) = nullptr;
  // The calling thread's session id and URL path (ending in "/"); false outside a session.
  bool (*CurrentSession)(std::string& SessionId, std::string& URLPath) = nullptr;
};
void SetZolSessionHooks(const TZolSessionHooks& Hooks);
TZolSessionHooks ZolSessionHooks();

// The file for a URL path under a special folder: when the lower-cased AValue begins with ASig
// (given a leading "/" when AValue has one), SRoot + SFolder + the rest of AValue resolved
// against ARoot and expanded to an absolute, normalised path; empty otherwise and when SRoot is
// empty. The result may lie outside SRoot: callers that serve it must check.
std::string zolAdjustSpecialPath(const std::string& ARoot, const std::string& SRoot,
                                 const std::string& AValue, const std::string& ASig,
                                 const std::string& SFolder);
// ADoc without its leading session-type prefixes ("/m/x.js" gives "/x.js"); AMobile tells
// whether the first prefix removed names a mobile session (false when none was removed).
std::string zolRemoveSessionSig(const std::string& ADoc, bool& AMobile);
// The file's local time stamp; 0 when it cannot be read.
plat::TDateTime zolFileAge(const std::string& AFileName);

} // namespace zol
