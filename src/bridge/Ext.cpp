/*
 * Implements the server-side proxies of four Ext JS classes, from TExtUtilObservable through
 * TExtContainer, whose setters and methods produce JavaScript text through JSCode rather than
 * computing anything themselves. The table-driven property setters and parameterless calls are
 * generated by macros from per-class tables: a setter stores its value in the object's option
 * store, then writes it as a config option, an assignment or a method call according to its kind.
 * The option store keeps one tagged slot per option id in a vector sorted by id. Tables of
 * sub-objects and defaults, applied by InitDefaults from the base class down, clear those options,
 * reserve session sequence numbers for array sub-objects and back deferral, defaultBits and
 * defaultText, while each Destroy frees held sub-objects from the derived class up.
 */
#include "bridge/Ext.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace zol {

using plat::TVarArray;
using plat::TVarRec;

PLAT_IMPLEMENT_CLASS(TExtUtilObservable, TExtFunction)
PLAT_IMPLEMENT_CLASS(TExtAbstractComponent, TExtUtilObservable)
PLAT_IMPLEMENT_CLASS(TExtComponent, TExtAbstractComponent)
PLAT_IMPLEMENT_CLASS(TExtContainer, TExtComponent)

namespace {

// Names are indexed by enumerator value; the static_asserts below require exactly one name per
// value from 0 through the last enumerator.
constexpr std::string_view kRegionNames[] = {"rgCenter", "rgNorth", "rgEast", "rgSouth", "rgWest"};

constexpr std::string_view kLayoutNames[] = {"lyAuto", "lyAbsolute", "lyAccordion", "lyAnchor", "lyBorder",
                                             "lyCard", "lyColumn",   "lyFit",       "lyForm",   "lyHbox",
                                             "lyMenu", "lyTable",    "lyToolbar",   "lyVbox"};

constexpr std::string_view kXtypeNames[] = {
    "xtBox",           "xtButton",       "xtButtonGroup",    "xtColorPalette",  "xtComponent",
    "xtContainer",     "xtCycle",        "xtDataView",       "xtDatePicker",    "xtEditor",
    "xtEditorGrid",    "xtFlash",        "xtGrid",           "xtListView",      "xtPaging",
    "xtPanel",         "xtProgress",     "xtPropertyGrid",   "xtSlider",        "xtSpacer",
    "xtSplitButton",   "xtStatusBar",    "xtTabPanel",       "xtTreePanel",     "xtViewPort",
    "xtWindow",        "xtToolbar",      "xtTBButton",       "xtTBFill",        "xtTBItem",
    "xtTBSeparator",   "xtTBSpacer",     "xtTBSplit",        "xtTBText",        "xtMenu",
    "xtColorMenu",     "xtDateMenu",     "xtMenuBaseItem",   "xtMenuCheckItem", "xtMenuItem",
    "xtMenuSeparator", "xtMenuTextItem", "xtForm",           "xtCheckBox",      "xtCheckBoxGroup",
    "xtCombo",         "xtDateField",    "xtDisplayField",   "xtField",         "xtFieldSet",
    "xtHidden",        "xtHTMLEditor",   "xtLabel",          "xtNumberField",   "xtRadio",
    "xtRadioGroup",    "xtTextArea",     "xtTextField",      "xtTimeField",     "xtTrigger",
    "xtChart",         "xtBarChart",     "xtCartesianChart", "xtColumnChart",   "xtLineChart",
    "xtPieChart"};

// Adding an enumerator without adding its name, or the reverse, fails to compile instead of
// silently giving an empty text at run time.
static_assert(std::size(kXtypeNames) == size_t(xtPieChart) + 1);
static_assert(std::size(kLayoutNames) == size_t(lyVbox) + 1);
static_assert(std::size(kRegionNames) == size_t(rgWest) + 1);

// Hands the table's name to the string_view overload of EnumToJSString; a value at or past N, such
// as 5 for the five regions, yields an empty String.
template <size_t N> String enumText(const std::string_view (&Names)[N], size_t Value) {
  return Value < N ? EnumToJSString(Names[Value]) : String();
}

} // namespace

String EnumToJSString(TExtComponentRegion Value) {
  return enumText(kRegionNames, size_t(Value));
}

String EnumToJSString(TExtContainerLayout Value) {
  return enumText(kLayoutNames, size_t(Value));
}

String EnumToJSString(TExtAbstractComponentXtype Value) {
  return enumText(kXtypeNames, size_t(Value));
}

