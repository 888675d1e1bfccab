#include "platform/http/HTTPServer.h"

#include "platform/http/FileBody.h"
#include "platform/http/IdExceptions.h"
#include "platform/http/RequestParser.h"
#include "platform/http/TimedSocket.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Process.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdHTTPServer, TComponent)

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using httpwire::RequestParser;
using httpwire::TimedSocket;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Connections refused over MaxConnections that may wait for their 503 at the same time; past
// that a refused connection is closed at once.
constexpr int kMaxRefusing = 16;
// How long and how much a closing connection still reads, so that the client sees the answer
// instead of a reset caused by its unread data.
constexpr milliseconds kLingerTime{1000};
constexpr size_t kLingerBytes = 256 * 1024;
constexpr milliseconds kTlsShutdownTime{500};
constexpr size_t kStreamChunk = 64 * 1024;

// The end of a connection that the client caused by going away or that the server caused by
// closing it: no answer is due and nothing is reported.
bool isConnectionGone(const error_code& ec) {
  return ec == http::error::end_of_stream || ec == http::error::partial_message || ec == asio::error::eof ||
         ec == asio::error::connection_reset || ec == asio::error::connection_aborted ||
         ec == asio::error::broken_pipe || ec == asio::error::not_connected ||
         ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor ||
         ec == asio::error::shut_down || ec == asio::ssl::error::stream_truncated;
}

// The answer a failed read of a request deserves; 0 for none.
int statusForReadError(const error_code& ec, bool requestBegun, const RequestParser& parser) {
  if (ec == asio::error::timed_out)
    return requestBegun ? 408 : 0;
  if (isConnectionGone(ec))
    return 0;
  if (ec == http::error::header_limit)
    return parser.requestLineTooLong() ? 414 : 431;
  if (ec == http::error::body_limit)
    return 413;
  if (ec.category() == http::make_error_code(http::error::bad_target).category())
    return 400;
  return 0;
}

String addressText(const tcp::endpoint& ep) {
  asio::ip::address a = ep.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a.to_string();
}

int64_t unixNow() {
  return int64_t(std::time(nullptr));
}

} // namespace

// One accepted connection, in the server's list from its acceptance to the end of its thread's
// work on it.
struct Connection {
  // Kept: between two requests of a kept connection, with none begun that the server knows of; a
  // connection its address needs for one that waits may then be ended (Yielded).
  enum class State { Opening, Idle, Kept, Yielded, Active };

  explicit Connection(asio::io_context& io) : socket(io) {}

  tcp::socket socket;
  // Set by the connection's thread without the server's lock; see waitForRequest and keep.
  std::atomic<State> state{State::Opening};
  bool refused = false;
  // In its address's waiting room, without a thread, until waitUntil.
  bool waiting = false;
  Clock::time_point waitUntil;
  // The connection's thread's own: its next answer is its last.
  bool lastAnswer = false;
  bool tls = false;
  String address; // the client's, as counted against the cap per address
  // When it was accepted, in ms of the interval clock.
  uint64_t created = CurrentIntervalClock().Now();
  std::list<Connection>::iterator self; // its place in the list
};

struct Listener {
  explicit Listener(asio::io_context& io) : acceptor(io) {}

  tcp::acceptor acceptor;
  TIdSocketHandle* binding = nullptr; // the server's
  bool tls = false;
  std::thread thread;
};

struct TIdHTTPServer::Impl {
  explicit Impl(TIdHTTPServer& owner) : server(owner) {}

  TIdHTTPServer& server;
  asio::io_context io;
  asio::ssl::context* sslContext = nullptr; // the TLS handler's
  std::list<Listener> listeners;
  int stopEvent = -1; // an eventfd that wakes the listener threads

  // Read without the lock on every request; set under it, so that the threads waiting for work
  // see it change.
  std::atomic<bool> stopping{false};

  // Everything below is guarded by mutex.
  std::mutex mutex;
  std::condition_variable changed;
  bool active = false;
  std::list<Connection> connections;
  int serving = 0;
  int refusing = 0;
  std::unordered_map<String, int> servingPerAddress;
  // The connections past their address's share, in the order they came, each waiting for a place
  // of its address; reported: one of them was refused after its wait, which is said once until
  // the address has no connection waiting.
  struct WaitingRoom {
    std::deque<Connection*> queue;
    bool reported = false;
  };
  std::unordered_map<String, WaitingRoom> waitingPerAddress;
  int waiting = 0;
  // Connection threads. A thread serves one connection at a time; when it is done it waits a
  // while for the next one, which spares the system a thread start and end per connection.
  std::condition_variable workWaiting;
  std::deque<Connection*> pending; // accepted, for a waiting thread to take
  int idleThreads = 0;
  std::list<std::thread> threads;
  std::list<std::thread> endedThreads; // for the listener to join
  // Threads that ended after waiting their idle time without a connection, since the last reap.
  int idleEnded = 0;

