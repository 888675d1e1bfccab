/*
 * Keeps a process-wide map from upper-case class names to classes, guarded by one reader-writer
 * lock. Registration and removal take the lock exclusively; lookups share it.
 */
#include "platform/rtti/ClassRegistry.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace plat {

namespace {

std::shared_mutex gLock;

// Keyed by the upper-case name.
std::map<String, TClass>& classes() {
  static std::map<String, TClass> map;
  return map;
}

} // namespace

void RegisterClass(TClass AClass) {
  std::unique_lock lock(gLock);
  // Walks up from the class through Parent and stops after TPersistent or at the root. Registering
  // the same class again is accepted. Entries added before a name clash stay in the map.
  for (TClass c = AClass; c; c = c->Parent) {
    auto [it, added] = classes().emplace(UpperCase(c->Name), c);
    if (!added && it->second != c)
      throw EFilerError(String("A class named ") + c->Name + " already exists");
    if (c == TPersistent::StaticClass())
      break;
  }
}

void RegisterClasses(std::initializer_list<TClass> AClasses) {
  for (TClass c : AClasses)
    RegisterClass(c);
}

void UnRegisterClass(TClass AClass) {
  std::unique_lock lock(gLock);
  auto it = classes().find(UpperCase(AClass->Name));
  // Removes the name only while it still maps to this class; the ancestors stay registered.
  if (it != classes().end() && it->second == AClass)
    classes().erase(it);
}

TClass GetClass(const String& AClassName) {
  std::shared_lock lock(gLock);
  auto it = classes().find(UpperCase(AClassName));
  return it == classes().end() ? nullptr : it->second;
}

TClass FindClass(const String& ClassName) {
  TClass c = GetClass(ClassName);
  if (!c)
    throw EClassNotFound("Class " + ClassName + " not found");
  return c;
}

} // namespace plat
