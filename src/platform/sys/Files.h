#pragma once
// Appending to files so that lines from several writers never mix: each piece of text goes
// out in one write on a file opened for appending; and the one test of whether a path lies in a
// folder, which every road that serves files asks. The rest of the file-system routines are the
// run-time library's (SysUtils).
#include <string>

namespace plat {

// Appends Text to the file, creating it when missing, with a single write. Answers 0 or the
// error number of the step that failed.
int AppendToFile(const std::string& FileName, const std::string& Text);

// Whether Path lies below Folder. Both are made normal first ("\" read as "/", "." and "name/.."
// taken out, doubled delimiters joined) and then compared element by element, so "/root2/a" is not
// below "/root" and "/root/a/../../x" is not either. The folder itself is not below itself. A path
// or folder that still climbs ("..") once normal, an empty one, and a relative path against an
// absolute folder (or the reverse) never are. Links are not followed: a road that serves files
// asks again with both resolved (RealPath), so that a link out of the folder is caught.
bool IsPathBelow(const std::string& Path, const std::string& Folder);

// The path with every link resolved, absolute and normal; empty when it does not exist.
std::string RealPath(const std::string& Path);

// Creates Folder with its parents when missing; EFCreateError naming the folder and the system's
// reason (its error number in OSError) when that fails.
void MakeFolder(const std::string& Folder);

// Whether a system error number says that files cannot be stored: the disk is full or over
// quota, the file system is read-only or failing, or writing is not permitted.
bool IsStorageErrorCode(int Error);

// Whether files can be stored in Folder now: creates it (with its parents) when missing, then
// makes, writes and removes a small probe file. Answers 0, or the error number of the step that
// failed. A full disk shows only when bytes are written, so the probe writes some.
int CheckFolderWritable(const std::string& Folder);

} // namespace plat