  void open();
  void close();
  void listen(Listener& l);
  void admit(tcp::socket socket, const Listener& l);
  // Refuses the connections that waited their time for a place, and reports the addresses.
  void expireWaiting();
  // Under the lock: gives the connection to an idle thread; false when there is none for it.
  bool handOff(Connection* c);
  // Without the lock: a thread of its own for the connection, in the slot taken for it.
  void startThread(std::list<std::thread>::iterator slot, Connection* c);
  void reap();
  void release(Connection& c); // under the lock
  // Under the lock: the first connection waiting for a place of address takes it.
  void promote(const String& address);
  // Under the lock: ends a kept connection of address between its requests, for one that waits.
  void yieldPlace(const String& address);
  // Marks the connection as kept between two requests; false when connections of its address
  // wait, which then take its place.
  bool keep(Connection& c);
  // Whether the connection was ended for one waiting while it was kept; it is no longer kept.
  bool unkeep(Connection& c);
  bool othersWait(const Connection& c);
  void work(std::list<std::thread>::iterator self, Connection* first);
  void run(Connection& c);
  void serve(Connection& c);
  void refuse(Connection& c);
  template <class Stream> void converse(Connection& c, Stream& stream, TimedSocket& timer, TIdContext* ctx);
  template <class Stream>
  bool answer(Connection& c, Stream& stream, TimedSocket& timer, TIdContext* ctx, RequestParser& parser,
              size_t headerBytes);
  template <class Stream>
  bool writeResponse(Stream& stream, TimedSocket& timer, TIdHTTPResponseInfo* resp, bool isHead,
                     const String& connection, TIdContext* ctx);
  template <class Stream> void writeBare(Stream& stream, TimedSocket& timer, int status);
  template <class Stream> bool handshake(Stream& stream, TimedSocket& timer, TIdContext* ctx);
  void limitRate(TimedSocket& timer) const;
  int perAddressLimit() const;
  void lingerClose(Connection& c, TimedSocket& timer);
  void setState(Connection& c, Connection::State s);
  // Marks the connection as waiting for its next request; false when the server is stopping.
  bool waitForRequest(Connection& c);
  bool isStopping();
  httpwire::ParserLimits limits(const TIdContext* ctx) const;
  void report(TIdContext* ctx, const Exception& e);
  void reportCurrent(TIdContext* ctx);
  void fire(const TIdServerThreadEvent& ev, TIdContext* ctx);
};

// --- activation ---

void TIdHTTPServer::Impl::open() {
  if (server.FBindings->Count() == 0)
    server.FBindings->Add()->SetPort(server.FDefaultPort);
  try {
    for (int i = 0; i < server.FBindings->Count(); ++i) {
      TIdSocketHandle* b = server.FBindings->Items(i);
      Listener& l = listeners.emplace_back(io);
      l.binding = b;
      error_code ec;
      asio::ip::address address;
      if (b->IP().empty())
        address = b->IPVersion() == Id_IPv6 ? asio::ip::address(asio::ip::address_v6::any())
                                            : asio::ip::address(asio::ip::address_v4::any());
      else
        address = asio::ip::make_address(b->IP(), ec);
      const tcp::endpoint ep(address, b->Port());
      if (!ec)
        l.acceptor.open(ep.protocol(), ec);
      if (!ec)
        l.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
      if (!ec && ep.protocol() == tcp::v6())
        l.acceptor.set_option(asio::ip::v6_only(true), ec);
      if (!ec)
        l.acceptor.bind(ep, ec);
      if (!ec)
        l.acceptor.listen(server.FListenQueue, ec);
      if (!ec)
        l.acceptor.non_blocking(true, ec);
      if (ec)
        throw EIdCouldNotBindSocket("Could not bind socket " + b->IP() + ":" + IntToStr(b->Port()) + ": " +
                                    ec.message());
      b->SetPort(l.acceptor.local_endpoint().port());
    }
    bool anyTLS = false;
    for (Listener& l : listeners)
      anyTLS |= l.tls = server.usesTLS(l.binding->Port());
    if (anyTLS) {
      server.FIOHandler->Init();
      sslContext = &server.FIOHandler->nativeContext();
    }
    stopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopEvent < 0)
      throw EIdSocketError("Could not create the stop event");
  } catch (...) {
    listeners.clear();
    sslContext = nullptr;
    throw;
  }
  {
    std::lock_guard lock(mutex);
    stopping = false;
    active = true;
  }
  for (Listener& l : listeners)
    l.thread = std::thread(&Impl::listen, this, std::ref(l));
}

