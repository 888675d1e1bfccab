#include "platform/sys/Process.h"

#include <cstddef>
#include <dlfcn.h>
#include <fstream>
#include <link.h>
#include <malloc.h>
#include <sstream>
#include <unistd.h>
#include <vector>

// Present only when the sanitizers replace the heap; glibc's figures then count nothing.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace plat {

namespace {

std::optional<std::string> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string readLink(const char* path) {
  std::vector<char> buf(1024);
  for (;;) {
    ssize_t n = readlink(path, buf.data(), buf.size());
    if (n < 0)
      return {};
    if (size_t(n) < buf.size())
      return std::string(buf.data(), size_t(n));
    buf.resize(buf.size() * 2);
  }
}

// The value in kB of the "Key:" line, in bytes.
std::optional<uint64_t> statusBytes(const std::string& text, const std::string& key) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos)
      end = text.size();
    if (text.compare(pos, key.size(), key) == 0 && pos + key.size() < end && text[pos + key.size()] == ':') {
      std::istringstream line(text.substr(pos + key.size() + 1, end - pos - key.size() - 1));
      uint64_t kb;
      std::string unit;
      if (line >> kb >> unit && unit == "kB")
        return kb * 1024;
      return std::nullopt;
    }
    pos = end + 1;
  }
  return std::nullopt;
}

} // namespace

std::string GetModuleFileName(uintptr_t Module) {
  if (Module == 0)
    return readLink("/proc/self/exe");
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<const void*>(Module), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0 ||
      !map)
    return {};
  // The main program's entry has an empty name; a library's is the file it was loaded from.
  if (!map->l_name || !*map->l_name)
    return readLink("/proc/self/exe");
  return map->l_name;
}

std::optional<MemoryFigures> ParseProcessStatus(const std::string& Text) {
  auto rss = statusBytes(Text, "VmRSS");
  auto hwm = statusBytes(Text, "VmHWM");
  if (!rss || !hwm)
    return std::nullopt;
  return MemoryFigures{*rss, *hwm};
}

std::optional<MemoryFigures> ReadProcessMemory() {
  auto text = readFile("/proc/self/status");
  return text ? ParseProcessStatus(*text) : std::nullopt;
}

uint64_t HeapBytesInUse() {
  if (__sanitizer_get_current_allocated_bytes)
    return __sanitizer_get_current_allocated_bytes();
  struct mallinfo2 mi = mallinfo2();
  return uint64_t(mi.uordblks) + uint64_t(mi.hblkhd);
}

bool ReleaseFreeHeap() {
  return malloc_trim(0) != 0;
}

void MapOnlyLargeBlocks() {
  if (__sanitizer_get_current_allocated_bytes)
    return;
  static const bool done = [] {
    // A fixed mapping threshold, so that a compressed file or a long answer above 128 KiB does
    // not get a mapping of its own and its munmap at every request: blocks up to this size come
    // from the arenas, and go back with them.
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    // A thread's arena gives the free space at its top back only while a block is freed into it
    // (a trim of the whole heap does not reach it). Small blocks freed onto the fast lists do
    // not reach the top until a trim gathers them there, so after a burst of sessions every
    // connection and worker thread's arena kept its peak resident, though nearly all of it was
    // free. Without fast lists every free block joins its neighbours at once (the per-thread
    // cache in front still serves the small sizes), and a top above 64 KiB goes back whole.
    mallopt(M_MXFAST, 0);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024);
    mallopt(M_TOP_PAD, 0);
    return true;
  }();
  (void)done;
}

std::optional<CpuTimes> ParseCpuTimes(const std::string& Text) {
  std::istringstream in(Text);
  std::string label;
  if (!(in >> label) || label != "cpu")
    return std::nullopt;
  // user nice system idle iowait irq softirq steal; guest times are already in user and nice.
  uint64_t f[8] = {};
  int read = 0;
  while (read < 8 && in >> f[read])
    ++read;
  if (read < 4)
    return std::nullopt;
  CpuTimes t;
  t.Idle = f[3] + f[4];
  for (int i = 0; i < read; ++i)
    t.Total += f[i];
  return t;
}

std::optional<CpuTimes> ReadCpuTimes() {
  auto text = readFile("/proc/stat");
  return text ? ParseCpuTimes(*text) : std::nullopt;
}

} // namespace plat
