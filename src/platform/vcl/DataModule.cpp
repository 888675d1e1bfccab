#include "platform/vcl/DataModule.h"

#include "platform/rtl/System.h"

namespace plat {

PLAT_IMPLEMENT_CLASS(TDataModule, TComponent)

void TDataModule::Create(TComponent* AOwner) {
  CreateNew(AOwner, 0);
  if (OldCreateOrder())
    DoCreate();
}

void TDataModule::CreateNew(TComponent* AOwner, int) {
  inherited::Create(AOwner);
}

void TDataModule::AfterConstruction() {
  inherited::AfterConstruction();
  if (!OldCreateOrder())
    DoCreate();
}

void TDataModule::BeforeDestruction() {
  Destroying();
  inherited::BeforeDestruction();
  if (!OldCreateOrder())
    DoDestroy();
}

void TDataModule::Destroy() {
  if (OldCreateOrder())
    DoDestroy();
  inherited::Destroy();
}

void TDataModule::fire(const TNotifyEvent& Event) {
  if (!Event.Assigned())
    return;
  try {
    Event(this);
  } catch (...) {
    TNotifyEvent handler = ApplicationHandleException();
    if (!handler.Assigned())
      throw;
    handler(this);
  }
}

void TDataModule::DoCreate() {
  fire(FOnCreate);
}

void TDataModule::DoDestroy() {
  fire(FOnDestroy);
}

} // namespace plat
