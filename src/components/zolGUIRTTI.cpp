#include "components/zolGUIRTTI.h"

namespace zol {

std::atomic<bool> ZolDesignMode{true};
std::atomic<plat::TThreadID> VCLThreadId{0};

bool ZolWebMode() {
  return !ZolDesignMode.load() && plat::GetCurrentThreadId() != VCLThreadId.load();
}

void InitVCLThreadId() {
  VCLThreadId.store(plat::GetCurrentThreadId());
}

TZolWebModeScope::TZolWebModeScope(bool DesignMode, plat::TThreadID ThreadId)
    : FDesignMode(ZolDesignMode.exchange(DesignMode)), FThreadId(VCLThreadId.exchange(ThreadId)) {}

TZolWebModeScope::~TZolWebModeScope() {
  ZolDesignMode.store(FDesignMode);
  VCLThreadId.store(FThreadId);
}

} // namespace zol
