#pragma once
// A form's main menu: an ordinary menu component with a tree of items that the browser shows as
// a toolbar on top of the form's panel, one button per root item, each item with children
// carrying a drop-down menu. A hidden control does the first render with the form's; afterwards
// every item applies its own changes to the live browser menu. Clicks and check changes come
// back as events of the items.
//
// Outside web mode the menu and its items are the platform's and write nothing.
#include "bridge/Ext.h"
#include "components/zolGUIClasses.h"
#include "controls/zolImageList.h"
#include "platform/rtl/Component.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

#include <map>
#include <vector>

namespace zol {

class TZolMenuItem;
class TZolMenuControl;

// What the menu control and the items know of their menu.
class IZolMenu : public IZolMask {
public:
  virtual TZolMenuItem* GetItems() = 0;
  virtual TZolCustomImageList* GetImages() = 0;
  virtual void SetImages(TZolCustomImageList* Value) = 0;
  virtual TZolMenuControl* GetMenuControl() = 0;
  virtual TZolContainer* GetPanel() = 0;
  virtual void SetAlwaysOnTop(bool Value) = 0;
  virtual bool GetAlwaysOnTop() = 0;
  virtual int32_t GetAlwaysOnTopPriority() = 0;
  virtual void SetAlwaysOnTopPriority(int32_t Value) = 0;

protected:
  ~IZolMenu() = default;
};

// The browser object of a drop-down menu.
class TJSMenuMenu : public TExtContainer {
  PLAT_CLASS(TJSMenuMenu, TExtContainer)
};

// The browser object of one item: a toolbar button or a menu entry. It refers to its item
// weakly, so that an event for an item that is gone runs nothing.
class TJSMenuItem : public TExtComponent {
  PLAT_CLASS(TJSMenuItem, TExtComponent)
public:
  TZolMenuItem* AttachedMenuItem() const { return FAttachedMenuItem.Get(); }
  void SetAttachedMenuItem(TZolMenuItem* Value) { FAttachedMenuItem = Value; }
  TJSMenuMenu* Menu() const { return FMenu.Get(); }
  void SetMenu(TJSMenuMenu* Value) { FMenu = Value; }

protected:
  // Frees the drop-down menu's proxy with this one.
  void Destroy() override;

private:
  plat::TComponentRef<TZolMenuItem> FAttachedMenuItem;
  TExtRef<TJSMenuMenu> FMenu; // owned
};

// The web state of an item, made on first use.
struct TZolItemBuf {
  bool FVisible = true;
  bool FChecked = false;
  bool FRadioItem = false;
  bool FCheckItem = false;
  bool FEnabled = true;
  bool FHideOnClick = true;
  uint8_t FGroupIndex = 0;
  int32_t FImageIndex = -1;
  plat::TComponentRef<plat::TComponent> FMenu;  // the root item's menu only
  TZolMenuItem* FParent = nullptr;              // not owned
  std::vector<TZolMenuItem*>* FItems = nullptr; // owned; the items are freed by the item
  plat::TNotifyEvent FOnCheck;
  plat::TMethod FOnAdvancedDrawItem;
  ~TZolItemBuf() { delete FItems; }
};

// The action link of an item: every read and write goes through the item's accessors, so that
// an action's change reaches the browser.
class TZolMenuActionLink : public plat::TActionLink {
  PLAT_CLASS(TZolMenuActionLink, plat::TActionLink)
public:
  TZolMenuItem* Client() const { return FZolClient; }
  bool IsAutoCheckLinked();
  bool IsCaptionLinked() override;
  bool IsCheckedLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  bool IsGroupIndexLinked() override;
  bool IsOnExecuteLinked() override;
  bool DefaultLinked() const;

protected:
  void AssignClient(plat::TObject* AClient) override;
  void SetCaption(const String& Value) override;
  void SetChecked(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetHelpContext(int Value) override;
  void SetHint(const String& Value) override;
  void SetImageIndex(int Value) override;
  void SetShortCut(plat::TShortCut Value) override;
  void SetVisible(bool Value) override;
  void SetGroupIndex(int Value) override;
  void SetOnExecute(const plat::TNotifyEvent& Value) override;

private:
  TZolMenuItem* FZolClient = nullptr; // not owned: the item owns this link
};

// A menu item. In web mode its tree and state live in its buffer and each change after the
// menu's first render is applied to the browser; otherwise it is the platform's item.
class TZolMenuItem : public plat::TMenuItem {
  PLAT_CLASS(TZolMenuItem, plat::TMenuItem)
public:
  void Create(plat::TComponent* AOwner) override;
  bool Web() const { return FWeb; }

