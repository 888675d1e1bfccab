#pragma once
// Menus as a tree of items: each item shows a caption, state, image and short cut, runs its
// click handler or its action, and holds the items of its sub-menu. An item frees its sub-items
// with itself; a menu owns its root item. Nothing here draws.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ActnList.h"

#include <vector>

namespace plat {

PLAT_EXCEPTION(EMenuError, Exception)

// The texts of the menu tree's errors.
inline constexpr const char* kMenuReinserted = "Menu inserted twice";
inline constexpr const char* kMenuIndexError = "Menu index out of range";
inline constexpr const char* kMenuNotFound = "Sub-menu is not in menu";

class TMenu;
class TMenuItem;

// "&File" -> "File", "&&" -> "&".
String StripHotkey(const String& Text);
// Captions compared without their hotkey marks and without regard to case.
bool AnsiSameCaption(const String& Text1, const String& Text2);

class TMenuActionLink : public TActionLink {
  PLAT_CLASS(TMenuActionLink, TActionLink)
public:
  TMenuItem* Client() const { return FClient; }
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

protected:
  void AssignClient(TObject* AClient) override;
  void SetCaption(const String& Value) override;
  void SetChecked(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetHelpContext(int Value) override;
  void SetHint(const String& Value) override;
  void SetImageIndex(int Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetVisible(bool Value) override;
  void SetGroupIndex(int Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

  TMenuItem* FClient = nullptr; // not owned: the item owns this link
};

class TMenuItem : public TComponent {
  PLAT_CLASS(TMenuItem, TComponent)
  friend class TMenu;

public:
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  bool Checked() const { return FChecked; }
  // A radio item checked unchecks the radio items of its group among its siblings.
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value) { FRadioItem = Value; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }

  // The sub-menu. Index errors raise EMenuError.
  int Count() const { return int(FItems.size()); }
  TMenuItem* Items(int Index) const;
  int IndexOf(const TMenuItem* Item) const;
  void Add(TMenuItem* Item) { Insert(Count(), Item); }
  void Insert(int Index, TMenuItem* Item);
  // Takes the item out of the sub-menu; it is not freed.
  void Delete(int Index);
  void Remove(TMenuItem* Item);
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  void SetMenuIndex(int Value);
  // The menu whose root this item's tree hangs from; null when none.
  TMenu* GetParentMenu() const;

  TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
  void SetAction(TBasicAction* Value);
  TMenuActionLink* ActionLink() const { return FActionLink; }

  // OnClick when it is a handler of the item's own, else the action, else OnClick; nothing
  // for a disabled item.
  virtual void Click();
  TNotifyEvent OnClick;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;

protected:
  void Destroy() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetParentComponent(TComponent* Value) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);

private:
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  int FImageIndex = -1;
  TShortCut FShortCut = scNone;
  String FHint;
  int FHelpContext = 0;
  int FGroupIndex = 0;
  bool FRadioItem = false;
  bool FAutoCheck = false;
  std::vector<TMenuItem*> FItems;         // owned: freed with this item
  TMenuItem* FParent = nullptr;           // not owned
  TMenu* FMenu = nullptr;                 // not owned: set on a menu's root item only
  TMenuActionLink* FActionLink = nullptr; // owned
};

class TMenu : public TComponent {
  PLAT_CLASS(TMenu, TComponent)
public:
  void Create(TComponent* AOwner) override;
  TMenuItem* Items() const { return FItems; }
  // An image list, kept as a component so that this layer needs no image code.
  TComponent* Images() const { return FImages; }
  void SetImages(TComponent* Value);

protected:
  void Destroy() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;

private:
  TMenuItem* FItems = nullptr;   // owned: the root item
  TComponent* FImages = nullptr; // not owned; cleared when it goes
};

class TMainMenu : public TMenu {
  PLAT_CLASS(TMainMenu, TMenu)
};

void RegisterMenusClasses();

} // namespace plat
