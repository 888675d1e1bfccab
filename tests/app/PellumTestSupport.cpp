/*
 * Helpers for end-to-end tests of the real pellum. A Pellum wraps a ProgramRunner started with
 * "/port=0" ahead of the caller's arguments, reads the port it reports and stops it when
 * destroyed. The free functions send raw GETs from a chosen loopback source address, parse the
 * answers, and pull cookies, object names and file paths out of mobile start pages. OpenTab fills
 * a Tab from the start page; Event then sends that tab's events, each with the next sequence
 * number.
 */
#include "PellumTestSupport.h"
#include "support/EventRequests.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <strings.h>

namespace pellumtest {

std::vector<TcpEntry> TcpTable() {
  std::vector<TcpEntry> entries;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // Each table begins with a column header line, which this skips; a table that cannot be opened
    // adds no entries.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot;
      TcpEntry e;
      // Only the first five columns are read; fields missing from a short line stay empty.
      fields >> slot >> e.local >> e.remote >> e.state >> e.queues;
      entries.push_back(e);
    }
  }
  return entries;
}

Pellum::Pellum(const std::vector<std::string>& Arguments, const std::vector<std::string>& Environment)
    : Pellum(ProgramBinary{PELLUM_BINARY}, Arguments, Environment) {}

Pellum::Pellum(const ProgramBinary& Program, const std::vector<std::string>& Arguments,
               const std::vector<std::string>& Environment)
    : FProgram(Program.Path) {
  std::vector<std::string> args{"/port=0"};
  args.insert(args.end(), Arguments.begin(), Arguments.end());
  // When start fails, FPort stays 0, so ready() reports false.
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

long Pellum::residentKb() const {
  std::ifstream in("/proc/" + std::to_string(FProgram.pid()) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::atol(line.c_str() + 6);
  return 0;
}

std::set<std::string> SessionList(Pellum& Node, const std::string& Command) {
  std::set<std::string> found;
  auto r = Node.get("/" + Command);
  if (!r || r->status != 200)
    return found;
  const std::string& list = r->body;
  size_t start = 0;
  // For "a;b;": "a" is taken from 0 to 1, "b" from 2 to 3, then start reaches 4, the size, and the
  // loop ends. Empty pieces such as those between ";;" are skipped.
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
    // Header names are compared without case. The first ZOL_SK_ cookie wins, cut at its first ';'
    // to drop the attributes.
    if (strcasecmp(name.c_str(), "Set-Cookie") != 0 || value.rfind("ZOL_SK_", 0) != 0)
      continue;
    return value.substr(0, value.find(';'));
  }
  return std::string();
}

bool ExpiresSecret(const std::string& SetCookie, const std::string& Id) {
  // Day 01 or 02 lets a zero time printed in any time zone match.
  return std::regex_match(SetCookie, std::regex("ZOL_SK_" + Id +
                                                "=; Path=/m; Expires=\\w{3}, 0[12] Jan 1970 [0-9:]{8} GMT; "
                                                "HttpOnly; SameSite=Strict"));
}

int ConnectFrom(uint16_t Port, const std::string& Source) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  // The client's limit in milliseconds becomes whole seconds.
  timeval limit{httptest::TestClient::kTimeoutMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // The local port stays 0, so bind gives the system's choice of port, but on the Source address.
  inet_pton(AF_INET, Source.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(Port);
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::optional<httptest::Response> GetFrom(uint16_t Port, const std::string& Source, const std::string& Target,
                                          const std::string& Headers) {
  const int fd = ConnectFrom(Port, Source);
  if (fd < 0)
    return std::nullopt;
  // Closes the socket on every return below.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  const std::string request =
      "GET " + Target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n" + Headers + "\r\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
    return std::nullopt;
  std::string data;
  char buffer[16384];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
    data.append(buffer, size_t(n));
  const size_t end = data.find("\r\n\r\n");
  // Twelve bytes are needed to read the status digits at offset 9, as in "HTTP/1.1 200".
  if (end == std::string::npos || data.size() < 12)
    return std::nullopt;
  httptest::Response r;
  r.status = std::stoi(data.substr(9, 3));
  size_t line = data.find("\r\n") + 2;
  while (line < end) {
    const size_t next = data.find("\r\n", line);
    const std::string text = data.substr(line, next - line);
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
      // Leading spaces of the value are dropped; a header with no value gets "".
      const size_t value = text.find_first_not_of(' ', colon + 1);
      r.headers.emplace_back(text.substr(0, colon), value == std::string::npos ? "" : text.substr(value));
    }
    line = next + 2;
  }
  r.body = data.substr(end + 4);
  // A body longer than Content-Length is cut to it.
  if (const std::string length = r.header("Content-Length"); !length.empty())
    r.body.resize(std::min(r.body.size(), size_t(std::stoul(length))));
  return r;
}

std::string CookieHeader(const std::string& Cookie) {
  return Cookie.empty() ? "" : "Cookie: " + Cookie + "\r\n";
}

std::string LogText(const std::string& Folder) {
  namespace fs = std::filesystem;
  std::string text;
  std::error_code ec;
  // Errors go to ec instead of throwing, so a missing log folder gives empty text; files are read
  // in the iterator's order.
  for (auto it = fs::recursive_directory_iterator(Folder + "log/", ec);
       it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec))
      text += testsupport::ReadFile(it->path().string());
  return text;
}

std::string FirstGroup(const std::string& Text, const std::string& Pattern) {
  std::smatch m;
  return std::regex_search(Text, m, std::regex(Pattern)) ? m[1].str() : std::string();
}

std::vector<std::string> PageFiles(const std::string& Page) {
  // Only paths below /m/ ending in .js or .css; a query string stops the match.
  static const std::regex named(R"re((?:src|href)="(/m/[^"?]+\.(?:js|css))")re");
  std::vector<std::string> files;
  for (std::sregex_iterator it(Page.begin(), Page.end(), named), end; it != end; ++it)
    files.push_back((*it)[1]);
  return files;
}

Tab OpenTab(uint16_t Port, const std::string& Address, const std::string& Jar) {
  Tab t;
  auto page = GetFrom(Port, Address, "/m", CookieHeader(Jar));
  // A failed page marks the test failed but still returns the empty tab.
  EXPECT_TRUE(page && page->status == 200);
  if (!page)
    return t;
  t.id = page->header("session_id");
  t.cookie = SecretCookie(*page);
  t.window =
      FirstGroup(page->body, R"re(([A-Z]\w*)=new Ext\.Container\(\{id:"\w+_id",[^}]*fullscreen:true)re");
  t.panel = FirstGroup(page->body, R"re(([A-Z]\w*)=new Ext\.form\.Panel\(\{id:")re");
  t.page = page->body;
  return t;
}

std::string EventTarget(const std::string& Id, int Seq, const std::string& Obj, const std::string& Evt) {
  char hex[16];
  // The sequence goes out as lowercase hex, so 26 becomes "1a".
  std::snprintf(hex, sizeof hex, "%x", unsigned(Seq));
  return testsupport::EventTarget(Id, testsupport::EventQuery(Obj, Evt, std::string("_seq_=") + hex), "/m");
}

std::optional<httptest::Response> Event(uint16_t Port, Tab& T, const std::string& Obj, const std::string& Evt,
                                        const std::string& Jar) {
  // T.seq++ sends the current number, then advances it. A given Jar replaces the tab's own cookie.
  return GetFrom(Port, kOwner, EventTarget(T.id, T.seq++, Obj, Evt),
                 kAjax + CookieHeader(Jar.empty() ? T.cookie : Jar));
}

bool Answered(const std::optional<httptest::Response>& R) {
  // A full page back, rather than a script, counts as not answered.
  return R && R->status == 200 && R->body.find("<html") == std::string::npos &&
         R->body.find("<!DOCTYPE") == std::string::npos;
}

Tab UsedTab(uint16_t Port, const std::string& Address) {
  Tab t = OpenTab(Port, Address);
  EXPECT_FALSE(t.id.empty());
  EXPECT_TRUE(Answered(Event(Port, t, t.panel, "vpsize")));
  return t;
}

} // namespace pellumtest
