/*
 * Implements the framework's web component, its visual control and the container base. A control
 * resolves its owning form when it is created, builds a list of browser objects, and takes an id
 * when a web session is current. Changes to visibility, enabling, caption, tab order and focus
 * update the stored value and, once loading is over, send a statement to the main browser object.
 * A move between containers runs every check first, then leaves the old container, reparents on
 * the platform side and joins the new one. Teardown has a fixed order: BeforeDestruction decides
 * whether a parent or web form goes too, and Destroy uses that to choose whether browser objects
 * are destroyed in the browser, then frees the owned helpers.
 */
#include "components/zolGUIClasses.h"

#include "bridge/Ext.h"
#include "bridge/ExtHTTPServer.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIFont.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Controls.h"

#include <algorithm>

namespace zol {

IZolWebSession* ZolWebSession() {
  // Null when no request thread is current or its session is not a framework web session.
  return plat::Supports<IZolWebSession>(CurrentFCGIThread());
}

plat::TComponent* ScanOwner(plat::TComponent* AComponent, bool FromSelf) {
  // With FromSelf false the search starts at the owner, so a form never finds itself. With true,
  // the component itself may be the answer. Null when no owner up the chain is a form.
  plat::TComponent* c = AComponent && !FromSelf ? AComponent->Owner() : AComponent;
  while (c && !plat::Supports<IZolForm>(c))
    c = c->Owner();
  return c;
}

// ---- Settings objects that controls hold ----


// A form's web form, a frame's panel or a container itself: where the controls that the object
// holds live in the browser.
TZolContainer* zolGetZolParent(plat::TObject* AObject) {
  if (auto* form = plat::Supports<IZolForm>(AObject))
    return form->GetWebForm();
  if (auto* frame = plat::Supports<IZolFrame>(AObject))
    return frame->GetFramePanel();
  // Null when AObject is neither a form, a frame nor a container.
  return plat::ObjectAs<TZolContainer>(AObject);
}

// The form whose web form, or the frame whose panel, AObject is; otherwise AObject itself.
plat::TObject* zolGetSelf(plat::TObject* AObject) {
  if (auto* control = plat::ObjectAs<TZolControl>(AObject)) {
    plat::TComponent* owner = control->Owner();
    // Only the form's own web form, or the frame's own panel, maps back to the owner. Other
    // controls owned by the form return themselves.
    if (auto* form = plat::Supports<IZolForm>(owner); form && form->GetWebForm() == control)
      return owner;
    if (auto* frame = plat::Supports<IZolFrame>(owner); frame && frame->GetFramePanel() == control)
      return owner;
  }
  return AObject;
}

// ---- The non-visual component ----

PLAT_IMPLEMENT_CLASS(TZolComponent, TZolGUIBaseComponent)

void TZolComponent::Create(plat::TComponent* AOwner) {
  FIsBeforeLoading = FIsLoading = FIsAfterLoading = FIsFinalLoading = true;
  inherited::Create(AOwner);
  if (WebMode())
    FreeNotification(this);
  // Cached here; GetOwnerForm searches again only while it is null.
  FOwnerForm = ScanOwner(this, false);
  FScreenMask = plat::NewObject<TZolMask>(this);
  FJSHelper = plat::NewObject<TZolJSHelper>(this);
  if (WebMode()) {
    // Without a current web session the helper keeps its default naming.
    if (IZolWebSession* session = ZolWebSession())
      FJSHelper->SetNameAsId(session->NameAsId());
    WebCreate();
  }
}

// The browser object goes without a statement: the browser side ends with its page or its
// container.
void TZolComponent::Destroy() {
  if (WebMode()) {
    WebDestroy();
    // The field is reset before the object is freed, so it never names a freed object.
    TExtObject* obj = FJSComponent.Get();
    FJSComponent.Reset();
    if (obj)
      obj->Free();
  }
  plat::FreeAndNil(FJSHelper);
  plat::FreeAndNil(FScreenMask);
  inherited::Destroy();
}

void TZolComponent::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Drops the borrowed parent pointer when that parent is freed, so SetParentComponent never
  // unregisters from a dead object.
  if (Operation == plat::opRemove && AComponent == FParent)
    FParent = nullptr;
}

