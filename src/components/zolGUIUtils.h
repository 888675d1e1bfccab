#pragma once
// General helpers of the framework.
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

} // namespace zol