void TIdHTTPServer::Impl::close() {
  {
    std::lock_guard lock(mutex);
    if (!active)
      return;
    stopping = true;
    workWaiting.notify_all();
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t w = ::write(stopEvent, &one, sizeof one);
  for (Listener& l : listeners)
    if (l.thread.joinable())
      l.thread.join();
  listeners.clear();

  std::unique_lock lock(mutex);
  // A connection waiting for a request stops reading: one it has already taken in, whose thread
  // may not have marked it active yet, still gets its whole answer, and a request not read yet
  // finds the connection closed. Only those still busy when the wait runs out are cut off.
  for (Connection& c : connections)
    if (c.socket.is_open() && c.state != Connection::State::Active)
      ::shutdown(c.socket.native_handle(), SHUT_RD);
  changed.wait_until(lock, Clock::now() + milliseconds(std::max(server.FTerminateWaitTime, 0)),
                     [this] { return connections.size() == pending.size() + size_t(waiting); });
  for (Connection& c : connections)
    if (c.socket.is_open())
      ::shutdown(c.socket.native_handle(), SHUT_RDWR);
  std::vector<std::thread> all;
  for (std::list<std::thread>* list : {&threads, &endedThreads})
    for (std::thread& t : *list)
      all.push_back(std::move(t));
  lock.unlock();
  for (std::thread& t : all)
    if (t.joinable())
      t.join();
  lock.lock();
  threads.clear();
  endedThreads.clear();
  connections.clear();
  pending.clear();
  waitingPerAddress.clear();
  waiting = 0;
  active = false;
  ::close(stopEvent);
  stopEvent = -1;
  sslContext = nullptr;
}

// --- listening ---

void TIdHTTPServer::Impl::listen(Listener& l) {
  // Takes every connection that waits, so that bursts do not overflow the listen queue.
  constexpr int kAcceptsPerWake = 64;
  for (;;) {
    pollfd fds[2] = {{l.acceptor.native_handle(), POLLIN, 0}, {stopEvent, POLLIN, 0}};
    const int r = ::poll(fds, 2, 1000);
    reap();
    if (isStopping())
      return;
    expireWaiting();
    for (int n = 0; r > 0 && (fds[0].revents & POLLIN) && n < kAcceptsPerWake; ++n) {
      tcp::socket socket(io);
      error_code ec;
      l.acceptor.accept(socket, ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again)
        break;
      if (ec == asio::error::connection_aborted)
        continue;
      if (ec) {
        if (server.FOnListenException) {
          try {
            server.FOnListenException(l.binding, EIdSocketError("Accept failed: " + ec.message()));
          } catch (...) {
            // The listener goes on whatever the handler does.
          }
        }
        // Out of descriptors or memory: give the system a moment instead of spinning.
        std::this_thread::sleep_for(milliseconds(100));
        break;
      }
      // An answer goes out in as few writes as it can; what is left of it must not wait for
      // the client's delayed acknowledgement of the part before.
      socket.set_option(tcp::no_delay(true), ec);
      admit(std::move(socket), l);
    }
  }
}

int TIdHTTPServer::Impl::perAddressLimit() const {
  if (server.FMaxConnectionsPerAddress > 0)
    return server.FMaxConnectionsPerAddress;
  return server.FMaxConnections > 0 ? std::max(1, server.FMaxConnections / 4)
                                    : kDefaultMaxConnectionsPerAddress;
}

void TIdHTTPServer::Impl::admit(tcp::socket socket, const Listener& l) {
  error_code ec;
  const tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec)
    return; // gone before we looked
  String address = addressText(peer);
  Connection* c = nullptr;
  std::list<std::thread>::iterator slot;
  {
    std::lock_guard lock(mutex);
    if (stopping)
      return;
    // A crowd behind one address (an office, a proxy) is served in turn: past its address's share
    // a connection waits, socket only, for a place of that address; the room is as large as the
    // share, and all rooms together hold no more than MaxConnections. Past those, and past
    // MaxConnections, a connection is refused.
    const int share = perAddressLimit();
    const auto held = servingPerAddress.find(address);
    const auto room = waitingPerAddress.find(address);
    const bool full = server.FMaxConnections > 0 && serving >= server.FMaxConnections;
    const bool pastShare =
        (held != servingPerAddress.end() && held->second >= share) || room != waitingPerAddress.end();
    const int waitLimit =
        server.FMaxConnections > 0 ? server.FMaxConnections : 4 * kDefaultMaxConnectionsPerAddress;
    const bool wait = !full && pastShare && waiting < waitLimit &&
                      (room == waitingPerAddress.end() || int(room->second.queue.size()) < share);
    const bool refuse = !wait && (full || pastShare);
    if (refuse && refusing >= kMaxRefusing)
      return; // the socket closes with its scope
    c = &connections.emplace_back(io);
    c->self = std::prev(connections.end());
    c->socket = std::move(socket);
    c->tls = l.tls;
    c->address = address;
    if (wait) {
      c->waiting = true;
      c->waitUntil = Clock::now() + milliseconds(std::max(server.FReadTimeout, 0));
      waitingPerAddress[address].queue.push_back(c);
      ++waiting;
      yieldPlace(address);
      return;
    }
    c->refused = refuse;
    if (refuse) {
      ++refusing;
    } else {
      ++serving;
      ++servingPerAddress[address];
    }
    if (handOff(c))
      return;
    slot = threads.emplace(threads.end());
  }
  startThread(slot, c);
}

