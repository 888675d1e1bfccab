#pragma once
// The push buttons: a scale, an icon from an image list, a click that may carry a modal result
// to the button's form.
#include "components/zolGUIClasses.h"
#include "components/zolGUITypes.h"
#include "controls/zolControlKit.h"

namespace zol {

PLAT_ENUM(TZolIconPosition, ipButtonDefault, ipButtonEdge)

// What every button shares: the requested scale and whether it is written at all.
class TZolBaseButton : public TZolControl, public IZolGetUIList {
  PLAT_CLASS(TZolBaseButton, TZolControl)
public:
  void Create(plat::TComponent* AOwner) override;

  // The class name of the button's design twin.
  virtual String VCLControlClassName() const { return "TVCLButton"; }
  // "normal", "back", "round", "action", "forward", "decline", "confirm", "small", "plain", "raised".
  void GetUIList(plat::TStrings* List) override;
  void Click() override { DoClick(); }

  TZolButtonScale Scale() const { return FScale; }
  // After the first render (and with ScaleButton) the browser gets the new scale at once.
  void SetScale(TZolButtonScale Value);
  bool ScaleButton() const { return FScaleButton; }
  void SetScaleButton(bool Value) { FScaleButton = Value; }

  virtual int GetImageHeight() { return -1; }
  virtual int GetScaleWidth() { return Width(); }
  virtual int GetScaleHeight();
  virtual bool HasImage() { return false; }
  virtual bool HasFontIcon() { return false; }

protected:
  void WebCreate() override;
  void LoadCompleted() override;
  void InternalSetCaption(const String& Value) override;
  virtual void ApplyBtnStyles() {}
  virtual void ImageChanged() {}

private:
  // The scale the browser gets: the set one, or the one that suits the button's size.
  TZolButtonScale effectiveScale();
  // The extra icon class of the big scales, when the button shows an image.
  void applyScaleIconCls(TZolButtonScale Scale);

  TZolButtonScale FScale = bbsAuto;
  bool FScaleButton = true;
};

// A button with an image list icon, icon placement and a modal result.
class TZolCustomButton : public TZolBaseButton {
  PLAT_CLASS(TZolCustomButton, TZolBaseButton)
public:
  void Create(plat::TComponent* AOwner) override;

  virtual void SetCancel(bool Value) { FCancel = Value; }
  virtual bool GetCancel() { return FCancel; }
  // A non-zero result after the first render adds the click listener when there is none yet.
  virtual void SetModalResult(int32_t Value);
  virtual int32_t GetModalResult() { return FModalResult; }
  virtual void SetDefault(bool Value) { FDefault = Value; }
  virtual bool GetDefault() { return FDefault; }

  // The button's own image list, else the one of its action.
  TZolComponent* GetImages() const;
  void SetImages(TZolComponent* Value);
  // Whether Images is written to a form resource: not when it comes from the action.
  bool ImagesStored() const;
  int32_t ImageIndex() const { return FImageIndex; }
  // Sent with the next request's changes.
  void SetImageIndex(int32_t Value);
  TZolIconAlign IconAlign() const { return FIconAlign; }
  void SetIconAlign(TZolIconAlign Value) { FIconAlign = Value; }
  TZolIconPosition IconPosition() const { return FIconPosition; }
  void SetIconPosition(TZolIconPosition Value) { FIconPosition = Value; }

  int GetImageHeight() override;
  bool HasImage() override;
  bool HasFontIcon() override;

  // The server side of the click listener.
  void ClickHandler(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  // Runs the click when the button is enabled and visible, then passes the modal result to the
  // form, unless the button was freed by its own click.
  void DoClick() override;

protected:
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void ApplyFont() override;
  void LoadCompleted() override;
  void NotifyAjax() override;
  void InternalSetOnClick(bool On) override;
  void ApplyBtnStyles() override;
  void ImageChanged() override;
  // The browser event of a click.
  virtual const char* ClickEventName() const { return "click"; }
  void ProcessModalResult();
  TZolJSEvent ClickEvent() { return TZolJSEvent(this, &TZolCustomButton::ClickHandler); }

private:
  IZolImageList* imageList() const;

  int32_t FModalResult = 0;
  bool FDefault = false;
  bool FImageIndexChanged = false;
  bool FCancel = false;
  TZolImageListLink<TZolComponent> FImages;
  int32_t FImageIndex = -1;
  TZolIconAlign FIconAlign = iaLeft;
  TZolIconPosition FIconPosition = ipButtonDefault;
};

// The desktop push button.
class TZolButton : public TZolCustomButton {
  PLAT_CLASS(TZolButton, TZolCustomButton)

protected:
  void ConfigJSClasses() override;
};

void initializezolButton();
void finalizezolButton();

} // namespace zol
