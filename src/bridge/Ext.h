#pragma once
// Proxies of four classes of the browser library, all made after one pattern: a configuration
// option is a property whose setter writes the option into the open literal (or, for some, a
// method call once the object exists), and a method of the browser class is a proxy method that
// writes the call. The component model drives controls and containers through them.
#include "bridge/ExtWend.h"

#include <bit>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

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

// The options set on one proxy, sorted by option number. A proxy has about a hundred options and
// sets a handful, so one never set costs nothing and reads its default.
class TExtOptions {
public:
  TExtOptions() = default;
  TExtOptions(const TExtOptions&) = delete;
  TExtOptions& operator=(const TExtOptions&) = delete;

  // A flag, number or enumeration as its bits; null when unset.
  const int64_t* Bits(uint16_t Id) const;
  void SetBits(uint16_t Id, int64_t Value);
  // A text; null when unset.
  const String* Text(uint16_t Id) const;
  void SetText(uint16_t Id, const String& Value);
  // A proxy reference; null when unset. A set one reads null once set to null or its proxy is gone.
  const TExtRef<TExtObject>* Ref(uint16_t Id) const;
  void SetRef(uint16_t Id, TExtObject* Value);
  // Unsets the option.
  void Erase(uint16_t Id);

private:
  struct Slot {
    enum : uint8_t { kBits, kText, kRef };
    Slot(uint16_t AId, uint8_t AKind);
    Slot(Slot&& Other) noexcept;
    Slot& operator=(Slot&& Other) noexcept;
    ~Slot();

    uint16_t Id;
    uint8_t Kind;
    union {
      int64_t Bits;
      String* Text; // owned
      TExtRef<TExtObject> Ref;
    };

  private:
    void take(Slot& Other) noexcept;
    void clear() noexcept;
  };

  const Slot* find(uint16_t Id) const;
  // The slot of Id made to hold Kind, inserted where it sorts when missing.
  Slot& place(uint16_t Id, uint8_t Kind);

  std::vector<Slot> FSlots;
};

