/*
 * Tests the Ext wrapper classes through the bridge fixture. Each test makes wrappers in the bound
 * session, drives their setters, methods or release, and compares the text written to the response
 * with the JavaScript it expects. Every text taken is also queued for node's compile check. The
 * ExtWrappers fixture makes wrappers through TExtObject::Create and writes expectations with "#"
 * standing for a wrapper's cleaned name, so they hold whatever sequence numbers were drawn.
 * Request order matters: setters used in the creating request fill the config literal, while after
 * NextRequest they become method calls or raise. The larger tests build option tables from the
 * property macros and end a second session full of proxies that refer to each other.
 */
#include "BridgeTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace zol;
using namespace zoltest;

namespace {

class ExtWrappers : public BridgeTest {
protected:
  // Each wrapper made this way draws its name and its sub-objects' names from the session's
  // Sequence.
  template <class T> T* New() { return NewExt<T>(&TExtObject::Create); }
  // The text with "#" standing for the cleaned name of Obj.
  static String Named(const String& Text, TExtObject* Obj) {
    // Every "#" is replaced, not just the first, because the statements name the wrapper several
    // times.
    return plat::StringReplace(Text, "#", CleanName(Obj), {plat::TReplaceFlag::rfReplaceAll});
  }
  static String CleanName(TExtObject* Obj) {
    String name = Obj->JSName();
    // std::erase removes every IdentDelim character from the copy and leaves the object's own name
    // as it is.
    std::erase(name, IdentDelim);
    return name;
  }
};

using Setter = std::function<void(TExtContainer*)>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TEST_F(ExtWrappers, CreationDrawsTheWrapperAndThenItsArrays) {
  struct {
    std::function<TExtObject*()> make;
    const char* extClass;
    // The number of names each class reserves from the session's Sequence when one wrapper is
    // made.
    unsigned drawn;
  } const cases[] = {
      {[&] { return New<TExtUtilObservable>(); }, "Ext.util.Observable", 1},
      {[&] { return New<TExtAbstractComponent>(); }, "Ext.AbstractComponent", 4},
      {[&] { return New<TExtComponent>(); }, "Ext.Component", 4},
      {[&] { return New<TExtContainer>(); }, "Ext.container.Container", 8},
  };
  for (const auto& c : cases) {
    // The wrapper takes the first reserved number, and the difference after making it is the count
    // reserved.
    const uint32_t first = session->Sequence;
    TExtObject* wrapper = c.make();
    EXPECT_EQ(wrapper->JSName(), ObjectName(first)) << c.extClass;
    EXPECT_EQ(session->Sequence - first, c.drawn) << c.extClass;
    // Nothing is written for the defaults.
    EXPECT_EQ(TakeResponse(c.extClass), Named(" #=new " + String(c.extClass) + "({});#.nm=\"#\";", wrapper));
  }
  // The four cases drew 1 + 4 + 4 + 8 = 17 names, so the next proxy gets 17, written "11" in hex.
  EXPECT_EQ(NewProxy()->JSName(), ObjectName(17));
}

TEST_F(ExtWrappers, AContainersSubObjectsAndDefaults) {
  TExtContainer* c = New<TExtContainer>();
  // The listed sub-objects take numbers 1 to 7 from the block the container reserved, and the
  // attribute wrappers are named as paths on the container's own name O^0^.
  const std::pair<TExtObject*, const char*> subObjects[] = {
      {c->TExtAbstractComponent::BubbleEvents(), "O^1^"},
      {c->PluginsArray(), "O^2^"},
      {c->StateEvents(), "O^3^"},
      {c->BubbleEvents(), "O^4^"},
      {c->Items(), "O^5^"},
      {c->ItemsArray(), "O^6^"},
      {c->Items_(), "O^7^"},
      {c->Listeners(), "O^0^.listeners"},
      {c->HtmlObject(), "O^0^.html"},
      {c->Plugins(), "O^0^.plugins"},
      {c->InitialConfig(), "O^0^.initialConfig"},
      {c->OwnerCt(), "O^0^.ownerCt"},
      {c->RefOwner(), "O^0^.refOwner"},
      {c->StyleExtObject(), "O^0^.style"},
      {c->Defaults(), "O^0^.defaults"},
      {c->LayoutObject(), "O^0^.layout"},
      {c->LayoutConfig(), "O^0^.layoutConfig"},
  };
  for (const auto& [obj, name] : subObjects) {
    ASSERT_NE(obj, nullptr) << name;
    EXPECT_EQ(obj->JSName(), Marks(name));
    EXPECT_TRUE(obj->Created()) << name;
    // None of them is known to the session as a reference under its own name.
    EXPECT_FALSE(session->ExistsReference(obj->JSName())) << name;
  }
  EXPECT_EQ(c->Items()->Owner(), c);
  EXPECT_EQ(c->Items()->Attribute(), "items");
  EXPECT_TRUE(c->OwnerCt()->Is<TExtContainer>());
  EXPECT_EQ(c->DefaultsFunction(), nullptr);
  EXPECT_TRUE(c->AllowDomMove());
  EXPECT_EQ(c->ClearCls(), "x-form-clear-left");
  EXPECT_EQ(c->DisabledClass(), "x-item-disabled");
  EXPECT_EQ(c->LabelSeparator(), ":");
  EXPECT_TRUE(c->AutoDestroy());
  EXPECT_FALSE(c->Hidden());
  EXPECT_EQ(c->Layout(), lyAuto);
  TakeResponse("container");
}

// The sub-objects come to exist when first read, not with their wrapper: read in any order they
// carry the names drawn for them when the wrapper was made, so everything made after the wrapper
// is named as before.
TEST_F(ExtWrappers, SubObjectsAreMadeOnFirstReadUnderTheNamesDrawnForThem) {
  TExtContainer* c = New<TExtContainer>();
  // The proxy made right after the container gets 8, because the container reserved 0 to 7 before
  // any sub-object existed.
  EXPECT_EQ(NewProxy()->JSName(), ObjectName(8));
  const int before = session->Arena().Count();
  const std::pair<std::function<TExtObject*()>, const char*> reads[] = {
      {[&] { return c->Items_(); }, "O^7^"},
      {[&] { return c->TExtAbstractComponent::BubbleEvents(); }, "O^1^"},
      {[&] { return c->OwnerCt(); }, "O^0^.ownerCt"},
      {[&] { return c->Listeners(); }, "O^0^.listeners"},
  };
  int made = 0;
  for (const auto& [read, name] : reads) {
    TExtObject* obj = read();
    ASSERT_NE(obj, nullptr) << name;
    EXPECT_EQ(obj->JSName(), Marks(name));
    // Each first read adds exactly one object to the arena. The second read returns the same
    // pointer, and the next iteration's count confirms it added nothing.
    EXPECT_EQ(session->Arena().Count(), before + ++made) << name;
    EXPECT_EQ(read(), obj) << "made once: " << name;
  }
  // One freed elsewhere stays gone; one set before it was read is never made.
  c->OwnerCt()->Free(false);
  // Once OwnerCt has been freed it reads as null rather than being made again.
  EXPECT_EQ(c->OwnerCt(), nullptr);
  c->SetFRefOwner(nullptr);
  EXPECT_EQ(c->RefOwner(), nullptr);
  // Four were made and one freed, so the arena holds three more than it did before the reads.
  EXPECT_EQ(session->Arena().Count(), before + made - 1);
  TakeResponse("container");
}

// ---------------------------------------------------------------------------------------------
// Properties: every member, the client name it writes, in the request that creates the object

TEST_F(ExtWrappers, EveryPropertyWritesItsClientName) {
  // Made first, this container is named O0, which is the name the OwnerCt and RefOwner cases
  // expect to see written.
  TExtContainer* other = New<TExtContainer>(); // O0
  TakeResponse("other");
  struct {
    const char* label;
    Setter set;
    const char* writes; // an option goes into the literal; a statement ends in ";"
  } const cases[] = {
      {"Listeners", [&](TExtContainer* c) { c->SetFListeners(c->JSObject("scope:null")); },
       "listeners:{scope:null}"},
      {"AllowDomMove", [](TExtContainer* c) { c->SetFAllowDomMove(false); }, "allowDomMove:false"},
      {"ApplyTo", [](TExtContainer* c) { c->SetFApplyTo("x"); }, "applyTo:\"x\""},
      {"AutoEl", [](TExtContainer* c) { c->SetFAutoEl("div"); }, "autoEl:\"div\""},
      {"AutoShow", [](TExtContainer* c) { c->SetFAutoShow(true); }, "autoShow:true"},
      {"BubbleEvents (component)",
       [](TExtContainer* c) { c->TExtAbstractComponent::SetFBubbleEvents(c->JSArray("\"add\"")); },
       "bubbleEvents:[\"add\"]"},
      {"ClearCls", [](TExtContainer* c) { c->SetFClearCls("x"); }, "clearCls:\"x\""},
      {"Cls", [](TExtContainer* c) { c->SetFCls("a b"); }, "cls:\"a b\""},
      {"ContentEl", [](TExtContainer* c) { c->SetFContentEl("x"); }, "contentEl:\"x\""},
      {"CtCls", [](TExtContainer* c) { c->SetFCtCls("x"); }, "ctCls:\"x\""},
      {"Data", [](TExtContainer* c) { c->SetFData("x"); }, "data:\"x\""},
      {"Disabled", [](TExtContainer* c) { c->SetFDisabled(true); }, "disabled:true"},
      {"DisabledClass", [](TExtContainer* c) { c->SetFDisabledClass("x"); }, "disabledClass:\"x\""},
      {"FieldLabel", [](TExtContainer* c) { c->SetFFieldLabel("Name"); }, "fieldLabel:\"Name\""},
      {"Hidden", [](TExtContainer* c) { c->SetFHidden(true); }, "hidden:true"},
      {"HideLabel", [](TExtContainer* c) { c->SetFHideLabel(true); }, "hideLabel:true"},
      {"HideMode", [](TExtContainer* c) { c->SetFHideMode("offsets"); }, "hideMode:\"offsets\""},
      {"HideParent", [](TExtContainer* c) { c->SetFHideParent(true); }, "hideParent:true"},
      {"Html", [](TExtContainer* c) { c->SetFHtml("<b>"); }, "html:\"\\x3Cb\\x3E\""},
      {"HtmlObject", [](TExtContainer* c) { c->SetFHtmlObject(c->JSObject("tag:\"b\"")); },
       "html:{tag:\"b\"}"},
      {"Id", [](TExtContainer* c) { c->SetFId("main"); }, "id:\"main\""},
      {"ItemCls", [](TExtContainer* c) { c->SetFItemCls("x"); }, "itemCls:\"x\""},
      {"ItemId", [](TExtContainer* c) { c->SetFItemId("x"); }, "itemId:\"x\""},
      {"LabelSeparator", [](TExtContainer* c) { c->SetFLabelSeparator("-"); }, "labelSeparator:\"-\""},
      {"LabelStyle", [](TExtContainer* c) { c->SetFLabelStyle("x"); }, "labelStyle:\"x\""},
      {"OverCls", [](TExtContainer* c) { c->SetFOverCls("x"); }, "overCls:\"x\""},
      {"Plugins", [](TExtContainer* c) { c->SetFPlugins(c->JSObject("ptype:\"p\"")); },
       "plugins:{ptype:\"p\"}"},
      {"PluginsArray", [](TExtContainer* c) { c->SetFPluginsArray(c->JSArray("")); }, "plugins:[]"},
      {"Ptype", [](TExtContainer* c) { c->SetFPtype("x"); }, "ptype:\"x\""},
      {"Ref", [](TExtContainer* c) { c->SetFRef("x"); }, "ref:\"x\""},
      {"RenderTo", [](TExtContainer* c) { c->SetFRenderTo("body"); }, "renderTo:\"body\""},
      {"StateEvents", [](TExtContainer* c) { c->SetFStateEvents(c->JSArray("")); }, "stateEvents:[]"},
      {"StateId", [](TExtContainer* c) { c->SetFStateId("x"); }, "stateId:\"x\""},
      {"Stateful", [](TExtContainer* c) { c->SetFStateful(true); }, "stateful:true"},
      {"Style", [](TExtContainer* c) { c->SetFStyle("color:red"); }, "style:\"color:red\""},
      {"Tpl", [](TExtContainer* c) { c->SetFTpl("x"); }, "tpl:\"x\""},
      {"TplWriteMode", [](TExtContainer* c) { c->SetFTplWriteMode("x"); }, "tplWriteMode:\"x\""},
      {"Xtype", [](TExtContainer* c) { c->SetFXtype(xtTBButton); }, "xtype:\"tbbutton\""},
      {"Disabled_", [](TExtContainer* c) { c->SetFDisabled_(true); }, "#.disabled=true;"},
      {"El", [](TExtContainer* c) { c->SetFEl("x"); }, "el:\"x\""},
      {"Hidden_", [](TExtContainer* c) { c->SetFHidden_(false); }, "#.hidden=false;"},
      {"InitialConfig", [](TExtContainer* c) { c->SetFInitialConfig(c->JSObject("")); },
       "#.initialConfig={};"},
      {"OwnerCt", [&](TExtContainer* c) { c->SetFOwnerCt(other); }, "#.ownerCt=O0;"},
      {"RefOwner", [&](TExtContainer* c) { c->SetFRefOwner(other); }, "#.refOwner=O0;"},
      {"Rendered", [](TExtContainer* c) { c->SetFRendered(true); }, "#.rendered=true;"},
      {"Split", [](TExtContainer* c) { c->SetFSplit(true); }, "split:true"},
      {"CollapseMode", [](TExtContainer* c) { c->SetFCollapseMode("mini"); }, "collapseMode:\"mini\""},
      {"MinWidth", [](TExtContainer* c) { c->SetFMinWidth(1); }, "minWidth:1"},
      {"MaxWidth", [](TExtContainer* c) { c->SetFMaxWidth(2); }, "maxWidth:2"},
      {"MinSize", [](TExtContainer* c) { c->SetFMinSize(3); }, "minSize:3"},
      {"MaxSize", [](TExtContainer* c) { c->SetFMaxSize(4); }, "maxSize:4"},
      {"Cmargins", [](TExtContainer* c) { c->SetFCmargins("0 5"); }, "cmargins:\"0 5\""},
      {"Closable", [](TExtContainer* c) { c->SetFClosable(true); }, "closable:true"},
      {"Anchor (component base)", [](TExtContainer* c) { c->TExtAbstractComponent::SetFAnchor("100%"); },
       "anchor:\"100%\""},
      {"StyleExtObject", [](TExtContainer* c) { c->SetFStyleExtObject(c->JSObject("color:\"red\"")); },
       "style:{color:\"red\"}"},
      {"Anchor", [](TExtContainer* c) { c->SetFAnchor("-5"); }, "anchor:\"-5\""},
      {"AutoHeight", [](TExtContainer* c) { c->SetFAutoHeight(true); }, "autoHeight:true"},
      {"AutoScroll", [](TExtContainer* c) { c->SetFAutoScroll(true); }, "autoScroll:true"},
      {"AutoWidth", [](TExtContainer* c) { c->SetFAutoWidth(true); }, "autoWidth:true"},
      {"BoxMaxHeight", [](TExtContainer* c) { c->SetFBoxMaxHeight(1); }, "boxMaxHeight:1"},
      {"BoxMaxWidth", [](TExtContainer* c) { c->SetFBoxMaxWidth(2); }, "boxMaxWidth:2"},
      {"BoxMinHeight", [](TExtContainer* c) { c->SetFBoxMinHeight(3); }, "boxMinHeight:3"},
      {"BoxMinWidth", [](TExtContainer* c) { c->SetFBoxMinWidth(4); }, "boxMinWidth:4"},
      {"Flex", [](TExtContainer* c) { c->SetFFlex(1); }, "flex:1"},
      {"Height", [](TExtContainer* c) { c->SetFHeight(20); }, "height:20"},
      {"Margins", [](TExtContainer* c) { c->SetFMargins("5"); }, "margins:\"5\""},
      {"PageX", [](TExtContainer* c) { c->SetFPageX(1); }, "pageX:1"},
      {"PageY", [](TExtContainer* c) { c->SetFPageY(2); }, "pageY:2"},
      {"Region", [](TExtContainer* c) { c->SetFRegion(rgCenter); }, "region:\"center\""},
      {"TabTip", [](TExtContainer* c) { c->SetFTabTip("x"); }, "tabTip:\"x\""},
      {"Width", [](TExtContainer* c) { c->SetFWidth(30); }, "width:30"},
      {"X", [](TExtContainer* c) { c->SetFX(5); }, "x:5"},
      {"Y", [](TExtContainer* c) { c->SetFY(6); }, "y:6"},
      {"X, mobile",
       [](TExtContainer* c) {
         c->SetIsMobile(true);
         c->SetFX(5);
       },
       "left:5"},
      {"Y, mobile",
       [](TExtContainer* c) {
         c->SetIsMobile(true);
         c->SetFY(6);
       },
       "top:6"},
      {"ActiveItem", [](TExtContainer* c) { c->SetFActiveItem("card1"); }, "activeItem:\"card1\""},
      {"ActiveItemNumber", [](TExtContainer* c) { c->SetFActiveItemNumber(1); }, "activeItem:1"},
      {"AutoDestroy", [](TExtContainer* c) { c->SetFAutoDestroy(false); }, "autoDestroy:false"},
      {"BubbleEvents", [](TExtContainer* c) { c->SetFBubbleEvents(c->JSArray("")); }, "bubbleEvents:[]"},
      {"BufferResize", [](TExtContainer* c) { c->SetFBufferResize(true); }, "bufferResize:true"},
      {"BufferResizeNumber", [](TExtContainer* c) { c->SetFBufferResizeNumber(50); }, "bufferResize:50"},
      {"DefaultType", [](TExtContainer* c) { c->SetFDefaultType(xtTextField); }, "defaultType:\"textfield\""},
      {"Defaults", [](TExtContainer* c) { c->SetFDefaults(c->JSObject("flex:1")); }, "defaults:{flex:1}"},
      {"DefaultsFunction",
       [](TExtContainer* c) { c->SetFDefaultsFunction(c->JSFunction("i", "return {};")); },
       "defaults:function(i){return {};}"},
      {"ForceLayout", [](TExtContainer* c) { c->SetFForceLayout(true); }, "forceLayout:true"},
      {"HideBorders", [](TExtContainer* c) { c->SetFHideBorders(true); }, "hideBorders:true"},
      {"Items", [](TExtContainer* c) { c->SetFItems(c->JSArray("")); }, "items:[]"},
      {"ItemsArray", [](TExtContainer* c) { c->SetFItemsArray(c->JSArray("")); }, "items:[]"},
      {"Layout", [](TExtContainer* c) { c->SetFLayout(lyHbox); }, "layout:\"hbox\""},
      {"LayoutObject", [](TExtContainer* c) { c->SetFLayoutObject(c->JSObject("type:\"vbox\"")); },
       "layout:{type:\"vbox\"}"},
      {"LayoutConfig", [](TExtContainer* c) { c->SetFLayoutConfig(c->JSObject("")); }, "layoutConfig:{}"},
      {"MonitorResize", [](TExtContainer* c) { c->SetFMonitorResize(true); }, "monitorResize:true"},
      {"ResizeEvent", [](TExtContainer* c) { c->SetFResizeEvent("resize"); }, "resizeEvent:\"resize\""},
      {"Items_", [](TExtContainer* c) { c->SetFItems_(c->JSArray("")); }, "#.items=[];"},
      {"Colspan", [](TExtContainer* c) { c->SetFColspan(2); }, "colspan:2"},
      {"Rowspan", [](TExtContainer* c) { c->SetFRowspan(3); }, "rowspan:3"},
      {"LayoutString", [](TExtContainer* c) { c->SetFLayoutString("fit"); }, "layout:\"fit\""},
      {"ColumnWidth", [](TExtContainer* c) { c->SetFColumnWidth(0.25); }, "columnWidth:0.25"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh container, so its literal holds only the one option the case sets.
    TExtContainer* container = New<TExtContainer>();
    c.set(container);
    const String writes = c.writes;
    // A text ending in ";" is a statement that follows the creation line, and anything else goes
    // inside the braces. For example, "hidden:true" gives " #=new
    // Ext.container.Container({hidden:true});#.nm=\"#\";".
    const String expected = writes.back() == ';'
                                ? " #=new Ext.container.Container({});#.nm=\"#\";" + writes
                                : " #=new Ext.container.Container({" + writes + "});#.nm=\"#\";";
    EXPECT_EQ(TakeResponse(c.label), Named(expected, container)) << c.label;
  }
}

TEST_F(ExtWrappers, PropertiesStoreTheirValue) {
  TExtContainer* c = New<TExtContainer>();
  // The listeners object is kept so the getter can be checked for returning this very pointer.
  TExtObject* listeners = c->JSObject("");
  c->SetFCls("a");
  c->SetFWidth(7);
  c->SetFLayout(lyFit);
  c->SetFListeners(listeners);
  c->SetFColumnWidth(0.5);
  EXPECT_EQ(c->Cls(), "a");
  EXPECT_EQ(c->Width(), 7);
  EXPECT_EQ(c->Layout(), lyFit);
  EXPECT_EQ(c->Listeners(), listeners);
  EXPECT_EQ(c->ColumnWidth(), 0.5);
  TakeResponse("stored");
}

// Once the literal has closed, a property that has a method is written as its call; the others
// cannot be written any more.
TEST_F(ExtWrappers, AfterTheCreatingRequest) {
  TExtContainer* c = New<TExtContainer>();
  TakeResponse("creating request");
  // This is an Ajax request that no longer creates c, so setters now act on an object that already
  // exists.
  NextRequest(true);
  const std::pair<Setter, const char*> calls[] = {
      {[](TExtContainer* w) { w->SetFDisabled(true); }, "#.setDisabled(true);"},
      {[](TExtContainer* w) { w->SetFAutoScroll(false); }, "#.setAutoScroll(false);"},
      {[](TExtContainer* w) { w->SetFHeight(20); }, "#.setHeight(20);"},
      {[](TExtContainer* w) { w->SetFWidth(30); }, "#.setWidth(30);"},
      {[](TExtContainer* w) { w->SetFHidden_(true); }, "#.hidden=true;"},
  };
  for (const auto& [set, writes] : calls) {
    set(c);
    // A property that has a method writes its call. Hidden_ writes an assignment, as it does in
    // the creating request.
    EXPECT_EQ(TakeResponse(writes), Named(writes, c));
  }
  const std::pair<Setter, const char*> refused[] = {
      {[](TExtContainer* w) { w->SetFCls("a"); }, "cls:\"a\""},
      {[](TExtContainer* w) { w->SetFX(1); }, "x:1"},
      {[](TExtContainer* w) { w->SetFLayout(lyFit); }, "layout:\"fit\""},
  };
  for (const auto& [set, option] : refused) {
    // Options without a method raise an error that names the wrapper and the option.
    EXPECT_EQ(ErrorOf([&] { set(c); }),
              "Config Option: " + c->JSName() + "->" + option +
                  "<br/>is refering a previous request,<br/>it's not allowed in AJAX request or JS "
                  "handler.<br/>Use equivalent Public Property or Method instead.");
    // A refused option leaves the buffer empty.
    EXPECT_EQ(session->Response, "");
  }
}

// ---------------------------------------------------------------------------------------------
// Option storage: a wrapper keeps only the options set on it

namespace {

// A value of an option's type made from N, and its text for comparing; proxies are left to the
// sub-object tests.
template <class T> T optionValue(int N) {
  // For example, N = 0 gives false, 0.25, an empty String and T(0), while N = 3 gives true, 3.25,
  // "v3" and T(3). Odd N is true, and N % 5 keeps an enum's value between 0 and 4.
  if constexpr (std::is_same_v<T, bool>)
    return N % 2 == 1;
  else if constexpr (std::is_same_v<T, double>)
    return N + 0.25;
  else if constexpr (std::is_same_v<T, String>)
    return N == 0 ? String() : "v" + std::to_string(N);
  else if constexpr (std::is_enum_v<T>)
    return T(N % 5);
  else
    return T(N);
}

// Texts are quoted, so an empty String reads as two quote marks. Enums compare by their integer
// value, and other types use std::to_string on both sides alike.
template <class T> String optionText(const T& Value) {
  if constexpr (std::is_same_v<T, String>)
    return "\"" + Value + "\"";
  else if constexpr (std::is_enum_v<T>)
    return std::to_string(int(Value));
  else
    return std::to_string(Value);
}

// One row per option: set stores the value made from N, read gives the text of what the getter
// returns, and expected gives the text of the value made from N.
struct StoredOption {
  String label;
  std::function<void(int)> set;
  std::function<String()> read;
  std::function<String(int)> expected;
};

template <class T, class Set, class Read>
void addOption(std::vector<StoredOption>& Options, const char* Label, Set SetValue, Read ReadValue) {
  // Pointer-typed options add no row.
  if constexpr (!std::is_pointer_v<T>)
    Options.push_back({Label, [=](int n) { SetValue(optionValue<T>(n)); },
                       [=] { return optionText<T>(ReadValue()); },
                       [](int n) { return optionText<T>(optionValue<T>(n)); }});
}

} // namespace

// Every value option of a container, set in one order, then half of them back to false, zero or
// empty while the rest change, then all again in the other order: each reads what was set on it
// last, whatever happens beside it. Empty texts and false flags whose defaults are not empty or
// false read as set, not as the default.
TEST_F(ExtWrappers, EveryOptionReadsWhatWasSetLastBesideTheOthers) {
  TExtContainer* c = New<TExtContainer>();
  std::vector<StoredOption> options;
// The setter and getter are called through Class::, so a name redeclared lower in the chain, such
// as BubbleEvents or Anchor, still reaches each class's own member. The parameter type comes from
// ExtProperty<Type>::Param, so the lambda takes exactly what the setter takes.
#define ZOL_TEST_OPTION(Class, Name, Type, Kind, Client, Extra)                                              \
  addOption<Type>(                                                                                           \
      options, #Class "::" #Name, [c](::zol::detail::ExtProperty<Type>::Param v) { c->Class::SetF##Name(v); }, \
      [c] { return c->Class::Name(); });
#define ZOL_TEST_OBSERVABLE(...) ZOL_TEST_OPTION(TExtUtilObservable, __VA_ARGS__)
#define ZOL_TEST_ABSTRACT_COMPONENT(...) ZOL_TEST_OPTION(TExtAbstractComponent, __VA_ARGS__)
#define ZOL_TEST_COMPONENT(...) ZOL_TEST_OPTION(TExtComponent, __VA_ARGS__)
#define ZOL_TEST_CONTAINER(...) ZOL_TEST_OPTION(TExtContainer, __VA_ARGS__)
  ZOL_EXT_UTIL_OBSERVABLE_PROPERTIES(ZOL_TEST_OBSERVABLE)
  ZOL_EXT_ABSTRACT_COMPONENT_PROPERTIES(ZOL_TEST_ABSTRACT_COMPONENT)
  ZOL_EXT_COMPONENT_PROPERTIES(ZOL_TEST_COMPONENT)
  ZOL_EXT_CONTAINER_PROPERTIES(ZOL_TEST_CONTAINER)
#undef ZOL_TEST_OPTION
  ASSERT_GT(options.size(), 60u);
  const int n = int(options.size());
  // The -1 entries are all overwritten by the first round before anything is checked.
  std::vector<int> last(size_t(n), -1);
  auto set = [&](int i, int value) {
    options[size_t(i)].set(value);
    last[size_t(i)] = value;
  };
  auto check = [&](const char* round) {
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(options[size_t(i)].read(), options[size_t(i)].expected(last[size_t(i)]))
          << round << ": " << options[size_t(i)].label;
  };
  // The first round sets from last to first with i + 1. For example, index 0 gets 1 and index 1
  // gets 2.
  for (int i = n - 1; i >= 0; --i)
    set(i, i + 1);
  check("all set, last first");
  // Even indices go back to 0, which is false, empty, zero or T(0), while odd ones change to i +
  // 100. For example, index 1 gets 101.
  for (int i = 0; i < n; ++i)
    set(i, i % 2 == 0 ? 0 : i + 100);
  check("half unset");
  // The values 2i + 3 are always odd, so every bool ends true. For example, index 0 gets 3 and
  // index 1 gets 5.
  for (int i = 0; i < n; ++i)
    set(i, 2 * i + 3);
  check("all set again");
  TakeResponse("options");
}

// The defaults come with the wrapper made as such, one copy for all: a wrapper changes its own
// only, and one that only stands for another object's attribute has none.
TEST_F(ExtWrappers, DefaultsAreSharedUntilChangedAndOnlyForWrappersMadeAsSuch) {
  TExtContainer* a = New<TExtContainer>();
  TExtContainer* b = New<TExtContainer>();
  a->SetFLabelSeparator("-");
  a->SetFAllowDomMove(false);
  EXPECT_EQ(a->LabelSeparator(), "-");
  EXPECT_FALSE(a->AllowDomMove());
  EXPECT_EQ(b->LabelSeparator(), ":");
  EXPECT_TRUE(b->AllowDomMove());
  // Both wrappers read ClearCls from the same object, which shows the defaults are one shared copy
  // until a wrapper sets its own.
  EXPECT_EQ(&a->ClearCls(), &b->ClearCls());
  a->SetFLabelSeparator(":");
  EXPECT_EQ(a->LabelSeparator(), ":");

  // OwnerCt stands for an attribute of a, so it has no defaults at all: false flags, an empty
  // class and no sub-objects.
  TExtContainer* attribute = a->OwnerCt();
  ASSERT_NE(attribute, nullptr);
  EXPECT_FALSE(attribute->AllowDomMove());
  EXPECT_FALSE(attribute->AutoDestroy());
  EXPECT_EQ(attribute->ClearCls(), "");
  EXPECT_EQ(attribute->Items(), nullptr);
  EXPECT_EQ(attribute->Listeners(), nullptr);
  TakeResponse("defaults");
}

// ---------------------------------------------------------------------------------------------
// Methods: every member, the client call it writes

TEST_F(ExtWrappers, EveryMethodWritesItsCall) {
  TExtContainer* c = New<TExtContainer>(); // O0
  // The container reserved 8 names, so this component is O8.
  TExtComponent* b = New<TExtComponent>(); // O8
  TExtFunction* fn = c->JSFunction("e", "return e;");
  TExtObjectList* list = c->JSArray("1");
  // The singleton is written under the name it was given, as the ApplyToMarkup and Render cases
  // show.
  THTMLElement* el = NewExt<THTMLElement>(&TExtObject::CreateSingleton, "document.body");
  TakeResponse("objects");
  // The objects are created in an earlier request, so every call below is written as a statement
  // on its own.
  NextRequest(true);
  struct {
    std::function<void()> call;
    const char* writes;
  } const cases[] = {
      {[&] { c->AddEvents(b, "x"); }, "O0.addEvents(O8,\"x\");"},
      {[&] { c->AddEvents("click", "x"); }, "O0.addEvents(\"click\",\"x\");"},
      {[&] { c->AddListener("click", fn, b, c); }, "O0.addListener(\"click\",function(e){return e;},O8,O0);"},
      {[&] { c->EnableBubble("add"); }, "O0.enableBubble(\"add\");"},
      {[&] { c->EnableBubble(list); }, "O0.enableBubble([1]);"},
      {[&] { c->FireEvent("go", list); }, "O0.fireEvent(\"go\",[1]);"},
      {[&] { c->HasListener("go"); }, "O0.hasListener(\"go\");"},
      {[&] { c->On("click", fn, nullptr, nullptr); }, "O0.on(\"click\",function(e){return e;});"},
      {[&] { c->PurgeListeners(); }, "O0.purgeListeners();"},
      {[&] { c->RelayEvents(b, list); }, "O0.relayEvents(O8,[1]);"},
      {[&] { c->RemoveListener("click", fn, b); }, "O0.removeListener(\"click\",function(e){return e;},O8);"},
      {[&] { c->ResumeEvents(); }, "O0.resumeEvents();"},
      {[&] { c->SuspendEvents(true); }, "O0.suspendEvents(true);"},
      {[&] { c->Un("click", fn, b); }, "O0.un(\"click\",function(e){return e;},O8);"},
      {[&] { c->ApplyToMarkup("id1"); }, "O0.applyToMarkup(\"id1\");"},
      {[&] { c->ApplyToMarkup(el); }, "O0.applyToMarkup(document.body);"},
      {[&] { c->Bubble(fn, b, list); }, "O0.bubble(function(e){return e;},O8,[1]);"},
      {[&] { c->CloneConfig(b); }, "O0.cloneConfig(O8);"},
      {[&] { c->Disable(); }, "O0.disable();"},
      {[&] { c->Enable(); }, "O0.enable();"},
      {[&] { c->FindParentBy(fn); }, "O0.findParentBy(function(e){return e;});"},
      {[&] { c->FindParentByType("panel", true); }, "O0.findParentByType(\"panel\",true);"},
      {[&] { c->FindParentByType(b, false); }, "O0.findParentByType(O8,false);"},
      {[&] { c->Focus(true, false); }, "O0.focus(true,false);"},
      {[&] { c->Focus(false, 200); }, "O0.focus(false,200);"},
      {[&] { c->GetBubbleTarget(); }, "O0.getBubbleTarget();"},
      {[&] { c->GetEl(); }, "O0.getEl();"},
      {[&] { c->GetId(); }, "O0.getId();"},
      {[&] { c->GetItemId(); }, "O0.getItemId();"},
      {[&] { c->GetXType(); }, "O0.getXType();"},
      {[&] { c->GetXTypes(); }, "O0.getXTypes();"},
      {[&] { c->Hide(); }, "O0.hide();"},
      {[&] { c->Show(); }, "O0.show();"},
      {[&] { c->IsVisible(); }, "O0.isVisible();"},
      {[&] { c->IsXType("panel", false); }, "O0.isXType(\"panel\",false);"},
      {[&] { c->IsXType(b, true); }, "O0.isXType(O8,true);"},
      {[&] { c->Mon(b, c, fn, b, c); }, "O0.mon(O8,O0,function(e){return e;},O8,O0);"},
      {[&] { c->Mon(b, "click", fn, nullptr, nullptr); }, "O0.mon(O8,\"click\",function(e){return e;});"},
      {[&] { c->Mun(b, c, fn, b); }, "O0.mun(O8,O0,function(e){return e;},O8);"},
      {[&] { c->Mun(b, "click", fn, b); }, "O0.mun(O8,\"click\",function(e){return e;},O8);"},
      {[&] { c->NextSibling(); }, "O0.nextSibling();"},
      {[&] { c->PreviousSibling(); }, "O0.previousSibling();"},
      {[&] { c->RemoveClass("x"); }, "O0.removeClass(\"x\");"},
      {[&] { c->Render(el, "afterend"); }, "O0.render(document.body,\"afterend\");"},
      {[&] { c->Render(b, 2); }, "O0.render(O8,2);"},
      {[&] { c->Render("main", "beforeend"); }, "O0.render(\"main\",\"beforeend\");"},
      {[&] { c->Render("main", 0); }, "O0.render(\"main\",0);"},
      {[&] { c->SetDisabled(false); }, "O0.setDisabled(false);"},
      {[&] { c->SetVisible(true); }, "O0.setVisible(true);"},
      {[&] { c->Update("<p>", true, fn); }, "O0.update(\"\\x3Cp\\x3E\",true,function(e){return e;});"},
      {[&] { c->GetBox(true); }, "O0.getBox(true);"},
      {[&] { c->GetPosition(false); }, "O0.getPosition(false);"},
      {[&] { c->GetHeight(); }, "O0.getHeight();"},
      {[&] { c->GetOuterSize(); }, "O0.getOuterSize();"},
      {[&] { c->GetResizeEl(); }, "O0.getResizeEl();"},
      {[&] { c->GetSize(); }, "O0.getSize();"},
      {[&] { c->GetWidth(); }, "O0.getWidth();"},
      {[&] { c->SyncSize(); }, "O0.syncSize();"},
      {[&] { c->SetAutoScroll(true); }, "O0.setAutoScroll(true);"},
      {[&] { c->SetHeight(10); }, "O0.setHeight(10);"},
      {[&] { c->SetWidth(20); }, "O0.setWidth(20);"},
      {[&] { c->SetPagePosition(1, 2); }, "O0.setPagePosition(1,2);"},
      {[&] { c->SetPosition(3, 4); }, "O0.setPosition(3,4);"},
      {[&] {
         // On a mobile component, SetPosition writes two calls, setLeft and setTop, instead of
         // setPosition.
         b->SetIsMobile(true);
         b->SetPosition(3, 4);
       },
       "O8.setLeft(3);O8.setTop(4);"},
      {[&] { c->SetSize("100%", "50"); }, "O0.setSize(\"100%\",\"50\");"},
      {[&] { c->UpdateBox(b); }, "O0.updateBox(O8);"},
      {[&] { c->Add(b); }, "O0.add(O8);"},
      {[&] { c->Add(list); }, "O0.add([1]);"},
      {[&] { c->Cascade(fn, b, list); }, "O0.cascade(function(e){return e;},O8,[1]);"},
      {[&] { c->DoLayout(false, true); }, "O0.doLayout(false,true);"},
      {[&] { c->Find("name", "x"); }, "O0.find(\"name\",\"x\");"},
      {[&] { c->FindBy(fn, b); }, "O0.findBy(function(e){return e;},O8);"},
      {[&] { c->FindById("x"); }, "O0.findById(\"x\");"},
      {[&] { c->FindByType("button", true); }, "O0.findByType(\"button\",true);"},
      {[&] { c->Get("x"); }, "O0.get(\"x\");"},
      {[&] { c->Get(1); }, "O0.get(1);"},
      {[&] { c->GetComponent("x"); }, "O0.getComponent(\"x\");"},
      {[&] { c->GetComponent(2); }, "O0.getComponent(2);"},
      {[&] { c->GetLayout(); }, "O0.getLayout();"},
      {[&] { c->GetLayoutTarget(); }, "O0.getLayoutTarget();"},
      {[&] { c->Insert(0, b); }, "O0.insert(0,O8);"},
      {[&] { c->Remove(b, true); }, "O0.remove(O8,true);"},
      {[&] { c->Remove("x", false); }, "O0.remove(\"x\",false);"},
      {[&] { c->RemoveAll(true); }, "O0.removeAll(true);"},
  };
  for (const auto& c : cases) {
    c.call();
    // TakeResponse empties the buffer each time, so each case compares only its own text.
    EXPECT_EQ(TakeResponse(c.writes), c.writes);
  }
}

// A call stands for its value: extracted, it becomes the argument of another call.
TEST_F(ExtWrappers, ACallCanBeTheValueOfAnother) {
  TExtContainer* c = New<TExtContainer>(); // O0
  TExtComponent* b = New<TExtComponent>(); // O8
  TakeResponse("objects");
  NextRequest(true);
  // JSExpression takes the call's text out of the buffer and turns it into a value. The getter
  // never appears as a statement of its own, and the width, set after the creating request,
  // becomes a setWidth call.
  b->SetFWidth(b->JSExpression(c->GetWidth()));
  b->SetHeight(c->JSExpression(c->GetHeight()));
  EXPECT_EQ(TakeResponse("expression"), "O8.setWidth(O0.getWidth());O8.setHeight(O0.getHeight());");
}

// ---------------------------------------------------------------------------------------------
// Release

TEST_F(ExtWrappers, ReleaseWritesDestroyAndFreesWhatTheWrapperHolds) {
  TExtContainer* c = New<TExtContainer>();
  TExtFunction* defaults = c->JSFunction("", "return {};");
  TExtObject* listeners = NewProxy("Ext.util.Observable");
  // The defaults function is held by c, but the check at the end shows that releasing c does not
  // free it.
  c->SetFDefaultsFunction(defaults);
  c->SetFListeners(listeners);
  // Handed over as a value, the proxy keeps its name but the session no longer frees it.
  EXPECT_TRUE(session->ExistsReference(listeners->JSName()));
  EXPECT_EQ(session->FindObject(listeners->JSName()), nullptr);
  // The weak references let each object be checked after release without touching freed memory.
  std::vector<TExtRef<TExtObject>> held = {listeners,
                                           c->Items(),
                                           c->OwnerCt(),
                                           c->StyleExtObject(),
                                           c->TExtAbstractComponent::BubbleEvents(),
                                           c->BubbleEvents()};
  const TExtRef<TExtObject> defaultsRef(defaults);
  TakeResponse("created");
  // Free(true) writes only the destroy call. The listeners, sub-objects and attribute wrappers go
  // with c, and the defaults function stays and is freed by hand at the end.
  c->Free(true);
  EXPECT_EQ(session->Response, Marks("O^0^.destroy();"));
  for (const auto& ref : held)
    EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(defaultsRef.Get(), defaults);
  TakeResponse("destroyed");
  defaults->Free();
}

TEST_F(ExtWrappers, OnlyComponentsDestroyThemselves) {
  TExtUtilObservable* o = New<TExtUtilObservable>();
  TExtComponent* b = New<TExtComponent>();
  TakeResponse("created");
  o->Free(true);
  b->Free(true);
  // The observable drew one name, so the component is O1. An observable is deleted through
  // zolDelete, while a component calls its own destroy.
  EXPECT_EQ(TakeResponse("released"), "zolDelete(O0);O1.destroy();");
}

// ---------------------------------------------------------------------------------------------
// Ownership at the end of a session

// Many wrappers, lists and plain proxies that refer to each other in every way the bridge allows,
// some freed by hand in mixed order; the session ends the rest. Under the sanitizers this must
// run without a double free, a use after free or a leak.
TEST_F(ExtWrappers, SessionTeardownWithManyProxiesInMixedOrder) {
  // A second session with an id and address of its own, made and torn down inside this test while
  // the fixture's session stays bound outside the block.
  TTestSession* other = NewExt<TTestSession>(&TIdExtSession::CreateInitialized, nullptr, "S2", "::1");
  std::vector<TExtRef<TExtObject>> all;
  String text;
  {
    // While the guard lives, New and NewExt make their objects in the other session.
    CurrentSessionGuard bound(other);
    for (int round = 0; round < 4; ++round) {
      other->Response.clear();
      // These steps repeat what NextRequest does for the fixture's session, and odd rounds are
      // Ajax requests.
      other->BeginJSRequest();
      other->SetRequest("", round % 2 == 1);
      TExtContainer* panel = New<TExtContainer>();
      TExtContainer* inner = New<TExtContainer>();
      TExtComponent* button = New<TExtComponent>();
      TExtObjectList* loose = NewExt<TExtObjectList>(&TExtObjectList::Create, nullptr, "");
      TExtObject* plain = NewExt<TExtObject>(&TExtObject::JSCreate, "Ext.Widget");
      panel->Items()->Add(inner);
      panel->Items()->Add(button);
      inner->Items()->Add(button);
      loose->Add(button);
      loose->Add(panel);
      inner->SetFOwnerCt(panel);
      panel->SetFRefOwner(inner);
      panel->SetFListeners(plain);
      inner->SetFListeners(plain);
      panel->SetFDefaults(panel->JSObject("flex:1"));
      // The button also gets a garbage alias, so the session holds it by one more key at teardown.
      other->AddToGarbage("alias" + std::to_string(round), button);
      const std::vector<TExtRef<TExtObject>> made = {panel, inner, button, loose, plain};
      all.insert(all.end(), made.begin(), made.end());
      // Each round's text is cleaned while its objects still exist and is queued at the end as one
      // text.
      text += FinalCleanUp(*other, other->Response);
      // Freed by hand, each round in another order: Free(), Free(false) or Free(true). A proxy
      // that went with another one is skipped.
      const std::vector<std::pair<size_t, int>> freed[] = {
          {{2, 0}}, {{0, 1}}, {{3, 0}, {1, 2}}, {{4, 0}, {0, 2}, {2, 1}}};
      for (const auto& [which, how] : freed[round]) {
        // A null reference means the proxy was freed along with another one earlier in the list.
        if (TExtObject* obj = made[which].Get()) {
          if (how == 0)
            obj->Free();
          else
            obj->Free(how == 2);
        }
      }
    }
    // Keys "O10" and up sort before "O2": the registry's order is not the order of making.
    EXPECT_GT(other->Sequence, 16u);
    // Some proxies are still alive here, so ending the session has work to do.
    EXPECT_GT(other->Arena().Count(), 0);
  }
  // The guard has already been released, so the session is freed while it is no longer the current
  // one, and every proxy from every round must be gone afterwards.
  other->Free();
  for (const auto& ref : all)
    EXPECT_EQ(ref.Get(), nullptr);
  // The collected text goes to node with the rest of the test's texts when TearDown runs.
  Check("teardown", text);
}
