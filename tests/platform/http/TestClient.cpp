/*
 * Implements TestClient. connectTo opens a blocking loopback socket with send and receive time
 * limits and, for TLS, an OpenSSL client that checks no certificate. Every read goes through
 * readSome and fill into FBuffer. readResponse cuts one response at a time from FBuffer, so bytes
 * of a later response stay buffered for the next call. A failed step in connectTo returns early
 * with FConnected false, and the destructor frees whatever was made. inflateBody decodes
 * compressed bodies with zlib.
 */
#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace httptest {

// Searches in arrival order, so the first of any repeated headers wins.
std::string Response::header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0)
      return v;
  return {};
}

bool Response::hasHeader(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
      return true;
  return false;
}

TestClient::TestClient(uint16_t port, bool tls, int maxTlsVersion, bool noDelay) {
  connectTo(port, tls, maxTlsVersion, noDelay, "", "");
}

TestClient::TestClient(uint16_t port, const std::string& certFile, const std::string& keyFile,
                       int maxTlsVersion) {
  connectTo(port, true, maxTlsVersion, true, certFile, keyFile);
}

void TestClient::connectTo(uint16_t port, bool tls, int maxTlsVersion, bool noDelay,
                           const std::string& certFile, const std::string& keyFile) {
  FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FSocket < 0)
    return;
  // Whole seconds of kTimeoutMs: 20000 gives 20 s with 0 microseconds, and any remainder under a
  // second is dropped.
  timeval tv{kTimeoutMs / 1000, 0};
  setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int one = 1;
  if (noDelay)
    setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Every early return leaves FConnected false, which tests read through connected().
  if (::connect(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return;
  if (tls) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    // Stored before any later step can fail, so the destructor frees the context on every early
    // return.
    FCtx = ctx;
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    // 0 leaves OpenSSL's own highest version in place.
    if (maxTlsVersion)
      SSL_CTX_set_max_proto_version(ctx, maxTlsVersion);
    // The key is loaded only when a certificate is given; a failed load leaves the client
    // unconnected, with no handshake.
    if (!certFile.empty() && (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
                              SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1))
      return;
    SSL* ssl = SSL_new(ctx);
    FSsl = ssl;
    SSL_set_fd(ssl, FSocket);
    // A blocking handshake; the socket time limits turn a silent server into a failure instead of
    // a hang.
    if (SSL_connect(ssl) != 1)
      return;
  }
  FConnected = true;
}

// A socket of -1 gives an unconnected client; no time limits are set here.
TestClient::TestClient(int connectedSocket) : FSocket(connectedSocket), FConnected(connectedSocket >= 0) {}

// Frees in reverse order of creation: the connection, then the context, then the socket.
TestClient::~TestClient() {
  if (FSsl)
    SSL_free(static_cast<SSL*>(FSsl));
  if (FCtx)
    SSL_CTX_free(static_cast<SSL_CTX*>(FCtx));
  if (FSocket >= 0)
    ::close(FSocket);
}

std::string TestClient::tlsVersion() const {
  return FSsl ? SSL_get_version(static_cast<SSL*>(FSsl)) : "";
}

bool TestClient::certificateAsked() const {
  if (!FSsl)
    return false;
  // The authority names the server sent with its certificate request; null or empty means it asked
  // for none.
  STACK_OF(X509_NAME)* authorities = SSL_get_client_CA_list(static_cast<SSL*>(FSsl));
  return authorities && sk_X509_NAME_num(authorities) > 0;
}

