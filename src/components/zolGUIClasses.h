#pragma once
// The framework's components and controls: the non-visual component, the visual control with its
// life in the browser, the bare container, and the settings objects that controls hold.
#include "bridge/zolGUIJSInterface.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUITypes.h"
#include "platform/rtl/Component.h"

namespace plat {
class TControl;
} // namespace plat

namespace zol {

// ---- Settings objects that controls hold ----

// The screen mask of a control or component: shown over it while it waits.
class TZolMask : public plat::TPersistent {
  PLAT_CLASS(TZolMask, plat::TPersistent)
public:
  virtual void Create(plat::TComponent* AOwner);
  plat::TComponent* Owner() const { return FOwner; }

private:
  plat::TComponent* FOwner = nullptr;
};

// Whether the user may drag a control around in the browser.
class TZolDraggable : public plat::TPersistent {
  PLAT_CLASS(TZolDraggable, plat::TPersistent)
public:
  virtual void Create(plat::TControl* AParent);
  plat::TControl* Parent() const { return FParent; }

private:
  plat::TControl* FParent = nullptr;
};

// The size a container's anchored children are laid out against.
class TZolAnchorSize : public plat::TPersistent {
  PLAT_CLASS(TZolAnchorSize, plat::TPersistent)
public:
  virtual void Create() {}
};

// The browser layout settings of a control (its layout config) and of a container's children
// (its layout attributes), each for desktop and mobile forms.
class TZolCustomLayoutBase : public plat::TPersistent {
  PLAT_CLASS(TZolCustomLayoutBase, plat::TPersistent)
public:
  virtual void Create(plat::TControl* AOwnerControl);
  plat::TControl* OwnerControl() const { return FOwnerControl; }
  TZolAnchorSize* AnchorSize() const { return FAnchorSize; }

protected:
  void Destroy() override;

private:
  plat::TControl* FOwnerControl = nullptr;
  TZolAnchorSize* FAnchorSize = nullptr; // owned
};

class TZolCustomLayoutConfig : public TZolCustomLayoutBase {
  PLAT_CLASS(TZolCustomLayoutConfig, TZolCustomLayoutBase)
};
class TZolLayoutConfig : public TZolCustomLayoutConfig {
  PLAT_CLASS(TZolLayoutConfig, TZolCustomLayoutConfig)
};
class TZolmLayoutConfig : public TZolCustomLayoutConfig {
  PLAT_CLASS(TZolmLayoutConfig, TZolCustomLayoutConfig)
};
class TZolCustomLayoutAttribs : public TZolCustomLayoutBase {
  PLAT_CLASS(TZolCustomLayoutAttribs, TZolCustomLayoutBase)
};
class TZolLayoutAttribs : public TZolCustomLayoutAttribs {
  PLAT_CLASS(TZolLayoutAttribs, TZolCustomLayoutAttribs)
};
class TZolmLayoutAttribs : public TZolCustomLayoutAttribs {
  PLAT_CLASS(TZolmLayoutAttribs, TZolCustomLayoutAttribs)
};

// The first owner, from AComponent itself (FromSelf) or from its owner on, that is a form.
plat::TComponent* ScanOwner(plat::TComponent* AComponent, bool FromSelf);

// ---- The non-visual component ----

// ---- The visual control ----

// ---- The container ----

} // namespace zol
