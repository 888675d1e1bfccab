// The general helpers for components and controls: names and ids, child sort orders and fonts,
// colours, button scales, icon classes and small text tests; and the statistics counters.
#include "bridge/zolGUIJSInterface.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/PropAccess.h"
#include "platform/vcl/Controls.h"

#include <algorithm>

namespace zol {

namespace {

// Shared by every thread: each name it numbers is new for the process's life.
std::atomic<int32_t> uCounter{0};

// Sums in the unsigned domain, where wrapping around is defined.
int32_t wrappingSum(int32_t A, int32_t B) {
  return int32_t(uint32_t(A) + uint32_t(B));
}

} // namespace

std::string zolUniqueObjectName(const std::string& oName) {
  return oName + "U" + std::to_string(wrappingSum(uCounter.fetch_add(1), 1));
}

std::string zolUniqueComponentName(const std::string& ClassName, plat::TComponent* AOwner) {
  return uniqueComponentName(AOwner, ClassName);
}

std::string zolItemId2Str(int64_t Id) {
  return "_" + std::to_string(Id);
}

TZolSortControls zolGetSortControl(const std::string& ALayout, TZolSortControls ASortControl) {
  if (ASortControl != zolSortNone)
    return ASortControl;
  const std::string layout = plat::LowerCase(ALayout);
  if (layout == "vbox")
    return zolSortVertical;
  if (layout == "hbox" || layout == "column")
    return zolSortHorizontal;
  return zolSortNone;
}

void SetChildrenFont(plat::TWinControl* AParent) {
  if (!AParent)
    return;
  for (int i = 0; i < AParent->ControlCount(); ++i) {
    plat::TControl* child = AParent->Controls(i);
    if (plat::IsPublishedProp(child, "ParentFont") && plat::GetOrdProp(child, "ParentFont") != 0)
      plat::SetOrdProp(child, "ParentFont", 1);
  }
}

void FreeStringList(plat::TStringList*& L) {
  if (!L)
    return;
  for (int i = 0; i < L->Count(); ++i) {
    if (plat::TObject* obj = L->Objects(i)) {
      L->PutObject(i, nullptr);
      obj->Free();
    }
  }
  plat::FreeAndNil(L);
}

bool CompareRects(const plat::TRect& A, const plat::TRect& B) {
  return A == B;
}

bool ZolRenderColor(plat::TColor AColor, plat::TColor DefColor) {
  if (AColor == -1 || AColor == plat::clBtnFace)
    return false;
  if (DefColor == -1)
    return AColor != plat::clWindowText && plat::ColorToRGB(AColor) != plat::clBlack;
  return AColor != DefColor && plat::ColorToRGB(AColor) != plat::ColorToRGB(DefColor);
}

TZolButtonScale zolIsButtonScale(int /*AWidth*/, int AHeight, bool IsImage) {
  // The least height of each scale, tallest first; an image takes the next bigger scale.
  struct Step {
    int MinHeight;
    TZolButtonScale WithImage;
    TZolButtonScale WithoutImage;
  };
  static constexpr Step kSteps[] = {{80, bbs64x64, bbs64x64},
                                    {64, bbs64x64, bbs48x48},
                                    {48, bbs48x48, bbsLarge},
                                    {32, bbsLarge, bbsMedium},
                                    {24, bbsMedium, bbsSmall}};
  for (const Step& s : kSteps)
    if (AHeight >= s.MinHeight)
      return IsImage ? s.WithImage : s.WithoutImage;
  return bbsSmall;
}

std::string zolGetButtonScale(TZolButtonScale AScale) {
  switch (AScale) {
  case bbsAuto:
    return "";
  case bbsSmall:
    return "small";
  case bbsMedium:
    return "medium";
  case bbsLarge:
  case bbs48x48:
  case bbs64x64:
    return "large";
  }
  return "";
}

namespace {

bool holdsBlank(const std::string& Text) {
  return Text.find(' ') != std::string::npos;
}

} // namespace

std::string zolGetXIconCls(const std::string& FontName, const std::string& FamilyCls,
                           const std::string& Family) {
  const std::string name = plat::Trim(FontName);
  // No icon gives no classes: a bare family prefix would draw an empty icon.
  if (name.empty() || holdsBlank(name))
    return name;
  return FamilyCls + " " + (Family.empty() ? FamilyCls : Family) + "-" + name;
}

std::string zolGetXIconCls(const std::string& FontName, TZolIconFontFamily Family) {
  const std::string name = plat::Trim(FontName);
  if (name.empty() || holdsBlank(name))
    return name;
  switch (Family) {
  case zicoPictos:
    return "pictos pictos-" + name;
  case zicoFontAwesome:
    return "x-fa fa-" + name;
  case zicoCustom:
    break;
  }
  return name;
}

std::string zolEncloseTag(const std::string& Code, const std::string& Tag, const std::string& Param) {
  const std::string code = plat::Trim(Code);
  if (plat::StartsText("<" + Tag, code))
    return code;
  return "<" + Tag + " " + Param + ">" + code + "</" + Tag + ">";
}

std::string zolRemoveAmp(const std::string& Value) {
  std::string result;
  result.reserve(Value.size());
  for (size_t i = 0; i < Value.size(); ++i) {
    if (Value[i] != '&')
      result += Value[i];
    else if (i + 1 < Value.size() && Value[i + 1] == '&')
      result += Value[i++];
  }
  return result;
}

bool zolVarInValues(int InVar, std::initializer_list<int> zolVals) {
  return std::find(zolVals.begin(), zolVals.end(), InVar) != zolVals.end();
}

bool zolStrInValues(const std::string& InVar, std::initializer_list<std::string_view> zolVals) {
  return std::find(zolVals.begin(), zolVals.end(), InVar) != zolVals.end();
}

int32_t zolSafeAdd32(std::atomic<int32_t>& Var1, std::atomic<int32_t>& PeakValue, int32_t Value, bool Reset) {
  // The value this change made, not a fresh read: another thread's change in between must not
  // stand in for it when the peak is raised.
  const int32_t result = Reset ? (Var1.store(Value), Value) : wrappingSum(Var1.fetch_add(Value), Value);
  zolRaisePeak(PeakValue, result);
  return result;
}

int32_t zolSafeInc32(std::atomic<int32_t>& Var1, std::atomic<int32_t>& PeakValue) {
  return zolSafeAdd32(Var1, PeakValue, 1, false);
}

int32_t zolSafeDec32(std::atomic<int32_t>& Var1) {
  return wrappingSum(Var1.fetch_sub(1), -1);
}

uint32_t zolRealTickDiff(uint32_t A, uint32_t B) {
  return A - B;
}

} // namespace zol
