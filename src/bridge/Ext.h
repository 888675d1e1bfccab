#pragma once
// Proxies of four classes of the browser library, all made after one pattern: a configuration
// option is a property whose setter writes the option into the open literal (or, for some, a
// method call once the object exists), and a method of the browser class is a proxy method that
// writes the call. The component model drives controls and containers through them.
#include "bridge/ExtWend.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace zol {

class TExtComponent;
class TExtContainer;

enum class TExtComponentRegion { rgCenter, rgNorth, rgEast, rgSouth, rgWest };
using enum TExtComponentRegion;

enum class TExtContainerLayout {
  lyAuto,
  lyAbsolute,
  lyAccordion,
  lyAnchor,
  lyBorder,
  lyCard,
  lyColumn,
  lyFit,
  lyForm,
  lyHbox,
  lyMenu,
  lyTable,
  lyToolbar,
  lyVbox,
};
using enum TExtContainerLayout;

enum class TExtAbstractComponentXtype {
  xtBox,
  xtButton,
  xtButtonGroup,
  xtColorPalette,
  xtComponent,
  xtContainer,
  xtCycle,
  xtDataView,
  xtDatePicker,
  xtEditor,
  xtEditorGrid,
  xtFlash,
  xtGrid,
  xtListView,
  xtPaging,
  xtPanel,
  xtProgress,
  xtPropertyGrid,
  xtSlider,
  xtSpacer,
  xtSplitButton,
  xtStatusBar,
  xtTabPanel,
  xtTreePanel,
  xtViewPort,
  xtWindow,
  xtToolbar,
  xtTBButton,
  xtTBFill,
  xtTBItem,
  xtTBSeparator,
  xtTBSpacer,
  xtTBSplit,
  xtTBText,
  xtMenu,
  xtColorMenu,
  xtDateMenu,
  xtMenuBaseItem,
  xtMenuCheckItem,
  xtMenuItem,
  xtMenuSeparator,
  xtMenuTextItem,
  xtForm,
  xtCheckBox,
  xtCheckBoxGroup,
  xtCombo,
  xtDateField,
  xtDisplayField,
  xtField,
  xtFieldSet,
  xtHidden,
  xtHTMLEditor,
  xtLabel,
  xtNumberField,
  xtRadio,
  xtRadioGroup,
  xtTextArea,
  xtTextField,
  xtTimeField,
  xtTrigger,
  xtChart,
  xtBarChart,
  xtCartesianChart,
  xtColumnChart,
  xtLineChart,
  xtPieChart,
};
using enum TExtAbstractComponentXtype;

// The browser texts of the enumerations: the identifier without its lower-case prefix, lower-cased.
String EnumToJSString(TExtComponentRegion Value);
String EnumToJSString(TExtContainerLayout Value);
String EnumToJSString(TExtAbstractComponentXtype Value);

