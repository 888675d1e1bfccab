#pragma once
// A set of up to 64 members of an enumeration, with the operations the code needs of a
// Pascal-style set: membership, include, exclude, union, difference and intersection.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace plat {

template <class E> class TSet {
  static_assert(std::is_enum_v<E>, "TSet holds members of an enumeration");

public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E m : members)
      FBits |= bit(m);
  }
  static constexpr TSet FromBits(uint64_t bits) {
    TSet s;
    s.FBits = bits;
    return s;
  }

  constexpr bool Contains(E m) const { return (FBits & bit(m)) != 0; }
  constexpr void Include(E m) { FBits |= bit(m); }
  constexpr void Exclude(E m) { FBits &= ~bit(m); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint64_t Bits() const { return FBits; }

  constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
  constexpr TSet& operator+=(TSet o) {
    FBits |= o.FBits;
    return *this;
  }
  constexpr TSet& operator-=(TSet o) {
    FBits &= ~o.FBits;
    return *this;
  }
  constexpr bool operator==(const TSet&) const = default;

private:
  static constexpr uint64_t bit(E m) { return uint64_t(1) << static_cast<unsigned>(m); }
  uint64_t FBits = 0;
};

} // namespace plat