bool TestClient::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Loops because one write may take fewer bytes than offered; MSG_NOSIGNAL makes a closed peer
    // return an error instead of raising SIGPIPE.
    const int n = FSsl ? SSL_write(static_cast<SSL*>(FSsl), bytes.data() + done, int(bytes.size() - done))
                       : int(::send(FSocket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

int TestClient::readSome(char* buf, int size) {
  if (FSsl)
    return SSL_read(static_cast<SSL*>(FSsl), buf, size);
  return int(::recv(FSocket, buf, size_t(size), 0));
}

// Each read is counted in FReceived as well as buffered, so bytesReceived includes bytes not yet
// parsed.
bool TestClient::fill() {
  char buf[16384];
  const int n = readSome(buf, sizeof buf);
  if (n <= 0)
    return false;
  FBuffer.append(buf, size_t(n));
  FReceived += size_t(n);
  return true;
}

std::optional<Response> TestClient::readResponse(bool forHead) {
  size_t end;
  // Reads until the blank line that ends the head; the connection ending first gives nothing.
  while ((end = FBuffer.find("\r\n\r\n")) == std::string::npos)
    if (!fill())
      return std::nullopt;
  Response r;
  // head keeps the last header's CRLF so every header line below ends with one, and FBuffer also
  // drops the four-byte terminator.
  const std::string head = FBuffer.substr(0, end + 2);
  FBuffer.erase(0, end + 4);
  size_t lineEnd = head.find("\r\n");
  r.statusLine = head.substr(0, lineEnd);
  // The status line must reach the code: "HTTP/1.1 200" is 12 characters, and the code is
  // characters 9 to 11.
  if (r.statusLine.size() < 12)
    return std::nullopt;
  r.status = std::atoi(r.statusLine.substr(9, 3).c_str());
  // Each line is split at its first colon, so a value keeps any later colons; leading spaces of
  // the value are dropped.
  for (size_t pos = lineEnd + 2; pos < head.size();) {
    const size_t e = head.find("\r\n", pos);
    const std::string line = head.substr(pos, e - pos);
    pos = e + 2;
    const size_t colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    r.headers.emplace_back(line.substr(0, colon), value);
  }
  // These responses carry no body, so nothing more is read even when a Content-Length is present.
  if (forHead || (r.status >= 100 && r.status < 200) || r.status == 204 || r.status == 304)
    return r;
  if (r.hasHeader("Content-Length")) {
    const size_t length = std::stoul(r.header("Content-Length"));
    while (FBuffer.size() < length)
      if (!fill())
        return std::nullopt;
    r.body = FBuffer.substr(0, length);
    FBuffer.erase(0, length);
  } else {
    // Without a length, the body runs until the connection ends or a read fails or times out.
    while (fill()) {
    }
    r.body.swap(FBuffer);
  }
  return r;
}

std::optional<Response> TestClient::request(const std::string& method, const std::string& target,
                                            const std::string& extraHeaders, const std::string& body) {
  // extraHeaders must end each of its lines with CRLF; Content-Length is added only for a
  // non-empty body.
  std::string req = method + " " + target + " HTTP/1.1\r\nHost: test\r\n" + extraHeaders;
  if (!body.empty())
    req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  req += "\r\n" + body;
  if (!send(req))
    return std::nullopt;
  // A HEAD answer has no body, so readResponse must not wait for one.
  return readResponse(method == "HEAD");
}

bool TestClient::closedByServer(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Discards buffered bytes so they cannot be read later.
  FBuffer.clear();
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{FSocket, POLLIN, 0};
    // Polls in 100 ms steps so the deadline is checked between them.
    if (::poll(&p, 1, 100) == 0)
      continue;
    char buf[4096];
    const int n = readSome(buf, sizeof buf);
    // 0 is an orderly end and a negative value is a reset or error; both count as closed.
    if (n <= 0)
      return true;
  }
  return false;
}

void TestClient::reset() {
  // Lingering with a zero timeout makes close send a reset instead of an orderly end.
  linger l{1, 0};
  setsockopt(FSocket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(FSocket);
  FSocket = -1;
  // The SSL object is freed without sending a closing alert; the context stays until the
  // destructor.
  if (FSsl) {
    SSL_free(static_cast<SSL*>(FSsl));
    FSsl = nullptr;
  }
}

std::optional<std::string> inflateBody(const std::string& data, bool gzip) {
  z_stream z{};
  // Window bits of 15 read the zlib format; adding 16 selects gzip instead.
  if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK)
    return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  std::string out;
  char buf[16384];
  int r;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  } while (r == Z_OK);
  inflateEnd(&z);
  // Any other end, such as corrupt data or input that runs out before the stream ends, gives
  // nothing.
  if (r != Z_STREAM_END)
    return std::nullopt;
  return out;
}

} // namespace httptest
