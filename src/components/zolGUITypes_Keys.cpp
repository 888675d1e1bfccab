// The key settings of forms and the main module, and the literals the browser reads them from.
#include "components/zolGUITypes.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolStrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtti/Published.h"

namespace zol {

// Each Default is the value the published property is declared to start from.
PLAT_IMPLEMENT_PUBLISHED(TZolKey, plat::TPersistent) {
  using T = TZolKey;
  P.Property("Key", &T::Key, &T::SetKey).Default(uint16_t(0));
  P.Property("ShiftState", &T::ShiftState, &T::SetShiftState).Default(TZolShiftState{});
  P.Property("HandleBrowser", &T::HandleBrowser, &T::SetHandleBrowser).Default(false);
}

PLAT_IMPLEMENT_PUBLISHED(TZolNavigateKeys, plat::TPersistent) {
  using T = TZolNavigateKeys;
  P.Property("Cycle", &T::Cycle, &T::SetCycle).Default(true);
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
  P.Property("HandleTabs", &T::HandleTabs, &T::SetHandleTabs).Default(true);
  P.Property("Prior", &T::Prior, &T::SetPrior);
  P.Property("Next", &T::Next, &T::SetNext);
  P.Property("KeySubmit", &T::KeySubmit, &T::SetKeySubmit);
  P.Property("KeyCancel", &T::KeyCancel, &T::SetKeyCancel);
  P.Property("SelectText", &T::SelectText, &T::SetSelectText).Default(false);
}

// The form variant re-declares Enabled with default false, matching Create, which switches it off.
PLAT_IMPLEMENT_PUBLISHED(TZolFormNavigateKeys, TZolNavigateKeys) {
  using T = TZolFormNavigateKeys;
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(false);
}

PLAT_IMPLEMENT_PUBLISHED(TZolMonitoredKeyItem, plat::TCollectionItem) {
  using T = TZolMonitoredKeyItem;
  P.Property("KeyStart", &T::KeyStart, &T::SetKeyStart).Default(uint16_t(0));
  P.Property("KeyEnd", &T::KeyEnd, &T::SetKeyEnd).Default(uint16_t(0));
  P.Property("CharStart", &T::CharStart, &T::SetCharStart).Default(char16_t(0));
  P.Property("CharEnd", &T::CharEnd, &T::SetCharEnd).Default(char16_t(0));
  P.Property("HandleBrowser", &T::HandleBrowser, &T::SetHandleBrowser).Default(true);
}

PLAT_IMPLEMENT_CLASS(TZolMonitoredKeysCollection, plat::TOwnedCollection)

PLAT_IMPLEMENT_PUBLISHED(TZolMonitoredKeys, plat::TPersistent) {
  using T = TZolMonitoredKeys;
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(false);
  P.Property("KeyEnableAll", &T::KeyEnableAll, &T::SetKeyEnableAll).Default(false);
  P.Property("KeyHandleAll", &T::KeyHandleAll, &T::SetKeyHandleAll).Default(true);
  P.Property("Keys", &T::Keys, &T::SetKeys);
}

namespace {

// The members of one navigation key; the modifiers are always written.
String keyMembers(const TZolKey* Key) {
  String r;
  // A key code of 0 is left out. The shift bits are always written, so a key of 13 with
  // HandleBrowser and no modifiers gives "k:13,h:true,s:0". There is no trailing comma, since the
  // caller closes the braces.
  if (Key->Key() != 0)
    r += "k:" + plat::IntToStr(Key->Key()) + ",";
  if (Key->HandleBrowser())
    r += "h:true,";
  return r + "s:" + plat::IntToStr(int64_t(Key->ShiftState().Bits()));
}

// Characters 1 to 5 are the bridge's marks, which the string writer and the response's clean-up
// act on (character 1 would leave the string open, 3 would make it a comment): they are written as
// escapes, which the browser reads as the same characters.
String charLiteral(char16_t C) {
  if (C >= 1 && C <= 5)
    return "\"\\u000" + plat::IntToStr(C) + "\"";
  String text;
  // Any other character is encoded as UTF-8 before StrToJS quotes and escapes it.
  plat::AppendUtf8(text, C);
  return StrToJS(text);
}

} // namespace

// --- TZolKey ---

void TZolKey::Assign(plat::TPersistent* Source) {
  // Only another TZolKey is copied field by field; any other source goes to the base class.
  if (auto* source = plat::ObjectAs<TZolKey>(Source)) {
    FKey = source->FKey;
    FShiftState = source->FShiftState;
    FHandleBrowser = source->FHandleBrowser;
    return;
  }
  inherited::Assign(Source);
}

// --- TZolNavigateKeys ---

void TZolNavigateKeys::Create() {
  // The four keys are owned here and freed in Destroy. Every setter and Assign copies into them,
  // never replacing the pointers.
  FNext = plat::NewObject<TZolKey>();
  FPrior = plat::NewObject<TZolKey>();
  FSubmit = plat::NewObject<TZolKey>();
  FCancel = plat::NewObject<TZolKey>();
}

void TZolNavigateKeys::Destroy() {
  plat::FreeAndNil(FNext);
  plat::FreeAndNil(FPrior);
  plat::FreeAndNil(FSubmit);
  plat::FreeAndNil(FCancel);
  inherited::Destroy();
}

// Value's settings are copied, so the caller keeps ownership of Value.
void TZolNavigateKeys::SetPrior(TZolKey* Value) {
  FPrior->Assign(Value);
}
void TZolNavigateKeys::SetNext(TZolKey* Value) {
  FNext->Assign(Value);
}
void TZolNavigateKeys::SetKeySubmit(TZolKey* Value) {
  FSubmit->Assign(Value);
}
void TZolNavigateKeys::SetKeyCancel(TZolKey* Value) {
  FCancel->Assign(Value);
}

void TZolNavigateKeys::Assign(plat::TPersistent* Source) {
  if (auto* source = plat::ObjectAs<TZolNavigateKeys>(Source)) {
    FEnabled = source->FEnabled;
    FHandleTabs = source->FHandleTabs;
    FCycle = source->FCycle;
    FSelectText = source->FSelectText;
    FPrior->Assign(source->FPrior);
    FNext->Assign(source->FNext);
    FSubmit->Assign(source->FSubmit);
    FCancel->Assign(source->FCancel);
    return;
  }
  inherited::Assign(Source);
}

String TZolNavigateKeys::ToJson() const {
  // A disabled set writes nothing but the empty object, not even its flags.
  if (!FEnabled)
    return "{}";
  String r = "{e:true,";
  if (FSelectText)
    r += "st:true,";
  if (FHandleTabs)
    r += "t:true,";
  if (FCycle)
    r += "c:true,";
  // Every key object is written even when empty, because keyMembers always yields at least "s:".
  r += "gn:{" + keyMembers(FNext) + "},";
  r += "gp:{" + keyMembers(FPrior) + "},";
  r += "gs:{" + keyMembers(FSubmit) + "},";
  r += "gc:{" + keyMembers(FCancel) + "}";
  return r + "}";
}

void TZolFormNavigateKeys::Create() {
  inherited::Create();
  // The base Create enables nothing itself. This call makes the disabled state of forms explicit
  // after it.
  SetEnabled(false);
}

// --- TZolMonitoredKeyItem ---

void TZolMonitoredKeyItem::SetKeyStart(uint16_t Value) {
  if (Value != FKeyStart)
    FKeyStart = Value;
}
void TZolMonitoredKeyItem::SetKeyEnd(uint16_t Value) {
  if (Value != FKeyEnd)
    FKeyEnd = Value;
}
void TZolMonitoredKeyItem::SetCharStart(char16_t Value) {
  if (Value != FCharStart)
    FCharStart = Value;
}
void TZolMonitoredKeyItem::SetCharEnd(char16_t Value) {
  if (Value != FCharEnd)
    FCharEnd = Value;
}

// Dest's setters receive the values; HandleBrowser is written straight to the field.
void TZolMonitoredKeyItem::AssignTo(plat::TPersistent* Dest) {
  if (auto* dest = plat::ObjectAs<TZolMonitoredKeyItem>(Dest)) {
    dest->SetCharStart(FCharStart);
    dest->SetCharEnd(FCharEnd);
    dest->SetKeyStart(FKeyStart);
    dest->SetKeyEnd(FKeyEnd);
    dest->FHandleBrowser = FHandleBrowser;
    return;
  }
  inherited::AssignTo(Dest);
}

String TZolMonitoredKeyItem::ToJson() const {
  // Zero values are left out, and HandleBrowser only when false, its default being true. KeyStart
  // 112 and KeyEnd 123 give "{ks:112,ke:123}"; an item with all defaults gives "{}".
  String r = "{";
  if (FKeyStart != 0)
    r += "ks:" + plat::IntToStr(FKeyStart) + ",";
  if (FKeyEnd != 0)
    r += "ke:" + plat::IntToStr(FKeyEnd) + ",";
  if (FCharStart != 0)
    r += "cs:" + charLiteral(FCharStart) + ",";
  if (FCharEnd != 0)
    r += "ce:" + charLiteral(FCharEnd) + ",";
  if (!FHandleBrowser)
    r += "h:false,";
  return RemoveTrailingChar(r, ',') + "}";
}

// --- TZolMonitoredKeysCollection ---

TZolMonitoredKeyItem* TZolMonitoredKeysCollection::Items(int Index) const {
  // A typed view of the base item. ToJson skips items for which this yields null.
  return plat::ObjectAs<TZolMonitoredKeyItem>(inherited::Items(Index));
}

void TZolMonitoredKeysCollection::SetItems(int Index, TZolMonitoredKeyItem* Value) {
  // The existing item takes Value's settings; the collection keeps its own item.
  inherited::Items(Index)->Assign(Value);
}

// --- TZolMonitoredKeys ---

void TZolMonitoredKeys::Create(plat::TPersistent* AOwner) {
  FOwner = AOwner;
  // The collection is owned here, makes TZolMonitoredKeyItem items, and is freed in Destroy.
  FKeys = plat::NewObject<TZolMonitoredKeysCollection>(this, TZolMonitoredKeyItem::StaticClass());
}

void TZolMonitoredKeys::Destroy() {
  plat::FreeAndNil(FKeys);
  inherited::Destroy();
}

void TZolMonitoredKeys::SetKeys(TZolMonitoredKeysCollection* Value) {
  FKeys->Assign(Value);
}

void TZolMonitoredKeys::AssignTo(plat::TPersistent* Dest) {
  if (auto* dest = plat::ObjectAs<TZolMonitoredKeys>(Dest)) {
    dest->FEnabled = FEnabled;
    dest->FKeyEnableAll = FKeyEnableAll;
    dest->FKeyHandleAll = FKeyHandleAll;
    // Items are copied through the collection's Assign into Dest's own collection.
    dest->FKeys->Assign(FKeys);
    return;
  }
  inherited::AssignTo(Dest);
}

String TZolMonitoredKeys::ToJson() const {
  String r = "{";
  if (FEnabled)
    r += "e:true,";
  if (FKeyEnableAll)
    r += "ea:true,";
  if (!FKeyHandleAll)
    r += "ha:false,";
  // With no items, "a:[" has no comma to strip, so the result ends "a:[]}".
  r += "a:[";
  for (int i = 0; i < FKeys->Count(); ++i)
    if (const TZolMonitoredKeyItem* item = FKeys->Items(i))
      r += item->ToJson() + ",";
  return RemoveTrailingChar(r, ',') + "]}";
}

} // namespace zol
