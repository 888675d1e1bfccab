#include "ServerFixture.h"
#include "TestAuthority.h"

using namespace plat;

namespace httptest {

ServerFixture::ServerFixture() {
  FSink = NewObject<EventSink>();
  FServer = NewComponent<TIdHTTPServer>(nullptr);
  TIdSocketHandle* b = FServer->Bindings()->Add();
  b->SetIP("127.0.0.1");
  b->SetPort(0);
  FServer->SetKeepAlive(true);
  FServer->SetTerminateWaitTime(10000);
  FServer->SetOnCommandGet(TIdHTTPCommandEvent(FSink, &EventSink::CommandGet));
  FServer->SetOnCommandOther(TIdHTTPCommandEvent(FSink, &EventSink::CommandOther));
  FServer->SetOnContextCreated(TIdServerThreadEvent(FSink, &EventSink::ContextCreated));
  FServer->SetOnConnect(TIdServerThreadEvent(FSink, &EventSink::Connect));
  FServer->SetOnDisconnect(TIdServerThreadEvent(FSink, &EventSink::Disconnect));
  FServer->SetOnException(TIdServerThreadExceptionEvent(FSink, &EventSink::Failed));
}

// The server is freed first, ahead of the TLS handler it uses and the sink its events call.
ServerFixture::~ServerFixture() {
  FServer->Free();
  if (FTLS)
    FTLS->Free();
  FSink->Free();
}

uint16_t ServerFixture::start() {
  FServer->SetActive(true);
  return port();
}

uint16_t ServerFixture::port() const {
  // Reads the first binding, the only one the constructor adds; after activation it holds the
  // chosen port instead of 0.
  return FServer->Bindings()->Items(0)->Port();
}

TIdServerIOHandlerSSLOpenSSL* ServerFixture::enableTLS(TIdSSLVersion method) {
  const TestAuthority& a = testAuthority();
  FTLS = NewComponent<TIdServerIOHandlerSSLOpenSSL>(nullptr);
  FTLS->SSLOptions()->SetCertFile(a.certFile);
  FTLS->SSLOptions()->SetKeyFile(a.keyFile);
  FTLS->SSLOptions()->SetRootCertFile(a.folder + "absent-root.pem"); // no roots
  FTLS->SSLOptions()->SetMethod(method);
  FServer->SetIOHandler(FTLS);
  return FTLS;
}

} // namespace httptest
