/*
 * Answers process and machine figures from the platform layer and the file system: module paths, a
 * version string only for the running executable, memory counts, file time stamps, and a processor
 * load taken from the difference between two readings, which the counters below keep between
 * calls.
 */
#include "server/zolWinUtils.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Process.h"

#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace zol {

namespace {

// Idle and total processor times of the previous GetCPUUsage call; a total of 0 means no reading
// has been taken yet.
std::mutex gCpuLock;
int64_t gPrevIdle = 0;  // guarded by gCpuLock
int64_t gPrevTotal = 0; // guarded by gCpuLock

} // namespace

std::string GetModulePath(uintptr_t Module) {
  return plat::ExtractFilePath(GetLibraryName(Module));
}

std::string GetLibraryName(uintptr_t Module) {
  return plat::GetModuleFileName(Module);
}

std::string GetFileVersion(const std::string& FileName) {
  struct stat file {
  }, self{};
  // The file counts as the executable only when its device and inode match those of
  // /proc/self/exe, so another path or a hard link to it also qualifies.
  if (stat(plat::ToNativePath(FileName).c_str(), &file) != 0 || stat("/proc/self/exe", &self) != 0 ||
      file.st_dev != self.st_dev || file.st_ino != self.st_ino)
    return {};
  int parts[4] = {};
  std::vector<std::string> numbers = plat::SplitString(ZOL_VERSION, ".");
  // Parts past the fourth are ignored and missing ones stay 0, so a build version of two parts
  // gives "a.b.0.0"; each part keeps only its low 16 bits.
  for (size_t i = 0; i < numbers.size() && i < 4; ++i)
    parts[i] = plat::StrToIntDef(numbers[i], 0) & 0xFFFF;
  return plat::Format("%d.%d.%d.%d", {parts[0], parts[1], parts[2], parts[3]});
}

uint64_t GetProcessMemoryUsed(uint64_t& Peak) {
  auto figures = plat::ReadProcessMemory();
  if (!figures)
    return std::numeric_limits<uint64_t>::max();
  Peak = figures->PeakWorkingSet;
  return figures->WorkingSet;
}

uint64_t GetMemoryUsed() {
  return plat::HeapBytesInUse();
}

plat::TDateTime GetFileModDate(const std::string& FileName) {
  struct stat st {};
  if (FileName.empty() || stat(plat::ToNativePath(FileName).c_str(), &st) != 0)
    return 0;
  // Seconds and nanoseconds become whole milliseconds since the epoch.
  return plat::UnixToLocalDateTime(int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

double GetCPUUsage() {
  auto times = plat::ReadCpuTimes();
  if (!times)
    return -1.0;
  int64_t idle = int64_t(times->Idle), total = int64_t(times->Total);
  std::lock_guard g(gCpuLock);
  double result = 0.0;
  int64_t totalDelta = total - gPrevTotal;
  // Example: previous idle 100 and total 1000, now 160 and 1200, gives 1 - 60/200 = 0.7.
  if (gPrevTotal > 0 && totalDelta > 0)
    result = 1.0 - double(idle - gPrevIdle) / double(totalDelta);
  gPrevIdle = idle;
  gPrevTotal = total;
  // The kernel's idle figure may step back a little (its I/O-wait part is an estimate); a load
  // outside the possible range is clamped into it.
  if (result > 1.0)
    result = 1.0;
  else if (result < 0.0)
    result = 0.0;
  return result;
}

void CreatePath(const std::string& Folder) {
  plat::ForceDirectories(Folder);
}

} // namespace zol
