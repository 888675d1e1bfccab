/*
 * Keeps menus as a tree: each TMenuItem holds its sub-items in FItems and points back through
 * FParent. A TMenu holds an ownerless root item marked by FMenu. Insert, Delete and Remove keep
 * FItems and FParent in step, and GetParentMenu climbs FParent to the root. An item can be bound
 * to an action through an owned TMenuActionLink: SetAction copies the action's properties through
 * ActionChange and asks for free notification, so Notification drops the link when the action
 * goes. The link's setters pass later changes to the item only while that property still matches
 * the action. GetChildren, SetChildOrder and SetParentComponent serve component streaming.
 */
#include "platform/vcl/Menus.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"

#include <algorithm>

namespace plat {

// A lone trailing mark is dropped, so "a&" gives "a", and "&&Save" gives "&Save".
String StripHotkey(const String& Text) {
  String result;
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    // A mark goes; the character after it stays, even when it is a mark itself.
    if (Text[i] == '&') {
      if (++i < Text.size())
        result += Text[i];
    } else {
      result += Text[i];
    }
  }
  return result;
}

bool AnsiSameCaption(const String& Text1, const String& Text2) {
  // For example, "&File" and "file" count as the same caption.
  return AnsiSameText(StripHotkey(Text1), StripHotkey(Text2));
}

// --- TMenuActionLink ---

PLAT_IMPLEMENT_CLASS(TMenuActionLink, TActionLink)

void TMenuActionLink::AssignClient(TObject* AClient) {
  FClient = ObjectAs<TMenuItem>(AClient);
}

bool TMenuActionLink::IsCaptionLinked() {
  // A property counts as linked only while the base link says so and the item's value still equals
  // the action's. Once the item's caption is set to something else, action changes stop
  // overwriting it.
  return inherited::IsCaptionLinked() && FClient->Caption() == customAction()->Caption();
}
bool TMenuActionLink::IsCheckedLinked() {
  return inherited::IsCheckedLinked() && FClient->Checked() == customAction()->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
  return inherited::IsEnabledLinked() && FClient->Enabled() == customAction()->Enabled();
}
bool TMenuActionLink::IsHelpContextLinked() {
  return inherited::IsHelpContextLinked() && FClient->HelpContext() == customAction()->HelpContext();
}
bool TMenuActionLink::IsHintLinked() {
  return inherited::IsHintLinked() && FClient->Hint() == customAction()->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  return inherited::IsImageIndexLinked() && FClient->ImageIndex() == customAction()->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  return inherited::IsShortCutLinked() && FClient->ShortCut() == customAction()->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  return inherited::IsVisibleLinked() && FClient->Visible() == customAction()->Visible();
}
bool TMenuActionLink::IsGroupIndexLinked() {
  return inherited::IsGroupIndexLinked() && FClient->GroupIndex() == customAction()->GroupIndex();
}
bool TMenuActionLink::IsOnExecuteLinked() {
  return inherited::IsOnExecuteLinked() && FClient->OnClick == FAction->OnExecute();
}

void TMenuActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked())
    FClient->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked())
    FClient->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked())
    FClient->SetEnabled(Value);
}
void TMenuActionLink::SetHelpContext(int Value) {
  if (IsHelpContextLinked())
    FClient->SetHelpContext(Value);
}
void TMenuActionLink::SetHint(const String& Value) {
  if (IsHintLinked())
    FClient->SetHint(Value);
}
void TMenuActionLink::SetImageIndex(int Value) {
  if (IsImageIndexLinked())
    FClient->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value) {
  if (IsShortCutLinked())
    FClient->SetShortCut(Value);
}
void TMenuActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked())
    FClient->SetVisible(Value);
}
void TMenuActionLink::SetGroupIndex(int Value) {
  if (IsGroupIndexLinked())
    FClient->SetGroupIndex(Value);
}
void TMenuActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked())
    FClient->OnClick = Value;
}

// --- TMenuItem ---

