/*
 * Implements the deadline logic behind the socket's reads and writes. The expires* and limitRate
 * calls arm state that deadline() folds into one time point, wait() polls the non-blocking socket
 * until that point, and moved() updates the state as bytes flow. moved() pushes the silence
 * deadline back and switches to the first-byte deadline once a byte arrives. expiresAfter clears
 * the silence, first-byte and rate settings, so expiresAfterFirstByte and limitRate only take
 * effect when called after it. sendHeadAndFile drives send and sendfile directly on the native
 * handle, sharing the same wait and byte accounting.
 */
#include "platform/http/TimedSocket.h"

#include "platform/sys/SigPipeBlock.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

namespace plat::httpwire {

TimedSocket::TimedSocket(lowest_layer_type& s) : FSocket(s) {
  // Non-blocking mode makes every call return would_block instead of stalling, so that wait()
  // alone decides how long to wait.
  boost::system::error_code ec;
  FSocket.non_blocking(true, ec);
}

void TimedSocket::expiresAfter(std::chrono::milliseconds d) {
  FDeadline = Clock::now() + d;
  // A fixed deadline turns off the silence rule, the first-byte rule and the rate limit, so each
  // arming starts from a clean state.
  FSilence = FAfterFirstByte = std::chrono::milliseconds(0);
  FReceived = false;
  FRate = 0;
}

void TimedSocket::expiresOnSilence(std::chrono::milliseconds d) {
  expiresAfter(d);
  FSilence = d;
}

void TimedSocket::expiresAfterFirstByte(std::chrono::milliseconds d) {
  FAfterFirstByte = d;
}

void TimedSocket::limitRate(std::chrono::milliseconds grace, std::uint64_t bytesPerSecond) {
  FRateStart = Clock::now();
  FRateGrace = grace;
  FRate = bytesPerSecond;
  // The count restarts at zero, so the rate allowance covers only bytes moved after this call.
  FRateMoved = 0;
}

TimedSocket::Clock::time_point TimedSocket::deadline() const {
  if (FRate == 0)
    return FDeadline;
  // In microseconds, so that rates above 1000 bytes/s still count every byte; capped far beyond
  // any real transfer so that the sum cannot overflow.
  constexpr std::uint64_t kMaxEarned = std::uint64_t(1) << 50;
  // Example: 2000 bytes at 1000 bytes/s earns 2000 * 1000000 / 1000 = 2000000 microseconds, so the
  // rate deadline is FRateStart + grace + 2 s. From 2^40 bytes on, the cap is taken directly,
  // because the product with 1000000 could grow past 64 bits.
  const std::uint64_t earned = FRateMoved >= (std::uint64_t(1) << 40)
                                   ? kMaxEarned
                                   : std::min(kMaxEarned, FRateMoved * 1000000 / FRate);
  const auto limit =
      std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(std::int64_t(earned)));
  // The earlier of the two wins, so the rate can shorten the armed deadline but never extend it.
  return std::min(FDeadline, FRateStart + FRateGrace + limit);
}

bool TimedSocket::wouldBlock(const boost::system::error_code& ec) {
  // Interrupted is treated like would_block, so a signal during a read or write just retries the
  // call.
  return ec == boost::asio::error::would_block || ec == boost::asio::error::try_again ||
         ec == boost::asio::error::interrupted;
}

bool TimedSocket::sendHeadAndFile(std::string_view Head, int File, std::int64_t Offset, std::int64_t Count,
                                  boost::system::error_code& ec) {
  ec = {};
  const int socket = FSocket.native_handle();
  // Returns true when sending must stop with ec set. EINTR retries at once, EAGAIN or EWOULDBLOCK
  // waits for writability until the deadline, and any other error is reported as the connection's
  // failure.
  auto failed = [&](int error) {
    if (error == EINTR)
      return false;
    if (error != EAGAIN && error != EWOULDBLOCK) {
      ec = boost::system::error_code(error, boost::system::system_category());
      return true;
    }
    return !wait(false, ec);
  };
  while (!Head.empty()) {
    // While file bytes follow, MSG_MORE lets the kernel hold the head back for the first file
    // bytes, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE here. A partial send only
    // shrinks Head, and the loop goes on.
    const ssize_t n = ::send(socket, Head.data(), Head.size(), MSG_NOSIGNAL | (Count > 0 ? MSG_MORE : 0));
    if (n >= 0) {
      Head.remove_prefix(std::size_t(n));
      moved(std::size_t(n), false);
    } else if (failed(errno)) {
      return false;
    }
  }
  off_t at = off_t(Offset);
  // A client that has gone makes sendfile raise SIGPIPE, which would end the whole program.
  const plat::SigPipeBlock noSigPipe;
  while (Count > 0) {
    // sendfile advances at by itself; each call is capped at INT_MAX bytes, so a large Count takes
    // several calls.
    const ssize_t n = ::sendfile(socket, File, &at, std::size_t(std::min<std::int64_t>(Count, INT_MAX)));
    if (n > 0) {
      Count -= n;
      moved(std::size_t(n), false);
    } else if (n == 0) {
      ec = boost::asio::error::eof;
      return false;
    } else if (failed(errno)) {
      return false;
    }
  }
  return true;
}

void TimedSocket::throwIf(const boost::system::error_code& ec) {
  if (ec)
    throw boost::system::system_error(ec);
}

bool TimedSocket::wait(bool forReading, boost::system::error_code& ec) {
  for (;;) {
    // The deadline is read anew on each turn, so a retry after EINTR still ends at the same
    // deadline rather than restarting the full wait.
    const Clock::time_point now = Clock::now(), end = deadline();
    if (now >= end) {
      ec = boost::asio::error::timed_out;
      return false;
    }
    // Rounded up so that poll never wakes just before the deadline and spins with a zero timeout;
    // for example, 1.2 ms left polls for 2 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    pollfd p{FSocket.native_handle(), short(forReading ? POLLIN : POLLOUT), 0};
    // With no deadline armed, end is time_point::max(), so left is huge and is clamped to INT_MAX
    // ms; the loop then polls again.
    const int r = ::poll(&p, 1, left > INT_MAX ? INT_MAX : int(left));
    if (r > 0)
      return true; // readable, writable, or an error or hang-up that the next call reports
    // A poll timeout (r == 0) or EINTR falls through and loops, leaving the timed_out check at the
    // top to decide.
    if (r < 0 && errno != EINTR) {
      ec = boost::system::error_code(errno, boost::system::system_category());
      return false;
    }
  }
}

void TimedSocket::moved(std::size_t n, bool received) {
  // An empty transfer returns early, so it neither counts as the first byte nor pushes back the
  // silence deadline.
  if (n == 0)
    return;
  FRateMoved += n;
  // The first-byte rule fires once: FAfterFirstByte is cleared after it sets the deadline.
  if (received && !FReceived) {
    FReceived = true;
    if (FAfterFirstByte.count() > 0) {
      FDeadline = Clock::now() + FAfterFirstByte;
      FAfterFirstByte = std::chrono::milliseconds(0);
    }
  }
  // This runs after the first-byte rule, so when both are armed the silence deadline overrides,
  // and sends push it back as well as receives.
  if (FSilence.count() > 0)
    FDeadline = Clock::now() + FSilence;
}

} // namespace plat::httpwire
