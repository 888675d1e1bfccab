/*
 * The process keeps one resource-cache hook, set and read atomically. A scope guard pairs each
 * granted resource lock with its unlock. Command-line "/name=value" parameters are gathered into a
 * list. EmptyFolder deletes a folder's contents recursively after refusing empty paths and paths
 * that resolve to the root. It logs failures instead of raising them.
 */
#include "components/zolGUIUtils.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zol {

namespace {
std::atomic<TZolResourceCacheHook> gResourceCacheHook{nullptr};
} // namespace

TZolResourceCacheHook SetZolResourceCacheHook(TZolResourceCacheHook Hook) {
  // The exchange returns the previous hook, so a caller can install a hook and later restore the
  // old one.
  return gResourceCacheHook.exchange(Hook);
}

IZolResourceCache* ZolResourceCache() {
  // The hook is loaded once, so it cannot change between the null test and the call.
  const TZolResourceCacheHook hook = gResourceCacheHook.load();
  return hook ? hook() : nullptr;
}

TZolResourceLockGuard::TZolResourceLockGuard(IZolResourceCache& Cache, std::string FileName, bool CheckAge,
                                             bool Force)
    : FCache(Cache), FFileName(std::move(FileName)), FCheckAge(CheckAge),
      FMustCreate(Cache.ResourceLock(FFileName, CheckAge, Force)) {}

TZolResourceLockGuard::~TZolResourceLockGuard() {
  if (FMustCreate)
    FCache.ResourceUnlock(FFileName, FCheckAge);
}

void ResolveCommandLines(plat::TStrings* OutS) {
  if (!OutS)
    return;
  OutS->Clear();
  // Parameter 0 is the program itself. "/Port=8080" becomes "port=8080", and "/x" or "a=b" are
  // skipped.
  for (int i = 1; i <= plat::ParamCount(); ++i) {
    std::string param = plat::AnsiLowerCase(plat::ParamStr(i));
    if (param.size() > 1 && param[0] == '/' && param.find('=') != std::string::npos)
      OutS->Add(param.substr(1));
  }
}

namespace {

void logTo(IZolLogSink* Logger, const std::string& Message) {
  if (Logger)
    Logger->AddLog(Message);
}

int emptyFolder(const std::string& Path, bool EraseFolder, IZolLogSink* Logger, int MinFolderLen) {
  int count = 0;
  std::string native = plat::ToNativePath(Path);
  if (DIR* dir = opendir(native.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // This skips ".", ".." and hidden entries alike.
      if (name.empty() || name[0] == '.')
        continue;
      // Path must end with a delimiter, because names are appended to it directly.
      std::string full = native + name;
      struct stat st {};
      // lstat does not follow links: a link to a folder counts as a file and is unlinked, not
      // walked into.
      if (lstat(full.c_str(), &st) != 0)
        continue;
      if (S_ISDIR(st.st_mode)) {
        // AMinFolderLen filters only the top level. Sub-folders that pass are emptied with no
        // filter and then removed.
        if (MinFolderLen == 0 || int(name.size()) > MinFolderLen)
          count += emptyFolder(Path + name + "/", true, Logger, 0);
      } else if (unlink(full.c_str()) == 0) {
        ++count;
      } else {
        logTo(Logger,
              "Error deleting file: \"" + Path + name + "\" [OS Error:" + std::to_string(errno) + "]");
      }
    }
    closedir(dir);
  }
  // The trailing delimiter is dropped so rmdir gets the folder's own name.
  if (EraseFolder && rmdir(plat::ExcludeTrailingPathDelimiter(native).c_str()) != 0)
    logTo(Logger, "Error deleting folder: \"" + Path + "\" [OS Error:" + std::to_string(errno) + "]");
  return count;
}

// Whether a folder path names the root of the file system, written in any form ("//", "/./",
// "/a/..") or reached through a symbolic link: emptying it would wipe the machine.
bool isRootFolder(const std::string& Path) {
  const std::filesystem::path native(plat::ToNativePath(Path));
  const std::filesystem::path normal = native.lexically_normal();
  if (normal.has_root_directory() && normal.relative_path().empty())
    return true;
  std::error_code ec;
  // canonical resolves links, such as a link to "/". If it fails, this check alone does not refuse
  // the path.
  const std::filesystem::path real = std::filesystem::canonical(native, ec);
  return !ec && real.has_root_directory() && real.relative_path().empty();
}

} // namespace

int EmptyFolder(const std::string& APath, bool EraseFolder, IZolLogSink* ALogger, int AMinFolderLen) {
  std::string path = plat::Trim(APath);
  if (path.empty())
    return 0;
  try {
    if (isRootFolder(path))
      return 0;
    return emptyFolder(path, EraseFolder, ALogger, AMinFolderLen);
  } catch (const std::exception& e) {
    logTo(ALogger, std::string("EmptyFolder: ") + e.what());
    return 0;
  }
}

} // namespace zol