// ---------------------------------------------------------------------------------------------
// The property setters, from the tables

#define ZOL_EXT_WRITE_Option(Client, Extra) writeOption(Client, Value)
// The write kinds: Option and OptionFunction write a Client:value config entry, the latter
// flagging the value as a function; Enum goes through writeEnumOption; Assignment writes
// Name.Client=value; the two kinds below choose between two targets.
#define ZOL_EXT_WRITE_OptionFunction(Client, Extra) writeFunctionOption(Client, Value)
#define ZOL_EXT_WRITE_Enum(Client, Extra) writeEnumOption(Client, Value)
#define ZOL_EXT_WRITE_Assignment(Client, Extra) writeAssignment(Client, Value)
// While the config is still available the value goes out as an option; afterwards the table's
// Extra is invoked as a method with Value instead.
#define ZOL_EXT_WRITE_OptionOrCall(Client, Extra)                                                            \
  if (IsConfigAvailable())                                                                                   \
    writeOption(Client, Value);                                                                              \
  else                                                                                                       \
    Extra(Value)
// On a mobile proxy the option is written under the Extra name instead of Client.
#define ZOL_EXT_WRITE_Position(Client, Extra) writeOption(FIsMobile ? Extra : Client, Value)

// Each generated setter stores the value under kOption<Name> first and only then writes it, so the
// store holds the new value even when the write goes through a method call.
#define ZOL_EXT_DEFINE_PROPERTY(Class, Name, Type, Kind, Client, Extra)                                      \
  void Class::SetF##Name(::zol::detail::ExtProperty<Type>::Param Value) {                                    \
    storeOption<Type>(kOption##Name, Value);                                                                 \
    ZOL_EXT_WRITE_##Kind(Client, Extra);                                                                     \
  }

// Fixing the class here lets each table entry list only name, type, kind, client and extra.
#define ZOL_EXT_DEFINE_UTIL_OBSERVABLE(...) ZOL_EXT_DEFINE_PROPERTY(TExtUtilObservable, __VA_ARGS__)
#define ZOL_EXT_DEFINE_ABSTRACT_COMPONENT(...) ZOL_EXT_DEFINE_PROPERTY(TExtAbstractComponent, __VA_ARGS__)
#define ZOL_EXT_DEFINE_COMPONENT(...) ZOL_EXT_DEFINE_PROPERTY(TExtComponent, __VA_ARGS__)
#define ZOL_EXT_DEFINE_CONTAINER(...) ZOL_EXT_DEFINE_PROPERTY(TExtContainer, __VA_ARGS__)

// Each table macro expands its entries into one SetF setter definition per property.
ZOL_EXT_UTIL_OBSERVABLE_PROPERTIES(ZOL_EXT_DEFINE_UTIL_OBSERVABLE)
ZOL_EXT_ABSTRACT_COMPONENT_PROPERTIES(ZOL_EXT_DEFINE_ABSTRACT_COMPONENT)
ZOL_EXT_COMPONENT_PROPERTIES(ZOL_EXT_DEFINE_COMPONENT)
ZOL_EXT_CONTAINER_PROPERTIES(ZOL_EXT_DEFINE_CONTAINER)

void TExtAbstractComponent::SetFHidden(bool Value) {
  // Kept in the member FHidden rather than in the option store, then written as the hidden config
  // option.
  FHidden = Value;
  writeOption("hidden", Value);
}

// ---------------------------------------------------------------------------------------------
// The methods without parameters, from the tables

#define ZOL_EXT_DEFINE_CALL(Class, Name, Client)                                                             \
  TExtFunction* Class::Name() {                                                                              \
    return call(StaticClass(), Client);                                                                      \
  }
// Each generated method emits Name.Client(); passed with its class's name, and returns this so
// calls can be chained.
#define ZOL_EXT_DEFINE_UTIL_OBSERVABLE_CALL(...) ZOL_EXT_DEFINE_CALL(TExtUtilObservable, __VA_ARGS__)
#define ZOL_EXT_DEFINE_ABSTRACT_COMPONENT_CALL(...) ZOL_EXT_DEFINE_CALL(TExtAbstractComponent, __VA_ARGS__)
#define ZOL_EXT_DEFINE_COMPONENT_CALL(...) ZOL_EXT_DEFINE_CALL(TExtComponent, __VA_ARGS__)
#define ZOL_EXT_DEFINE_CONTAINER_CALL(...) ZOL_EXT_DEFINE_CALL(TExtContainer, __VA_ARGS__)

