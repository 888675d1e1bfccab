#pragma once
// The root of the object family. Objects are made by a factory that allocates them with a
// trivial C++ constructor and then runs a virtual construction step, so virtual calls made
// while constructing reach the most derived class; they end only through Free(), which runs
// BeforeDestruction and the virtual Destroy chain before the memory goes.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace plat {

using String = std::string;

class TObject;
struct TClassInfo;
using TClass = const TClassInfo*;
struct TPublishedTable;
template <class T> class TPublisher;

// What the run time knows of one class. The published members (properties, methods and fields)
// are built on first use by Published; classes that publish nothing of their own leave it null.
struct TClassInfo {
  const char* Name;
  TClass Parent;
  TObject* (*NewInstance)(); // allocation only; null for abstract classes
  const TPublishedTable* (*Published)() = nullptr;
  // Operations a framework keeps per class (its own type behind the pointer); set at start-up.
  mutable const void* ClassOps = nullptr;

  bool InheritsFrom(TClass ancestor) const;
  String ClassName() const { return Name; }
};

class TObject {
public:
  using inherited = void;
  static TClass StaticClass();
  virtual TClass ClassType() const;
  String ClassName() const;
  bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }
  template <class T> bool Is() const { return InheritsFrom(T::StaticClass()); }

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // Ends the object: BeforeDestruction, the Destroy chain, then the memory. Safe on null
  // through FreeAndNil or a null check by the caller.
  void Free();

  // Runs the destroy path of an object whose construction step raised.
  void DestroyFailedConstruction();

  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

protected:
  TObject() = default;
  virtual ~TObject() = default;
  // Overrides end with the inherited Destroy.
  virtual void Destroy() {}
};

// What a constructor call does, in one place: runs a construction step on an allocated object,
// then AfterConstruction. The step is a member function of the object's class (a named
// constructor such as CreateNew) or anything callable with the object first. When either
// raises, the destroy path runs and the exception goes on: a failed construction leaves nothing.
template <class T, class Step, class... A> T* ConstructBy(T* obj, Step&& step, A&&... args) {
  try {
    std::invoke(std::forward<Step>(step), obj, std::forward<A>(args)...);
    obj->AfterConstruction();
  } catch (...) {
    obj->DestroyFailedConstruction();
    throw;
  }
  return obj;
}

// The same with the construction step Create(args...).
template <class T, class... A> T* Construct(T* obj, A&&... args) {
  return ConstructBy(obj, [&](T* o) { o->Create(std::forward<A>(args)...); });
}

// Allocates T and constructs it.
template <class T, class... A> T* NewObject(A&&... args) {
  return Construct(new T(), std::forward<A>(args)...);
}

// Allocates T and constructs it with a named construction step.
template <class T, class Step, class... A> T* NewObjectBy(Step&& step, A&&... args) {
  return ConstructBy(new T(), std::forward<Step>(step), std::forward<A>(args)...);
}

// Allocates an object of the class that AClass refers to, for a construction step to follow.
// AClass must be Base or derive from it, and be a class that can be made; EInvalidCast otherwise.
TObject* NewInstanceOf(TClass AClass, TClass Base);
template <class T> T* NewInstanceOf(TClass AClass) {
  return static_cast<T*>(NewInstanceOf(AClass, T::StaticClass()));
}

// Frees the object a pointer refers to and clears the pointer first, as the platform does.
template <class T> void FreeAndNil(T*& p) {
  T* tmp = p;
  p = nullptr;
  if (tmp)
    tmp->Free();
}

// Holds an object of the family and frees it when it leaves scope: try ... finally Free.
struct TFreeDeleter {
  void operator()(TObject* obj) const;
};
template <class T> using TAutoFree = std::unique_ptr<T, TFreeDeleter>;

// A checked downcast: null when obj is null or of another class.
template <class T> T* ObjectAs(TObject* obj) {
  return obj ? dynamic_cast<T*>(obj) : nullptr;
}

// Interfaces are abstract classes that a class derives from besides its base. Supports asks an
// object (or another interface of it) for one: null when the object is null or lacks it.
template <class I, class T> I* Supports(T* Instance) {
  return Instance ? dynamic_cast<I*>(Instance) : nullptr;
}
template <class I, class T> bool Supports(T* Instance, I*& Intf) {
  Intf = Supports<I>(Instance);
  return Intf != nullptr;
}

namespace detail {
template <class T> TObject* newInstance() {
  return new T();
}
// The allocation routine of T, null when T cannot be made: abstract, or without a public default
// constructor. A protected destructor does not stand in the way, as objects end through Free.
template <class T> constexpr TObject* (*factoryOf())() {
  if constexpr (std::is_abstract_v<T> || !requires { new T(); })
    return nullptr;
  else
    return &newInstance<T>;
}
} // namespace detail

} // namespace plat

// Declares the class-information members of a class of the object family. DeclarePublished is
// defined only by classes that publish members (PLAT_IMPLEMENT_PUBLISHED).
#define PLAT_CLASS(T, Parent)                                                                                \
public:                                                                                                      \
  using inherited = Parent;                                                                                  \
  static ::plat::TClass StaticClass();                                                                       \
  ::plat::TClass ClassType() const override;                                                                 \
  static void DeclarePublished(::plat::TPublisher<T>& P);                                                    \
                                                                                                             \
private:

// Defines them, in the class's source file.
#define PLAT_IMPLEMENT_CLASS(T, Parent)                                                                      \
  ::plat::TClass T::StaticClass() {                                                                          \
    static const ::plat::TClassInfo info{#T, Parent::StaticClass(), ::plat::detail::factoryOf<T>()};         \
    return &info;                                                                                            \
  }                                                                                                          \
  ::plat::TClass T::ClassType() const {                                                                      \
    return StaticClass();                                                                                    \
  }

// Defines them for a class that publishes members, in its source file (which includes
// "platform/rtti/Published.h"); the body that follows declares them through P:
//   PLAT_IMPLEMENT_PUBLISHED(TButton, TControl) {
//     P.Property("Caption", &TButton::GetCaption, &TButton::SetCaption);
//   }
#define PLAT_IMPLEMENT_PUBLISHED(T, Parent)                                                                  \
  ::plat::TClass T::StaticClass() {                                                                          \
    static const ::plat::TClassInfo info{#T, Parent::StaticClass(), ::plat::detail::factoryOf<T>(),          \
                                         &::plat::detail::publishedTable<T>};                                \
    return &info;                                                                                            \
  }                                                                                                          \
  ::plat::TClass T::ClassType() const {                                                                      \
    return StaticClass();                                                                                    \
  }                                                                                                          \
  void T::DeclarePublished([[maybe_unused]] ::plat::TPublisher<T>& P)
