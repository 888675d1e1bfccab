/*
 * Checks the menu classes: hotkey stripping and caption comparison, the item tree built with Add,
 * Insert, Remove and Free, radio groups, the link from an item to a TAction, and reading a main
 * menu from a component resource. Clicks records which handler a click reached, so the order of
 * calls can be compared. Failing tree calls run as cases: each must raise EMenuError with a given
 * message and leave the tree unchanged.
 */
#include "platform/vcl/Menus.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"

#include "platform/streaming/test_classes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Item casts the sender to TComponent and logs its name, so only components may be passed; Action
// logs a fixed word and ignores the sender.
class Clicks : public TObject {
  PLAT_CLASS(Clicks, TObject)
public:
  virtual void Create() {}
  void Item(TObject* Sender) { Log.push_back("item:" + static_cast<TComponent*>(Sender)->Name()); }
  void Action(TObject*) { Log.push_back("action"); }
  std::vector<std::string> Log;
};
PLAT_IMPLEMENT_CLASS(Clicks, TObject)

TMenuItem* item(TComponent* Owner, const char* Name) {
  // The item is owned by Owner, so it counts among the owner's components, which the Free check at
  // the end of the tree test relies on.
  auto* result = NewComponent<TMenuItem>(Owner);
  result->SetName(Name);
  return result;
}

} // namespace

// A single '&' is dropped, '&&' stands for a literal '&' (so '&&&A' gives '&A'), and a trailing
// '&' with nothing after it is dropped.
TEST(Menus, HotkeysAreStrippedAndCaptionsComparedWithoutThem) {
  struct Case {
    const char* Text;
    const char* Stripped;
  };
  const Case cases[] = {{"&File", "File"},       {"E&xit", "Exit"}, {"Fish && Chips", "Fish & Chips"},
                        {"&&&A", "&A"},          {"End&", "End"},   {"", ""},
                        {"No marks", "No marks"}};
  for (const Case& c : cases)
    EXPECT_EQ(StripHotkey(c.Text), c.Stripped) << c.Text;
  // Captions compare equal after hotkeys are stripped and case is ignored, including the non-ASCII
  // 'Ö'; 'File' against 'Files' still differs.
  EXPECT_TRUE(AnsiSameCaption("&File", "file"));
  EXPECT_TRUE(AnsiSameCaption("&Öffnen", "ÖFF&NEN"));
  EXPECT_FALSE(AnsiSameCaption("&File", "Files"));
}

// The test builds root -> [Edit, File -> [Open]]: Insert(0, edit) goes before the File added
// first, so File's MenuIndex is 1. A top item's parent component is the menu, a nested item's is
// its parent item, and IndexOf searches only direct children, so Open gives -1 from the root.
TEST(Menus, TreeOperationsKeepTheTreeAndRaiseThePlatformsErrors) {
  TAutoFree<TComponent> owner(NewComponent<TComponent>(nullptr));
  auto* menu = NewComponent<TMainMenu>(owner.get());
  TMenuItem* root = menu->Items();
  TMenuItem* file = item(owner.get(), "File");
  TMenuItem* edit = item(owner.get(), "Edit");
  TMenuItem* open = item(owner.get(), "Open");
  root->Add(file);
  root->Insert(0, edit);
  file->Add(open);
  EXPECT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Items(0), edit);
  EXPECT_EQ(file->MenuIndex(), 1);
  EXPECT_EQ(open->Parent(), file);
  EXPECT_EQ(open->GetParentMenu(), menu);
  EXPECT_EQ(file->GetParentComponent(), menu);
  EXPECT_EQ(open->GetParentComponent(), file);
  EXPECT_EQ(root->IndexOf(open), -1);

  TMenuItem* loose = item(owner.get(), "Loose");
  struct Case {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
  };
  // An item that already has a parent cannot be added again, nor can an ancestor go under its own
  // descendant: file's parent is root, so root is added under open. Items, Delete and Insert check
  // their index, and Remove refuses an item that is not a direct child.
  const Case cases[] = {
      {"insert an item that has a parent", [&] { root->Add(open); }, "Menu inserted twice"},
      {"insert an item into its own tree", [&] { open->Add(file->Parent() == root ? root : file); },
       "Menu inserted twice"},
      {"item of an empty sub-menu", [&] { open->Items(0); }, "Menu index out of range"},
      {"item past the end", [&] { root->Items(2); }, "Menu index out of range"},
      {"negative item", [&] { root->Items(-1); }, "Menu index out of range"},
      {"delete past the end", [&] { root->Delete(5); }, "Menu index out of range"},
      {"insert past the end", [&] { root->Insert(3, loose); }, "Menu index out of range"},
      {"remove an item that is not a child", [&] { root->Remove(open); }, "Sub-menu is not in menu"},
  };
  for (const Case& c : cases) {
    try {
      c.Call();
      // This is reached only when no exception was thrown; an exception of another type escapes
      // the loop and fails the test.
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EMenuError& e) {
      EXPECT_EQ(e.Message, c.Message) << c.Name;
    }
  }
  EXPECT_EQ(root->Count(), 2); // the failed calls changed nothing
  EXPECT_EQ(file->Count(), 1);
  EXPECT_EQ(loose->Parent(), nullptr);

  // The menu index is clamped to the parent's range.
  file->SetMenuIndex(-4);
  EXPECT_EQ(root->Items(0), file);
  file->SetMenuIndex(99);
  EXPECT_EQ(root->Items(1), file);

  // Removing keeps the item; freeing takes it out and frees its sub-menu.
  root->Remove(edit);
  EXPECT_EQ(edit->Parent(), nullptr);
  EXPECT_EQ(root->Count(), 1);
  int components = owner->ComponentCount();
  file->Free();
  EXPECT_EQ(root->Count(), 0);
  EXPECT_EQ(owner->ComponentCount(), components - 2);
}

