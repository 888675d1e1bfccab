/*
 * Keeps the process-wide add and remove hooks behind one mutex, publishes the module's properties,
 * and orders its life. Create builds the bare module through CreateNew, which tells the add hook,
 * and then reads the class's form resource. OnCreate fires inside Create when OldCreateOrder is
 * set, or else in AfterConstruction. OnDestroy fires in Destroy or in BeforeDestruction by the
 * same flag, and the remove hook runs after it. The getters return the hook by value, so it is
 * called after the lock is released.
 */
#include "platform/vcl/DataModule.h"

#include "platform/rtl/System.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/GlobalNames.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Resources.h"
#include "platform/streaming/Writer.h"

#include <mutex>

namespace plat {

namespace {
std::mutex gHookLock; // guards both hooks
TDataModuleHook gAddDataModule;
TDataModuleHook gRemoveDataModule;
} // namespace

TDataModuleHook AddDataModule() {
  std::lock_guard g(gHookLock);
  return gAddDataModule;
}

void SetAddDataModule(const TDataModuleHook& Hook) {
  std::lock_guard g(gHookLock);
  gAddDataModule = Hook;
}

TDataModuleHook RemoveDataModule() {
  std::lock_guard g(gHookLock);
  return gRemoveDataModule;
}

void SetRemoveDataModule(const TDataModuleHook& Hook) {
  std::lock_guard g(gHookLock);
  gRemoveDataModule = Hook;
}

PLAT_IMPLEMENT_PUBLISHED(TDataModule, TComponent) {
  P.Property("OldCreateOrder", &TDataModule::OldCreateOrder, &TDataModule::SetOldCreateOrder);
  P.Property("OnCreate", &TDataModule::OnCreate, &TDataModule::SetOnCreate);
  P.Property("OnDestroy", &TDataModule::OnDestroy, &TDataModule::SetOnDestroy);
}

void TDataModule::Create(TComponent* AOwner) {
  TGlobalNameSpaceWriteGuard guard;
  CreateNew(AOwner, 0);
  // Only a derived class reads a resource, and not while designing; a plain TDataModule stays
  // bare.
  if (ClassType() != TDataModule::StaticClass() && !ComponentState().Contains(csDesigning)) {
    if (!InitInheritedComponent(this, TDataModule::StaticClass()))
      throw EResNotFound("Resource " + ClassName() + " not found");
    // With OldCreateOrder, OnCreate fires right after the resource is read, and AfterConstruction
    // then skips it.
    if (OldCreateOrder())
      DoCreate();
  }
}

void TDataModule::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Each size is written only when nonzero, so a module left at 0 by 0 stores neither.
  Filer->DefineProperty(
      "Height", [this](TReader* Reader) { FHeight = Reader->ReadInteger(); },
      [this](TWriter* Writer) { Writer->WriteInteger(FHeight); }, FHeight != 0);
  Filer->DefineProperty(
      "Width", [this](TReader* Reader) { FWidth = Reader->ReadInteger(); },
      [this](TWriter* Writer) { Writer->WriteInteger(FWidth); }, FWidth != 0);
}

void TDataModule::CreateNew(TComponent* AOwner, int Dummy) {
  inherited::Create(AOwner);
  // A negative Dummy keeps the module from the add hook.
  if (TDataModuleHook hook = AddDataModule(); hook.Assigned() && Dummy >= 0)
    hook(this);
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
  // By this point OnDestroy has fired under either flag; the hook sees the module before the
  // component base is torn down.
  if (TDataModuleHook hook = RemoveDataModule(); hook.Assigned())
    hook(this);
  inherited::Destroy();
}

void TDataModule::fire(const TNotifyEvent& Event) {
  FireNotifyEvent(Event, this);
}

void TDataModule::DoCreate() {
  fire(FOnCreate);
}

void TDataModule::DoDestroy() {
  fire(FOnDestroy);
}

} // namespace plat
