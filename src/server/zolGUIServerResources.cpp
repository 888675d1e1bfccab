// The process's resources with their peaks, and the sampler of the machine's processor load.
#include "server/zolGUIServerResources.h"

#include "components/zolGUIUtils.h"
#include "platform/rtl/Component.h"
#include "server/zolGUIServer.h"
#include "server/zolThreadTimer.h"
#include "server/zolWinUtils.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolGUIServerResources, plat::TObject)

int32_t ZolResGDI() {
  return 0;
}

int32_t ZolResUserObj() {
  return 0;
}

int32_t ZolResHandles() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir)
    return -1;
  // The listing's own descriptor is no handle of the process's.
  const int own = dirfd(dir);
  int32_t count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.')
      continue;
    if (std::atoi(entry->d_name) != own)
      ++count;
  }
  closedir(dir);
  return count;
}

void TZolGUIServerResources::Create(TZolGUIServerModule* Module) {
  if (Module && Module->ComponentState().Contains(plat::csDesigning))
    return;
  FThreadT = plat::NewComponent<TZolThreadTimer>(nullptr);
  FThreadT->SetInterval(kFirstSampleMs);
  FThreadT->SetOnTimer(plat::TNotifyEvent(this, &TZolGUIServerResources::TTEvent));
  FThreadT->SetEnabled(true);
}

void TZolGUIServerResources::Destroy() {
  // The worker has ended once the timer is gone: no sample runs on a freed object. The pointer is
  // cleared only then, since a sample that runs meanwhile reads it.
  if (FThreadT) {
    FThreadT->Free();
    FThreadT = nullptr;
  }
  inherited::Destroy();
}

void TZolGUIServerResources::TTEvent(plat::TObject*) {
  FThreadT->SetInterval(kSampleMs);
  const double load = GetCPUUsage();
  // A load that cannot be read leaves the last one standing.
  if (load >= 0) {
    ZolLockGuard g(FCS);
    FLastCPU = load;
    if (load > FLastPeakCPU)
      FLastPeakCPU = load;
  }
  FSamples.fetch_add(1);
}

double TZolGUIServerResources::CPUUsage() const {
  ZolLockGuard g(FCS);
  return FLastCPU;
}

double TZolGUIServerResources::PeakCPUUsage() const {
  ZolLockGuard g(FCS);
  return FLastPeakCPU;
}

int64_t TZolGUIServerResources::MemoryUsed() {
  const int64_t used = int64_t(GetMemoryUsed());
  zolRaisePeak(FPeakMemory, used);
  return used;
}

int64_t TZolGUIServerResources::ProcessMemoryUsed() {
  uint64_t peak = 0;
  const uint64_t used = GetProcessMemoryUsed(peak);
  if (used == std::numeric_limits<uint64_t>::max())
    return 0;
  zolRaisePeak(FPeakProcessMemory, int64_t(peak));
  return int64_t(used);
}

int32_t TZolGUIServerResources::GDIObjects() {
  const int32_t count = ZolResGDI();
  zolRaisePeak(FPeakGDIObjects, count);
  return count;
}

int32_t TZolGUIServerResources::USERObjects() {
  const int32_t count = ZolResUserObj();
  zolRaisePeak(FPeakUSERObjects, count);
  return count;
}

int32_t TZolGUIServerResources::Handles() {
  const int32_t count = ZolResHandles();
  zolRaisePeak(FPeakHandles, count);
  return count;
}

} // namespace zol
