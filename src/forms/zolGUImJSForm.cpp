// The mobile web form: its browser objects, first render, sizing by viewport reports, title and
// close buttons, message boxes, dialogs and toasts.
#include "forms/zolGUImJSForm.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIUtils.h"
#include "forms/zolGUIStream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIModuleSession.h"

#include <algorithm>

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolmJSForm, TZolBaseJSForm) {
  using T = TZolmJSForm;
  // Defaults mark a full-screen, non-scrolling form whose height follows its content and whose
  // title is shown undocked.
  P.Property("FullScreen", &T::GetFullScreen, &T::SetFullScreen).Default(true);
  P.Property("Scrollable", &T::GetScrollable, &T::SetScrollable).Default(false);
  P.Property("AutoHeight", &T::GetAutoHeight, &T::SetAutoHeight).Default(true);
  P.Property("ShowTitle", &T::GetShowTitle, &T::SetShowTitle).Default(true);
  P.Property("TitleDocked", &T::GetTitleDocked, &T::SetTitleDocked).Default(false);
  P.Property("DisplayCaption", &T::GetDisplayCaption, &T::SetDisplayCaption).Default(true);
  P.Property("HideKeyboardOnEnter", &T::GetHideKeyboardOnEnter, &T::SetHideKeyboardOnEnter).Default(true);
  P.Property("TitleColor", &T::GetTitleColor, &T::SetTitleColor)
      .Type(plat::TColorTypeInfo())
      .Default(plat::clNone);
  P.Property("TitleFontColor", &T::GetTitleFontColor, &T::SetTitleFontColor)
      .Type(plat::TColorTypeInfo())
      .Default(plat::clNone);
  P.Property("ScrollPosition", &T::GetScrollPosition, &T::SetScrollPosition).Default(0);
  P.Property("ScrollHeight", &T::GetScrollHeight, &T::SetScrollHeight).Default(0);
  P.Property("ClientScrollHeight", &T::GetClientScrollHeight);
  P.Property("CloseButton", &T::GetCloseButton, &T::SetCloseButton);
  P.Property("TitleButtons", &T::GetTitleButtons, &T::SetTitleButtons);
  P.Property("ShowAnimation", &T::GetShowAnimation, &T::SetShowAnimation);
  P.Property("HideAnimation", &T::GetHideAnimation, &T::SetHideAnimation);
  P.Property("OnTitleButtonClick", &T::GetOnTitleButtonClick, &T::SetOnTitleButtonClick);
}

namespace {

// The platform's button captions without accelerator marks.
String buttonCaption(plat::TMsgDlgBtn Button) {
  return zolRemoveAmp(plat::MsgDlgButtonCaption(Button));
}

} // namespace

void TZolmJSForm::createParts() {
  // These owned objects must exist before anything calls SetCloseButton or SetTitleButtons,
  // because both setters assign into them. That is why both Create overloads call this before
  // inherited Create.
  FCloseButton = plat::NewObject<TZolmFormCloseButton>();
  FTitleButtons = plat::NewObject<TZolButtonItems>(static_cast<plat::TPersistent*>(this),
                                                   TZolmTitleButton::StaticClass());
  // With only the system menu set, renderCloseButton adds the close button to the title bar;
  // without biSystemMenu the button is never added.
  FBorderIcons = plat::TBorderIcons{plat::biSystemMenu};
}

void TZolmJSForm::Create(plat::TComponent* AOwner) {
  createParts();
  inherited::Create(AOwner);
  // Keeps the position and sets a 240 by 320 size after inherited Create has run.
  SetBounds(Left(), Top(), 240, 320);
}

void TZolmJSForm::Create(plat::TComponent* AOwner, TZolFormModes FormModes) {
  createParts();
  inherited::Create(AOwner, FormModes);
  SetBounds(Left(), Top(), 240, 320);
}

void TZolmJSForm::Destroy() {
  // The owned parts are freed before inherited Destroy.
  plat::FreeAndNil(FTitleButtons);
  plat::FreeAndNil(FCloseButton);
  inherited::Destroy();
}

const plat::TStrings* TZolmJSForm::GetJSFormPropList() {
  return ZolmJSForm_FormPropList();
}

void TZolmJSForm::ConfigJSClasses() {
  TJSObjectList* list = GetJSObjects();
  // Maps the role names to toolkit classes; WebCreate creates the objects under these same names.
  list->SetJSClasses("window", "Ext.Container");
  list->SetJSClasses("form", "Ext.form.Panel");
  list->SetJSClasses("titlebar", "Ext.Toolbar");
  list->SetJSClasses("closebutton", "Ext.Button");
  list->SetControlOptions("form", TJSControlOptions{jsRenderStyle});
  list->SetControlOptions("titlebar", TJSControlOptions{jsRenderStyle});
}

