/*
 * Builds web-mode menus: in web mode each menu item keeps its own tree and state in a buffer
 * allocated on first use, instead of the platform's. Outside web mode every call goes to the
 * platform. A menu control renders the tree once its loading completes: a main menu becomes
 * toolbar buttons in a panel's tbar, any other menu becomes a hidden button with a drop-down. The
 * control keeps a map from item address to browser object. While the control loads or is
 * destroyed, changes only touch the buffers; after the render, Insert, Delete and the setters find
 * their objects in the map. Browser events come back through the map to the items, and action
 * links keep items in step with their actions.
 */
#include "forms/zolMainMenu.h"

#include "components/zolGUIRTTI.h"
#include "components/zolGUIUtils.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUIJSForm.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace zol {

namespace {

const char* const kButtonClass = "Ext.button.Button";
const char* const kMenuClass = "Ext.menu.Menu";
const char* const kItemClass = "Ext.menu.Item";
const char* const kCheckItemClass = "Ext.menu.CheckItem";
const char* const kSeparatorClass = "Ext.menu.Separator";
// Thrown by LoadCompleted when no panel can hold the main menu's toolbar.
const char* const kNoPanel = "TZolMenuControl: Owner Panel not found.";

// In web mode the form's style lives on its desktop web form.
bool stayOnTop(plat::TComponent* Owner) {
  // Only a TZolForm can stay on top; any other owner returns false.
  auto* form = plat::ObjectAs<TZolForm>(Owner);
  if (!form)
    return false;
  if (TZolJSForm* web = form->DesktopWebForm())
    return web->GetFormStyle() == plat::fsStayOnTop;
  return form->FormStyle() == plat::fsStayOnTop;
}

bool destroying(const plat::TComponent* C) {
  // A null component counts as not being destroyed.
  return C && C->ComponentState().Contains(plat::csDestroying);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// browser objects

PLAT_IMPLEMENT_CLASS(TJSMenuMenu, TExtContainer)
PLAT_IMPLEMENT_CLASS(TJSMenuItem, TExtComponent)

void TJSMenuItem::Destroy() {
  // The reference is cleared before the drop-down menu object is freed.
  if (TJSMenuMenu* menu = FMenu.Get()) {
    FMenu.Reset();
    menu->Free();
  }
  inherited::Destroy();
}

// ---------------------------------------------------------------------------------------------
// TZolMenuActionLink

PLAT_IMPLEMENT_CLASS(TZolMenuActionLink, plat::TActionLink)

void TZolMenuActionLink::AssignClient(plat::TObject* AClient) {
  // The client is kept only as a menu item.
  FZolClient = plat::ObjectAs<TZolMenuItem>(AClient);
}

bool TZolMenuActionLink::DefaultLinked() const {
  // Linked by default only to a contained action.
  return plat::ObjectAs<plat::TContainedAction>(FAction) != nullptr;
}

bool TZolMenuActionLink::IsAutoCheckLinked() {
  // Each Is*Linked test also requires the item's current value to equal the action's. A value
  // changed on the item therefore stops following the action, and the matching setter below does
  // nothing.
  return DefaultLinked() && customAction() && FZolClient->AutoCheck() == customAction()->AutoCheck();
}
bool TZolMenuActionLink::IsCaptionLinked() {
  return inherited::IsCaptionLinked() &&
         plat::AnsiSameCaption(FZolClient->GetCaption(), customAction()->Caption());
}
bool TZolMenuActionLink::IsCheckedLinked() {
  return inherited::IsCheckedLinked() && FZolClient->GetChecked() == customAction()->Checked();
}
bool TZolMenuActionLink::IsEnabledLinked() {
  return inherited::IsEnabledLinked() && FZolClient->GetEnabled() == customAction()->Enabled();
}
bool TZolMenuActionLink::IsHelpContextLinked() {
  return inherited::IsHelpContextLinked() && FZolClient->HelpContext() == customAction()->HelpContext();
}
bool TZolMenuActionLink::IsHintLinked() {
  return inherited::IsHintLinked() && FZolClient->Hint() == customAction()->Hint();
}
bool TZolMenuActionLink::IsGroupIndexLinked() {
  // The group index is linked only for radio items.
  return FZolClient->GetRadioItem() && inherited::IsGroupIndexLinked() &&
         FZolClient->GetGroupIndex() == customAction()->GroupIndex();
}
bool TZolMenuActionLink::IsImageIndexLinked() {
  return inherited::IsImageIndexLinked() && FZolClient->GetImageIndex() == customAction()->ImageIndex();
}
bool TZolMenuActionLink::IsShortCutLinked() {
  return inherited::IsShortCutLinked() && FZolClient->ShortCut() == customAction()->ShortCut();
}
bool TZolMenuActionLink::IsVisibleLinked() {
  return inherited::IsVisibleLinked() && FZolClient->GetVisible() == customAction()->Visible();
}
bool TZolMenuActionLink::IsOnExecuteLinked() {
  // Linked only while the item's OnClick is the action's OnExecute.
  return inherited::IsOnExecuteLinked() && FZolClient->OnClick == FAction->OnExecute();
}

void TZolMenuActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked())
    FZolClient->SetCaption(Value);
}
void TZolMenuActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked())
    FZolClient->SetChecked(Value);
}
void TZolMenuActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked())
    FZolClient->SetEnabled(Value);
}
void TZolMenuActionLink::SetHelpContext(int Value) {
  if (IsHelpContextLinked())
    FZolClient->SetHelpContext(Value);
}
void TZolMenuActionLink::SetHint(const String& Value) {
  if (IsHintLinked())
    FZolClient->SetHint(Value);
}
void TZolMenuActionLink::SetImageIndex(int Value) {
  if (IsImageIndexLinked())
    FZolClient->SetImageIndex(Value);
}
void TZolMenuActionLink::SetShortCut(plat::TShortCut Value) {
  if (IsShortCutLinked())
    FZolClient->SetShortCut(Value);
}
void TZolMenuActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked())
    FZolClient->SetVisible(Value);
}
void TZolMenuActionLink::SetGroupIndex(int Value) {
  if (IsGroupIndexLinked())
    FZolClient->SetGroupIndex(Value);
}
void TZolMenuActionLink::SetOnExecute(const plat::TNotifyEvent& Value) {
  if (IsOnExecuteLinked())
    FZolClient->OnClick = Value;
}