ZOL_EXT_UTIL_OBSERVABLE_CALLS(ZOL_EXT_DEFINE_UTIL_OBSERVABLE_CALL)
ZOL_EXT_ABSTRACT_COMPONENT_CALLS(ZOL_EXT_DEFINE_ABSTRACT_COMPONENT_CALL)
ZOL_EXT_COMPONENT_CALLS(ZOL_EXT_DEFINE_COMPONENT_CALL)
ZOL_EXT_CONTAINER_CALLS(ZOL_EXT_DEFINE_CONTAINER_CALL)

// ---------------------------------------------------------------------------------------------
// The option store

namespace detail {

// Kind decides which union member is live: kRef constructs the reference in place, kText allocates
// an empty String on the heap, and any other kind is a zero Bits value.
TExtOptions::Slot::Slot(uint16_t AId, uint8_t AKind) : Id(AId), Kind(AKind) {
  if (Kind == kRef)
    new (&Ref) TExtRef<TExtObject>();
  else if (Kind == kText)
    Text = new String();
  else
    Bits = 0;
}

// Id and Kind are copied first because take reads this slot's Kind to know which member to move.
TExtOptions::Slot::Slot(Slot&& Other) noexcept : Id(Other.Id), Kind(Other.Kind) {
  take(Other);
}

// The self check keeps clear() from destroying the value take is about to read; clear runs before
// Kind changes so the old member is freed according to its own kind.
TExtOptions::Slot& TExtOptions::Slot::operator=(Slot&& Other) noexcept {
  if (this != &Other) {
    clear();
    Id = Other.Id;
    Kind = Other.Kind;
    take(Other);
  }
  return *this;
}

// clear frees whichever member Kind says is live.
TExtOptions::Slot::~Slot() {
  clear();
}

// Moves what Other holds into this slot, whose own value is gone; Other keeps nothing to free.
void TExtOptions::Slot::take(Slot& Other) noexcept {
  // Other keeps its Kind: a moved-from reference is still destroyed by Other's clear, while its
  // text pointer is nulled so the delete there does nothing.
  if (Kind == kRef) {
    new (&Ref) TExtRef<TExtObject>(std::move(Other.Ref));
  } else if (Kind == kText) {
    Text = Other.Text;
    Other.Text = nullptr;
  } else {
    Bits = Other.Bits;
  }
}

// Afterwards the slot is kBits holding 0, so a second clear, or the destructor after one, frees
// nothing again.
void TExtOptions::Slot::clear() noexcept {
  if (Kind == kRef)
    Ref.~TExtRef<TExtObject>();
  else if (Kind == kText)
    delete Text;
  Kind = kBits;
  Bits = 0;
}

// Binary search by Id; it relies on FSlots staying sorted ascending by Id, which place inserts and
// Erase removals both preserve.
const TExtOptions::Slot* TExtOptions::find(uint16_t Id) const {
  auto it = std::lower_bound(FSlots.begin(), FSlots.end(), Id,
                             [](const Slot& S, uint16_t Key) { return S.Id < Key; });
  return it != FSlots.end() && it->Id == Id ? &*it : nullptr;
}

// An existing slot of the same kind is returned as is; one of another kind is replaced by a fresh
// empty slot, freeing the old value, so SetBits on a text option drops the text.
TExtOptions::Slot& TExtOptions::place(uint16_t Id, uint8_t Kind) {
  auto it = std::lower_bound(FSlots.begin(), FSlots.end(), Id,
                             [](const Slot& S, uint16_t Key) { return S.Id < Key; });
  if (it != FSlots.end() && it->Id == Id) {
    if (it->Kind != Kind)
      *it = Slot(Id, Kind);
    return *it;
  }
  // Proxies set few options: grow a little at a time rather than doubling.
  if (FSlots.size() == FSlots.capacity()) {
    const size_t at = size_t(it - FSlots.begin());
    FSlots.reserve(FSlots.size() + 4);
    it = FSlots.begin() + ptrdiff_t(at);
  }
  // Inserted at the lower_bound position, which keeps the order; the returned reference holds only
  // until the next insert or erase.
  return *FSlots.emplace(it, Id, Kind);
}

// Null means the option is unset or holds another kind, which a caller can tell apart from a
// stored 0.
const int64_t* TExtOptions::Bits(uint16_t Id) const {
  const Slot* slot = find(Id);
  return slot && slot->Kind == Slot::kBits ? &slot->Bits : nullptr;
}

void TExtOptions::SetBits(uint16_t Id, int64_t Value) {
  place(Id, Slot::kBits).Bits = Value;
}

// Same rule for text: null when unset or of another kind.
const String* TExtOptions::Text(uint16_t Id) const {
  const Slot* slot = find(Id);
  return slot && slot->Kind == Slot::kText ? slot->Text : nullptr;
}

void TExtOptions::SetText(uint16_t Id, const String& Value) {
  *place(Id, Slot::kText).Text = Value;
}

const TExtRef<TExtObject>* TExtOptions::Ref(uint16_t Id) const {
  const Slot* slot = find(Id);
  return slot && slot->Kind == Slot::kRef ? &slot->Ref : nullptr;
}

// Replaces any text or bits stored under Id with a reference to Value.
void TExtOptions::SetRef(uint16_t Id, TExtObject* Value) {
  place(Id, Slot::kRef).Ref = Value;
}

// Erasing an absent Id does nothing; the found slot's address is turned back into an offset into
// FSlots.
void TExtOptions::Erase(uint16_t Id) {
  if (const Slot* slot = find(Id))
    FSlots.erase(FSlots.begin() + (slot - FSlots.data()));
}

} // namespace detail