// ---- sizes

int TZolmJSForm::bandHeight() const {
  // Without a module session, a null theme is passed on to ZolThemeSizesOf.
  const TZolThemeProps* theme = nullptr;
  if (IZolModuleSession* session = CurrentModuleSession())
    theme = session->ModuleSessionTheme();
  return ZolThemeSizesOf(theme).MobileBandHeight;
}

int TZolmJSForm::borderWidth() const {
  const TZolThemeProps* theme = nullptr;
  if (IZolModuleSession* session = CurrentModuleSession())
    theme = session->ModuleSessionTheme();
  return ZolThemeSizesOf(theme).MobileBorderWidth;
}

bool TZolmJSForm::proxyReading() const {
  // True while the owner is being read from a resource.
  return Owner() && Owner()->ComponentState().Contains(plat::csReading);
}

bool TZolmJSForm::HasBorder() const {
  // Example: a floating form that does not scroll but has its title shown and docked has no
  // border; with the title undocked it has one.
  return !FFullScreen && !FScrollable && !(FTitleDocked && FShowTitle);
}

void TZolmJSForm::SetClientHeight(int Value) {
  // While the owner is reading, the value is only stored and the bounds are left untouched.
  if (proxyReading()) {
    FClientHeight = Value;
    return;
  }
  // Example: client height 300 with the title shown, a band of 40 and a border of 2 gives 300 + 40
  // + 2 × 2 = 344.
  int h = Value + (FShowTitle ? bandHeight() : 0) + (HasBorder() ? 2 * borderWidth() : 0);
  SetBounds(Left(), Top(), Width(), h);
}

int TZolmJSForm::GetClientHeight() {
  // The inverse of SetClientHeight: the title band and both borders are subtracted from the
  // height.
  return Height() - (FShowTitle ? bandHeight() : 0) - (HasBorder() ? 2 * borderWidth() : 0);
}

void TZolmJSForm::SetClientWidth(int Value) {
  if (proxyReading()) {
    FClientWidth = Value;
    return;
  }
  // Only the borders are added, because the title band takes height and not width.
  SetBounds(Left(), Top(), Value + (HasBorder() ? 2 * borderWidth() : 0), Height());
}

int TZolmJSForm::GetClientWidth() {
  return Width() - (HasBorder() ? 2 * borderWidth() : 0);
}

int TZolmJSForm::FormScrollHeight() const {
  // Example: height 320 and scroll height 600 give 600 when scrollable and 320 when not.
  return FScrollable ? std::max(Height(), FScrollHeight) : Height();
}

int TZolmJSForm::GetClientScrollHeight() const {
  // The band is subtracted only when docked, because a docked title bar sits in the window above
  // the panel. An undocked one is added inside the panel itself.
  return FormScrollHeight() - (FShowTitle && FTitleDocked ? bandHeight() : 0);
}

void TZolmJSForm::InitForm(int W, int H, bool Reset) {
  // Without Reset, only the server-side bounds change. With Reset, the form also moves to 0,0 and
  // the browser panel is given the new size.
  if (!Reset) {
    SetBounds(Left(), Top(), W, H);
    return;
  }
  SetBounds(0, 0, W, H);
  TExtContainer* panel = FJSFormPanel.Get();
  if (!panel)
    return;
  // The panel's width and height are sent only when they differ. The height is not touched under
  // AutoHeight, where the panel flexes instead.
  if (panel->Width() != W)
    panel->SetFWidth(W);
  if (!FAutoHeight && panel->Height() != GetClientScrollHeight())
    panel->SetFHeight(GetClientScrollHeight());
}

void TZolmJSForm::SetScrollHeight(int Value) {
  // An unchanged value does nothing. While loading or under AutoHeight, the value is only stored.
  if (Value == FScrollHeight)
    return;
  FScrollHeight = Value;
  if (!GetIsLoading() && !FAutoHeight)
    InitForm(Width(), FormScrollHeight(), FFullScreen);
}

// ---- creation