// ---------------------------------------------------------------------------------------------
// TZolMenuItem

PLAT_IMPLEMENT_PUBLISHED(TZolMenuItem, plat::TMenuItem) {
  using T = TZolMenuItem;
  P.Property("Action", &T::GetAction, &T::SetAction);
  // Caption, Checked, Visible, Enabled and ImageIndex are written only when their isStored tests
  // allow it.
  P.Property("Caption", &T::GetCaption, &T::SetCaption).Stored([](T& I) { return I.isStoredCaption(); });
  P.Property("Checked", &T::GetChecked, &T::SetChecked).Default(false).Stored([](T& I) {
    return I.isStoredChecked();
  });
  P.Property("CheckItem", &T::GetCheckItem, &T::SetCheckItem).Default(false);
  P.Property("RadioItem", &T::GetRadioItem, &T::SetRadioItem).Default(false);
  P.Property("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Default(0);
  P.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true).Stored([](T& I) {
    return I.isStoredVisible();
  });
  P.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true).Stored([](T& I) {
    return I.isStoredEnabled();
  });
  P.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1).Stored([](T& I) {
    return I.isStoredImageIndex();
  });
  // Outside web mode, HideOnClick reads as true. It is written only for a web-mode item that is
  // not a check item and whose flag is false.
  P.Property(
       "HideOnClick", [](T& I) { return I.Web() ? I.buf().FHideOnClick : true; },
       [](T& I, bool V) { I.SetHideOnClick(V); })
      .Stored([](T& I) { return !I.GetCheckItem() && I.Web() && !I.buf().FHideOnClick; });
  P.Property("OnCheck", &T::GetOnCheck, &T::SetOnCheck);
}

void TZolMenuItem::Create(plat::TComponent* AOwner) {
  // FWeb is fixed before inherited Create, and every method that has two paths branches on it.
  FWeb = ZolWebMode();
  inherited::Create(AOwner);
}

void TZolMenuItem::Destroy() {
  if (FWeb) {
    auto* menu = plat::Supports<IZolMenu>(GetParentMenu());
    // The menu control is held by a component reference and tested before use below.
    plat::TComponentRef<TZolMenuControl> control(menu ? menu->GetMenuControl() : nullptr);
    while (GetCount() > 0)
      GetItem(GetCount() - 1)->Free(); // each one leaves this list as it goes
    if (TZolMenuItem* parent = GetParent())
      parent->Remove(this);
    // A later item at this address must not find this one's browser objects.
    if (control) {
      control->RemoveMenuPtr(this, false);
      control->RemoveMenuPtr(this, true);
    }
    if (FZolActionLink && FZolActionLink->Action())
      FZolActionLink->Action()->RemoveFreeNotification(this);
    plat::FreeAndNil(FZolActionLink);
    delete FBuf;
    FBuf = nullptr;
  }
  inherited::Destroy();
}

TZolItemBuf& TZolMenuItem::buf() {
  // The buffer is created on first use. Getters such as GetVisible allocate it, while GetCount,
  // IndexOf and GetParent only read FBuf.
  if (!FBuf)
    FBuf = new TZolItemBuf;
  return *FBuf;
}

TZolMenuControl* TZolMenuItem::liveControl() {
  auto* menu = plat::Supports<IZolMenu>(GetParentMenu());
  TZolMenuControl* control = menu ? menu->GetMenuControl() : nullptr;
  // Null while the control loads or while it or its owner is being destroyed. Changes made then
  // stay in the buffers until the render in LoadCompleted.
  if (!control || control->GetIsLoading() || destroying(control) || destroying(control->Owner()))
    return nullptr;
  return control;
}

bool TZolMenuItem::linked(bool (TZolMenuActionLink::*Test)()) {
  return FZolActionLink && (FZolActionLink->*Test)();
}

// ---- the tree

int TZolMenuItem::GetCount() {
  if (!FWeb)
    return inherited::Count();
  return FBuf && FBuf->FItems ? int(FBuf->FItems->size()) : 0;
}

TZolMenuItem* TZolMenuItem::GetItem(int Index) {
  if (!FWeb)
    return plat::ObjectAs<TZolMenuItem>(inherited::Items(Index));
  // An index outside 0 to count − 1 throws.
  if (Index < 0 || Index >= GetCount())
    throw plat::EMenuError(plat::kMenuIndexError);
  return (*FBuf->FItems)[size_t(Index)];
}

int TZolMenuItem::IndexOf(TZolMenuItem* Item) {
  if (!FWeb)
    return inherited::IndexOf(Item);
  if (!FBuf || !FBuf->FItems)
    return -1;
  auto it = std::find(FBuf->FItems->begin(), FBuf->FItems->end(), Item);
  return it == FBuf->FItems->end() ? -1 : int(it - FBuf->FItems->begin());
}