namespace {

using TSubObject = TExtUtilObservable::TSubObject;
using TOptionDefault = TExtUtilObservable::TOptionDefault;
// Marks a sub-object held as a single object; a non-negative value is instead an offset added to
// FArrayBase for an array.
constexpr int8_t kObject = -1;

// Each class's sub-objects, in the order in which they are made ready and released; the arrays
// number on from the base class's.
constexpr TSubObject kObservableSubObjects[] = {{TExtUtilObservable::kOptionListeners, kObject}};

// Array offsets run 0, 1, 2 here and 3 to 6 in the container table, so a container's kOptionItems
// resolves to FArrayBase + 4.
constexpr TSubObject kAbstractComponentSubObjects[] = {
    {TExtAbstractComponent::kOptionBubbleEvents, 0},  {TExtAbstractComponent::kOptionHtmlObject, kObject},
    {TExtAbstractComponent::kOptionPlugins, kObject}, {TExtAbstractComponent::kOptionPluginsArray, 1},
    {TExtAbstractComponent::kOptionStateEvents, 2},   {TExtAbstractComponent::kOptionInitialConfig, kObject},
    {TExtAbstractComponent::kOptionOwnerCt, kObject}, {TExtAbstractComponent::kOptionRefOwner, kObject},
    {TExtAbstractComponent::kOptionStyleExtObject, kObject}};

constexpr TSubObject kContainerSubObjects[] = {
    {TExtContainer::kOptionBubbleEvents, 3},         {TExtContainer::kOptionDefaults, kObject},
    {TExtContainer::kOptionItems, 4},                {TExtContainer::kOptionItemsArray, 5},
    {TExtContainer::kOptionItems_, 6},               {TExtContainer::kOptionLayoutObject, kObject},
    {TExtContainer::kOptionLayoutConfig, kObject}};

// Each default is either bits with no text, as AllowDomMove's 1, or a text with bits 0.
constexpr TOptionDefault kAbstractComponentDefaults[] = {
    {TExtAbstractComponent::kOptionAllowDomMove, 1, nullptr},
    {TExtAbstractComponent::kOptionClearCls, 0, "x-form-clear-left"},
    {TExtAbstractComponent::kOptionDisabledClass, 0, "x-item-disabled"},
    {TExtAbstractComponent::kOptionLabelSeparator, 0, ":"}};

constexpr TOptionDefault kContainerDefaults[] = {{TExtContainer::kOptionAutoDestroy, 1, nullptr}};

// deferral searches all three tables whatever the proxy's class; kDefaults has no observable entry
// because that class declares no defaults.
constexpr std::span<const TSubObject> kSubObjects[] = {kObservableSubObjects, kAbstractComponentSubObjects,
                                                       kContainerSubObjects};
constexpr std::span<const TOptionDefault> kDefaults[] = {kAbstractComponentDefaults, kContainerDefaults};

// Linear search over both default tables; the first entry with the Id wins.
const TOptionDefault* findDefault(uint16_t Id) {
  for (auto table : kDefaults)
    for (const TOptionDefault& d : table)
      if (d.Id == Id)
        return &d;
  return nullptr;
}

} // namespace

