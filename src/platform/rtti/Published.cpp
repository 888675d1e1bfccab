#include "platform/rtti/Published.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace plat {

namespace {

// The flattened property lists, one per class asked for, built once and never changed.
std::shared_mutex gPropListsLock;
std::map<TClass, std::unique_ptr<const std::vector<PPropInfo>>>& propLists() {
  static std::map<TClass, std::unique_ptr<const std::vector<PPropInfo>>> map;
  return map;
}

const TPublishedTable* ownTable(TClass c) { return c->Published ? c->Published() : nullptr; }

std::vector<PPropInfo> buildPropInfos(TClass AClass) {
  std::vector<PPropInfo> list;
  if (AClass->Parent)
    list = GetPropInfos(AClass->Parent);
  if (const TPublishedTable* table = ownTable(AClass))
    for (const TPropInfo& info : table->Properties) {
      auto same = std::find_if(list.begin(), list.end(), [&](PPropInfo p) { return SameText(p->Name, info.Name); });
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
  auto built = std::make_unique<const std::vector<PPropInfo>>(buildPropInfos(AClass));
  std::unique_lock lock(gPropListsLock);
  auto& slot = propLists()[AClass];
  if (!slot)
    slot = std::move(built);
  return *slot;
}

std::vector<PPropInfo> GetPropList(TClass AClass) {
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

const TPublishedMethod* FindPublishedMethod(TClass AClass, const String& Name) {
  for (TClass c = AClass; c; c = c->Parent)
    if (const TPublishedTable* table = ownTable(c))
      for (const TPublishedMethod& m : table->Methods)
        if (SameText(m.Name, Name))
          return &m;
  return nullptr;
}

TMethod::Code MethodAddress(TClass AClass, const String& Name) {
  const TPublishedMethod* m = FindPublishedMethod(AClass, Name);
  return m ? m->Code : nullptr;
}

String MethodName(TClass AClass, TMethod::Code Code) {
  if (!Code)
    return "";
  for (TClass c = AClass; c; c = c->Parent)
    if (const TPublishedTable* table = ownTable(c))
      for (const TPublishedMethod& m : table->Methods)
        if (m.Code == Code)
          return m.Name;
  return "";
}

const TPublishedField* FindPublishedField(TClass AClass, const String& Name) {
  for (TClass c = AClass; c; c = c->Parent)
    if (const TPublishedTable* table = ownTable(c))
      for (const TPublishedField& f : table->Fields)
        if (SameText(f.Name, Name))
          return &f;
  return nullptr;
}

TClass GetFieldClass(TClass AClass, const String& ClassName) {
  for (TClass c = AClass; c; c = c->Parent)
    if (const TPublishedTable* table = ownTable(c))
      for (const TPublishedField& f : table->Fields)
        if (SameText(f.FieldClass->Name, ClassName))
          return f.FieldClass;
  return nullptr;
}

namespace detail {

void checkOrdinal(PTypeInfo Type, int64_t Value) {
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