void TZolMenuItem::Insert(int Index, TZolMenuItem* Item) {
  if (!FWeb) {
    inherited::Insert(Index, Item);
    return;
  }
  // A null item throws; an item that already has a parent throws "reinserted".
  if (!Item)
    throw plat::EMenuError(plat::kMenuNotFound);
  if (Item->GetParent())
    throw plat::EMenuError(plat::kMenuReinserted);
  const int count = GetCount();
  // The index may equal the count, which appends.
  if (Index < 0 || Index > count)
    throw plat::EMenuError(plat::kMenuIndexError);
  // An item may not hold the tree it hangs in.
  for (TZolMenuItem* up = this; up; up = up->GetParent())
    if (up == Item)
      throw plat::EMenuError(plat::kMenuReinserted);
  TZolItemBuf& b = buf();
  // The child vector is created with the first child.
  if (!b.FItems)
    b.FItems = new std::vector<TZolMenuItem*>;
  b.FItems->insert(b.FItems->begin() + Index, Item);
  Item->buf().FParent = this;

  TZolMenuControl* control = liveControl();
  if (!control)
    return;
  // For a non-root item, an item that has a browser object but no drop-down gets one on its first
  // child.
  if (GetParent()) {
    auto* own = plat::ObjectAs<TJSMenuItem>(control->FindMenuPtr(this, false));
    TExtObject* menu = control->FindMenuPtr(this, true);
    if (!menu && own)
      menu = control->NewDropDown(this, own);
    if (menu)
      control->AddMenuItem(Item, menu, Index == count ? -1 : Index);
  } else if (control->IsMainMenu()) {
    // A main menu's root children become toolbar buttons, which are always appended whatever the
    // index.
    control->AddRootMenuItem(Item);
  } else if (TExtObject* menu = control->GetJSObjects()->GetObjects("menu")) {
    control->AddMenuItem(Item, menu, Index == count ? -1 : Index);
  }
  control->SetLayoutChanged();
}

void TZolMenuItem::Delete(int Index) {
  if (!FWeb) {
    inherited::Delete(Index);
    return;
  }
  TZolMenuItem* child = GetItem(Index);
  // The browser object goes first: JSRemove reads the child's parent and the parent's count while
  // the child is still listed.
  if (TZolMenuControl* control = liveControl())
    control->JSRemove(child);
  FBuf->FItems->erase(FBuf->FItems->begin() + Index);
  // With no parent, the child can be inserted again.
  child->buf().FParent = nullptr;
}

void TZolMenuItem::Remove(TZolMenuItem* Item) {
  if (!FWeb) {
    inherited::Remove(Item);
    return;
  }
  const int index = IndexOf(Item);
  // Removing an item that is not a child throws.
  if (index < 0)
    throw plat::EMenuError(plat::kMenuNotFound);
  Delete(index);
}

TZolMenuItem* TZolMenuItem::GetParent() {
  if (!FWeb)
    return plat::ObjectAs<TZolMenuItem>(inherited::Parent());
  return FBuf ? FBuf->FParent : nullptr;
}

void TZolMenuItem::SetParent(TZolMenuItem* Value) {
  TZolMenuItem* old = GetParent();
  // Setting the same parent does nothing.
  if (old == Value)
    return;
  if (old)
    old->Remove(this);
  if (Value)
    Value->Add(this);
}

int TZolMenuItem::GetMenuIndex() {
  TZolMenuItem* parent = GetParent();
  return parent ? parent->IndexOf(this) : -1;
}

void TZolMenuItem::SetMenuIndex(int Value) {
  if (!FWeb) {
    inherited::SetMenuIndex(Value);
    return;
  }
  TZolMenuItem* parent = GetParent();
  if (!parent)
    return;
  // Example: with 3 siblings, 7 becomes 2. The parent holds this item, so its count is at least 1.
  Value = std::clamp(Value, 0, parent->GetCount() - 1);
  if (Value == GetMenuIndex())
    return;
  // Moves by removing and inserting again, so a live browser object is dropped and rendered anew.
  // The index counts positions after the removal.
  parent->Remove(this);
  parent->Insert(Value, this);
}

plat::TComponent* TZolMenuItem::GetMenu() {
  // Only a root item in web mode has a menu.
  return FWeb && FBuf ? FBuf->FMenu.Get() : nullptr;
}

void TZolMenuItem::SetMenu(plat::TComponent* Value) {
  buf().FMenu = Value;
}

plat::TComponent* TZolMenuItem::GetParentMenu() {
  if (!FWeb)
    return inherited::GetParentMenu();
  // Climbs to the root, whose menu is the answer.
  TZolMenuItem* root = this;
  while (TZolMenuItem* up = root->GetParent())
    root = up;
  return root->GetMenu();
}

plat::TComponent* TZolMenuItem::GetParentComponent() const {
  if (!FWeb)
    return inherited::GetParentComponent();
  // An item directly under the root reports the menu itself; deeper items report their parent
  // item.
  TZolMenuItem* parent = FBuf ? FBuf->FParent : nullptr;
  if (parent && parent->GetMenu())
    return parent->GetMenu();
  return parent;
}

void TZolMenuItem::SetParentComponent(plat::TComponent* Value) {
  if (!FWeb) {
    inherited::SetParentComponent(Value);
    return;
  }
  TZolMenuItem* parent = nullptr;
  // A menu stands for its root item; any other component that is not a menu item is ignored.
  if (auto* menu = plat::Supports<IZolMenu>(Value))
    parent = menu->GetItems();
  else
    parent = plat::ObjectAs<TZolMenuItem>(Value);
  if (!parent)
    return;
  if (TZolMenuItem* old = GetParent())
    old->Remove(this);
  parent->Add(this);
}

void TZolMenuItem::SetChildOrder(plat::TComponent* Child, int Order) {
  if (!FWeb) {
    inherited::SetChildOrder(Child, Order);
    return;
  }
  // Only this item's own children are reordered.
  if (auto* item = plat::ObjectAs<TZolMenuItem>(Child); item && item->GetParent() == this)
    item->SetMenuIndex(Order);
}

void TZolMenuItem::GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) {
  if (!FWeb) {
    inherited::GetChildren(Proc, Root);
    return;
  }
  // Only children owned by Root are passed on.
  for (int i = 0; i < GetCount(); ++i)
    if (GetItem(i)->Owner() == Root)
      Proc(GetItem(i));
}

// ---- settings

String TZolMenuItem::GetCaption() {
  // The caption is kept by the platform item in both modes.
  return inherited::Caption();
}

void TZolMenuItem::SetCaption(const String& Value) {
  inherited::SetCaption(Value);
  // A rendered item gets its new text at once.
  if (TZolMenuControl* control = liveControl())
    if (TExtObject* obj = control->FindMenuPtr(this, false))
      control->JSCall("setText", {Value}, obj);
}