PLAT_IMPLEMENT_PUBLISHED(TMenuItem, TComponent) {
  // Each Default equals the matching member's initial value in the class.
  P.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
  P.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  P.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
  P.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  P.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  P.Property("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
  P.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  P.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  P.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
  P.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  P.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
  P.Property("OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick);
}

void TMenuItem::Destroy() {
  // Order matters: the action's free notification is dropped first, then this item leaves its
  // parent's list, then the children are freed from the back. Each child's Destroy calls Remove on
  // this item, which shrinks FItems until the loop ends.
  SetAction(nullptr);
  if (FParent)
    FParent->Remove(this);
  while (!FItems.empty())
    FItems.back()->Free(); // each one leaves this list as it goes
  inherited::Destroy();
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EMenuError(kMenuIndexError);
  return FItems[size_t(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item)
    throw EMenuError(kMenuNotFound);
  // An item already in a tree must be taken out before it can be inserted again.
  if (Item->FParent)
    throw EMenuError(kMenuReinserted);
  if (Index < 0 || Index > Count())
    throw EMenuError(kMenuIndexError);
  // An item may not hold the tree it hangs in.
  for (const TMenuItem* up = this; up; up = up->FParent)
    if (up == Item)
      throw EMenuError(kMenuReinserted);
  // An Index equal to Count appends, which is how Add works.
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

void TMenuItem::Delete(int Index) {
  // Items checks the index and throws before anything is erased.
  TMenuItem* item = Items(Index);
  FItems.erase(FItems.begin() + Index);
  item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
  // An item that is not in this sub-menu raises EMenuError rather than being ignored.
  int index = IndexOf(Item);
  if (index < 0)
    throw EMenuError(kMenuNotFound);
  Delete(index);
}

void TMenuItem::SetMenuIndex(int Value) {
  if (!FParent)
    return;
  TMenuItem* parent = FParent;
  int count = parent->Count();
  // For example, with 3 siblings, 7 becomes 2 and -1 becomes 0. A value of at most count - 1 stays
  // valid for Insert after Remove shortens the list by one.
  Value = std::clamp(Value, 0, count - 1);
  if (Value == MenuIndex())
    return;
  parent->Remove(this);
  parent->Insert(Value, this);
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent)
    root = root->FParent;
  return root->FMenu;
}

void TMenuItem::SetChecked(bool Value) {
  // The early return also ends the recursion: unchecking a sibling that is already unchecked does
  // nothing more.
  if (FChecked == Value)
    return;
  FChecked = Value;
  // For example, checking one radio item in group 2 unchecks every other radio item in group 2
  // under the same parent; items in other groups, and plain items, keep their state.
  if (Value && FRadioItem && FParent)
    for (TMenuItem* sibling : FParent->FItems)
      if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex)
        sibling->SetChecked(false);
}

void TMenuItem::SetAction(TBasicAction* Value) {
  // Clearing the action drops the free notification and frees the link; Action() is null
  // afterwards.
  if (!Value) {
    if (FActionLink && FActionLink->Action())
      FActionLink->Action()->RemoveFreeNotification(this);
    FreeAndNil(FActionLink);
    return;
  }
  // Setting the same action again changes nothing and does not copy its properties a second time.
  if (FActionLink && FActionLink->Action() == Value)
    return;
  // The link is made on first use and reused for later actions; only the old action's notification
  // is dropped.
  if (!FActionLink)
    FActionLink = NewObject<TMenuActionLink>(this);
  else if (FActionLink->Action())
    FActionLink->Action()->RemoveFreeNotification(this);
  FActionLink->SetAction(Value);
  // While the action is still loading, CheckDefaults is true, so only properties still at their
  // defaults take the action's values.
  ActionChange(Value, Value->ComponentState().Contains(csLoading));
  // Registering here lets Notification clear the link when this action is freed.
  Value->FreeNotification(this);
}

void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* action = ObjectAs<TCustomAction>(Sender);
  // Only a TCustomAction supplies these properties; any other action changes nothing.
  if (!action)
    return;
  // With CheckDefaults, each property is copied only while the item still holds its default. For
  // example, an item captioned "Open" keeps that caption, while an item with an empty caption
  // takes the action's.
  if (!CheckDefaults || FCaption.empty())
    SetCaption(action->Caption());
  if (!CheckDefaults || !FChecked)
    SetChecked(action->Checked());
  if (!CheckDefaults || FEnabled)
    SetEnabled(action->Enabled());
  if (!CheckDefaults || FHelpContext == 0)
    SetHelpContext(action->HelpContext());
  if (!CheckDefaults || FHint.empty())
    SetHint(action->Hint());
  if (!CheckDefaults || FImageIndex == -1)
    SetImageIndex(action->ImageIndex());
  if (!CheckDefaults || FShortCut == scNone)
    SetShortCut(action->ShortCut());
  if (!CheckDefaults || FVisible)
    SetVisible(action->Visible());
  if (!CheckDefaults || FGroupIndex == 0)
    SetGroupIndex(action->GroupIndex());
  if (!CheckDefaults || !OnClick.Assigned())
    OnClick = action->OnExecute();
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Clears the link when its action is freed, so the item does not go on pointing at it.
  if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action())
    SetAction(nullptr);
}