// All four are radio items under one parent, in groups 1, 1, 2, 1. Checking item 3 unchecks item 0
// of group 1, while item 2, alone in group 2, stays checked.
TEST(Menus, RadioItemsOfAGroupCheckOneAtATime) {
  TAutoFree<TMenuItem> parent(NewComponent<TMenuItem>(nullptr));
  std::vector<TMenuItem*> items;
  const int groups[] = {1, 1, 2, 1};
  for (int group : groups) {
    auto* child = NewComponent<TMenuItem>(nullptr);
    child->SetRadioItem(true);
    child->SetGroupIndex(group);
    parent->Add(child);
    items.push_back(child);
  }
  items[0]->SetChecked(true);
  items[2]->SetChecked(true);
  items[3]->SetChecked(true);
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_FALSE(items[1]->Checked());
  EXPECT_TRUE(items[2]->Checked()); // another group
  EXPECT_TRUE(items[3]->Checked());
}

// While linked, the item takes caption, shortcut, image index and checked state from the action
// and follows later changes. Setting one of them on the item stops it following only that one:
// after SetImageIndex(1) and SetShortCut(scNone) the action's new values are ignored, but the
// caption still follows.
TEST(Menus, ItemsFollowTheirActionWhileLinkedAndClickThroughIt) {
  TAutoFree<TComponent> owner(NewComponent<TComponent>(nullptr));
  TAutoFree<Clicks> clicks(NewObject<Clicks>());
  auto* action = NewComponent<TAction>(owner.get());
  action->SetCaption("&Save");
  action->SetShortCut(TextToShortCut("Ctrl+S"));
  action->SetImageIndex(4);
  action->SetOnExecute(TNotifyEvent(clicks.get(), &Clicks::Action));
  TMenuItem* save = item(owner.get(), "SaveItem");
  save->SetAction(action);
  EXPECT_EQ(save->Caption(), "&Save");
  EXPECT_EQ(ShortCutToText(save->ShortCut()), "Ctrl+S");
  EXPECT_EQ(save->ImageIndex(), 4);

  action->SetChecked(true);
  action->SetImageIndex(5);
  EXPECT_TRUE(save->Checked());
  EXPECT_EQ(save->ImageIndex(), 5);
  save->SetImageIndex(1); // its own now
  action->SetImageIndex(6);
  EXPECT_EQ(save->ImageIndex(), 1);
  save->SetShortCut(scNone);
  action->SetShortCut(TextToShortCut("Ctrl+Shift+S"));
  EXPECT_EQ(save->ShortCut(), scNone);
  action->SetCaption("Save &all");
  EXPECT_EQ(save->Caption(), "Save &all");

  // With no OnClick, a click runs the action's OnExecute, and a disabled item logs nothing. Once
  // OnClick is set it runs instead of the action, so the log ends with one entry of each.
  save->Click();
  save->SetEnabled(false);
  save->Click(); // a disabled item does nothing
  save->SetEnabled(true);
  save->OnClick = TNotifyEvent(clicks.get(), &Clicks::Item);
  save->Click();
  EXPECT_EQ(clicks->Log, (std::vector<std::string>{"action", "item:SaveItem"}));

  // Freeing the action clears the item's link.
  action->Free();
  EXPECT_EQ(save->Action(), nullptr);
}

// The menu classes and TComponent are registered so the class names in the text can be resolved.
// The text is turned into binary and read, with Root as owner of every object in it.
TEST(Menus, MainMenusReadTheirItemsFromResources) {
  RegisterMenusClasses();
  RegisterClass(TComponent::StaticClass());
  const std::string text = "object Root: TComponent\n"
                           "  object MainMenu1: TMainMenu\n"
                           "    object File1: TMenuItem\n"
                           "      Caption = '&File'\n"
                           "      object Open1: TMenuItem\n"
                           "        Caption = '&Open...'\n"
                           "        ShortCut = 16463\n"
                           "      end\n"
                           "      object N1: TMenuItem\n"
                           "        Caption = '-'\n"
                           "      end\n"
                           "    end\n"
                           "    object Help1: TMenuItem\n"
                           "      Caption = '&Help'\n"
                           "      RadioItem = True\n"
                           "    end\n"
                           "  end\n"
                           "end\n";
  TAutoFree<TComponent> root(stest::ReadBinary(stest::TextToBinary(text), nullptr));
  auto* menu = ObjectAs<TMainMenu>(root->FindComponent("MainMenu1"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items()->Count(), 2);
  TMenuItem* file = menu->Items()->Items(0);
  EXPECT_EQ(file->Name(), "File1");
  ASSERT_EQ(file->Count(), 2);
  EXPECT_EQ(file->Items(0)->Caption(), "&Open...");
  EXPECT_EQ(ShortCutToText(file->Items(0)->ShortCut()), "Ctrl+O");
  // An item nested under another item is still owned by the root component, not by its parent
  // item.
  EXPECT_EQ(file->Items(1)->Owner(), root.get());
  EXPECT_TRUE(menu->Items()->Items(1)->RadioItem());
  EXPECT_EQ(file->Items(0)->GetParentMenu(), menu);
}
