/*
 * Implements collections whose items keep a back pointer and an ID, while the collection's list
 * holds the record of membership. Items join and leave through TCollectionItem::SetCollection,
 * which calls the private InsertItem and RemoveItem, so the list, the back pointer, the ID and the
 * Notify and Update hooks change together. Changes call Update only while no BeginUpdate is open.
 * Clear and Assign raise the update count so that many removals end in at most one Update. Destroy
 * raises the count for good.
 */
#include "platform/rtl/Collection.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtti/PropAccess.h"

#include <algorithm>

namespace plat {

PLAT_IMPLEMENT_CLASS(TCollectionItem, TPersistent)
PLAT_IMPLEMENT_CLASS(TCollection, TPersistent)
PLAT_IMPLEMENT_CLASS(TOwnedCollection, TCollection)

// --- TCollectionItem ---

void TCollectionItem::Create(TCollection* Collection) {
  // Joining through SetCollection gives the item its ID and places it last.
  SetCollection(Collection);
}

void TCollectionItem::Destroy() {
  // Leaving first takes the item out of its collection's list, so the list does not keep a freed
  // item.
  SetCollection(nullptr);
  inherited::Destroy();
}

void TCollectionItem::SetCollection(TCollection* Value) {
  // Setting the same collection again returns at once, so nothing is notified or renumbered;
  // joining another collection gives the item a fresh ID.
  if (FCollection == Value)
    return;
  if (FCollection)
    FCollection->RemoveItem(this);
  if (Value)
    Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection)
    return -1;
  auto& items = FCollection->FItems;
  // Found by linear search, so Index costs time in proportion to Count.
  return int(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int cur = Index();
  if (cur < 0 || Value == cur)
    return;
  auto& items = FCollection->FItems;
  // Out-of-range targets are clamped: with 3 items, SetIndex(7) moves the item to index 2, and
  // SetIndex(-1) moves it to index 0.
  Value = std::clamp(Value, 0, int(items.size()) - 1);
  items.erase(items.begin() + cur);
  items.insert(items.begin() + Value, this);
  // A move shifts the other items' indexes, so the change is reported for all items.
  Changed(true);
}

TPersistent* TCollectionItem::GetOwner() const {
  return FCollection;
}

String TCollectionItem::GetNamePath() const {
  if (!FCollection)
    return ClassName();
  // Example: a collection path of "Owner.Items" and index 2 give "Owner.Items[2]".
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool AllItems) {
  // Inside an open update nothing is reported here; EndUpdate later reports one change for all
  // items.
  if (FCollection && FCollection->FUpdateCount == 0)
    FCollection->Update(AllItems ? nullptr : this);
}

// --- TCollection ---

void TCollection::Create(TClass ItemClass) {
  // The class must also be instantiable, since Add creates items through NewInstance.
  if (!ItemClass || !ItemClass->InheritsFrom(TCollectionItem::StaticClass()) || !ItemClass->NewInstance)
    throw EInvalidCast("Invalid class typecast");
  FItemClass = ItemClass;
}

void TCollection::Destroy() {
  // The count is never lowered again, so neither Clear's EndUpdate nor the removals call Update on
  // an object being destroyed.
  FUpdateCount = 1; // no Update calls for a collection that goes
  Clear();
  inherited::Destroy();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)];
}

TCollectionItem* TCollection::Add() {
  // The item is constructed with this collection as its Collection, so its Create joins it at the
  // end.
  return Construct(static_cast<TCollectionItem*>(FItemClass->NewInstance()), this);
}

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* item = Add();
  // Added at the end and then moved, so an index past the end leaves the item last.
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* item = Items(Index);
  // Notify with cnDeleting comes before Free; freeing then removes the item, which sends
  // cnExtracting.
  Notify(item, cnDeleting);
  item->Free();
}

void TCollection::Clear() {
  if (FItems.empty())
    return;
  BeginUpdate();
  try {
    while (!FItems.empty()) {
      // Each Free removes the item from the list through its Destroy, so the loop shrinks FItems
      // without erasing anything itself.
      TCollectionItem* item = FItems.back();
      Notify(item, cnDeleting);
      item->Free();
    }
  } catch (...) {
    // The update is closed even when a Free throws, so the count stays balanced.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID)
      return item;
  return nullptr;
}

void TCollection::EndUpdate() {
  // The guard keeps the count from going below zero, and Changed runs even for an unmatched
  // EndUpdate.
  if (FUpdateCount > 0)
    --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0)
    Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* source = ObjectAs<TCollection>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    // Items are recreated through Add, so they get new IDs rather than the source's.
    for (TCollectionItem* item : source->FItems)
      Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner)
    return ClassName();
  String ownerPath = owner->GetNamePath();
  if (ownerPath.empty())
    return ClassName();
  // The collection is named after the owner's property that holds it.
  for (PPropInfo info : GetPropInfos(owner->ClassType()))
    if (info->PropType->Kind == tkClass && info->GetProc && GetObjectProp(owner, info) == this)
      return ownerPath + "." + info->Name;
  // Falls back to the class name when no readable property of the owner holds this collection.
  return ClassName();
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // IDs only grow, so this collection does not give a removed item's ID out again.
  Item->FID = FNextID++;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  // The list is searched rather than trusted, so even an item that is not listed has its back
  // pointer cleared.
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end())
    FItems.erase(it);
  Item->FCollection = nullptr;
  Changed();
}

// --- TOwnedCollection ---

void TOwnedCollection::Create(TPersistent* AOwner, TClass ItemClass) {
  FOwner = AOwner;
  // The owner is stored first; the inherited Create can still throw for a bad item class.
  inherited::Create(ItemClass);
}

} // namespace plat
