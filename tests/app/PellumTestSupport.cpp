#include "PellumTestSupport.h"

#include <fstream>
#include <sstream>
#include <strings.h>

namespace pellumtest {

std::vector<TcpEntry> TcpTable() {
  std::vector<TcpEntry> entries;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot;
      TcpEntry e;
      fields >> slot >> e.local >> e.remote >> e.state >> e.queues;
      entries.push_back(e);
    }
  }
  return entries;
}

Pellum::Pellum(const std::vector<std::string>& Arguments, const std::vector<std::string>& Environment)
    : FProgram(PELLUM_BINARY) {
  std::vector<std::string> args{"/port=0"};
  args.insert(args.end(), Arguments.begin(), Arguments.end());
  if (FProgram.start(args, Environment))
    FPort = FProgram.waitPort();
}

Pellum::~Pellum() {
  FProgram.stop();
}

std::optional<httptest::Response> Pellum::get(const std::string& Target, const std::string& Headers) {
  httptest::TestClient client(FPort);
  if (!client.connected())
    return std::nullopt;
  return client.request("GET", Target, Headers);
}

int Pellum::waitExit(std::chrono::seconds Limit) {
  return FProgram.waitExit(Limit);
}

std::set<std::string> SessionList(Pellum& Node, const std::string& Command) {
  std::set<std::string> found;
  auto r = Node.get("/" + Command);
  if (!r || r->status != 200)
    return found;
  const std::string& list = r->body;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos)
      end = list.size();
    if (end > start)
      found.insert(list.substr(start, end - start));
    start = end + 1;
  }
  return found;
}

std::string SecretCookie(const httptest::Response& Page) {
  for (const auto& [name, value] : Page.headers) {
    if (strcasecmp(name.c_str(), "Set-Cookie") != 0 || value.rfind("ZOL_SK_", 0) != 0)
      continue;
    return value.substr(0, value.find(';'));
  }
  return std::string();
}

} // namespace pellumtest
