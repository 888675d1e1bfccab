/*
 * Builds, for each class, one flattened list of its published properties and its ancestors'
 * properties, and answers name lookups from it. Each list is built on first request and cached
 * under a reader/writer lock. Methods and fields are not cached: they are found by walking the
 * class's Parent chain through each class's own published table. The detail helpers give accessors
 * their unique serials and check that an ordinal value stored through a setter lies within its
 * type's range.
 */
#include "platform/rtti/Published.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace plat {

namespace {

// The flattened property lists, one per class asked for, built once and never changed.
std::shared_mutex gPropListsLock;
// The map is reached through this function, so it is constructed on first call whatever the order
// of static initialisation.
std::map<TClass, std::unique_ptr<const std::vector<PPropInfo>>>& propLists() {
  static std::map<TClass, std::unique_ptr<const std::vector<PPropInfo>>> map;
  return map;
}

const TPublishedTable* ownTable(TClass c) {
  return c->Published ? c->Published() : nullptr;
}

std::vector<PPropInfo> buildPropInfos(TClass AClass) {
  std::vector<PPropInfo> list;
  // This recursion goes through the cache, so each ancestor's list is built once and shared by all
  // its descendants.
  if (AClass->Parent)
    list = GetPropInfos(AClass->Parent);
  if (const TPublishedTable* table = ownTable(AClass))
    for (const TPropInfo& info : table->Properties) {
      // A redeclared name takes its ancestor's place instead of being appended. Example: the
      // parent has [Left, Top] and the child declares top and Width; the result is [Left, top
      // (child's entry), Width].
      auto same =
          std::find_if(list.begin(), list.end(), [&](PPropInfo p) { return SameText(p->Name, info.Name); });
      if (same != list.end())
        *same = &info;
      else
        list.push_back(&info);
    }
  return list;
}

} // namespace

const std::vector<PPropInfo>& GetPropInfos(TClass AClass) {
  {
    std::shared_lock lock(gPropListsLock);
    auto it = propLists().find(AClass);
    if (it != propLists().end())
      return *it->second;
  }
  // The list is built with no lock held, because building it calls GetPropInfos for the parent,
  // which takes the same lock, and a shared_mutex cannot be locked twice by one thread.
  auto built = std::make_unique<const std::vector<PPropInfo>>(buildPropInfos(AClass));
  std::unique_lock lock(gPropListsLock);
  auto& slot = propLists()[AClass];
  // Another thread may have stored a list for this class since the shared lock was released; the
  // first one stored is kept, and this copy is dropped. The returned reference stays valid because
  // a stored list is never replaced and map nodes do not move.
  if (!slot)
    slot = std::move(built);
  return *slot;
}

std::vector<PPropInfo> GetPropList(TClass AClass) {
  // The cached list is copied so that sorting it leaves the declaration order of GetPropInfos
  // unchanged.
  std::vector<PPropInfo> list = GetPropInfos(AClass);
  std::stable_sort(list.begin(), list.end(),
                   [](PPropInfo a, PPropInfo b) { return CompareText(a->Name, b->Name) < 0; });
  return list;
}

PPropInfo GetPropInfo(TClass AClass, const String& PropName) {
  if (!AClass)
    return nullptr;
  for (PPropInfo info : GetPropInfos(AClass))
    if (SameText(info->Name, PropName))
      return info;
  return nullptr;
}

PPropInfo GetPropInfo(const TObject* Instance, const String& PropName) {
  return Instance ? GetPropInfo(Instance->ClassType(), PropName) : nullptr;
}

namespace {

// The first entry of a table (Methods or Fields) of the class or its ancestors that matches.
template <class Entry, class Match>
const Entry* findMember(TClass AClass, std::vector<Entry> TPublishedTable::*Members, Match matches) {
  // The class's own table is searched before its ancestors' tables, so a descendant's entry hides
  // an ancestor's entry with the same name.
  for (TClass c = AClass; c; c = c->Parent)
    if (const TPublishedTable* table = ownTable(c))
      for (const Entry& e : table->*Members)
        if (matches(e))
          return &e;
  return nullptr;
}

} // namespace

const TPublishedMethod* FindPublishedMethod(TClass AClass, const String& Name) {
  return findMember(AClass, &TPublishedTable::Methods,
                    [&](const TPublishedMethod& m) { return SameText(m.Name, Name); });
}

TMethod::Code MethodAddress(TClass AClass, const String& Name) {
  const TPublishedMethod* m = FindPublishedMethod(AClass, Name);
  return m ? m->Code : nullptr;
}

String MethodName(TClass AClass, TMethod::Code Code) {
  // A null code returns "" without searching any table.
  const TPublishedMethod* m = Code ? findMember(AClass, &TPublishedTable::Methods,
                                                [&](const TPublishedMethod& e) { return e.Code == Code; })
                                   : nullptr;
  return m ? m->Name : "";
}

const TPublishedField* FindPublishedField(TClass AClass, const String& Name) {
  return findMember(AClass, &TPublishedTable::Fields,
                    [&](const TPublishedField& f) { return SameText(f.Name, Name); });
}

TClass GetFieldClass(TClass AClass, const String& ClassName) {
  // The match is on the class name of the field's type, not on the field's name, so the first
  // field of any name whose class has that name answers.
  const TPublishedField* f = findMember(AClass, &TPublishedTable::Fields, [&](const TPublishedField& e) {
    return SameText(e.FieldClass->Name, ClassName);
  });
  return f ? f->FieldClass : nullptr;
}

namespace detail {

uint64_t nextAccessorSerial() {
  static std::atomic<uint64_t> serial{0};
  // The increment is atomic and happens before the value is returned, so the first serial is 1 and
  // no two calls get the same number, even across threads.
  return ++serial;
}

void checkOrdinal(PTypeInfo Type, int64_t Value) {
  // A null type accepts any value. Kinds without a case here, such as tkInt64, are not checked
  // either.
  if (!Type)
    return;
  bool ok = true;
  switch (Type->Kind) {
  case tkInteger:
  case tkChar:
  case tkWChar:
  case tkEnumeration:
    ok = Value >= Type->MinValue && Value <= Type->MaxValue;
    break;
  case tkSet: {
    size_t members = Type->CompType ? Type->CompType->EnumNames.size() : size_t(kMaxSetMembers);
    // Every bit at or above the member count must be clear. Example: with 3 members, 5 (bits 0 and
    // 2) passes, and 8 fails because 8 >> 3 is 1. From 63 members on, the shift is skipped, since
    // shifting by 64 is undefined and a non-negative value already has bit 63 clear.
    ok = Value >= 0 && (members >= 63 || (uint64_t(Value) >> members) == 0);
    break;
  }
  default:
    break;
  }
  if (!ok)
    throw EPropertyConvertError("Invalid property value");
}

} // namespace detail

} // namespace plat
