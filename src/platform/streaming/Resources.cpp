/*
 * Keeps a process-wide table of named byte arrays and offers a read-only stream over any one of
 * them. The table is keyed by the upper-cased name and guarded by a shared mutex, so lookups run
 * side by side while a registration runs alone. The read helpers open such a stream and pass it to
 * ReadComponent. InitInheritedComponent walks the instance's class chain recursively, so each
 * level that has a resource named after its class is read into the same instance, with ancestors
 * before descendants.
 */
#include "platform/streaming/Resources.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/GlobalNames.h"
#include "platform/streaming/Reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace plat {

PLAT_IMPLEMENT_CLASS(TResourceStream, TStream)

namespace {

std::shared_mutex gLock;

// Keyed by the upper-case name.
std::map<String, TResourceData>& resources() {
  static std::map<String, TResourceData> map;
  return map;
}

} // namespace

void RegisterResource(const String& Name, const uint8_t* Data, size_t Size) {
  std::unique_lock lock(gLock);
  // Upper-casing makes "Form1" and "FORM1" one key, and assignment replaces any earlier data filed
  // under that name.
  resources()[UpperCase(Name)] = TResourceData{Data, Size};
}

const TResourceData* FindResource(const String& Name) {
  std::shared_lock lock(gLock);
  auto it = resources().find(UpperCase(Name));
  return it == resources().end() ? nullptr : &it->second;
}

// --- TResourceStream ---

void TResourceStream::Create(const String& ResName) {
  const TResourceData* found = FindResource(ResName);
  if (!found)
    throw EResNotFound("Resource " + ResName + " not found");
  FData = found->Data;
  FSize = found->Size;
}

int64_t TResourceStream::Read(void* Buffer, int64_t Count) {
  // A non-positive count, or a position at or past the end (which Seek allows), copies nothing and
  // answers 0.
  if (Count <= 0 || FPosition >= int64_t(FSize))
    return 0;
  // Only what remains is copied: with size 10, position 7 and Count 5, n is 3.
  int64_t n = std::min<int64_t>(Count, int64_t(FSize) - FPosition);
  std::memcpy(Buffer, FData + FPosition, size_t(n));
  FPosition += n;
  return n;
}

int64_t TResourceStream::Write(const void*, int64_t) {
  throw EStreamError("Can't write to a read-only resource stream");
}

int64_t TResourceStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : int64_t(FSize);
  // Checked before adding, so base + Offset never overflows; -1 leaves the position unchanged.
  if (Offset > 0 && base > INT64_MAX - Offset)
    return -1;
  int64_t target = base + Offset;
  // Only negative targets are refused; a target beyond the size is kept, and Read then answers 0.
  if (target < 0)
    return -1;
  FPosition = target;
  return FPosition;
}

// --- Reading form resources ---

bool InternalReadComponentRes(const String& ResName, TComponent* Instance) {
  // Checked first so that a missing resource answers false instead of raising EResNotFound from
  // the stream's Create.
  if (!FindResource(ResName))
    return false;
  TAutoFree<TResourceStream> stream(NewObject<TResourceStream>(ResName));
  ReadComponent(stream.get(), Instance);
  return true;
}

TComponent* ReadComponentRes(const String& ResName, TComponent* Instance) {
  TAutoFree<TResourceStream> stream(NewObject<TResourceStream>(ResName));
  return ReadComponent(stream.get(), Instance);
}

namespace {

bool initComponent(TComponent* Instance, TClass ClassType, TClass RootAncestor) {
  // The recursion stops at a null class, at TComponent or at RootAncestor, and none of these
  // levels is read.
  if (!ClassType || ClassType == TComponent::StaticClass() || ClassType == RootAncestor)
    return false;
  // Recursing before reading this level means ancestors are read first, so a derived class's
  // resource overrides their values.
  bool result = initComponent(Instance, ClassType->Parent, RootAncestor);
  // The read comes first in the || so that it runs even when an ancestor level already answered
  // true.
  return InternalReadComponentRes(ClassType->Name, Instance) || result;
}

} // namespace

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  TGlobalNameSpaceWriteGuard nameSpace;
  bool localLoading =
      !Instance->ComponentState().Contains(csInline) && !Instance->ComponentState().Contains(csLoading);
  // The instance is inline or already loading, so no loading phase of its own is opened.
  if (!localLoading)
    return initComponent(Instance, Instance->ClassType(), RootAncestor);
  BeginGlobalLoading();
  try {
    bool result = initComponent(Instance, Instance->ClassType(), RootAncestor);
    NotifyGlobalLoading();
    EndGlobalLoading();
    return result;
  } catch (...) {
    // On failure only EndGlobalLoading runs; NotifyGlobalLoading is skipped.
    EndGlobalLoading();
    throw;
  }
}

} // namespace plat