plat::TComponent* TZolComponent::GetOwnerForm() {
  if (!FOwnerForm)
    FOwnerForm = ScanOwner(this, false);
  return FOwnerForm;
}

TZolContainer* TZolComponent::GetOwnerWebForm() {
  IZolForm* form = plat::Supports<IZolForm>(GetOwnerForm());
  return form ? form->GetWebForm() : nullptr;
}

String TZolComponent::GetThisJSName() const {
  const TExtObject* obj = GetJSComponent();
  return obj ? RemoveJSDelimeter(obj->JSName()) : String();
}

TZolStrings* TZolComponent::GetQueryParams() const {
  const TIdExtSession* session = CurrentFCGIThread();
  return session ? session->QParams() : nullptr;
}

bool TZolComponent::GetIsAjax() const {
  const TIdExtSession* session = CurrentFCGIThread();
  return session && session->IsAjax();
}

void TZolComponent::SetScreenMask(TZolMask* Value) {
  FScreenMask->Assign(Value);
}

void TZolComponent::SetJSComponent(TExtObject* Value) {
  // Setting the same object again does nothing, so the helper's hack runs once per object.
  if (Value == FJSComponent.Get())
    return;
  FJSComponent = Value;
  if (Value)
    FJSHelper->JSHackObject(Value, String());
}

TExtHandleEventIntercept TZolComponent::GetHandleIntercept() {
  return {this, &TZolComponent::HandleEventIntercept};
}

void TZolComponent::SetParentComponent(plat::TComponent* Value) {
  // Only window controls are accepted. Anything else, including null, and the current parent are
  // ignored without any change.
  if (!plat::ObjectAs<plat::TWinControl>(Value) || Value == FParent)
    return;
  if (FParent)
    FParent->RemoveFreeNotification(this);
  FParent = Value;
  // This registration is what lets Notification clear FParent when the parent is freed.
  FParent->FreeNotification(this);
  auto* own = plat::ObjectAs<TExtComponent>(GetJSComponent());
  // The own browser object joins the parent's browser container only when both exist.
  // ParentContainerObject is not even called without an own component.
  if (TExtContainer* container = own ? ParentContainerObject(FParent) : nullptr)
    container->Add(own);
}

TExtContainer* TZolComponent::ParentContainerObject(plat::TComponent* Parent) {
  TZolContainer* container = zolGetZolParent(Parent);
  // Null when the parent maps to no framework container, or when that container's main browser
  // object is not a container.
  return container ? plat::ObjectAs<TExtContainer>(container->GetJSControl()) : nullptr;
}

// ---- The visual control ----

namespace {

const char* const kNilOwnerMessage = "Fatal Error: Control can not be created  with a nil Owner.";
const char* const kLateCreationMessage = "Dynamic controls can not created at this stage: ";
const char* const kSelfParentMessage = "Error: Self can not be parent";
const char* const kNoChildrenMessage = "TZolControl can not accept child controls.";
const char* const kOwnerFormMessage = ".SetParent(): Parent.OwnerForm must be same as Self.OwnerForm";

bool isDestroying(const plat::TComponent* AComponent) {
  return AComponent && AComponent->ComponentState().Contains(plat::csDestroying);
}

// Sets a flag for a scope and clears it again, also when the scope ends by an exception.
class TFlagScope {
public:
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
};

} // namespace

