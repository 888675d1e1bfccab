#pragma once
// The panels that hold other controls. The simple panel is a browser panel with at most a thin
// border; frames take it as the container of their controls.
#include "components/zolGUIClasses.h"

namespace zol {

class TZolSimplePanel : public TZolCustomContainerPanel {
  PLAT_CLASS(TZolSimplePanel, TZolCustomContainerPanel)
public:
  bool GetBorder() const { return FBorder; }
  // Only stored: the browser gets it at the first render.
  void SetBorder(bool Value) { FBorder = Value; }
  // The border takes one pixel off each side.
  int GetEffectiveWidth() const override;
  int GetEffectiveHeight() const override;

protected:
  void ConfigJSClasses() override;
  void WebCreate() override;
  void LoadCompleted() override;

  bool FBorder = false;
};

void initializezolPanel();
void finalizezolPanel();

} // namespace zol
