#pragma once
// The panels that hold other controls. The simple panel is a browser panel with at most a thin
// border; frames take it as the container of their controls. The full panel adds a header, collapse
// and expand, a background picture and its caption as an aligned table in its body.
#include "components/zolGUIClasses.h"
#include "controls/zolControlKit.h"

namespace zol {

class TZolCustomImageList;
class TZolThemeProps;

// The current session's theme; null outside a session.
TZolThemeProps* zolSessionTheme();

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

class TZolCustomPanel : public TZolCustomContainerPanel {
  PLAT_CLASS(TZolCustomPanel, TZolCustomContainerPanel)
public:
  void Create(plat::TComponent* AOwner) override;
  virtual String VCLControlClassName() const { return "TVCLPanel"; }

  bool GetCollapsed() const { return FCollapsed; }
  // After the first render the browser collapses or expands at once.
  void SetCollapsed(bool Value);
  bool GetCollapsible() const { return FCollapsible; }
  void SetCollapsible(bool Value) { FCollapsible = Value; }
  bool GetTitleVisible() const { return FTitleVisible; }
  void SetTitleVisible(bool Value) { FTitleVisible = Value; }
  bool GetShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value) { FShowCaption = Value; }
  const String& GetTitle() const { return FTitle; }
  // After the first render the header shows it at once.
  void SetTitle(const String& Value);
  plat::TAlignment GetTitleAlign() const { return FTitleAlign; }
  void SetTitleAlign(plat::TAlignment Value) { FTitleAlign = Value; }
  TZolTitlePostion GetTitlePosition() const { return FTitlePostion; }
  void SetTitlePosition(TZolTitlePostion Value) { FTitlePostion = Value; }
  TZolCollapseDirection GetCollapseDirection() const { return FCollapseDirection; }
  void SetCollapseDirection(TZolCollapseDirection Value) { FCollapseDirection = Value; }
  const plat::TNotifyEvent& GetOnCollapse() const { return FOnCollapse; }
  void SetOnCollapse(const plat::TNotifyEvent& Value) { FOnCollapse = Value; }
  const plat::TNotifyEvent& GetOnExpand() const { return FOnExpand; }
  void SetOnExpand(const plat::TNotifyEvent& Value) { FOnExpand = Value; }
  TZolCustomImageList* GetImages() const { return FImages.Get(); }
  void SetImages(TZolCustomImageList* Value);
  int32_t GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t Value) { FImageIndex = Value; }
  // Made on first access; owned.
  TZolPicture* GetBackground();
  void SetBackground(TZolPicture* Value);
  bool HasBackground() const { return FBackground != nullptr; }

  // The caption as a table filling the body: the creation configuration before the first render,
  // an update of the body afterwards.
  void UpdateText();
  void JSCollapse();
  void JSExpand();
  // The browser reports its collapse and expand when the server places the children or a
  // handler waits for them.
  void InitCollapseEvents();
  void H_JSOnCollapse(TExtObject* This, const String& EventName, TZolStrings* Params);
  int GetBorderWidth();
  // The border and a header at the side (width) or at the top or bottom (height) take their
  // room off the client area.
  int GetEffectiveWidth() const override;
  int GetEffectiveHeight() const override;
  void SetJSAlign(plat::TAlignment Value) override;

protected:
  void Destroy() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void ConfigJSClasses() override;
  void WebCreate() override;
  void LoadCompleted() override;
  void InternalSetCaption(const String& Value) override;
  void FontChanged() override;
  using TZolContainer::FontChanged;
  bool HasHeader() const { return FTitleVisible || FCollapsible; }
  // The element id of the main browser object.
  String MainObjectId();

  bool FCollapsed = false;
  bool FCollapsible = false;
  bool FTitleVisible = false;
  bool FShowCaption = false;
  String FTitle;
  plat::TAlignment FTitleAlign = plat::taLeftJustify;
  TZolTitlePostion FTitlePostion = tpTop;
  TZolCollapseDirection FCollapseDirection = cdDefault;
  plat::TNotifyEvent FOnCollapse;
  plat::TNotifyEvent FOnExpand;
  TZolImageListLink<TZolCustomImageList> FImages;
  int32_t FImageIndex = -1;
  TZolPicture* FBackground = nullptr; // owned; made on first access
};

class TZolPanel : public TZolCustomPanel {
  PLAT_CLASS(TZolPanel, TZolCustomPanel)
public:
  void Create(plat::TComponent* AOwner) override;
};

void initializezolPanel();
void finalizezolPanel();

} // namespace zol