namespace detail {

// A proxy property's field: a reference to the proxy it holds, or a sub-object that stands for
// the attribute of the same name on the owner's browser object (its listeners, its items ...)
// and is made when the property is first read. Most controls never read most of them; a
// deferred array keeps the name number it was given when its owner was made, so the names of
// everything made later stay as they were.
template <class T> class TExtSubObject {
public:
  TExtSubObject& operator=(T* Value) {
    FRef = Value;
    FDeferred = kNone;
    return *this;
  }
  // An object proxy named after the owner and the attribute.
  void DeferInternal() { FDeferred = kInternal; }
  // An array proxy with the name number Number.
  void DeferArray(uint32_t Number) {
    FDeferred = kArray;
    FNumber = Number;
  }
  // What is held; a deferred sub-object stays unmade.
  T* Made() const { return FRef.Get(); }
  T* Read(const TExtObject* Owner, const char* Attribute) const {
    if (FDeferred != kNone)
      make(const_cast<TExtObject*>(Owner), Attribute);
    return FRef.Get();
  }

private:
  enum : uint8_t { kNone, kInternal, kArray };
  void make(TExtObject* Owner, const char* Attribute) const {
    if constexpr (std::is_base_of_v<TExtObjectList, T>) {
      if (FDeferred == kArray)
        FRef = NewExt<T>(&TExtObjectList::CreateNumbered, Owner, String(Attribute), FNumber);
    } else {
      if (FDeferred == kInternal)
        FRef = NewExt<T>(&TExtObject::CreateInternal, Owner, String(Attribute));
    }
    FDeferred = kNone;
  }

  mutable TExtRef<T> FRef;
  mutable uint32_t FNumber = 0;
  mutable uint8_t FDeferred = kNone;
};

// A text property's field: most options of a proxy are never set, so an unset one costs a
// pointer instead of a string.
class TExtText {
public:
  TExtText& operator=(const String& Value) {
    if (Value.empty())
      FText.reset();
    else if (FText)
      *FText = Value;
    else
      FText = std::make_unique<String>(Value);
    return *this;
  }
  const String& Get() const {
    static const String empty;
    return FText ? *FText : empty;
  }

private:
  std::unique_ptr<String> FText;
};

// How a property of type T is kept and read: values as they are, proxies as references that read
// null once the proxy is gone.
template <class T> struct ExtProperty {
  using Field = T;
  using Param = const T&;
  static const T& Read(const T& F, const TExtObject*, const char*) { return F; }
};
template <> struct ExtProperty<String> {
  using Field = TExtText;
  using Param = const String&;
  static const String& Read(const TExtText& F, const TExtObject*, const char*) { return F.Get(); }
};
template <class T> struct ExtProperty<T*> {
  using Field = TExtSubObject<T>;
  using Param = T*;
  static T* Read(const Field& F, const TExtObject* Owner, const char* Attribute) {
    return F.Read(Owner, Attribute);
  }
};

} // namespace detail

// The property tables: name, type, how the setter writes, client name, and for the kinds that
// need it the method called once the literal has closed or the option name on a mobile page.
// Kinds: Option (into the literal), OptionOrCall (the option while the literal is open, the
// method afterwards), OptionFunction (a function value), Enum (the value's text as a string),
// Assignment (a statement that sets the member), Position (the option, or its mobile name).
#define ZOL_EXT_UTIL_OBSERVABLE_PROPERTIES(P) P(Listeners, TExtObject*, Option, "listeners", )

