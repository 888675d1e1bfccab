#pragma once
// Helpers for tests of a running server: the lines of its daily logs, their order, a port that
// nobody listens on, a port that someone does, and a plain request to it on 127.0.0.1.
#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// "[source]:message" of every line of every log file below Folder + "log", file by file.
inline std::vector<std::string> LogLines(const std::string& Folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(Folder + "log", ec);
       it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file())
      files.push_back(it->path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line)) {
      size_t p = line.find(" [");
      lines.push_back(p == std::string::npos ? line : line.substr(p + 1));
    }
  }
  return lines;
}

// Whether Expected occur in Lines in this order (others may stand between them).
inline bool InOrder(const std::vector<std::string>& Lines, const std::vector<std::string>& Expected) {
  auto at = Lines.begin();
  for (const std::string& e : Expected) {
    at = std::find(at, Lines.end(), e);
    if (at == Lines.end())
      return false;
    ++at;
  }
  return true;
}

inline std::string Joined(const std::vector<std::string>& Lines) {
  std::string all;
  for (const std::string& l : Lines)
    all += l + "\n";
  return all;
}

// A socket bound to 127.0.0.1 at a port the system chose; with Listen it also listens. Closed
// with the object.
class LoopbackPort {
public:
  explicit LoopbackPort(bool Listen) {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = address(0);
    bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (Listen)
      listen(FSocket, 1);
    socklen_t len = sizeof a;
    getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &len);
    Port = ntohs(a.sin_port);
  }
  ~LoopbackPort() { close(FSocket); }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;

  static sockaddr_in address(uint16_t Port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }

  uint16_t Port = 0;

private:
  int FSocket = -1;
};

// The status line of the answer to a GET of "/" on 127.0.0.1:Port; "" when nothing answers.
inline std::string StatusLine(uint16_t Port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = LoopbackPort::address(Port);
  std::string answer;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[512];
    ssize_t n;
    while ((n = recv(s, buf, sizeof buf, 0)) > 0)
      answer.append(buf, size_t(n));
  }
  close(s);
  return answer.substr(0, answer.find("\r\n"));
}

} // namespace testsupport