// Marks the proxy as defaulted, then erases each listed option so it reads as unset. Each array
// sub-object reserves one session sequence number, and the one reserved for offset 0 is kept as
// FArrayBase; an abstract component reserves three, a container those three and then four more.
void TExtUtilObservable::initOptions(std::span<const TSubObject> SubObjects,
                                     std::span<const TOptionDefault> Defaults) {
  FDefaults = true;
  for (const TSubObject& sub : SubObjects) {
    FOptions.Erase(sub.Id);
    if (sub.Array >= 0) {
      const uint32_t number = CheckSession()->ReserveSequence();
      if (sub.Array == 0)
        FArrayBase = number;
    }
  }
  // Default options are erased as well, so that the default tables answer for them.
  for (const TOptionDefault& d : Defaults)
    FOptions.Erase(d.Id);
}

// Frees every sub-object whose option holds a reference to a live object; unset, bits and text
// options are skipped.
void TExtUtilObservable::releaseSubObjects(std::span<const TSubObject> SubObjects) {
  for (const TSubObject& sub : SubObjects)
    if (const TExtRef<TExtObject>* ref = FOptions.Ref(sub.Id))
      if (TExtObject* obj = ref->Get())
        obj->Free(false);
}

// None before initOptions or for an Id found in no table; Internal for a single sub-object; Array
// also sets Number, which is otherwise left untouched. Example: FArrayBase 40 and
// kOptionItemsArray, offset 5, give Number 45.
TExtUtilObservable::TDeferral TExtUtilObservable::deferral(uint16_t Id, uint32_t& Number) const {
  if (!FDefaults)
    return TDeferral::None;
  for (auto table : kSubObjects)
    for (const TSubObject& sub : table)
      if (sub.Id == Id) {
        if (sub.Array == kObject)
          return TDeferral::Internal;
        Number = FArrayBase + uint32_t(sub.Array);
        return TDeferral::Array;
      }
  return TDeferral::None;
}

// 0 before initOptions or for an option with no default; AllowDomMove gives 1.
int64_t TExtUtilObservable::defaultBits(uint16_t Id) const {
  const TOptionDefault* d = FDefaults ? findDefault(Id) : nullptr;
  return d ? d->Bits : 0;
}

// The default texts, one copy for all proxies.
const String& TExtUtilObservable::defaultText(uint16_t Id) const {
  // Returned when there is no default text, so the result always refers to a live String.
  static const String empty;
  // Built on first use from every default table, once for the process; C++ guarantees the single
  // initialization even across threads.
  static const std::vector<std::pair<uint16_t, String>> texts = [] {
    std::vector<std::pair<uint16_t, String>> all;
    for (auto table : kDefaults)
      for (const TOptionDefault& d : table)
        if (d.Text)
          all.emplace_back(d.Id, d.Text);
    return all;
  }();
  // Before initOptions every Id gets the empty text.
  if (FDefaults)
    for (const auto& [id, text] : texts)
      if (id == Id)
        return text;
  return empty;
}

// ---------------------------------------------------------------------------------------------
// TExtUtilObservable: the shared writers

void TExtUtilObservable::writeOption(const char* Client, const TVarRec& Value) {
  // Appends Client:<value as JSON> to the proxy's code.
  JSCode(String(Client) + ":" + VarToJSON({Value}));
}

void TExtUtilObservable::writeOption(const char* Client, TExtObject* Value) {
  // A non-null object gets DeleteFromGarbage(true) before it is written as a non-function value;
  // null skips that step.
  if (Value)
    Value->DeleteFromGarbage(true);
  JSCode(String(Client) + ":" + VarToJSON({Value, false}));
}

// The true flag marks the value as a function, where the object writers pass false.
void TExtUtilObservable::writeFunctionOption(const char* Client, TExtFunction* Value) {
  JSCode(String(Client) + ":" + VarToJSON({Value, true}));
}

void TExtUtilObservable::writeAssignment(const char* Client, const TVarRec& Value) {
  // Produces Name.Client=<JSON>; using the proxy's own JS name.
  JSCode(FJSName + "." + Client + "=" + VarToJSON({Value}) + ";");
}

void TExtUtilObservable::writeAssignment(const char* Client, TExtObject* Value) {
  if (Value)
    Value->DeleteFromGarbage(true);
  JSCode(FJSName + "." + Client + "=" + VarToJSON({Value, false}) + ";");
}

