// Clicks and actions of web controls: which handler a click runs, how an action's update and
// execution reach the application object, and the link that keeps a control in step with its
// action.
#include "components/zolGUIClasses.h"
#include "platform/rtl/Format.h"
#include "platform/rtti/PropAccess.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"

namespace zol {

namespace {

// A missing image index reads as -100, which no action has.
constexpr int kNoImageIndex = -100;

// Reads ImageIndex through published-property access, so it works on any control class that
// publishes it. A null control or a class without the property gives kNoImageIndex, which lets
// callers tell "no such property" apart from a real value such as -1.
int publishedImageIndex(plat::TObject* AControl) {
  if (!AControl || !plat::IsPublishedProp(AControl, "ImageIndex"))
    return kNoImageIndex;
  return int(plat::GetOrdProp(AControl, "ImageIndex"));
}

// Does nothing on a null control or one without a published ImageIndex, so callers need no check
// of their own.
void setPublishedImageIndex(plat::TObject* AControl, int Value) {
  if (AControl && plat::IsPublishedProp(AControl, "ImageIndex"))
    plat::SetOrdProp(AControl, "ImageIndex", Value);
}

} // namespace

// --- TZolControl ---

void TZolControl::DoClick() {
  // There are three cases. If the control has its own OnClick that differs from the action's
  // OnExecute, that handler wins. Otherwise a linked action runs through DoExecuteAction, but not
  // at design time. Otherwise a plain OnClick runs. Because ActionChange copies OnExecute into
  // OnClick, an equal handler takes the action path, so the action component gets set first.
  plat::TBasicAction* action = Action();
  if (FOnClick && action && !(FOnClick == action->OnExecute()))
    FOnClick(this);
  else if (action && ActionLink() && !ComponentState().Contains(plat::csDesigning))
    DoExecuteAction(action, true);
  else if (FOnClick)
    FOnClick(this);
}

bool TZolControl::DoExecuteAction(plat::TBasicAction* Action, bool Root) {
  if (!Action)
    return false;
  // Set before the handler runs, so the handler can see which control fired the action.
  Action->SetActionComponent(this);
  if (Action->OnExecute()) {
    Action->OnExecute()(Action);
    return true;
  }
  // The web session is asked only on the root path. A call through ExecuteAction (Root false) on
  // an action without OnExecute returns false.
  IZolWebSession* session = Root ? ZolWebSession() : nullptr;
  return session && session->ExecuteAction(Action);
}

// Works like DoExecuteAction, except that the action component is not set.
bool TZolControl::DoUpdateAction(plat::TBasicAction* Action, bool Root) {
  if (!Action)
    return false;
  if (Action->OnUpdate()) {
    Action->OnUpdate()(Action);
    return true;
  }
  IZolWebSession* session = Root ? ZolWebSession() : nullptr;
  return session && session->UpdateAction(Action);
}

// UpdateActions is the only caller that passes Root true for updates, so only this path can reach
// the session's UpdateAction.
void TZolControl::UpdateActions() {
  if (HasAction())
    DoUpdateAction(Action(), true);
}

bool TZolControl::UpdateAction(plat::TBasicAction* Action) {
  return DoUpdateAction(Action, false);
}

bool TZolControl::ExecuteAction(plat::TBasicAction* Action) {
  return DoExecuteAction(Action, false);
}

plat::TClass TZolControl::GetActionLinkClass() {
  return TZolControlActionLink::StaticClass();
}

plat::TControlActionLink* TZolControl::NewActionLink() {
  // The link class comes from the virtual GetActionLinkClass, so a subclass can supply its own
  // link. The new link is built with this control as its client.
  auto* link = plat::NewInstanceOf<plat::TControlActionLink>(GetActionLinkClass());
  return plat::Construct(link, static_cast<plat::TObject*>(this));
}

// With CheckDefaults, a property is copied from the action only while the control still holds its
// default value. Without CheckDefaults, every property is copied. For example, a control named
// Button1 with caption "Button1" takes the action's caption, while one captioned "Save" keeps
// "Save".
void TZolControl::ActionChange(plat::TObject* Sender, bool CheckDefaults) {
  auto* action = plat::ObjectAs<plat::TCustomAction>(Sender);
  if (!action)
    return;
  const String caption = GetCaption();
  if (!CheckDefaults || caption.empty() || caption == Name())
    SetCaption(action->Caption());
  // Under CheckDefaults, Enabled and Visible are overwritten only while they are true, so a
  // control that is already disabled or hidden stays that way.
  if (!CheckDefaults || GetEnabled())
    SetEnabled(action->Enabled());
  if (!CheckDefaults || Hint().empty())
    SetHint(action->Hint());
  if (!CheckDefaults || GetVisible())
    SetVisible(action->Visible());
  if (!CheckDefaults || !FOnClick)
    SetOnClick(action->OnExecute());
  const int imageIndex = publishedImageIndex(this);
  // A control that publishes no ImageIndex is skipped even without CheckDefaults. Under
  // CheckDefaults, only an index of -1 is replaced.
  if (imageIndex != kNoImageIndex && (!CheckDefaults || imageIndex == -1))
    setPublishedImageIndex(this, action->ImageIndex());
}

// --- TZolControlActionLink ---

PLAT_IMPLEMENT_CLASS(TZolControlActionLink, plat::TControlActionLink)

void TZolControlActionLink::AssignClient(plat::TObject* AClient) {
  inherited::AssignClient(AClient);
  // FZolClient is null when the client is not a TZolControl. In that case every Is...Linked check
  // below returns false.
  FZolClient = plat::ObjectAs<TZolControl>(AClient);
}

// Each property counts as linked only while the control's current value still equals the action's.
// A control whose caption was changed by hand stops following the action.
bool TZolControlActionLink::IsCaptionLinked() {
  return plat::TActionLink::IsCaptionLinked() && FZolClient && FZolClient->GetCaption() == customAction()->Caption();
}

bool TZolControlActionLink::IsEnabledLinked() {
  return plat::TActionLink::IsEnabledLinked() && FZolClient && FZolClient->GetEnabled() == customAction()->Enabled();
}

bool TZolControlActionLink::IsHintLinked() {
  return plat::TActionLink::IsHintLinked() && FZolClient && FZolClient->Hint() == customAction()->Hint();
}

bool TZolControlActionLink::IsImageIndexLinked() {
  // No null check is needed here, because publishedImageIndex(nullptr) gives -100, which never
  // equals an action's index.
  return plat::TActionLink::IsImageIndexLinked() && publishedImageIndex(FZolClient) == customAction()->ImageIndex();
}

bool TZolControlActionLink::IsVisibleLinked() {
  return plat::TActionLink::IsVisibleLinked() && FZolClient && FZolClient->GetVisible() == customAction()->Visible();
}

bool TZolControlActionLink::IsOnExecuteLinked() {
  return plat::TActionLink::IsOnExecuteLinked() && FZolClient && FZolClient->GetOnClick() == FAction->OnExecute();
}

// Like the other setters below, this passes the value to the control only while the property is
// linked, so a control that has diverged from the action is left alone.
void TZolControlActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked())
    FZolClient->SetCaption(Value);
}

void TZolControlActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked())
    FZolClient->SetEnabled(Value);
}

void TZolControlActionLink::SetHint(const String& Value) {
  if (IsHintLinked())
    FZolClient->SetHint(Value);
}

void TZolControlActionLink::SetImageIndex(int Value) {
  if (IsImageIndexLinked())
    setPublishedImageIndex(FZolClient, Value);
}

void TZolControlActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked())
    FZolClient->SetVisible(Value);
}

void TZolControlActionLink::SetOnExecute(const plat::TNotifyEvent& Value) {
  if (IsOnExecuteLinked())
    FZolClient->SetOnClick(Value);
}

// Always returns true, so the hint is shown. When the application's HintShortCuts is on, the hint
// is not empty and the action has a shortcut, the shortcut's text is appended in parentheses. For
// example, "Save" becomes "Save" followed by the shortcut text in parentheses.
bool TZolControlActionLink::DoShowHint(String& HintStr) {
  plat::TCustomAction* action = customAction();
  if (!action || HintStr.empty() || action->ShortCut() == plat::scNone)
    return true;
  plat::TApplication* app = plat::Application();
  if (app && app->HintShortCuts)
    HintStr = plat::Format("%s (%s)", {HintStr, plat::ShortCutToText(action->ShortCut())});
  return true;
}

} // namespace zol
