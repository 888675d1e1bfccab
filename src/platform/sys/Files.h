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

// A running program's hold on a folder that exists for as long as it runs (the folder it was
// started from), under a name (the program's), which every other holder sees, in this process or
// another one. A holder holds the name whole, which it shares with no other holder of that name,
// or one part of it (a number, 0 or more), which holders of other parts share and which a holder
// of the whole or of the same part keeps out. Holders of other names never meet.
//
// The folder is opened for reading only, so its state does not matter: a read-only or immutable
// folder is held like any other. flock(2) cannot say "this part" and byte-range locks for writing
// need a file opened for writing, which neither a folder nor a running executable can be: so each
// holder takes a read lock (an open-file-description lock, fcntl(2)) on one byte of the folder,
// the name giving the range (bit 32 up) and the part the byte in it (0 for the whole, 1 + part),
// and a holder first asks whether anyone else has a lock in the bytes it must keep to itself.
// Looking and taking are one step for all holders: the folder's flock, held alone only for that
// moment. The system drops the lock when the process ends, however it ends. It lasts until
// Release or until the object goes.
class FolderHold {
public:
  static constexpr int Whole = -1;

  FolderHold() = default;
  ~FolderHold() { Release(); }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // Takes Name on the existing Folder, Whole or for Part. Answers 0; EWOULDBLOCK when another
  // holder keeps it out, HeldBy (when given) then saying which of what this holder asked for is
  // in use: Whole (the whole name, or for Whole anything of it) or Part; or the error of opening
  // the folder. A hold taken before is released first.
  int Take(const std::string& Folder, const std::string& Name, int Part, int* HeldBy = nullptr);
  void Release();
  bool Held() const { return FFd >= 0; }

private:
  int FFd = -1;
};

} // namespace plat
