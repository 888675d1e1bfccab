#pragma once
// The process's resources as the server module and its web monitor read them.
#include "platform/rtl/Object.h"
#include "server/zolGUIServerUtils.h"

#include <atomic>
#include <cstdint>

namespace zol {

class TZolGUIServerModule;
class TZolThreadTimer;

// The process's resources: memory, handles and the machine's processor load, each with its
// peak. Reads take the figures from the system and raise the peaks; the processor load is
// sampled by a timer of its own, first five seconds after start, then every second, so it
// reads 0 until then. Peaks only ever rise, whatever threads read at once.
class TZolGUIServerResources : public plat::TObject {
  PLAT_CLASS(TZolGUIServerResources, plat::TObject)
public:
  static constexpr uint32_t kFirstSampleMs = 5000;
  static constexpr uint32_t kSampleMs = 1000;

  // Module may be null (no server); a designing module gets no sampler.
  virtual void Create(TZolGUIServerModule* Module);

  // Bytes the heap has handed out; raises PeakMemoryUsed.
  int64_t MemoryUsed();
  int64_t PeakMemoryUsed() const { return FPeakMemory.load(); }
  // The process's resident set in bytes (0 when it cannot be read); the peak is the system's.
  int64_t ProcessMemoryUsed();
  int64_t PeakProcessMemoryUsed() const { return FPeakProcessMemory.load(); }
  int32_t USERObjects();
  int32_t PeakUSERObjects() const { return FPeakUSERObjects.load(); }
  int32_t GDIObjects();
  int32_t PeakGDIObjects() const { return FPeakGDIObjects.load(); }
  // The machine's processor load at the last sample, 0.0 to 1.0.
  double CPUUsage() const;
  double PeakCPUUsage() const;
  // Open file descriptors of the process (-1 when they cannot be counted).
  int32_t Handles();
  int32_t PeakHandles() const { return FPeakHandles.load(); }

  // The sampler's handler, on the timer's thread.
  void TTEvent(plat::TObject* Sender);
  // Samples taken so far: lets a test see the sampler's rounds.
  uint64_t Samples() const { return FSamples.load(); }
  TZolThreadTimer* ThreadTimer() const { return FThreadT; }

protected:
  void Destroy() override;

private:
  std::atomic<int64_t> FPeakMemory{0};
  std::atomic<int64_t> FPeakProcessMemory{0};
  std::atomic<int32_t> FPeakGDIObjects{0};
  std::atomic<int32_t> FPeakUSERObjects{0};
  std::atomic<int32_t> FPeakHandles{0};
  mutable TZolCriticalSection FCS; // guards the two processor figures
  double FLastCPU = 0;
  double FLastPeakCPU = 0;
  std::atomic<uint64_t> FSamples{0};
  TZolThreadTimer* FThreadT = nullptr; // owned
};

// The process's object counts as the system gives them: GDI and USER objects are a desktop
// system's and none here; handles are the open file descriptors, -1 when they cannot be counted.
int32_t ZolResGDI();
int32_t ZolResUserObj();
int32_t ZolResHandles();

} // namespace zol
