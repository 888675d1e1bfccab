#include "platform/sys/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::string NativePath(const std::string& Path) {
  std::string out = Path;
  for (char& c : out)
    if (c == '\\')
      c = '/';
  return out;
}

bool FileExists(const std::string& FileName) {
  struct stat st {};
  return stat(FileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& Directory) {
  struct stat st {};
  return stat(Directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& Directory) { return mkdir(Directory.c_str(), 0777) == 0; }

std::optional<std::time_t> FileModificationTime(const std::string& FileName) {
  struct stat st {};
  if (stat(FileName.c_str(), &st) != 0)
    return std::nullopt;
  return st.st_mtime;
}

int AppendToFile(const std::string& FileName, const std::string& Text) {
  int fd = open(FileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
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
