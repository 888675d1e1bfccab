#pragma once
// The framework's components and controls: the non-visual component, the visual control with its
// life in the browser, the bare container, and the settings objects that controls hold.
#include "bridge/zolGUIJSInterface.h"
#include "components/zolGUIBaseClasses.h"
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

// What a framework object stands for in the tree: the form itself for a form's browser window
// and for a frame's panel, else the object.
plat::TObject* zolGetSelf(plat::TObject* AObject);
// The web container of an object: a form's browser window, a frame's panel, a container itself;
// null for anything else.
TZolContainer* zolGetZolParent(plat::TObject* AObject);

// ---- The non-visual component ----

// The base of the non-visual web components (timer, image list, screen mask). In web mode it
// writes its JavaScript through its helper, whose operations it offers as its own; its phase
// flags stay set until its first render.
class TZolComponent : public TZolGUIBaseComponent,
                      public IZolMask,
                      public TZolJSInterfaceForwarder,
                      public IZolCommon,
                      public IZolCoreNotify {
  PLAT_CLASS(TZolComponent, TZolGUIBaseComponent)
public:
  void Create(plat::TComponent* AOwner) override;

  // The form that owns the component, found by walking up from its owner.
  plat::TComponent* GetOwnerForm();
  plat::TComponent* OwnerForm() { return GetOwnerForm(); }
  // That form's browser window; null without a form or before the window exists.
  TZolContainer* GetOwnerWebForm();
  TZolContainer* OwnerWebForm() { return GetOwnerWebForm(); }
  // The browser name of the main browser object without its marks; empty when there is none.
  String GetThisJSName() const;
  String JSName() const { return GetThisJSName(); }
  TExtObject* JSComponent() const { return GetJSComponent(); }
  TZolStrings* QueryParams() const { return GetQueryParams(); }
  bool IsLoading() const { return FIsLoading; }
  bool IsBeforeLoading() const { return FIsBeforeLoading; }
  TZolMask* ScreenMask() { return GetScreenMask(); }

  // IZolMask
  TZolMask* GetScreenMask() override { return FScreenMask; }
  // Takes over the settings of Value.
  void SetScreenMask(TZolMask* Value) override;

  // IZolCommon
  bool GetIsLoading() const override { return FIsLoading; }
  // Keeps Value as the main browser object; the helper binds it to this component.
  void SetJSComponent(TExtObject* Value) override;
  TExtObject* GetJSComponent() const override { return FJSComponent.Get(); }
  TZolJSHelper* GetJSHelper() const override { return FJSHelper; }
  bool GetWebMode() const override { return WebMode(); }
  // The parameters of the current session's request; null outside a session.
  TZolStrings* GetQueryParams() const override;
  plat::TComponent* GetInstance() override { return this; }
  TExtHandleEventIntercept GetHandleIntercept() override;
  void JSAfterCreate(const String&, TExtObject*) override {}
  String JSEventAuxStatement(const String&, TExtObject*) override { return String(); }
  String JSAjaxAuxParams(const String&, TExtObject*) override { return String(); }
  void SetClientVars(TExtObject*, const String&, const String&) override {}

  // IZolCoreNotify: the render phases of a component come later; none does anything yet.
  void DoBeforeAjaxHandle() override {}
  void DoBeforeLoadCompleted() override {}
  void DoLoadCompleted(bool) override {}
  void DoAfterLoadCompleted(bool) override {}
  void DoFinalLoadCompleted(bool) override {}
  void DoBeforeRender() override {}
  void DoRenderCompleted() override {}
  bool GetIsAjax() const override;

protected:
  void Destroy() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  // Form streaming names a windowed control as the component's parent.
  void SetParentComponent(plat::TComponent* Value) override;

  // Where a browser event for one of the component's browser objects enters: the handlers the
  // component registered for it run. Answers false.
  virtual bool HandleEventIntercept(TExtObject* Sender, const String& EventName);
  // Hooks for descendants: the first and the last step of a web component's life.
  virtual void WebCreate() {}
  virtual void WebDestroy() {}

  TZolContainer* GetZolParent() const { return zolGetZolParent(FParent); }

  // Not owned: the windowed control that form streaming named; forgotten when it goes.
  plat::TComponent* FParent = nullptr;
  bool FIsBeforeLoading = false;
  bool FIsFinalLoading = false;
  bool FIsAfterLoading = false;
  // Set until the component's first render is written.
  bool FIsLoading = false;

private:
  // The browser container that the component's browser object joins under Parent: the main
  // browser object of its web container, when that is a container.
  static TExtContainer* ParentContainerObject(plat::TComponent* Parent);

  TExtRef<TExtObject> FJSComponent; // owned in web mode; the session may end it first
  plat::TComponent* FOwnerForm = nullptr;
  TZolMask* FScreenMask = nullptr;   // owned
  TZolJSHelper* FJSHelper = nullptr; // owned
};

// ---- The visual control ----

// ---- The container ----

} // namespace zol
