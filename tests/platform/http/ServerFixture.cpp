#include "ServerFixture.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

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
  return FServer->Bindings()->Items(0)->Port();
}

TIdServerIOHandlerSSLOpenSSL* ServerFixture::enableTLS(TIdSSLVersion method) {
  const TestCertificate& cert = testCertificate();
  FTLS = NewComponent<TIdServerIOHandlerSSLOpenSSL>(nullptr);
  FTLS->SSLOptions()->SetCertFile(cert.certFile);
  FTLS->SSLOptions()->SetKeyFile(cert.keyFile);
  FTLS->SSLOptions()->SetRootCertFile(cert.folder + "/root.pem"); // absent: no roots
  FTLS->SSLOptions()->SetMethod(method);
  FServer->SetIOHandler(FTLS);
  return FTLS;
}

namespace {

void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

TestCertificate makeCertificate() {
  TestCertificate c;
  char pattern[] = "/tmp/zol-http-test-XXXXXX";
  if (!mkdtemp(pattern))
    throw std::runtime_error("no temporary folder");
  c.folder = pattern;
  c.certFile = c.folder + "/cert.pem";
  c.keyFile = c.folder + "/key.pem";
  c.encryptedKeyFile = c.folder + "/key-encrypted.pem";
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost"
      " -keyout " +
      c.keyFile + " -out " + c.certFile);
  run("openssl pkey -in " + c.keyFile + " -aes256 -passout pass:" + TestCertificate::kKeyPassword + " -out " +
      c.encryptedKeyFile);
  return c;
}

struct CertificateHolder {
  TestCertificate cert = makeCertificate();
  ~CertificateHolder() {
    std::error_code ec;
    std::filesystem::remove_all(cert.folder, ec);
  }
};

} // namespace

const TestCertificate& testCertificate() {
  static CertificateHolder holder;
  return holder.cert;
}

} // namespace httptest