void TIdHTTPServer::Impl::expireWaiting() {
  std::vector<std::pair<std::list<std::thread>::iterator, Connection*>> refused;
  std::vector<String> reports;
  {
    std::lock_guard lock(mutex);
    if (waiting == 0 || stopping)
      return;
    const Clock::time_point now = Clock::now();
    for (auto room = waitingPerAddress.begin(); room != waitingPerAddress.end();) {
      // Each waits as long as the others: the first in the queue is the first to run out.
      std::deque<Connection*>& queue = room->second.queue;
      while (!queue.empty() && queue.front()->waitUntil <= now && refusing < kMaxRefusing) {
        Connection* c = queue.front();
        queue.pop_front();
        --waiting;
        c->waiting = false;
        c->refused = true;
        ++refusing;
        if (!handOff(c))
          refused.emplace_back(threads.emplace(threads.end()), c);
        if (!room->second.reported) {
          room->second.reported = true;
          reports.push_back(room->first);
        }
      }
      room = queue.empty() ? waitingPerAddress.erase(room) : std::next(room);
    }
  }
  for (auto& [slot, c] : refused)
    startThread(slot, c);
  if (!server.FOnException)
    return;
  for (const String& address : reports) {
    try {
      server.FOnException(
          nullptr, EIdTooManyConnections("Connections from " + address + " waited " +
                                         IntToStr(std::max(server.FReadTimeout, 0)) + " ms for one of the " +
                                         IntToStr(perAddressLimit()) +
                                         " connections an address may hold at once and were answered 503; "
                                         "the next are not reported until none of that address waits."));
    } catch (...) {
      // The listener goes on whatever the handler does.
    }
  }
}

bool TIdHTTPServer::Impl::handOff(Connection* c) {
  if (idleThreads <= int(pending.size()))
    return false;
  pending.push_back(c);
  workWaiting.notify_one();
  return true;
}

void TIdHTTPServer::Impl::startThread(std::list<std::thread>::iterator slot, Connection* c) {
  // A thread starts outside the lock: the connection threads that end or take their next
  // connection meanwhile need it. Until the thread is in its slot only the listener threads and
  // close(), which waits for the listeners, touch the slot.
  std::thread t;
  try {
    t = std::thread(&Impl::work, this, slot, c);
  } catch (const std::system_error&) {
    std::lock_guard lock(mutex);
    threads.erase(slot);
    release(*c);
    return;
  }
  std::lock_guard lock(mutex);
  *slot = std::move(t);
}

void TIdHTTPServer::Impl::release(Connection& c) {
  if (c.refused) {
    --refusing;
  } else {
    --serving;
    auto count = servingPerAddress.find(c.address);
    if (count != servingPerAddress.end() && --count->second <= 0)
      servingPerAddress.erase(count);
    promote(c.address);
  }
  error_code ec;
  c.socket.close(ec);
  connections.erase(c.self);
  changed.notify_all();
}

void TIdHTTPServer::Impl::promote(const String& address) {
  const auto room = waitingPerAddress.find(address);
  if (room == waitingPerAddress.end())
    return;
  Connection* c = room->second.queue.front();
  room->second.queue.pop_front();
  if (room->second.queue.empty())
    waitingPerAddress.erase(room);
  --waiting;
  c->waiting = false;
  ++serving;
  ++servingPerAddress[address];
  // The thread that gave up the place takes the connection unless an idle one does first (see
  // work), so the connection is never left without a thread.
  pending.push_back(c);
  workWaiting.notify_one();
}

