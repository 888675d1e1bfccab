#include "platform/sys/Files.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace plat {

namespace fs = std::filesystem;

namespace {

bool climbs(const fs::path& Path) {
  return std::any_of(Path.begin(), Path.end(), [](const fs::path& e) { return e == ".."; });
}

} // namespace

bool IsPathBelow(const std::string& Path, const std::string& Folder) {
  if (Path.empty() || Folder.empty())
    return false;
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

} // namespace plat