#define ZOL_EXT_ABSTRACT_COMPONENT_PROPERTIES(P)                                                             \
  P(AllowDomMove, bool, Option, "allowDomMove", )                                                            \
  P(ApplyTo, String, Option, "applyTo", )                                                                    \
  P(AutoEl, String, Option, "autoEl", )                                                                      \
  P(AutoShow, bool, Option, "autoShow", )                                                                    \
  P(BubbleEvents, TExtObjectList*, Option, "bubbleEvents", )                                                 \
  P(ClearCls, String, Option, "clearCls", )                                                                  \
  P(Cls, String, Option, "cls", )                                                                            \
  P(ContentEl, String, Option, "contentEl", )                                                                \
  P(CtCls, String, Option, "ctCls", )                                                                        \
  P(Data, String, Option, "data", )                                                                          \
  P(Disabled, bool, OptionOrCall, "disabled", SetDisabled)                                                   \
  P(DisabledClass, String, Option, "disabledClass", )                                                        \
  P(FieldLabel, String, Option, "fieldLabel", )                                                              \
  P(Hidden, bool, Option, "hidden", )                                                                        \
  P(HideLabel, bool, Option, "hideLabel", )                                                                  \
  P(HideMode, String, Option, "hideMode", )                                                                  \
  P(HideParent, bool, Option, "hideParent", )                                                                \
  P(Html, String, Option, "html", )                                                                          \
  P(HtmlObject, TExtObject*, Option, "html", )                                                               \
  P(Id, String, Option, "id", )                                                                              \
  P(ItemCls, String, Option, "itemCls", )                                                                    \
  P(ItemId, String, Option, "itemId", )                                                                      \
  P(LabelSeparator, String, Option, "labelSeparator", )                                                      \
  P(LabelStyle, String, Option, "labelStyle", )                                                              \
  P(OverCls, String, Option, "overCls", )                                                                    \
  P(Plugins, TExtObject*, Option, "plugins", )                                                               \
  P(PluginsArray, TExtObjectList*, Option, "plugins", )                                                      \
  P(Ptype, String, Option, "ptype", )                                                                        \
  P(Ref, String, Option, "ref", )                                                                            \
  P(RenderTo, String, Option, "renderTo", )                                                                  \
  P(StateEvents, TExtObjectList*, Option, "stateEvents", )                                                   \
  P(StateId, String, Option, "stateId", )                                                                    \
  P(Stateful, bool, Option, "stateful", )                                                                    \
  P(Style, String, Option, "style", )                                                                        \
  P(Tpl, String, Option, "tpl", )                                                                            \
  P(TplWriteMode, String, Option, "tplWriteMode", )                                                          \
  P(Xtype, TExtAbstractComponentXtype, Enum, "xtype", )                                                      \
  P(Disabled_, bool, Assignment, "disabled", )                                                               \
  P(El, String, Option, "el", )                                                                              \
  P(Hidden_, bool, Assignment, "hidden", )                                                                   \
  P(InitialConfig, TExtObject*, Assignment, "initialConfig", )                                               \
  P(OwnerCt, TExtContainer*, Assignment, "ownerCt", )                                                        \
  P(RefOwner, TExtContainer*, Assignment, "refOwner", )                                                      \
  P(Rendered, bool, Assignment, "rendered", )                                                                \
  P(Split, bool, Option, "split", )                                                                          \
  P(CollapseMode, String, Option, "collapseMode", )                                                          \
  P(MinWidth, int, Option, "minWidth", )                                                                     \
  P(MaxWidth, int, Option, "maxWidth", )                                                                     \
  P(MinSize, int, Option, "minSize", )                                                                       \
  P(MaxSize, int, Option, "maxSize", )                                                                       \
  P(Cmargins, String, Option, "cmargins", )                                                                  \
  P(Closable, bool, Option, "closable", )                                                                    \
  P(Anchor, String, Option, "anchor", )                                                                      \
  P(StyleExtObject, TExtObject*, Option, "style", )

#define ZOL_EXT_COMPONENT_PROPERTIES(P)                                                                      \
  P(Anchor, String, Option, "anchor", )                                                                      \
  P(AutoHeight, bool, Option, "autoHeight", )                                                                \
  P(AutoScroll, bool, OptionOrCall, "autoScroll", SetAutoScroll)                                             \
  P(AutoWidth, bool, Option, "autoWidth", )                                                                  \
  P(BoxMaxHeight, int, Option, "boxMaxHeight", )                                                             \
  P(BoxMaxWidth, int, Option, "boxMaxWidth", )                                                               \
  P(BoxMinHeight, int, Option, "boxMinHeight", )                                                             \
  P(BoxMinWidth, int, Option, "boxMinWidth", )                                                               \
  P(Flex, int, Option, "flex", )                                                                             \
  P(Height, int, OptionOrCall, "height", SetHeight)                                                          \
  P(Margins, String, Option, "margins", )                                                                    \
  P(PageX, int, Option, "pageX", )                                                                           \
  P(PageY, int, Option, "pageY", )                                                                           \
  P(Region, TExtComponentRegion, Enum, "region", )                                                           \
  P(TabTip, String, Option, "tabTip", )                                                                      \
  P(Width, int, OptionOrCall, "width", SetWidth)                                                             \
  P(X, int, Position, "x", "left")                                                                           \
  P(Y, int, Position, "y", "top")

