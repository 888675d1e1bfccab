#pragma once
// A program of the project run by a test: started from a copy of itself in a temporary folder of
// its own (its working folder), its standard output and error in files there, no input. A
// program on the server module started with /port=0 listens on a port the system chose and
// names it on standard output, where the test reads it: no test races another process for a
// port. A program still running when its runner goes is killed and waited for.
//
// Also the file through which a test moves such a program's interval clock.
#include "platform/sys/Clock.h"
#include "support/SysTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace testsupport {

// How long a program (on a loaded machine, perhaps under the sanitizers) gets to start and to
// end; the bound only keeps a broken program from hanging the suite.
inline constexpr std::chrono::seconds kProgramGuard{60};

class ProgramRunner {
public:
  explicit ProgramRunner(const std::string& Binary)
      : FProgram(FDir.Path + std::filesystem::path(Binary).filename().string()), FFolder(FDir.Path) {
    std::filesystem::copy_file(Binary, FProgram);
    std::filesystem::permissions(FProgram, std::filesystem::perms::owner_all);
  }
  // A program file run where it lies, not copied (a second copy of a program started from the
  // folder of a running one); its standard output and error still go to a folder of its own.
  struct InPlace {
    std::string Program;
  };
  explicit ProgramRunner(const InPlace& Program)
      : FProgram(Program.Program),
        FFolder(std::filesystem::path(Program.Program).parent_path().string() + "/") {}
  ~ProgramRunner() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  // Starts the copy with Arguments, in the test's environment with Environment ("NAME=value")
  // added or put in place; false when it could not be started.
  bool start(const std::vector<std::string>& Arguments, const std::vector<std::string>& Environment = {}) {
    std::vector<std::string> args{FProgram};
    args.insert(args.end(), Arguments.begin(), Arguments.end());
    std::vector<std::string> env(Environment);
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const size_t equals = entry.find('=');
      const std::string name = entry.substr(0, equals == std::string::npos ? entry.size() : equals + 1);
      bool replaced = false;
      for (const std::string& own : Environment)
        replaced |= own.rfind(name, 0) == 0;
      if (!replaced)
        env.push_back(entry);
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, (FDir.Path + "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (FDir.Path + "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    const int rc = posix_spawn(&FPid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
      FPid = -1;
    return rc == 0;
  }

  // The ports the program said it listens on, in its order.
  std::vector<uint16_t> ports() const {
    static const std::string kStarted = "HTTP Server Started on Port: ";
    std::vector<uint16_t> found;
    const std::string out = output();
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      if (out.compare(at, kStarted.size(), kStarted) == 0)
        found.push_back(uint16_t(std::stoul(out.substr(at + kStarted.size(), end - at - kStarted.size()))));
    return found;
  }

  // Waits until the program names the port it listens on, its first one; 0 when it ended first
  // or the guard ran out.
  uint16_t waitPort() {
    std::vector<uint16_t> found;
    Eventually([&] { return !(found = ports()).empty() || ended(); }, kProgramGuard);
    return found.empty() ? 0 : found.front();
  }

  // The exit status (128 + the signal for a program that a signal ended), or -1 when the program
  // did not end within Limit.
  int waitExit(std::chrono::milliseconds Limit = kProgramGuard) {
    return Eventually([&] { return ended(); }, Limit) ? FStatus : -1;
  }

  void signal(int Signal) const {
    if (FPid > 0)
      kill(FPid, Signal);
  }

  // Asks the program to end in order; one that does not end within the guard is killed. Its exit
  // status, or -1 after a kill.
  int stop() {
    if (ended())
      return FStatus;
    signal(SIGTERM);
    const int status = waitExit();
    if (status == -1 && FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
      FPid = -1;
    }
    return status;
  }

  pid_t pid() const { return FPid; }
  std::string output() const { return ReadFile(FDir.Path + "stdout.txt"); }
  std::string errors() const { return ReadFile(FDir.Path + "stderr.txt"); }
  // The program's folder, with a trailing "/".
  const std::string& folder() const { return FFolder; }

private:
  static std::vector<char*> pointers(std::vector<std::string>& Texts) {
    std::vector<char*> all;
    for (std::string& t : Texts)
      all.push_back(t.data());
    all.push_back(nullptr);
    return all;
  }

  bool ended() {
    if (FPid <= 0)
      return true;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) != FPid)
      return false;
    FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FPid = -1;
    return true;
  }

  TempDir FDir; // standard output and error; the program's folder unless it runs in place
  std::string FProgram;
  std::string FFolder;
  pid_t FPid = -1;
  int FStatus = -1;
};

// The file that moves the interval clock of a program started with it (ProgramClock::variable()
// in its environment; plat::NewFileOffsetClock): Advance runs that clock further ahead of the
// machine's. Each value is put in place by a rename, so the program never reads half a number.
class ProgramClock {
public:
  ProgramClock() { write(); }
  std::string file() const { return FDir.Path + "clock"; }
  std::string variable() const { return std::string(plat::kTestClockVariable) + "=" + file(); }
  void Advance(uint64_t Ms) {
    FLead += Ms;
    write();
  }

private:
  void write() const {
    std::ofstream(FDir.Path + "clock.new") << FLead;
    std::filesystem::rename(FDir.Path + "clock.new", file());
  }

  TempDir FDir;
  uint64_t FLead = 0;
};

} // namespace testsupport
