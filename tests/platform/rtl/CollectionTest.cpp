/*
 * Exercises a collection owned by a test control: adding, moving, inserting and deleting items,
 * lookup by ID, name paths, and copying with Assign. captions renders each item as caption/index,
 * so every expectation checks order and each item's own Index() together.
 */
#include "platform/streaming/test_classes.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;
using namespace stest;

namespace {

std::vector<std::string> captions(TCollection* c) {
  std::vector<std::string> out;
  for (int i = 0; i < c->Count(); ++i)
    out.push_back(static_cast<TTestItem*>(c->Items(i))->Caption + "/" + std::to_string(c->Items(i)->Index()));
  return out;
}

TTestItem* add(TCollection* c, const char* caption) {
  auto* item = static_cast<TTestItem*>(c->Add());
  item->Caption = caption;
  return item;
}

} // namespace

TEST(Collection, ItemsKeepOrderIndexAndIdentity) {
  TAutoFree<TTestControl> owner(NewComponent<TTestControl>(nullptr));
  owner->SetName("Grid");
  TOwnedCollection* items = owner->Items;
  TTestItem* a = add(items, "a");
  TTestItem* b = add(items, "b");
  TTestItem* c = add(items, "c");
  EXPECT_EQ(captions(items), (std::vector<std::string>{"a/0", "b/1", "c/2"}));
  // IDs follow creation order and stay with an item when it moves: c keeps 2 at index 0, and the
  // item inserted later gets 3.
  EXPECT_EQ(c->ID(), 2);
  EXPECT_EQ(a->Collection(), items);

  c->SetIndex(0);
  EXPECT_EQ(captions(items), (std::vector<std::string>{"c/0", "a/1", "b/2"}));
  items->Insert(1);
  EXPECT_EQ(items->Items(1)->ID(), 3);
  items->Delete(1);
  b->Free(); // an item that goes leaves its collection
  EXPECT_EQ(captions(items), (std::vector<std::string>{"c/0", "a/1"}));
  EXPECT_EQ(items->FindItemID(2), c);
  EXPECT_EQ(items->FindItemID(1), nullptr);
  EXPECT_THROW(items->Items(2), EListError);

  // Name paths go through the owner's property that holds the collection.
  EXPECT_EQ(items->GetNamePath(), "Grid.Items");
  EXPECT_EQ(a->GetNamePath(), "Grid.Items[1]");

  TAutoFree<TTestControl> copy(NewComponent<TTestControl>(nullptr));
  add(copy->Items, "old");
  // Assign replaces the target's items, so "old" is gone and copies of c and a take indices 0 and
  // 1.
  copy->Items->Assign(items);
  EXPECT_EQ(captions(copy->Items), (std::vector<std::string>{"c/0", "a/1"}));
  copy->Items->Clear();
  EXPECT_EQ(copy->Items->Count(), 0);
  // Passing a control class as the argument of NewObject<TCollection> raises EInvalidCast.
  EXPECT_THROW(NewObject<TCollection>(TTestControl::StaticClass()), EInvalidCast);
}
