#pragma once
// The life of an object as the references that do not own it see it. Records often outlive what
// they name (a handler may free its own control, a list its elements), so such a reference
// reads null from the moment the object starts to go instead of pointing at freed memory.
#include <memory>

namespace plat {

// The cell an object shares with the references to it: it points at the object until End, and
// at nothing from then on. It is made on first use; one made after End is null from the start.
template <class Base> class TLifeToken {
public:
  const std::shared_ptr<Base*>& Share(Base* Self) {
    if (!FCell)
      FCell = std::make_shared<Base*>(FEnded ? nullptr : Self);
    return FCell;
  }
  void End() {
    FEnded = true;
    if (FCell)
      *FCell = nullptr;
  }
  bool Ended() const { return FEnded; }

private:
  std::shared_ptr<Base*> FCell;
  bool FEnded = false;
};

// A reference to a T that does not keep it alive. Base is the class that holds the token and
// shares it through a LifeToken() member; T is Base or derives from it.
template <class T, class Base> class TLifeRef {
public:
  TLifeRef() = default;
  TLifeRef(T* Object) { *this = Object; }
  TLifeRef& operator=(T* Object) {
    if (Object)
      FCell = static_cast<Base*>(Object)->LifeToken();
    else
      FCell.reset();
    return *this;
  }
  T* Get() const { return FCell && *FCell ? static_cast<T*>(*FCell) : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  void Reset() { FCell.reset(); }

private:
  std::shared_ptr<Base*> FCell;
};

} // namespace plat
