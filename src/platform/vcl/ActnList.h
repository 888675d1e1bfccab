#pragma once
// Actions: one command (caption, state, handler) that several clients (controls, menu items)
// show and run. A client's property follows its action only while the client still shows the
// action's value; a client given a value of its own keeps it. Action lists hold actions by
// category and may handle their execution and update first.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/InputState.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace plat {

// A key with modifiers in one word: the key code in the low byte, the modifiers above.
using TShortCut = uint16_t;
inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

TShortCut ShortCut(uint16_t Key, TShiftState Shift);
// "Ctrl+S", "Shift+F1", "Alt+Del"; empty for a key without a name.
String ShortCutToText(TShortCut ShortCut);
// The reverse, ignoring case; scNone for text that names no short cut.
TShortCut TextToShortCut(const String& Text);

class TBasicAction;
class TCustomActionList;

// A client's end of its link to an action: the action calls the client through it.
class TBasicActionLink : public TObject {
  PLAT_CLASS(TBasicActionLink, TObject)
public:
  virtual void Create(TObject* AClient);
  TBasicAction* Action() const { return FAction; }
  virtual void SetAction(TBasicAction* Value);
  virtual bool Execute(TComponent* AComponent = nullptr);
  virtual bool Update();
  TNotifyEvent OnChange;

protected:
  void Destroy() override;
  virtual void AssignClient(TObject*) {}
  friend class TBasicAction;
  virtual void Change();
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void SetOnExecute(const TNotifyEvent&) {}

  TBasicAction* FAction = nullptr; // not owned
};

class TBasicAction : public TComponent {
  PLAT_CLASS(TBasicAction, TComponent)
public:
  // OnExecute when assigned; true when it ran.
  virtual bool Execute();
  virtual bool Update();
  const TNotifyEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(const TNotifyEvent& Value);
  const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(const TNotifyEvent& Value) { FOnUpdate = Value; }
  TComponent* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* Value);
  int ClientCount() const { return int(FClients.size()); }
  TBasicActionLink* Clients(int Index) const { return FClients.at(size_t(Index)); }

  void RegisterChanges(TBasicActionLink* Value);
  void UnRegisterChanges(TBasicActionLink* Value);
  TNotifyEvent OnChange;

protected:
  void Destroy() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void Change();
  // Each client link in turn; a link may leave while this runs.
  template <class F> void forEachClient(F Fn) {
    std::vector<TBasicActionLink*> clients = FClients;
    for (TBasicActionLink* link : clients)
      if (std::find(FClients.begin(), FClients.end(), link) != FClients.end())
        Fn(link);
  }

private:
  TNotifyEvent FOnExecute;
  TNotifyEvent FOnUpdate;
  TComponent* FActionComponent = nullptr;  // not owned; cleared when it goes
  std::vector<TBasicActionLink*> FClients; // not owned: each link belongs to its client
};

// An action that sits in an action list, under a category.
class TContainedAction : public TBasicAction {
  PLAT_CLASS(TContainedAction, TBasicAction)
public:
  bool Execute() override;
  bool Update() override;
  const String& Category() const { return FCategory; }
  void SetCategory(const String& Value);
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);
  int Index() const;
  void SetIndex(int Value);
  bool HasParent() const override { return FActionList != nullptr; }
  TComponent* GetParentComponent() const override;

protected:
  void Destroy() override;
  void SetParentComponent(TComponent* AParent) override;
  void ReadState(TReader* Reader) override;

private:
  friend class TCustomActionList;
  String FCategory;
  TCustomActionList* FActionList = nullptr; // not owned: the list holds us, the owner frees us
};

using TActionEvent = TEvent<void(TBasicAction* Action, bool& Handled)>;

class TCustomActionList : public TComponent {
  PLAT_CLASS(TCustomActionList, TComponent)
public:
  int ActionCount() const { return int(FActions.size()); }
  TContainedAction* Actions(int Index) const;
  // OnExecute / OnUpdate of the list; true when one of them handled the action.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  TComponent* Images() const { return FImages; }
  void SetImages(TComponent* Value);
  TActionEvent OnExecute;
  TActionEvent OnUpdate;

protected:
  void Destroy() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Component, int Order) override;

private:
  friend class TContainedAction;
  std::vector<TContainedAction*> FActions; // not owned: the actions' owner frees them
  TComponent* FImages = nullptr;           // not owned; cleared when it goes
};

class TActionList : public TCustomActionList {
  PLAT_CLASS(TActionList, TCustomActionList)
};

// An action with what clients show: caption, state, hint, image and short cut.
class TCustomAction : public TContainedAction {
  PLAT_CLASS(TCustomAction, TContainedAction)
public:
  bool Execute() override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }

private:
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  int FHelpContext = 0;
  String FHint;
  int FImageIndex = -1;
  TShortCut FShortCut = scNone;
  bool FVisible = true;
  int FGroupIndex = 0;
  bool FAutoCheck = false;
  bool FChecking = false;
};

class TAction : public TCustomAction {
  PLAT_CLASS(TAction, TCustomAction)
};

// The link of a client that shows a TCustomAction. Is...Linked answers whether the client
// still follows that property; Set... passes a new value on when it does. The base answers
// for any custom action and sets nothing; client links compare and set their client's value.
class TActionLink : public TBasicActionLink {
  PLAT_CLASS(TActionLink, TBasicActionLink)
public:
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsHelpContextLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsShortCutLinked();
  virtual bool IsVisibleLinked();
  virtual bool IsGroupIndexLinked();
  bool IsOnExecuteLinked() override;

protected:
  friend class TCustomAction;
  TCustomAction* customAction() const;
  virtual void SetCaption(const String&) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetHelpContext(int) {}
  virtual void SetHint(const String&) {}
  virtual void SetImageIndex(int) {}
  virtual void SetShortCut(TShortCut) {}
  virtual void SetVisible(bool) {}
  virtual void SetGroupIndex(int) {}
};

void RegisterActnListClasses();

} // namespace plat