void TZolmJSForm::WebCreate() {
  inherited::WebCreate();
  TZolGUIApplication* app = GetZolApplication();
  // Records whether the application already knows the screen size. PreLoadCompleted then either
  // sizes the form at once or hides the panel until the first viewport report.
  FScreenSizeInited = app && app->ScreenWidth() > 0;
  FShowTitle = true;
  // The form stays hidden until DoShow.
  SetVisible(false);
  TJSObjectList* list = GetJSObjects();
  // Each object is created under the role name that ConfigJSClasses gave a class.
  FWindow = list->JSCreateContainer("window");
  FJSFormPanel = list->JSCreateContainer("form");
  FTitlebar = list->JSCreateContainer("titlebar");
  FCloseJSButton = list->JSCreateControl("closebutton");
  JSConfig("layout", {"vbox"}, FWindow.Get());
  JSConfig("titleAlign", {"center"}, FTitlebar.Get());
  if (FIsMaster || FIsMain)
    JSCode("zolVars._mFrm_=" + GetThisJSName() + ";");
  if (FIsMaster) {
    // Only the master form listens to viewport resizes and asks for a first size. The "vpsize"
    // request reaches JSEventHandler, which passes it on to every other mobile form.
    JSCallGlobal("Ext.Viewport.on", {"resize", JSFunction("", "zolResizeFrm()")});
    JSCallGlobal("ajaxRequest", {FJSFormPanel.Get(), "vpsize", JSExpressionValue("Ext.Viewport.getSize()")});
  }
}

void TZolmJSForm::WebDestroy() {
  // No browser calls are made when there is no application or while it is being destroyed.
  if (GetZolApplication() && !GetZolApplication()->ComponentState().Contains(plat::csDestroying))
    if (TExtContainer* window = FWindow.Get()) {
      // The panel, the title bar and the close button join the window at the first render only;
      // before it (a form whose resource failed to read) the window's end leaves them behind.
      if (!FInited) {
        // Destroys one part if it exists.
        const auto end = [this](TExtObject* Part) {
          if (Part)
            JSCall("destroy", {}, Part);
        };
        end(FCloseJSButton.Get());
        end(FTitlebar.Get());
        end(FJSFormPanel.Get());
      }
      // The window is handed to the global _dform_ in every case where it exists.
      JSCallGlobal("_dform_", {window});
    }
  inherited::WebDestroy();
}

TExtContainer* TZolmJSForm::GetContainer() {
  return FJSFormPanel.Get();
}

// ---- first render

void TZolmJSForm::renderCloseButton() {
  TExtComponent* button = FCloseJSButton.Get();
  if (FCloseButton->ShowIcon()) {
    JSConfig("iconAlign", {"left"}, button);
    // A default icon is built from the session's URL path and the mobile path: the power icon for
    // a master or main form, the close icon otherwise. Without a session, the base is empty.
    if (FCloseButton->DefaultIcon()) {
      TZolGUISession* session = ZolSession();
      String base = session ? session->GetURLPath() + TZolGUISession::ZolmPath() : String();
      JSConfig("icon", {base + (FIsMaster || FIsMain ? "images/power_on.png" : "images/close-form.png")},
               button);
    } else if (!FCloseButton->IconCls().empty()) {
      // IconCls is used only when the default icon is off and the class is not empty.
      JSConfig("iconCls", {zolGetXIconCls(FCloseButton->IconCls(), zicoPictos)}, button);
    }
  }
  if (!FCloseButton->Visible())
    JSConfig("hidden", {true}, button);
  if (FCloseButton->Width() > 0)
    JSConfig("width", {FCloseButton->Width()}, button);
  // The ui setting is always sent, even when empty.
  JSConfig("ui", {FCloseButton->UI()}, button);
  // A tap sends the object's nm value; H_CloseClick then closes the form.
  JSAddEvent("tap", {"this", JSExpressionValue("%0.nm")}, TZolJSEvent(this, &TZolmJSForm::H_CloseClick),
             button);
  JSConfigObject("zolMask", "ldMask", {true}, button);
  if (FBorderIcons.Contains(plat::biSystemMenu))
    JSCall("add", {button}, FTitlebar.Get());
}

void TZolmJSForm::renderTitlebar() {
  TExtContainer* bar = FTitlebar.Get();
  JSConfig("cls", {"x-zol-window-header"}, bar);
  if (FTitleColor != plat::clNone)
    JSConfigObject("style", "backgroundColor", {zolColor2Web(FTitleColor)}, bar);
  if (FTitleFontColor != plat::clNone)
    SetDomStyleCSSProperty("color", {zolColor2Web(FTitleFontColor)}, bar, ".x-title");
  JSConfig("docked", {"top"}, bar);
  JSConfig("height", {bandHeight()}, bar);
  // The bar is docked at the top. It goes into the window when TitleDocked, into the panel
  // otherwise, and is not added at all when ShowTitle is false.
  if (FShowTitle)
    JSCall("add", {bar}, FTitleDocked ? FWindow.Get() : FJSFormPanel.Get());
}

