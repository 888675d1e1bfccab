#pragma once
// A small blocking HTTP client for the server tests: it talks to 127.0.0.1 only, over plain TCP
// or TLS, and every step has a time limit, so a server that misbehaves fails a test instead of
// hanging it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace httptest {

struct Response {
  int status = 0;
  std::string statusLine;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (letter case ignored), or empty.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

class TestClient {
public:
  static constexpr int kTimeoutMs = 20000;

  // Connects to 127.0.0.1:port. With tls, negotiates TLS with no certificate check; maxTlsVersion
  // (an OpenSSL version number, 0 for none) caps the version the client offers. Without
  // noDelay the socket keeps the kernel's defaults: Nagle's algorithm and delayed
  // acknowledgements, as browsers and load tools may have them.
  explicit TestClient(uint16_t port, bool tls = false, int maxTlsVersion = 0, bool noDelay = true);
  // Connects over TLS with this client certificate and key (empty: none), no server check.
  TestClient(uint16_t port, const std::string& certFile, const std::string& keyFile, int maxTlsVersion = 0);
  // Takes over a connected plain TCP socket (-1: none); the time limits are the caller's.
  explicit TestClient(int connectedSocket);
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool connected() const { return FConnected; }
  int socket() const { return FSocket; }
  // "TLSv1.2", "TLSv1.3"; empty without TLS.
  std::string tlsVersion() const;
  // Whether the server asked for a client certificate, naming the authorities it takes.
  bool certificateAsked() const;

  bool send(const std::string& bytes);
  // Reads one response; its body by Content-Length, none for a HEAD request, 1xx, 204 and
  // 304, else up to the end of the connection. Nothing when the connection ends first.
  std::optional<Response> readResponse(bool forHead = false);
  // Sends a simple request and reads its answer.
  std::optional<Response> request(const std::string& method, const std::string& target,
                                  const std::string& extraHeaders = "", const std::string& body = "");
  // Whether the server closes the connection (end of stream or reset) within timeoutMs; bytes
  // still sent by the server are read and dropped.
  bool closedByServer(int timeoutMs = kTimeoutMs);
  // Every byte the server sent on this connection so far, read or not yet.
  size_t bytesReceived() const { return FReceived; }
  // Closes with a reset instead of an orderly end.
  void reset();

private:
  void connectTo(uint16_t port, bool tls, int maxTlsVersion, bool noDelay, const std::string& certFile,
                 const std::string& keyFile);
  int readSome(char* buf, int size);
  bool fill();

  int FSocket = -1;
  void* FCtx = nullptr;
  void* FSsl = nullptr;
  bool FConnected = false;
  std::string FBuffer;
  size_t FReceived = 0;
};

// Decodes a gzip or zlib-wrapped body; nothing when it is not one.
std::optional<std::string> inflateBody(const std::string& data, bool gzip);

} // namespace httptest
