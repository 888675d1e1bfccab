#include "platform/http/TimedSocket.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <cerrno>
#include <climits>
#include <poll.h>

namespace plat::httpwire {

TimedSocket::TimedSocket(lowest_layer_type& s) : FSocket(s) {
  boost::system::error_code ec;
  FSocket.non_blocking(true, ec);
}

void TimedSocket::expiresAfter(std::chrono::milliseconds d) {
  FDeadline = Clock::now() + d;
  FSilence = FAfterFirstByte = std::chrono::milliseconds(0);
  FReceived = false;
}

void TimedSocket::expiresOnSilence(std::chrono::milliseconds d) {
  expiresAfter(d);
  FSilence = d;
}

void TimedSocket::expiresAfterFirstByte(std::chrono::milliseconds d) {
  FAfterFirstByte = d;
}

bool TimedSocket::wouldBlock(const boost::system::error_code& ec) {
  return ec == boost::asio::error::would_block || ec == boost::asio::error::try_again ||
         ec == boost::asio::error::interrupted;
}

void TimedSocket::throwIf(const boost::system::error_code& ec) {
  if (ec)
    throw boost::system::system_error(ec);
}

bool TimedSocket::wait(bool forReading, boost::system::error_code& ec) {
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= FDeadline) {
      ec = boost::asio::error::timed_out;
      return false;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(FDeadline - now).count();
    pollfd p{FSocket.native_handle(), short(forReading ? POLLIN : POLLOUT), 0};
    const int r = ::poll(&p, 1, left > INT_MAX ? INT_MAX : int(left));
    if (r > 0)
      return true; // readable, writable, or an error or hang-up that the next call reports
    if (r < 0 && errno != EINTR) {
      ec = boost::system::error_code(errno, boost::system::system_category());
      return false;
    }
  }
}

void TimedSocket::moved(std::size_t n, bool received) {
  if (n == 0)
    return;
  if (received && !FReceived) {
    FReceived = true;
    if (FAfterFirstByte.count() > 0) {
      FDeadline = Clock::now() + FAfterFirstByte;
      FAfterFirstByte = std::chrono::milliseconds(0);
    }
  }
  if (FSilence.count() > 0)
    FDeadline = Clock::now() + FSilence;
}

} // namespace plat::httpwire
