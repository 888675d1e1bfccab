#pragma once
// The mobile bit button: a tap instead of a click, and a badge text.
#include "controls/zolBitBtn.h"

namespace zol {

class TZolmBitBtn : public TZolCustomBitBtn {
  PLAT_CLASS(TZolmBitBtn, TZolCustomBitBtn)
public:
  void Create(plat::TComponent* AOwner) override;

  const String& BadgeText() const { return FBadgeText; }
  // After the first render "setBadgeText", also with an empty text.
  void SetBadgeText(const String& Value);
  int32_t Flex() const { return FFlex; }
  void SetFlex(int32_t Value) { FFlex = Value; }

protected:
  void ConfigJSClasses() override;
  void WebCreate() override;
  void LoadCompleted() override;
  const char* ClickEventName() const override { return "tap"; }

private:
  String FBadgeText;
};

void initializezolmBitBtn();
void finalizezolmBitBtn();

} // namespace zol
