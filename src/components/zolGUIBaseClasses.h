#pragma once
// The roots of the framework's objects. Each decides once, when it is made, whether it lives in
// web mode (it belongs to a browser session and writes JavaScript) or in mirror mode (it runs on
// the desktop side or while designing, and writes nothing).
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUITypes.h"
#include "platform/vcl/Controls.h"

#include <cstdint>

namespace zol {

class TZolFont;

// ---- Components ----

// ---- Controls ----

// The bounds that mean "not known yet".
inline constexpr plat::TRect ZolNullRect{-1, 0, 0, 0};

// The size limits that a framework control publishes as its Constraints. The platform control
// makes them in its constraints slot, so there is one object, and a change re-applies the bounds.
class TZolSizeConstraints : public plat::TSizeConstraints {
  PLAT_CLASS(TZolSizeConstraints, plat::TSizeConstraints)
};

// The root of the framework's visual controls. A web control owns no window: the platform's font
// slot stays empty (the framework font is the only font) and the platform keeps its padding. In
// mirror mode it is a plain platform control; there is no designer here, so it has no twin.
class TZolGUIBaseControl : public plat::TScrollingWinControl, public IZolRTTIInterface {
  PLAT_CLASS(TZolGUIBaseControl, plat::TScrollingWinControl)
public:
  void Create(plat::TComponent* AOwner) override;

  bool WebMode() const { return FWebMode; }
  bool VCLMode() const { return FVCLMode; }
  bool IsDesigning() const { return FIsDesigning; }
  // The desktop twin; there is none in this program.
  plat::TObject* VCLObject() override { return nullptr; }
  plat::TControl* VCLControl() const { return nullptr; }
  // The desktop-side controls of the twin: none without a twin.
  virtual int GetVCLVisualControlCount() const { return 0; }
  virtual plat::TWinControl* GetVCLVisualControl(int) const { return nullptr; }

  TZolControlOptions ControlOptions() const { return FControlOptions; }

  plat::TFont* GetFont() const override;
  TZolFont* ZolFont() const { return FFont; }
  TZolSizeConstraints* GetConstraints() const { return FSizeConstraints; }
  void SetConstraints(TZolSizeConstraints* Value);
  int32_t VclFontHeight() const { return FVclFontHeight; }
  void SetVclFontHeight(int32_t Value);
  // False under a parent that hides itself (zoHidden), else the platform's flag.
  virtual bool GetParentColor() const;

  void SetEnabled(bool Value) override;
  void AlignControls(plat::TControl* AControl, plat::TRect& Rect) override;
  void AdjustClientRect(plat::TRect& Rect) override;

protected:
  void Destroy() override;
  plat::TFont* NewFont() override;
  plat::TSizeConstraints* NewConstraints() override;
  // Runs before the platform control is made, in web mode only.
  virtual void BeforeWebCreate() {}
  // The twin follows the font; there is no twin here.
  virtual void VCLFontChanged() {}
  // The change handler of the framework font: the control no longer follows its parent's font.
  void FontChanged(plat::TObject* Sender);
  using plat::TScrollingWinControl::FontChanged;

  TZolControlOptions FControlOptions;
  bool FIsDesigning = false;
  bool FWebMode = false;
  bool FVCLMode = true;
  TZolFont* FFont = nullptr;                       // owned
  TZolSizeConstraints* FSizeConstraints = nullptr; // not owned: the platform's constraints slot
  int32_t FVclFontHeight = -11;
};

} // namespace zol
