#pragma once
// The request's parameters as the event handlers read them: name=value lines, and one typed reader
// of a value that every lookup refills.
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zol {

using String = std::string;

// One parameter's value, as posted and as decoded, with readers for each type. A number that
// cannot be read gives the caller's Default; nothing is raised.
class TZolParam : public plat::TObject {
  PLAT_CLASS(TZolParam, plat::TObject)
public:
  virtual void Create() {}

  const String& AsString() const { return FValue; }
  const String& Value() const { return FValue; }
  // The value as it was posted, before its type mark was read.
  const String& AsRawValue() const { return FRawValue; }
  plat::Variant AsVariant() const { return FVarValue; }
  // "true" in any letter case.
  bool AsBoolean() const;
  // With a "." the number is read as a float and truncated toward zero; the 32-bit readers keep
  // the low 32 bits of the 64-bit value.
  int32_t AsInteger(int32_t Default = 0) const;
  uint32_t AsCardinal(uint32_t Default = 0) const;
  int64_t AsInt64(int64_t Default = 0) const;
  // "." is the decimal point, whatever the settings.
  double AsDouble(double Default = 0) const;
  // The session's object of the value's name; null without a current session or such object.
  plat::TObject* AsObject() const;

private:
  friend class TZolStrings;
  // A date mark with a malformed date raises EConvertError; the raw value is kept then and the
  // decoded one is empty.
  void Fill(const String& RawValue);

  String FRawValue;
  String FValue;
  plat::Variant FVarValue;
};

// The parameters of a request (or of a browser event) as name=value lines; names are found
// without regard to letter case. One list belongs to one request and is read by one thread.
class TZolStrings : public plat::TStringList {
  PLAT_CLASS(TZolStrings, plat::TStringList)
public:
  // The value of Name (empty when it is missing) in the list's one reader, which stays valid until
  // the next GetParam on this list or until the list goes.
  TZolParam* GetParam(const String& Name);
  TZolParam* Params(const String& Name) { return GetParam(Name); }

  // The same line as the walk through the list finds, from an index of the names made on the
  // first look-up after a change: a request's handlers ask for many names in one list.
  int IndexOfName(const String& Name) const override;

protected:
  void Destroy() override;
  void Changed() override;

private:
  void buildNameIndex() const;

  TZolParam* FParam = nullptr; // owned, made on the first GetParam
  // Names (ASCII letters folded unless the list is case-sensitive) to their first line. Case
  // folding beyond ASCII can make a non-ASCII name equal an ASCII one, so a list with such a
  // name, or a name asked for with such letters, is walked instead.
  mutable std::unordered_map<String, int> FNameIndex;
  mutable bool FIndexed = false;
  mutable bool FIndexUsable = false;
  mutable char FIndexSeparator = 0;
  mutable bool FIndexCaseSensitive = false;
};

} // namespace zol
