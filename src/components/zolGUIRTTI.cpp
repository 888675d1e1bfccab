/*
 * Holds the process-wide switch between design and web mode, and wraps the platform's runtime type
 * information to read and write properties by name. Web mode holds only when design mode is off
 * and the calling thread is not the one recorded by InitVCLThreadId. TZolWebModeScope swaps both
 * values in and restores them when destroyed. The plain accessors do nothing on a null object or,
 * when asked, on an unpublished name. The inherited ones find a declaration of the name up the
 * class chain and raise when there is none. Set values travel as buffers of up to four bytes,
 * least significant byte first.
 */
#include "components/zolGUIRTTI.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtti/PropAccess.h"

#include <cstdint>
#include <cstring>

namespace zol {

// Starts on, so no thread is in web mode until something clears it.
std::atomic<bool> ZolDesignMode{true};
std::atomic<plat::TThreadID> VCLThreadId{0};

bool ZolWebMode() {
  return !ZolDesignMode.load() && plat::GetCurrentThreadId() != VCLThreadId.load();
}

void InitVCLThreadId() {
  VCLThreadId.store(plat::GetCurrentThreadId());
}

// exchange returns the old values, which the destructor puts back. Nested scopes restore correctly
// when they end in reverse order.
TZolWebModeScope::TZolWebModeScope(bool DesignMode, plat::TThreadID ThreadId)
    : FDesignMode(ZolDesignMode.exchange(DesignMode)), FThreadId(VCLThreadId.exchange(ThreadId)) {}

TZolWebModeScope::~TZolWebModeScope() {
  ZolDesignMode.store(FDesignMode);
  VCLThreadId.store(FThreadId);
}

namespace {

// Whether a published access may go ahead: an object, and with OnlyIfPublished a published name.
bool mayAccess(plat::TObject* Obj, const String& Name, bool OnlyIfPublished) {
  // The short circuit keeps IsPublishedProp from ever seeing a null object.
  return Obj && (!OnlyIfPublished || plat::IsPublishedProp(Obj, Name));
}

// Sets of the streaming format fit in 32 bits.
constexpr int kMaxSetBufferSize = 4;

void checkSetBufferSize(int Size, const char* Routine) {
  // A Size of 0 passes, and then no bytes are copied either way.
  if (Size < 0 || Size > kMaxSetBufferSize)
    throw plat::Exception(String(Routine) + ": Unexpected buffer size!");
}

// The declaration of Name furthest up from the object's class that still has the accessor of
// the one the class sees, or the first one above it with another accessor.
plat::PPropInfo inheritedDeclaration(plat::TObject* Obj, const String& Name,
                                     plat::TAccessorId plat::TPropInfo::*Accessor) {
  plat::PPropInfo found = plat::GetPropInfo(Obj, Name);
  if (!found)
    return nullptr;
  const plat::TAccessorId& own = found->*Accessor;
  // Climbs from the class that declares the property to its parent, one step at a time. Example:
  // when C's declaration shares its accessor with B's and A's differs, the walk passes B and stops
  // on A, returning A's declaration. When no class above declares the name, the last match is
  // kept.
  for (plat::TClass c = found->Declarer ? found->Declarer->Parent : nullptr; c;) {
    plat::PPropInfo above = plat::GetPropInfo(c, Name);
    if (!above)
      break;
    found = above;
    if (!(above->*Accessor == own))
      break;
    c = above->Declarer ? above->Declarer->Parent : nullptr;
  }
  return found;
}

// Raises on every path, so the callers below return only a declaration that was found.
[[noreturn]] void notFound(const char* Routine, const String& Name) {
  throw plat::Exception(String(Routine) + ": Property [" + Name + "] not found.");
}

plat::PPropInfo inheritedSetter(plat::TObject* Obj, const String& Name) {
  plat::PPropInfo info = GetInheritedPropInfo_SetProc(Obj, Name);
  if (!info)
    notFound("SetInheritedPropValue", Name);
  return info;
}

plat::PPropInfo inheritedGetter(plat::TObject* Obj, const String& Name) {
  plat::PPropInfo info = GetInheritedPropInfo_GetProc(Obj, Name);
  if (!info)
    notFound("GetInheritedPropValue", Name);
  return info;
}

// The framework's components and controls publish what they mean to be set; they are told by
// class name, as this unit sits below the classes themselves.
bool isFrameworkObject(const plat::TObject* Obj) {
  if (!Obj)
    return false;
  // Every ancestor is checked, so any class derived from either name counts.
  for (plat::TClass c = Obj->ClassType(); c; c = c->Parent)
    if (String(c->Name) == "TZolComponent" || String(c->Name) == "TZolControl")
      return true;
  return false;
}

// The object acted on and the declaration of Name to use on it, for setting or for reading.
struct TTargetProp {
  plat::TObject* Obj;
  plat::PPropInfo Info;
};

TTargetProp setterOf(plat::TObject* Obj, plat::TObject* Target, const String& Name) {
  plat::TObject* o = Target ? Target : Obj;
  // Target, when given, replaces Obj. A framework object gets the declaration its own class sees;
  // any other object gets the inherited one, which raises when the name is missing.
  return {o, isFrameworkObject(o) ? plat::FindPropInfo(o, Name) : inheritedSetter(o, Name)};
}

TTargetProp getterOf(plat::TObject* Obj, plat::TObject* Target, const String& Name) {
  plat::TObject* o = Target ? Target : Obj;
  return {o, isFrameworkObject(o) ? plat::FindPropInfo(o, Name) : inheritedGetter(o, Name)};
}

} // namespace

void SetProperty(plat::TObject* Obj, const String& Name, const plat::Variant& Value, bool OnlyIfPublished) {
  if (mayAccess(Obj, Name, OnlyIfPublished))
    plat::SetPropValue(Obj, Name, Value);
}

void GetProperty(plat::TObject* Obj, const String& Name, bool OnlyIfPublished, plat::Variant& Value) {
  // Emptied first, so a skipped access leaves an empty Variant rather than the caller's old value.
  Value = plat::Variant();
  if (mayAccess(Obj, Name, OnlyIfPublished))
    Value = plat::GetPropValue(Obj, Name);
}

void SetClassProperty(plat::TObject* Obj, const String& Name, plat::TObject* Value, bool OnlyIfPublished) {
  if (mayAccess(Obj, Name, OnlyIfPublished))
    plat::SetObjectProp(Obj, Name, Value);
}

void GetClassProperty(plat::TObject* Obj, const String& Name, bool OnlyIfPublished, plat::TObject*& Value) {
  Value = nullptr;
  if (mayAccess(Obj, Name, OnlyIfPublished))
    Value = plat::GetObjectProp(Obj, Name);
}

void SetMethodProperty(plat::TObject* Obj, const String& Name, bool OnlyIfPublished, plat::TMethod::Code Code,
                       plat::TObject* Data) {
  if (mayAccess(Obj, Name, OnlyIfPublished))
    plat::SetMethodProp(Obj, Name, plat::TMethod{Code, Data});
}

void GetSetProperty(plat::TObject* Obj, const String& Name, int Size, void* Buffer) {
  checkSetBufferSize(Size, "GetSetProperty");
  // Only the first Size bytes of the 32 bits reach Buffer. Example: bits 0x0102 with Size 1 writes
  // the single byte 0x02.
  auto bits = uint32_t(plat::GetOrdProp(Obj, plat::FindPropInfo(Obj, Name)));
  unsigned char bytes[kMaxSetBufferSize];
  for (int i = 0; i < kMaxSetBufferSize; ++i)
    bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  if (Size > 0)
    std::memcpy(Buffer, bytes, size_t(Size));
}

void SetSetProperty(plat::TObject* Obj, const String& Name, int Size, const void* Buffer) {
  checkSetBufferSize(Size, "SetSetProperty");
  // Zero-filled, so bytes beyond Size read as zero. Example: Size 1 with byte 0x05 stores 5.
  unsigned char bytes[kMaxSetBufferSize] = {};
  if (Size > 0)
    std::memcpy(bytes, Buffer, size_t(Size));
  uint32_t bits = 0;
  for (int i = 0; i < kMaxSetBufferSize; ++i)
    bits |= uint32_t(bytes[i]) << (8 * i);
  plat::SetOrdProp(Obj, plat::FindPropInfo(Obj, Name), int64_t(bits));
}

plat::PPropInfo GetInheritedPropInfo_SetProc(plat::TObject* Obj, const String& Name) {
  return inheritedDeclaration(Obj, Name, &plat::TPropInfo::SetterId);
}

plat::PPropInfo GetInheritedPropInfo_GetProc(plat::TObject* Obj, const String& Name) {
  return inheritedDeclaration(Obj, Name, &plat::TPropInfo::GetterId);
}

void SetInheritedPropValue(plat::TObject* Obj, const String& Name, const plat::Variant& Value) {
  // Raises through inheritedSetter when no class declares the name.
  plat::SetPropValue(Obj, inheritedSetter(Obj, Name), Value);
}

void GetInheritedPropValue(plat::TObject* Obj, const String& Name, plat::Variant& Value) {
  Value = plat::GetPropValue(Obj, inheritedGetter(Obj, Name));
}

void SetInheritedProperty(plat::TObject* Obj, const String& Name, const plat::Variant& Value,
                          plat::TObject* Target) {
  TTargetProp p = setterOf(Obj, Target, Name);
  plat::SetPropValue(p.Obj, p.Info, Value);
}

void GetInheritedProperty(plat::TObject* Obj, const String& Name, plat::TObject* Target,
                          plat::Variant& Value) {
  TTargetProp p = getterOf(Obj, Target, Name);
  Value = plat::GetPropValue(p.Obj, p.Info);
}

void SetInheritedMethod(plat::TObject* Obj, const String& Name, const plat::TMethod& Value,
                        plat::TObject* Target) {
  TTargetProp p = setterOf(Obj, Target, Name);
  plat::SetMethodProp(p.Obj, p.Info, Value);
}

void GetInheritedMethod(plat::TObject* Obj, const String& Name, plat::TObject* Target, plat::TMethod& Value) {
  TTargetProp p = getterOf(Obj, Target, Name);
  Value = plat::GetMethodProp(p.Obj, p.Info);
}

void SetInheritedClassProperty(plat::TObject* Obj, const String& Name, plat::TObject* Value,
                               plat::TObject* Target) {
  TTargetProp p = setterOf(Obj, Target, Name);
  plat::SetObjectProp(p.Obj, p.Info, Value);
}

void GetInheritedClassProperty(plat::TObject* Obj, const String& Name, plat::TObject* Target,
                               plat::TObject*& Value) {
  TTargetProp p = getterOf(Obj, Target, Name);
  Value = plat::GetObjectProp(p.Obj, p.Info);
}

void SetComponentProps(plat::TObject* Obj, plat::TStrings* Lines) {
  if (!Lines)
    return;
  // Each name=value line is set as a text Variant, and only when the name is published; other
  // names are skipped silently.
  for (int i = 0; i < Lines->Count(); ++i)
    SetProperty(Obj, Lines->Names(i), plat::Variant(Lines->ValueFromIndex(i)), true);
}

void GetExtFormProps(plat::TClass AClass, plat::TStringList*& List) {
  // A list that already exists is left exactly as it is. A new one gets the name of every property
  // of AClass, or stays empty when AClass is null.
  if (List)
    return;
  List = plat::NewObject<plat::TStringList>();
  if (AClass)
    for (plat::PPropInfo info : plat::GetPropInfos(AClass))
      List->Add(info->Name);
}

void RemoveFormProps(plat::TStrings* List, const String& Name) {
  if (!List)
    return;
  // Removes only the first entry that matches.
  int i = List->IndexOf(Name);
  if (i >= 0)
    List->Delete(i);
}

} // namespace zol