// Args and the list are joined by a comma only when Args gives text; with empty Args,
// EnableBubble(list) yields Name.enableBubble(<list JSON>);. The statement is passed with Class's
// name, and this is returned so calls can be chained.
TExtFunction* TExtUtilObservable::call(plat::TClass Class, const char* Method, TVarArray Args,
                                       TExtObjectList* Array) {
  String arguments = VarToJSON(Args);
  if (Array)
    arguments += (arguments.empty() ? "" : ",") + VarToJSON(Array);
  JSCode(FJSName + "." + Method + "(" + arguments + ");", Class->Name);
  return this;
}

// ---------------------------------------------------------------------------------------------
// TExtUtilObservable

void TExtUtilObservable::Create() {
  // The Ext object is created under the class's Ext name before InitDefaults runs the defaults
  // chain.
  CreateExt(GetExtClassName());
  InitDefaults();
}

void TExtUtilObservable::InitDefaults() {
  // Base first, so the base's sub-objects and defaults are set up before this class's.
  inherited::InitDefaults();
  initOptions(kObservableSubObjects);
}

void TExtUtilObservable::Destroy() {
  // Each class releases its own sub-objects, then the base releases its own, the reverse of
  // InitDefaults.
  releaseSubObjects(kObservableSubObjects);
  inherited::Destroy();
}

TExtFunction* TExtUtilObservable::AddEvents(TExtObject* O, const String& Optional) {
  // An object in an argument list is followed by false and a function by true, the same flags the
  // option writers use.
  return call(StaticClass(), "addEvents", {O, false, Optional});
}

TExtFunction* TExtUtilObservable::AddEvents(const String& O, const String& Optional) {
  return call(StaticClass(), "addEvents", {O, Optional});
}

TExtFunction* TExtUtilObservable::AddListener(const String& EventName, TExtFunction* Handler,
                                              TExtObject* Scope, TExtObject* Options) {
  return call(StaticClass(), "addListener", {EventName, Handler, true, Scope, false, Options, false});
}

TExtFunction* TExtUtilObservable::EnableBubble(const String& Events) {
  return call(StaticClass(), "enableBubble", {Events});
}

TExtFunction* TExtUtilObservable::EnableBubble(TExtObjectList* Events) {
  // Args is empty, so the call carries only the list's JSON.
  return call(StaticClass(), "enableBubble", {}, Events);
}

TExtFunction* TExtUtilObservable::FireEvent(const String& EventName, TExtObjectList* Args) {
  return call(StaticClass(), "fireEvent", {EventName}, Args);
}

TExtFunction* TExtUtilObservable::HasListener(const String& EventName) {
  return call(StaticClass(), "hasListener", {EventName});
}

TExtFunction* TExtUtilObservable::On(const String& EventName, TExtFunction* Handler, TExtObject* Scope,
                                     TExtObject* Options) {
  return call(StaticClass(), "on", {EventName, Handler, true, Scope, false, Options, false});
}

TExtFunction* TExtUtilObservable::RelayEvents(TExtObject* O, TExtObjectList* Events) {
  return call(StaticClass(), "relayEvents", {O, false}, Events);
}

TExtFunction* TExtUtilObservable::RemoveListener(const String& EventName, TExtFunction* Handler,
                                                 TExtObject* Scope) {
  return call(StaticClass(), "removeListener", {EventName, Handler, true, Scope, false});
}

TExtFunction* TExtUtilObservable::SuspendEvents(bool QueueSuspended) {
  return call(StaticClass(), "suspendEvents", {QueueSuspended});
}

TExtFunction* TExtUtilObservable::Un(const String& EventName, TExtFunction* Handler, TExtObject* Scope) {
  return call(StaticClass(), "un", {EventName, Handler, true, Scope, false});
}

// ---------------------------------------------------------------------------------------------
// TExtAbstractComponent

void TExtAbstractComponent::InitDefaults() {
  inherited::InitDefaults();
  initOptions(kAbstractComponentSubObjects, kAbstractComponentDefaults);
}

void TExtAbstractComponent::Destroy() {
  releaseSubObjects(kAbstractComponentSubObjects);
  inherited::Destroy();
}

TExtObject* TExtAbstractComponent::DestroyJS() {
  // Written directly rather than through call, and returns this as a TExtObject.
  JSCode(FJSName + ".destroy();", StaticClass()->Name);
  return this;
}

TExtFunction* TExtAbstractComponent::ApplyToMarkup(const String& El) {
  return call(StaticClass(), "applyToMarkup", {El});
}

TExtFunction* TExtAbstractComponent::ApplyToMarkup(THTMLElement* El) {
  return call(StaticClass(), "applyToMarkup", {El, false});
}

