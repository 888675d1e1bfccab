#include "components/zolGUIClasses.h"

#include "bridge/ExtHTTPServer.h"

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

// ---- The visual control ----

// ---- The container ----

} // namespace zol
