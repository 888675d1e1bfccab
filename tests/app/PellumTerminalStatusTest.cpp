// The real pellum's status where it runs: on a pseudo-terminal the caption and a status line that
// ticks in place and fits the width; with /d a key that pauses and resumes the listener, the
// terminal's settings given back on every way out; nothing on a pipe or in node mode; a service
// manager's socket hears of readiness, status and stop, from a node too, and that a node is purged.
#include "platform/http/TestClient.h"
#include "support/ProgramRunner.h"
#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

using testsupport::Eventually;
using testsupport::kProgramGuard;

const std::string kCaption = "New Application - ZolGUI Server";
const std::string kUptime = "\\d+ Day\\(s\\) \\d\\d:\\d\\d:\\d\\d";

// Pellum on a pseudo-terminal as a shell runs a job: a session leader holds the terminal as its
// controlling terminal and waits for the program, which runs in a process group of its own, the
// terminal's foreground group; so the suspend key stops it as it would under a shell. The leader
// ends with the program's status. The test holds the terminal's other side and keeps the slave
// side open, so the terminal's settings can be read after the program ended.
class PtyPellum {
public:
  PtyPellum(const std::vector<std::string>& Arguments, unsigned short Columns) {
    const std::string program = FDir.Path + "pellum";
    std::filesystem::copy_file(PELLUM_BINARY, program);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = Columns;
    char name[128] = {};
    if (openpty(&FMaster, &FSlave, name, nullptr, &size) != 0)
      return;
    fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    fcntl(FSlave, F_SETFD, FD_CLOEXEC);
    fcntl(FMaster, F_SETFL, O_NONBLOCK);
    tcgetattr(FSlave, &Before);

    // Everything the children need is made before they exist: after a fork in a process with
    // threads only the simplest calls are safe.
    std::vector<std::string> args{program};
    args.insert(args.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errors = FDir.Path + "stderr.txt";
    int pidPipe[2];
    if (pipe2(pidPipe, O_CLOEXEC) != 0)
      return;
    sigset_t none, ttou;
    sigemptyset(&none);
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);

    FLeader = fork();
    if (FLeader == 0) {
      close(FMaster);
      setsid();
      const int tty = open(name, O_RDWR); // the session's controlling terminal from now on
      const pid_t job = fork();
      if (job == 0) {
        setpgid(0, 0);
        sigprocmask(SIG_SETMASK, &ttou, nullptr);
        tcsetpgrp(tty, getpid());
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
      }
      const ssize_t sent = write(pidPipe[1], &job, sizeof job);
      (void)sent;
      int status = 0;
      while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    close(pidPipe[1]);
    if (FLeader < 0 || read(pidPipe[0], &FPid, sizeof FPid) != ssize_t(sizeof FPid))
      FPid = -1;
    close(pidPipe[0]);
  }
  ~PtyPellum() {
    if (FPid > 0)
      kill(FPid, SIGKILL);
    if (FLeader > 0)
      waitpid(FLeader, nullptr, 0);
    if (FMaster >= 0)
      close(FMaster);
    if (FSlave >= 0)
      close(FSlave);
  }

  bool started() const { return FPid > 0; }

  // Everything the program wrote to the terminal so far.
  const std::string& output() {
    char buf[4096];
    ssize_t n;
    while ((n = read(FMaster, buf, sizeof buf)) > 0)
      FOutput.append(buf, size_t(n));
    return FOutput;
  }
  bool waitOutput(const std::function<bool(const std::string&)>& Cond) {
    return Eventually([&] { return Cond(output()) || ended(); }, kProgramGuard) && Cond(output());
  }
  bool waitFor(const std::string& Text) {
    return waitOutput([&](const std::string& Out) { return Out.find(Text) != std::string::npos; });
  }

  // The status lines drawn so far, each as it was drawn.
  std::vector<std::string> statusLines() {
    std::vector<std::string> lines;
    const std::string& out = output();
    for (size_t end = out.find("\x1b[K"); end != std::string::npos; end = out.find("\x1b[K", end + 1)) {
      const size_t start = out.rfind('\r', end);
      if (start != std::string::npos && end > start + 1)
        lines.push_back(out.substr(start + 1, end - start - 1));
    }
    return lines;
  }
  std::string lastStatus() {
    std::vector<std::string> lines = statusLines();
    return lines.empty() ? std::string() : lines.back();
  }
  bool waitStatus(const std::function<bool(const std::string&)>& Cond) {
    return Eventually([&] { return Cond(lastStatus()) || ended(); }, kProgramGuard) && Cond(lastStatus());
  }

  uint16_t waitPort() {
    static const std::regex started("HTTP Server Started on Port: (\\d+)\r?\n");
    std::smatch m;
    if (!waitOutput([&](const std::string& Out) { return std::regex_search(Out, m, started); }))
      return 0;
    const std::string& out = output();
    std::regex_search(out, m, started);
    return uint16_t(std::stoul(m[1]));
  }

  // A key typed on the terminal.
  void type(char Key) { ASSERT_EQ(write(FMaster, &Key, 1), 1); }
  void resize(unsigned short Columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = Columns;
    ioctl(FMaster, TIOCSWINSZ, &size);
  }
  termios settings() const {
    termios now{};
    tcgetattr(FSlave, &now);
    return now;
  }
  bool keyMode() const {
    const termios now = settings();
    return !(now.c_lflag & ICANON) && !(now.c_lflag & ECHO) && (now.c_lflag & ISIG);
  }
  bool asBefore() const {
    const termios now = settings();
    return now.c_lflag == Before.c_lflag && now.c_iflag == Before.c_iflag && now.c_oflag == Before.c_oflag &&
           now.c_cc[VMIN] == Before.c_cc[VMIN] && now.c_cc[VTIME] == Before.c_cc[VTIME];
  }

  // Whether the program is stopped, as the system's process table says.
  bool stopped() const {
    const std::string stat = testsupport::ReadFile("/proc/" + std::to_string(FPid) + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && stat.size() > name + 2 && stat[name + 2] == 'T';
  }
  void signal(int Signal) const { kill(FPid, Signal); }
  bool ended() {
    if (FLeader <= 0)
      return true;
    int status = 0;
    if (waitpid(FLeader, &status, WNOHANG) != FLeader)
      return false;
    FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FLeader = FPid = -1;
    return true;
  }
  int waitExit() {
    return Eventually([&] { return ended(); }, kProgramGuard) ? FStatus : -1;
  }
  std::string errors() const { return testsupport::ReadFile(FDir.Path + "stderr.txt"); }

  termios Before{};

private:
  testsupport::TempDir FDir;
  int FMaster = -1, FSlave = -1;
  pid_t FLeader = -1; // the session leader, the test's child
  pid_t FPid = -1;    // the program
  int FStatus = -1;
  std::string FOutput;
};

bool fits(const std::vector<std::string>& Lines, size_t Width) {
  for (const std::string& line : Lines)
    if (line.size() >= Width || line.find('\n') != std::string::npos)
      return false;
  return true;
}

} // namespace

TEST(PellumTerminalStatus, CaptionThenATickingLineThatFitsTheTerminal) {
  PtyPellum pellum({"/port=0"}, 200);
  ASSERT_TRUE(pellum.started());
  const uint16_t port = pellum.waitPort();
  ASSERT_NE(port, 0) << pellum.errors();
  EXPECT_EQ(pellum.output().rfind(kCaption + "\r\n", 0), 0u) << pellum.output();
  const std::regex line(kUptime + "  serving  http://127\\.0\\.0\\.1:" + std::to_string(port) + "/server");
  ASSERT_TRUE(pellum.waitStatus([&](const std::string& Last) { return std::regex_match(Last, line); }))
      << pellum.output();
  // The uptime moves on with no request.
  const std::string first = pellum.lastStatus();
  ASSERT_TRUE(pellum.waitStatus([&](const std::string& Last) { return Last != first; }));
  EXPECT_TRUE(std::regex_match(pellum.lastStatus(), line)) << pellum.lastStatus();

  // Narrower and wider again: each line drawn is cut to the width the terminal has then.
  struct Step {
    unsigned short Columns;
    size_t Shown; // the characters of the line shown at that width
  };
  const size_t whole = first.size();
  for (const Step& s : {Step{30, 29}, Step{12, 11}, Step{120, whole}}) {
    SCOPED_TRACE(s.Columns);
    const size_t drawn = pellum.statusLines().size();
    pellum.resize(s.Columns);
    // Two lines at the new width: every line from the first of them on fits it.
    auto atWidth = [&](const std::vector<std::string>& Lines) {
      size_t count = 0;
      for (size_t i = drawn; i < Lines.size(); ++i)
        count += Lines[i].size() == s.Shown;
      return count;
    };
    ASSERT_TRUE(pellum.waitOutput([&](const std::string&) { return atWidth(pellum.statusLines()) >= 2; }))
        << pellum.lastStatus();
    std::vector<std::string> lines = pellum.statusLines();
    size_t first = drawn;
    while (lines[first].size() != s.Shown)
      ++first;
    EXPECT_TRUE(fits(std::vector<std::string>(lines.begin() + long(first), lines.end()), s.Columns));
    EXPECT_EQ(lines.back().size(), s.Shown);
  }
  EXPECT_TRUE(fits(pellum.statusLines(), 200));

  pellum.type('\x03'); // Ctrl-C: the interrupt key still stops the program in order
  EXPECT_EQ(pellum.waitExit(), 0) << pellum.errors();
  EXPECT_TRUE(pellum.asBefore());
  const std::string out = pellum.output();
  EXPECT_EQ(out.substr(out.size() - 4), "\r\x1b[K") << "the line is cleared at the end";
}

TEST(PellumTerminalStatus, WithTheDebugSwitchAKeyPausesAndResumes) {
  PtyPellum pellum({"/d", "/port=0"}, 200);
  ASSERT_TRUE(pellum.started());
  const uint16_t port = pellum.waitPort();
  ASSERT_NE(port, 0) << pellum.errors();
  ASSERT_TRUE(pellum.waitStatus([](const std::string& Last) {
    return Last.find("[any key: Pause]") != std::string::npos;
  })) << pellum.output();
  EXPECT_TRUE(pellum.keyMode());
  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK");

  struct Press {
    const char* State;
    const char* Caption;
    const char* Answer;
  };
  for (const Press& p : {Press{"paused", "Resume", "HTTP/1.1 503 Service Unavailable"},
                         Press{"serving", "Pause", "HTTP/1.1 200 OK"}}) {
    SCOPED_TRACE(p.State);
    pellum.type('#');
    const std::string wanted = std::string("  ") + p.State + "  ";
    const std::string key = std::string("[any key: ") + p.Caption + "]";
    ASSERT_TRUE(pellum.waitStatus([&](const std::string& Last) {
      return Last.find(wanted) != std::string::npos && Last.find(key) != std::string::npos;
    })) << pellum.lastStatus();
    EXPECT_EQ(testsupport::StatusLine(port), p.Answer);
    EXPECT_EQ(pellum.output().find('#'), std::string::npos) << "keys are not echoed";
  }

  // The shell's suspend key gives the terminal back while the program stops; it takes it again
  // when it goes on.
  pellum.type('\x1a');
  ASSERT_TRUE(Eventually([&] { return pellum.stopped(); }, kProgramGuard));
  EXPECT_TRUE(pellum.asBefore());
  pellum.signal(SIGCONT);
  ASSERT_TRUE(Eventually([&] { return pellum.keyMode() || pellum.ended(); }, kProgramGuard));
  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK");

  pellum.type('\x03');
  EXPECT_EQ(pellum.waitExit(), 0) << pellum.errors();
  EXPECT_TRUE(pellum.asBefore());
}

// The quit key and a crash end the program as they would, with the terminal as it was.
TEST(PellumTerminalStatus, AFatalSignalGivesTheTerminalBack) {
  for (const bool key : {true, false}) {
    SCOPED_TRACE(key ? "the quit key" : "SIGSEGV");
    PtyPellum pellum({"/d", "/port=0"}, 200);
    ASSERT_TRUE(pellum.started());
    ASSERT_NE(pellum.waitPort(), 0) << pellum.errors();
    ASSERT_TRUE(Eventually([&] { return pellum.keyMode() || pellum.ended(); }, kProgramGuard));
    ASSERT_TRUE(pellum.keyMode());
    if (key)
      pellum.type('\x1c');
    else
      pellum.signal(SIGSEGV);
    EXPECT_NE(pellum.waitExit(), 0);
    EXPECT_TRUE(pellum.asBefore());
  }
}

// A node has no status, and a program whose output is no terminal writes no status either.
TEST(PellumTerminalStatus, NothingInNodeModeOrOnAPipe) {
  {
    PtyPellum node({"/mode=node", "/node_id=3", "/port=0"}, 200);
    ASSERT_TRUE(node.started());
    const uint16_t port = node.waitPort();
    ASSERT_NE(port, 0) << node.errors();
    EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK");
    node.signal(SIGINT); // as the interrupt key does, without its echo in the output
    EXPECT_EQ(node.waitExit(), 0) << node.errors();
    EXPECT_EQ(node.output(), "HTTP Server Started on Port: " + std::to_string(port) + "\r\n");
  }
  {
    testsupport::ProgramRunner piped(PELLUM_BINARY);
    ASSERT_TRUE(piped.start({"/d", "/port=0"}));
    const uint16_t port = piped.waitPort();
    ASSERT_NE(port, 0) << piped.errors();
    EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK");
    EXPECT_EQ(piped.stop(), 0);
    EXPECT_EQ(piped.output(), "HTTP Server Started on Port: " + std::to_string(port) + "\n");
  }
}

// The service manager's socket, in the file system or in the abstract namespace ('@'); a node,
// which has no status where it runs, tells the manager the same, as a service too.
TEST(PellumTerminalStatus, AServiceManagerHearsReadinessStatusAndStop) {
  const struct {
    bool abstract;
    std::vector<std::string> arguments;
  } cases[] = {
      {true, {}},
      {false, {}},
      {false, {"/mode=node", "/node_id=2"}},
      {true, {"/mode=node", "/node_id=3", "/service=true"}},
  };
  for (const auto& c : cases) {
    const bool abstract = c.abstract;
    SCOPED_TRACE((abstract ? "abstract " : "path ") + ::testing::PrintToString(c.arguments));
    testsupport::TempDir dir;
    const std::string name = abstract ? "@zoltest-notify-" + std::to_string(getpid()) + "-" +
                                            dir.Path.substr(dir.Path.size() - 7, 6)
                                      : dir.Path + "notify";
    const int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (abstract)
      address.sun_path[0] = '\0';
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address),
                   socklen_t(offsetof(sockaddr_un, sun_path) + name.size())),
              0)
        << std::strerror(errno);
    std::vector<std::string> messages;
    auto receive = [&] {
      char buf[1024];
      ssize_t n;
      while ((n = recv(sock, buf, sizeof buf, 0)) > 0)
        messages.emplace_back(buf, size_t(n));
    };
    auto has = [&](const std::regex& Pattern) {
      receive();
      for (const std::string& m : messages)
        if (std::regex_match(m, Pattern))
          return true;
      return false;
    };

    testsupport::ProgramRunner pellum(PELLUM_BINARY);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("/port=0");
    ASSERT_TRUE(pellum.start(arguments, {"NOTIFY_SOCKET=" + name}));
    const uint16_t port = pellum.waitPort();
    ASSERT_NE(port, 0) << pellum.errors();
    const std::regex status("STATUS=" + kCaption + " \\| " + kUptime + " \\| serving");
    ASSERT_TRUE(Eventually([&] { return has(status); }, kProgramGuard)) << ::testing::PrintToString(messages);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "READY=1");
    if (c.arguments.size() > 1) {
      // A node manager has the empty node purged: the status says so.
      auto answer = httptest::TestClient(port).request("GET", "/read_status@3");
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->body.rfind("count=0;purged=true;", 0), 0u) << answer->body;
      const std::regex purged("STATUS=" + kCaption + " \\| " + kUptime + " \\| purged");
      EXPECT_TRUE(Eventually([&] { return has(purged); }, kProgramGuard))
          << ::testing::PrintToString(messages);
    }
    EXPECT_EQ(pellum.stop(), 0);
    EXPECT_TRUE(has(std::regex("STOPPING=1")));
    EXPECT_EQ(messages.back(), "STOPPING=1");
    EXPECT_EQ(pellum.output().find('\x1b'), std::string::npos);
    close(sock);
  }
}
