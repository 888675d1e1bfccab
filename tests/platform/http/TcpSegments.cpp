// Apart from the other test units: the kernel's tcp_info and the C library's TCP header do not
// mix in one unit.
#include "TcpSegments.h"

#include <cstddef>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace httptest {

long dataSegmentsIn(int socket) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
      size < offsetof(tcp_info, tcpi_data_segs_in) + sizeof info.tcpi_data_segs_in)
    return -1;
  return long(info.tcpi_data_segs_in);
}

} // namespace httptest
