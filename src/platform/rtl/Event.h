#pragma once
// Method pointers as the component family uses them for events: a target object and one of
// its member functions. Assignable, clearable, testable and comparable; the form-resource
// reader binds them by method name through the published-method table.
#include "platform/rtl/Object.h"

#include <bit>
#include <cstddef>
#include <type_traits>

namespace plat {

// The untyped form: what the published-method table stores and the reader assigns.
struct TMethod {
  using Code = void (TObject::*)();
  Code code = nullptr;
  TObject* data = nullptr;

  bool operator==(const TMethod& o) const { return code == o.code && data == o.data; }
};

template <class Sig> class TEvent;

template <class R, class... A> class TEvent<R(A...)> {
public:
  using Code = R (TObject::*)(A...);

  TEvent() = default;
  TEvent(std::nullptr_t) {}
  template <class T, class C>
  requires std::is_base_of_v<C, T> TEvent(T* target, R (C::*method)(A...))
      : FData(static_cast<C*>(target)), FCode(static_cast<Code>(method)) {}

  static TEvent FromMethod(const TMethod& m) {
    TEvent e;
    e.FData = m.data;
    e.FCode = std::bit_cast<Code>(m.code);
    return e;
  }
  TMethod ToMethod() const { return TMethod{std::bit_cast<TMethod::Code>(FCode), FData}; }

  bool Assigned() const { return FData != nullptr && FCode != nullptr; }
  explicit operator bool() const { return Assigned(); }
  void Clear() {
    FData = nullptr;
    FCode = nullptr;
  }
  TObject* Target() const { return FData; }

  R operator()(A... args) const { return (FData->*FCode)(std::forward<A>(args)...); }

  bool operator==(const TEvent& o) const { return FData == o.FData && FCode == o.FCode; }

private:
  TObject* FData = nullptr;
  Code FCode = nullptr;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;

inline bool Assigned(const TObject* p) {
  return p != nullptr;
}
template <class Sig> bool Assigned(const TEvent<Sig>& e) {
  return e.Assigned();
}

} // namespace plat