TExtFunction* TExtAbstractComponent::Bubble(TExtFunction* Fn, TExtObject* Scope, TExtObjectList* Args) {
  return call(StaticClass(), "bubble", {Fn, true, Scope, false}, Args);
}

TExtFunction* TExtAbstractComponent::CloneConfig(TExtObject* Overrides) {
  return call(StaticClass(), "cloneConfig", {Overrides, false});
}

TExtFunction* TExtAbstractComponent::FindParentBy(TExtFunction* Fn) {
  return call(StaticClass(), "findParentBy", {Fn, true});
}

TExtFunction* TExtAbstractComponent::FindParentByType(const String& Xtype, bool Shallow) {
  return call(StaticClass(), "findParentByType", {Xtype, Shallow});
}

TExtFunction* TExtAbstractComponent::FindParentByType(TExtComponent* Xtype, bool Shallow) {
  return call(StaticClass(), "findParentByType", {Xtype, false, Shallow});
}

// Delay may be a flag or a count; each overload passes it as given.
TExtFunction* TExtAbstractComponent::Focus(bool SelectText, bool Delay) {
  return call(StaticClass(), "focus", {SelectText, Delay});
}

TExtFunction* TExtAbstractComponent::Focus(bool SelectText, int Delay) {
  return call(StaticClass(), "focus", {SelectText, Delay});
}

TExtFunction* TExtAbstractComponent::IsXType(const String& Xtype, bool Shallow) {
  return call(StaticClass(), "isXType", {Xtype, Shallow});
}

TExtFunction* TExtAbstractComponent::IsXType(TExtComponent* Xtype, bool Shallow) {
  return call(StaticClass(), "isXType", {Xtype, false, Shallow});
}

TExtFunction* TExtAbstractComponent::Mon(TExtObject* Item, TExtObject* Ename, TExtFunction* Fn,
                                         TExtObject* Scope, TExtObject* Opt) {
  return call(StaticClass(), "mon", {Item, false, Ename, false, Fn, true, Scope, false, Opt, false});
}

TExtFunction* TExtAbstractComponent::Mon(TExtObject* Item, const String& Ename, TExtFunction* Fn,
                                         TExtObject* Scope, TExtObject* Opt) {
  return call(StaticClass(), "mon", {Item, false, Ename, Fn, true, Scope, false, Opt, false});
}

TExtFunction* TExtAbstractComponent::Mun(TExtObject* Item, TExtObject* Ename, TExtFunction* Fn,
                                         TExtObject* Scope) {
  return call(StaticClass(), "mun", {Item, false, Ename, false, Fn, true, Scope, false});
}

TExtFunction* TExtAbstractComponent::Mun(TExtObject* Item, const String& Ename, TExtFunction* Fn,
                                         TExtObject* Scope) {
  return call(StaticClass(), "mun", {Item, false, Ename, Fn, true, Scope, false});
}

TExtFunction* TExtAbstractComponent::RemoveClass(const String& Cls) {
  return call(StaticClass(), "removeClass", {Cls});
}

// Container comes as an object or a name, and Position as text or an index, across the four
// overloads.
TExtFunction* TExtAbstractComponent::Render(TExtObject* Container, const String& Position) {
  return call(StaticClass(), "render", {Container, false, Position});
}

TExtFunction* TExtAbstractComponent::Render(TExtObject* Container, int Position) {
  return call(StaticClass(), "render", {Container, false, Position});
}

TExtFunction* TExtAbstractComponent::Render(const String& Container, const String& Position) {
  return call(StaticClass(), "render", {Container, Position});
}

TExtFunction* TExtAbstractComponent::Render(const String& Container, int Position) {
  return call(StaticClass(), "render", {Container, Position});
}

TExtFunction* TExtAbstractComponent::SetDisabled(bool Disabled) {
  return call(StaticClass(), "setDisabled", {Disabled});
}

TExtFunction* TExtAbstractComponent::SetVisible(bool Visible) {
  return call(StaticClass(), "setVisible", {Visible});
}

TExtFunction* TExtAbstractComponent::Update(const String& HtmlOrData, bool LoadScripts,
                                            TExtFunction* Callback) {
  return call(StaticClass(), "update", {HtmlOrData, LoadScripts, Callback, true});
}

// ---------------------------------------------------------------------------------------------
// TExtComponent

TExtFunction* TExtComponent::GetBox(bool Local) {
  return call(StaticClass(), "getBox", {Local});
}