PLAT_IMPLEMENT_PUBLISHED(TZolControl, TZolGUIBaseControl) {
  P.Property("CreateOrder", &TZolControl::GetCreateOrder, &TZolControl::SetCreateOrder).Default(0);
  P.Property("Enabled", &TZolControl::GetEnabled, &TZolControl::SetEnabled)
      .Default(true)
      .Stored([](TZolControl& C) { return !C.ActionLink() || !C.ActionLink()->IsEnabledLinked(); });
  P.Property("Visible", &TZolControl::GetVisible, &TZolControl::SetVisible)
      .Default(true)
      .Stored([](TZolControl& C) { return !C.ActionLink() || !C.ActionLink()->IsVisibleLinked(); });
  P.Property("ShowHint", &TZolControl::ShowHint, &TZolControl::SetShowHint).Default(false);
  P.Property("ParentShowHint", &TZolControl::ParentShowHint, &TZolControl::SetParentShowHint).Default(true);
  P.Property("Constraints", &TZolControl::GetConstraints, &TZolControl::SetConstraints);
}

void TZolControl::Create(plat::TComponent* AOwner) {
  // Thrown before any field is set, so nothing needs undoing.
  if (!AOwner)
    throw plat::Exception(kNilOwnerMessage);
  FTrackChangeValue = FIsBeforeRender = FIsBeforeLoading = FIsAfterLoading = FIsLoading = FIsFinalLoading =
      true;
  FFontRenderMethod = frStyle;
  FJSObjectList = plat::NewObject<TJSObjectList>();
  FJSObjectList->SetOwner(this);
  FFirstRect = ZolNullRect;
  FBoundsChanged = true;
  // FromSelf true makes the search start at AOwner itself, so a form that owns the control
  // directly is found.
  FOwnerForm = ScanOwner(AOwner, true);
  auto* ownerForm = plat::Supports<IZolForm>(FOwnerForm);
  // The mobile state is fixed here, before the platform constructor, from the owning form.
  FJSObjectList->SetIsMobile(ownerForm && ownerForm->IsMobileForm());
  inherited::Create(AOwner);
  // Loaded calls this again after streaming.
  ConfigJSClasses();
  FTabStop = FVisible = FEnabled = true;
  FColor = plat::clWindow;
  FClientEvents = plat::NewObject<TZolClientEvents>(static_cast<plat::TComponent*>(this));
  FJSHelper = plat::NewObject<TZolJSHelper>(static_cast<plat::TObject*>(this));
  FParentRTL = true;
  FSilent = true;
  if (ownerForm && ownerForm->IsMobileForm())
    SetVclFontHeight(-21);
  InitComponent();
  // Mirror controls stop here: no id, no browser objects and no WebCreate.
  if (!FWebMode)
    return;
  ZolFont()->OnFontChanged = plat::TNotifyEvent(this, &TZolControl::H_OnFontChanged);
  if (IZolWebSession* session = ZolWebSession()) {
    // Each web control draws a fresh id from the session. Without a session FCreateId keeps its
    // default.
    FCreateId = session->NewId();
    FJSHelper->SetNameAsId(session->NameAsId());
  }
  FreeNotification(this);
  // The default browser object is made under the name "@" only when the list names a default class
  // and allows auto-creation. GetJSControl falls back to that name.
  if (!FJSObjectList->GetDefaultJSClassName().empty() && FJSObjectList->DefaultJSControlAutoCreate())
    FJSObjectList->JSCreateControl(JSControlBaseClass(), "@");
  WebCreate();
}

void TZolControl::BeforeWebCreate() {
  auto* form = plat::Supports<IZolForm>(FOwnerForm);
  auto* webForm = form ? plat::Supports<IZolWebForm>(form->GetWebForm()) : nullptr;
  // A sealed web form refuses new controls. The exception names the class and ends construction.
  if (webForm && webForm->IsSealed())
    throw plat::Exception(kLateCreationMessage + ClassName());
}

void TZolControl::AfterConstruction() {
  inherited::AfterConstruction();
  // InitControl runs only after every constructor in the chain has finished.
  InitControl();
}

void TZolControl::Loaded() {
  inherited::Loaded();
  ConfigJSClasses();
}

plat::TClass TZolControl::JSControlBaseClass() {
  return TExtComponent::StaticClass();
}

// ---- the tree

TZolContainer* TZolControl::GetZolParent() const {
  return zolGetZolParent(Parent());
}

