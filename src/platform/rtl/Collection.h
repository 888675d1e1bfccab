#pragma once
// Collections: an ordered list of items of one class that the collection owns, each item
// knowing its collection and index. Resources store them as item lists; the owner of a
// collection (a component or another persistent) is what a name path goes through.
#include "platform/rtl/Component.h"

#include <vector>

namespace plat {

class TCollection;

class TCollectionItem : public TPersistent {
  PLAT_CLASS(TCollectionItem, TPersistent)
public:
  // The construction step: the item joins Collection (when given) at its end.
  virtual void Create(TCollection* Collection);

  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* Value);
  int ID() const { return FID; }
  int Index() const;
  virtual void SetIndex(int Value);
  virtual String GetDisplayName() const { return ClassName(); }
  String GetNamePath() const override;

protected:
  void Destroy() override;
  TPersistent* GetOwner() const override;
  // Tells the collection that this item (or, with AllItems, every item) changed.
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr; // not owned: the collection owns its items
  int FID = 0;
};

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };
using enum TCollectionNotification;

class TCollection : public TPersistent {
  PLAT_CLASS(TCollection, TPersistent)
public:
  // The construction step; ItemClass must derive from TCollectionItem.
  virtual void Create(TClass ItemClass);

  TClass ItemClass() const { return FItemClass; }
  int Count() const { return int(FItems.size()); }
  // EListError out of bounds.
  TCollectionItem* Items(int Index) const;

  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  TCollectionItem* FindItemID(int ID) const;

  virtual void BeginUpdate() { ++FUpdateCount; }
  virtual void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Copies the items of another collection, item by item through their Assign.
  void Assign(TPersistent* Source) override;
  String GetNamePath() const override;

protected:
  void Destroy() override;
  virtual void Notify(TCollectionItem*, TCollectionNotification) {}
  // Called after a change when no update is open; Item is null when all may have changed.
  virtual void Update(TCollectionItem*) {}
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TClass FItemClass = nullptr;
  std::vector<TCollectionItem*> FItems; // owned
  int FUpdateCount = 0;
  int FNextID = 0;
};

// A collection that knows the persistent it belongs to, for name paths and the designer.
class TOwnedCollection : public TCollection {
  PLAT_CLASS(TOwnedCollection, TCollection)
public:
  using TCollection::Create;
  virtual void Create(TPersistent* AOwner, TClass ItemClass);

protected:
  TPersistent* GetOwner() const override { return FOwner; }

private:
  TPersistent* FOwner = nullptr; // not owned
};

} // namespace plat
