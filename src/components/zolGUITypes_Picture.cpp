// Background pictures, the 32-bit bitmap and collection items that answer interfaces.
#include "components/zolGUITypes.h"

#include "platform/rtti/Published.h"

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolPicture, plat::TPersistent) {
  using T = TZolPicture;
  P.Property("Picture", &T::Picture, &T::SetPicture);
  P.Property("Url", &T::Url, &T::SetUrl);
  P.Property("Fit", &T::Fit, &T::SetFit).Default(false);
}

PLAT_IMPLEMENT_CLASS(TZolBitmap, plat::TBitmap)
PLAT_IMPLEMENT_CLASS(TZolInterfacedCollectionItem, plat::TCollectionItem)

// --- TZolPicture ---

void TZolPicture::Destroy() {
  ClearBuf();
  inherited::Destroy();
}

void TZolPicture::InitPicture() {
  // The picture is created lazily, so the Picture getter never returns null.
  if (!FPicture)
    FPicture = plat::NewObject<plat::TPicture>();
}

plat::TPicture* TZolPicture::Picture() {
  InitPicture();
  return FPicture;
}

void TZolPicture::SetPicture(plat::TPicture* Value) {
  Picture()->Assign(Value);
}

void TZolPicture::Assign(plat::TPersistent* Source) {
  if (auto* source = plat::ObjectAs<TZolPicture>(Source)) {
    // Source's FPicture may be null, since it is read directly and not through the getter.
    Picture()->Assign(source->FPicture);
    FUrl = source->FUrl;
    FFit = source->FFit;
    return;
  }
  // Any other source, such as a plain picture or graphic, is handed to the inner picture.
  Picture()->Assign(Source);
}

void TZolPicture::ClearBuf() {
  // After this, the next Picture call starts a new, empty picture.
  plat::FreeAndNil(FPicture);
}

// --- TZolBitmap ---

void TZolBitmap::Create() {
  inherited::Create();
  SetPixelFormat(plat::pf32bit);
}

} // namespace zol
