// The URL of a background picture, over the picture road of the helpers. A source of its own, so
// that what uses the rest of the picture settings does not bring in the image cache.
#include "components/zolGUITypes.h"

#include "components/zolGUIUtils.h"

namespace zol {

String TZolPicture::ImageUrl() {
  struct FreeWhenDone {
    TZolPicture& Owner;
    ~FreeWhenDone() { Owner.ClearBuf(); }
  } freeWhenDone{*this};
  if (!FUrl.empty())
    return FUrl;
  if (FPicture && FPicture->Graphic())
    return zolImageToURL(FPicture->Graphic(), false, false, toNone);
  return String();
}

} // namespace zol
