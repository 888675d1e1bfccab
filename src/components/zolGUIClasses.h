#pragma once
// The framework's components and controls: the non-visual component, the visual control with its
// life in the browser, the bare container, and the settings objects that controls hold.
#include "bridge/Ext.h"
#include "bridge/zolGUIJSInterface.h"
#include "components/zolGUIBaseClasses.h"
#include "components/zolGUIClientEvents.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUITypes.h"
#include "platform/rtl/Component.h"
#include "platform/vcl/ActnList.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace plat {
class TControl;
} // namespace plat

namespace zol {

// ---- Settings objects that controls hold ----

// The screen mask of a control or component: shown over a target in the browser while the
// server handles an event. The browser reads its settings from the object "zolMask" of the mask
// handler (the given object, else the chosen handler, else the owner's main browser object).
class TZolMask : public plat::TPersistent {
  PLAT_CLASS(TZolMask, plat::TPersistent)
public:
  virtual void Create(plat::TComponent* AOwner);
  plat::TComponent* Owner() const { return FOwner; }

  virtual bool GetEnabled() { return FEnabled; }
  // After the owner's first render a change of Enabled, WaitData, Message or Target is sent
  // alone; Color, Opacity and ShowMessage are only kept for the next full setup.
  void SetEnabled(bool Value);
  bool GetWaitData() const { return FWaitData; }
  void SetWaitData(bool Value);
  bool GetShowMessage() const { return FShowMessage; }
  void SetShowMessage(bool Value) { FShowMessage = Value; }
  const String& GetMessage() const { return FMessage; }
  void SetMessage(const String& Value);
  plat::TControl* GetTarget() const { return FTarget; }
  void SetTarget(plat::TControl* Value);
  plat::TColor GetColor() const { return FColor; }
  void SetColor(plat::TColor Value) { FColor = Value; }
  float GetOpacity() const { return FOpacity; }
  // Kept within 0..1; not a number counts as 0.
  void SetOpacity(float Value);
  bool Inited() const { return FInited; }

  // Sets the mask up once (again when Force), unless it is disabled.
  void InitMask(bool Force);
  // Writes "zolMask" with all settings on Handler (the mask handler when null).
  void SetMaskParams(TExtObject* Handler);
  // Writes "zolMask.targetObj" on Handler (the mask handler when null).
  void InitMaskTarget(TExtObject* Handler);
  // The browser object the mask covers for ATarget: a form's web form, a borderless web form's
  // panel, a frame's panel, a control's main object; null for anything else.
  static TExtObject* GetMaskTarget(plat::TComponent* ATarget);
  // The chosen handler, else the owner's main browser object.
  TExtObject* GetMaskHandler();
  void SetMaskHandler(TExtObject* Value);
  // Shows or hides the mask in the browser on the owner's main object.
  void ShowMask(const String& Msg);
  void HideMask();

protected:
  void AssignTo(plat::TPersistent* Dest) override;

private:
  // Whether single changes go to the browser: after the owner's first render, in web mode.
  bool sendChanges() const;
  // Assigns Value to the member of "zolMask" on the mask handler.
  void assignOnHandler(const String& Member, const plat::TVarRec& Value);

  IZolCommon* FCommon = nullptr;
  IZolJSInterface* FJSInterface = nullptr;
  plat::TComponent* FOwner = nullptr;
  bool FInited = false;
  bool FEnabled = false;
  String FMessage;
  plat::TComponentRef<plat::TControl> FTarget;
  TExtRef<TExtObject> FMaskHandler;
  bool FWaitData = false;
  plat::TColor FColor = 13421772;
  float FOpacity = 0.5f;
  bool FShowMessage = true;
};

// Whether the user may drag a control around in the browser.
class TZolDraggable : public plat::TPersistent {
  PLAT_CLASS(TZolDraggable, plat::TPersistent)
public:
  virtual void Create(plat::TControl* AParent);
  plat::TControl* Parent() const { return FParent; }
  bool GetEnabled() const { return FEnabled; }
  // After the parent's first render a change switches dragging in the browser.
  void SetEnabled(bool Value);
  // The draggable configuration as a JavaScript object text; empty when dragging is off.
  virtual String AttribsToStr();
  // Set once dragging was set up in the browser.
  bool Sent() const { return FInited; }
  void SetSent(bool Value) { FInited = Value; }

private:
  plat::TControl* FParent = nullptr;
  bool FInited = false;
  bool FEnabled = false;
};

// Whether and how the user may resize a control in the browser.
class TZolResizable : public plat::TPersistent {
  PLAT_CLASS(TZolResizable, plat::TPersistent)
public:
  virtual void Create(plat::TControl* AParent) { FParent = AParent; }
  plat::TControl* Parent() const { return FParent; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool GetPinned() const { return FPinned; }
  void SetPinned(bool Value) { FPinned = Value; }
  bool GetDynamic() const { return FDynamic; }
  void SetDynamic(bool Value) { FDynamic = Value; }
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }

private:
  plat::TControl* FParent = nullptr;
  bool FEnabled = false;
  bool FPinned = false;
  bool FDynamic = false;
  bool FTransparent = false;
};

// The size a container's anchored children are laid out against; 0 leaves that side out.
class TZolAnchorSize : public plat::TPersistent {
  PLAT_CLASS(TZolAnchorSize, plat::TPersistent)
public:
  virtual void Create() {}
  void Assign(plat::TPersistent* Source) override;
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }

private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};

// The browser layout settings of a control (its layout config) and of a container's children
// (its layout attributes), each for desktop and mobile forms. The base holds every setting; the
// four final classes publish the ones that apply to them.
class TZolCustomLayoutBase : public plat::TPersistent {
  PLAT_CLASS(TZolCustomLayoutBase, plat::TPersistent)
public:
  // AOwnerControl is the control the settings belong to (not owned).
  virtual void Create(plat::TControl* AOwnerControl);
  // Takes the layout settings of another layout object; CSS classes, spans, columns, the column
  // width and the two switches stay.
  void Assign(plat::TPersistent* Source) override;
  plat::TControl* OwnerControl() const { return FParent; }

  // Writes the settings that are set into AJSControl's configuration, in a fixed order; a width
  // or height given here leaves that size to the browser.
  virtual void ApplyTo(plat::TControl* AControl, TExtObject* AJSControl);
  // The padding settings of a container's body.
  virtual void ApplyToContainer(plat::TControl* AControl, TExtObject* AJSControl);
  // The anchor size of a container, when it has one.
  virtual void AnchorSizeApplyTo(plat::TControl* AControl, TExtObject* AJSControl);
  // The settings of a container's layout object as "name:value" members, comma separated.
  String AttribsToStr() const;

  const String& Align() const { return FAlign; }
  void SetAlign(const String& Value) { FAlign = Value; }
  const String& Pack() const { return FPack; }
  void SetPack(const String& Value) { FPack = Value; }
  const String& Padding() const { return FPadding; }
  void SetPadding(const String& Value) { FPadding = Value; }
  const String& Anchor() const { return FAnchor; }
  void SetAnchor(const String& Value) { FAnchor = Value; }
  const String& Width() const { return FWidth; }
  // A leading "%" moves to the end; once applied, a change goes to the browser while its
  // object still takes configuration.
  void SetWidth(const String& Value);
  const String& Height() const { return FHeight; }
  void SetHeight(const String& Value);
  int32_t Flex() const { return FFlex; }
  void SetFlex(int32_t Value) { FFlex = Value; }
  TZolAnchorSize* AnchorSize() const { return FAnchorSize; }
  void SetAnchorSize(TZolAnchorSize* Value) { FAnchorSize->Assign(Value); }
  bool Split() const { return FSplit; }
  void SetSplit(bool Value) { FSplit = Value; }
  const String& Margin() const { return FMargin; }
  // Stored trimmed and lower-cased; a rendered control's main object gets the new margin.
  void SetMargin(const String& Value);
  const String& Region() const { return FRegion; }
  void SetRegion(const String& Value);
  const String& BodyPadding() const { return FBodyPadding; }
  void SetBodyPadding(const String& Value) { FBodyPadding = Value; }
  bool DockWhenAligned() const { return FDockWhenAligned; }
  void SetDockWhenAligned(bool Value) { FDockWhenAligned = Value; }
  bool IgnorePosition() const { return FIgnorePosition; }
  void SetIgnorePosition(bool Value) { FIgnorePosition = Value; }
  int32_t ColSpan() const { return FColSpan; }
  void SetColSpan(int32_t Value) { FColSpan = Value; }
  int32_t RowSpan() const { return FRowSpan; }
  void SetRowSpan(int32_t Value) { FRowSpan = Value; }
  int32_t Columns() const { return FColumns; }
  void SetColumns(int32_t Value) { FColumns = Value; }
  double ColumnWidth() const { return FColumnWidth; }
  void SetColumnWidth(double Value) { FColumnWidth = Value; }
  const String& ComponentCls() const { return FComponentCls; }
  void SetComponentCls(const String& Value) { FComponentCls = Value; }
  const String& Cls() const { return FCls; }
  void SetCls(const String& Value) { FCls = Value; }
  const String& BodyCls() const { return FBodyCls; }
  void SetBodyCls(const String& Value) { FBodyCls = Value; }
  // The control and browser object of the last ApplyTo.
  plat::TControl* AControl() const { return FAControl.Get(); }
  TExtObject* AJSControl() const { return FAJSControl.Get(); }

protected:
  void Destroy() override;

private:
  String FAlign;
  String FPack;
  String FPadding;
  String FAnchor;
  String FWidth;
  String FHeight;
  int32_t FFlex = 0;
  TZolAnchorSize* FAnchorSize = nullptr; // owned
  bool FSplit = false;
  String FMargin;
  String FRegion;
  String FBodyPadding;
  bool FDockWhenAligned = true;
  bool FIgnorePosition = true;
  plat::TControl* FParent = nullptr; // not owned: the control owns these settings
  int32_t FColSpan = 0;
  int32_t FRowSpan = 0;
  int32_t FColumns = 0;
  double FColumnWidth = 0;
  String FComponentCls;
  String FCls;
  String FBodyCls;
  plat::TComponentRef<plat::TControl> FAControl; // FParent, or a control they were lent to
  TExtRef<TExtObject> FAJSControl;               // that control's browser object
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
  // Queues Code for the browser right after the creation of AJSComponent (the main object
  // when null); nothing without an object.
  void JSAfterCreate(const String& Code, TExtObject* AJSComponent) override;
  String JSEventAuxStatement(const String&, TExtObject*) override { return String(); }
  // The parameters the component's listeners add to their requests: those of its form's web form.
  String JSAjaxAuxParams(const String& EventName, TExtObject* AJSComponent) override;
  // Registers the browser object (the main one when null) with the browser under Name (the
  // component's name, else its browser name + "_C") and its owning form or frame.
  void SetClientVars(TExtObject* AJSComponent, const String& Name, const String& SubObjName) override;

