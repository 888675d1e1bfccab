#pragma once
// A titled group of controls, placed absolutely inside a browser field set.
#include "components/zolGUIClasses.h"

namespace zol {

class TZolGroupBox : public TZolContainer {
  PLAT_CLASS(TZolGroupBox, TZolContainer)
public:
  void Create(plat::TComponent* AOwner) override;
  virtual String VCLControlClassName() const { return "TVCLGroupBox"; }
  String GetDefaultLayout() override { return "absolute"; }
  // In web mode the field set's frame and title take their room: the theme's paddings at the
  // right and the bottom.
  plat::TRect GetClientRect() const override;

protected:
  void ConfigJSClasses() override;
  void WebCreate() override;
  void InternalSetCaption(const String& Value) override;
};

void initializezolGroupBox();
void finalizezolGroupBox();

} // namespace zol
