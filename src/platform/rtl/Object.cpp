/*
 * Implements the class-chain walk, TObject's own class information, the end-of-life path through
 * Free, and the checked factory that NewInstanceOf relies on.
 */
#include "platform/rtl/Object.h"

#include "platform/rtl/Exceptions.h"

namespace plat {

bool TClassInfo::InheritsFrom(TClass ancestor) const {
  // The walk starts at this class itself, so every class inherits from itself.
  for (TClass c = this; c; c = c->Parent)
    if (c == ancestor)
      return true;
  return false;
}

TClass TObject::StaticClass() {
  static const TClassInfo info{"TObject", nullptr, nullptr};
  return &info;
}

TClass TObject::ClassType() const {
  return StaticClass();
}

String TObject::ClassName() const {
  return ClassType()->Name;
}

void TObject::Free() {
  BeforeDestruction();
  Destroy();
  // The object's memory goes here, so no member may be used after Free.
  delete this;
}

void TFreeDeleter::operator()(TObject* obj) const {
  if (obj)
    obj->Free();
}

TObject* NewInstanceOf(TClass AClass, TClass Base) {
  // A null class, a class outside Base's tree, and a class without an allocation routine all raise
  // the same EInvalidCast.
  if (!AClass || !AClass->InheritsFrom(Base) || !AClass->NewInstance)
    throw EInvalidCast("Invalid class typecast");
  return AClass->NewInstance();
}

void TObject::DestroyFailedConstruction() {
  try {
    Destroy();
  } catch (...) {
    // The construction error is the one that goes on.
  }
  delete this;
}

} // namespace plat