TExtFunction* TExtComponent::GetPosition(bool Local) {
  return call(StaticClass(), "getPosition", {Local});
}

TExtFunction* TExtComponent::SetAutoScroll(bool Scroll) {
  return call(StaticClass(), "setAutoScroll", {Scroll});
}

TExtFunction* TExtComponent::SetHeight(int Height) {
  return call(StaticClass(), "setHeight", {Height});
}

TExtFunction* TExtComponent::SetWidth(int Width) {
  return call(StaticClass(), "setWidth", {Width});
}

TExtFunction* TExtComponent::SetPagePosition(int X, int Y) {
  return call(StaticClass(), "setPagePosition", {X, Y});
}

TExtFunction* TExtComponent::SetPosition(int Left, int Top) {
  // Mobile proxies get two statements, setLeft then setTop, and return the second call's result,
  // which is this.
  if (!FIsMobile)
    return call(StaticClass(), "setPosition", {Left, Top});
  call(StaticClass(), "setLeft", {Left});
  return call(StaticClass(), "setTop", {Top});
}

TExtFunction* TExtComponent::SetSize(const String& Width, const String& Height) {
  return call(StaticClass(), "setSize", {Width, Height});
}

TExtFunction* TExtComponent::UpdateBox(TExtObject* Box) {
  return call(StaticClass(), "updateBox", {Box, false});
}

// ---------------------------------------------------------------------------------------------
// TExtContainer

void TExtContainer::InitDefaults() {
  // Runs after TExtAbstractComponent's InitDefaults, so the four container arrays are reserved
  // after its three.
  inherited::InitDefaults();
  initOptions(kContainerSubObjects, kContainerDefaults);
}

// The defaults function is not released here: it is written as a function, not held.
void TExtContainer::Destroy() {
  releaseSubObjects(kContainerSubObjects);
  inherited::Destroy();
}

TExtFunction* TExtContainer::Add(TExtObject* Component) {
  return call(StaticClass(), "add", {Component, false});
}

// A single object is passed with the false flag; a list goes in as the call's array argument.
TExtFunction* TExtContainer::Add(TExtObjectList* Component) {
  return call(StaticClass(), "add", {}, Component);
}

TExtFunction* TExtContainer::Cascade(TExtFunction* Fn, TExtObject* Scope, TExtObjectList* Args) {
  return call(StaticClass(), "cascade", {Fn, true, Scope, false}, Args);
}

TExtFunction* TExtContainer::DoLayout(bool Shallow, bool Force) {
  return call(StaticClass(), "doLayout", {Shallow, Force});
}

TExtFunction* TExtContainer::Find(const String& Prop, const String& Value) {
  return call(StaticClass(), "find", {Prop, Value});
}

TExtFunction* TExtContainer::FindBy(TExtFunction* Fn, TExtObject* Scope) {
  return call(StaticClass(), "findBy", {Fn, true, Scope, false});
}

TExtFunction* TExtContainer::FindById(const String& Id) {
  return call(StaticClass(), "findById", {Id});
}

TExtFunction* TExtContainer::FindByType(const String& Xtype, bool Shallow) {
  return call(StaticClass(), "findByType", {Xtype, Shallow});
}

TExtFunction* TExtContainer::Get(const String& Key) {
  return call(StaticClass(), "get", {Key});
}

TExtFunction* TExtContainer::Get(int Key) {
  return call(StaticClass(), "get", {Key});
}

TExtFunction* TExtContainer::GetComponent(const String& Comp) {
  return call(StaticClass(), "getComponent", {Comp});
}

TExtFunction* TExtContainer::GetComponent(int Comp) {
  return call(StaticClass(), "getComponent", {Comp});
}

TExtFunction* TExtContainer::Insert(int Index, TExtComponent* Component) {
  return call(StaticClass(), "insert", {Index, Component, false});
}

TExtFunction* TExtContainer::Remove(TExtComponent* Component, bool AutoDestroy) {
  return call(StaticClass(), "remove", {Component, false, AutoDestroy});
}

TExtFunction* TExtContainer::Remove(const String& Component, bool AutoDestroy) {
  return call(StaticClass(), "remove", {Component, AutoDestroy});
}

// AutoDestroy is the only argument, passed as a flag.
TExtFunction* TExtContainer::RemoveAll(bool AutoDestroy) {
  return call(StaticClass(), "removeAll", {AutoDestroy});
}

} // namespace zol
