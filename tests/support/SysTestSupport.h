#pragma once
// Helpers for tests of threads and files: a manual interval clock installed for one test, a
// temporary folder removed afterwards, a folder made read-only where it is, permission bits that
// bind root too, the process's threads, and a bounded wait for a
// condition that another thread makes true (the bound only guards against a hang).
#include "platform/sys/Clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/capability.h>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline constexpr std::chrono::seconds kHangGuard{30};

class ScopedManualClock {
public:
  explicit ScopedManualClock(uint64_t Start = 1000000) : Clock(Start) { plat::SetIntervalClock(&Clock); }
  ~ScopedManualClock() { plat::SetIntervalClock(nullptr); }
  plat::ManualClock Clock;
};

class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zoltest-XXXXXX").string();
    Path = mkdtemp(pattern.data());
    Path += "/";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string Path; // ends with "/"
};

// The folder read-only where it is (a read-only bind mount of itself, which needs root) until
// Lift or the end of the object.
class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(const std::string& Folder) : FFolder(Folder) {
    if (::mount(Folder.c_str(), Folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      FError = std::strerror(errno);
      return;
    }
    FMounted = true;
    if (::mount(nullptr, Folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      FError = std::strerror(errno);
  }
  ~ReadOnlyFolder() { Lift(); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  // Empty when the folder is read-only now.
  const std::string& error() const { return FError; }
  // The folder takes files again.
  void Lift() {
    if (FMounted)
      ::umount2(FFolder.c_str(), MNT_DETACH);
    FMounted = false;
  }

private:
  std::string FFolder;
  bool FMounted = false;
  std::string FError;
};

// For the calling thread, while the object lives, the files' permission bits bind root as well:
// the capabilities that pass over them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave its
// effective set. So a file of mode 000 gives "Permission denied" to whoever runs the tests.
class PermissionBitsBind {
public:
  PermissionBitsBind() {
    FHeader.version = _LINUX_CAPABILITY_VERSION_3;
    FHeader.pid = 0;
    if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
      return;
    __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    FReduced = ::syscall(SYS_capset, &FHeader, reduced) == 0;
  }
  ~PermissionBitsBind() {
    if (FReduced)
      ::syscall(SYS_capset, &FHeader, FSaved);
  }
  PermissionBitsBind(const PermissionBitsBind&) = delete;
  PermissionBitsBind& operator=(const PermissionBitsBind&) = delete;

private:
  __user_cap_header_struct FHeader{};
  __user_cap_data_struct FSaved[2]{};
  bool FReduced = false;
};

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The names of the files of a folder (not its sub-folders), sorted; none when it is missing.
inline std::vector<std::string> FilesOf(const std::string& Folder) {
  std::vector<std::string> names;
  if (std::filesystem::exists(Folder))
    for (const auto& e : std::filesystem::directory_iterator(Folder))
      if (e.is_regular_file())
        names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The kernel ids of the process's threads, sorted.
inline std::vector<int> ThreadIds() {
  std::vector<int> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
    ids.push_back(std::stoi(e.path().filename().string()));
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The threads of the process that were not among Before (a result of ThreadIds). A thread is
// listed as soon as the call that started it has returned, so an empty answer right after an
// action shows that the action started none.
inline std::vector<int> ThreadsStartedSince(const std::vector<int>& Before) {
  const std::vector<int> now = ThreadIds();
  std::vector<int> started;
  std::set_difference(now.begin(), now.end(), Before.begin(), Before.end(), std::back_inserter(started));
  return started;
}

// Polls Cond until it holds; false when the hang guard (or Limit) ran out first. For conditions
// that nothing notifies, such as a file's content.
inline bool Eventually(const std::function<bool()>& Cond, std::chrono::milliseconds Limit = kHangGuard) {
  auto end = std::chrono::steady_clock::now() + Limit;
  while (!Cond()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A value that threads change and tests wait on.
template <class T> class Watched {
public:
  void Set(T v) {
    std::lock_guard g(FLock);
    FValue = v;
    FCv.notify_all();
  }
  void Update(const std::function<void(T&)>& f) {
    std::lock_guard g(FLock);
    f(FValue);
    FCv.notify_all();
  }
  T Get() const {
    std::lock_guard g(FLock);
    return FValue;
  }
  // True when Pred held before the hang guard ran out.
  bool WaitFor(const std::function<bool(const T&)>& Pred) const {
    std::unique_lock lock(FLock);
    return FCv.wait_for(lock, kHangGuard, [&] { return Pred(FValue); });
  }

private:
  mutable std::mutex FLock;
  mutable std::condition_variable FCv;
  T FValue{};
};

} // namespace testsupport
