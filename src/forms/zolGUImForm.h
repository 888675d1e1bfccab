#pragma once
// Mobile forms: the form proxy of the forms of a mobile session, with the settings of a phone-style
// window (title bar, close button, title buttons, full-screen or floating, scrolling), the two
// persistent helpers of its title bar, and the mobile container panel that frames use.
#include "components/zolGUIClasses.h"
#include "forms/zolGUIForm.h"

#include <cstdint>

namespace zol {

class TZolmJSForm;

// The close button of a mobile form's title bar.
class TZolmFormCloseButton : public plat::TPersistent {
  PLAT_CLASS(TZolmFormCloseButton, plat::TPersistent)
public:
  virtual void Create() {}

  const String& Text() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  const String& UI() const { return FUI; }
  void SetUI(const String& Value) { FUI = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool ShowIcon() const { return FShowIcon; }
  void SetShowIcon(bool Value) { FShowIcon = Value; }
  const String& IconCls() const { return FIconCls; }
  void SetIconCls(const String& Value) { FIconCls = Value; }
  bool DefaultIcon() const { return FDefaultIcon; }
  void SetDefaultIcon(bool Value) { FDefaultIcon = Value; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }

protected:
  void AssignTo(plat::TPersistent* Dest) override;

private:
  String FText;
  String FUI;
  bool FVisible = true;
  bool FShowIcon = true;
  String FIconCls;
  bool FDefaultIcon = true;
  int32_t FWidth = 0;
};

// One button of a mobile form's title bar.
class TZolmTitleButton : public TZolCustomButtonItem {
  PLAT_CLASS(TZolmTitleButton, TZolCustomButtonItem)
};

using TZolmTitleButtonClick = TZolButtonClickEvent;

// A mobile container: a browser "Ext.Container" whose children are placed one below the other.
class TZolmCustomContainerPanel : public TZolCustomScrollablePanel {
  PLAT_CLASS(TZolmCustomContainerPanel, TZolCustomScrollablePanel)
public:
  void Create(plat::TComponent* AOwner) override;
  String GetDefaultLayout() override { return "vbox"; }
  plat::TClass GetZolLayoutAttribsClass() override;
  // The configuration "scrollable" while the object is being created, "setScrollable" afterwards.
  void SetWebScrollable(bool Value) override;

protected:
  void ConfigJSClasses() override;
};

// The panel a mobile frame's resource names for the frame's controls.
class TZolmContainerPanel : public TZolmCustomContainerPanel {
  PLAT_CLASS(TZolmContainerPanel, TZolmCustomContainerPanel)
};

// The form proxy of mobile forms. In web mode the mobile settings live on its web form (a
// TZolmJSForm); the form keeps copies of some of them. Outside web mode it keeps them itself.
class TZolmBaseForm : public TZolBaseForm {
  PLAT_CLASS(TZolmBaseForm, TZolBaseForm)
public:
  void Create(plat::TComponent* AOwner) override;
  // In web mode the reader takes "ScrollPosition" and "ScrollHeight" into the web form and reads
  // "DesignOrientation" and "PlatformData" as nothing.
  void DefineProperties(plat::TFiler* Filer) override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  bool IsMobileForm() override { return true; }
  static bool IsMobileFormClass() { return true; }

  // The web form as a mobile one; null outside web mode.
  TZolmJSForm* MobileWebForm() const;

  bool GetFullScreen();
  void SetFullScreen(const bool& Value);
  bool GetScrollable();
  void SetScrollable(const bool& Value);
  bool GetTitleDocked();
  void SetTitleDocked(const bool& Value);
  plat::TColor GetTitleColor();
  void SetTitleColor(const plat::TColor& Value);
  plat::TColor GetTitleFontColor();
  void SetTitleFontColor(const plat::TColor& Value);
  bool GetHideKeyboardOnEnter();
  void SetHideKeyboardOnEnter(const bool& Value);
  bool GetAutoHeight();
  void SetAutoHeight(const bool& Value);
  bool GetShowTitle();
  void SetShowTitle(const bool& Value);
  bool GetDisplayCaption();
  void SetDisplayCaption(const bool& Value);
  int GetScrollRange();
  void SetScrollRange(const int& Value);
  TZolmFormCloseButton* GetCloseButton();
  void SetCloseButton(TZolmFormCloseButton* Value);
  TZolButtonItems* GetTitleButtons();
  void SetTitleButtons(TZolButtonItems* Value);
  String GetShowAnimation();
  void SetShowAnimation(const String& Value);
  String GetHideAnimation();
  void SetHideAnimation(const String& Value);
  TZolmTitleButtonClick GetOnTitleButtonClick();
  void SetOnTitleButtonClick(const TZolmTitleButtonClick& Value);
  TZolComponent* GetMobileImages();
  void SetMobileImages(TZolComponent* Value);
  // The client size: the web form's in web mode.
  int GetFormClientHeight();
  void SetFormClientHeight(const int& Value);
  int GetFormClientWidth();
  void SetFormClientWidth(const int& Value);
  String GetFormCaption();
  void SetCaption(const String& Value) override;
  plat::TColor GetFormColor();
  void SetFormColor(plat::TColor Value);

protected:
  void Destroy() override;

  // Fields, in order (outside web mode the settings themselves).
  bool FPAutoHeight = true;
  bool FFullScreen = true;
  bool FScrollable = false;
  bool FTitleDocked = false;
  bool FOrientation = false;
  bool FAutoHeight = true;
  bool FShowTitle = true;
  bool FDisplayCaption = true;
  int32_t FDeviceTop = 60;
  int32_t FDeviceBottom = 40;
  String FShowAnimation;
  String FHideAnimation;
  TZolButtonItems* FTitleButtons = nullptr; // owned (desktop mode)
  TZolmTitleButtonClick FTitleButtonClick;
  plat::TComponentRef<TZolComponent> FMImages;
  TZolmFormCloseButton* FCloseButton = nullptr; // owned (desktop mode)
  plat::TColor FTitleColor = plat::clNone;
  plat::TColor FTitleFontColor = plat::clNone;
  bool FHideKeyboardOnEnter = true;
  int32_t FScrollRange = 0;
  int32_t FClientHeight = 0;
  int32_t FClientWidth = 0;
};

// The base of mobile application forms; its web form is a TZolmJSForm.
class TZolmForm : public TZolmBaseForm {
  PLAT_CLASS(TZolmForm, TZolmBaseForm)
public:
  static plat::TClass JSFormClass();
};

// Registers the mobile container panel for streaming and the mobile form's class operations.
void initializezolGUImForm();
void finalizezolGUImForm();

} // namespace zol
