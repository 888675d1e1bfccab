#include "PellumTestSupport.h"

#include "support/ServerTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(30);

Pellum::Pellum(std::vector<std::string> Arguments) : FArguments(std::move(Arguments)) {
  char pattern[] = "/tmp/pellum-e2e-XXXXXX";
  FFolder = mkdtemp(pattern);
  fs::copy_file(PELLUM_BINARY, FFolder + "/pellum");
  // A port taken between the look-up and the start is tried again with another.
  for (int attempt = 0; attempt < 3 && !FReady; ++attempt)
    FReady = start();
}

Pellum::~Pellum() {
  stop();
  std::error_code ec;
  fs::remove_all(FFolder, ec);
}

std::optional<httptest::Response> Pellum::get(const std::string& Target, const std::string& Headers) {
  httptest::TestClient client(FPort);
  if (!client.connected())
    return std::nullopt;
  return client.request("GET", Target, Headers);
}

int Pellum::waitExit(std::chrono::seconds Limit) {
  const auto end = Clock::now() + Limit;
  while (FPid > 0 && Clock::now() < end) {
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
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

void Pellum::signal(int Signal) const {
  if (FPid > 0)
    kill(FPid, Signal);
}

bool Pellum::start() {
  FPort = testsupport::FreePort();
  std::vector<std::string> args{FFolder + "/pellum", "/port=" + std::to_string(FPort)};
  args.insert(args.end(), FArguments.begin(), FArguments.end());
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = FFolder + "/output.txt";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int rc = posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    FPid = -1;
    return false;
  }
  const auto end = Clock::now() + kStartLimit;
  while (Clock::now() < end) {
    if (httptest::TestClient(FPort).connected())
      return true;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop();
  return false;
}

void Pellum::stop() {
  if (FPid <= 0)
    return;
  kill(FPid, SIGTERM);
  if (waitExit(std::chrono::seconds(30)) == -1 && FPid > 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
}

} // namespace pellumtest