plat::TComponent* TZolControl::GetOwnerForm() {
  if (!FOwnerForm)
    FOwnerForm = ScanOwner(this, false);
  return FOwnerForm;
}

TZolContainer* TZolControl::GetOwnerWebForm() {
  // A web form answers itself; any other control goes through its owner form.
  if (auto* self = plat::ObjectAs<TZolContainer>(this); self && plat::Supports<IZolWebForm>(self))
    return self;
  auto* form = plat::Supports<IZolForm>(GetOwnerForm());
  return form ? form->GetWebForm() : nullptr;
}

IZolWebForm* TZolControl::ownerWebFormIntf() {
  return plat::Supports<IZolWebForm>(GetOwnerWebForm());
}

// Every refusal comes before the first change: the old container, the platform parent and the
// browser see nothing of a move that is refused.
void TZolControl::SetParent(plat::TWinControl* AParent) {
  // No container sees a remove and reinsert for an unchanged parent.
  if (AParent == Parent())
    return;
  if (AParent == this)
    throw plat::Exception(kSelfParentMessage);
  if (!FWebMode) {
    inherited::SetParent(AParent);
    return;
  }
  TZolContainer* newContainer = zolGetZolParent(AParent);
  // Only a framework control that is not a container is refused. A plain platform window with no
  // framework container is accepted, but nothing is inserted in the browser.
  if (AParent && !newContainer && plat::ObjectAs<TZolControl>(AParent))
    throw plat::Exception(kNoChildrenMessage);
  // Walks up from the new parent. Meeting this control there would make a cycle.
  for (plat::TWinControl* up = AParent; up; up = up->Parent())
    if (up == this)
      throw plat::EInvalidOperation("A control cannot have one of its children as its parent");
  // Web forms are exempt, and there is no check when the new parent has no framework container.
  // Any other control must stay within its own owner form.
  if (newContainer && !plat::Supports<IZolWebForm>(this) && newContainer->GetOwnerForm() != GetOwnerForm())
    throw plat::EAssertionFailed(ClassName() + kOwnerFormMessage);
  // Recorded for BeforeDestruction: when the control is detached to a null parent, whether the old
  // container was itself being destroyed.
  FLastParentDestroying = false;
  if (TZolContainer* oldContainer = GetZolParent()) {
    if (!AParent)
      FLastParentDestroying = oldContainer->GetIsDestroying();
    // The second argument tells the container whether the control moves to another parent (true)
    // or just leaves (false).
    oldContainer->InternalRemoveControl(this, AParent != nullptr);
  }
  // The platform parent changes only after the old container has let go. The new container is
  // asked afterwards, so GetZolParent already returns it.
  inherited::SetParent(AParent);
  if (TZolContainer* container = GetZolParent())
    container->InternalInsertControl(this);
}

void TZolControl::InsertControl(plat::TControl*) {
  // Always thrown here; TZolContainer overrides this to accept children.
  throw plat::Exception(kNoChildrenMessage);
}

bool TZolControl::GetIsDestroying() {
  if (!FWebMode)
    return isDestroying(this);
  if (FIsDestroying)
    return true;
  TZolContainer* webForm = GetOwnerWebForm();
  // The web form's own flag counts only for other controls; a web form falls through to its
  // owner's state.
  if (webForm && webForm != this) {
    auto* form = plat::Supports<IZolWebForm>(webForm);
    if ((form && form->IsDestroying()) || isDestroying(this))
      return true;
  }
  return isDestroying(Owner());
}

// ---- life's end

