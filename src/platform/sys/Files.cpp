#include "platform/sys/Files.h"

#include "platform/rtl/SysUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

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
