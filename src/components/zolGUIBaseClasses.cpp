#include "components/zolGUIBaseClasses.h"

#include "components/zolGUIRTTI.h"
#include "platform/rtl/StringList.h"
#include "platform/streaming/GlobalNames.h"

namespace zol {

// ---- Components ----

PLAT_IMPLEMENT_CLASS(TZolGUIBaseComponent, plat::TComponent)

void TZolGUIBaseComponent::Create(plat::TComponent* AOwner) {
  FWebMode = ZolWebMode();
  FVCLMode = !FWebMode;
  inherited::Create(AOwner);
}

bool TZolGUIBaseComponent::SetVCLProperty(const String&, const plat::Variant&, bool) {
  return false;
}
bool TZolGUIBaseComponent::GetVCLProperty(const String&, plat::Variant&, bool) {
  return false;
}
bool TZolGUIBaseComponent::SetVCLClassProperty(const String&, plat::TObject*, bool) {
  return false;
}
bool TZolGUIBaseComponent::GetVCLClassProperty(const String&, plat::TObject*&, bool) {
  return false;
}
bool TZolGUIBaseComponent::SetVCLSetProperty(const String&, int, const void*) {
  return false;
}
bool TZolGUIBaseComponent::GetVCLSetProperty(const String&, int, void*) {
  return false;
}
bool TZolGUIBaseComponent::SetVCLSubClassProperty(const String&, const String&, bool, const plat::Variant&) {
  return false;
}
bool TZolGUIBaseComponent::GetVCLSubClassProperty(const String&, const String&, bool, plat::Variant&) {
  return false;
}

plat::TStringList* _zolRegClasses = nullptr;

namespace {

int gUnitCounter = 0;

// Holds the platform's name space for reading, as class look-ups do.
class TNameSpaceReadGuard {
public:
  TNameSpaceReadGuard() { plat::GlobalNameSpace().BeginRead(); }
  ~TNameSpaceReadGuard() { plat::GlobalNameSpace().EndRead(); }
  TNameSpaceReadGuard(const TNameSpaceReadGuard&) = delete;
  TNameSpaceReadGuard& operator=(const TNameSpaceReadGuard&) = delete;
};

} // namespace

plat::TClass zolGetClass(const String& Name) {
  const TNameSpaceReadGuard guard;
  if (!_zolRegClasses)
    return nullptr;
  const int index = _zolRegClasses->IndexOf(Name);
  return index < 0 ? nullptr : reinterpret_cast<plat::TClass>(_zolRegClasses->Objects(index));
}

void initializeZolGUIBaseClasses() {
  --gUnitCounter;
}

void finalizeZolGUIBaseClasses() {
  if (++gUnitCounter != 0)
    return;
  const plat::TGlobalNameSpaceWriteGuard guard;
  plat::FreeAndNil(_zolRegClasses);
}

// ---- Controls ----

} // namespace zol