bool TZolMenuItem::GetVisible() {
  return FWeb ? buf().FVisible : inherited::Visible();
}

void TZolMenuItem::SetVisible(bool Value) {
  if (!FWeb) {
    inherited::SetVisible(Value);
    return;
  }
  // An unchanged value makes no browser call.
  if (buf().FVisible == Value)
    return;
  FBuf->FVisible = Value;
  if (TZolMenuControl* control = liveControl())
    if (auto* obj = plat::ObjectAs<TExtComponent>(control->FindMenuPtr(this, false)))
      Value ? obj->Show() : obj->Hide();
}

bool TZolMenuItem::GetEnabled() {
  return FWeb ? buf().FEnabled : inherited::Enabled();
}

void TZolMenuItem::SetEnabled(bool Value) {
  if (!FWeb) {
    inherited::SetEnabled(Value);
    return;
  }
  if (buf().FEnabled == Value)
    return;
  FBuf->FEnabled = Value;
  if (TZolMenuControl* control = liveControl())
    if (auto* obj = plat::ObjectAs<TExtComponent>(control->FindMenuPtr(this, false)))
      obj->SetFDisabled(!Value);
}

bool TZolMenuItem::GetChecked() {
  return FWeb ? buf().FChecked : inherited::Checked();
}

void TZolMenuItem::SetChecked(bool Value) {
  if (!FWeb) {
    inherited::SetChecked(Value);
    return;
  }
  SetInternalChecked(Value);
  // Only this item's browser object gets setChecked; siblings cleared by SetInternalChecked are
  // not sent.
  if (TZolMenuControl* control = liveControl())
    if (TExtObject* obj = control->FindMenuPtr(this, false))
      control->JSCall("setChecked", {Value}, obj);
}

void TZolMenuItem::SetInternalChecked(bool Value) {
  if (!FWeb) {
    inherited::SetChecked(Value);
    return;
  }
  buf().FChecked = Value;
  TZolMenuItem* parent = GetParent();
  // Checking a radio item clears every sibling with the same group index, radio item or not.
  // Unchecking clears nothing.
  if (!Value || !FBuf->FRadioItem || !parent)
    return;
  for (int i = 0; i < parent->GetCount(); ++i) {
    TZolMenuItem* sibling = parent->GetItem(i);
    if (sibling != this && sibling->GetGroupIndex() == FBuf->FGroupIndex)
      sibling->buf().FChecked = false;
  }
}

int32_t TZolMenuItem::GetImageIndex() {
  return FWeb ? buf().FImageIndex : inherited::ImageIndex();
}

void TZolMenuItem::SetImageIndex(int32_t Value) {
  if (!FWeb) {
    inherited::SetImageIndex(Value);
    return;
  }
  if (buf().FImageIndex == Value)
    return;
  FBuf->FImageIndex = Value;
  TZolMenuControl* control = liveControl();
  TExtObject* obj = control ? control->FindMenuPtr(this, false) : nullptr;
  // A negative index is stored, but the browser object keeps its old icon.
  if (!obj || Value < 0)
    return;
  TZolComponent* images = GetImages();
  const String iconCls = zolImgListToIconCls(images, Value);
  // An icon class wins; buttons get setIcon; menu items get a background image on iconEl, taken
  // from the menu's images only and not the action's.
  if (!iconCls.empty())
    control->JSCall("setIconCls", {iconCls}, obj);
  else if (control->JSTypeHas("Ext.button", obj))
    control->JSCall("setIcon", {zolImgListToURL(images, Value)}, obj);
  else {
    auto* menu = plat::Supports<IZolMenu>(GetParentMenu());
    const String url = zolImgListToURL(menu ? menu->GetImages() : nullptr, Value);
    control->SetDomStyleProperty("backgroundImage", plat::TVarRec("url(" + url + ")"), "iconEl", obj);
  }
}

int TZolMenuItem::GetGroupIndex() {
  return FWeb ? buf().FGroupIndex : inherited::GroupIndex();
}

void TZolMenuItem::SetGroupIndex(int Value) {
  if (FWeb)
    buf().FGroupIndex = uint8_t(Value);
  else
    inherited::SetGroupIndex(Value);
}

bool TZolMenuItem::GetRadioItem() {
  return FWeb ? buf().FRadioItem : inherited::RadioItem();
}

void TZolMenuItem::SetRadioItem(bool Value) {
  if (FWeb)
    buf().FRadioItem = Value;
  else
    inherited::SetRadioItem(Value);
}

bool TZolMenuItem::GetCheckItem() {
  // Check items exist only in web mode; outside it this is false and the setter is ignored.
  return FWeb && buf().FCheckItem;
}

void TZolMenuItem::SetCheckItem(bool Value) {
  if (FWeb)
    buf().FCheckItem = Value;
}

bool TZolMenuItem::GetHideOnClick() {
  // A check item never hides its menu on click.
  return FWeb ? buf().FHideOnClick && !buf().FCheckItem : true;
}

void TZolMenuItem::SetHideOnClick(bool Value) {
  if (FWeb)
    buf().FHideOnClick = Value;
}

plat::TNotifyEvent TZolMenuItem::GetOnCheck() {
  return FWeb ? buf().FOnCheck : plat::TNotifyEvent();
}

void TZolMenuItem::SetOnCheck(const plat::TNotifyEvent& Value) {
  if (FWeb)
    buf().FOnCheck = Value;
}

plat::TMethod TZolMenuItem::GetOnAdvancedDrawItem() {
  return FWeb ? buf().FOnAdvancedDrawItem : plat::TMethod();
}

void TZolMenuItem::SetOnAdvancedDrawItem(const plat::TMethod& Value) {
  if (FWeb)
    buf().FOnAdvancedDrawItem = Value;
}

TZolComponent* TZolMenuItem::GetImages() {
  auto* menu = plat::Supports<IZolMenu>(GetParentMenu());
  // The images come from zolGetImages, given the menu's images and the item's action.
  return zolGetImages(menu ? menu->GetImages() : nullptr, GetAction());
}