void TMenuItem::Click() {
  if (!FEnabled)
    return;
  TBasicAction* action = Action();
  // AutoCheck flips the check mark only for an item without an action.
  if (FAutoCheck && !action)
    SetChecked(!FChecked);
  // An OnClick that differs from the action's OnExecute wins over the action. At design time the
  // action is not run, and the call falls through to OnClick.
  if (OnClick.Assigned() && action && !(OnClick == action->OnExecute()))
    OnClick(this);
  else if (FActionLink && action && !ComponentState().Contains(csDesigning))
    FActionLink->Execute(this);
  else if (OnClick.Assigned())
    OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // A top-level item reports its menu rather than the hidden root item as its parent.
  if (FParent && FParent->FMenu)
    return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  TMenuItem* parent = nullptr;
  // A menu is taken to mean its root item; any other kind of component is ignored.
  if (auto* menu = ObjectAs<TMenu>(Value))
    parent = menu->Items();
  else
    parent = ObjectAs<TMenuItem>(Value);
  if (!parent)
    return;
  // The item moves: it leaves its old parent before it is added at the end of the new one.
  if (FParent)
    FParent->Remove(this);
  parent->Add(this);
}

void TMenuItem::SetChildOrder(TComponent* Child, int Order) {
  // Only a direct child is reordered; any other component is ignored.
  if (auto* item = ObjectAs<TMenuItem>(Child); item && item->FParent == this)
    item->SetMenuIndex(Order);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Only items owned by Root are handed to Proc, so items owned elsewhere are not streamed with
  // it.
  for (TMenuItem* item : FItems)
    if (item->Owner() == Root)
      Proc(item);
}

// --- TMenu ---

PLAT_IMPLEMENT_PUBLISHED(TMenu, TComponent) {
  P.Property("Images", &TMenu::Images, &TMenu::SetImages);
}

PLAT_IMPLEMENT_CLASS(TMainMenu, TMenu)

void TMenu::Create(TComponent* AOwner) {
  inherited::Create(AOwner);
  // The root item has no owner: the menu frees it, and it never appears in a resource.
  FItems = NewComponent<TMenuItem>(nullptr);
  // FMenu marks the root item; GetParentMenu and GetParentComponent read it.
  FItems->FMenu = this;
}

void TMenu::Destroy() {
  // Freeing the root frees the whole tree through TMenuItem::Destroy.
  FreeAndNil(FItems);
  inherited::Destroy();
}

void TMenu::SetImages(TComponent* Value) {
  if (FImages == Value)
    return;
  // The notification moves from the old image list to the new one.
  if (FImages)
    FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages)
    FImages = nullptr;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // FItems is null before Create and after Destroy, so nothing is listed then.
  if (FItems)
    for (int i = 0; i < FItems->Count(); ++i)
      if (FItems->Items(i)->Owner() == Root)
        Proc(FItems->Items(i));
}

void TMenu::SetChildOrder(TComponent* Child, int Order) {
  // Only top-level items, those directly under the root item, are reordered here.
  if (auto* item = ObjectAs<TMenuItem>(Child); item && item->Parent() == FItems)
    item->SetMenuIndex(Order);
}

void RegisterMenusClasses() {
  RegisterClasses({TMainMenu::StaticClass(), TMenuItem::StaticClass()});
}

} // namespace plat
