#pragma once
// The published members of a class: properties (name, type, accessors, default, stored rule),
// methods that resources bind to events by name, and fields that name the components a root
// owns. A class declares its own in the body of PLAT_IMPLEMENT_PUBLISHED; lookups by name
// ignore case and see the ancestors' members too.
#include "platform/rtti/TypInfo.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

// A property value in its kind's domain: ordinal kinds (integer, character, enumeration, set,
// Int64) as int64_t, floats as long double, strings, objects and methods.
using TPropValue = std::variant<int64_t, long double, String, TObject*, TMethod>;

// The default of an ordinal property that has none: it is always stored.
constexpr int64_t kNoDefault = int64_t(int32_t(0x80000000));

// Which member an accessor reaches, so that a class that redeclares a property with its
// ancestor's accessor can be told from one that brings its own. Member pointers and function
// pointers compare by value; any other callable is unlike every other accessor. Two missing
// accessors are alike.
struct TAccessorId {
  const std::type_info* Type = nullptr; // null: no accessor
  std::array<unsigned char, 2 * sizeof(void*)> Bytes{};

  bool operator==(const TAccessorId& Other) const {
    if (!Type || !Other.Type)
      return !Type && !Other.Type;
    return *Type == *Other.Type && Bytes == Other.Bytes;
  }
};

struct TPropInfo {
  String Name;
  PTypeInfo PropType = nullptr;
  TClass Declarer = nullptr;
  std::function<TPropValue(TObject*)> GetProc;
  std::function<void(TObject*, const TPropValue&)> SetProc; // empty for a read-only property
  int64_t Default = kNoDefault;                             // ordinal kinds only
  std::function<bool(TObject*)> StoredProc;                 // when set, decides; else StoredValue
  bool StoredValue = true;
  TAccessorId GetterId;
  TAccessorId SetterId;
};
using PPropInfo = const TPropInfo*;

struct TPublishedMethod {
  String Name;
  TMethod::Code Code = nullptr;
  const std::type_info* Signature = nullptr;
};

struct TPublishedField {
  String Name;
  TClass FieldClass = nullptr;
  std::function<void(TObject*, TObject*)> Assign; // stores a component of FieldClass, or null
};

struct TPublishedTable {
  std::vector<TPropInfo> Properties;
  std::vector<TPublishedMethod> Methods;
  std::vector<TPublishedField> Fields;
};

// Properties of a class and its ancestors: GetPropInfos in declaration order, the ancestors'
// first (a redeclared property keeps its ancestor's place), GetPropList sorted by name.
PPropInfo GetPropInfo(TClass AClass, const String& PropName);
PPropInfo GetPropInfo(const TObject* Instance, const String& PropName);
const std::vector<PPropInfo>& GetPropInfos(TClass AClass);
std::vector<PPropInfo> GetPropList(TClass AClass);

// Published methods: the code of a name and the name of a code; null and "" when none.
const TPublishedMethod* FindPublishedMethod(TClass AClass, const String& Name);
TMethod::Code MethodAddress(TClass AClass, const String& Name);
String MethodName(TClass AClass, TMethod::Code Code);

// Published fields: the field of a name, and the class of any field whose class has that name
// (the reader creates such classes without their being registered).
const TPublishedField* FindPublishedField(TClass AClass, const String& Name);
TClass GetFieldClass(TClass AClass, const String& ClassName);

namespace detail {

template <class V> TPropValue toPropValue(const V& v) {
  if constexpr (std::is_same_v<V, bool>)
    return int64_t(v ? 1 : 0);
  else if constexpr (std::is_same_v<V, char>)
    return int64_t(static_cast<unsigned char>(v));
  else if constexpr (std::is_integral_v<V>)
    return int64_t(v);
  else if constexpr (std::is_enum_v<V>)
    return int64_t(v);
  else if constexpr (IsSet<V>::value)
    return int64_t(v.Bits());
  else if constexpr (std::is_floating_point_v<V>)
    return static_cast<long double>(v);
  else if constexpr (std::is_same_v<V, Currency>)
    return static_cast<long double>(v.Scaled) / 10000.0L;
  else if constexpr (std::is_same_v<V, String>)
    return v;
  else if constexpr (std::is_pointer_v<V>)
    return static_cast<TObject*>(v);
  else
    return v.ToMethod();
}

// Checks an ordinal against its type's range; EPropertyConvertError outside it.
void checkOrdinal(PTypeInfo Type, int64_t Value);

template <class V> V fromPropValue(PTypeInfo Type, const TPropValue& pv) {
  if constexpr (std::is_same_v<V, bool> || std::is_integral_v<V> || std::is_enum_v<V>) {
    int64_t v = std::get<int64_t>(pv);
    checkOrdinal(Type, v);
    if constexpr (std::is_same_v<V, bool>)
      return v != 0;
    else
      return static_cast<V>(v);
  } else if constexpr (IsSet<V>::value) {
    int64_t v = std::get<int64_t>(pv);
    checkOrdinal(Type, v);
    return V::FromBits(uint64_t(v));
  } else if constexpr (std::is_floating_point_v<V>) {
    long double v = std::get<long double>(pv);
    if (std::isfinite(v) && std::fabs(v) > static_cast<long double>(std::numeric_limits<V>::max()))
      throw EPropertyConvertError("Invalid property value");
    return static_cast<V>(v);
  } else if constexpr (std::is_same_v<V, Currency>) {
    long double scaled = std::nearbyint(std::get<long double>(pv) * 10000.0L);
    if (!(std::fabs(scaled) < 9.2e18L))
      throw EPropertyConvertError("Invalid property value");
    return Currency{static_cast<int64_t>(scaled)};
  } else if constexpr (std::is_same_v<V, String>) {
    return std::get<String>(pv);
  } else if constexpr (std::is_pointer_v<V>) {
    TObject* obj = std::get<TObject*>(pv);
    V typed = ObjectAs<std::remove_pointer_t<V>>(obj);
    if (obj && !typed)
      throw EInvalidCast("Invalid class typecast");
    return typed;
  } else {
    return V::FromMethod(std::get<TMethod>(pv));
  }
}

template <class T> const TPublishedTable* publishedTable();

// A number never answered before, for accessors that cannot be compared by value.
uint64_t nextAccessorSerial();

template <class A> TAccessorId accessorId(const A& Accessor) {
  TAccessorId id;
  id.Type = &typeid(A);
  constexpr bool byValue = std::is_member_pointer_v<A> || std::is_pointer_v<A>;
  if constexpr (byValue && sizeof(A) <= sizeof(id.Bytes)) {
    std::memcpy(id.Bytes.data(), &Accessor, sizeof(A));
  } else {
    uint64_t serial = nextAccessorSerial();
    std::memcpy(id.Bytes.data(), &serial, sizeof(serial));
  }
  return id;
}

} // namespace detail

