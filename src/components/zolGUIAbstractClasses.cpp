/*
 * Publishes the column title's four properties in the platform's property table and copies one
 * title into another. All getters and setters are pure virtual, so a grid's own title class stores
 * the values while this base drives streaming and assignment.
 */
#include "components/zolGUIAbstractClasses.h"

#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolColumnTitle, plat::TPersistent) {
  using T = TZolColumnTitle;
  P.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(plat::taLeftJustify);
  P.Property("Caption", &T::GetCaption, &T::SetCaption);
  P.Property("Color", &T::GetColor, &T::SetColor).Type(plat::TColorTypeInfo()).Default(plat::clBtnFace);
  P.Property("Font", &T::GetFont, &T::SetFont);
}

void TZolColumnTitle::AssignTo(plat::TPersistent* Dest) {
  auto* dest = plat::ObjectAs<TZolColumnTitle>(Dest);
  if (!dest) {
    inherited::AssignTo(Dest);
    return;
  }
  dest->SetAlignment(GetAlignment());
  dest->SetCaption(GetCaption());
  dest->SetColor(GetColor());
  // The font's settings go into the destination's existing font object rather than replacing that
  // object.
  dest->GetFont()->Assign(GetFont());
}

} // namespace zol