  // render phases: each phase's first-render work runs once; afterwards the per-request hooks.
  void DoBeforeAjaxHandle() override;
  void DoBeforeLoadCompleted() override;
  void DoLoadCompleted(bool NoAjax) override;
  void DoAfterLoadCompleted(bool NoAjax) override;
  void DoFinalLoadCompleted(bool NoAjax) override;
  void DoBeforeRender() override {}
  void DoRenderCompleted() override {}
  bool GetIsAjax() const override;

protected:
  void Destroy() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  // Form streaming names a windowed control as the component's parent.
  void SetParentComponent(plat::TComponent* Value) override;

  // ---- events (browser events into the component) ----
  // Where a browser event for one of the component's browser objects enters: the posted field
  // values go to the web form, then the handlers the component registered for it run, then
  // DOHandleEvent. Answers false.
  virtual bool HandleEventIntercept(TExtObject* Sender, const String& EventName);
  // The generic step after the registered handlers: JSEventHandler, then OnEventHandler.
  virtual void DOHandleEvent(const String& EventName, TZolStrings* Params);
  // For components that handle their events by name.
  virtual void JSEventHandler(const String&, TZolStrings*) {}
  // The web form that takes the posted field values of the component's events.
  TZolContainer* PostedValuesContainer();
  TZolAjaxEvent FOnEventHandler;

public:
  const TZolAjaxEvent& GetOnEventHandler() const { return FOnEventHandler; }
  void SetOnEventHandler(const TZolAjaxEvent& Value) { FOnEventHandler = Value; }

protected:
  // ---- end events ----
  // Hooks for descendants: the first and the last step of a web component's life.
  virtual void WebCreate() {}
  virtual void WebDestroy() {}