// ---- actions and clicks

plat::TBasicAction* TZolMenuItem::GetAction() {
  if (!FWeb)
    return inherited::Action();
  return FZolActionLink ? FZolActionLink->Action() : nullptr;
}

void TZolMenuItem::SetAction(plat::TBasicAction* Value) {
  if (!FWeb) {
    inherited::SetAction(Value);
    return;
  }
  if (!Value) {
    // A null action drops the free notification and frees the link.
    if (FZolActionLink && FZolActionLink->Action())
      FZolActionLink->Action()->RemoveFreeNotification(this);
    plat::FreeAndNil(FZolActionLink);
    return;
  }
  // The same action again does nothing.
  if (FZolActionLink && FZolActionLink->Action() == Value)
    return;
  if (!FZolActionLink)
    FZolActionLink = plat::NewObject<TZolMenuActionLink>(static_cast<plat::TObject*>(this));
  else if (FZolActionLink->Action())
    FZolActionLink->Action()->RemoveFreeNotification(this);
  FZolActionLink->SetAction(Value);
  // While the action loads, only values still at their defaults are taken from it.
  ActionChange(Value, Value->ComponentState().Contains(plat::csLoading));
  // When the action is freed, Notification unlinks it.
  Value->FreeNotification(this);
}

void TZolMenuItem::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (FWeb && Operation == plat::opRemove && FZolActionLink && AComponent == FZolActionLink->Action())
    SetAction(nullptr);
}

void TZolMenuItem::ActionChange(plat::TObject* Sender, bool CheckDefaults) {
  if (!FWeb) {
    inherited::ActionChange(Sender, CheckDefaults);
    return;
  }
  auto* action = plat::ObjectAs<plat::TCustomAction>(Sender);
  if (!action)
    return;
  // With CheckDefaults, only values still at their defaults are overwritten. Example: a non-empty
  // caption is kept, while Enabled and Visible are taken only while still true.
  if (!CheckDefaults || !AutoCheck())
    SetAutoCheck(action->AutoCheck());
  if (!CheckDefaults || GetCaption().empty())
    SetCaption(action->Caption());
  if (!CheckDefaults || !GetChecked())
    SetChecked(action->Checked());
  if (!CheckDefaults || GetEnabled())
    SetEnabled(action->Enabled());
  if (!CheckDefaults || HelpContext() == 0)
    SetHelpContext(action->HelpContext());
  if (!CheckDefaults || Hint().empty())
    SetHint(action->Hint());
  // The group index is taken only by radio items.
  if (GetRadioItem() && (!CheckDefaults || GetGroupIndex() == 0))
    SetGroupIndex(action->GroupIndex());
  if (!CheckDefaults || GetImageIndex() == -1)
    SetImageIndex(action->ImageIndex());
  if (!CheckDefaults || ShortCut() == plat::scNone)
    SetShortCut(action->ShortCut());
  if (!CheckDefaults || GetVisible())
    SetVisible(action->Visible());
  if (!CheckDefaults || !OnClick.Assigned())
    OnClick = action->OnExecute();
}

void TZolMenuItem::Click() {
  if (!FWeb) {
    inherited::Click();
    return;
  }
  plat::TBasicAction* action = GetAction();
  // An OnClick of the item's own, different from the action's, runs first. Otherwise a linked
  // action executes, except at design time; failing both, any OnClick runs.
  if (OnClick.Assigned() && action && !(OnClick == action->OnExecute()))
    OnClick(this);
  else if (FZolActionLink && action && !ComponentState().Contains(plat::csDesigning))
    FZolActionLink->Execute(this);
  else if (OnClick.Assigned())
    OnClick(this);
}

void TZolMenuItem::AssignTo(plat::TPersistent* Dest) {
  // Copies five values and OnClick into an action or another item; any other destination goes to
  // the inherited AssignTo.
  if (auto* action = plat::ObjectAs<plat::TCustomAction>(Dest)) {
    action->SetEnabled(GetEnabled());
    action->SetHint(Hint());
    action->SetImageIndex(GetImageIndex());
    action->SetCaption(GetCaption());
    action->SetVisible(GetVisible());
    action->SetOnExecute(OnClick);
  } else if (auto* item = plat::ObjectAs<TZolMenuItem>(Dest)) {
    item->SetEnabled(GetEnabled());
    item->SetHint(Hint());
    item->SetImageIndex(GetImageIndex());
    item->SetCaption(GetCaption());
    item->SetVisible(GetVisible());
    item->OnClick = OnClick;
  } else {
    inherited::AssignTo(Dest);
  }
}

// ---------------------------------------------------------------------------------------------
// TZolMainMenu

PLAT_IMPLEMENT_PUBLISHED(TZolMainMenu, plat::TMainMenu) {
  using T = TZolMainMenu;
  P.Property("Images", &T::imagesAsComponent, &T::setImagesComponent);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property("AttachedPanel", &T::GetAttachedPanel, &T::SetAttachedPanel);
  P.Property("OwnerDraw", &T::GetOwnerDraw, &T::SetOwnerDraw).Default(false);
  P.Property("AlwaysOnTop", &T::GetAlwaysOnTop, &T::SetAlwaysOnTop).Default(false);
  P.Property("AlwaysOnTopPriority", &T::GetAlwaysOnTopPriority, &T::SetAlwaysOnTopPriority).Default(0);
}

void TZolMainMenu::Create(plat::TComponent* AOwner) {
  // In web mode, TComponent's Create is called directly so that the platform's menu and root item
  // are not built.
  FWeb = ZolWebMode();
  // In web mode the platform's own menu (and its root item) is not built.
  if (FWeb)
    plat::TComponent::Create(AOwner);
  else
    inherited::Create(AOwner);
  // The screen mask exists in both modes.
  FScreenMask = plat::NewObject<TZolMask>(static_cast<plat::TComponent*>(this));
  if (!FWeb)
    return;
  // The root item is owned by the menu and marked as root by SetMenu. The menu control is owned by
  // the menu's owner and renders as a main menu.
  FItems = plat::NewComponent<TZolMenuItem>(this);
  FItems->SetMenu(this);
  auto* control = plat::NewComponent<TZolMenuControl>(AOwner);
  control->SetAttachedMenu(this);
  control->SetIsMainMenu(true);
  FMenuControl = control;
}

