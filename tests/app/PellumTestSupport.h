#pragma once
// The real pellum for end-to-end tests: started from a copy of itself in a temporary folder of
// its own on a free port of the loopback address, ended (and waited for) when the object goes.
#include "platform/http/TestClient.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace pellumtest {

// One line of the kernel's TCP tables (/proc/net/tcp and tcp6): addresses as "HEX:PORT", state
// as two hex digits, queues as "TX:RX".
struct TcpEntry {
  std::string local, remote, state, queues;
};
std::vector<TcpEntry> TcpTable();

class Pellum {
public:
  explicit Pellum(std::vector<std::string> Arguments);
  ~Pellum();
  Pellum(const Pellum&) = delete;
  Pellum& operator=(const Pellum&) = delete;

  bool ready() const { return FReady; }
  uint16_t port() const { return FPort; }
  // The program's folder, with a trailing "/".
  std::string folder() const { return FFolder + "/"; }
  std::optional<httptest::Response> get(const std::string& Target, const std::string& Headers = "");
  // Waits for the process to end by itself; its exit status, or -1.
  int waitExit(std::chrono::seconds Limit);
  void signal(int Signal) const;

private:
  bool start();
  void stop();

  std::vector<std::string> FArguments;
  std::string FFolder;
  pid_t FPid = -1;
  uint16_t FPort = 0;
  bool FReady = false;
};

// The session ids a node command ("all_sessions", "freed_sessions") answers ("a;b;" or "a;b");
// none when it does not answer.
std::set<std::string> SessionList(Pellum& Node, const std::string& Command);

// Polls Done every Poll until it holds or Limit has passed; its last answer.
template <class F>
bool WaitFor(F&& Done, std::chrono::milliseconds Limit, std::chrono::milliseconds Poll = std::chrono::milliseconds(20)) {
  const auto end = std::chrono::steady_clock::now() + Limit;
  while (!Done()) {
    if (std::chrono::steady_clock::now() >= end)
      return Done();
    std::this_thread::sleep_for(Poll);
  }
  return true;
}

} // namespace pellumtest