  // render phases
  virtual void BeforeLoadCompleted();
  virtual void LoadCompleted();
  virtual void AfterLoadCompleted();
  virtual void FinalLoadCompleted();
  virtual void BeforeNotifyAjax() {}
  virtual void NotifyAjax() {}
  virtual void AfterNotifyAjax() {}
  virtual void FinalNotifyAjax() {}
  // ---- masks (component) ----
  // Sets the screen mask up in the browser, when it is enabled.
  virtual void InitMask();
  // ---- end masks ----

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

// How a control's font reaches the browser: the inline style of its objects, of their input
// field, of an inner element, or of the element (or all the elements) a CSS selector names.
PLAT_ENUM(TFontRenderMethod, frNone, frStyle, frFieldStyle, frInnerElement, frCSSChild, frCSSAllChildren)

// The base of every visual web control. It sits in the platform's control tree (owner, parent,
// children, bounds) but has no window: what the browser shows are the objects of its object list,
// which it creates, changes and destroys through its JavaScript helper. Until its first render a
// setter changes only what the render will send; afterwards it writes calls on those objects.
class TZolControl : public TZolGUIBaseControl,
                    public TZolJSInterfaceForwarder,
                    public IZolCommon,
                    public IZolJSObjects,
                    public IZolMask,
                    public IZolControlEx,
                    public IZolControl,
                    public IZolControlOrdered,
                    public IZolCoreNotify,
                    public IZolControlWebProps {
  PLAT_CLASS(TZolControl, TZolGUIBaseControl)
public:
  // Raises without an owner, and in web mode once the owner form's web form is sealed.
  void Create(plat::TComponent* AOwner) override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Loaded() override;

  // The tree. A refused parent leaves the control, its platform parent and its browser objects
  // where they were.
  void SetParent(plat::TWinControl* AParent) override;
  // A plain control takes no children: raises; a container accepts them.
  void InsertControl(plat::TControl* AControl) override;
  // The web container that holds the control.
  TZolContainer* GetZolParent() const;
  // The first form among the owners; cached.
  plat::TComponent* GetOwnerForm();
  // The control itself when it is a web form, else the web form of its owner form; null without.
  TZolContainer* GetOwnerWebForm();
  virtual bool GetIsDestroying();

  // The browser objects: the main one, by the object list's rule, unless one was chosen.
  TExtComponent* GetJSControl() const;
  TExtComponent* GetJSMainControl() const;
  virtual void SetJSMainControl(TExtComponent* Value);
  // The main object's JavaScript name without its marks; empty without one.
  String GetThisJSName() const;
  // The browser element id of the control, with "_" + Suffix behind when one is given.
  String CalcMyId(const String& Suffix);
  // Sets the ids "Id1" and "Id2" (those not empty) on every tab object.
  void SetSpecialId(const String& Id1, const String& Id2);
  // Takes the special ids of the container when it has some.
  void AdjustSpecialId();
  // The browser objects that take part in tab order: the main object.
  virtual int GetTabControlCount() { return 1; }
  virtual TExtObject* GetTabControl(int Index);
  int32_t CreateId() const { return FCreateId; }
  // Where the control's browser object goes among its container's queued children before the
  // creation order counts: 0 for a plain control (a tab sheet answers its page index).
  virtual int GetAuxSortId() { return 0; }

  bool GetIsLoading() const override { return FIsLoading; }
  // A control's main object comes from its object list, never from outside.
  void SetJSComponent(TExtObject*) override {}
  TExtObject* GetJSComponent() const override;
  TZolJSHelper* GetJSHelper() const override { return FJSHelper; }
  bool GetWebMode() const override { return FWebMode; }
  TZolStrings* GetQueryParams() const override;
  plat::TComponent* GetInstance() override { return this; }
  // ---- events: the control's side of the helper ----
  // HandleEventIntercept, bound to this control.
  TExtHandleEventIntercept GetHandleIntercept() override;
  // An extra statement for the browser-side listener functions; none here.
  String JSEventAuxStatement(const String&, TExtObject*) override { return String(); }
  // The expression added to the parameters of every request the control's listeners send: the
  // web form's own parameters ("_gv_(<form container>)"), else only the session id.
  String JSAjaxAuxParams(const String& EventName, TExtObject* AJSComponent) override;
  // ---- end events: the control's side of the helper ----
  TJSObjectList* GetJSObjects() const override { return FJSObjectList; }
  // Whether the current session answers an Ajax request.
  bool GetIsAjax() const override;

  // render phases
  // Queues Code for the browser right after the creation of AJSComponent (the main object when
  // null); nothing without an object.
  void JSAfterCreate(const String& Code, TExtObject* AJSComponent) override;
  // Registers AJSComponent under Name and SubObjName with the browser; without an object, every
  // object of the object list under its key, with its afterCreate client event.
  void SetClientVars(TExtObject* AJSComponent, const String& Name, const String& SubObjName) override;
  // Queues the client events of ClientEvents for the browser objects they name.
  void AssignClientEvents();
  // Parses line Index of List ("[key.]OnEvent=function"): false for an empty line.
  static bool GetFn(const plat::TStrings* List, int Index, String& Key, String& Event, String& Fn);
  // Whether configuration can still be written into AJSComponent (the main object when null).
  bool ConfigAvailable(TExtObject* AJSComponent = nullptr) const;
  bool Rendered() const { return FRendered; }
  void DoBeforeAjaxHandle() override;
  void DoBeforeLoadCompleted() override;
  void DoLoadCompleted(bool NoAjax) override;
  void DoAfterLoadCompleted(bool NoAjax) override;
  void DoFinalLoadCompleted(bool NoAjax) override;
  void DoBeforeRender() override;
  void DoRenderCompleted() override;
  bool GetUpdating() const { return FUpdating; }
  // Whether the owner form is a mobile form.
  bool GetIsMobile() const override;

  // Made on first use: most controls never mask.
  TZolMask* GetScreenMask() override;
  void SetScreenMask(TZolMask* Value) override;
  // ---- masks (control) ----
  // Shows or hides the screen mask in the browser.
  void ShowMask(const String& Msg) override;
  void HideMask() override;
  // ---- end masks (control) ----

  bool GetVisible() override { return FVisible; }
  void SetVisible(bool Value) override;
  bool GetEnabled() override { return FEnabled; }
  void SetEnabled(bool Value) override;
  virtual bool IsEnabled() { return GetEnabled(); }
  // "disabled" as not Value on AJSControl (the main object when null): configuration while the
  // object is being created, "setDisabled" afterwards.
  virtual void SetJSEnabled(bool Value, TExtObject* AJSControl);

  virtual void SendToBack();
  // Shows the main object again, when rendered and visible.
  virtual void BringToFront();

  // Whether the control takes part in tab numbering.
  bool TabSupported() const { return FTabSupported; }
  bool GetTabStop() const { return FTabStop; }
  virtual void SetTabStop(bool Value);
  virtual int GetTabOrder();
  // After the web form's first render the form renumbers its tab indexes at the end of the request.
  virtual void SetTabOrder(int Value);
  // In web mode the platform's list; a mirror control orders the desktop controls too.
  void GetTabOrderList(std::vector<plat::TWinControl*>& List) override;
  int32_t WebTabIndex() const { return FWebTabIndex; }
  // The browser tab index the container's numbering gives; a change after the first render is
  // sent with the request's other changes.
  void SetWebTabIndex(int32_t Value);
  bool TabChanged() const { return FTabChanged; }
  // Writes the web tab index to every tab object (and, on a desktop form, adds it to the tab list).
  virtual void SetJSTabIndex();
  // Makes the control the web form's active control.
  virtual void SetFocus();
  // Focuses the main object in the browser.
  virtual void WebFocus();

  // Layout changes between the two are told to the web form once, at the end.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  virtual void SetLayoutChanged();

  String GetCaption() override { return FCaption; }
  void SetCaption(const String& Value) override;
  String GetText() override { return FText; }
  void SetText(const String& Value) override;
  // The platform's readers answer what GetCaption and GetText answer.
  String Caption() const override;
  String Text() const override;
  // Sends the text again even when it did not change.
  virtual void RefreshText(const String& Value);
  bool RemoveAmp() const { return FRemoveAmp; }
  void SetRemoveAmp(bool Value) { FRemoveAmp = Value; }

  const String& UI() const { return FUI; }
  // The browser's variant of the widget; sent with "setUi" after the first render.
  void SetUI(const String& Value);
  int32_t GetCreateOrder() override { return FCreateOrder; }
  void SetCreateOrder(int32_t Value) override { FCreateOrder = Value; }
  bool Modal() const { return FModal; }
  virtual void SetModal(bool Value) { FModal = Value; }
  bool DontInsertJSControl() const { return FDontInsertJSControl; }
  void SetDontInsertJSControl(bool Value) { FDontInsertJSControl = Value; }
  // The control's own layout settings, made on first use: most controls keep the defaults.
  TZolCustomLayoutConfig* GetLayoutConfig();
  // The settings for reading: the control's own, or the defaults while it has none.
  const TZolCustomLayoutConfig& LayoutSettings() const;
  // The browser-side event code; descendants publish it.
  TZolClientEvents* ClientEvents() const { return FClientEvents; }
  void SetClientEvents(TZolClientEvents* Value);
  TZolDraggable* GetDraggable();
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  void* zolTagPtr() const { return FzolTagPtr; }
  void SetzolTagPtr(void* Value) { FzolTagPtr = Value; }

  // The CSS text alignment of a platform alignment.
  static String GetAlignWebText(plat::TAlignment AValue);

  // styles, colours, borders, cursors
  // Until its first render a control collects the inline style of each browser object (and of
  // its input field) in lists written with the configuration; afterwards it calls the objects.
  virtual void AddStyle(const String& Name, const String& Value = String(), TExtObject* Obj = nullptr);
  virtual void AddFieldStyle(const String& Name, const String& Value = String(), TExtObject* Obj = nullptr);
  // Writes what the first render owes of cursor, colour and font, then the collected styles.
  virtual void ApplyStyles();

  void SetDomProperty(const String& Name, const plat::TVarRec& Value, TExtObject* Obj = nullptr) override;
  void SetDomProperty(const String& Name, const plat::TVarRec& Value, const String& Element,
                      TExtObject* Obj) override;
  void SetDomProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) override;
  void SetDomStyleProperty(const String& Name, const plat::TVarRec& Value, const String& Element,
                           TExtObject* Obj) override;
  void SetDomStyleProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) override;
  void SetDomStyleProperty(const String& Name, const String& Value, TExtObject* Obj = nullptr) override;
  void SetFieldStyleProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) override;
  void SetDomStyleCSSProperty(const String& Name, const plat::TVarRec& Value, TExtObject* Obj,
                              const String& Selector) override;

  // The parent's colour while the control follows it (ParentColor), else its own.
  plat::TColor GetColor() override { return GetParentColor() ? CurrParentColor() : FColor; }
  void SetColor(plat::TColor Value) override;
  // The colour of the web container, else of the platform parent; -1 without a parent.
  virtual plat::TColor CurrParentColor();
  // The background colour on AObj, or on the control's objects that take it when null.
  void SetJSColor(plat::TColor C, TExtObject* AObj = nullptr);
  bool ColorChanged() const { return FColorChanged; }

  virtual TZolBorderStyle GetBorderStyle() { return FBorderStyle; }
  virtual void SetBorderStyle(TZolBorderStyle Value);
  // Sends the border when it differs from the one the browser has.
  virtual void SetJSBorder();
  // The CSS border of the border style; empty for the default border.
  virtual String GetBorderStyleAttribs();

  plat::TCursor GetCursor() const { return FCursor; }
  void SetCursor(plat::TCursor Value);
  bool CursorChanged() const { return FCursorChanged; }
  virtual void SetJSCursor(plat::TCursor Value);
  // Sets the CSS cursor on the control's elements.
  virtual void SetJSCursorDom(const String& Value);
  // The CSS cursor of a platform cursor; empty for cursors without one.
  static String Cursor2Web(plat::TCursor Value);

  void SetHint(const String& Value) override;
  bool GetShowHint();
  void SetShowHint(bool Value);

  String GetIconCls() const;
  void SetIconCls(const String& Value);
  // The icon class as the browser writes it.
  String GetXIconCls() const;
  // Extra icon classes, kept by key.
  void SetExtIconCls(const String& Key, const String& Cls);
  String CalcIconCls() const;
  // Sends the icon classes when forced or changed.
  virtual void ApplyIconCls(bool Force);
  bool IconClsChanged() const { return FIconClsChanged; }

  virtual bool GetRTL();
  void SetRTL(bool Value);
  bool GetParentRTL() const { return FParentRTL; }
  void SetParentRTL(bool Value) { FParentRTL = Value; }
  bool GetBodyRTL();
  void SetBodyRTL(bool Value);
  bool BodyRTLSet() const { return FBodyRTLChanged; }
  bool GetInputRTL();
  void SetInputRTL(bool Value);
  bool InputRTLSet() const { return FInputRTLChanged; }
  virtual bool GetImplicitRTL() { return false; }

  virtual plat::TAlignment GetAlignment() { return FAlignment; }
  virtual void SetAlignment(plat::TAlignment Value);
  virtual void SetJSAlign(plat::TAlignment Value);

  TFontRenderMethod FontRenderMethod() const { return FFontRenderMethod; }
  // Sends the control's font by its render method.
  virtual void ApplyFont();
  bool FontChangedFlag() const { return FFontChanged; }

  // ---- events, clicks and actions (public) ----
  // The server handlers of the standard browser events. After the first render a setter adds the
  // browser listener when a handler is given and removes it when it is cleared; before, the
  // render adds the listeners. SetOnClick also sets the platform's OnClick.
  const plat::TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(const plat::TNotifyEvent& Value);
  const plat::TNotifyEvent& GetOnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(const plat::TNotifyEvent& Value);
  const plat::TMouseEvent& GetOnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(const plat::TMouseEvent& Value);
  const plat::TNotifyEvent& GetOnMouseEnter() const { return FOnMouseEnter; }
  void SetOnMouseEnter(const plat::TNotifyEvent& Value);
  const plat::TNotifyEvent& GetOnMouseLeave() const { return FOnMouseLeave; }
  void SetOnMouseLeave(const plat::TNotifyEvent& Value);
  // Kept only: the browser never reports mouse moves.
  const plat::TMouseMoveEvent& GetOnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(const plat::TMouseMoveEvent& Value);
  const plat::TMouseEvent& GetOnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(const plat::TMouseEvent& Value);
  const TZolResizeEvent& GetOnResize() const { return FOnResize; }
  void SetOnResize(const TZolResizeEvent& Value);
  const TZolEndDragEvent& GetOnEndDrag() const { return FOnEndDrag; }
  void SetOnEndDrag(const TZolEndDragEvent& Value);
  // Every event of the control, after its registered handlers.
  const TZolAjaxEvent& GetOnAjaxEvent() const { return FAjaxEvent; }
  void SetOnAjaxEvent(const TZolAjaxEvent& Value) { FAjaxEvent = Value; }

  // A disabled control still takes the events with which grids and stores fetch their data.
  virtual bool CanHandleEvent(const String& EventName);
  // "data" or "load", in any letter case.
  static bool IsDataEvent(const String& EventName);
  // The generic step after the registered handlers: JSEventHandler, then OnAjaxEvent.
  virtual void DOHandleEvent(const String& EventName, TZolStrings* Params);
  // The browser object the standard listeners go on: the main object.
  virtual TExtObject* GetEventTargetControl();

  // The click: the control's own handler when it is not the action's, else the action, else
  // the handler.
  virtual void DoClick();
  // The action's own update or execute handler; the application object when it has none.
  virtual bool UpdateAction(plat::TBasicAction* Action);
  virtual bool ExecuteAction(plat::TBasicAction* Action);
  // The class of the control's action links.
  virtual plat::TClass GetActionLinkClass();
  // The handler that the listeners of the standard events call on the server.
  void H_JSOnClick(TExtObject* This, const String& EventName, TZolStrings* Params);
  void H_JSOnDblClick(TExtObject* This, const String& EventName, TZolStrings* Params);
  void H_JSOnMouseOver(TExtObject* This, const String& EventName, TZolStrings* Params);
  void H_JSOnMouseOut(TExtObject* This, const String& EventName, TZolStrings* Params);
  void H_JSOnMouseDown(TExtObject* This, const String& EventName, TZolStrings* Params);
  void H_JSOnMouseUp(TExtObject* This, const String& EventName, TZolStrings* Params);
  // A size or position from the browser is taken without being sent back; a missing or garbled
  // number keeps the current value, and a negative size becomes 0.
  void H_JSOnResize(TExtObject* This, const String& EventName, TZolStrings* Params);
  void H_JSOnMove(TExtObject* This, const String& EventName, TZolStrings* Params);
  // ---- end events, clicks and actions (public) ----

  // ---- bounds, alignment and size tasks (public) ----
  bool SizeCallBack() const { return FSizeCallBack; }
  void SetSizeCallBack(bool Value) { FSizeCallBack = Value; }
  // In web mode the bounds go through ZolSetBounds; a mirror control keeps the platform's.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Clamps the size by the constraints, stores the bounds, marks the container for realignment
  // after a size change and the bounds for the end of the request.
  virtual void ZolSetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // After the first render the container realigns at once; before it, with the next phase.
  void SetAlign(plat::TAlign Value) override;
  virtual bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) override;
  bool Floating() const { return FFloating; }
  void SetFloating(bool Value) { FFloating = Value; }
  bool AlwaysOnTop() const { return FAlwaysOnTop; }
  void SetAlwaysOnTop(bool Value) { FAlwaysOnTop = Value; }
  int32_t AlwaysOnTopPriority() const { return FAlwaysOnTopPriority; }
  void SetAlwaysOnTopPriority(int32_t Value) { FAlwaysOnTopPriority = Value; }
  // Takes over the settings of Value.
  void SetLayoutConfig(TZolCustomLayoutConfig* Value);
  // Whether the browser layout of a client-aligned container docks the control at one side.
  virtual bool IsDocked();
  // ---- end bounds, alignment and size tasks (public) ----

  // ---- masks and dragging (public) ----
  // ---- end masks and dragging (public) ----

