#include "components/zolGUIClasses.h"

#include "bridge/Ext.h"
#include "bridge/ExtHTTPServer.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/vcl/Controls.h"

namespace zol {

IZolWebSession* ZolWebSession() {
  return plat::Supports<IZolWebSession>(CurrentFCGIThread());
}

plat::TComponent* ScanOwner(plat::TComponent* AComponent, bool FromSelf) {
  plat::TComponent* c = AComponent && !FromSelf ? AComponent->Owner() : AComponent;
  while (c && !plat::Supports<IZolForm>(c))
    c = c->Owner();
  return c;
}

// ---- Settings objects that controls hold ----

PLAT_IMPLEMENT_CLASS(TZolMask, plat::TPersistent)

void TZolMask::Create(plat::TComponent* AOwner) {
  FOwner = AOwner;
}

PLAT_IMPLEMENT_CLASS(TZolDraggable, plat::TPersistent)

void TZolDraggable::Create(plat::TControl* AParent) {
  FParent = AParent;
}

PLAT_IMPLEMENT_CLASS(TZolAnchorSize, plat::TPersistent)
PLAT_IMPLEMENT_CLASS(TZolCustomLayoutBase, plat::TPersistent)

void TZolCustomLayoutBase::Create(plat::TControl* AOwnerControl) {
  FOwnerControl = AOwnerControl;
  FAnchorSize = plat::NewObject<TZolAnchorSize>();
}

void TZolCustomLayoutBase::Destroy() {
  plat::FreeAndNil(FAnchorSize);
  inherited::Destroy();
}

PLAT_IMPLEMENT_CLASS(TZolCustomLayoutConfig, TZolCustomLayoutBase)
PLAT_IMPLEMENT_CLASS(TZolLayoutConfig, TZolCustomLayoutConfig)
PLAT_IMPLEMENT_CLASS(TZolmLayoutConfig, TZolCustomLayoutConfig)
PLAT_IMPLEMENT_CLASS(TZolCustomLayoutAttribs, TZolCustomLayoutBase)
PLAT_IMPLEMENT_CLASS(TZolLayoutAttribs, TZolCustomLayoutAttribs)
PLAT_IMPLEMENT_CLASS(TZolmLayoutAttribs, TZolCustomLayoutAttribs)

// ---- The non-visual component ----

PLAT_IMPLEMENT_CLASS(TZolComponent, TZolGUIBaseComponent)

void TZolComponent::Create(plat::TComponent* AOwner) {
  FIsBeforeLoading = FIsLoading = FIsAfterLoading = FIsFinalLoading = true;
  inherited::Create(AOwner);
  if (WebMode())
    FreeNotification(this);
  FOwnerForm = ScanOwner(this, false);
  FScreenMask = plat::NewObject<TZolMask>(this);
  FJSHelper = plat::NewObject<TZolJSHelper>(this);
  if (WebMode()) {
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
  if (Value == FJSComponent.Get())
    return;
  FJSComponent = Value;
  if (Value)
    FJSHelper->JSHackObject(Value, String());
}

TExtHandleEventIntercept TZolComponent::GetHandleIntercept() {
  return {this, &TZolComponent::HandleEventIntercept};
}

bool TZolComponent::HandleEventIntercept(TExtObject* Sender, const String& EventName) {
  FJSHelper->HandleEvent(EventName, Sender, GetQueryParams());
  return false;
}

void TZolComponent::SetParentComponent(plat::TComponent* Value) {
  if (!plat::ObjectAs<plat::TWinControl>(Value) || Value == FParent)
    return;
  if (FParent)
    FParent->RemoveFreeNotification(this);
  FParent = Value;
  FParent->FreeNotification(this);
  auto* own = plat::ObjectAs<TExtComponent>(GetJSComponent());
  if (TExtContainer* container = own ? ParentContainerObject(FParent) : nullptr)
    container->Add(own);
}

// ---- The visual control ----

// ---- The container ----

} // namespace zol
