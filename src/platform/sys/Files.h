#pragma once
// Appending to files so that lines from several writers never mix: each piece of text goes
// out in one write on a file opened for appending; the one test of whether a path lies in a
// folder, which every road that serves files asks; and holds on folders that other processes see.
// The rest of the file-system routines are the run-time library's (SysUtils).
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

// A hold on a folder, shared or alone, that every other holder sees, in this process or another
// one: flock(2) on the folder itself, so taking it writes nothing (a read-only folder can be
// held) and the system drops it when the process ends, however it ends. It lasts until Release
// or until the object goes.
class FolderHold {
public:
  FolderHold() = default;
  ~FolderHold() { Release(); }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // Takes the existing Folder, Alone or shared, without waiting. Answers 0; EWOULDBLOCK when
  // another holder has it alone, or shared and this one wants it alone; or the error of opening
  // it. A hold taken before is released first.
  int Take(const std::string& Folder, bool Alone);
  void Release();
  bool Held() const { return FFd >= 0; }

private:
  int FFd = -1;
};

} // namespace plat