protected:
  void Destroy() override;
  void BeforeWebCreate() override;
  // The platform's visibility hook: a change the control did not make itself is taken over.
  void VisibleChanged() override;
  // The platform colour follows the parent's; the control's own colour stays.
  void ParentColorChanged() override;
  // The first render clears it; until the render phases exist, tests clear it in its place.
  void SetIsLoading(bool Value) { FIsLoading = Value; }
  void SetAutoDestroy(bool Value) { FAutoDestroy = Value; }

  // Hooks for subclasses.
  // Names the browser class of the main object (the object list's default class).
  virtual void ConfigJSClasses() {}
  virtual void InitComponent() {}
  virtual void InitControl() {}
  // The first configuration of a web control; its last words in the browser.
  virtual void WebCreate() {}
  virtual void WebDestroy() {}
  virtual void DoOnBeforeInsert() {}
  virtual void DoOnInsert() {}
  virtual void DoOnRemove() {}
  // The proxy class of the main object.
  virtual plat::TClass JSControlBaseClass();
  virtual void InternalSetCaption(const String& Value) { FCaption = Value; }
  virtual void InternalSetText(const String& Value) { FText = Value; }
  void InternalSetVisible(bool Value);
  // Shows or hides the main object after the first render.
  virtual void WebVisible(bool Value);

  // render phases: the first-render work of each phase (subclasses call the inherited one) and
  // the per-request work that follows every later request.
  virtual void BeforeLoadCompleted();
  virtual void LoadCompleted();
  virtual void AfterLoadCompleted();
  virtual void FinalLoadCompleted();
  virtual void BeforeRender() {}
  virtual void RenderCompleted();
  virtual void BeforeAjaxHandled() { BeforeNotifyAjax(); }
  virtual void AjaxHandled() { NotifyAjax(); }
  virtual void AfterAjaxHandled() { AfterNotifyAjax(); }
  virtual void FinalAjaxHandled() { FinalNotifyAjax(); }
  virtual void BeforeNotifyAjax();
  virtual void NotifyAjax();
  virtual void AfterNotifyAjax();
  virtual void FinalNotifyAjax() {}
  // Hook for the controls that keep a state of their own in the browser.
  virtual void UpdateState() {}

  // ---- events, clicks and actions (protected) ----
  // Where a browser event for one of the control's browser objects enters: "_dummy_" only wakes
  // the server. Otherwise the session's record names the event, the posted field values go to
  // the web form, and when the control may take the event its registered handlers run, then
  // DOHandleEvent. Answers true only for "_dummy_".
  virtual bool HandleEventIntercept(TExtObject* Sender, const String& EventName);
  // For controls that handle their events by name.
  virtual void JSEventHandler(const String&, TZolStrings*) {}
  // The web form that takes the posted field values of the control's events.
  TZolContainer* PostedValuesContainer();
  // Runs the action's update when the control has one.
  virtual void UpdateActions();
  virtual bool HasAction() { return ActionLink() != nullptr; }
  // Subclasses that click by themselves answer true.
  virtual bool HasClick() { return false; }
  virtual bool DoExecuteAction(plat::TBasicAction* Action, bool Root);
  virtual bool DoUpdateAction(plat::TBasicAction* Action, bool Root);
  // Takes caption, state, hint, click handler and image index from a custom action; with
  // CheckDefaults only where the control still has its default.
  void ActionChange(plat::TObject* Sender, bool CheckDefaults) override;
  plat::TControlActionLink* NewActionLink() override;
  // Add (On) or remove the browser listener of one standard event.
  virtual void InternalSetOnClick(bool On);
  virtual void InternalSetOnDblClick(bool On);
  virtual void InternalSetOnMouseDown(bool On);
  virtual void InternalSetOnMouseEnter(bool On);
  virtual void InternalSetOnMouseLeave(bool On);
  virtual void InternalSetOnMouseMove(bool) {}
  virtual void InternalSetOnMouseUp(bool On);
  virtual void InternalSetOnResize(bool On);
  virtual void InternalSetOnEndDrag(bool On);
  // The subclass wires its own clicks: no standard click listeners.
  bool FHasCustomClicks = false;
  plat::TNotifyEvent FOnClick;
  plat::TNotifyEvent FOnDblClick;
  plat::TMouseEvent FOnMouseDown;
  plat::TNotifyEvent FOnMouseEnter;
  plat::TNotifyEvent FOnMouseLeave;
  plat::TMouseMoveEvent FOnMouseMove;
  plat::TMouseEvent FOnMouseUp;
  TZolResizeEvent FOnResize;
  TZolEndDragEvent FOnEndDrag;
  TZolAjaxEvent FAjaxEvent;

private:
  // Adds or removes the listener of EventName on the event target, sending Params.
  void setListener(bool On, const char* EventName, plat::TVarArray Params, const TZolJSEvent& Handler);
  // Whether a setter writes the listener at once: after the first render.
  bool listenersLive() const;