void TZolMainMenu::Destroy() {
  plat::FreeAndNil(FItems);
  plat::FreeAndNil(FScreenMask);
  inherited::Destroy();
}

TZolMenuControl* TZolMainMenu::GetMenuControl() {
  return FMenuControl.Get();
}

plat::TComponent* TZolMainMenu::imagesAsComponent() const {
  return FImages.Get();
}

void TZolMainMenu::setImagesComponent(plat::TComponent* Value) {
  SetImages(plat::ObjectAs<TZolCustomImageList>(Value));
}

void TZolMainMenu::SetScreenMask(TZolMask* Value) {
  FScreenMask->Assign(Value);
}

void TZolMainMenu::SetAttachedPanel(TZolContainer* Value) {
  TZolContainer* old = FAttachedPanel.Get();
  // The HasMenu flag moves from the old panel to the new one.
  if (old == Value)
    return;
  if (old)
    old->SetHasMenu(false);
  FAttachedPanel = Value;
  if (Value)
    Value->SetHasMenu(true);
}

void TZolMainMenu::GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) {
  if (!FWeb) {
    inherited::GetChildren(Proc, Root);
    return;
  }
  // Lists the root's children owned by Root, like TZolMenuItem::GetChildren.
  for (int i = 0; i < FItems->GetCount(); ++i)
    if (FItems->GetItem(i)->Owner() == Root)
      Proc(FItems->GetItem(i));
}

void TZolMainMenu::SetChildOrder(plat::TComponent* Child, int Order) {
  if (!FWeb) {
    inherited::SetChildOrder(Child, Order);
    return;
  }
  // Only items directly under the root are reordered.
  if (auto* item = plat::ObjectAs<TZolMenuItem>(Child); item && item->GetParent() == FItems)
    item->SetMenuIndex(Order);
}

// ---------------------------------------------------------------------------------------------
// TZolMenuControl

PLAT_IMPLEMENT_CLASS(TZolMenuControl, TZolContainer)

void TZolMenuControl::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  SetAutoDestroy(true);
  SetDontInsertJSControl(true);
  // Read at creation and checked again in LoadCompleted.
  FStayOnTop = stayOnTop(AOwner);
}

IZolMenu* TZolMenuControl::AttachedMenu() const {
  return plat::Supports<IZolMenu>(FAttachedMenu.Get());
}

void TZolMenuControl::SetAttachedMenu(IZolMenu* Menu) {
  // Kept as a component; a menu that is not a component leaves it null.
  FAttachedMenu = dynamic_cast<plat::TComponent*>(Menu);
}

void TZolMenuControl::ConfigJSClasses() {
  TJSObjectList* list = GetJSObjects();
  list->SetJSClasses("toolbar", "Ext.toolbar.Toolbar");
  list->SetJSClasses("button", kButtonClass);
  list->SetJSClasses("menu", kMenuClass);
  list->SetDefaultJSControlName("menu");
}

TZolComponent* TZolMenuControl::GetImages(TZolMenuItem* Item) {
  IZolMenu* menu = AttachedMenu();
  return zolGetImages(menu ? menu->GetImages() : nullptr, Item ? Item->GetAction() : nullptr);
}

// ---- the object map

String TZolMenuControl::GetPtrStr(const void* Item) {
  char text[24];
  // The address as 16 hex digits, zero-padded, which fits the buffer.
  std::snprintf(text, sizeof text, "%016" PRIXPTR, reinterpret_cast<uintptr_t>(Item));
  return text;
}

void TZolMenuControl::AddMenuPtr(TZolMenuItem* Item, TExtObject* Obj, bool IsMenu) {
  // An item's own object is keyed by its hex address and its drop-down by "M" plus the address, so
  // each item maps to at most one of each.
  FList[(IsMenu ? "M" : "") + GetPtrStr(Item)] = Obj;
}

TExtObject* TZolMenuControl::FindMenuPtr(TZolMenuItem* Item, bool IsMenu) const {
  if (!Item)
    return nullptr;
  // A null item finds nothing.
  auto it = FList.find((IsMenu ? "M" : "") + GetPtrStr(Item));
  return it == FList.end() ? nullptr : it->second.Get();
}

void TZolMenuControl::RemoveMenuPtr(TZolMenuItem* Item, bool IsMenu) {
  FList.erase((IsMenu ? "M" : "") + GetPtrStr(Item));
}

// ---- the first render

void TZolMenuControl::LoadCompleted() {
  IZolMenu* menu = AttachedMenu();
  // The menu's mask is copied before inherited LoadCompleted.
  if (menu)
    GetScreenMask()->Assign(menu->GetScreenMask());
  inherited::LoadCompleted();
  if (!menu)
    return;
  // The form's style may be read from its resource after the menu was made.
  FStayOnTop = FStayOnTop || stayOnTop(Owner());
  if (!FIsMainMenu) {
    // A menu that is not a main menu gets one hidden button, inserted into the owner web form; its
    // root items render as the button's drop-down.
    if (!FButton) {
      TExtComponent* button = GetJSObjects()->JSCreateControl("button");
      JSConfig("hidden", {true}, button);
      FButton = button;
      if (auto* webForm = plat::ObjectAs<TZolContainer>(GetOwnerWebForm()))
        webForm->InsertJSControl(button);
    }
    RenderRootItems();
    return;
  }
  TExtContainer* toolbar = GetJSObjects()->JSCreateContainer("toolbar");
  FJSToolBar = toolbar;
  int height = 0;
  if (IZolWebSession* session = ZolWebSession())
    height = session->ThemeMenuBandHeight();
  if (TZolGUIServerModule* server = TZolRequestScope::CurrentModule();
      server && server->MainFormDisplayMode() == mfPage)
    --height;
  JSConfig("height", {height}, toolbar);

  TExtObject* panel = nullptr;
  // The panel is looked for in this order: the menu's attached panel, the owner frame's panel
  // (marked as having a menu), then the owner web form's active panel.
  if (TZolContainer* attached = menu->GetPanel())
    panel = attached->GetJSControl();
  else if (auto* frame = plat::Supports<IZolFrame>(Owner())) {
    if (TZolContainer* framePanel = frame->GetFramePanel()) {
      framePanel->SetHasMenu(true);
      panel = framePanel->GetJSControl();
    }
  } else if (auto* webForm = plat::ObjectAs<TZolBaseJSForm>(GetOwnerWebForm()))
    panel = webForm->GetActivePanel();
  if (!panel)
    throw plat::Exception(kNoPanel);
  FJSPanel = panel;
  // The toolbar becomes the panel's top bar.
  JSConfig("tbar", {toolbar}, panel);
  RenderMenu();
}

