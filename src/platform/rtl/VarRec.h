#pragma once
// Value arrays: the typed variable argument lists that Format and the JavaScript serialisers
// take. Each element keeps its kind; a character pointer becomes text, never a Boolean.
#include "platform/rtl/Object.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Variant;

// A currency amount: a 64-bit integer scaled by 10,000.
struct Currency {
  int64_t Scaled = 0;
  static Currency FromDouble(double v);
  double ToDouble() const { return double(Scaled) / 10000.0; }
  bool operator==(const Currency&) const = default;
};

enum class TVarRecType {
  vtInteger,
  vtBoolean,
  vtChar,
  vtExtended,
  vtString, // every kind of text: short, ANSI, wide and Unicode strings alike
  vtPointer,
  vtPChar,
  vtObject,
  vtClass,
  vtWideChar,
  vtPWideChar,
  vtCurrency,
  vtVariant,
  vtInterface,
  vtInt64,
};

struct TVarRec {
  TVarRecType VType = TVarRecType::vtPointer;
  union {
    int32_t VInteger;
    int64_t VInt64;
    bool VBoolean;
    char VChar;
    char16_t VWideChar;
    long double VExtended;
    Currency VCurrency;
    const void* VPointer;
    TObject* VObject;
    TClass VClass;
    const Variant* VVariant;
    void* VInterface;
    const char* VPChar;
    const char16_t* VPWideChar;
  };
  std::string VString; // the text of vtString

  TVarRec() : VPointer(nullptr) {}
  TVarRec(int v) : VType(TVarRecType::vtInteger), VInteger(v) {}
  TVarRec(unsigned v) : VType(TVarRecType::vtInt64), VInt64(v) {}
  TVarRec(long v) : VType(TVarRecType::vtInt64), VInt64(v) {}
  TVarRec(unsigned long v) : VType(TVarRecType::vtInt64), VInt64(int64_t(v)) {}
  TVarRec(long long v) : VType(TVarRecType::vtInt64), VInt64(v) {}
  TVarRec(unsigned long long v) : VType(TVarRecType::vtInt64), VInt64(int64_t(v)) {}
  template <class B>
  requires std::same_as<B, bool> TVarRec(B v) : VType(TVarRecType::vtBoolean), VBoolean(v) {}
  TVarRec(char v) : VType(TVarRecType::vtChar), VChar(v) {}
  TVarRec(char16_t v) : VType(TVarRecType::vtWideChar), VWideChar(v) {}
  TVarRec(float v) : VType(TVarRecType::vtExtended), VExtended(v) {}
  TVarRec(double v) : VType(TVarRecType::vtExtended), VExtended(v) {}
  TVarRec(long double v) : VType(TVarRecType::vtExtended), VExtended(v) {}
  TVarRec(Currency v) : VType(TVarRecType::vtCurrency), VCurrency(v) {}
  TVarRec(const char* v) : VType(TVarRecType::vtString), VPointer(nullptr), VString(v ? v : "") {}
  TVarRec(std::string v) : VType(TVarRecType::vtString), VPointer(nullptr), VString(std::move(v)) {}
  TVarRec(std::string_view v) : VType(TVarRecType::vtString), VPointer(nullptr), VString(v) {}
  template <class T>
  requires std::derived_from<T, TObject> TVarRec(T* v) : VType(TVarRecType::vtObject), VObject(v) {}
  TVarRec(TClass v) : VType(TVarRecType::vtClass), VClass(v) {}
  TVarRec(const Variant& v) : VType(TVarRecType::vtVariant), VVariant(&v) {}
  TVarRec(std::nullptr_t) : VType(TVarRecType::vtPointer), VPointer(nullptr) {}
  // Any other pointer is an untyped pointer; ask for that explicitly.
  template <class T> TVarRec(T*) = delete;

  static TVarRec Pointer(const void* p) {
    TVarRec r;
    r.VType = TVarRecType::vtPointer;
    r.VPointer = p;
    return r;
  }
  static TVarRec PChar(const char* p) {
    TVarRec r;
    r.VType = TVarRecType::vtPChar;
    r.VPChar = p;
    return r;
  }
  static TVarRec PWideChar(const char16_t* p) {
    TVarRec r;
    r.VType = TVarRecType::vtPWideChar;
    r.VPWideChar = p;
    return r;
  }
  static TVarRec Interface(void* p) {
    TVarRec r;
    r.VType = TVarRecType::vtInterface;
    r.VInterface = p;
    return r;
  }

  // The union holds trivially copyable members only, so the implicit copy takes it whole.
};

// An open array of values: a view over a braced list or a vector, valid for the call.
class TVarArray {
public:
  TVarArray() = default;
  // The braced list lives until the end of the full expression, i.e. for the call.
  TVarArray(std::initializer_list<TVarRec> l) : FData(std::data(l)), FCount(l.size()) {}
  TVarArray(const std::vector<TVarRec>& v) : FData(v.data()), FCount(v.size()) {}
  TVarArray(const TVarRec* data, size_t count) : FData(data), FCount(count) {}

  size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  int High() const { return int(FCount) - 1; }
  const TVarRec& operator[](size_t i) const { return FData[i]; }
  const TVarRec* begin() const { return FData; }
  const TVarRec* end() const { return FData + FCount; }
  std::vector<TVarRec> ToVector() const { return std::vector<TVarRec>(begin(), end()); }

private:
  const TVarRec* FData = nullptr;
  size_t FCount = 0;
};

} // namespace plat