void TZolmJSForm::PreLoadCompleted() {
  // FInited becomes true as this method leaves, whether by return or by exception. During
  // rendering it stays false; afterwards DoShow shows the window and WebDestroy no longer ends the
  // parts one by one.
  struct TInitedMark {
    bool& Flag;
    ~TInitedMark() { Flag = true; }
  } mark{FInited};
  inherited::PreLoadCompleted();
  TExtContainer* window = FWindow.Get();
  TExtContainer* panel = FJSFormPanel.Get();

  renderCloseButton();
  // The click handler is set before the buttons are inserted, and the buttons go in after the
  // close button. Only then is the bar itself placed.
  FTitleButtons->SetButtonClick(TZolButtonClickEvent(this, &TZolmJSForm::TitleButtonClick));
  FTitleButtons->InsertButtons(FTitlebar.Get(), GetImages(), "tap", false);
  renderTitlebar();

  // Under AutoHeight, the panel flexes to fill the window's vbox layout.
  if (FAutoHeight)
    JSConfig("flex", {1}, panel);
  RenderTabs(FStartTab, nullptr);
  if (!FHideKeyboardOnEnter)
    JSConfig("hideKeyboardOnEnter", {false}, panel);
  // The panel itself never scrolls; only the window scrolls, and only vertically when Scrollable.
  JSConfig("scrollable", {false}, panel);
  JSCall("add", {panel}, window);

  if (FScrollable)
    JSConfig("scrollable", {"vertical"}, window);
  else
    JSConfig("scrollable", {false}, window);
  JSConfig("cls", {"x-panel"}, window);

  // Each child control is moved down once by the scroll position. Example: 50 moves a control at
  // Top 10 to Top 60.
  if (FScrollPosition != 0)
    for (int i = 0; i < GetControlCount(); ++i)
      if (plat::TControl* c = GetControl(i))
        c->SetBounds(c->Left(), c->Top() + FScrollPosition, c->Width(), c->Height());

  if (FFullScreen) {
    JSConfig("flex", {1}, window);
    if (!FScrollable)
      JSCallGlobal("handleWinScroll", {window});
    // Without a known screen size, the panel stays hidden until HandleResize gets the first report
    // and unhides it.
    if (!FScreenSizeInited)
      JSConfig("hidden", {true}, panel);
    if (!FAutoHeight)
      panel->SetFHeight(GetClientScrollHeight());
    JSConfig("fullscreen", {true}, window);
  } else {
    // A floating form counts as shown at once, so HandleResize does not unhide the panel or drop
    // the mask for it.
    FShown = true;
    JSConfig("centered", {true}, window);
    JSConfig("cls", {"x-zol-window"}, window);
    if (FModal)
      JSConfig("modal", {true}, window);
    JSConfig("width", {Width()}, window);
    JSConfig("height", {Height()}, window);
    if (HasBorder())
      JSConfig("left", {0}, panel);
    panel->SetFWidth(Width());
    panel->SetFHeight(GetClientScrollHeight());
    // Not a reset: only the server-side bounds take the scroll height.
    InitForm(Width(), FormScrollHeight(), false);
    JSCallGlobal("Ext.Viewport.add", {window});
  }

  TZolMask* mask = GetScreenMask();
  mask->InitMask(true);
  if (mask->GetEnabled()) {
    mask->SetMaskParams(FCloseJSButton.Get());
    mask->SetMaskHandler(window);
    // A full-screen form not yet shown gets the mask over its window; HandleResize removes it with
    // _hdmask_ on the first report.
    if (FFullScreen && !FShown)
      JSCallGlobal("_shmask_", {window, false, true});
  }

  if (FFullScreen && FScreenSizeInited) {
    TZolGUIApplication* app = GetZolApplication();
    // The application is present here, because FScreenSizeInited requires it. Without AutoHeight,
    // the form takes its scroll height instead of the screen height.
    InitForm(app->ScreenWidth(), FAutoHeight ? app->ScreenHeight() : FormScrollHeight(), true);
    FShown = true;
  }
}

