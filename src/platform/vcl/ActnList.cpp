/*
 * Converts key codes with Shift, Ctrl and Alt to short-cut codes and text, and ties actions to
 * their clients and lists. Links register with an action, which keeps them in FClients;
 * RegisterChanges, UnRegisterChanges and both sides' Destroy keep that list and each link's
 * FAction in step. A TCustomAction setter pushes the value through each TActionLink, stores it and
 * calls Change, which reaches OnChange and every link. Executing runs from a link to the action,
 * then to its list's OnExecute, and only when that leaves it unhandled to the action's own
 * handler.
 */
#include "platform/vcl/ActnList.h"

#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Reader.h"

#include <array>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace plat {

// --- short cuts ---

namespace {

struct TKeyName {
  uint16_t Key;
  const char* Name;
};
constexpr std::array<TKeyName, 15> kKeyNames{{
    {0x08, "BkSp"},
    {0x09, "Tab"},
    {0x0D, "Enter"},
    {0x1B, "Esc"},
    {0x20, "Space"},
    {0x21, "PgUp"},
    {0x22, "PgDn"},
    {0x23, "End"},
    {0x24, "Home"},
    {0x25, "Left"},
    {0x26, "Up"},
    {0x27, "Right"},
    {0x28, "Down"},
    {0x2D, "Ins"},
    {0x2E, "Del"},
}};
// The function keys are consecutive codes, so their numbers are derived from the distance to
// kKeyF1.
constexpr uint16_t kKeyF1 = 0x70;
constexpr uint16_t kKeyF24 = 0x87;

// Letters and digits name themselves, function keys get their number, and the others come from
// kKeyNames; an empty name means the key has no text form.
String keyName(uint16_t Key) {
  if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
    return String(1, char(Key));
  // Key 0x72 gives 0x72 - 0x70 + 1 = 3, so "F3".
  if (Key >= kKeyF1 && Key <= kKeyF24)
    return "F" + std::to_string(Key - kKeyF1 + 1);
  for (const auto& entry : kKeyNames)
    if (entry.Key == Key)
      return entry.Name;
  return "";
}

struct TModifierName {
  TShortCut Bit;
  const char* Prefix;
};
// This order fixes the order of the prefixes in the text: Shift, then Ctrl, then Alt.
constexpr std::array<TModifierName, 3> kModifiers{{{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}}};

} // namespace

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
  // Only the low byte holds a key, as ShortCutToText reads it back with & 0xFF; a wider key code
  // gives no short cut.
  if (Key & 0xFF00)
    return scNone;
  TShortCut result = Key;
  if (Shift.Contains(ssShift))
    result |= scShift;
  if (Shift.Contains(ssCtrl))
    result |= scCtrl;
  if (Shift.Contains(ssAlt))
    result |= scAlt;
  return result;
}

String ShortCutToText(TShortCut ShortCut) {
  String name = keyName(ShortCut & 0xFF);
  // A key without a name gives empty text even when modifiers are set.
  if (name.empty())
    return "";
  String result;
  // Ctrl and Shift with key 'S' give "Shift+Ctrl+S", whatever order they were set in.
  for (const auto& modifier : kModifiers)
    if (ShortCut & modifier.Bit)
      result += modifier.Prefix;
  return result + name;
}

// Reads text as ShortCutToText writes it, ignoring case. Prefixes are peeled off the front, then
// the rest must be the whole name of a key; anything else gives scNone.
TShortCut TextToShortCut(const String& Text) {
  TShortCut modifiers = 0;
  size_t at = 0;
  // The modifiers may come in any order; each one once.
  for (bool found = true; found;) {
    found = false;
    for (const auto& modifier : kModifiers) {
      size_t length = strlen(modifier.Prefix);
      // A prefix is taken only when at least one character follows it, so a lone "Ctrl+" stays as
      // the rest and matches no key. "alt+ctrl+F5" takes Alt in the first pass and Ctrl in the
      // second, finds nothing in the third, and leaves "F5".
      if (!(modifiers & modifier.Bit) && Text.size() - at > length &&
          strncasecmp(Text.c_str() + at, modifier.Prefix, length) == 0) {
        modifiers |= modifier.Bit;
        at += length;
        found = true;
      }
    }
  }
  String rest = Text.substr(at);
  // Tries every one-byte key code against the rest, so an empty rest or an unknown name ends as
  // scNone.
  for (uint16_t key = 1; key < 0x100; ++key) {
    String name = keyName(key);
    if (!name.empty() && strcasecmp(name.c_str(), rest.c_str()) == 0)
      return TShortCut(key | modifiers);
  }
  return scNone;
}

