#pragma once
// Persistent objects and components. A component is owned by its owner, which frees it with
// itself (last first); free notification lets a component learn that another one it refers
// to is going, so it can clear that reference.
#include "platform/rtl/LifeToken.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

class TFiler;
class TReader;
class TWriter;

class TPersistent : public TObject {
  PLAT_CLASS(TPersistent, TObject)
public:
  // Copies Source into this object; a class that cannot take Source asks Source to assign
  // itself (AssignTo), which raises EConvertError when neither knows the other.
  virtual void Assign(TPersistent* Source);
  virtual String GetNamePath() const;
  // Declares data that is streamed besides the published properties (TFiler::DefineProperty).
  virtual void DefineProperties(TFiler*) {}

protected:
  virtual void AssignTo(TPersistent* Dest);
  virtual TPersistent* GetOwner() const { return nullptr; }
};

enum class TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance,
};
using TComponentState = TSet<TComponentStateItem>;
using enum TComponentStateItem;

enum class TOperation { opInsert, opRemove };
using enum TOperation;

class TComponent;
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
  PLAT_CLASS(TComponent, TPersistent)
  friend class TReader;
  friend class TWriter;

public:
  // The construction step; derived classes override it and call the inherited one first.
  virtual void Create(TComponent* AOwner);

  TComponent* Owner() const { return FOwner; }
  const String& Name() const { return FName; }
  // Renames; the owner's published field of the old name is cleared, that of the new set.
  virtual void SetName(const String& NewName);
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t v) { FTag = v; }

  const TComponentState& ComponentState() const { return FComponentState; }
  int ComponentCount() const { return int(FComponents.size()); }
  TComponent* Components(int Index) const;
  int ComponentIndex() const;

  // The owned component of that name, compared without regard to case; null when none.
  TComponent* FindComponent(const String& AName) const;

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();
  void Destroying();

  // Asks to be told (Notification with opRemove) when AComponent is freed, and tells it the same.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  String GetNamePath() const override;

  // State changes used by the form-resource reader.
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetInline(bool Value);
  void Loading() { FComponentState.Include(csLoading); }
  virtual void Loaded() { FComponentState.Exclude(csLoading); }

  // Where a non-visual component sits in the designer: Left in the low word, Top in the high.
  int32_t DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(int32_t Value) { FDesignInfo = Value; }
  void DefineProperties(TFiler* Filer) override;

  // The life token that weak references share: it points at the component until the component
  // starts to go (BeforeDestruction, or the destroy path of a failed construction).
  const std::shared_ptr<TComponent*>& LifeToken();
  void BeforeDestruction() override;

  // Streaming: the children a component writes, who owns and parents the children it reads.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }

protected:
  void Destroy() override;
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void ValidateInsert(TComponent*) {}
  virtual void ValidateContainer(TComponent* AComponent);
  virtual void SetChildOrder(TComponent*, int) {}
  virtual void SetParentComponent(TComponent*) {}
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  virtual void GetChildren(const TGetChildProc&, TComponent* /*Root*/) {}
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  // Points the owner's published field of this component's name at it, or clears it.
  void SetReference(bool Enable);
  TPersistent* GetOwner() const override { return FOwner; }
  void SetComponentStateItem(TComponentStateItem Item, bool On);

  TComponentState FComponentState;

private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  void RemoveFreeNotifications();

  TComponent* FOwner = nullptr; // not owned: the owner owns us
  String FName;
  intptr_t FTag = 0;
  int32_t FDesignInfo = 0;
  std::vector<TComponent*> FComponents;   // owned, freed last first
  std::vector<TComponent*> FFreeNotifies; // not owned: the components that asked to be told
  TLifeToken<TComponent> FLifeToken;      // ended as the component goes
  void endLife();
};

// A reference to a component that does not keep it alive and answers null once the component
// started to go: for records that outlive what they name (a handler may free its control).
template <class T> using TComponentRef = TLifeRef<T, TComponent>;

// Builds a component the way the platform's constructor does: allocation, the construction
// step with the owner, then AfterConstruction.
template <class T> T* NewComponent(TComponent* AOwner) {
  return NewObject<T>(AOwner);
}

// Builds a component of a class known only at run time; EInvalidCast when it is no component.
TComponent* CreateComponent(TClass AClass, TComponent* AOwner);

bool IsValidIdent(const String& Ident);

} // namespace plat
