#pragma once
// The HTTP(S) server: listens on its bindings, gives every accepted connection a thread of its
// own and a context, reads requests, hands them to the command events and writes the answers,
// with keep-alive. GET, POST and HEAD go to OnCommandGet, every other method to OnCommandOther.
// Clients that are slow, idle, malformed or too many are answered or cut without harm to the
// others; a client that goes away is a normal end of its connection, not an error.
#include "platform/http/Context.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/http/SSLOpenSSL.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/Event.h"

#include <memory>

namespace plat {

using TIdHTTPCommandEvent =
    TEvent<void(TIdContext* AContext, TIdHTTPRequestInfo* ARequestInfo, TIdHTTPResponseInfo* AResponseInfo)>;
using TIdServerThreadEvent = TEvent<void(TIdContext* AContext)>;
using TIdServerThreadExceptionEvent = TEvent<void(TIdContext* AContext, const Exception& AException)>;
using TIdListenExceptionEvent = TEvent<void(TIdSocketHandle* ABinding, const Exception& AException)>;
using TIdHTTPQuerySSLPortEvent = TEvent<void(uint16_t APort, bool& VUseSSL)>;

class TIdHTTPServer : public TComponent {
  PLAT_CLASS(TIdHTTPServer, TComponent)
public:
  TIdHTTPServer(); // out of line, where Impl is complete
  void Create(TComponent* AOwner) override;

  // Activating binds every binding (one on DefaultPort for every IPv4 address when there is
  // none), builds the TLS context when a port speaks TLS and starts one listener thread per
  // binding; EIdCouldNotBindSocket or EIdOSSLError when that fails, with nothing left open.
  // Deactivating stops listening, stops reading on the idle connections (a request already
  // taken in is still answered in full; one not read finds its connection closed), waits up to
  // TerminateWaitTime ms for the connections to finish their answers, closes every connection
  // and joins every thread (a handler that never returns holds the deactivation with it).
  bool Active() const;
  void SetActive(bool Value);

  // Owned. A binding bound to port 0 gets the port the system chose.
  TIdSocketHandles* Bindings() const { return FBindings; }
  void SetBindings(TIdSocketHandles* Value) { FBindings->Assign(Value); }
  uint16_t DefaultPort() const { return FDefaultPort; }
  void SetDefaultPort(uint16_t Value) { FDefaultPort = Value; }
  int ListenQueue() const { return FListenQueue; }
  void SetListenQueue(int Value) { FListenQueue = Value; }
  // 0: no limit. Past it a new connection gets 503 and is closed.
  int MaxConnections() const { return FMaxConnections; }
  void SetMaxConnections(int Value) { FMaxConnections = Value; }
  // The connections one remote address may have served at a time (its share). Past it a
  // connection waits, without a thread, for a place of its address, in the order they came, up
  // to ReadTimeout; then it gets 503, and OnException hears of it once for the address until
  // none of it waits. While some wait, the address's connections close after their answer, and
  // kept ones that are between requests close at once. An address may have as many waiting as
  // its share, all addresses together MaxConnections (4 * kDefaultMaxConnectionsPerAddress
  // without a connection limit); past that a connection is refused as past MaxConnections.
  // 0: a quarter of MaxConnections (at least 1), or kDefaultMaxConnectionsPerAddress without
  // a connection limit.
  int maxConnectionsPerAddress() const { return FMaxConnectionsPerAddress; }
  void setMaxConnectionsPerAddress(int Value) { FMaxConnectionsPerAddress = Value; }
  // Off: every connection closes after its first answer.
  bool KeepAlive() const { return FKeepAlive; }
  void SetKeepAlive(bool Value) { FKeepAlive = Value; }
  // The Server header of every answer; empty leaves it out.
  const String& ServerSoftware() const { return FServerSoftware; }
  void SetServerSoftware(const String& Value) { FServerSoftware = Value; }
  int TerminateWaitTime() const { return FTerminateWaitTime; }
  void SetTerminateWaitTime(int Value) { FTerminateWaitTime = Value; }
  // The longest wait, in ms, for data from a client: for its next request on a kept
  // connection, and between the pieces of a body.
  int ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(int Value) { FReadTimeout = Value; }
  // The class of the connection contexts: TIdContext or a subclass (EInvalidCast otherwise).
  TClass ContextClass() const { return FContextClass; }
  void SetContextClass(TClass Value);
  // The TLS handler (not owned; cleared when it is freed). Without one every port is plain.
  TIdServerIOHandlerSSLOpenSSL* IOHandler() const { return FIOHandler; }
  void SetIOHandler(TIdServerIOHandlerSSLOpenSSL* Value);

