#pragma once
// The root of the object family. Objects are made by a factory that allocates them with a
// trivial C++ constructor and then runs a virtual construction step, so virtual calls made
// while constructing reach the most derived class; they end only through Free(), which runs
// BeforeDestruction and the virtual Destroy chain before the memory goes.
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

// Runs the construction step Create(args...) of an allocated object, then AfterConstruction.
// When the step raises, the destroy path runs and the exception goes on.
template <class T, class... A> T* Construct(T* obj, A&&... args) {
  try {
    obj->Create(std::forward<A>(args)...);
    obj->AfterConstruction();
  } catch (...) {
    obj->DestroyFailedConstruction();
    throw;
  }
  return obj;
}

// Allocates T and constructs it.
template <class T, class... A> T* NewObject(A&&... args) {
  return Construct(new T(), std::forward<A>(args)...);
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

namespace detail {
template <class T> TObject* newInstance() {
  if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
    return nullptr;
  else
    return new T();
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
    static const ::plat::TClassInfo info{#T, Parent::StaticClass(), &::plat::detail::newInstance<T>};        \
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
    static const ::plat::TClassInfo info{#T, Parent::StaticClass(), &::plat::detail::newInstance<T>,         \
                                         &::plat::detail::publishedTable<T>};                                \
    return &info;                                                                                            \
  }                                                                                                          \
  ::plat::TClass T::ClassType() const {                                                                      \
    return StaticClass();                                                                                    \
  }                                                                                                          \
  void T::DeclarePublished([[maybe_unused]] ::plat::TPublisher<T>& P)
