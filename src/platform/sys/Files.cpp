#include "platform/sys/Files.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace plat {

namespace fs = std::filesystem;

namespace {

bool climbs(const fs::path& Path) {
  return std::any_of(Path.begin(), Path.end(), [](const fs::path& e) { return e == ".."; });
}

// Whether the path is absolute and already in its normal form: "/" delimiters only, none doubled,
// and no "." or ".." element. Only a trailing delimiter may leave an empty last element.
bool isPlainAbsolute(std::string_view Path) {
  if (Path.empty() || Path[0] != '/')
    return false;
  size_t start = 1;
  while (start < Path.size()) {
    size_t end = Path.find('/', start);
    if (end == std::string_view::npos)
      end = Path.size();
    const std::string_view element = Path.substr(start, end - start);
    if (element.empty() || element == "." || element == ".." || element.find('\\') != std::string_view::npos)
      return false;
    start = end + 1;
  }
  return true;
}

} // namespace

bool IsPathBelow(const std::string& Path, const std::string& Folder) {
  if (Path.empty() || Folder.empty())
    return false;
  // The paths of served files come this way, and need neither copies nor normalising: Path is
  // below when Folder's elements begin it and at least one more follows.
  if (isPlainAbsolute(Path) && isPlainAbsolute(Folder)) {
    std::string_view folder = Folder;
    if (folder.back() == '/')
      folder.remove_suffix(1);
    return Path.size() > folder.size() + 1 && Path.compare(0, folder.size(), folder) == 0 &&
           Path[folder.size()] == '/';
  }
  const fs::path path = fs::path(ToNativePath(Path)).lexically_normal();
  const fs::path folder = fs::path(ToNativePath(Folder)).lexically_normal();
  if (path.is_absolute() != folder.is_absolute() || climbs(path) || climbs(folder))
    return false;
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f) {
    // A trailing delimiter leaves an empty last element.
    if (f->empty() && std::next(f) == folder.end())
      break;
    if (p == path.end() || *p != *f)
      return false;
    ++p;
  }
  return std::any_of(p, path.end(), [](const fs::path& e) { return !e.empty(); });
}

std::string RealPath(const std::string& Path) {
  std::error_code ec;
  const fs::path real = fs::canonical(ToNativePath(Path), ec);
  return ec ? std::string() : real.string();
}

int AppendToFile(const std::string& FileName, const std::string& Text) {
  int fd = open(ToNativePath(FileName).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    return errno;
  int err = 0;
  size_t done = 0;
  while (done < Text.size()) {
    ssize_t n = write(fd, Text.data() + done, Text.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      err = errno;
      break;
    }
    done += size_t(n);
  }
  if (close(fd) != 0 && err == 0)
    err = errno;
  return err;
}

void MakeFolder(const std::string& Folder) {
  if (const int error = ForceDirectoriesError(Folder); error != 0)
    throw EFCreateError("Cannot create folder \"" + Folder + "\". " + SysErrorMessage(error), error);
}

bool IsStorageErrorCode(int Error) {
  switch (Error) {
  case ENOSPC:
  case EDQUOT:
  case EROFS:
  case EACCES:
  case EPERM:
  case EIO:
  case EFBIG:
    return true;
  default:
    return false;
  }
}

int CheckFolderWritable(const std::string& Folder) {
  if (const int err = ForceDirectoriesError(Folder); err != 0)
    return err;
  std::string name = IncludeTrailingPathDelimiter(ToNativePath(Folder)) + ".write-probe-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0)
    return errno;
  const std::string block(4096, 'p');
  int err = 0;
  size_t done = 0;
  while (done < block.size()) {
    const ssize_t n = write(fd, block.data() + done, block.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += size_t(n);
  }
  if (err == 0 && fsync(fd) != 0)
    err = errno;
  if (close(fd) != 0 && err == 0)
    err = errno;
  unlink(name.c_str());
  return err;
}

namespace {

// The first byte of a name's range: 30 bits of its FNV-1a hash from bit 32 up, so that every part
// of an int fits in the range and the range ends below the largest offset a lock may have.
off_t holdRangeOf(const std::string& Name) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : Name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return off_t((h ^ (h >> 30) ^ (h >> 60)) & 0x3fffffff) << 32;
}

// Whether a holder other than this open file has a lock in Length bytes from Start: 1 or 0, or
// minus the error number.
int lockedByOther(int Fd, off_t Start, off_t Length) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = Start;
  probe.l_len = Length;
  if (fcntl(Fd, F_OFD_GETLK, &probe) != 0)
    return -errno;
  return probe.l_type != F_UNLCK ? 1 : 0;
}

} // namespace

int FolderHold::Take(const std::string& Folder, const std::string& Name, int Part, int* HeldBy) {
  Release();
  const int fd = open(ToNativePath(Folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  int err = 0;
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) {
      err = errno;
      close(fd);
      return err;
    }
  const off_t range = holdRangeOf(Name);
  const off_t own = range + (Part == Whole ? 0 : 1 + off_t(Part));
  // The whole keeps every part out; a part keeps out the whole and itself.
  const std::pair<off_t, off_t> kept[] = {{range, Part == Whole ? off_t(1) << 32 : 1}, {own, 1}};
  for (int i = 0; i < (Part == Whole ? 1 : 2) && err == 0; ++i) {
    const int held = lockedByOther(fd, kept[i].first, kept[i].second);
    if (held < 0)
      err = -held;
    else if (held > 0) {
      err = EWOULDBLOCK;
      if (HeldBy)
        *HeldBy = i == 0 ? Whole : Part;
    }
  }
  if (err == 0) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = own;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0)
      err = errno;
  }
  flock(fd, LOCK_UN);
  if (err != 0) {
    close(fd);
    return err;
  }
  FFd = fd;
  return 0;
}

void FolderHold::Release() {
  if (FFd >= 0) {
    close(FFd);
    FFd = -1;
  }
}

} // namespace plat
