// The HTTP server of the load benchmark (run.sh): answers every request with the same short
// text, on a plain and a TLS port of 127.0.0.1 that the system picks, until it reads a line
// (or the end) on its standard input.
//   http_bench_server <cert.pem> <key.pem>
// prints "plain <port>" and "tls <port>" once it listens.
#include "platform/http/HTTPServer.h"

#include <cstdio>
#include <iostream>
#include <string>

using namespace plat;

namespace {

class Handler : public TObject {
public:
  void Create() {}
  uint16_t tlsPort = 0;

  void CommandGet(TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* AResponseInfo) {
    AResponseInfo->SetContentType("text/plain");
    AResponseInfo->SetContentText("Hello, world!\n");
  }
  void QuerySSLPort(uint16_t APort, bool& VUseSSL) { VUseSSL = APort == tlsPort; }
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <cert.pem> <key.pem>\n", argv[0]);
    return 2;
  }
  Handler* handler = NewObject<Handler>();
  TIdServerIOHandlerSSLOpenSSL* tls = NewComponent<TIdServerIOHandlerSSLOpenSSL>(nullptr);
  tls->SSLOptions()->SetCertFile(argv[1]);
  tls->SSLOptions()->SetKeyFile(argv[2]);
  tls->SSLOptions()->SetMethod(sslvTLSv1_2);

  // Two servers, one per port, so that each port is known before TLS is chosen for it.
  TIdHTTPServer* servers[2];
  for (int i = 0; i < 2; ++i) {
    TIdHTTPServer* s = servers[i] = NewComponent<TIdHTTPServer>(nullptr);
    s->Bindings()->Add()->SetIP("127.0.0.1");
    s->SetKeepAlive(true);
    s->SetOnCommandGet(TIdHTTPCommandEvent(handler, &Handler::CommandGet));
    if (i == 1)
      s->SetIOHandler(tls);
  }
  try {
    servers[0]->SetActive(true);
    servers[1]->SetActive(true);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", e.ClassName(), e.Message.c_str());
    return 1;
  }
  std::printf("plain %u\ntls %u\n", unsigned(servers[0]->Bindings()->Items(0)->Port()),
              unsigned(servers[1]->Bindings()->Items(0)->Port()));
  std::fflush(stdout);

  std::string line;
  std::getline(std::cin, line);
  for (TIdHTTPServer* s : servers)
    s->Free();
  tls->Free();
  handler->Free();
  return 0;
}
