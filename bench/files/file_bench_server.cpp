// The server of the file benchmark (run.sh): a server module started in <folder> (ZOLGUI_HOME
// names its framework folder) whose file road answers every GET, on a port of 127.0.0.1 that
// the system picks, until a line (or the end) arrives on standard input. Files of every type
// are compressed, at the level named, so that a script is compressed as a web server would.
//   file_bench_server <folder> <max|fastest>
// prints "port <port>" and "ext <folder of the Ext JS files>" once it listens.
#include "platform/http/HTTPServer.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/Stream.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Resources.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

class TBenchServerModule : public zol::TZolGUIServerModule {
  PLAT_CLASS(TBenchServerModule, zol::TZolGUIServerModule)
public:
  static inline std::string Folder;

  void FirstInit() override {
    zol::InitServerModule(this);
    SetProcessPath(Folder);
    SetProcessName("filebench");
  }
  void CommandGet(plat::TIdContext*, plat::TIdHTTPRequestInfo* ARequestInfo,
                  plat::TIdHTTPResponseInfo* AResponseInfo) {
    HandleFileRequest(ARequestInfo, AResponseInfo);
  }
};

PLAT_IMPLEMENT_CLASS(TBenchServerModule, zol::TZolGUIServerModule)

// The module's resource: the listener of its own stays off; the benchmark's takes its place.
void registerResource() {
  static const std::string text = "object BenchServerModule: TBenchServerModule\n  Enabled = False\nend\n";
  static std::string binary;
  plat::TAutoFree<plat::TStringStream> in(plat::NewObject<plat::TStringStream>(text));
  plat::TAutoFree<plat::TMemoryStream> out(plat::NewObject<plat::TMemoryStream>());
  plat::ObjectTextToBinary(in.get(), out.get());
  binary.assign(reinterpret_cast<const char*>(out->Memory()), size_t(out->Size()));
  plat::RegisterResource("TBENCHSERVERMODULE", reinterpret_cast<const uint8_t*>(binary.data()),
                         binary.size());
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <max|fastest>\n", argv[0]);
    return 2;
  }
  zol::ZolExtJSVersion = ZOL_EXTJS_VERSION;
  registerResource();
  TBenchServerModule::Folder = plat::IncludeTrailingPathDelimiter(argv[1]);
  TBenchServerModule* module = plat::NewComponent<TBenchServerModule>(nullptr);
  module->Compression()->SetLevel(std::string(argv[2]) == "fastest" ? zol::zcFastest : zol::zcMax);
  module->Compression()->SetOptions({zol::coResponseText});

  plat::TIdHTTPServer* server = plat::NewComponent<plat::TIdHTTPServer>(nullptr);
  server->Bindings()->Add()->SetIP("127.0.0.1");
  server->SetKeepAlive(true);
  server->SetOnCommandGet(plat::TIdHTTPCommandEvent(module, &TBenchServerModule::CommandGet));
  try {
    server->SetActive(true);
  } catch (const plat::Exception& e) {
    std::fprintf(stderr, "%s: %s\n", e.ClassName(), e.Message.c_str());
    return 1;
  }
  std::printf("port %u\next %s\n", unsigned(server->Bindings()->Items(0)->Port()),
              module->ExtFullPath().c_str());
  std::fflush(stdout);

  std::string line;
  std::getline(std::cin, line);
  server->Free();
  module->Free();
  return 0;
}