protected:
  // ---- end events, clicks and actions (protected) ----

  // ---- bounds, alignment and size tasks (protected) ----
  friend class TZolCustomLayoutBase;
  // Runs the pending realignment once.
  virtual void CheckAlignTasks();
  // The web container places its children again.
  virtual void PerformAlignTasks();
  // At the end of a request: sends the bounds when they may differ from the browser's.
  virtual void CheckSizeTasks();
  // Sends what differs between Old, the bounds the browser had, and New. Rectangles hold left,
  // top, width and height. While loading New only goes into the creation configuration.
  virtual void SetJSBounds(const plat::TRect& Old, const plat::TRect& New);
  // Places AObject (the main object when null) at P, relative to RelativeTo when one is given.
  virtual void SetJSPosition(plat::TPoint P, TExtObject* AObject, plat::TObject* RelativeTo);
  // Write the size into the creation configuration while it is open; answer whether the size is
  // to be sent.
  virtual bool SetJSWidth(int Value);
  virtual bool SetJSHeight(int Value);
  // Lets a control fit the bounds it sends into its container.
  virtual void DoBeforeJSSize(plat::TRect&) {}
  // Adds the container's child padding to a position.
  virtual void AdjustJSPadding(plat::TPoint& P);
  // Whether a position is sent at all.
  virtual bool RenderXY(const plat::TPoint&) { return true; }
  // The padding changed: the children are placed again.
  void DoPaddingChange(plat::TObject* Sender);
  // At the first render, under a client-aligned container: the browser layout settings of the
  // control and the sizes the browser owns.
  void ApplyClientLayout();
  bool FAutoSize = false;
  // Set while a bounds change that came from the browser is applied.
  bool FSizeCallBack = false;
  // The browser's layout owns that width, height or position: the server does not send it.
  bool FIgnoreWidth = false;
  bool FIgnoreHeight = false;
  bool FIgnorePosition = false;
  // The bounds remembered while the control is still loading.
  plat::TRect FJSRect = ZolNullRect;
  // Added to the positions of this control's children.
  plat::TPoint FChildPadding{0, 0};
  // Mobile client layout: the flex share.
  int32_t FFlex = 0;
  // ---- end bounds, alignment and size tasks (protected) ----

  // ---- masks and dragging (protected) ----
  // Sets the screen mask up in the browser, when it is enabled.
  virtual void InitMask();
  // Dragging switches the end-drag listener of its control.
  friend class TZolDraggable;
  // ---- end masks and dragging (protected) ----

  bool FRendered = false;
  bool FAlignDirty = false;
  bool FFloating = false;
  bool FAlwaysOnTop = false;
  int32_t FAlwaysOnTopPriority = 0;
  String FShowAnimation;
  String FHideAnimation;

  plat::TColor FColor = 0;
  int32_t FCreateOrder = 0;
  bool FEnabled = true;
  bool FUpdating = false;
  bool FUpdated = false;
  bool FIsBeforeRender = true;
  bool FIsBeforeLoading = true;
  bool FIsFinalLoading = true;
  bool FIsAfterLoading = true;
  bool FSelfSetProperty = false;
  bool FTakingParentColor = false;
  bool FVisible = true;
  bool FIsLoading = true;
  TExtRef<TExtComponent> FJSMainControl;
  plat::TComponent* FOwnerForm = nullptr; // not owned
  plat::TRect FFirstRect = ZolNullRect;
  bool FIsDestroying = false;
  TZolClientEvents* FClientEvents = nullptr; // owned
  TZolMask* FScreenMask = nullptr;           // owned; null until first used
  int32_t FWebTabIndex = 0;
  int16_t FTabOrder = 0;
  bool FRemoveAmp = false;
  bool FTabStop = true;
  bool FTabSupported = false;
  String FText;
  String FCaption;
  bool FParentRTL = true;
  bool FBoundsChanged = true;
  String FUI;
  bool FDontInsertJSControl = false;
  bool FTabChanged = false;
  bool FSilent = true;
  bool FLastParentDestroying = false;
  bool FParentDestroying = false;
  TZolJSHelper* FJSHelper = nullptr;               // owned
  TJSObjectList* FJSObjectList = nullptr;          // owned
  void* FzolTagPtr = nullptr;                      // not owned: the application's
  TZolCustomLayoutConfig* FLayoutConfig = nullptr; // owned; null until first used
  // The first render applied the layout settings: settings made later are applied on making.
  bool FLayoutApplied = false;
  TZolDraggable* FDraggable = nullptr; // owned; made on first use
  int32_t FCreateId = 0;
  void* FData = nullptr; // not owned: the application's
  bool FModal = false;
  bool FTrackChangeValue = true;
  TFontRenderMethod FFontRenderMethod = frStyle;
  bool FAutoDestroy = false;

  // styles, colours, borders, cursors
  // The object's text of a style list as a string literal; the empty literal without an entry.
  static String StyleToStr(plat::TStringList* List, TExtObject* Obj, bool Remove);
  void InternalApplyStyles(const String& StyleName, plat::TStringList* List);
  // Sends AFont (the control's font when null) to ATarget (the main object and the further
  // objects that render the font when null) by AMethod (frNone: the control's own method); an
  // empty inner element or selector means the control's. AForce sends the whole font.
  void InternalApplyFont(TExtObject* ATarget, TFontRenderMethod AMethod, TZolFont* AFont,
                         const String& AInnerElement, const String& ACSSSelector, bool AForce);
  // The web-mode font changed: after the first render it is sent with the request's changes.
  void H_OnFontChanged(plat::TObject* Sender);
  bool FColorChanged = false;
  TZolBorderStyle FBorderStyle = zbsDefault;
  TZolBorderStyle FRenderedBorder = zbsDefault; // what the browser shows
  plat::TCursor FCursor = plat::crDefault;
  bool FCursorChanged = false;
  String FCursorEl;
  String FIconCls;
  plat::TStringList* FExtIconCls = nullptr; // owned; made on first use
  bool FIconClsChanged = false;
  plat::TStringList* FStyle = nullptr;      // owned; made on first use
  plat::TStringList* FFieldStyle = nullptr; // owned; made on first use
  bool FFontChanged = false;
  String FCSSSelector;
  String FInnerElement;
  bool FNoBodyColor = false;
  bool FApplyStyleToField = false;
  bool FApplyColorToBody = false;
  bool FApplyColorToElement = false;
  bool FRTL = false;
  bool FBodyRTL = false;
  bool FBodyRTLChanged = false;
  bool FInputRTL = false;
  bool FInputRTLChanged = false;
  plat::TAlignment FAlignment = plat::taLeftJustify;
  std::vector<String> FColoredObjects; // names of the objects that were sent a colour

private:
  // Whether the control's browser objects are destroyed by statements as it goes.
  bool destroysBrowserObjects();
  void freeBrowserObjects(bool DestroyInBrowser);
  IZolWebForm* ownerWebFormIntf();
};

// ---- The container ----

// A control that takes children. The steps it offers its children (insert, remove, realign,
// special ids) do no browser work of their own here; containers that show children fill them.
class TZolContainer : public TZolControl, public IZolLayout {
  PLAT_CLASS(TZolContainer, TZolControl)
public:
  void InsertControl(plat::TControl* AControl) override;
  // After the platform parent changed to this container.
  virtual void InternalInsertControl(plat::TControl* AControl);
  // Before the platform parent changes away from this container; Moving when it gets another.
  virtual void InternalRemoveControl(plat::TControl* AControl, bool Moving);
  // Places the children again.
  virtual void ReCalculateAligns();
  // The ids of the nearest container, this one or one holding it, that gives ids of its own.
  virtual bool HasSpecialId(String& Id1, String& Id2);
  // The main object when it is a browser container.
  virtual TExtContainer* GetContainer();
  // The browser object that gets the container's layout and scrolling: its main object, unless
  // the children sit in an inner object (a form's panel inside its window).
  virtual TExtComponent* GetLayoutTarget() { return GetJSControl(); }

  // On the container of a web form: the tab numbers of the form must be sent again.
  bool ForceRenderTabs() const { return FForceRenderTabs; }
  void SetForceRenderTabs(bool Value) { FForceRenderTabs = Value; }

  // ---- events: posted values (container) ----
  // Gives the form's input fields the values the browser posted with an event ("_fp_"), before
  // any handler runs. Values is the parameter's raw text; InList, when given, the entries
  // already decoded (name=value), used as they are.
  virtual void AssignFieldValues(const String& Values, plat::TStrings* InList = nullptr);
  // ---- end events: posted values (container) ----

  // ---- container: walks and children (public) ----
  void Create(plat::TComponent* AOwner) override;
  // Sends the children's browser objects queued during the first render.
  virtual void InsertItems();
  // Adds one browser object to the container: queued while the container's first render is
  // pending and it adds its children after its creation or in its items, else "add" at once.
  virtual void InsertJSControl(TExtObject* AObject);
  // Makes the container the parent of a frame or a control (a form is one); answers the
  // component, or null for anything else. RemoveChild takes the parent away the same way.
  virtual plat::TComponent* InsertChild(plat::TComponent* AControl);
  virtual plat::TComponent* RemoveChild(plat::TComponent* AControl);
  // The windowed control whose platform children the container places: the owner form for the
  // container of a web form, else the container itself.
  plat::TWinControl* GetContainerWinControl();
  // The render-phase walks over the components of the walk root: the owner form for the
  // container of a web form, else the owner control, else the container itself. Components
  // created during a walk are visited in it; a component freed by a handler is not touched again.
  virtual void SetComponentsBeforeLoaded();
  virtual void SetComponentsLoaded(bool NoAjax);
  virtual void SetAfterComponentsLoaded(bool NoAjax);
  virtual void SetFinalComponentsLoaded(bool NoAjax);
  virtual void SetComponentsRendered();
  void SetComponentsBeforeHandled();
  void DoBeforeLoadCompleted() override;
  void DoLoadCompleted(bool NoAjax) override;
  void DoRenderCompleted() override;
  // The component whose owned components the walks visit; null means the container (a frame
  // sets its own). Not owned; forgotten when it goes.
  plat::TControl* GetOwnerControl() const { return FOwnerControl.Get(); }
  void SetOwnerControl(plat::TControl* Value) { FOwnerControl = Value; }
  const plat::TNotifyEvent& GetOnBeforeComponentsLoadCompleted() const {
    return FOnBeforeComponentsLoadCompleted;
  }
  void SetOnBeforeComponentsLoadCompleted(const plat::TNotifyEvent& Value) {
    FOnBeforeComponentsLoadCompleted = Value;
  }
  // The browser objects still waiting for the container's first render, in queue order.
  std::vector<TExtObject*> QueuedItems() const;
  // ---- end container: walks and children (public) ----

  // ---- container: layout, alignment, scrolling and tabs (public) ----
  // Server-side alignment of the children over the container's effective client rectangle: the
  // platform's own placing (anchors, Align values, margins) on the children of the web form's
  // owner form for a web form's container, else on the container's; each child's SetBounds
  // marks what the end of the request sends.
  virtual void DoAlignControls();
  // The whole effective size: a menu bar takes the theme's menu-bar height off the height.
  plat::TRect GetClientRect() const override;
  virtual int GetEffectiveWidth() const;
  virtual int GetEffectiveHeight() const;
  bool HasMenu() const { return FHasMenu; }
  void SetHasMenu(bool Value) { FHasMenu = Value; }
  // The settings of the browser layout that places the children (owned by the container).
  TZolCustomLayoutAttribs* GetLayoutAttribs() override;
  void SetLayoutAttribs(TZolCustomLayoutAttribs* Value) override;
  // The layout settings as the layout interface offers them: the control's own.
  using TZolControl::GetLayoutConfig;
  TZolCustomLayoutConfig* GetLayoutConfig() override { return TZolControl::GetLayoutConfig(); }
  void SetLayoutConfig(TZolCustomLayoutConfig* Value) override { TZolControl::SetLayoutConfig(Value); }
  bool GetIsMobile() const override { return TZolControl::GetIsMobile(); }
  // The class of the layout attributes: the mobile one on a mobile form.
  virtual plat::TClass GetZolLayoutAttribsClass();
  // The layout sent while the server places the children: none for a plain container.
  virtual String GetDefaultLayout() { return String(); }
  // The layout is written to a form resource when it differs from the default one.
  virtual bool IsLayoutStored();
  virtual bool GetAutoScroll() { return FAutoScroll; }
  // After the first render a change is sent at once.
  virtual void SetAutoScroll(bool Value);
  // Scroll bars in the browser: in the creation configuration while it is open (only when on),
  // "setScrollable" afterwards; nothing on a mobile form or without a main object.
  virtual void SetWebScrollable(bool Value);
  // The scroll range and position a form resource gave.
  virtual int GetScrollWidth() { return FScrollWidth; }
  virtual int GetScrollHeight() { return FScrollHeight; }
  virtual void SetScrollWidth(int Value) { FScrollWidth = Value; }
  virtual void SetScrollHeight(int Value) { FScrollHeight = Value; }
  int GetScrollX() const { return FScrollX; }
  int GetScrollY() const { return FScrollY; }
  // The child order written to a form resource when the layout implies none.
  TZolSortControls GetSortControls() const { return FSortControls; }
  void SetSortControls(TZolSortControls Value) { FSortControls = Value; }
  // Numbers the tab stops of the children and, depth first, of the children's children, from
  // FirstIndex + 1 on in tab order (child order among equal tab orders); appends the numbered
  // controls to List when one is given. Answers the last number given.
  virtual int RenderTabs(int FirstIndex, std::vector<TZolControl*>* List);
  // Numbers Children in tab order from FirstIndex on, and their children after each; the last
  // number given.
  static int RenderChildTabs(std::vector<TZolControl*> Children, int FirstIndex,
                             std::vector<TZolControl*>* List);
  // A size change realigns the children at once.
  void ZolSetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Also on the body element.
  void SetJSCursorDom(const String& Value) override;
  // ---- end container: layout, alignment, scrolling and tabs (public) ----