  // The tree. Index errors and a second insert raise EMenuError with the platform's texts.
  int GetCount();
  TZolMenuItem* GetItem(int Index);
  int IndexOf(TZolMenuItem* Item);
  void Add(TZolMenuItem* Item) { Insert(GetCount(), Item); }
  void Insert(int Index, TZolMenuItem* Item);
  void Delete(int Index);
  void Remove(TZolMenuItem* Item);
  TZolMenuItem* GetParent();
  void SetParent(TZolMenuItem* Value);
  int GetMenuIndex();
  void SetMenuIndex(int Value);
  // The menu of a root item.
  plat::TComponent* GetMenu();
  void SetMenu(plat::TComponent* Value);
  // The menu of the tree's root.
  plat::TComponent* GetParentMenu();

  String GetCaption();
  void SetCaption(const String& Value);
  bool GetVisible();
  void SetVisible(bool Value);
  bool GetEnabled();
  void SetEnabled(bool Value);
  bool GetChecked();
  void SetChecked(bool Value);
  // Stores the state; a checked radio item clears its group's siblings, with no browser call:
  // the browser's group does the same.
  void SetInternalChecked(bool Value);
  int32_t GetImageIndex();
  void SetImageIndex(int32_t Value);
  int GetGroupIndex();
  void SetGroupIndex(int Value);
  bool GetRadioItem();
  void SetRadioItem(bool Value);
  bool GetCheckItem();
  void SetCheckItem(bool Value);
  // Only a plain item hides its menu on a click by choice: a check item never does.
  bool GetHideOnClick();
  void SetHideOnClick(bool Value);
  plat::TNotifyEvent GetOnCheck();
  void SetOnCheck(const plat::TNotifyEvent& Value);
  plat::TMethod GetOnAdvancedDrawItem();
  void SetOnAdvancedDrawItem(const plat::TMethod& Value);
  // The menu's image list, or the action's.
  TZolComponent* GetImages();

  plat::TBasicAction* GetAction();
  void SetAction(plat::TBasicAction* Value);
  TZolMenuActionLink* GetActionLink() const { return FZolActionLink; }
  // OnClick when it is the item's own, else the action, else OnClick.
  void Click() override;

  plat::TComponent* GetParentComponent() const override;
  void AssignTo(plat::TPersistent* Dest) override;

protected:
  void Destroy() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void SetParentComponent(plat::TComponent* Value) override;
  void SetChildOrder(plat::TComponent* Child, int Order) override;
  void GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) override;
  void ActionChange(plat::TObject* Sender, bool CheckDefaults) override;

private:
  friend class TZolMenuControl;
  TZolItemBuf& buf();
  // The menu control of a rendered menu, else null.
  TZolMenuControl* liveControl();
  // The item's value follows its action.
  bool linked(bool (TZolMenuActionLink::*Test)());
  bool isStoredCaption() { return !linked(&TZolMenuActionLink::IsCaptionLinked); }
  bool isStoredChecked() { return !linked(&TZolMenuActionLink::IsCheckedLinked); }
  bool isStoredEnabled() { return !linked(&TZolMenuActionLink::IsEnabledLinked); }
  bool isStoredImageIndex() { return !linked(&TZolMenuActionLink::IsImageIndexLinked); }
  bool isStoredVisible() { return !linked(&TZolMenuActionLink::IsVisibleLinked); }

  bool FWeb = false;
  TZolItemBuf* FBuf = nullptr;                  // owned
  TZolMenuActionLink* FZolActionLink = nullptr; // owned
};

// The main menu.
class TZolMainMenu : public plat::TMainMenu, public IZolMenu {
  PLAT_CLASS(TZolMainMenu, plat::TMainMenu)
public:
  void Create(plat::TComponent* AOwner) override;
  bool Web() const { return FWeb; }

  TZolContainer* GetAttachedPanel() const { return FAttachedPanel.Get(); }
  // The panel that carries the menu is told so; the previous one is told it no longer does.
  void SetAttachedPanel(TZolContainer* Value);
  bool GetOwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }

  // IZolMenu
  TZolMask* GetScreenMask() override { return FScreenMask; }
  // Takes the given mask's settings.
  void SetScreenMask(TZolMask* Value) override;
  TZolMenuItem* GetItems() override { return FItems; }
  TZolCustomImageList* GetImages() override { return FImages.Get(); }
  void SetImages(TZolCustomImageList* Value) override { FImages = Value; }
  TZolMenuControl* GetMenuControl() override;
  TZolContainer* GetPanel() override { return FAttachedPanel.Get(); }
  void SetAlwaysOnTop(bool Value) override { FAlwaysOnTop = Value; }
  bool GetAlwaysOnTop() override { return FAlwaysOnTop; }
  int32_t GetAlwaysOnTopPriority() override { return FAlwaysOnTopPriority; }
  void SetAlwaysOnTopPriority(int32_t Value) override { FAlwaysOnTopPriority = Value; }

protected:
  void Destroy() override;
  void GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) override;
  void SetChildOrder(plat::TComponent* Child, int Order) override;

private:
  // Anything but a web image list is stored as none.
  plat::TComponent* imagesAsComponent() const;
  void setImagesComponent(plat::TComponent* Value);

  bool FWeb = false;
  plat::TComponentRef<TZolMenuControl> FMenuControl; // owned by the menu's owner
  plat::TComponentRef<TZolCustomImageList> FImages;  // not owned
  plat::TComponentRef<TZolContainer> FAttachedPanel; // not owned
  TZolMask* FScreenMask = nullptr;                   // owned
  TZolMenuItem* FItems = nullptr;                    // owned; web mode
  bool FOwnerDraw = false;
  int32_t FAlwaysOnTopPriority = 0;
  bool FAlwaysOnTop = false;
};

// The hidden control that renders a menu with its owner's first render.
class TZolMenuControl : public TZolContainer {
  PLAT_CLASS(TZolMenuControl, TZolContainer)
public:
  void Create(plat::TComponent* AOwner) override;
  IZolMenu* AttachedMenu() const;
  void SetAttachedMenu(IZolMenu* Menu);
  bool IsMainMenu() const { return FIsMainMenu; }
  void SetIsMainMenu(bool Value) { FIsMainMenu = Value; }
  bool StayOnTop() const { return FStayOnTop; }
  TZolComponent* GetImages(TZolMenuItem* Item);

  // The object map: an item's own object, or ("M") its drop-down menu.
  void AddMenuPtr(TZolMenuItem* Item, TExtObject* Obj, bool IsMenu);
  TExtObject* FindMenuPtr(TZolMenuItem* Item, bool IsMenu) const;
  void RemoveMenuPtr(TZolMenuItem* Item, bool IsMenu);
  static String GetPtrStr(const void* Item);
  TExtContainer* JSToolBar() const { return FJSToolBar.Get(); }

  void AddRootMenuItem(TZolMenuItem* Item);
  void AddMenuItem(TZolMenuItem* Item, TExtObject* MenuObj, int Position);
  void RenderItems(TZolMenuItem* Item, TExtObject* MenuObj);
  // A drop-down menu for Item's object, set on it and filed.
  TJSMenuMenu* NewDropDown(TZolMenuItem* Item, TJSMenuItem* Obj);
  // Takes Child's browser object out of the live menu.
  void JSRemove(TZolMenuItem* Child);

  void H_OnMenuButtonClick(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnMenuItemClick(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnMenuItemCheck(TExtObject* Sender, const String& EventName, TZolStrings* Params);

protected:
  void ConfigJSClasses() override;
  void LoadCompleted() override;

private:
  TJSMenuItem* newItemObject(TZolMenuItem* Item, const String& ExtClass);
  void setImage(TZolMenuItem* Item, TJSMenuItem* Obj);
  TZolMenuItem* eventItem(TZolStrings* Params, TJSMenuItem*& Obj);
  void RenderMenu();
  void RenderRootItems();

  TExtRef<TExtObject> FJSPanel;
  TExtRef<TExtContainer> FJSToolBar;
  std::map<String, TExtRef<TExtObject>> FList;
  bool FStayOnTop = false;
  bool FIsMainMenu = false;
  plat::TComponentRef<plat::TComponent> FAttachedMenu;
  TExtRef<TExtComponent> FButton;
  TExtRef<TExtObject> FRootControl;
};

void initializezolMainMenu();
void finalizezolMainMenu();

} // namespace zol
