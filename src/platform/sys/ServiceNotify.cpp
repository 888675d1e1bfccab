/*
 * Opens one datagram socket at construction when NOTIFY_SOCKET is set and keeps it until
 * destruction; Send builds the manager's address from the saved name on each call.
 */
#include "platform/sys/ServiceNotify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace plat {

ServiceNotifier::ServiceNotifier() {
  if (const char* name = std::getenv("NOTIFY_SOCKET"); name && *name) {
    FAddress = name;
    FFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  }
}

ServiceNotifier::~ServiceNotifier() {
  if (FFd >= 0)
    close(FFd);
}

void ServiceNotifier::Send(const std::string& Message) const {
  if (FFd < 0)
    return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (FAddress.size() >= sizeof address.sun_path)
    return;
  std::memcpy(address.sun_path, FAddress.data(), FAddress.size());
  // The length below counts only the name's bytes, with no terminating NUL, which an abstract name
  // needs in order to match exactly.
  if (FAddress[0] == '@')
    address.sun_path[0] = '\0';
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + FAddress.size());
  // MSG_NOSIGNAL keeps a listener that has gone from raising SIGPIPE; the result is ignored.
  sendto(FFd, Message.data(), Message.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), length);
}

} // namespace plat
