#include "bridge/request_params.h"

#include "bridge/ExtHTTPServer.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <limits>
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
  const double v = zolStrToFloatDef(Value, std::numeric_limits<double>::quiet_NaN(), numberSettings());
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(v >= -kTwoTo63 && v < kTwoTo63))
    return Default;
  return static_cast<int64_t>(std::trunc(v));
}

} // namespace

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
  if (!FParam)
    FParam = plat::NewObject<TZolParam>();
  FParam->Fill(Values(Name));
  return FParam;
}

void TZolStrings::Destroy() {
  inherited::Destroy();
  plat::FreeAndNil(FParam);
}

} // namespace zol