// The platform's step marks the control and what it owns as going; a control whose container
// stays leaves it now, while its browser objects still exist.
void TZolControl::BeforeDestruction() {
  Destroying();
  inherited::BeforeDestruction();
  if (!FWebMode)
    return;
  if (TZolContainer* container = GetZolParent()) {
    // This flag decides two things: whether the control detaches here, and later whether Destroy
    // may send removal statements.
    FParentDestroying = container->GetIsDestroying();
    if (!FParentDestroying)
      SetParent(nullptr);
  } else {
    // Without a framework container, the platform parent's state is used. If the control is
    // already detached, the state recorded by its last SetParent(nullptr) is used instead.
    FParentDestroying = Parent() ? isDestroying(Parent()) : FLastParentDestroying;
  }
  if (!FParentDestroying) {
    TZolContainer* webForm = GetOwnerWebForm();
    auto* form = webForm != this ? plat::Supports<IZolWebForm>(webForm) : nullptr;
    // The control also counts as going along when its owner web form is being destroyed, except
    // for the web form itself.
    FParentDestroying = form && form->IsDestroying();
  }
}

// Not for a web form, nor inside a parent or web form that goes too, nor without a web form, nor
// for objects the browser ends itself; a control never rendered only in an Ajax answer, where
// its creation was sent in an earlier request.
bool TZolControl::destroysBrowserObjects() {
  if (plat::Supports<IZolWebForm>(this) || FParentDestroying || !GetOwnerWebForm() || FAutoDestroy)
    return false;
  // During loading in a full-page request this gives false; in an Ajax request, or after loading,
  // it gives true.
  return !GetIsLoading() || GetIsAjax();
}

void TZolControl::freeBrowserObjects(bool DestroyInBrowser) {
  if (!FJSObjectList)
    return;
  IZolWebSession* zolSession = ZolWebSession();
  // Statements can be written only inside a request whose session is not terminated. Otherwise
  // every object is freed without browser output.
  const bool canWrite = CurrentFCGIThread() && !(zolSession && zolSession->GetTerminated());
  while (FJSObjectList->Count() > 0) {
    // Always takes index 0 and deletes it from the list before freeing it, so freeing an object
    // cannot disturb the rest of the loop.
    TExtObject* obj = FJSObjectList->GetObjectsFromIndex(0);
    FJSObjectList->Delete(0);
    if (obj)
      obj->Free(canWrite && (DestroyInBrowser || obj->JSForceDestroy()) && !obj->JSAutoDestroy());
  }
}

void TZolControl::Destroy() {
  // Set first, so GetIsDestroying answers true for everything Destroy calls.
  FIsDestroying = true;
  if (FWebMode) {
    // DoOnRemove fires only when the container stays and has a browser container.
    if (!FParentDestroying)
      if (TZolContainer* container = GetZolParent(); container && container->GetContainer())
        DoOnRemove();
    WebDestroy();
    // Decided before the children and browser objects are removed, because the test reads the
    // owner web form and the loading state.
    const bool destroyInBrowser = destroysBrowserObjects();
    zolRemoveControls(this);
    freeBrowserObjects(destroyInBrowser);
    // The chosen main control is only a reference, dropped after the list has freed the objects.
    FJSMainControl.Reset();
  }
  // The owned helpers go after the browser objects. Several of them are made only on first use.
  plat::FreeAndNil(FLayoutConfig);
  plat::FreeAndNil(FStyle);
  plat::FreeAndNil(FFieldStyle);
  plat::FreeAndNil(FExtIconCls);
  plat::FreeAndNil(FClientEvents);
  plat::FreeAndNil(FScreenMask);
  plat::FreeAndNil(FDraggable);
  plat::FreeAndNil(FJSHelper);
  plat::FreeAndNil(FJSObjectList);
  inherited::Destroy();
}

// ---- browser objects

// The entry the list names as the default, else "@", else the first object in list order.
TExtComponent* TZolControl::GetJSControl() const {
  if (!FJSObjectList)
    return nullptr;
  TExtObject* main = nullptr;
  // Example: if the default name "grid" is not in the list and there is no "@" entry, the first
  // entry in list order is used.
  if (const String& name = FJSObjectList->DefaultJSControlName(); !name.empty())
    main = FJSObjectList->GetObjects(name);
  if (!main)
    main = FJSObjectList->GetObjects("@");
  for (int i = 0; !main && i < FJSObjectList->Count(); ++i)
    main = FJSObjectList->GetObjectsFromIndex(i);
  // A browser object that is not a component raises an invalid cast rather than being returned.
  if (main && !plat::ObjectAs<TExtComponent>(main))
    throw plat::EInvalidCast("Invalid class typecast");
  return static_cast<TExtComponent*>(main);
}

