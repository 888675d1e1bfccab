#pragma once
// A data module: a component without a window that holds settings and other components and is
// read from its form resource (named after its class) when it is created, over the defaults
// that its bare constructor (CreateNew) set. Its create and destroy events run after the whole
// construction and before any destruction, so handlers see a complete module.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"

namespace plat {

class TDataModule : public TComponent {
  PLAT_CLASS(TDataModule, TComponent)
public:
  // CreateNew, then, for a class derived from this one, the form resources of its class
  // levels; EResNotFound when none has one.
  void Create(TComponent* AOwner) override;
  // The module without its resource.
  virtual void CreateNew(TComponent* AOwner, int Dummy = 0);
  void AfterConstruction() override;
  void BeforeDestruction() override;

  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(const TNotifyEvent& Value) { FOnCreate = Value; }
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(const TNotifyEvent& Value) { FOnDestroy = Value; }
  // The module's size in the designer, kept only so that resources read and write it.
  int Height() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  void DefineProperties(TFiler* Filer) override;

protected:
  // Fire the events; an exception goes to ApplicationHandleException when one is installed.
  virtual void DoCreate();
  virtual void DoDestroy();
  void Destroy() override;

private:
  void fire(const TNotifyEvent& Event);

  bool FOldCreateOrder = false;
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnDestroy;
  int FHeight = 0;
  int FWidth = 0;
};

// The process-wide data-module hooks: told of every data module made (unless its bare
// constructor was given a negative Dummy) and of every one destroyed. A framework may keep
// the previous hooks and chain them. Any thread.
using TDataModuleHook = TEvent<void(TDataModule* DataModule)>;
TDataModuleHook AddDataModule();
void SetAddDataModule(const TDataModuleHook& Hook);
TDataModuleHook RemoveDataModule();
void SetRemoveDataModule(const TDataModuleHook& Hook);

// Builds a data module the way its bare constructor does: without its form resource.
template <class T> T* CreateNewDataModule(TComponent* AOwner) {
  return NewObjectBy<T>(&T::CreateNew, AOwner, 0);
}

} // namespace plat