// The types a setter takes and a getter gives: values by reference and copy, texts by reference,
// proxies as pointers.
template <class T> struct ExtProperty {
  using Param = const T&;
  using Result = T;
};
template <> struct ExtProperty<String> {
  using Param = const String&;
  using Result = const String&;
};
template <class T> struct ExtProperty<T*> {
  using Param = T*;
  using Result = T*;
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

// One property: the getter Name() and the setter SetFName(); its value is kept under the option
// number kOptionName.
#define ZOL_EXT_DECLARE_PROPERTY(Name, Type, Kind, Client, Extra)                                            \
public:                                                                                                      \
  decltype(auto) Name() const { return readOption<Type>(kOption##Name, Client); }                            \
  void SetF##Name(::zol::detail::ExtProperty<Type>::Param Value);

// The option numbers of a class, following its base's.
#define ZOL_EXT_OPTION_NUMBER(Name, Type, Kind, Client, Extra) kOption##Name,
#define ZOL_EXT_DECLARE_OPTION_NUMBERS(Table, Before)                                                        \
public:                                                                                                      \
  enum { kOptionsBefore = (Before), Table(ZOL_EXT_OPTION_NUMBER) kOptionsEnd };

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
  ZOL_EXT_DECLARE_OPTION_NUMBERS(ZOL_EXT_UTIL_OBSERVABLE_PROPERTIES, -1)
  ZOL_EXT_UTIL_OBSERVABLE_PROPERTIES(ZOL_EXT_DECLARE_PROPERTY)

  // A sub-object: the proxy of a property that stands for the attribute of the same name on the
  // owner's browser object (its listeners, its items ...), made when the property is first read.
  // An array takes the name number drawn for it when its owner was made (Array: its place among
  // the owner's arrays), so everything made later is named as before; an object (Array -1) is
  // named after the owner and the attribute.
  struct TSubObject {
    uint16_t Id;
    int8_t Array;
  };
  // An option whose default is not false, zero or empty.
  struct TOptionDefault {
    uint16_t Id;
    int64_t Bits;
    const char* Text;
  };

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

  // The options once the class's InitDefaults has run: the sub-objects are made on first read,
  // the defaults read as set; options set before are unset.
  void initOptions(std::span<const TSubObject> SubObjects, std::span<const TOptionDefault> Defaults = {});
  // Releases the sub-objects held, made or set, without writing their destruction.
  void releaseSubObjects(std::span<const TSubObject> SubObjects);

  template <class T> typename detail::ExtProperty<T>::Result readOption(uint16_t Id, const char* Attribute) const {
    if constexpr (std::is_same_v<T, String>) {
      const String* text = FOptions.Text(Id);
      return text ? *text : defaultText(Id);
    } else if constexpr (std::is_pointer_v<T>) {
      return subObject<std::remove_pointer_t<T>>(Id, Attribute);
    } else {
      const int64_t* bits = FOptions.Bits(Id);
      return fromBits<T>(bits ? *bits : defaultBits(Id));
    }
  }
  // A value equal to the default is kept as unset; a proxy reference is always kept.
  template <class T> void storeOption(uint16_t Id, typename detail::ExtProperty<T>::Param Value) {
    if constexpr (std::is_same_v<T, String>) {
      if (Value == defaultText(Id))
        FOptions.Erase(Id);
      else
        FOptions.SetText(Id, Value);
    } else if constexpr (std::is_pointer_v<T>) {
      FOptions.SetRef(Id, Value);
    } else {
      const int64_t bits = toBits(Value);
      if (bits == defaultBits(Id))
        FOptions.Erase(Id);
      else
        FOptions.SetBits(Id, bits);
    }
  }

private:
  enum class TDeferral : uint8_t { None, Internal, Array };
  // How the sub-object Id is made on first read; Number is an array's name number.
  TDeferral deferral(uint16_t Id, uint32_t& Number) const;
  int64_t defaultBits(uint16_t Id) const;
  const String& defaultText(uint16_t Id) const;

  template <class T> static int64_t toBits(T Value) {
    if constexpr (std::is_same_v<T, double>)
      return std::bit_cast<int64_t>(Value);
    else
      return int64_t(Value);
  }
  template <class T> static T fromBits(int64_t Bits) {
    if constexpr (std::is_same_v<T, double>)
      return std::bit_cast<double>(Bits);
    else if constexpr (std::is_same_v<T, bool>)
      return Bits != 0;
    else
      return T(Bits);
  }

  template <class T> T* subObject(uint16_t Id, const char* Attribute) const {
    if (const TExtRef<TExtObject>* ref = FOptions.Ref(Id))
      return static_cast<T*>(ref->Get());
    uint32_t number = 0;
    const TDeferral how = deferral(Id, number);
    if (how == TDeferral::None)
      return nullptr;
    auto* self = const_cast<TExtUtilObservable*>(this);
    T* made = nullptr;
    if constexpr (std::is_base_of_v<TExtObjectList, T>) {
      if (how == TDeferral::Array)
        made = NewExt<T>(&TExtObjectList::CreateNumbered, self, String(Attribute), number);
    } else {
      if (how == TDeferral::Internal)
        made = NewExt<T>(&TExtObject::CreateInternal, self, String(Attribute));
    }
    FOptions.SetRef(Id, made);
    return made;
  }

  mutable detail::TExtOptions FOptions; // sub-objects join it when first read
  uint32_t FArrayBase = 0;              // the name number of the first array sub-object
  bool FDefaults = false;               // InitDefaults has run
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
  ZOL_EXT_DECLARE_OPTION_NUMBERS(ZOL_EXT_ABSTRACT_COMPONENT_PROPERTIES, inherited::kOptionsEnd - 1)
  ZOL_EXT_ABSTRACT_COMPONENT_PROPERTIES(ZOL_EXT_DECLARE_PROPERTY)

  // The hidden mark is set from outside without writing anything (see the containers), so it
  // stays a field of its own.
  bool Hidden() const { return FHidden; }
  void SetFHidden(bool Value);

protected:
  void Destroy() override;

  bool FHidden = false;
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
  ZOL_EXT_DECLARE_OPTION_NUMBERS(ZOL_EXT_COMPONENT_PROPERTIES, inherited::kOptionsEnd - 1)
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
  ZOL_EXT_DECLARE_OPTION_NUMBERS(ZOL_EXT_CONTAINER_PROPERTIES, inherited::kOptionsEnd - 1)
  ZOL_EXT_CONTAINER_PROPERTIES(ZOL_EXT_DECLARE_PROPERTY)

protected:
  void Destroy() override;
};

} // namespace zol