void TZolmJSForm::LoadCompleted() {
  // The close button's text is sent only when one is set.
  if (!FCloseButton->Text().empty())
    JSConfig("text", {FCloseButton->Text()}, FCloseJSButton.Get());
  // The caption is applied here because InternalSetCaption skips it while loading.
  applyCaption(GetCaption());
  inherited::LoadCompleted();
  DisplayAlerts();
}

void TZolmJSForm::applyCaption(const String& Caption) {
  if (!FDisplayCaption)
    return;
  String title = plat::Trim(Caption);
  // An empty or blank caption is sent as a non-breaking space entity.
  if (title.empty())
    title = "&#160;";
  TExtContainer* bar = FTitlebar.Get();
  // A title still in the config is set there; on a live bar, setTitle is called.
  if (ConfigAvailable(bar))
    JSConfig("title", {title}, bar);
  else
    JSCall("setTitle", {title}, bar);
}

void TZolmJSForm::InternalSetCaption(const String& Value) {
  inherited::InternalSetCaption(Value);
  if (!GetIsLoading())
    applyCaption(Value);
}

// ---- showing

void TZolmJSForm::DoShow(bool Modal) {
  inherited::DoShow(Modal);
  // The modal flag is kept even before the first render, so PreLoadCompleted can configure the
  // window as modal.
  FModal = Modal;
  // Before the first render, nothing is shown in the browser.
  if (!FInited)
    return;
  plat::TComponent* sender = SenderForm();
  if (FOnBeforeShow)
    FOnBeforeShow(sender);
  FShowing = true;
  SetVisible(true);
  JSCall("show", {}, FWindow.Get());
  FFormShown = true;
  if (!FOnShow)
    return;
  try {
    FOnShow(sender);
  } catch (const plat::Exception& e) {
    TZolGUISession* session = ZolSession();
    if (!session || !session->HandleException(std::current_exception(), e.Message, false))
      Alert(e.Message);
  }
}

// ---- browser events

void TZolmJSForm::JSEventHandler(const String& EventName, TZolStrings* Params) {
  inherited::JSEventHandler(EventName, Params);
  // Only "vpsize" reports with parameters are handled here.
  if (!plat::SameText(EventName, "vpsize") || !Params)
    return;
  auto size = [Params](const char* Name) {
    int v = plat::StrToIntDef(Params->Values(Name), 0);
    // A missing or non-numeric size reads as 0, and a negative one is clamped to 0.
    return v < 0 ? 0 : v;
  };
  const int w = size("width");
  const int h = size("height");
  HandleResize(w, h);
  TZolGUIApplication* app = GetZolApplication();
  if (!app)
    return;
  // Every other mobile form of the application gets the same size; this form is skipped because it
  // was handled above.
  for (int i = 0; i < app->ComponentCount(); ++i) {
    auto* form = plat::ObjectAs<TZolmBaseForm>(app->Components(i));
    TZolmJSForm* web = form ? form->MobileWebForm() : nullptr;
    if (web && web != this)
      web->HandleResize(w, h);
  }
}

void TZolmJSForm::HandleResize(int W, int H) {
  TZolGUIApplication* app = GetZolApplication();
  // Since both sizes are at least 0, a sum of 0 means an empty report, which leaves the
  // application's screen size alone.
  if (W + H != 0 && app) {
    // On mobile, a report with the same width but a smaller height keeps the recorded height.
    // Example: 360 by 500 after 360 by 640 records 360 by 640, and H stays 640 for the rest of
    // this call.
    if (app->ZolPlatform().Contains(zpMobile) && W == app->ScreenWidth() && H < app->ScreenHeight())
      H = app->ScreenHeight();
    app->SetScreenWH(W, H);
    if ((FIsMaster || FIsMain) && FOnScreenResize)
      FOnScreenResize(SenderForm(), W, H);
  }
  // True only when width and height both change.
  const bool bothDiffer = W != FPWidth && H != FPHeight;
  if (FFullScreen) {
    // A full-screen form is reset when both sizes change or the height grows. Example: 640 by 360
    // after 360 by 640 resets it.
    if (bothDiffer || H > FPHeight)
      InitForm(W, FAutoHeight ? H : FormScrollHeight(), true);
  } else if (bothDiffer && !GetIsLoading()) {
    // A floating form is only centred again, and not while loading.
    JSCall("setCentered", {true}, FWindow.Get());
  }
  // The first report unhides the panel, removes the mask and focuses the active control.
  if (!FShown) {
    FShown = true;
    JSCall("setHidden", {false}, FJSFormPanel.Get());
    JSCallGlobal("_hdmask_", {GetScreenMask()->GetMaskHandler(), true});
    if (auto* active = plat::ObjectAs<TZolControl>(GetActiveControl()))
      active->WebFocus();
  }
  // Kept for comparison with the next report.
  FPWidth = W;
  FPHeight = H;
  if (FOnResize)
    FOnResize(SenderForm());
}

