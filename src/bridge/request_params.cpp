/*
 * Implements the typed reader of one parameter and the fast name lookup of the parameter list.
 * GetParam refills the list's single TZolParam from Values(Name), and each reader then parses
 * FValue anew on every call. The name index is built on demand by IndexOfName and marked stale by
 * Changed, so it is rebuilt on the first lookup after an edit.
 */
#include "bridge/request_params.h"

#include "bridge/ExtHTTPServer.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolParam, plat::TObject)
PLAT_IMPLEMENT_CLASS(TZolStrings, plat::TStringList)

namespace {

// Browsers post numbers with "."; the float reader takes "." whatever the settings say.
const plat::TFormatSettings& numberSettings() {
  static const plat::TFormatSettings settings = plat::TFormatSettings::Invariant();
  return settings;
}

// A text with a "." is read as a float and truncated toward zero, any other as a 64-bit integer.
// Default when it is no number, and when the float lies beyond the 64-bit range, where a cast
// would have no defined result.
int64_t integerOf(const String& Value, int64_t Default) {
  if (Value.find('.') == String::npos)
    return plat::StrToInt64Def(Value, Default);
  // With NaN as the default, an unreadable float fails the range test below, so Default comes back
  // without a separate check.
  const double v = zolStrToFloatDef(Value, std::numeric_limits<double>::quiet_NaN(), numberSettings());
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // The test is written as a negated range so that NaN fails it too. The upper end is exclusive
  // because 2^63 itself does not fit int64_t, while -2^63 does.
  if (!(v >= -kTwoTo63 && v < kTwoTo63))
    return Default;
  return static_cast<int64_t>(std::trunc(v));
}

} // namespace

// The old values are cleared before decoding, so if DecodeVar raises, the reader holds the new raw
// value and an empty decoded one rather than the previous parameter's.
void TZolParam::Fill(const String& RawValue) {
  FRawValue = RawValue;
  FValue.clear();
  FVarValue = plat::Unassigned();
  plat::Variant decoded = DecodeVar(RawValue);
  FValue = plat::VarToStr(decoded);
  FVarValue = std::move(decoded);
}

bool TZolParam::AsBoolean() const {
  return plat::SameText(FValue, "true");
}

int32_t TZolParam::AsInteger(int32_t Default) const {
  // Going through uint32_t keeps the low 32 bits: 4294967297 gives 1.
  return static_cast<int32_t>(static_cast<uint32_t>(integerOf(FValue, Default)));
}

uint32_t TZolParam::AsCardinal(uint32_t Default) const {
  return static_cast<uint32_t>(integerOf(FValue, Default));
}

int64_t TZolParam::AsInt64(int64_t Default) const {
  return integerOf(FValue, Default);
}

double TZolParam::AsDouble(double Default) const {
  return zolStrToFloatDef(FValue, Default, numberSettings());
}

plat::TObject* TZolParam::AsObject() const {
  TIdExtSession* session = CurrentFCGIThread();
  return session ? session->FindObject(FValue) : nullptr;
}

TZolParam* TZolStrings::GetParam(const String& Name) {
  // Every call reuses and refills this one object, so a pointer from an earlier GetParam now shows
  // the latest name's value.
  if (!FParam)
    FParam = plat::NewObject<TZolParam>();
  FParam->Fill(Values(Name));
  return FParam;
}

namespace {

bool isAscii(std::string_view S) {
  return std::all_of(S.begin(), S.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

String nameKey(std::string_view Name, bool CaseSensitive) {
  String key(Name);
  if (!CaseSensitive)
    for (char& c : key)
      if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
  return key;
}

} // namespace

int TZolStrings::IndexOfName(const String& Name) const {
  // A different separator or case setting changes which names match, so either one forces a
  // rebuild just as an edit does.
  if (!FIndexed || FIndexSeparator != NameValueSeparator() || FIndexCaseSensitive != CaseSensitive())
    buildNameIndex();
  if (!FIndexUsable || (!FIndexCaseSensitive && !isAscii(Name)))
    return inherited::IndexOfName(Name);
  auto found = FNameIndex.find(nameKey(Name, FIndexCaseSensitive));
  return found == FNameIndex.end() ? -1 : found->second;
}

void TZolStrings::buildNameIndex() const {
  FNameIndex.clear();
  FIndexed = true;
  FIndexUsable = true;
  FIndexSeparator = NameValueSeparator();
  FIndexCaseSensitive = CaseSensitive();
  for (int i = 0, n = Count(); i < n; ++i) {
    const String line = Strings(i);
    const size_t p = line.find(FIndexSeparator);
    if (p == String::npos)
      continue;
    const std::string_view name(line.data(), p);
    if (!FIndexCaseSensitive && !isAscii(name)) {
      FIndexUsable = false;
      FNameIndex.clear();
      return;
    }
    // try_emplace keeps the first line of a duplicate name, which is the line a walk from the top
    // stops at.
    FNameIndex.try_emplace(nameKey(name, FIndexCaseSensitive), i);
  }
}

void TZolStrings::Changed() {
  FIndexed = false;
  inherited::Changed();
}

void TZolStrings::Destroy() {
  inherited::Destroy();
  plat::FreeAndNil(FParam);
}

} // namespace zol