// --- links ---

PLAT_IMPLEMENT_CLASS(TBasicActionLink, TObject)

void TBasicActionLink::Create(TObject* AClient) {
  AssignClient(AClient);
}

void TBasicActionLink::Destroy() {
  if (FAction)
    FAction->UnRegisterChanges(this);
  inherited::Destroy();
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (Value == FAction)
    return;
  if (FAction)
    FAction->UnRegisterChanges(this);
  FAction = Value;
  if (Value)
    Value->RegisterChanges(this);
}

namespace {

// Learns whether an action survives its own handler, which may free it, this link or the client.
class TActionWatcher : public TComponent {
  PLAT_CLASS(TActionWatcher, TComponent)
public:
  // Set by any opRemove it hears; the action is the only component this code registers it with.
  bool Gone = false;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove)
      Gone = true;
  }
};
PLAT_IMPLEMENT_CLASS(TActionWatcher, TComponent)

} // namespace

bool TBasicActionLink::Execute(TComponent* AComponent) {
  // Kept in a local, since the handler may free this link and with it FAction.
  TBasicAction* action = FAction;
  if (!action)
    return false;
  // Owned by no component and freed by TAutoFree when Execute returns.
  TAutoFree<TActionWatcher> watcher(NewComponent<TActionWatcher>(nullptr));
  action->FreeNotification(watcher.get());
  action->SetActionComponent(AComponent);
  // Nothing of this link is touched once the handler ran.
  struct TClear {
    TBasicAction* Action;
    TActionWatcher* Watcher;
    // Runs after the handler returns or throws. clear is declared after watcher, so it is
    // destroyed first and can still read Gone; an action that was freed is not touched.
    ~TClear() {
      if (!Watcher->Gone) {
        Action->SetActionComponent(nullptr);
        Action->RemoveFreeNotification(Watcher);
      }
    }
  } clear{action, watcher.get()};
  return action->Execute();
}

bool TBasicActionLink::Update() {
  return FAction && FAction->Update();
}

void TBasicActionLink::Change() {
  if (OnChange.Assigned())
    OnChange(FAction);
}

PLAT_IMPLEMENT_CLASS(TActionLink, TBasicActionLink)

TCustomAction* TActionLink::customAction() const {
  return ObjectAs<TCustomAction>(FAction);
}

// Each Is*Linked answer follows from this cast alone: a property counts as linked exactly when
// ObjectAs finds a TCustomAction in the action.
bool TActionLink::IsCaptionLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsCheckedLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsEnabledLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsHelpContextLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsHintLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsImageIndexLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsShortCutLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsVisibleLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsGroupIndexLinked() {
  return customAction() != nullptr;
}
bool TActionLink::IsOnExecuteLinked() {
  return customAction() != nullptr;
}

// --- TBasicAction ---

PLAT_IMPLEMENT_CLASS(TBasicAction, TComponent)

void TBasicAction::Destroy() {
  // Clients lose the action before it goes.
  while (!FClients.empty()) {
    // SetAction(nullptr) reaches UnRegisterChanges, which erases this link from FClients, so each
    // pass shortens the list until it is empty.
    TBasicActionLink* link = FClients.back();
    link->SetAction(nullptr);
  }
  inherited::Destroy();
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Forgets the component handed in by SetActionComponent once that component is freed.
  if (Operation == opRemove && AComponent == FActionComponent)
    FActionComponent = nullptr;
}

void TBasicAction::SetActionComponent(TComponent* Value) {
  if (FActionComponent == Value)
    return;
  if (FActionComponent)
    FActionComponent->RemoveFreeNotification(this);
  FActionComponent = Value;
  if (Value)
    Value->FreeNotification(this);
}

bool TBasicAction::Execute() {
  if (!FOnExecute.Assigned())
    return false;
  FOnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate.Assigned())
    return false;
  FOnUpdate(this);
  return true;
}

void TBasicAction::SetOnExecute(const TNotifyEvent& Value) {
  if (FOnExecute == Value)
    return;
  // Clients get the handler before the field changes, as the TCustomAction setters do.
  forEachClient([&](TBasicActionLink* link) { link->SetOnExecute(Value); });
  FOnExecute = Value;
  Change();
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end())
    FClients.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
  auto it = std::find(FClients.begin(), FClients.end(), Value);
  if (it == FClients.end())
    return;
  FClients.erase(it);
  // The link's pointer is cleared along with its entry, so neither side points at the other
  // afterwards.
  Value->FAction = nullptr;
}