  // Limits of the server's own, in ms and bytes.
  // From the first byte of a request to its last header line, and for a TLS handshake.
  int requestTimeout() const { return FRequestTimeout; }
  void setRequestTimeout(int Value) { FRequestTimeout = Value; }
  // The longest wait for a client to take more of an answer.
  int writeTimeout() const { return FWriteTimeout; }
  void setWriteTimeout(int Value) { FWriteTimeout = Value; }
  // Reading a body and writing an answer must also keep up an average rate, in bytes per
  // second, after a grace time in ms: a transfer of n bytes ends at the latest after
  // grace + n / rate (408 for a body, a cut answer). Rate 0: no such limit.
  int64_t minDataRate() const { return FMinDataRate; }
  void setMinDataRate(int64_t Value) { FMinDataRate = Value; }
  int dataRateGrace() const { return FDataRateGrace; }
  void setDataRateGrace(int Value) { FDataRateGrace = Value; }
  // A connection older than this closes after its current answer; 0: no limit. Its age is
  // counted on the interval clock, the only one of these limits that is not a wait on a socket.
  int maxConnectionAge() const { return FMaxConnectionAge; }
  void setMaxConnectionAge(int Value) { FMaxConnectionAge = Value; }
  // The request line and header fields together (431 beyond); the body of a
  // multipart/form-data request (an upload), and of every other request (413 beyond).
  int maxHeaderSize() const { return FMaxHeaderSize; }
  void setMaxHeaderSize(int Value) { FMaxHeaderSize = Value; }
  int64_t maxContentLength() const { return FMaxContentLength; }
  void setMaxContentLength(int64_t Value) { FMaxContentLength = Value; }
  int64_t maxPlainContentLength() const { return FMaxPlainContentLength; }
  void setMaxPlainContentLength(int64_t Value) { FMaxPlainContentLength = Value; }
  // Connections being served now (those waiting for a place or refused with 503 not counted).
  int connectionCount() const;

  // Events; all but OnListenException (and one case of OnException) run on the connection's
  // thread.
  const TIdHTTPCommandEvent& OnCommandGet() const { return FOnCommandGet; }
  void SetOnCommandGet(const TIdHTTPCommandEvent& Value) { FOnCommandGet = Value; }
  const TIdHTTPCommandEvent& OnCommandOther() const { return FOnCommandOther; }
  void SetOnCommandOther(const TIdHTTPCommandEvent& Value) { FOnCommandOther = Value; }
  // After the context is made, before any byte is read (the place to set MaxLineLength).
  const TIdServerThreadEvent& OnContextCreated() const { return FOnContextCreated; }
  void SetOnContextCreated(const TIdServerThreadEvent& Value) { FOnContextCreated = Value; }
  // After a TLS handshake succeeded; OnDisconnect follows every OnConnect.
  const TIdServerThreadEvent& OnConnect() const { return FOnConnect; }
  void SetOnConnect(const TIdServerThreadEvent& Value) { FOnConnect = Value; }
  const TIdServerThreadEvent& OnDisconnect() const { return FOnDisconnect; }
  void SetOnDisconnect(const TIdServerThreadEvent& Value) { FOnDisconnect = Value; }
  // An exception of a handler (the client then gets a bare 500 and the connection closes), of
  // another event, or a failed TLS handshake; without a context, on a listener thread,
  // EIdTooManyConnections for connections that waited past ReadTimeout for a place.
  const TIdServerThreadExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(const TIdServerThreadExceptionEvent& Value) { FOnException = Value; }
  // An error of accepting on a binding, on its listener thread.
  const TIdListenExceptionEvent& OnListenException() const { return FOnListenException; }
  void SetOnListenException(const TIdListenExceptionEvent& Value) { FOnListenException = Value; }
  // Whether a port speaks TLS; unassigned, every port does when there is a TLS handler.
  const TIdHTTPQuerySSLPortEvent& OnQuerySSLPort() const { return FOnQuerySSLPort; }
  void SetOnQuerySSLPort(const TIdHTTPQuerySSLPortEvent& Value) { FOnQuerySSLPort = Value; }

  static constexpr int kDefaultListenQueue = 50;
  static constexpr int kDefaultMaxConnectionsPerAddress = 128;

protected:
  ~TIdHTTPServer() override;
  void Destroy() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  struct Impl;
  bool usesTLS(uint16_t APort) const;

  std::unique_ptr<Impl> FImpl;
  TIdSocketHandles* FBindings = nullptr; // owned
  uint16_t FDefaultPort = 80;
  int FListenQueue = kDefaultListenQueue;
  int FMaxConnections = 0;
  int FMaxConnectionsPerAddress = 0;
  bool FKeepAlive = false;
  String FServerSoftware;
  int FTerminateWaitTime = 5000;
  int FReadTimeout = 30000;
  TClass FContextClass = nullptr;
  TIdServerIOHandlerSSLOpenSSL* FIOHandler = nullptr; // not owned
  int FRequestTimeout = 20000;
  int FWriteTimeout = 60000;
  int64_t FMinDataRate = 16 * 1024;
  int FDataRateGrace = 20000;
  int FMaxConnectionAge = 0;
  int FMaxHeaderSize = 64 * 1024;
  int64_t FMaxContentLength = int64_t(64) << 20;
  int64_t FMaxPlainContentLength = int64_t(1) << 20;
  TIdHTTPCommandEvent FOnCommandGet;
  TIdHTTPCommandEvent FOnCommandOther;
  TIdServerThreadEvent FOnContextCreated;
  TIdServerThreadEvent FOnConnect;
  TIdServerThreadEvent FOnDisconnect;
  TIdServerThreadExceptionEvent FOnException;
  TIdListenExceptionEvent FOnListenException;
  TIdHTTPQuerySSLPortEvent FOnQuerySSLPort;
};

} // namespace plat
