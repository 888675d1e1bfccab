#pragma once
// What every grid column title offers, so that titles of different grids copy into each other.
#include "components/zolGUIFont.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"

namespace zol {

// The title of a grid column; a grid's own title class keeps the values.
class TZolColumnTitle : public plat::TPersistent {
  PLAT_CLASS(TZolColumnTitle, plat::TPersistent)
public:
  virtual plat::TAlignment GetAlignment() const = 0;
  virtual void SetAlignment(plat::TAlignment Value) = 0;
  virtual plat::String GetCaption() const = 0;
  virtual void SetCaption(const plat::String& Value) = 0;
  virtual plat::TColor GetColor() const = 0;
  virtual void SetColor(plat::TColor Value) = 0;
  virtual TZolFont* GetFont() const = 0;
  virtual void SetFont(TZolFont* Value) = 0;

protected:
  // Onto another title: alignment, caption and colour, then the font's settings. Onto any other
  // object the platform's conversion error.
  void AssignTo(plat::TPersistent* Dest) override;
};

} // namespace zol