void TIdHTTPServer::Impl::yieldPlace(const String& address) {
  // Only a connection used before is ended: a client sends a request again that it sent on a
  // kept connection just as the server closed it, as it must on any kept connection. One not
  // used yet may have been opened for a request that is still on its way, which a browser then
  // fails instead of sending again, however long it kept the connection unused.
  for (Connection& k : connections) {
    if (k.waiting || k.refused || k.address != address)
      continue;
    Connection::State kept = Connection::State::Kept;
    if (k.state.compare_exchange_strong(kept, Connection::State::Yielded)) {
      // Its thread wakes to the end of the stream; a request already in the socket is still read.
      ::shutdown(k.socket.native_handle(), SHUT_RD);
      return;
    }
  }
}

bool TIdHTTPServer::Impl::keep(Connection& c) {
  std::lock_guard lock(mutex);
  if (waitingPerAddress.count(c.address) > 0)
    return false;
  c.state.store(Connection::State::Kept);
  return true;
}

bool TIdHTTPServer::Impl::unkeep(Connection& c) {
  const Connection::State s = c.state.load();
  if (s != Connection::State::Kept && s != Connection::State::Yielded)
    return false;
  return c.state.exchange(Connection::State::Idle) == Connection::State::Yielded;
}

bool TIdHTTPServer::Impl::othersWait(const Connection& c) {
  std::lock_guard lock(mutex);
  return waitingPerAddress.count(c.address) > 0;
}

void TIdHTTPServer::Impl::reap() {
  std::list<std::thread> done;
  int quiet;
  {
    std::lock_guard lock(mutex);
    done.swap(endedThreads);
    quiet = idleEnded;
    idleEnded = 0;
  }
  for (std::thread& t : done)
    if (t.joinable())
      t.join();
  // A thread that found no work for its idle time ends when the load has gone. Once it is joined
  // its cache of freed blocks is back in the heap: what the busy time left unused goes back to the
  // system, instead of staying resident for the next peak.
  if (quiet > 0)
    plat::ReleaseFreeHeap();
}

void TIdHTTPServer::Impl::work(std::list<std::thread>::iterator self, Connection* first) {
  // Threads kept waiting for connections, and for how long.
  constexpr int kMaxIdleThreads = 32;
  constexpr auto kIdleTime = std::chrono::seconds(10);
  Connection* c = first;
  bool idle = false;
  for (;;) {
    run(*c);
    std::unique_lock lock(mutex);
    if (stopping || idleThreads >= kMaxIdleThreads)
      break;
    ++idleThreads;
    workWaiting.wait_for(lock, kIdleTime, [this] { return stopping || !pending.empty(); });
    --idleThreads;
    if (pending.empty()) {
      idle = !stopping;
      break;
    }
    c = pending.front();
    pending.pop_front();
  }
  std::lock_guard lock(mutex);
  endedThreads.splice(endedThreads.end(), threads, self);
  if (idle)
    ++idleEnded;
}

bool TIdHTTPServer::Impl::waitForRequest(Connection& c) {
  // The mark first, then the check; close() sets the flag first, then looks at the marks. Both in
  // one total order (sequentially consistent), so at least one side sees the other: close()
  // sees the connection waiting and stops its reading, or the connection sees the server
  // stopping.
  c.state.store(Connection::State::Idle);
  return !stopping.load();
}

bool TIdHTTPServer::Impl::isStopping() {
  return stopping.load();
}

void TIdHTTPServer::Impl::setState(Connection& c, Connection::State s) {
  c.state.store(s);
}

// --- one connection ---

void TIdHTTPServer::Impl::run(Connection& c) {
  try {
    if (c.refused)
      refuse(c);
    else
      serve(c);
  } catch (...) {
    // Nothing may leave a connection thread; what was worth reporting has been.
  }
  std::lock_guard lock(mutex);
  release(c);
}

httpwire::ParserLimits TIdHTTPServer::Impl::limits(const TIdContext* ctx) const {
  return {size_t(std::max(ctx ? ctx->MaxLineLength() : TIdContext::kDefaultMaxLineLength, 1)),
          uint32_t(std::max(server.FMaxHeaderSize, 1)),
          uint64_t(std::max<int64_t>(server.FMaxContentLength, 0)),
          uint64_t(std::max<int64_t>(server.FMaxPlainContentLength, 0))};
}

void TIdHTTPServer::Impl::limitRate(TimedSocket& timer) const {
  timer.limitRate(milliseconds(std::max(server.FDataRateGrace, 0)),
                  uint64_t(std::max<int64_t>(server.FMinDataRate, 0)));
}

void TIdHTTPServer::Impl::report(TIdContext* ctx, const Exception& e) {
  if (!server.FOnException || dynamic_cast<const EAbort*>(&e))
    return;
  try {
    server.FOnException(ctx, e);
  } catch (...) {
    // A failing exception handler cannot be reported to itself.
  }
}

