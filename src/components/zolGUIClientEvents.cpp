#include "components/zolGUIClientEvents.h"

#include "platform/rtti/Published.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolEventStrings, plat::TStringList)

PLAT_IMPLEMENT_PUBLISHED(TZolClientEvents, plat::TPersistent) {
  using T = TZolClientEvents;
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
  P.Property("ExtEvents", &T::ExtEvents, &T::SetExtEvents);
  P.Property("ZolEvents", &T::ZolEvents, &T::SetZolEvents);
}

void TZolClientEvents::Create(plat::TComponent* Owner) {
  Fowner = Owner;
  FEnabled = true;
  FExtEvents = plat::NewObject<TZolEventStrings>();
  FZolEvents = plat::NewObject<TZolEventStrings>();
}

void TZolClientEvents::Destroy() {
  plat::FreeAndNil(FExtEvents);
  plat::FreeAndNil(FZolEvents);
  inherited::Destroy();
}

void TZolClientEvents::SetExtEvents(plat::TStrings* Value) {
  FExtEvents->Assign(Value);
}

void TZolClientEvents::SetZolEvents(plat::TStrings* Value) {
  FZolEvents->Assign(Value);
}

bool TZolClientEvents::IsStored() const {
  return !FEnabled || FExtEvents->Count() > 0 || FZolEvents->Count() > 0;
}

void TZolClientEvents::Assign(plat::TPersistent* Source) {
  auto* source = plat::ObjectAs<TZolClientEvents>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FExtEvents->Assign(source->FExtEvents);
  FZolEvents->Assign(source->FZolEvents);
}

} // namespace zol