  // ---- bounds, alignment and layout (container) ----
  // The alignment mode in effect: the parent's (container, form or frame) while
  // ParentAlignmentControl is set and there is a parent, else the container's own.
  virtual TZolAlignmentControl GetAlignmentControl();
  // A mode that differs from the one in effect ends following the parent.
  virtual void SetAlignmentControl(TZolAlignmentControl Value);
  bool GetParentAlignmentControl() const { return FParentAlignmentControl; }
  virtual void SetParentAlignmentControl(bool Value) { FParentAlignmentControl = Value; }
  // The name of the browser layout that places the children.
  String GetLayout() override { return FLayout; }
  // Stored trimmed and lower-cased.
  virtual void SetLayout(const String& Value);
  // Drops a browser object from the items still to be added to the container.
  virtual void RemoveItem(TExtObject* AObject);
  // A child's bounds in the browser change from Old to Final.
  virtual void DoChildBoundsChange(TZolControl*, const plat::TRect& /*Old*/, const plat::TRect& /*Final*/) {}

protected:
  // The container's own container realigns, then its children.
  void PerformAlignTasks() override;
  TZolAlignmentControl FAlignmentControl = zolAlignmentServer;
  bool FParentAlignmentControl = true;
  String FLayout;

public:
  // ---- end bounds, alignment and layout (container) ----

protected:
  bool FForceRenderTabs = false;

  // ---- container: walks and children (protected) ----
  void Destroy() override;
  // A framework component added to a component in web mode tells the session, so that the form
  // runs its load pass again.
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  // Fires OnBeforeComponentsLoadCompleted; once, before the first load walk.
  virtual void BeforeComponentsLoadCompleted();
  void AfterLoadCompleted() override;
  void FinalLoadCompleted() override;
  void BeforeRender() override;
  void BeforeAjaxHandled() override;
  void AfterAjaxHandled() override;
  void FinalAjaxHandled() override;
  bool FBeforeComponentsLoadCompleted = false;
  plat::TComponentRef<plat::TControl> FOwnerControl;
  // The children's browser objects queued during the first render; a queued object that is
  // freed first drops out.
  std::vector<TExtRef<TExtObject>> FItems;
  plat::TNotifyEvent FOnBeforeComponentsLoadCompleted;

private:
  // The component whose owned components the walks visit.
  plat::TComponent* walkRoot();
  // Runs Phase on every owned component of the walk root that takes phases, except web form
  // containers and this container.
  void walkComponents(const std::function<void(IZolCoreNotify*)>& Phase);
  // Sets the session's component-added flag after a walk that started with Count components.
  void noteComponentsAdded(int Count);
  // Gives a frame or a control NewParent; answers it, or null for anything else.
  plat::TComponent* placeChild(plat::TComponent* AControl, TZolContainer* NewParent);

protected:
  // ---- end container: walks and children (protected) ----

  // ---- container: layout, alignment, scrolling and tabs (protected) ----
  // Sends the queued children, then the scrolling, the alignment and the layout configuration.
  void LoadCompleted() override;
  // "ScrollHeight", "ScrollWidth", "ScrollX", "ScrollY", each written when not 0.
  void DefineProperties(plat::TFiler* Filer) override;
  // Children are written in the order their layout implies.
  void GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) override;
  // The children that follow the container's font take it again.
  void FontChanged() override;
  using TZolGUIBaseControl::FontChanged;
  void VCLFontChanged() override;
  bool FAutoScroll = false;
  bool FHasMenu = false;
  int FScrollWidth = 0;
  int FScrollHeight = 0;
  int FScrollX = 0;
  int FScrollY = 0;
  TZolSortControls FSortControls = zolSortNone;

private:
  plat::TAutoFree<TZolCustomLayoutAttribs> FLayoutAttribs; // made on first use

protected:
  // The main object of a container is a browser container.
  plat::TClass JSControlBaseClass() override;
  // ---- end container: layout, alignment, scrolling and tabs (protected) ----
};

// ---- container panels ----

// The plain panel: a browser container that places its children absolutely on a desktop form
// and one below the other on a mobile form.
class TZolCustomContainerPanel : public TZolContainer {
  PLAT_CLASS(TZolCustomContainerPanel, TZolContainer)
public:
  void Create(plat::TComponent* AOwner) override;
  String GetDefaultLayout() override;

protected:
  void ConfigJSClasses() override;
};

// A panel whose content the server can scroll.
class TZolCustomScrollablePanel : public TZolCustomContainerPanel {
  PLAT_CLASS(TZolCustomScrollablePanel, TZolCustomContainerPanel)
public:
  void ScrollTo(int X, int Y);
};

// ---- end container panels ----

// The base of every input field. A field has one or more browser form fields; the values the
// browser posts for them come back through SetRemoteValue.
class TZolFormControl : public TZolControl {
  PLAT_CLASS(TZolFormControl, TZolControl)
public:
  // The browser form fields: one by default, the main object.
  virtual int GetFormControlCount() { return 1; }
  virtual TExtObject* GetFormControl(int Index);
  // The JavaScript name of field Index without its marks: the key of its posted value; empty
  // when the field has no object.
  String GetFormControlJSName(int Index);
  // Whether a posted value may be applied to field Index: not when read-only or disabled.
  virtual bool CanSetRemoteValue(int Index);
  // ---- form control: posted values (public) ----
  // Applies one posted value to field Index. A compound value (character 2, the submit state as
  // up to eight hexadecimal digits, character 2, the state value, character 2, the field value)
  // gives the submit state and state value; the field value goes to DoSetRemoteValue. The
  // browser then learns that the submission arrived ("_rsov_"), also when applying raised.
  // A malformed compound value raises "Invalid Response Format: 2", ": 0" or ": 1"; a state or
  // field value that holds a mark with no meaning there (zolHasReservedMarks) raises
  // kReservedMarkError and is not applied. A compound value that the same browser field posted
  // before and that was applied then (same submit state, same text) is not applied again.
  virtual void SetRemoteValue(int Index, const String& Value);
  // The value of field Index as the browser should hold it; empty here.
  virtual String GetRemoteValue(int Index);
  // Tells the browser that the value of submission SubmitState() of field Index arrived.
  void ResetOriginalValue(int Index);
  // Gives the browser field TargetJS (the main object when null) its confirmed value: Value,
  // when assigned, with the submit state.
  void SetOriginalValue(const plat::Variant& Value, TExtObject* TargetJS = nullptr);
  // True while a posted value is being applied.
  bool RemoteUpdate() const { return FRemoteUpdate; }
  bool SelfUpdating() const { return FSelfUpdating; }
  // The browser's submit counter of the last compound value.
  uint32_t SubmitState() const { return FSubmitState; }
  String GetStateValue() const { return FStateValue; }
  void SetStateValue(const String& Value);
  bool StateChanged() const { return FStateChanged; }
  // ---- end form control: posted values (public) ----
  virtual bool GetReadOnly() { return FReadOnly; }
  virtual void SetReadOnly(bool Value);

  // ---- form control (public) ----
  // The events whose browser listeners go on at load with or without a handler and stay when the
  // handler is cleared.
  enum class TZolPersistentEvent { evKeyDown, evKeyPress, evKeyUp, evEnter, evExit, evEdited, evChanged };
  using enum TZolPersistentEvent;
  using TZolPersistentEvents = plat::TSet<TZolPersistentEvent>;

  void Create(plat::TComponent* AOwner) override;
  // The control's tab objects are its browser form fields.
  int GetTabControlCount() override { return GetFormControlCount(); }
  TExtObject* GetTabControl(int Index) override { return GetFormControl(Index); }
  // The name field Index posts under: its JavaScript name without its marks.
  virtual String GetFormControlWebName(int Index) { return GetFormControlJSName(Index); }
  // A data event always; any other only while the control is visible and enabled.
  bool CanHandleEvent(const String& EventName) override;
  // Focuses the first browser field.
  void WebFocus() override;

  // The control's text as a variant, and back (null gives the empty text).
  virtual plat::Variant GetVarValue();
  virtual void SetVarValue(const plat::Variant& Value);