#define ZOL_EXT_CONTAINER_PROPERTIES(P)                                                                      \
  P(ActiveItem, String, Option, "activeItem", )                                                              \
  P(ActiveItemNumber, int, Option, "activeItem", )                                                           \
  P(AutoDestroy, bool, Option, "autoDestroy", )                                                              \
  P(BubbleEvents, TExtObjectList*, Option, "bubbleEvents", )                                                 \
  P(BufferResize, bool, Option, "bufferResize", )                                                            \
  P(BufferResizeNumber, int, Option, "bufferResize", )                                                       \
  P(DefaultType, TExtAbstractComponentXtype, Enum, "defaultType", )                                          \
  P(Defaults, TExtObject*, Option, "defaults", )                                                             \
  P(DefaultsFunction, TExtFunction*, OptionFunction, "defaults", )                                           \
  P(ForceLayout, bool, Option, "forceLayout", )                                                              \
  P(HideBorders, bool, Option, "hideBorders", )                                                              \
  P(Items, TExtObjectList*, Option, "items", )                                                               \
  P(ItemsArray, TExtObjectList*, Option, "items", )                                                          \
  P(Layout, TExtContainerLayout, Enum, "layout", )                                                           \
  P(LayoutObject, TExtObject*, Option, "layout", )                                                           \
  P(LayoutConfig, TExtObject*, Option, "layoutConfig", )                                                     \
  P(MonitorResize, bool, Option, "monitorResize", )                                                          \
  P(ResizeEvent, String, Option, "resizeEvent", )                                                            \
  P(Items_, TExtObjectList*, Assignment, "items", )                                                          \
  P(Colspan, int, Option, "colspan", )                                                                       \
  P(Rowspan, int, Option, "rowspan", )                                                                       \
  P(LayoutString, String, Option, "layout", )                                                                \
  P(ColumnWidth, double, Option, "columnWidth", )

// The methods without parameters: name and client method.
#define ZOL_EXT_UTIL_OBSERVABLE_CALLS(M)                                                                     \
  M(PurgeListeners, "purgeListeners")                                                                        \
  M(ResumeEvents, "resumeEvents")

#define ZOL_EXT_ABSTRACT_COMPONENT_CALLS(M)                                                                  \
  M(Disable, "disable")                                                                                      \
  M(Enable, "enable")                                                                                        \
  M(GetBubbleTarget, "getBubbleTarget")                                                                      \
  M(GetEl, "getEl")                                                                                          \
  M(GetId, "getId")                                                                                          \
  M(GetItemId, "getItemId")                                                                                  \
  M(GetXType, "getXType")                                                                                    \
  M(GetXTypes, "getXTypes")                                                                                  \
  M(Hide, "hide")                                                                                            \
  M(Show, "show")                                                                                            \
  M(IsVisible, "isVisible")                                                                                  \
  M(NextSibling, "nextSibling")                                                                              \
  M(PreviousSibling, "previousSibling")

#define ZOL_EXT_COMPONENT_CALLS(M)                                                                           \
  M(GetHeight, "getHeight")                                                                                  \
  M(GetOuterSize, "getOuterSize")                                                                            \
  M(GetResizeEl, "getResizeEl")                                                                              \
  M(GetSize, "getSize")                                                                                      \
  M(GetWidth, "getWidth")                                                                                    \
  M(SyncSize, "syncSize")

#define ZOL_EXT_CONTAINER_CALLS(M)                                                                           \
  M(GetLayout, "getLayout")                                                                                  \
  M(GetLayoutTarget, "getLayoutTarget")

#define ZOL_EXT_DECLARE_CALL(Name, Client) TExtFunction* Name();

