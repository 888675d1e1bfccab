#pragma once
// A TCP socket with deadlines for the server's synchronous reads and writes, so that no client
// can hold a connection thread longer than the server allows: every wait for the socket ends at
// the deadline with timed_out. Also the lowest layer under Asio's TLS stream. Only the server's
// own units include this header.
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <string_view>

namespace plat::httpwire {

class TimedSocket {
public:
  using lowest_layer_type = boost::asio::ip::tcp::socket;
  using executor_type = lowest_layer_type::executor_type;
  using Clock = std::chrono::steady_clock;

  // Puts s into non-blocking mode; s must outlive this object.
  explicit TimedSocket(lowest_layer_type& s);

  lowest_layer_type& lowest_layer() { return FSocket; }
  executor_type get_executor() { return FSocket.get_executor(); }

  // A fixed deadline, counted from now.
  void expiresAfter(std::chrono::milliseconds d);
  // A deadline that every byte moved pushes back by d.
  void expiresOnSilence(std::chrono::milliseconds d);
  // Once the next byte has been received the deadline becomes now + d (fixed).
  void expiresAfterFirstByte(std::chrono::milliseconds d);
  // A deadline for a whole transfer on top of the one set last: now + grace, pushed back by
  // 1 / bytesPerSecond s for every byte moved. A client has to keep up that average rate, so
  // that trickling a byte now and then cannot hold the connection; 0 bytes per second: none.
  void limitRate(std::chrono::milliseconds grace, std::uint64_t bytesPerSecond);
  // Whether bytes were received since the last call of one of the three above.
  bool receivedSinceArm() const { return FReceived; }

  // Waits until the socket can be read (data, its end or an error) or the deadline passes
  // (timed_out). Counts as no byte received.
  bool waitReadable(boost::system::error_code& ec) { return wait(true, ec); }

  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, boost::system::error_code& ec) {
    if (boost::asio::buffer_size(buffers) == 0) {
      ec = {};
      return 0;
    }
    for (;;) {
      const std::size_t n = FSocket.read_some(buffers, ec);
      if (!wouldBlock(ec)) {
        if (!ec)
          moved(n, true);
        return n;
      }
      if (!wait(true, ec))
        return 0;
    }
  }

  template <class ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers, boost::system::error_code& ec) {
    if (boost::asio::buffer_size(buffers) == 0) {
      ec = {};
      return 0;
    }
    for (;;) {
      const std::size_t n = FSocket.write_some(buffers, ec);
      if (!wouldBlock(ec)) {
        if (!ec)
          moved(n, false);
        return n;
      }
      if (!wait(false, ec))
        return 0;
    }
  }

  // Sends Head, then Count bytes of the open file from Offset through the kernel; the head is
  // held back to go out with the file's first bytes. False with ec set when the deadline passed,
  // the connection failed, or the file ended early (eof).
  bool sendHeadAndFile(std::string_view Head, int File, std::int64_t Offset, std::int64_t Count,
                       boost::system::error_code& ec);

  template <class MutableBuffers> std::size_t read_some(const MutableBuffers& buffers) {
    boost::system::error_code ec;
    const std::size_t n = read_some(buffers, ec);
    throwIf(ec);
    return n;
  }
  template <class ConstBuffers> std::size_t write_some(const ConstBuffers& buffers) {
    boost::system::error_code ec;
    const std::size_t n = write_some(buffers, ec);
    throwIf(ec);
    return n;
  }

private:
  static bool wouldBlock(const boost::system::error_code& ec);
  static void throwIf(const boost::system::error_code& ec);
  // Waits until the socket can be read (or written) or the deadline passes.
  bool wait(bool forReading, boost::system::error_code& ec);
  void moved(std::size_t n, bool received);
  // The earlier of the deadline and the rate's.
  Clock::time_point deadline() const;

  lowest_layer_type& FSocket;
  Clock::time_point FDeadline = Clock::time_point::max();
  Clock::time_point FRateStart;
  std::chrono::milliseconds FRateGrace{0};
  std::uint64_t FRate = 0; // bytes per second; 0: no rate deadline
  std::uint64_t FRateMoved = 0;
  std::chrono::milliseconds FSilence{0};
  std::chrono::milliseconds FAfterFirstByte{0};
  bool FReceived = false;
};

} // namespace plat::httpwire
