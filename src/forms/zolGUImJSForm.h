#pragma once
// The web form of mobile forms: a window container holding a form panel and a title bar with a
// close button, added to the browser's viewport, full-screen or floating. It follows the
// viewport's size reports and writes the modern toolkit's message boxes and toasts.
#include "forms/zolGUIJSForm.h"
#include "forms/zolGUImForm.h"

#include <cstdint>

namespace zol {

class TZolmJSForm : public TZolBaseJSForm {
  PLAT_CLASS(TZolmJSForm, TZolBaseJSForm)
public:
  void Create(plat::TComponent* AOwner) override;
  // The form proxy makes its web form with form modes: the mobile parts are made here too.
  void Create(plat::TComponent* AOwner, TZolFormModes FormModes) override;
  // The mobile web form's published settings that a form resource may set.
  static const plat::TStrings* GetJSFormPropList();

  void ShowToast(const String& Msg) override;
  void DoShow(bool Modal) override;
  void SetClientHeight(int Value) override;
  int GetClientHeight() override;
  void SetClientWidth(int Value) override;
  int GetClientWidth() override;
  void WebMsgShow(const String& Title, const String& Msg, const String& ButtonText, const String& CallBack,
                  bool Progress) override;
  void WebMsgDlg(const String& Msg, const String& CallBack, const String& Value, plat::TMsgDlgType DlgType,
                 plat::TMsgDlgButtons Buttons, bool IsPrompt, bool Multiline) override;
  TExtContainer* GetContainer() override;

  // ---- sizes ----
  // Whether the window has a border: floating, not scrollable, and no title docked in the window.
  bool HasBorder() const;
  // The height, or the larger of height and scroll height when scrollable.
  int FormScrollHeight() const;
  // The form scroll height less the title band when the title is shown and docked.
  int GetClientScrollHeight() const;
  void InitForm(int W, int H, bool Reset);
  // The viewport's size reached the form.
  void HandleResize(int W, int H);
  // A title button was tapped.
  void TitleButtonClick(TZolCustomButtonItem* Item);

  // ---- settings ----
  bool GetFullScreen() const { return FFullScreen; }
  void SetFullScreen(bool Value) { FFullScreen = Value; }
  bool GetScrollable() const { return FScrollable; }
  void SetScrollable(bool Value) { FScrollable = Value; }
  bool GetTitleDocked() const { return FTitleDocked; }
  void SetTitleDocked(bool Value) { FTitleDocked = Value; }
  bool GetAutoHeight() const { return FAutoHeight; }
  void SetAutoHeight(bool Value) { FAutoHeight = Value; }
  bool GetShowTitle() const { return FShowTitle; }
  void SetShowTitle(bool Value) { FShowTitle = Value; }
  bool GetDisplayCaption() const { return FDisplayCaption; }
  void SetDisplayCaption(bool Value) { FDisplayCaption = Value; }
  bool GetHideKeyboardOnEnter() const { return FHideKeyboardOnEnter; }
  void SetHideKeyboardOnEnter(bool Value) { FHideKeyboardOnEnter = Value; }
  plat::TColor GetTitleColor() const { return FTitleColor; }
  void SetTitleColor(plat::TColor Value) { FTitleColor = Value; }
  plat::TColor GetTitleFontColor() const { return FTitleFontColor; }
  void SetTitleFontColor(plat::TColor Value) { FTitleFontColor = Value; }
  int GetScrollHeight() override { return FScrollHeight; }
  // After loading, a form that does not follow its content is sized again.
  void SetScrollHeight(int Value) override;
  int GetScrollPosition() const { return FScrollPosition; }
  void SetScrollPosition(int Value) { FScrollPosition = Value; }
  TZolmFormCloseButton* GetCloseButton() const { return FCloseButton; }
  void SetCloseButton(TZolmFormCloseButton* Value) { FCloseButton->Assign(Value); }
  TZolButtonItems* GetTitleButtons() const { return FTitleButtons; }
  void SetTitleButtons(TZolButtonItems* Value) { FTitleButtons->Assign(Value); }
  const String& GetShowAnimation() const { return FShowAnimation; }
  void SetShowAnimation(const String& Value) { FShowAnimation = Value; }
  const String& GetHideAnimation() const { return FHideAnimation; }
  void SetHideAnimation(const String& Value) { FHideAnimation = Value; }
  const TZolmTitleButtonClick& GetOnTitleButtonClick() const { return FTitleButtonClick; }
  void SetOnTitleButtonClick(const TZolmTitleButtonClick& Value) { FTitleButtonClick = Value; }
  bool Inited() const { return FInited; }
  bool Shown() const { return FShown; }
  int PWidth() const { return FPWidth; }
  int PHeight() const { return FPHeight; }
  TExtContainer* JSWindow() const { return FWindow.Get(); }
  TExtContainer* JSTitlebar() const { return FTitlebar.Get(); }
  TExtComponent* JSCloseButton() const { return FCloseJSButton.Get(); }

protected:
  void Destroy() override;
  void JSEventHandler(const String& EventName, TZolStrings* Params) override;
  void ConfigJSClasses() override;
  void LoadCompleted() override;
  void InternalSetCaption(const String& Value) override;
  void WebCreate() override;
  void WebDestroy() override;
  void PreLoadCompleted() override;
  // Nothing on mobile.
  void AssignLocaleParams() override {}

private:
  void createParts();
  void applyCaption(const String& Caption);
  void renderCloseButton();
  void renderTitlebar();
  void H_CloseClick(TExtObject* This, const String& EventName, TZolStrings* Params);
  int bandHeight() const;
  int borderWidth() const;
  bool proxyReading() const;

  TExtRef<TExtContainer> FWindow;
  TExtRef<TExtContainer> FTitlebar;
  bool FHideKeyboardOnEnter = true;
  bool FDisplayCaption = true;
  bool FScrollable = false;
  bool FAutoHeight = true;
  TExtRef<TExtComponent> FCloseJSButton;
  TZolmFormCloseButton* FCloseButton = nullptr; // owned
  bool FInited = false;
  bool FScreenSizeInited = false;
  bool FShowTitle = true;
  bool FShown = false;
  int FClientHeight = 0;
  int FClientWidth = 0;
  int FPWidth = 0;
  int FPHeight = 0;
  int FScrollPosition = 0;
  bool FTitleDocked = false;
  bool FFullScreen = true;
  TZolButtonItems* FTitleButtons = nullptr; // owned
  TZolmTitleButtonClick FTitleButtonClick;
  plat::TColor FTitleFontColor = plat::clNone;
  plat::TColor FTitleColor = plat::clNone;
};

} // namespace zol