TExtComponent* TZolControl::GetJSMainControl() const {
  // A main control chosen through SetJSMainControl overrides the default choice. GetJSComponent
  // and GetJSControl still use the default.
  if (TExtComponent* chosen = FJSMainControl.Get())
    return chosen;
  return GetJSControl();
}

void TZolControl::SetJSMainControl(TExtComponent* Value) {
  FJSMainControl = Value;
}

TExtObject* TZolControl::GetJSComponent() const {
  return GetJSControl();
}

String TZolControl::GetThisJSName() const {
  TExtComponent* main = GetJSControl();
  if (!main)
    return String();
  String name = main->JSName();
  // Removes every IdentDelim character, not just those at the ends.
  std::erase(name, IdentDelim);
  return name;
}

String TZolControl::CalcMyId(const String& Suffix) {
  // With name-as-id on, the helper's unique name wins. Otherwise a JS name "Button1" gives
  // "Button1_id", and the suffix "btn" makes it "Button1_id_btn".
  String id =
      FJSHelper && FJSHelper->NameAsId() ? FJSHelper->GetUniqueName(this, 0) : GetThisJSName() + "_id";
  if (!Suffix.empty())
    id += "_" + Suffix;
  return id;
}

TExtObject* TZolControl::GetTabControl(int) {
  // The base control has a single tab object, so the index is ignored.
  return GetJSControl();
}

void TZolControl::SetSpecialId(const String& Id1, const String& Id2) {
  // Visits each tab object. Null entries are skipped, and an empty id sends no statement.
  for (int i = 0; i < GetTabControlCount(); ++i) {
    TExtObject* obj = GetTabControl(i);
    if (!obj)
      continue;
    if (!Id1.empty())
      JSAssign("Id1", {Id1}, obj);
    if (!Id2.empty())
      JSAssign("Id2", {Id2}, obj);
  }
}

void TZolControl::AdjustSpecialId() {
  String id1, id2;
  if (TZolContainer* container = GetZolParent(); container && container->HasSpecialId(id1, id2))
    SetSpecialId(id1, id2);
}

TZolStrings* TZolControl::GetQueryParams() const {
  TIdExtSession* session = CurrentFCGIThread();
  return session ? session->QParams() : nullptr;
}

bool TZolControl::GetIsAjax() const {
  TIdExtSession* session = CurrentFCGIThread();
  return session && session->IsAjax();
}

bool TZolControl::GetIsMobile() const {
  return FJSObjectList && FJSObjectList->IsMobile();
}

TZolMask* TZolControl::GetScreenMask() {
  // Made on first use.
  if (!FScreenMask)
    FScreenMask = plat::NewObject<TZolMask>(static_cast<plat::TComponent*>(this));
  return FScreenMask;
}

void TZolControl::SetScreenMask(TZolMask* Value) {
  GetScreenMask()->Assign(Value);
}

void TZolControl::SetClientEvents(TZolClientEvents* Value) {
  FClientEvents->Assign(Value);
}

TZolDraggable* TZolControl::GetDraggable() {
  if (!FDraggable)
    FDraggable = plat::NewObject<TZolDraggable>(static_cast<plat::TControl*>(this));
  return FDraggable;
}

// ---- visibility and enabling

void TZolControl::SetVisible(bool Value) {
  {
    // The flag tells VisibleChanged that this setter syncs FVisible itself. TFlagScope clears it
    // even if the platform step throws.
    const TFlagScope self(FSelfSetProperty);
    inherited::SetVisible(Value);
  }
  InternalSetVisible(Value);
}

