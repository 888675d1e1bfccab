#pragma once
// A server on 127.0.0.1 with a port the system picks, whose events go to test code, with TLS on
// the tests' own certificate when asked.
#include "platform/http/HTTPServer.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace httptest {

// Receives the server's events (which want an object of the family) and hands them to
// replaceable functions.
class EventSink : public plat::TObject {
public:
  void Create() {}

  using Command =
      std::function<void(plat::TIdContext*, plat::TIdHTTPRequestInfo*, plat::TIdHTTPResponseInfo*)>;
  Command onGet;
  Command onOther;
  std::function<void(plat::TIdContext*)> onContextCreated;

  std::atomic<int> connects{0};
  std::atomic<int> disconnects{0};
  std::mutex mutex;
  std::vector<std::string> exceptions; // class name and message, guarded by mutex

  void CommandGet(plat::TIdContext* c, plat::TIdHTTPRequestInfo* rq, plat::TIdHTTPResponseInfo* rs) {
    if (onGet)
      onGet(c, rq, rs);
  }
  void CommandOther(plat::TIdContext* c, plat::TIdHTTPRequestInfo* rq, plat::TIdHTTPResponseInfo* rs) {
    if (onOther)
      onOther(c, rq, rs);
  }
  void ContextCreated(plat::TIdContext* c) {
    if (onContextCreated)
      onContextCreated(c);
  }
  void Connect(plat::TIdContext*) { ++connects; }
  void Disconnect(plat::TIdContext*) { ++disconnects; }
  void Failed(plat::TIdContext*, const plat::Exception& e) {
    std::lock_guard lock(mutex);
    exceptions.push_back(std::string(e.ClassName()) + ": " + e.Message);
  }
  std::vector<std::string> takeExceptions() {
    std::lock_guard lock(mutex);
    return std::move(exceptions);
  }
};

class ServerFixture {
public:
  // A plain server, not yet active, keep-alive on, bound to 127.0.0.1:0, every event wired.
  ServerFixture();
  ~ServerFixture();

  plat::TIdHTTPServer* server() { return FServer; }
  EventSink& sink() { return *FSink; }
  // Activates and answers the port the system chose for the first binding.
  uint16_t start();
  uint16_t port() const;

  // Gives the server a TLS handler with the test certificate and the given settings.
  plat::TIdServerIOHandlerSSLOpenSSL* enableTLS(plat::TIdSSLVersion method);

private:
  plat::TIdHTTPServer* FServer = nullptr;
  plat::TIdServerIOHandlerSSLOpenSSL* FTLS = nullptr;
  EventSink* FSink = nullptr;
};

} // namespace httptest