void TZolMenuControl::RenderMenu() {
  TZolMenuItem* root = AttachedMenu()->GetItems();
  // The root's own object is the toolbar.
  AddMenuPtr(root, FJSToolBar.Get(), false);
  for (int i = 0; i < root->GetCount(); ++i)
    AddRootMenuItem(root->GetItem(i));
}

void TZolMenuControl::RenderRootItems() {
  TZolMenuItem* root = AttachedMenu()->GetItems();
  TExtContainer* menuObj = GetJSObjects()->JSCreateContainer("menu");
  JSCall("setMenu", {menuObj}, FButton.Get());
  AddMenuPtr(root, FButton.Get(), false);
  RenderItems(root, menuObj);
}

TJSMenuItem* TZolMenuControl::newItemObject(TZolMenuItem* Item, const String& ExtClass) {
  // Each new object gets the item's name as a client variable and, when the mask is enabled, the
  // mask parameters.
  auto* obj = plat::NewObjectBy<TJSMenuItem>([&](TJSMenuItem* o) { o->JSCreate(ExtClass); });
  JSHackObject(obj, String());
  SetClientVars(obj, Item->Name(), String());
  if (TZolMask* mask = GetScreenMask(); mask && mask->GetEnabled())
    mask->SetMaskParams(obj);
  return obj;
}

void TZolMenuControl::setImage(TZolMenuItem* Item, TJSMenuItem* Obj) {
  const int32_t index = Item->GetImageIndex();
  // Items without an image get neither iconCls nor icon.
  if (index < 0)
    return;
  TZolComponent* images = GetImages(Item);
  const String iconCls = zolImgListToIconCls(images, index);
  if (!iconCls.empty())
    JSConfig("iconCls", {iconCls}, Obj);
  else
    JSConfig("icon", {zolImgListToURL(images, index)}, Obj);
}

TJSMenuMenu* TZolMenuControl::NewDropDown(TZolMenuItem* Item, TJSMenuItem* Obj) {
  // The item object owns the drop-down and frees it in its Destroy. The drop-down is mapped under
  // the "M" key.
  auto* menu = plat::NewObjectBy<TJSMenuMenu>([](TJSMenuMenu* o) { o->JSCreate(kMenuClass); });
  Obj->SetMenu(menu);
  JSCall("setMenu", {menu}, Obj);
  AddMenuPtr(Item, menu, true);
  return menu;
}

void TZolMenuControl::AddRootMenuItem(TZolMenuItem* Item) {
  TExtContainer* toolbar = FJSToolBar.Get();
  // Nothing is added without a toolbar, that is, before a main menu's render.
  if (!toolbar)
    return;
  auto* obj =
      plat::NewObjectBy<TJSMenuItem>([&](TJSMenuItem* o) { o->JSAddTo(kButtonClass, toolbar->Items()); });
  JSHackObject(obj, String());
  SetClientVars(obj, Item->Name(), String());
  if (TZolMask* mask = GetScreenMask(); mask && mask->GetEnabled())
    mask->SetMaskParams(obj);
  // Accelerator marks are stripped from the caption.
  JSConfig("text", {plat::StripHotkey(Item->GetCaption())}, obj);
  setImage(Item, obj);
  if (!Item->GetEnabled())
    JSConfig("disabled", {true}, obj);
  if (!Item->GetVisible())
    JSConfig("hidden", {true}, obj);
  // Children render into a new drop-down.
  if (Item->GetCount() > 0)
    RenderItems(Item, NewDropDown(Item, obj));
  obj->SetAttachedMenuItem(Item);
  // The click event is bound only if OnClick is assigned when the button is rendered.
  if (Item->OnClick.Assigned())
    JSAddEvent("click", {"this", JSExpressionValue("%0.nm")},
               TZolJSEvent(this, &TZolMenuControl::H_OnMenuButtonClick), obj);
  AddMenuPtr(Item, obj, false);
}

void TZolMenuControl::RenderItems(TZolMenuItem* Item, TExtObject* MenuObj) {
  IZolMenu* menu = AttachedMenu();
  // A nonzero priority is sent as a number; otherwise alwaysOnTop is just true.
  if (FStayOnTop || (menu && menu->GetAlwaysOnTop())) {
    const int32_t priority = menu ? menu->GetAlwaysOnTopPriority() : 0;
    if (priority != 0)
      JSConfig("alwaysOnTop", {priority}, MenuObj);
    else
      JSConfig("alwaysOnTop", {true}, MenuObj);
  }
  for (int i = 0; i < Item->GetCount(); ++i)
    AddMenuItem(Item->GetItem(i), MenuObj, -1);
}