  virtual String GetLabel() { return FLabel; }
  virtual void SetLabel(const String& Value);
  TZolLabelAlign GetLabelAlign() const { return FLabelAlign; }
  virtual void SetLabelAlign(TZolLabelAlign Value);
  int32_t GetLabelWidth() const { return FLabelWidth; }
  virtual void SetLabelWidth(int32_t Value);
  const String& GetFieldLabelSeparator() const { return FFieldLabelSeparator; }
  void SetFieldLabelSeparator(const String& Value) { FFieldLabelSeparator = Value; }
  // Made on first use, with the control's design font height as its default.
  TZolFont* GetFieldLabelFont();
  void SetFieldLabelFont(TZolFont* Value);
  const String& GetEmptyText() const { return FEmptyText; }
  virtual void SetEmptyText(const String& Value);
  bool GetClearButton() const { return FClearButton; }
  void SetClearButton(bool Value);
  virtual bool SupportsClearButton() { return true; }
  const String& GetFieldCls() const { return FFieldCls; }
  void SetFieldCls(const String& Value) { FFieldCls = Value; }
  const String& GetWebName() const { return FWebName; }
  void SetWebName(const String& Value) { FWebName = Value; }
  int32_t GetCheckChangeDelay() const { return FCheckChangeDelay; }
  void SetCheckChangeDelay(int32_t Value) { FCheckChangeDelay = Value; }
  bool GetSelectOnFocus() const { return FSelectOnFocus; }
  void SetSelectOnFocus(bool Value) { FSelectOnFocus = Value; }
  bool GetAllowTextDrop() const { return FAllowTextDrop; }
  void SetAllowTextDrop(bool Value) { FAllowTextDrop = Value; }
  bool GetIsLineEditor() const { return FIsLineEditor; }
  void SetIsLineEditor(bool Value) { FIsLineEditor = Value; }
  bool GetForceReadonly() const { return FForceReadonly; }
  void SetForceReadonly(bool Value) { FForceReadonly = Value; }
  TZolPersistentEvents GetPersistentEvents() const { return FPersistentEvents; }
  void SetPersistentEvents(TZolPersistentEvents Value) { FPersistentEvents = Value; }
  int32_t EditedState() const { return FEditedState; }
  char32_t LastChar() const { return FLastChar; }
  int32_t LastKey() const { return FLastKey; }
  plat::TShiftState LastShiftState() const { return FLastShiftState; }

  // The events; after the first render a setter switches the browser listener with the handler.
  void SetOnChange(const plat::TNotifyEvent& Value);
  void SetOnEnter(const plat::TNotifyEvent& Value);
  void SetOnExit(const plat::TNotifyEvent& Value);
  void SetOnKeyPress(const plat::TKeyPressEvent& Value);
  void SetOnKeyDown(const plat::TKeyEvent& Value);
  void SetOnKeyUp(const plat::TKeyEvent& Value);
  void SetOnEdited(const plat::TNotifyEvent& Value) { FOnEdited = Value; }
  void SetOnInputClick(const plat::TNotifyEvent& Value) { FOnInputClick = Value; }
  void SetOnChangeValue(const plat::TNotifyEvent& Value) { FOnChangeValue = Value; }
  void SetOnInternalKeyPress(const plat::TKeyPressEvent& Value) { FOnInternalKeyPress = Value; }
  const plat::TNotifyEvent& GetOnChange() const { return FOnChange; }
  const plat::TNotifyEvent& GetOnEnter() const { return FOnEnter; }
  const plat::TNotifyEvent& GetOnExit() const { return FOnExit; }
  const plat::TKeyPressEvent& GetOnKeyPress() const { return FOnKeyPress; }
  const plat::TKeyEvent& GetOnKeyDown() const { return FOnKeyDown; }
  const plat::TKeyEvent& GetOnKeyUp() const { return FOnKeyUp; }

  // The server handlers of the field listeners; none answers the browser.
  virtual void H_JSOnKeyPress(TExtObject* This, const String& EventName, TZolStrings* Params);
  virtual void H_JSOnKeyDown(TExtObject* This, const String& EventName, TZolStrings* Params);
  virtual void H_JSOnKeyUp(TExtObject* This, const String& EventName, TZolStrings* Params);
  virtual void H_JSOnFocus(TExtObject* This, const String& EventName, TZolStrings* Params);
  virtual void H_JSOnBlur(TExtObject* This, const String& EventName, TZolStrings* Params);
  virtual void H_JSOnEdited(TExtObject* This, const String& EventName, TZolStrings* Params);
  virtual void H_JSOnChange(TExtObject* This, const String& EventName, TZolStrings* Params);
  virtual void H_JSOnInputClick(TExtObject* This, const String& EventName, TZolStrings* Params);
  // ---- end form control (public) ----

protected:
  // ---- form control: posted values (protected) ----
  // The subclass's application of a plain posted value.
  virtual void DoSetRemoteValue(int /*Index*/, const String& /*Value*/) {}
  // Whether the field reads event values (text wrapped in character 3, with character 3 between
  // its parts); other fields refuse every mark.
  virtual bool TakesEventValues() const { return false; }
  uint32_t FSubmitState = 0;
  String FStateValue;
  // Per field index, the last compound value applied and the browser field it came from: a
  // request composed before the answer to an earlier one arrived may carry the same submission
  // again, and applying it would undo what the program changed since.
  struct TAppliedValue {
    String FieldName;
    String Value;
  };
  std::vector<TAppliedValue> FAppliedValues;
  bool FStateChanged = false;
  bool FRemoteUpdate = false;
  bool FSelfUpdating = false;
  // ---- end form control: posted values (protected) ----
  bool FReadOnly = false;

  // ---- form control (protected) ----
  void Destroy() override;
  void WebCreate() override;
  // Takes the key, character and shift state of key events before the control's own step.
  bool HandleEventIntercept(TExtObject* Sender, const String& EventName) override;
  // A line editor at the platform's default height takes the theme's default edit height.
  void BeforeLoadCompleted() override;
  void LoadCompleted() override;
  void RenderCompleted() override;
  // The edited mark is cleared in the browser at the second notify pass after the edited event.
  void NotifyAjax() override;
  // A line editor writes no height equal to the theme's default while being created.
  bool SetJSHeight(int Value) override;
  // Only a different text goes on; then, when tracked, the change-of-value event.
  void InternalSetText(const String& Value) override;

  // Stores the label only.
  virtual void InternalSetLabel(const String& Value) { FLabel = Value; }
  // The label font, through the font road: a CSS child on the desktop, an inner element on mobile.
  virtual void ApplyJSLabelFont();
  virtual void SetJSLabel(const String& Value, TExtObject* AControl = nullptr);
  virtual void SetJSLabelAlign(TZolLabelAlign Value, TExtObject* AControl = nullptr);
  virtual void SetJSLabelWidth(int32_t Value);
  virtual void SetJSEmptyText(const String& Value);
  virtual void SetJSReadOnly(bool Value);
  // On a change sends read-only = Value or the forced read-only state.
  virtual void InternalSetReadOnly(bool Value);
  // Add or remove the browser listener of one field event.
  virtual void InternalSetOnKeyPress(bool Add);
  virtual void InternalSetOnKeyDown(bool Add);
  virtual void InternalSetOnKeyUp(bool Add);
  virtual void InternalSetOnEnter(bool Add);
  virtual void InternalSetOnExit(bool Add);
  virtual void InternalSetOnChange(bool Add);
  virtual void InternalSetOnEdited(bool Add);
  virtual void InternalSetOnInputClick(bool Add);
  virtual void SetOnEnterJS(bool Add) { InternalSetOnEnter(Add); }
  virtual void SetOnExitJS(bool Add) { InternalSetOnExit(Add); }
  virtual void DoOnChange();
  virtual void DoOnEnter();
  virtual void DoOnExit();
  virtual void DoOnEdited();
  virtual void DoOnChangeValue();

  bool FInternalReadOnly = false;
  plat::TKeyPressEvent FOnKeyPress;
  plat::TKeyEvent FOnKeyDown;
  plat::TKeyEvent FOnKeyUp;
  plat::TNotifyEvent FOnInputClick;
  String FWebName;
  String FEmptyText;
  String FFieldCls;
  int32_t FCheckChangeDelay = 50;
  plat::TNotifyEvent FOnChangeValue;
  plat::TNotifyEvent FOnChange;
  plat::TNotifyEvent FOnExit;
  plat::TNotifyEvent FOnEdited;
  plat::TNotifyEvent FOnEnter;
  int32_t FEditedState = 0;
  bool FClearButton = false;
  bool FForceReadonly = false;
  TZolPersistentEvents FPersistentEvents;
  int32_t FLabelWidth = 100;
  String FLabel;
  TZolLabelAlign FLabelAlign = laLeft;
  char32_t FLastChar = 0;
  int32_t FLastKey = 0;
  plat::TShiftState FLastShiftState;
  String FFieldLabelSeparator = ":";
  TZolFont* FFieldLabelFont = nullptr; // owned; made on first use
  bool FIsLineEditor = false;
  bool FSelectOnFocus = false;
  bool FAllowTextDrop = false;
  plat::TKeyPressEvent FOnInternalKeyPress;

private:
  // Adds the listener unless the same one is there, or removes it unless Kept.
  void switchFieldListener(bool Add, bool Kept, const char* EventName, plat::TVarArray Params,
                           const TZolJSEvent& Handler);
  bool isPersistent(TZolPersistentEvent E) const { return FPersistentEvents.Contains(E); }
  // The label width the control kind starts with.
  int32_t defaultLabelWidth() const { return GetIsMobile() ? 30 : 100; }

protected:
  // ---- end form control (protected) ----
};

// The link of a web control to its action: a property follows the action while the control
// still shows the action's value.
class TZolControlActionLink : public plat::TControlActionLink {
  PLAT_CLASS(TZolControlActionLink, plat::TControlActionLink)
public:
  TZolControl* ZolClient() const { return FZolClient; }
  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  // Always true; with the application's short cuts in hints, a non-empty hint of an action with
  // a short cut becomes "hint (short cut)".
  virtual bool DoShowHint(String& HintStr);

protected:
  void AssignClient(plat::TObject* AClient) override;
  void SetCaption(const String& Value) override;
  void SetEnabled(bool Value) override;
  void SetHint(const String& Value) override;
  void SetImageIndex(int Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const plat::TNotifyEvent& Value) override;