void TBasicAction::Change() {
  if (OnChange.Assigned())
    OnChange(this);
  // The action's own OnChange fires before the clients' links hear of the change.
  forEachClient([](TBasicActionLink* link) { link->Change(); });
}

// --- TContainedAction ---

PLAT_IMPLEMENT_PUBLISHED(TContainedAction, TBasicAction) {
  P.Property("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

void TContainedAction::Destroy() {
  // Leaving the list first erases this action from its FActions, so the list holds no pointer to
  // it once it is gone.
  SetActionList(nullptr);
  inherited::Destroy();
}

void TContainedAction::SetCategory(const String& Value) {
  if (FCategory == Value)
    return;
  FCategory = Value;
  Change();
}

void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (FActionList == Value)
    return;
  if (FActionList) {
    auto& list = FActionList->FActions;
    // Erase-remove takes out every copy of this action; the new list gets it appended, so a moved
    // action lands at the end.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FActionList = Value;
  if (Value)
    Value->FActions.push_back(this);
}

int TContainedAction::Index() const {
  if (!FActionList)
    return -1;
  const auto& list = FActionList->FActions;
  return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TContainedAction::SetIndex(int Value) {
  if (!FActionList)
    return;
  auto& list = FActionList->FActions;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Clamped after this action is erased: with three others, Value 7 puts it at 3, the end, and -2
  // at the front.
  size_t at = Value < 0 ? 0 : std::min(size_t(Value), list.size());
  list.insert(list.begin() + std::ptrdiff_t(at), this);
}

TComponent* TContainedAction::GetParentComponent() const {
  return FActionList;
}

void TContainedAction::SetParentComponent(TComponent* AParent) {
  if (auto* list = ObjectAs<TCustomActionList>(AParent))
    SetActionList(list);
}

void TContainedAction::ReadState(TReader* Reader) {
  inherited::ReadState(Reader);
  if (auto* list = ObjectAs<TCustomActionList>(Reader->Parent()))
    SetActionList(list);
}

bool TContainedAction::Execute() {
  // The list's OnExecute sees the action first and may mark it handled; only otherwise does the
  // action's own handler run, and Update goes the same way.
  if (FActionList && FActionList->ExecuteAction(this))
    return true;
  return inherited::Execute();
}

bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this))
    return true;
  return inherited::Update();
}

// --- TCustomActionList ---

PLAT_IMPLEMENT_CLASS(TCustomActionList, TComponent)

PLAT_IMPLEMENT_PUBLISHED(TActionList, TCustomActionList) {
  P.Property("Images", &TActionList::Images, &TActionList::SetImages);
  P.Property("OnExecute", &TActionList::OnExecute, &TActionList::OnExecute);
  P.Property("OnUpdate", &TActionList::OnUpdate, &TActionList::OnUpdate);
}

void TCustomActionList::Destroy() {
  // SetActionList(nullptr) erases the last action from FActions, so the loop ends with the list
  // empty and no action pointing back at it.
  while (!FActions.empty())
    FActions.back()->SetActionList(nullptr);
  inherited::Destroy();
}

TContainedAction* TCustomActionList::Actions(int Index) const {
  if (Index < 0 || Index >= ActionCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FActions[size_t(Index)];
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  // handled starts false, so without a handler, or with one that leaves it alone, the action's own
  // handler runs.
  bool handled = false;
  if (OnExecute.Assigned())
    OnExecute(Action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  if (OnUpdate.Assigned())
    OnUpdate(Action, handled);
  return handled;
}

void TCustomActionList::SetImages(TComponent* Value) {
  if (FImages == Value)
    return;
  if (FImages)
    FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages)
    FImages = nullptr;
}

void TCustomActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Only actions owned by Root are handed to Proc; actions of this list that other components own
  // are left out.
  for (TContainedAction* action : FActions)
    if (action->Owner() == Root)
      Proc(action);
}

void TCustomActionList::SetChildOrder(TComponent* Component, int Order) {
  if (auto* action = ObjectAs<TContainedAction>(Component); action && action->FActionList == this)
    action->SetIndex(Order);
}

// --- TCustomAction ---

PLAT_IMPLEMENT_CLASS(TCustomAction, TContainedAction)