// Collects the published members of T inside PLAT_IMPLEMENT_PUBLISHED. Accessors are data
// members, member functions or callables taking T&; a missing setter (nullptr) makes the
// property read-only.
template <class T> class TPublisher {
public:
  class TPropBuilder {
  public:
    TPropBuilder(TPublisher& owner, size_t index) : FOwner(owner), FIndex(index) {}
    // The value that is not stored (ordinal kinds); the class's constructor must set it.
    template <class V> TPropBuilder& Default(V value) {
      info().Default = std::get<int64_t>(detail::toPropValue(value));
      return *this;
    }
    TPropBuilder& NoDefault() {
      info().Default = kNoDefault;
      return *this;
    }
    TPropBuilder& Stored(bool value) {
      info().StoredValue = value;
      return *this;
    }
    template <class F>
    requires(!std::is_same_v<F, bool>) TPropBuilder& Stored(F isStored) {
      info().StoredProc = [isStored](TObject* o) { return bool(std::invoke(isStored, *static_cast<T*>(o))); };
      return *this;
    }
    // Names the value's type where C++ cannot tell it (TColor, TDateTime).
    TPropBuilder& Type(PTypeInfo type) {
      info().PropType = type;
      return *this;
    }

  private:
    TPropInfo& info() { return FOwner.FTable.Properties[FIndex]; }
    TPublisher& FOwner;
    size_t FIndex;
  };

  template <class G, class S = std::nullptr_t>
  TPropBuilder Property(const char* Name, G Getter, S Setter = nullptr) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, T&>>;
    TPropInfo info;
    info.Name = Name;
    info.PropType = TypeInfo<V>();
    info.Declarer = T::StaticClass();
    info.GetterId = detail::accessorId(Getter);
    info.GetProc = [Getter](TObject* o) -> TPropValue {
      return detail::toPropValue<V>(std::invoke(Getter, *static_cast<T*>(o)));
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      info.SetterId = detail::accessorId(Setter);
      info.SetProc = [Setter, type = info.PropType](TObject* o, const TPropValue& pv) {
        V value = detail::fromPropValue<V>(type, pv);
        if constexpr (std::is_member_object_pointer_v<S>)
          std::invoke(Setter, *static_cast<T*>(o)) = std::move(value);
        else
          std::invoke(Setter, *static_cast<T*>(o), std::move(value));
      };
    }
    FTable.Properties.push_back(std::move(info));
    return TPropBuilder(*this, FTable.Properties.size() - 1);
  }

  template <class C, class R, class... A>
  requires std::is_base_of_v<C, T>
  void Method(const char* Name, R (C::*Handler)(A...)) {
    using Code = R (TObject::*)(A...);
    FTable.Methods.push_back(
        TPublishedMethod{Name, std::bit_cast<TMethod::Code>(static_cast<Code>(Handler)), &typeid(R(A...))});
  }

  template <class C>
  requires std::is_base_of_v<TObject, C>
  void Field(const char* Name, C* T::*Member) {
    FTable.Fields.push_back(TPublishedField{Name, C::StaticClass(), [Member](TObject* o, TObject* value) {
                                              static_cast<T*>(o)->*Member = ObjectAs<C>(value);
                                            }});
  }

private:
  friend const TPublishedTable* detail::publishedTable<T>();
  TPublishedTable FTable;
};

namespace detail {

template <class T> const TPublishedTable* publishedTable() {
  static const TPublishedTable table = [] {
    TPublisher<T> publisher;
    T::DeclarePublished(publisher);
    return std::move(publisher.FTable);
  }();
  return &table;
}

} // namespace detail

} // namespace plat
