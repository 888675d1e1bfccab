#pragma once
// Figures of this process and of the machine, read from /proc: where the executable lives,
// how much memory the process holds and its heap has handed out, and the processor times
// that a load figure is computed from.
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// Full file name of the executable (Module 0) or of the loaded module that contains the
// address Module; empty when it cannot be found.
std::string GetModuleFileName(uintptr_t Module = 0);

struct MemoryFigures {
  uint64_t WorkingSet = 0;     // resident bytes now
  uint64_t PeakWorkingSet = 0; // the most resident bytes so far
};
std::optional<MemoryFigures> ReadProcessMemory();
// The figures in the text of /proc/self/status; none when a figure is missing.
std::optional<MemoryFigures> ParseProcessStatus(const std::string& Text);

// Bytes the process's heap has handed out and not yet taken back.
uint64_t HeapBytesInUse();

// Gives the heap's free pages back to the system, in every arena, so that resident memory falls
// after much was freed; answers whether any went back. Costs a walk over the free lists.
bool ReleaseFreeHeap();

// Stops the heap from giving middle-sized blocks (up to 8 MiB) mappings of their own, so that an
// answer of that size does not pay for a mapping, its page faults and its unmapping on every
// request, and lets every thread's arena give back the free space at its top as blocks are freed.
// Idempotent; does nothing under a sanitizer's allocator.
void MapOnlyLargeBlocks();

// Processor times of the whole machine, in the kernel's ticks: Total counts every state,
// idle ones included, so Idle / Total is the idle share.
struct CpuTimes {
  uint64_t Idle = 0;
  uint64_t Total = 0;
};
std::optional<CpuTimes> ReadCpuTimes();
// The times on the first "cpu" line of the text of /proc/stat.
std::optional<CpuTimes> ParseCpuTimes(const std::string& Text);

} // namespace plat