void TZolControl::VisibleChanged() {
  inherited::VisibleChanged();
  if (!FSelfSetProperty)
    InternalSetVisible(Visible());
}

void TZolControl::InternalSetVisible(bool Value) {
  // Compares with the stored value, so a repeated call sends nothing.
  if (Value == FVisible)
    return;
  FVisible = Value;
  if (!FWebMode)
    return;
  WebVisible(Value);
  // The container re-runs its alignment only after loading.
  if (!GetIsLoading())
    if (TZolContainer* container = GetZolParent())
      container->ReCalculateAligns();
}

void TZolControl::WebVisible(bool Value) {
  TExtComponent* main = GetJSControl();
  // During loading, or without a main object, nothing is sent.
  if (GetIsLoading() || !main)
    return;
  if (Value)
    main->Show();
  else
    main->Hide();
}

void TZolControl::SetEnabled(bool Value) {
  // The stored value and the browser change only on a real change, but the platform setter always
  // runs.
  if (Value != FEnabled) {
    FEnabled = Value;
    if (FWebMode && !GetIsLoading())
      SetJSEnabled(Value, nullptr);
  }
  inherited::SetEnabled(Value);
}

void TZolControl::SetJSEnabled(bool Value, TExtObject* AJSControl) {
  TExtObject* target = AJSControl ? AJSControl : GetJSControl();
  // The browser gets the inverted flag: Value false sends setDisabled(true).
  if (target)
    JSProperty("disabled", {!Value}, "setDisabled", target);
}

// ---- z-order, tabs and focus

void TZolControl::SendToBack() {}

void TZolControl::BringToFront() {
  // Only re-shows the main object. Mirror mode, loading and hidden controls do nothing.
  if (!FWebMode || GetIsLoading() || !FVisible)
    return;
  if (TExtComponent* main = GetJSControl())
    main->Show();
}

void TZolControl::SetTabStop(bool Value) {
  // Stored in both modes.
  FTabStop = Value;
  if (!FWebMode) {
    plat::TWinControl::SetTabStop(Value);
    return;
  }
  if (!GetIsLoading())
    if (TExtComponent* main = GetJSControl())
      JSAssign("uTabStop", {Value}, main);
}

int TZolControl::GetTabOrder() {
  return FWebMode ? FTabOrder : TabOrder();
}

void TZolControl::SetTabOrder(int Value) {
  if (!FWebMode) {
    plat::TWinControl::SetTabOrder(Value);
    return;
  }
  // The tab order is kept in 16 bits. Example: 70000 becomes 4464, and the comparison also uses
  // the truncated value.
  if (int16_t(Value) == FTabOrder)
    return;
  FTabOrder = int16_t(Value);
  // Tab rendering is forced on the owner web form only after that form has loaded.
  if (TZolContainer* webForm = GetOwnerWebForm(); webForm && !webForm->GetIsLoading())
    webForm->SetForceRenderTabs(true);
}

void TZolControl::GetTabOrderList(std::vector<plat::TWinControl*>& List) {
  if (FWebMode)
    inherited::GetTabOrderList(List);
  else
    ArrangeVCLTabs(this, List);
}

void TZolControl::SetWebTabIndex(int32_t Value) {
  if (Value == FWebTabIndex)
    return;
  FWebTabIndex = Value;
  // During loading the change is stored but not flagged in FTabChanged.
  if (!GetIsLoading())
    FTabChanged = true;
}

void TZolControl::SetJSTabIndex() {
  // A zero or negative index means no explicit tab index, and nothing is sent.
  if (FWebTabIndex <= 0)
    return;
  for (int i = 0; i < GetTabControlCount(); ++i) {
    TExtObject* obj = GetTabControl(i);
    if (!obj)
      continue;
    if (GetIsLoading())
      JSConfig("tabIndex", {FWebTabIndex}, obj);
    else
      JSAssign("tabIndex", {FWebTabIndex}, obj);
    if (!GetIsMobile())
      JSCall("addToTab", {FWebTabIndex * 10 + i}, obj);
  }
}