// One property: the getter Name(), the setter SetFName() and the field FName.
#define ZOL_EXT_DECLARE_PROPERTY(Name, Type, Kind, Client, Extra)                                            \
public:                                                                                                      \
  decltype(auto) Name() const {                                                                              \
    return ::zol::detail::ExtProperty<Type>::Read(F##Name, this, Client);                                    \
  }                                                                                                          \
  void SetF##Name(::zol::detail::ExtProperty<Type>::Param Value);                                            \
                                                                                                             \
protected:                                                                                                   \
  ::zol::detail::ExtProperty<Type>::Field F##Name{};

// Ext.util.Observable: the base of the wrappers; it holds the writers that the setters and
// methods of all four share.
class TExtUtilObservable : public TExtFunction {
  PLAT_CLASS(TExtUtilObservable, TExtFunction)
public:
  void InitDefaults() override;
  // Writes the creation statement, then makes the sub-objects.
  void Create() override;
  String JSClassName() const override { return "Ext.util.Observable"; }

  TExtFunction* AddEvents(TExtObject* O, const String& Optional);
  TExtFunction* AddEvents(const String& O, const String& Optional);
  TExtFunction* AddListener(const String& EventName, TExtFunction* Handler, TExtObject* Scope,
                            TExtObject* Options);
  TExtFunction* EnableBubble(const String& Events);
  TExtFunction* EnableBubble(TExtObjectList* Events);
  TExtFunction* FireEvent(const String& EventName, TExtObjectList* Args);
  TExtFunction* HasListener(const String& EventName);
  TExtFunction* On(const String& EventName, TExtFunction* Handler, TExtObject* Scope, TExtObject* Options);
  TExtFunction* RelayEvents(TExtObject* O, TExtObjectList* Events);
  TExtFunction* RemoveListener(const String& EventName, TExtFunction* Handler, TExtObject* Scope);
  TExtFunction* SuspendEvents(bool QueueSuspended);
  TExtFunction* Un(const String& EventName, TExtFunction* Handler, TExtObject* Scope);

  ZOL_EXT_UTIL_OBSERVABLE_CALLS(ZOL_EXT_DECLARE_CALL)
  ZOL_EXT_UTIL_OBSERVABLE_PROPERTIES(ZOL_EXT_DECLARE_PROPERTY)

protected:
  void Destroy() override;

  // The call Name.Method(arguments); with the class whose method writes it, so that a call of
  // another class's method on what the previous call returned is chained onto it.
  TExtFunction* call(plat::TClass Class, const char* Method, plat::TVarArray Args = {},
                     TExtObjectList* Array = nullptr);
  void writeOption(const char* Client, const plat::TVarRec& Value);
  // An object handed over as a value: its new holder frees it, not the session.
  void writeOption(const char* Client, TExtObject* Value);
  void writeFunctionOption(const char* Client, TExtFunction* Value);
  template <class E> void writeEnumOption(const char* Client, E Value) {
    JSCode(String(Client) + ":\"" + EnumToJSString(Value) + "\"");
  }
  void writeAssignment(const char* Client, const plat::TVarRec& Value);
  void writeAssignment(const char* Client, TExtObject* Value);

  // Sub-objects made when their property is first read.
  template <class T> void deferInternal(detail::TExtSubObject<T>& Field) { Field.DeferInternal(); }
  void deferArray(detail::TExtSubObject<TExtObjectList>& Field);
  // Releases what a field refers to, without writing its destruction.
  template <class T> static void release(const detail::TExtSubObject<T>& Field) {
    if (T* obj = Field.Made())
      obj->Free(false);
  }
};

// Ext.AbstractComponent.
class TExtAbstractComponent : public TExtUtilObservable {
  PLAT_CLASS(TExtAbstractComponent, TExtUtilObservable)
public:
  void InitDefaults() override;
  TExtObject* DestroyJS() override;
  String JSClassName() const override { return "Ext.AbstractComponent"; }

  TExtFunction* ApplyToMarkup(const String& El);
  TExtFunction* ApplyToMarkup(THTMLElement* El);
  TExtFunction* Bubble(TExtFunction* Fn, TExtObject* Scope, TExtObjectList* Args);
  TExtFunction* CloneConfig(TExtObject* Overrides);
  TExtFunction* FindParentBy(TExtFunction* Fn);
  TExtFunction* FindParentByType(const String& Xtype, bool Shallow);
  TExtFunction* FindParentByType(TExtComponent* Xtype, bool Shallow);
  TExtFunction* Focus(bool SelectText, bool Delay);
  TExtFunction* Focus(bool SelectText, int Delay);
  TExtFunction* IsXType(const String& Xtype, bool Shallow);
  TExtFunction* IsXType(TExtComponent* Xtype, bool Shallow);
  // An observable item is an object here as well.
  TExtFunction* Mon(TExtObject* Item, TExtObject* Ename, TExtFunction* Fn, TExtObject* Scope,
                    TExtObject* Opt);
  TExtFunction* Mon(TExtObject* Item, const String& Ename, TExtFunction* Fn, TExtObject* Scope,
                    TExtObject* Opt);
  TExtFunction* Mun(TExtObject* Item, TExtObject* Ename, TExtFunction* Fn, TExtObject* Scope);
  TExtFunction* Mun(TExtObject* Item, const String& Ename, TExtFunction* Fn, TExtObject* Scope);
  TExtFunction* RemoveClass(const String& Cls);
  // A DOM element is an object here as well.
  TExtFunction* Render(TExtObject* Container, const String& Position);
  TExtFunction* Render(TExtObject* Container, int Position);
  TExtFunction* Render(const String& Container, const String& Position);
  TExtFunction* Render(const String& Container, int Position);
  TExtFunction* SetDisabled(bool Disabled);
  TExtFunction* SetVisible(bool Visible);
  TExtFunction* Update(const String& HtmlOrData, bool LoadScripts, TExtFunction* Callback);

  ZOL_EXT_ABSTRACT_COMPONENT_CALLS(ZOL_EXT_DECLARE_CALL)
  ZOL_EXT_ABSTRACT_COMPONENT_PROPERTIES(ZOL_EXT_DECLARE_PROPERTY)

protected:
  void Destroy() override;
};

// Ext.Component: the browser object of a control.
class TExtComponent : public TExtAbstractComponent {
  PLAT_CLASS(TExtComponent, TExtAbstractComponent)
public:
  String JSClassName() const override { return "Ext.Component"; }

  TExtFunction* GetBox(bool Local);
  TExtFunction* GetPosition(bool Local);
  TExtFunction* SetAutoScroll(bool Scroll);
  TExtFunction* SetHeight(int Height);
  TExtFunction* SetWidth(int Width);
  TExtFunction* SetPagePosition(int X, int Y);
  // On a mobile page the browser class has no setPosition: setLeft and setTop instead.
  TExtFunction* SetPosition(int Left, int Top);
  TExtFunction* SetSize(const String& Width, const String& Height);
  TExtFunction* UpdateBox(TExtObject* Box);

  ZOL_EXT_COMPONENT_CALLS(ZOL_EXT_DECLARE_CALL)
  ZOL_EXT_COMPONENT_PROPERTIES(ZOL_EXT_DECLARE_PROPERTY)
};

// Ext.container.Container: the browser object of a control that holds others.
class TExtContainer : public TExtComponent {
  PLAT_CLASS(TExtContainer, TExtComponent)
public:
  void InitDefaults() override;
  String JSClassName() const override { return "Ext.container.Container"; }

  TExtFunction* Add(TExtObject* Component);
  TExtFunction* Add(TExtObjectList* Component);
  TExtFunction* Cascade(TExtFunction* Fn, TExtObject* Scope, TExtObjectList* Args);
  TExtFunction* DoLayout(bool Shallow, bool Force);
  TExtFunction* Find(const String& Prop, const String& Value);
  TExtFunction* FindBy(TExtFunction* Fn, TExtObject* Scope);
  TExtFunction* FindById(const String& Id);
  TExtFunction* FindByType(const String& Xtype, bool Shallow);
  TExtFunction* Get(const String& Key);
  TExtFunction* Get(int Key);
  TExtFunction* GetComponent(const String& Comp);
  TExtFunction* GetComponent(int Comp);
  TExtFunction* Insert(int Index, TExtComponent* Component);
  TExtFunction* Remove(TExtComponent* Component, bool AutoDestroy);
  TExtFunction* Remove(const String& Component, bool AutoDestroy);
  TExtFunction* RemoveAll(bool AutoDestroy);

  ZOL_EXT_CONTAINER_CALLS(ZOL_EXT_DECLARE_CALL)
  ZOL_EXT_CONTAINER_PROPERTIES(ZOL_EXT_DECLARE_PROPERTY)

protected:
  void Destroy() override;
};

} // namespace zol
