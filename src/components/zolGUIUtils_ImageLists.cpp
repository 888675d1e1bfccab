// What controls read of image lists: icon classes and file URLs by image index.
#include "components/zolGUIClasses.h"
#include "components/zolGUIUtils.h"

namespace zol {

namespace {

// A null list, a negative index or a component without the image-list interface gives null, so
// both lookups below answer an empty string.
IZolImageList* imageListOf(TZolComponent* ImageList, int32_t ImgIndex) {
  if (!ImageList || ImgIndex < 0)
    return nullptr;
  return plat::Supports<IZolImageList>(ImageList);
}

} // namespace

String zolImgListToURL(TZolComponent* ImageList, int32_t ImgIndex) {
  IZolImageList* list = imageListOf(ImageList, ImgIndex);
  return list ? list->GetImageDefaultUrl(ImgIndex) : String();
}

String zolImgListToIconCls(TZolComponent* ImageList, int32_t ImgIndex) {
  IZolImageList* list = imageListOf(ImageList, ImgIndex);
  return list ? list->GetImageIconCls(ImgIndex) : String();
}

TZolComponent* zolGetImages(TZolComponent* AImages, plat::TBasicAction*) {
  return AImages;
}

// True only when no image component is given; the action argument is ignored here as in
// zolGetImages.
bool zolHasActionImages(TZolComponent* AImages, plat::TBasicAction*) {
  return AImages == nullptr;
}

} // namespace zol
