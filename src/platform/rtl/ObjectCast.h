#pragma once
// Supports and ObjectAs for walks that ask the same objects the same questions on every request.
// A dynamic_cast that fails walks the whole class tree comparing type names. Its answer depends
// only on the object's class, on which of its subobjects the pointer names (its offset from the
// whole object) and on the target type, so each thread keeps the answers it found in one small
// table: an answer is the target's offset from the pointer, or none. The classes have no virtual
// bases, so a subobject's layout is that of its class whatever object holds it.
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace plat {

namespace detail {
struct CastEntry {
  const std::type_info* Type; // null: a free entry
  const std::type_info* Target;
  std::ptrdiff_t Subobject;
  std::ptrdiff_t Offset;
  bool Found;
};
inline constexpr std::size_t kCastEntries = 128;
inline CastEntry* castTable() {
  thread_local CastEntry table[kCastEntries];
  return table;
}

template <class To, class From> To* cachedCast(From* Instance) {
  const std::type_info* type = &typeid(*Instance);
  const std::type_info* target = &typeid(To);
  const char* self = reinterpret_cast<const char*>(Instance);
  const std::ptrdiff_t subobject = self - static_cast<const char*>(dynamic_cast<const void*>(Instance));
  const std::uintptr_t key =
      (reinterpret_cast<std::uintptr_t>(type) ^ (reinterpret_cast<std::uintptr_t>(target) >> 3)) >> 4;
  CastEntry& e = castTable()[(key ^ std::uintptr_t(subobject)) % kCastEntries];
  if (e.Type != type || e.Target != target || e.Subobject != subobject) {
    To* cast = dynamic_cast<To*>(Instance);
    e = CastEntry{type, target, subobject, cast ? reinterpret_cast<const char*>(cast) - self : 0,
                  cast != nullptr};
  }
  return e.Found ? reinterpret_cast<To*>(const_cast<char*>(self) + e.Offset) : nullptr;
}
} // namespace detail

// Supports (an interface of an object, or null) answered from the thread's kept answers.
template <class I, class T> I* SupportsKept(T* Instance) {
  return Instance ? detail::cachedCast<I>(Instance) : nullptr;
}

} // namespace plat
