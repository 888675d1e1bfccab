// The list of browser library files.
#include "components/zolGUIClasses.h"

namespace zol {

// A name already present, compared exactly, is refused with false, leaving the first entry's
// position and options; First puts a new name at the front.
bool TZolLibraryList::Add(const String& Name, uint32_t Options, bool First) {
  std::lock_guard lock(FLock);
  for (const TEntry& e : FEntries)
    if (e.Name == Name)
      return false;
  if (First)
    FEntries.insert(FEntries.begin(), TEntry{Name, Options});
  else
    FEntries.push_back(TEntry{Name, Options});
  return true;
}

int TZolLibraryList::IndexOf(const String& Name) const {
  std::lock_guard lock(FLock);
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Name == Name)
      return int(i);
  return -1;
}

int TZolLibraryList::Count() const {
  std::lock_guard lock(FLock);
  return int(FEntries.size());
}

std::vector<TZolLibraryList::TEntry> TZolLibraryList::Entries() const {
  std::lock_guard lock(FLock);
  // Returns a copy taken under the lock, so callers iterate it without holding the lock.
  return FEntries;
}

void TZolLibraryList::Assign(const TZolLibraryList& Source) {
  if (&Source == this)
    return;
  // The source is copied under its own lock before this list's lock is taken, so the two locks are
  // never held together.
  std::vector<TEntry> copy = Source.Entries();
  std::lock_guard lock(FLock);
  FEntries = std::move(copy);
}

void TZolLibraryList::Clear() {
  std::lock_guard lock(FLock);
  FEntries.clear();
}

} // namespace zol