void TIdHTTPServer::Impl::reportCurrent(TIdContext* ctx) {
  try {
    throw;
  } catch (const Exception& e) {
    report(ctx, e);
  } catch (...) {
    report(ctx, Exception(DescribeException(std::current_exception()).Message));
  }
}

void TIdHTTPServer::Impl::fire(const TIdServerThreadEvent& ev, TIdContext* ctx) {
  if (ev)
    ev(ctx);
}

void TIdHTTPServer::Impl::serve(Connection& c) {
  error_code localError, peerError;
  const tcp::endpoint local = c.socket.local_endpoint(localError), peer = c.socket.remote_endpoint(peerError);
  if (localError || peerError)
    return; // gone before we looked
  TIdSocketHandle* binding = NewObject<TIdSocketHandle>();
  binding->SetHandle(c.socket.native_handle());
  binding->SetIP(addressText(local));
  binding->SetPort(local.port());
  binding->SetIPVersion(local.protocol() == tcp::v6() ? Id_IPv6 : Id_IPv4);
  binding->SetPeerIP(addressText(peer));
  binding->SetPeerPort(peer.port());

  TIdContext* ctx = nullptr;
  try {
    ctx = CreateContext(server.FContextClass, binding, c.tls);
  } catch (...) {
    reportCurrent(nullptr);
    return;
  }
  struct ContextGuard {
    TIdContext* ctx;
    ~ContextGuard() { ctx->Free(); }
  } guard{ctx};

  try {
    fire(server.FOnContextCreated, ctx);
  } catch (...) {
    reportCurrent(ctx);
    return;
  }
  TimedSocket timer(c.socket);
  if (!c.tls) {
    converse(c, timer, timer, ctx);
    return;
  }
  asio::ssl::stream<TimedSocket&> tls(timer, *sslContext);
  if (!handshake(tls, timer, ctx))
    return;
  converse(c, tls, timer, ctx);
  error_code ec;
  timer.expiresAfter(kTlsShutdownTime);
  tls.shutdown(ec);
}

template <class Stream>
bool TIdHTTPServer::Impl::handshake(Stream& stream, TimedSocket& timer, TIdContext* ctx) {
  error_code ec;
  timer.expiresAfter(milliseconds(server.FRequestTimeout));
  stream.handshake(asio::ssl::stream_base::server, ec);
  if (!ec)
    return true;
  if (ctx && !isConnectionGone(ec) && ec != asio::error::timed_out && !isStopping())
    report(ctx, EIdOSSLError("TLS handshake failed: " + ec.message()));
  return false;
}

template <class Stream>
void TIdHTTPServer::Impl::converse(Connection& c, Stream& stream, TimedSocket& timer, TIdContext* ctx) {
  try {
    fire(server.FOnConnect, ctx);
    boost::beast::flat_buffer buffer;
    bool first = true;
    for (;;) {
      if (!waitForRequest(c))
        break;
      RequestParser parser(limits(ctx));
      const bool pipelined = buffer.size() > 0;
      const bool kept = !pipelined && !first;
      first = false;
      if (kept && !keep(c))
        break;
      if (pipelined) {
        timer.expiresAfter(milliseconds(server.FRequestTimeout));
      } else {
        timer.expiresAfter(milliseconds(server.FReadTimeout));
        timer.expiresAfterFirstByte(milliseconds(server.FRequestTimeout));
      }
      error_code ec;
      // On a kept connection the next request is seldom there yet: wait for it instead of trying
      // a read that fails first. Over TLS the stream may hold bytes already, so it reads first,
      // and stays kept while it reads the head.
      if constexpr (std::is_same_v<Stream, TimedSocket>) {
        if (kept) {
          timer.waitReadable(ec);
          if (unkeep(c))
            c.lastAnswer = true;
        }
      }
      size_t headerBytes = 0;
      if (!ec)
        headerBytes = http::read_header(stream, buffer, parser, ec);
      if (kept && unkeep(c))
        c.lastAnswer = true;
      if (!ec) {
        setState(c, Connection::State::Active);
        if (parser.expectsContinue() && !parser.is_done()) {
          timer.expiresOnSilence(milliseconds(server.FWriteTimeout));
          static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
          asio::write(stream, asio::buffer(kContinue, sizeof kContinue - 1), ec);
        }
        if (!ec && !parser.is_done()) {
          timer.expiresOnSilence(milliseconds(server.FReadTimeout));
          limitRate(timer);
          http::read(stream, buffer, parser, ec);
        }
      }
      if (ec) {
        if (const int status = statusForReadError(ec, pipelined || timer.receivedSinceArm(), parser)) {
          writeBare(stream, timer, status);
          lingerClose(c, timer);
        }
        break;
      }
      if (!answer(c, stream, timer, ctx, parser, headerBytes))
        break;
    }
  } catch (...) {
    reportCurrent(ctx);
  }
  try {
    fire(server.FOnDisconnect, ctx);
  } catch (...) {
    reportCurrent(ctx);
  }
}

