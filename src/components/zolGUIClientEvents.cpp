/*
 * Holds a control's two lists of browser-side event code, and makes each list only when something
 * asks to write it. The published Enabled, ExtEvents and ZolEvents properties go through the
 * getters and setters here, and those make a missing list. ExtLines, ZolLines and IsStored read
 * without making one, and fall back to a shared empty list. Assign copies both lists from other
 * client events and leaves Enabled alone; Destroy frees whichever lists were made.
 */
#include "components/zolGUIClientEvents.h"

#include "platform/rtti/Published.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolEventStrings, plat::TStringList)

PLAT_IMPLEMENT_PUBLISHED(TZolClientEvents, plat::TPersistent) {
  using T = TZolClientEvents;
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
  P.Property("ExtEvents", &T::ExtEvents, &T::SetExtEvents);
  P.Property("ZolEvents", &T::ZolEvents, &T::SetZolEvents);
}

void TZolClientEvents::Create(plat::TComponent* Owner) {
  Fowner = Owner;
  FEnabled = true;
}

void TZolClientEvents::Destroy() {
  plat::FreeAndNil(FExtEvents);
  plat::FreeAndNil(FZolEvents);
  inherited::Destroy();
}

namespace {

// Makes the list on the first call and writes it back through the reference, so the owner's field
// keeps it; later calls return the same list.
TZolEventStrings* made(TZolEventStrings*& List) {
  if (!List)
    List = plat::NewObject<TZolEventStrings>();
  return List;
}

const plat::TStrings& lines(const TZolEventStrings* List) {
  // Never changed, so any thread may read it.
  static const TZolEventStrings* const empty = plat::NewObject<TZolEventStrings>();
  return List ? *List : *empty;
}

// A list that neither side has stays unmade; one that only the target has is emptied as a
// fresh list would leave it.
void assignLines(TZolEventStrings*& Target, TZolEventStrings* Source) {
  if (Source) {
    made(Target)->Assign(Source);
  } else if (Target) {
    // The fresh list serves only as an empty source for Assign, so the target ends as a new list
    // would be.
    plat::TAutoFree<TZolEventStrings> fresh(plat::NewObject<TZolEventStrings>());
    Target->Assign(fresh.get());
  }
}

} // namespace

TZolEventStrings* TZolClientEvents::ExtEvents() {
  return made(FExtEvents);
}

TZolEventStrings* TZolClientEvents::ZolEvents() {
  return made(FZolEvents);
}

const plat::TStrings& TZolClientEvents::ExtLines() const {
  return lines(FExtEvents);
}

const plat::TStrings& TZolClientEvents::ZolLines() const {
  return lines(FZolEvents);
}

void TZolClientEvents::SetExtEvents(plat::TStrings* Value) {
  made(FExtEvents)->Assign(Value);
}

void TZolClientEvents::SetZolEvents(plat::TStrings* Value) {
  made(FZolEvents)->Assign(Value);
}

bool TZolClientEvents::IsStored() const {
  // Reads through ExtLines and ZolLines, so asking whether to store never makes a list.
  return !FEnabled || ExtLines().Count() > 0 || ZolLines().Count() > 0;
}

void TZolClientEvents::Assign(plat::TPersistent* Source) {
  auto* source = plat::ObjectAs<TZolClientEvents>(Source);
  if (!source) {
    // Any source that is not client events goes to the base class.
    inherited::Assign(Source);
    return;
  }
  assignLines(FExtEvents, source->FExtEvents);
  assignLines(FZolEvents, source->FZolEvents);
}

} // namespace zol