void TZolControl::SetFocus() {
  if (!FWebMode)
    return;
  if (IZolWebForm* webForm = ownerWebFormIntf())
    webForm->SetActiveControl(this);
}

void TZolControl::WebFocus() {
  if (TExtComponent* main = GetJSControl())
    JSCallGlobal("_ffc_", {main});
}

// ---- update brackets

void TZolControl::BeginUpdate() {
  // Clears FUpdated, so only changes made inside this bracket ask for a relayout at EndUpdate.
  FUpdated = false;
  FUpdating = true;
}

void TZolControl::EndUpdate() {
  FUpdating = false;
  // Example: a layout change inside the bracket only marks FUpdated. EndUpdate then calls
  // SetLayoutChanged again with FUpdating false, which flags the form.
  if (FUpdated && FWebMode)
    SetLayoutChanged();
}

void TZolControl::SetLayoutChanged() {
  TZolControl* webForm = GetOwnerWebForm();
  auto* form = plat::Supports<IZolWebForm>(webForm);
  if (!form)
    return;
  // An open bracket on either this control or its web form defers the change by marking both as
  // updated. Otherwise the form is flagged now and both marks are cleared.
  if (!webForm->FUpdating && !FUpdating) {
    webForm->FUpdated = FUpdated = false;
    form->SetFormLayoutChanged(true);
  } else {
    webForm->FUpdated = FUpdated = true;
  }
}

// ---- caption, text, colour and the rest

void TZolControl::SetCaption(const String& Value) {
  if (Value == FCaption)
    return;
  const String caption = FRemoveAmp ? zolRemoveAmp(Value) : Value;
  if (!FWebMode)
    inherited::SetText(caption);
  InternalSetCaption(caption);
}

void TZolControl::SetText(const String& Value) {
  InternalSetText(Value);
}

// Reading changes nothing; the getters are not const only because the interface's are not.
String TZolControl::Caption() const {
  return const_cast<TZolControl*>(this)->GetCaption();
}

String TZolControl::Text() const {
  return const_cast<TZolControl*>(this)->GetText();
}

void TZolControl::RefreshText(const String& Value) {
  // Forces FText to differ from Value (a space when Value is empty, empty otherwise), so SetText
  // never runs with FText already equal to Value.
  FText = Value.empty() ? String(" ") : String();
  SetText(Value);
}

void TZolControl::ParentColorChanged() {
  // Marks that the colour is being taken from the parent while the platform step runs; the scope
  // clears it afterwards.
  const TFlagScope taking(FTakingParentColor);
  inherited::ParentColorChanged();
}

void TZolControl::SetUI(const String& Value) {
  if (Value == FUI)
    return;
  FUI = Value;
  if (!GetIsLoading())
    if (TExtComponent* main = GetJSControl())
      JSCall("setUi", {Value}, main);
}

String TZolControl::GetAlignWebText(plat::TAlignment AValue) {
  switch (AValue) {
  case plat::taRightJustify:
    return "right";
  case plat::taCenter:
    return "center";
  default:
    // Any other alignment, left included, gives "left".
    return "left";
  }
}

// ---- The container ----

void TZolContainer::InsertControl(plat::TControl* AControl) {
  // Bypasses TZolControl's refusal and accepts children through the platform window control.
  plat::TWinControl::InsertControl(AControl);
}

void TZolContainer::ReCalculateAligns() {
  DoAlignControls();
}

bool TZolContainer::HasSpecialId(String& Id1, String& Id2) {
  // Starts at the container itself and walks up. The first control that implements the interface
  // answers, even when its answer is false.
  for (TZolControl* c = this; c; c = c->GetZolParent())
    if (auto* special = plat::Supports<IZolHasSpecialId>(c))
      return special->GetSpecialId(Id1, Id2);
  return false;
}

TExtContainer* TZolContainer::GetContainer() {
  // Null when the main browser object is not a container.
  return plat::ObjectAs<TExtContainer>(GetJSControl());
}

} // namespace zol