template <class Stream>
bool TIdHTTPServer::Impl::answer(Connection& c, Stream& stream, TimedSocket& timer, TIdContext* ctx,
                                 RequestParser& parser, size_t headerBytes) {
  TIdHTTPRequestInfo* req = NewObject<TIdHTTPRequestInfo>();
  TIdHTTPResponseInfo* resp = NewObject<TIdHTTPResponseInfo>();
  struct InfoGuard {
    TIdHTTPRequestInfo* req;
    TIdHTTPResponseInfo* resp;
    ~InfoGuard() {
      resp->Free();
      req->Free();
    }
  } guard{req, resp};

  try {
    req->Build(parser.method(), parser.target(), parser.versionText(), parser.fields(), parser.takeBody());
  } catch (const EIdHTTPBadRequest&) {
    writeBare(stream, timer, 400);
    lingerClose(c, timer);
    return false;
  }
  req->SetRawHeaderLength(int64_t(headerBytes));
  req->SetRemoteIP(ctx->Binding()->PeerIP());
  req->SetRemotePort(ctx->Binding()->PeerPort());
  req->SetIsTLS(c.tls);
  req->SetContext(ctx);
  resp->SetServerSoftware(server.FServerSoftware);

  const THTTPCommandType type = req->CommandType();
  const TIdHTTPCommandEvent& handler =
      type == hcGET || type == hcPOST || type == hcHEAD ? server.FOnCommandGet : server.FOnCommandOther;
  try {
    if (handler)
      handler(ctx, req, resp);
    else
      resp->SetResponseNo(501);
  } catch (...) {
    reportCurrent(ctx);
    writeBare(stream, timer, 500);
    return false;
  }

  const bool tooOld = server.FMaxConnectionAge > 0 &&
                      CurrentIntervalClock().Now() >= c.created + uint64_t(server.FMaxConnectionAge);
  // A place that others of its address wait for goes to them after this answer.
  const bool keepAlive = server.FKeepAlive && req->KeepAliveRequested() && !resp->CloseConnection() &&
                         !tooOld && !isStopping() && !c.lastAnswer && !othersWait(c);
  const String connection = !keepAlive ? "close" : req->Version() == "HTTP/1.0" ? "keep-alive" : "";
  const bool written = writeResponse(stream, timer, resp, type == hcHEAD, connection, ctx);
  return written && keepAlive;
}

template <class Stream>
bool TIdHTTPServer::Impl::writeResponse(Stream& stream, TimedSocket& timer, TIdHTTPResponseInfo* resp,
                                        bool isHead, const String& connection, TIdContext* ctx) {
  const bool withBody = resp->statusAllowsBody();
  TStream* content = withBody ? resp->ContentStream() : nullptr;
  String text = withBody && !content ? resp->encodedContentText() : String();
  int64_t length = -1;
  if (withBody)
    length = isHead && resp->ContentLength() >= 0 ? resp->ContentLength()
             : content                            ? content->Size()
                                                  : int64_t(text.size());
  const String head = resp->headerText(length, connection, unixNow());

  // The head goes out in one write with the body, or with its first piece: a head written on
  // its own is a small segment, and a client that delays its acknowledgement would hold the
  // rest back (over TLS every write is a record of its own, so the two share one buffer).
  error_code ec;
  timer.expiresOnSilence(milliseconds(server.FWriteTimeout));
  limitRate(timer);
  if (isHead || !content) {
    if (isHead || text.size() > kStreamChunk) {
      const std::array<asio::const_buffer, 2> parts{asio::buffer(head),
                                                    isHead ? asio::const_buffer() : asio::buffer(text)};
      asio::write(stream, parts, ec);
    } else {
      asio::write(stream, asio::buffer(head + text), ec);
    }
    return !ec;
  }
  try {
    // A body that lies in a file goes from the file to the socket in the kernel, behind the head,
    // on a connection without TLS (whose records are made here).
    if constexpr (std::is_same_v<Stream, TimedSocket>) {
      int file = -1;
      int64_t offset = 0;
      if (const auto* body = dynamic_cast<const TIdFileBody*>(content)) {
        file = body->FileHandle();
        offset = body->FileOffset();
      } else if (const auto* plain = dynamic_cast<const TFileStream*>(content)) {
        file = plain->Handle();
      }
      if (file >= 0 && length > 0)
        return stream.sendHeadAndFile(head, file, offset, length, ec);
    }
    content->SetPosition(0);
    std::vector<char> chunk(head.begin(), head.end());
    chunk.resize(head.size() + kStreamChunk);
    size_t offset = head.size();
    int64_t left = length;
    while (!ec && (left > 0 || offset > 0)) {
      const int64_t n =
          left > 0 ? content->Read(chunk.data() + offset, std::min<int64_t>(left, int64_t(kStreamChunk))) : 0;
      if (left > 0 && n <= 0) {
        if (offset > 0) // the head still goes out, so the client learns of the failure
          asio::write(stream, asio::buffer(chunk.data(), offset), ec);
        return false; // the stream ended early: the announced length cannot be kept
      }
      asio::write(stream, asio::buffer(chunk.data(), offset + size_t(n)), ec);
      left -= n;
      offset = 0;
    }
  } catch (...) {
    reportCurrent(ctx);
    return false;
  }
  return !ec;
}