  TZolControl* FZolClient = nullptr; // not owned: the client owns this link
};

// ---- library list, masks, dragging, resizing and button items ----

// The script and style files the start page loads: entries ("@" for a style sheet, "*" for the
// caller's own file, then the name) in load order, each with its option bits. The global list is
// copied by sessions on their request threads, so every operation takes the list's lock.
class TZolLibraryList {
public:
  struct TEntry {
    String Name;
    uint32_t Options = 0;
  };
  // Adds Name unless it is there already (exact compare): at the top when First, else at the
  // end. Answers whether it was added.
  bool Add(const String& Name, uint32_t Options, bool First);
  int IndexOf(const String& Name) const;
  int Count() const;
  // A copy of the entries, in order.
  std::vector<TEntry> Entries() const;
  // Takes over the entries of Source.
  void Assign(const TZolLibraryList& Source);
  void Clear();

private:
  mutable std::mutex FLock;
  std::vector<TEntry> FEntries;
};

// The library list of the whole program, made on first use.
TZolLibraryList* GlobalJSLibraryList();
// The scripts the framework's own libraries depend on, made on first use.
TZolLibraryList* GlobalJSDependencyList();
// Registers a script or style file for the start page: with the current session's list when a
// session is current, else with the global list. A ".js" or ".css" name that is not Custom loses
// its trailing extension; ".css" always counts as a style sheet.
void ZolAddLibrary(const String& ALibName, bool CSS, bool Custom, TZolLibraryFileOptions FileOptions);
void ZolAddJSLibrary(const String& ALibName, bool Custom, TZolLibraryFileOptions FileOptions);
void ZolAddCSSLibrary(const String& ALibName, bool Custom, TZolLibraryFileOptions FileOptions);
// Registers the framework's own style sheets; at start-up of the component model.
void initializeZolGUIClasses();

// button items

class TZolCustomButtonItem;
class TZolButtonItems;

// The browser object of one button item; it points back to its item while the item lives.
class TJSButtonItem : public TExtComponent {
  PLAT_CLASS(TJSButtonItem, TExtComponent)
public:
  TZolCustomButtonItem* AttachedButton() const { return FAttachedButton; }
  void SetAttachedButton(TZolCustomButtonItem* Value) { FAttachedButton = Value; }

private:
  TZolCustomButtonItem* FAttachedButton = nullptr; // not owned: the item owns this object
};

// The action link of a button item: its client must offer IZolActionable. It keeps caption,
// image index and visibility in step with the action; enabled state, help, hint and the execute
// handler are not linked.
class TZolCustomButtonActionLink : public plat::TActionLink {
  PLAT_CLASS(TZolCustomButtonActionLink, plat::TActionLink)
public:
  IZolActionable* Client() const { return IClient; }

  bool IsCaptionLinked() override;
  bool IsImageIndexLinked() override;
  bool IsVisibleLinked() override;
  bool IsEnabledLinked() override { return false; }
  bool IsHelpContextLinked() override { return false; }
  bool IsHintLinked() override { return false; }
  bool IsOnExecuteLinked() override { return false; }

protected:
  // Raises "IZolActionable needed." for a client without it.
  void AssignClient(plat::TObject* AClient) override;
  void SetCaption(const String& Value) override;
  void SetImageIndex(int Value) override;
  void SetVisible(bool Value) override;
  void SetEnabled(bool) override {}
  void SetHelpContext(int) override {}
  void SetHint(const String&) override {}
  void SetOnExecute(const plat::TNotifyEvent&) override {}

private:
  IZolActionable* IClient = nullptr; // not owned: the item owns the link
};

// One tool button of a button-items collection.
class TZolCustomButtonItem : public TZolInterfacedCollectionItem,
                             public IZolActionable,
                             public IZolMask,
                             public IZolGetUIList {
  PLAT_CLASS(TZolCustomButtonItem, TZolInterfacedCollectionItem)
public:
  // The button id starts as the item's index in Collection.
  void Create(plat::TCollection* Collection) override;
  // The class name, "-" and the button id.
  String GetDisplayName() const override;

  TZolButtonItems* Items() const;

  // IZolActionable
  String GetCaption() override { return FCaption; }
  // Stores the caption; after the owner's first render "setText" on the item's browser object.
  void SetCaption(const String& Value) override;
  int32_t GetImageIndex() override { return FImageIndex; }
  // On a change after the owner's first render, "setIcon" with the image's URL, when the owner
  // offers an image list.
  void SetImageIndex(int32_t Value) override;
  bool GetVisible() override { return FVisible; }
  // After the owner's first render "setHidden" with the negated value.
  void SetVisible(bool Value) override;
  void ClearAttachedMenu() override {}

  // IZolMask: the mask is made on first use, with the collection's owner as its owner.
  TZolMask* GetScreenMask() override;
  void SetScreenMask(TZolMask* Value) override;
  // Whether the mask exists already.
  bool HasScreenMask() const { return FMask != nullptr; }

  // IZolGetUIList: "normal", "back", "round", "action", "forward", "decline", "confirm", "small",
  // "plain", "raised".
  void GetUIList(plat::TStrings* List) override;

  plat::TBasicAction* GetAction() const;
  // Links the item to Value (null unlinks it) and takes over the action's settings once; later
  // changes of the action reach the item through the link while it shows the action's values.
  void SetAction(plat::TBasicAction* Value);
  TZolCustomButtonActionLink* ActionLink() const { return FActionLink; }
  // The image list of the item: the owner's, through zolGetImages with the item's action.
  TZolComponent* GetImages() const;

  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  int32_t ButtonId() const { return FButtonId; }
  void SetButtonId(int32_t Value) { FButtonId = Value; }
  const String& IconCls() const { return FIconCls; }
  void SetIconCls(const String& Value) { FIconCls = Value; }
  const String& UI() const { return FUI; }
  void SetUI(const String& Value) { FUI = Value; }
  bool Separator() const { return FSeparator; }
  void SetSeparator(bool Value) { FSeparator = Value; }
  bool Pressed() const { return FPressed; }
  void SetPressed(bool Value) { FPressed = Value; }
  // The item's browser object; null until the buttons are inserted.
  TJSButtonItem* JSItem() const { return FJSItem.Get(); }

protected:
  void Destroy() override;
  void AssignTo(plat::TPersistent* Dest) override;
  // Takes over caption, image index and visibility of a custom action; with CheckDefaults only
  // those the item still has at their defaults.
  virtual void ActionChange(plat::TObject* Sender, bool CheckDefaults);

private:
  friend class TZolButtonItems;
  // The owner's JavaScript operations once it rendered and the item's browser object exists;
  // null otherwise.
  IZolJSInterface* renderedOwner() const;
  void setJSItem(TJSButtonItem* Value);

  TZolCustomButtonActionLink* FActionLink = nullptr; // owned
  int32_t FImageIndex = -1;
  String FUI;
  String FIconCls;
  String FCaption;
  int32_t FButtonId = 0;
  bool FPressed = false;
  bool FSeparator = false;
  TZolMask* FMask = nullptr; // owned; made on first use
  bool FVisible = true;
  TExtRef<TJSButtonItem> FJSItem; // owned; the session may end it first
  String FHint;
  int32_t FWidth = 0;
};

using TZolButtonClickEvent = plat::TEvent<void(TZolCustomButtonItem* Item)>;

// A row of tool buttons that a container renders into one of its browser objects.
class TZolButtonItems : public plat::TOwnedCollection {
  PLAT_CLASS(TZolButtonItems, plat::TOwnedCollection)
public:
  using plat::TOwnedCollection::Create;
  // Items of class TZolCustomButtonItem.
  virtual void Create(plat::TPersistent* AOwner);

  TZolCustomButtonItem* GetItem(int Index) const;
  void SetItem(int Index, TZolCustomButtonItem* Value);
  TZolCustomButtonItem* Add();
  // The persistent the collection belongs to.
  plat::TPersistent* Owner() const { return GetOwner(); }

  // Creates the browser objects of the items and configures them into ATarget: in its "items"
  // list with AddToItems, else by "add" calls. Images is the image list the items show icons
  // from; a click on a button fires ButtonClick through the browser event AEventName (none
  // when empty). Raises before writing anything when no owner up the chain offers the
  // JavaScript operations and the helper's contract.
  void InsertButtons(TExtObject* ATarget, TZolComponent* AImages, const String& AEventName, bool AddToItems);
  // The click of a button of this collection, named by the parameter "th".
  void H_OnButtonClick(TExtObject* This, const String& EventName, TZolStrings* Params);

  const TZolButtonClickEvent& ButtonClick() const { return FButtonClick; }
  void SetButtonClick(const TZolButtonClickEvent& Value) { FButtonClick = Value; }
  bool NativeObjects() const { return FNativeObjects; }
  void SetNativeObjects(bool Value) { FNativeObjects = Value; }
  // Set by InsertButtons when an item has an action.
  bool HasAction() const { return FHasAction; }
  int32_t ItemWeight() const { return FItemWeight; }
  void SetItemWeight(int32_t Value) { FItemWeight = Value; }
  // A CSS class put in front of every image-list icon class.
  const String& IconClsEx() const { return FIconClsEx; }
  void SetIconClsEx(const String& Value) { FIconClsEx = Value; }

private:
  TZolButtonClickEvent FButtonClick;
  bool FNativeObjects = false;
  bool FHasAction = false;
  int32_t FItemWeight = 0;
  String FIconClsEx;
};
// ---- end library list, masks, dragging, resizing and button items ----

} // namespace zol