void TZolMenuControl::AddMenuItem(TZolMenuItem* Item, TExtObject* MenuObj, int Position) {
  // A caption of "-", after trimming, makes a separator; check and radio items use the check item
  // class.
  const bool separator = plat::Trim(Item->GetCaption()) == "-";
  const bool checkable = Item->GetCheckItem() || Item->GetRadioItem();
  const String extClass = separator ? kSeparatorClass : checkable ? kCheckItemClass : kItemClass;
  TJSMenuItem* obj = newItemObject(Item, extClass);
  // Containers insert at the position; any other object appends with add.
  if (auto* container = plat::ObjectAs<TExtContainer>(MenuObj))
    container->Items()->Add(obj, Position);
  else
    JSCall("add", {obj}, MenuObj);
  if (!Item->GetVisible())
    JSConfig("hidden", {true}, obj);
  if (!Item->GetEnabled())
    JSConfig("disabled", {true}, obj);
  // hideOnClick false is sent only for non-check items.
  if (!Item->GetCheckItem() && !Item->GetHideOnClick())
    JSConfig("hideOnClick", {false}, obj);
  if (!separator) {
    JSConfig("text", {plat::StripHotkey(plat::Trim(Item->GetCaption()))}, obj);
    setImage(Item, obj);
    if (Item->GetChecked())
      JSConfig("checked", {true}, obj);
    if (Item->GetRadioItem()) {
      plat::TComponent* form = GetOwnerForm();
      TZolMenuItem* parent = Item->GetParent();
      // Example: form "Main", owner "Frame1", parent "mnuView" and group 2 give the group
      // "MainFrame1mnuView2".
      JSConfig("group",
               {(form ? form->Name() : String()) + (Owner() ? Owner()->Name() : String()) +
                (parent ? parent->Name() : String()) + plat::IntToStr(Item->GetGroupIndex())},
               obj);
    }
    if (Item->OnClick.Assigned()) {
      obj->SetAttachedMenuItem(Item);
      JSAddEvent("click", {"this", JSExpressionValue("%0.nm")},
                 TZolJSEvent(this, &TZolMenuControl::H_OnMenuItemClick), obj);
    }
    if (checkable) {
      obj->SetAttachedMenuItem(Item);
      // checkchange sends the new checked state as b.
      JSAddEvent("checkchange", {"this", JSExpressionValue("%0.nm"), "b", JSExpressionValue("%1")},
                 TZolJSEvent(this, &TZolMenuControl::H_OnMenuItemCheck), obj);
    }
    if (Item->GetCount() > 0)
      RenderItems(Item, NewDropDown(Item, obj));
  }
  // Separators are mapped too.
  AddMenuPtr(Item, obj, false);
}

// ---- changes after the render

void TZolMenuControl::JSRemove(TZolMenuItem* Child) {
  // No browser calls are made while the menu is being destroyed.
  if (destroying(FAttachedMenu.Get()))
    return;
  TZolMenuItem* parent = Child->GetParent();
  auto* childObj = plat::ObjectAs<TJSMenuItem>(FindMenuPtr(Child, false));
  // A toolbar button is deleted outright, together with both of its map entries.
  if (childObj && JSTypeHas("Ext.button", childObj)) {
    JSDeleteEvents(childObj);
    childObj->Delete();
    childObj->Free();
    RemoveMenuPtr(Child, false);
    RemoveMenuPtr(Child, true);
    return;
  }
  auto* menuObj = plat::ObjectAs<TJSMenuMenu>(FindMenuPtr(parent, true));
  auto* parentObj = plat::ObjectAs<TJSMenuItem>(FindMenuPtr(parent, false));
  // When any object is missing, nothing is removed and the map is left as it is.
  if (!childObj || !menuObj || !parentObj)
    return;
  RemoveMenuPtr(Child, false);
  RemoveMenuPtr(Child, true);
  JSDeleteEvents(childObj);
  // The parent's count still includes Child, so more than 1 means other children remain.
  if (parent->GetCount() > 1) {
    JSCall("items.remove", {childObj}, menuObj);
    childObj->Delete();
    childObj->Free();
    return;
  }
  // The last child takes the drop-down menu with it.
  childObj->Free();
  JSCall("destroy", {}, menuObj);
  // Unhooked from the parent item object before being freed, so that object's Destroy does not
  // free it again.
  parentObj->SetMenu(nullptr);
  menuObj->Free();
  RemoveMenuPtr(parent, true);
  // setMenu false detaches the destroyed drop-down from the parent item in the browser.
  JSCall("setMenu", {false}, parentObj);
}

// ---- events

// The item of the event's browser object, when the object is one of this control's and its item
// still lives.
TZolMenuItem* TZolMenuControl::eventItem(TZolStrings* Params, TJSMenuItem*& Obj) {
  Obj = Params ? plat::ObjectAs<TJSMenuItem>(Params->GetParam("this")->AsObject()) : nullptr;
  TZolMenuItem* item = Obj ? Obj->AttachedMenuItem() : nullptr;
  // The map must still point to this object, so events from an object no longer mapped to the item
  // are ignored.
  return item && FindMenuPtr(item, false) == Obj ? item : nullptr;
}

void TZolMenuControl::H_OnMenuButtonClick(TExtObject*, const String&, TZolStrings* Params) {
  TJSMenuItem* obj = nullptr;
  if (TZolMenuItem* item = eventItem(Params, obj))
    item->Click();
}

void TZolMenuControl::H_OnMenuItemClick(TExtObject*, const String&, TZolStrings* Params) {
  TJSMenuItem* obj = nullptr;
  if (TZolMenuItem* item = eventItem(Params, obj))
    item->Click();
}

void TZolMenuControl::H_OnMenuItemCheck(TExtObject*, const String&, TZolStrings* Params) {
  TJSMenuItem* obj = nullptr;
  TZolMenuItem* item = eventItem(Params, obj);
  if (!item)
    return;
  // OnCheck runs only while this reference still holds the item.
  plat::TComponentRef<TZolMenuItem> alive(item);
  // The browser's state is stored without sending setChecked back.
  item->SetInternalChecked(obj->ParamAsBoolean("b"));
  if (alive && item->GetOnCheck().Assigned())
    item->GetOnCheck()(item);
}

void initializezolMainMenu() {
  // Registers the main menu and menu item classes.
  plat::RegisterClasses({TZolMainMenu::StaticClass(), TZolMenuItem::StaticClass()});
}

void finalizezolMainMenu() {}

} // namespace zol