void TZolmJSForm::H_CloseClick(TExtObject*, const String&, TZolStrings*) {
  Close();
}

void TZolmJSForm::TitleButtonClick(TZolCustomButtonItem* Item) {
  // A linked action takes precedence over the OnTitleButtonClick handler.
  if (plat::TBasicAction* action = Item->GetAction())
    action->Execute();
  else if (FTitleButtonClick)
    FTitleButtonClick(Item);
}

// ---- messages, dialogs and toasts

void TZolmJSForm::ShowToast(const String& Msg) {
  // The message is padded with three non-breaking spaces on each side.
  JSCallGlobal("Ext.toast", {"&nbsp;&nbsp;&nbsp;" + Msg + "&nbsp;&nbsp;&nbsp;"});
}

void TZolmJSForm::WebMsgShow(const String& Title, const String& Msg, const String& ButtonText,
                             const String& CallBack, bool) {
  // ButtonText arrives as a JavaScript string already.
  String buttons = ButtonText.empty() ? String() : ",buttons:[{text:" + ButtonText + ",itemId:\"ok\"}]";
  // CallBack is appended raw inside the config object, so it must be empty or begin with a comma.
  JSCode("Ext.Msg.show({showAnimation:false,hideAnimation:false,title:" + StrToJS(Title) +
         ",message:" + StrToJS(Msg) + buttons + CallBack + "});");
}

void TZolmJSForm::WebMsgDlg(const String& Msg, const String& CallBack, const String& Value,
                            plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons, bool IsPrompt,
                            bool Multiline) {
  struct TButtonDef {
    plat::TMsgDlgBtn Button;
    const char* Id;
  };
  // Buttons always appear in this order whatever the set's order. Any other button in the set is
  // left out.
  static constexpr TButtonDef kButtons[] = {
      {plat::mbYes, "yes"}, {plat::mbNo, "no"}, {plat::mbOK, "ok"}, {plat::mbCancel, "cancel"}};
  String list;
  for (const TButtonDef& b : kButtons) {
    if (!Buttons.Contains(b.Button))
      continue;
    if (!list.empty())
      list += ",";
    // Each entry pairs the platform caption with one of the ids above, such as itemId "ok".
    list += "{text:\"" + buttonCaption(b.Button) + "\",itemId:\"" + b.Id + "\"}";
  }
  String icon;
  // The default QUESTION covers every other type, but a custom dialog gets no icon class.
  switch (DlgType) {
  case plat::mtWarning:
    icon = "Ext.MessageBox.WARNING";
    break;
  case plat::mtError:
    icon = "Ext.MessageBox.ERROR";
    break;
  case plat::mtInformation:
    icon = "Ext.MessageBox.INFO";
    break;
  default:
    icon = "Ext.MessageBox.QUESTION";
    break;
  }
  // A custom dialog has no title or icon of its own but is shown like the others, so that its
  // answer comes back.
  const bool custom = DlgType == plat::mtCustom;
  const String title = custom ? String() : plat::MsgDlgTypeCaption(DlgType);
  String message = Msg;
  bool password = false;
  // A prompt whose message starts with "@*" becomes a password prompt with the prefix removed.
  // Example: "@*PIN" shows "PIN".
  if (IsPrompt && plat::StartsStr("@*", message)) {
    password = true;
    message = message.substr(2);
  }
  String config = "{showAnimation:false,hideAnimation:false," +
                  (custom ? String() : "title:" + StrToJS(title) + ",") + "message:" + StrToJS(message);
  if (!list.empty())
    config += ",buttons:[" + list + "]";
  if (!CallBack.empty())
    config += ",fn:function(bid,t){" + CallBack + "}";
  if (IsPrompt)
    config += String(",prompt:{xtype:\"textfield\"") + (password ? ",inputType:\"password\"" : "") + "}";
  if (Multiline)
    config += ",multiline:true";
  if (!Value.empty())
    config += ",value:" + StrToJS(Value);
  // The modern toolkit's box takes its icon as a class; its "icon" is the title's image URL.
  if (!custom)
    config += ",iconCls:" + icon;
  config += "}";
  JSCode("Ext.Msg.show(" + config + ");");
}

} // namespace zol