PLAT_IMPLEMENT_PUBLISHED(TAction, TCustomAction) {
  P.Property("AutoCheck", &TAction::AutoCheck, &TAction::SetAutoCheck).Default(false);
  P.Property("Caption", &TAction::Caption, &TAction::SetCaption);
  P.Property("Checked", &TAction::Checked, &TAction::SetChecked).Default(false);
  P.Property("Enabled", &TAction::Enabled, &TAction::SetEnabled).Default(true);
  P.Property("GroupIndex", &TAction::GroupIndex, &TAction::SetGroupIndex).Default(0);
  P.Property("HelpContext", &TAction::HelpContext, &TAction::SetHelpContext).Default(0);
  P.Property("Hint", &TAction::Hint, &TAction::SetHint);
  P.Property("ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex).Default(-1);
  P.Property("ShortCut", &TAction::ShortCut, &TAction::SetShortCut).Default(0);
  P.Property("Visible", &TAction::Visible, &TAction::SetVisible).Default(true);
  P.Property("OnExecute", &TAction::OnExecute, &TAction::SetOnExecute);
  P.Property("OnUpdate", &TAction::OnUpdate, &TAction::SetOnUpdate);
}

// Each setter passes the new value to the clients before taking it, so a client's link can
// still compare the client's value with the old one.
#define PLAT_ACTION_SETTER(Name, Type, Field)                                                                \
  void TCustomAction::Set##Name(Type Value) {                                                                \
    if (Field == Value)                                                                                      \
      return;                                                                                                \
    forEachClient([&](TBasicActionLink* link) {                                                              \
      if (auto* actionLink = ObjectAs<TActionLink>(link))                                                    \
        actionLink->Set##Name(Value);                                                                        \
    });                                                                                                      \
    Field = Value;                                                                                           \
    Change();                                                                                                \
  }

// Each line expands to a TCustomAction setter that skips equal values, updates every TActionLink
// client, stores the field and calls Change.
PLAT_ACTION_SETTER(Caption, const String&, FCaption)
PLAT_ACTION_SETTER(Enabled, bool, FEnabled)
PLAT_ACTION_SETTER(HelpContext, int, FHelpContext)
PLAT_ACTION_SETTER(Hint, const String&, FHint)
PLAT_ACTION_SETTER(ImageIndex, int, FImageIndex)
PLAT_ACTION_SETTER(ShortCut, TShortCut, FShortCut)
PLAT_ACTION_SETTER(Visible, bool, FVisible)
PLAT_ACTION_SETTER(GroupIndex, int, FGroupIndex)

#undef PLAT_ACTION_SETTER

void TCustomAction::SetChecked(bool Value) {
  // FChecking stops a nested SetChecked on this same action while one runs, for instance one
  // reached back through a client or the group loop.
  if (FChecking || FChecked == Value)
    return;
  FChecking = true;
  try {
    forEachClient([&](TBasicActionLink* link) {
      if (auto* actionLink = ObjectAs<TActionLink>(link))
        actionLink->SetChecked(Value);
    });
    FChecked = Value;
    // One checked action per group of a list.
    if (Value && FGroupIndex > 0 && ActionList())
      for (int i = 0; i < ActionList()->ActionCount(); ++i) {
        // A, B and C share group 2 and A is checked. B.SetChecked(true) checks B,
        // A.SetChecked(false) then unchecks A, and C, already unchecked, returns at once.
        auto* other = ObjectAs<TCustomAction>(ActionList()->Actions(i));
        if (other && other != this && other->FGroupIndex == FGroupIndex)
          other->SetChecked(false);
      }
  } catch (...) {
    // The flag is cleared on any exception before it is passed on, so the action can still be
    // checked later.
    FChecking = false;
    throw;
  }
  FChecking = false;
  // Change runs once, after this action and its whole group have settled.
  Change();
}

bool TCustomAction::Execute() {
  // Update first, so OnUpdate or the list's OnUpdate can change Enabled before it is tested; a
  // disabled action runs no handler.
  Update();
  if (!FEnabled)
    return false;
  // AutoCheck toggles, except that a checked action in a group stays checked, like a radio item:
  // with GroupIndex 0 a checked action becomes unchecked, with GroupIndex 3 it stays checked.
  if (FAutoCheck && !(FChecked && FGroupIndex > 0))
    SetChecked(!FChecked);
  return inherited::Execute();
}

void RegisterActnListClasses() {
  RegisterClasses({TActionList::StaticClass(), TAction::StaticClass()});
}

} // namespace plat