template <class Stream> void TIdHTTPServer::Impl::writeBare(Stream& stream, TimedSocket& timer, int status) {
  TAutoFree<TIdHTTPResponseInfo> resp(NewObject<TIdHTTPResponseInfo>());
  resp->SetResponseNo(status);
  resp->SetServerSoftware(server.FServerSoftware);
  const String head = resp->headerText(0, "close", unixNow());
  error_code ec;
  timer.expiresOnSilence(milliseconds(server.FWriteTimeout));
  asio::write(stream, asio::buffer(head), ec);
}

void TIdHTTPServer::Impl::lingerClose(Connection& c, TimedSocket& timer) {
  error_code ec;
  c.socket.shutdown(tcp::socket::shutdown_send, ec);
  timer.expiresAfter(kLingerTime);
  char sink[4096];
  size_t total = 0;
  while (!ec && total < kLingerBytes)
    total += timer.read_some(asio::buffer(sink), ec);
}

void TIdHTTPServer::Impl::refuse(Connection& c) {
  TimedSocket timer(c.socket);
  RequestParser parser(limits(nullptr));
  boost::beast::flat_buffer buffer;
  error_code ec;
  auto readAndRefuse = [&](auto& stream) {
    timer.expiresAfter(milliseconds(server.FRequestTimeout));
    http::read_header(stream, buffer, parser, ec);
    if (!isConnectionGone(ec))
      writeBare(stream, timer, 503);
  };
  if (!c.tls) {
    readAndRefuse(timer);
  } else {
    asio::ssl::stream<TimedSocket&> tls(timer, *sslContext);
    if (!handshake(tls, timer, nullptr))
      return;
    readAndRefuse(tls);
  }
  lingerClose(c, timer);
}

// --- the component ---

void TIdHTTPServer::Create(TComponent* AOwner) {
  inherited::Create(AOwner);
  FImpl = std::make_unique<Impl>(*this);
  FBindings = NewObject<TIdSocketHandles>();
  FContextClass = TIdContext::StaticClass();
}

TIdHTTPServer::TIdHTTPServer() = default;
TIdHTTPServer::~TIdHTTPServer() = default;

void TIdHTTPServer::Destroy() {
  if (FImpl)
    FImpl->close();
  FreeAndNil(FBindings);
  inherited::Destroy();
}

void TIdHTTPServer::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FIOHandler) {
    FImpl->close(); // its connections use the handler's TLS context
    FIOHandler = nullptr;
  }
}

bool TIdHTTPServer::Active() const {
  std::lock_guard lock(FImpl->mutex);
  return FImpl->active;
}

void TIdHTTPServer::SetActive(bool Value) {
  if (Value == Active())
    return;
  if (Value)
    FImpl->open();
  else
    FImpl->close();
}

int TIdHTTPServer::connectionCount() const {
  std::lock_guard lock(FImpl->mutex);
  return FImpl->serving;
}

void TIdHTTPServer::SetContextClass(TClass Value) {
  if (!Value || !Value->InheritsFrom(TIdContext::StaticClass()))
    throw EInvalidCast("Invalid class typecast");
  FContextClass = Value;
}

void TIdHTTPServer::SetIOHandler(TIdServerIOHandlerSSLOpenSSL* Value) {
  if (Value == FIOHandler)
    return;
  if (FIOHandler)
    FIOHandler->RemoveFreeNotification(this);
  FIOHandler = Value;
  if (Value)
    Value->FreeNotification(this);
}

bool TIdHTTPServer::usesTLS(uint16_t APort) const {
  if (!FIOHandler)
    return false;
  bool useSSL = true;
  if (FOnQuerySSLPort)
    FOnQuerySSLPort(APort, useSSL);
  return useSSL;
}

} // namespace plat
