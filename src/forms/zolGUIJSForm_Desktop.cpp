// The desktop web form: its window, form panel and viewport, the first render of decoration and
// keys, showing, the window events the browser reports, sizes by theme, the icon and the desktop
// message boxes.
#include "forms/zolGUIJSForm.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIClientEvents.h"
#include "components/zolGUIFont.h"
#include "components/zolGUIUtils.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUIStream.h"
#include "forms/zolMainMenu.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"
#include "server/zolGUITheme.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zol {

// Each P.Property pairs a published name with its getter and setter, and Default names the value
// the property starts from; the resource loader reads and writes the desktop form's settings
// through this table.
PLAT_IMPLEMENT_PUBLISHED(TZolJSForm, TZolBaseJSForm) {
  using T = TZolJSForm;
  // The menu is held by a component reference and is not owned, so the form only points at a menu
  // that another component owns.
  P.Property("Menu", &T::GetMenu, &T::SetMenu);
  P.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSizeable);
  P.Property("WindowState", &T::GetWindowState, &T::SetWindowState).Default(plat::wsNormal);
  P.Property("Position", &T::GetPosition, &T::SetPosition).Default(plat::poScreenCenter);
  // GetIcon calls initIcon first, so reading Icon makes an icon object when none exists.
  P.Property("Icon", &T::GetIcon, &T::SetIcon);
  // The setter ignores its argument, so MonitorScreenResize stays at the true that the field
  // starts with and WebCreate sets again.
  P.Property("MonitorScreenResize", &T::GetMonitorScreenResize, &T::SetMonitorScreenResize).Default(true);
  P.Property("KeyPreview", &T::GetKeyPreview, &T::SetKeyPreview).Default(false);
  // MonitoredKeys and NavigateKeys are owned objects made in WebCreate; their setters copy the
  // given value in with Assign instead of replacing the pointer, and they ignore null.
  P.Property("MonitoredKeys", &T::GetMonitoredKeys, &T::SetMonitoredKeys);
  P.Property("NavigateKeys", &T::GetNavigateKeys, &T::SetNavigateKeys);
  P.Property("FormStyle", &T::GetFormStyle, &T::SetFormStyle).Default(plat::fsNormal);
  P.Property("OnActivate", &T::GetOnActivate, &T::SetOnActivate);
  P.Property("OnDeactivate", &T::GetOnDeactivate, &T::SetOnDeactivate);
  // Setting a key, submit or cancel handler also adds or removes the matching listener on the form
  // panel through setPanelListener, so a form posts these events only while it has a handler.
  P.Property("OnKeyDown", &T::GetOnKeyDown, &T::SetOnKeyDown);
  P.Property("OnKeyUp", &T::GetOnKeyUp, &T::SetOnKeyUp);
  P.Property("OnKeyPress", &T::GetOnKeyPress, &T::SetOnKeyPress);
  P.Property("OnSubmit", &T::GetOnSubmit, &T::SetOnSubmit);
  P.Property("OnCancel", &T::GetOnCancel, &T::SetOnCancel);
  // The web form base's settings that the form proxy keeps on its web form, so that the
  // resource loader keeps them in a form's resource.
  P.Property("ActiveControl", &T::GetActiveControl, &T::SetActiveControl);
  P.Property("BorderIcons", &T::GetBorderIcons, &T::SetBorderIcons)
      .Default(plat::TBorderIcons{plat::biSystemMenu, plat::biMinimize, plat::biMaximize});
  // FreeOnClose goes through the override, which also writes the window's closeAction and may add
  // the hide listener.
  P.Property("FreeOnClose", &T::GetFreeOnClose, &T::SetFreeOnClose).Default(true);
  P.Property("Movable", &T::GetMovable, &T::SetMovable).Default(true);
  P.Property("PageMode", &T::GetPageMode, &T::SetPageMode).Default(false);
  P.Property("Images", &T::GetImages, &T::SetImages);
  P.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  // Script is exposed as the form's own string list; the setter copies into it with Assign, so the
  // list object itself never changes.
  P.Property(
      "Script", [](T& F) { return static_cast<plat::TStrings*>(F.Script()); },
      [](T& F, plat::TStrings* V) {
        if (F.Script() && V)
          F.Script()->Assign(V);
      });
  P.Property("RTL", &T::GetRTL, &T::SetRTL).Default(false);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
  // The form proxy's font, which serves both.
  P.Property(
      "Font",
      [](T& F) -> TZolFont* {
        // Supports gives the owner's IZolForm or null; without one the Font property reads as
        // null.
        auto* form = plat::Supports<IZolForm>(F.Owner());
        return form ? form->GetFormFont() : nullptr;
      },
      [](T& F, TZolFont* V) {
        auto* form = plat::Supports<IZolForm>(F.Owner());
        // The value is copied into the form proxy's font, and nothing happens when the proxy, its
        // font or the value is missing.
        if (TZolFont* font = form ? form->GetFormFont() : nullptr; font && V)
          font->Assign(V);
      });
  P.Property("OnScreenResize", &T::GetOnScreenResize, &T::SetOnScreenResize);
  P.Property("OnCreate", &T::GetOnCreate, &T::SetOnCreate);
  P.Property("OnDestroy", &T::GetOnDestroy, &T::SetOnDestroy);
  P.Property("OnBeforeShow", &T::GetOnBeforeShow, &T::SetOnBeforeShow);
  P.Property("OnAfterShow", &T::GetOnAfterShow, &T::SetOnAfterShow);
  P.Property("OnReady", &T::GetOnReady, &T::SetOnReady);
  P.Property("OnSessionIdle", &T::GetOnSessionIdle, &T::SetOnSessionIdle);
}

namespace {

// A posted integer: absent, non-numeric or negative values count as 0.
int intParam(TZolStrings* Params, const char* Name) {
  // Null Params is treated like an absent parameter.
  if (!Params)
    return 0;
  // The text is trimmed before conversion, so " 12 " gives 12, while text that is not an integer,
  // such as "12px", falls back to 0.
  const int value = plat::StrToIntDef(plat::Trim(Params->GetParam(Name)->AsString()), 0);
  // A posted "-5" becomes 0, which ExtOnSize and ExtViewPortOnSize then treat as no size.
  return value < 0 ? 0 : value;
}

// A posted coordinate, which may be negative; absent or non-numeric counts as 0.
int coordParam(TZolStrings* Params, const char* Name) {
  // No clamping here, so a window dragged partly off the left edge keeps a negative x such as -40.
  return Params ? plat::StrToIntDef(plat::Trim(Params->GetParam(Name)->AsString()), 0) : 0;
}

// The session of the running request comes first, then the application's own session; the result
// is null when both are missing, and each caller checks for that.
TZolGUISession* currentSession(TZolGUIApplication* App) {
  if (TZolGUISession* s = ZolSession())
    return s;
  return App ? App->ZolSession() : nullptr;
}

// Sets Flag for the lifetime of the guard, cleared also when the work raises.
class TSizeCallBackGuard {
public:
  explicit TSizeCallBackGuard(TZolControl* Control) : FControl(Control) { FControl->SetSizeCallBack(true); }
  ~TSizeCallBackGuard() { FControl->SetSizeCallBack(false); }
  // Copying is deleted so that only one destructor turns the size call-back mode off.
  TSizeCallBackGuard(const TSizeCallBackGuard&) = delete;
  TSizeCallBackGuard& operator=(const TSizeCallBackGuard&) = delete;

private:
  TZolControl* FControl;
};

// The platform's caption of Button without accelerator marks; empty when it is Default (in any
// case), else as a JavaScript string.
String buttonText(plat::TMsgDlgBtn Button, const char* Default) {
  // zolRemoveAmp strips accelerator marks before the comparison, so a caption "&Yes" compared with
  // "yes" gives empty and WebMsgDlg writes no buttonText entry for that button.
  const String caption = zolRemoveAmp(plat::MsgDlgButtonCaption(Button));
  return plat::SameText(caption, Default) ? String() : StrToJS(caption);
}

} // namespace

// ---- construction

const plat::TStrings* TZolJSForm::GetJSFormPropList() {
  // The list is shared and comes from ZolJSForm_FormPropList; the base class's version returns
  // null.
  return ZolJSForm_FormPropList();
}

void TZolJSForm::ConfigJSClasses() {
  // These map the logical names passed to JSCreateContainer onto the Ext classes that are created.
  TJSObjectList* list = GetJSObjects();
  list->SetJSClasses("window", "Ext.window.Window");
  list->SetJSClasses("form", "Ext.form.Panel");
  list->SetJSClasses("viewport", "Ext.container.Viewport");
}

void TZolJSForm::WebCreate() {
  inherited::WebCreate();
  // The desktop defaults are applied again after the base WebCreate, and the form starts hidden
  // until DoShow makes it visible.
  FPosition = plat::poScreenCenter;
  SetVisible(false);
  FBorderStyle = bsSizeable;
  FApplyColorToBody = true;
  FMonitorScreenResize = true;
  // Both key objects are created here and freed in Destroy after inherited::Destroy.
  FNavigateKeys = plat::NewObject<TZolFormNavigateKeys>();
  FMonitoredKeys = plat::NewObject<TZolMonitoredKeys>(static_cast<plat::TPersistent*>(nullptr));

  TZolGUIApplication* app = GetZolApplication();
  TZolGUIMainModule* module = app ? app->ZolMainModule() : nullptr;
  // FBorderless is decided once, here: only the main form, in a session that is not a server
  // monitor, with a current server module whose main-form display mode is mfPage. Missing any of
  // these, the form stays a window. The code below branches on the flag, so it has to be set
  // first.
  if (module) {
    FAppRtl = module->RTL();
    TZolGUISession* session = app->ZolSession();
    TZolGUIServerModule* server = TZolRequestScope::CurrentModule();
    if (FIsMain && session && !session->ServerMonitor() && server)
      FBorderless = server->MainFormDisplayMode() == mfPage;
  }

  TJSObjectList* list = GetJSObjects();
  FJSWindow = list->JSCreateContainer("window");
  TExtContainer* window = FJSWindow.Get();
  // retfalse starts as an empty object; Destroy and Hide write 0 into its beforeclose member, and
  // DoShow writes 1 after each show.
  JSConfig("retfalse", {JSExpressionValue("{}")}, window);
  FJSFormPanel = list->JSCreateContainer("form");
  TExtContainer* panel = FJSFormPanel.Get();
  JSConfig("border", {false}, panel);
  JSConfig("zActive", {false}, panel);
  // Each form panel gets its own tabItems collection, created in the browser.
  JSConfig("tabItems", {JSExpressionValue("new Ext.util.MixedCollection()")}, panel);

  // One activate handler serves the window's activate event, the show event of a client-aligned
  // child in DoShow, and, through ExtOnAfterRender, the afterrender of a borderless panel.
  const TZolJSEvent onActivate(this, &TZolJSForm::ExtOnActivate);
  // A window form places the panel inside the window and reports close, activate and deactivate
  // from the window. A borderless form has no window events: it treats the panel's afterrender as
  // its activation and fills the page at 100% width and height.
  if (!FBorderless) {
    JSCall("add", {panel}, window);
    JSAddEvent("beforeclose", {"this", JSExpressionValue("%0.nm")},
               TZolJSEvent(this, &TZolJSForm::ExtOnBeforeClose), window);
    JSAddEvent("activate", {"this", JSExpressionValue("%0.nm")}, "_saf_(P0)", onActivate, window);
    JSAddEvent("deactivate", {"this", JSExpressionValue("%0.nm")},
               TZolJSEvent(this, &TZolJSForm::ExtOnDeactivate), window);
    JSConfig("onEsc", {JSExpressionValue("Ext.emptyFn")}, window);
    JSConfig("layout", {"fit"}, window);
    JSConfigObject("zolFMask", "beforeclose", {true}, window);
  } else {
    JSAddEvent("afterrender", {"this", JSExpressionValue("%0.nm")},
               TZolJSEvent(this, &TZolJSForm::ExtOnAfterRender), panel);
    JSConfig("width", {"100%"}, panel);
    JSConfig("height", {"100%"}, panel);
  }
  // Only a main or master form records its panel in zolVars._mFrm_; other forms leave that browser
  // variable untouched.
  if (FIsMain || FIsMaster)
    JSCode("zolVars._mFrm_=" + panel->JSName() + ";");
  JSAddListener("deactivate", JSFunction("f", "_sdf_(f)"), window);
  initIcon();
  // Only the master form writes page-wide setup: an ajax "cinfo" request carrying _gci_() from the
  // browser, the right-to-left message box that msgBox() picks in a right-to-left application, and
  // the always-on-top level of both boxes.
  if (FIsMaster) {
    JSCallGlobal("ajaxRequest", {window, "cinfo", JSObject({"ci", JSExpressionValue("_gci_()")})});
    if (FAppRtl) {
      JSCode("Ext.RtlMsg=new Ext.window.MessageBox({rtl:true});Ext.RtlMsg.buttonText=Ext.Msg.buttonText;");
      JSCode("Ext.RtlMsg.setAlwaysOnTop(10000000);");
    }
    JSCode("Ext.Msg.setAlwaysOnTop(10000000);");
  }
  // The border icons and a 320 by 240 size are the starting state, which settings loaded later can
  // change.
  SetBorderIcons(plat::TBorderIcons{plat::biSystemMenu, plat::biMinimize, plat::biMaximize});
  SetBounds(Left(), Top(), 320, 240);
}

// A form that goes with its application, or whose window the browser closed, writes nothing.
void TZolJSForm::Destroy() {
  freeIcon();
  TZolGUIApplication* app = GetZolApplication();
  // The application counts as going when it is missing or already has csDestroying in its
  // component state.
  const bool appGoing = !app || app->ComponentState().Contains(plat::csDestroying);
  if (auto* proxy = plat::ObjectAs<TZolBaseForm>(Owner()))
    zolRemoveControls(proxy);
  TExtContainer* window = FJSWindow.Get();
  // FCloseEvent is set by ExtOnHide once the browser has hidden the window on its own.
  if (window && !FCloseEvent && !appGoing) {
    if (FBorderless) {
      if (TExtContainer* viewport = FJSViewPort.Get(); viewport && FIsMain)
        JSCall("destroy", {}, viewport);
      JSCall("destroy", {}, FJSFormPanel.Get());
      JSCall("destroy", {}, window);
    } else {
      // beforeclose is set to 0, the value Hide also writes, before the window is closed.
      JSAssign("retfalse.beforeclose", {0}, window);
      JSCall("close", {}, window);
    }
  }
  // The key objects are freed after inherited::Destroy, so they still exist during the base
  // class's destruction.
  inherited::Destroy();
  plat::FreeAndNil(FNavigateKeys);
  plat::FreeAndNil(FMonitoredKeys);
}

// ---- first render

void TZolJSForm::PreLoadCompleted() {
  inherited::PreLoadCompleted();
  TExtContainer* window = FJSWindow.Get();
  TExtContainer* panel = FJSFormPanel.Get();
  TZolGUIApplication* app = GetZolApplication();
  TZolGUIMainModule* module = app ? app->ZolMainModule() : nullptr;
  TZolGUIServerModule* server = TZolRequestScope::CurrentModule();

  // Position, the stay-on-top style and the close tooltip apply only to a window form.
  if (!FBorderless) {
    if (FFormStyle == plat::fsStayOnTop)
      JSConfig("alwaysOnTop", {true}, window);
    // CenterForm returns without moving the form while the screen width is still 0; RenderXY
    // covers that case when the position is rendered.
    if (FPosition == plat::poScreenCenter || FPosition == plat::poDesktopCenter)
      CenterForm();
    JSConfig("closeToolText", {""}, window);
  }
  // Any form that is not a login form clears zolVars._loginFrm.
  if (FIsLogin)
    JSCallGlobal("addLoginResizeEvent", {window});
  else
    JSCode("zolVars._loginFrm=null;");
  if (GetRTL()) {
    JSConfig("rtl", {true}, window);
    JSConfig("rtl", {true}, panel);
  }

  // Only the main form creates a viewport, hands it to the main module and publishes it as
  // zolVars._vport; any other form borrows the module's viewport, which may be null, so later uses
  // check it.
  if (FIsMain) {
    FJSViewPort = GetJSObjects()->JSCreateContainer("Viewport");
    TExtContainer* viewport = FJSViewPort.Get();
    if (module)
      module->SetViewPort(viewport);
    // A borderless main form with client alignment fills the viewport with fit layout and ignores
    // its own width, height and position; every other case uses border layout.
    if (GetAlignmentControl() == zolAlignmentClient && FBorderless) {
      JSConfig("layout", {"fit"}, viewport);
      FIgnoreWidth = FIgnoreHeight = FIgnorePosition = true;
    } else {
      JSConfig("layout", {"border"}, viewport);
    }
    if (!FBorderless)
      JSConfig("scrollable", {true}, viewport);
    // A failing background image is recorded on the session and dropped, so the viewport still
    // renders with its colour alone.
    String url;
    bool fit = false;
    if (module && module->Background()) {
      fit = module->Background()->Fit();
      try {
        url = module->Background()->ImageUrl();
      } catch (const std::exception& e) {
        if (TZolGUISession* session = currentSession(app))
          session->AddException(this, std::current_exception(), "ZolMainModule.Background.ImageUrl");
        url.clear();
      }
    }
    if (!FBorderless) {
      // With an image url U and fit set, the style becomes "background:" plus the web colour, then
      // "background-image: url(U);" and "background-size: cover"; with no server module the colour
      // is clWhite.
      String style = "background:" + zolColor2Web(server ? server->BGColor() : plat::clWhite) + ";";
      if (!url.empty())
        style += "background-image: url(" + url + ");";
      if (fit)
        style += "background-size: cover";
      JSConfig("style", {style}, viewport);
    } else {
      JSConfig("style", {"background:none"}, viewport);
    }
    JSCode("zolVars._vport=" + viewport->JSName() + ";");
  } else if (module) {
    FJSViewPort = module->ViewPort();
  }

  if (!FBorderless) {
    // Maximize and minimize buttons follow BorderIcons only for the single and sizeable styles;
    // for bsDialog, setExtBorderStyle turns both off.
    if (FBorderStyle != bsNone && FBorderStyle != bsDialog && FBorderStyle != bsNoneSizeable) {
      JSConfig("maximizable", {FBorderIcons.Contains(plat::biMaximize)}, window);
      JSConfig("minimizable", {FBorderIcons.Contains(plat::biMinimize)}, window);
    }
    if (!FBorderIcons.Contains(plat::biSystemMenu))
      JSConfig("closable", {false}, window);
    if (!FMovable)
      JSConfig("draggable", {false}, window);
    setExtBorderStyle();
    if (module && module->ConstrainForms())
      JSConfig("constrain", {true}, window);
  }
  setFormKeyOps();

  // Under server alignment the server tracks the window's size and position, so the window posts
  // resize, move, maximize, minimize and restore; under client alignment these events are not
  // registered.
  if (GetAlignmentControl() == zolAlignmentServer && !FBorderless) {
    const auto self = JSExpressionValue("%0.nm");
    JSAddEvent("resize", {"this", self, "w", JSExpressionValue("%1"), "h", JSExpressionValue("%2")},
               TZolJSEvent(this, &TZolJSForm::ExtOnSize), window);
    JSAddEvent("move", {"this", self, "x", JSExpressionValue("%1"), "y", JSExpressionValue("%2")},
               TZolJSEvent(this, &TZolJSForm::ExtOnMove), window);
    JSAddEvent("maximize", {"this", self}, TZolJSEvent(this, &TZolJSForm::ExtOnMaximize), window);
    JSAddEvent("minimize", {"this", self}, TZolJSEvent(this, &TZolJSForm::ExtOnMinimize), window);
    JSAddEvent("restore", {"this", self}, TZolJSEvent(this, &TZolJSForm::ExtOnRestore), window);
  }
  // The main form learns the screen size from the viewport's resize event, which ExtViewPortOnSize
  // handles.
  if (FIsMain && FJSViewPort)
    JSAddEvent(
        "resize",
        {"this", JSExpressionValue("%0.nm"), "w", JSExpressionValue("%1"), "h", JSExpressionValue("%2")},
        TZolJSEvent(this, &TZolJSForm::ExtViewPortOnSize), FJSViewPort.Get());

  // The tabs are rendered from FStartTab before the form's script runs and the title is written.
  RenderTabs(FStartTab, nullptr);
  setFormScript();
  // A caption that is blank after trimming is written as &#160;, the same rule that
  // InternalSetCaption applies to later changes.
  if (plat::Trim(GetCaption()).empty())
    JSConfig("title", {"&#160;"}, window);

  // The compatibility warning goes out once, from the master form, unless the server option
  // soDisableBrowserCompatibilityMessage is set.
  if (FIsMaster && !(server && server->Options().Contains(soDisableBrowserCompatibilityMessage)))
    JSCallGlobal("showBrowserWarning",
                 {"Your browser is not supported.<br />You may experience compatibility issues."});
}

void TZolJSForm::setExtBorderStyle() {
  TExtContainer* window = FJSWindow.Get();
  // bsSingle and bsSizeable apply BorderIcons again through SetBorderIcons, bsNoneSizeable drops
  // header and border but leaves resizing as it was, and any other style writes nothing.
  switch (FBorderStyle) {
  case bsNone:
    JSConfig("header", {false}, window);
    JSConfig("border", {false}, window);
    JSConfig("resizable", {false}, window);
    break;
  case bsSingle:
    JSConfig("resizable", {false}, window);
    SetBorderIcons(FBorderIcons);
    break;
  case bsSizeable:
    JSConfig("resizable", {true}, window);
    SetBorderIcons(FBorderIcons);
    break;
  case bsDialog:
    JSConfig("resizable", {false}, window);
    JSConfig("maximizable", {false}, window);
    JSConfig("minimizable", {false}, window);
    break;
  case bsNoneSizeable:
    JSConfig("header", {false}, window);
    JSConfig("border", {false}, window);
    break;
  default:
    break;
  }
}

void TZolJSForm::setFormKeyOps() {
  TZolGUIApplication* app = GetZolApplication();
  TZolGUIMainModule* module = app ? app->ZolMainModule() : nullptr;
  // Only the master form, with a main module, writes the document-wide key options. With
  // dkDisableF5 and boDisableMouseRightClick set, o grows to "{F5:true,rClick:true," and the
  // trailing comma is cut, giving "{F5:true,rClick:true}"; with nothing set, o stays "{" and
  // becomes "{}".
  if (FIsMaster && module) {
    JSCode("_cwk_();");
    const TZolDocumentKeyOptions keys = module->DocumentKeyOptions();
    const TZolBrowserOptions browser = module->BrowserOptions();
    String o = "{";
    if (keys.Contains(dkDisableBackSpace))
      o += "BS:true,";
    if (keys.Contains(dkDisableTab))
      o += "tab:true,";
    if (keys.Contains(dkDisableESC))
      o += "ESC:true,";
    if (keys.Contains(dkDisableF5))
      o += "F5:true,";
    if (keys.Contains(dkDisableAll))
      o += "all:true,";
    if (browser.Contains(boDisableMouseRightClick))
      o += "rClick:true,";
    // The module's navigate keys are written only when this form's own set is disabled and the
    // module's is enabled; the monitored keys below follow the same rule.
    if (!FNavigateKeys->Enabled() && module->NavigateKeys() && module->NavigateKeys()->Enabled())
      JSCode("zolVars.gNavigate=" + module->NavigateKeys()->ToJson() + ";");
    if (o.back() == ',')
      o.pop_back();
    o += "}";
    JSCode("_dko_(" + o + ");");
    if (!FMonitoredKeys->Enabled() && module->MonitoredKeys() && module->MonitoredKeys()->Enabled())
      JSCode("zolVars.mKeys=" + module->MonitoredKeys()->ToJson() + ";");
  }
  // Every form writes its own enabled key sets and key preview onto its panel.
  TExtContainer* panel = FJSFormPanel.Get();
  if (FNavigateKeys->Enabled())
    JSAssign("gNavigate", {JSExpressionValue(FNavigateKeys->ToJson())}, panel);
  if (FMonitoredKeys->Enabled())
    JSAssign("mKeys", {JSExpressionValue(FMonitoredKeys->ToJson())}, panel);
  if (FKeyPreview)
    JSAssign("keyprv", {true}, panel);
}

void TZolJSForm::setFormScript() {
  // FScriptChanged is cleared before the code is adjusted, so a script that adjusts to empty still
  // uses up the change and is not tried again.
  if (!FScriptChanged)
    return;
  FScriptChanged = false;
  const String code = AdjustJSCode(FScript);
  if (code.empty())
    return;
  TZolGUISession* session = currentSession(GetZolApplication());
  // The master form's script is stored on the session as custom JavaScript; any other form writes
  // it straight into the response.
  if (FIsMaster && session)
    session->SetCustomJS(code);
  else
    JSCode(code);
}

// ---- per-request hooks

void TZolJSForm::DoLoadCompleted(bool NoAjax) {
  // Forced tab rendering is skipped for a load without ajax.
  if (!NoAjax && ForceRenderTabs())
    RenderTabs(FStartTab, nullptr);
  inherited::DoLoadCompleted(NoAjax);
}

void TZolJSForm::LoadCompleted() {
  inherited::LoadCompleted();
  if (ForceRenderTabs())
    RenderTabs(FStartTab, nullptr);
  // A layout change seen in this pass is folded into FFormLayoutChanged and FLayoutChanged is
  // cleared, so RenderCompleted pushes the combined flag again.
  FFormLayoutChanged = FFormLayoutChanged || FLayoutChanged;
  FLayoutChanged = false;
  SetFormLayoutChanged(FFormLayoutChanged);
  // After each load the icon object is released; GetIcon makes a new one if it is read again.
  freeIcon();
}

void TZolJSForm::RenderCompleted() {
  SetFormLayoutChanged(FFormLayoutChanged);
  inherited::RenderCompleted();
  // Alerts that were queued while the form was loading are written once rendering has completed.
  DisplayAlerts();
}

void TZolJSForm::AfterNotifyAjax() {
  inherited::AfterNotifyAjax();
  freeIcon();
}

void TZolJSForm::DoBeforeShow() {
  inherited::DoBeforeShow();
  IZolWebSession* session = ZolWebSession();
  // When a component was added to the session during loading, the flag is reset and the form's
  // components are marked as not yet loaded.
  if (GetIsLoading() && session && session->GetComponentAdded()) {
    session->SetComponentAdded(false);
    SetComponentsBeforeLoaded();
    SetComponentsLoaded(false);
  }
}

// ---- showing

void TZolJSForm::DoShow(bool Modal) {
  inherited::DoShow(Modal);
  TExtContainer* window = FJSWindow.Get();
  TExtContainer* panel = FJSFormPanel.Get();
  // Before loading, only the modal flag goes into the window's config, and nothing else of the
  // showing is written.
  if (FIsBeforeLoading) {
    if (Modal)
      JSConfig("modal", {true}, window);
    return;
  }
  const String animate = GetAnimate() ? "body" : "";
  TZolGUISession* session = currentSession(GetZolApplication());
  // Exceptions from DoBeforeShow and OnShow go to the session; when there is no session or it does
  // not handle one, the message is shown with Alert, and the showing goes on.
  const auto guarded = [&](const std::function<void()>& Work) {
    try {
      Work();
    } catch (const std::exception& e) {
      const String msg = e.what();
      if (!session || !session->HandleException(std::current_exception(), msg, false))
        Alert(msg);
    }
  };
  SetFormLayoutChanged(false);
  guarded([this] { DoBeforeShow(); });
  SetVisible(true);
  const bool firstRender = GetIsLoading();
  if (!FBorderless) {
    TZolGUIApplication* app = GetZolApplication();
    TZolGUIMainModule* module = app ? app->ZolMainModule() : nullptr;
    // On the first render an MDI child is placed inside the main form's window and kept within its
    // panel, but only when that main form is another desktop web form whose style is fsMDIForm.
    if (firstRender && module && FFormStyle == plat::fsMDIChild) {
      auto* mainForm = plat::ObjectAs<TZolBaseForm>(module->MainForm());
      auto* mainWeb = mainForm ? plat::ObjectAs<TZolJSForm>(mainForm->WebForm()) : nullptr;
      if (mainWeb && mainWeb != this && mainWeb->GetFormStyle() == plat::fsMDIForm) {
        JSConfig("constrain", {true}, window);
        JSConfig("constrainTo", {JSExpressionValue(mainWeb->FJSFormPanel->JSName() + ".getEl()")}, window);
        JSCall("add", {window}, mainWeb->JSWindow());
      }
    }
    // A form inside a client-aligning parent becomes non-floating, and its show event counts as
    // its activation.
    if (firstRender && parentAlignsClient()) {
      JSConfig("floating", {false}, window);
      JSAddEvent("show", {"this", JSExpressionValue("%0.nm")}, "_saf_(P0)",
                 TZolJSEvent(this, &TZolJSForm::ExtOnActivate), window);
    }
    JSCall("show", {animate}, window);
    // beforeclose is set to 1 only after the window is shown; Hide and Destroy set it back to 0.
    JSAssign("retfalse.beforeclose", {1}, window);
    JSCode("_axy_(\x01);", window);
  } else {
    // A borderless server-aligned panel renders straight into the page body; a client-aligned one
    // becomes the viewport's only item, and without a viewport neither is written.
    if (GetAlignmentControl() == zolAlignmentServer)
      JSCode("\x01.render(Ext.getBody());", panel);
    else if (FJSViewPort)
      JSConfigArray("items", {panel}, FJSViewPort.Get());
    JSCode("_saf_(\x01);", panel);
  }
  maskTask();
  FFormShown = true;
  // The maximize, icon and script steps run only when the form goes from hidden to showing.
  // Because FShowing is set last, OnShow still sees it false on the first showing.
  const bool wasShowing = FShowing;
  if (!wasShowing && FWindowState == plat::wsMaximized && !FBorderless)
    JSCall("maximize", {}, window);
  if (FOnShow)
    guarded([this] { FOnShow(SenderForm()); });
  if (!wasShowing) {
    // The argument passed as Update is GetIsLoading(), which setFormIcon uses to decide whether to
    // look up a resource file for the icon.
    if (FIcon && !FBorderless)
      setFormIcon(GetIsLoading());
    setFormScript();
  }
  FShowing = true;
}

// A form placed in a container (or in another form) whose browser lays out its children.
bool TZolJSForm::parentAlignsClient() {
  // A TZolContainer parent or a TZolBaseForm parent counts when it uses client alignment; no
  // parent, or any other kind of parent, gives false.
  plat::TWinControl* parent = Parent();
  if (auto* container = plat::ObjectAs<TZolContainer>(parent))
    return container->GetAlignmentControl() == zolAlignmentClient;
  if (auto* form = plat::ObjectAs<TZolBaseForm>(parent))
    return form->GetAlignmentControl() == zolAlignmentClient;
  return false;
}

void TZolJSForm::maskTask() {
  TZolMask* mask = GetScreenMask();
  if (!mask)
    return;
  // InitMask runs even for a disabled mask; only an enabled mask gets the panel or window as its
  // handler.
  mask->InitMask(true);
  if (!mask->GetEnabled())
    return;
  TExtObject* handler = FBorderless ? static_cast<TExtObject*>(FJSFormPanel.Get()) : FJSWindow.Get();
  mask->SetMaskHandler(handler);
  // The mask is written only before the form first shows.
  if (!FShowing)
    JSCode("_shmask_(\x01, false, true);", handler);
}

void TZolJSForm::Hide() {
  // While loading, nothing is written for beforeclose.
  if (!GetIsLoading())
    JSAssign("retfalse.beforeclose", {0}, GetActivePanel());
  // After the browser's own close (FCloseEvent) or for a borderless form the visibility is left
  // alone; FShowing is cleared in every case, which makes ExtOnHide ignore later hide events.
  if (!FCloseEvent && !FBorderless)
    SetVisible(false);
  FShowing = false;
}

void TZolJSForm::BringToFront() {
  if (!GetIsLoading())
    JSCall("toFront", {}, FJSWindow.Get());
}

TExtObject* TZolJSForm::GetActivePanel() {
  return FBorderless ? static_cast<TExtObject*>(FJSFormPanel.Get()) : FJSWindow.Get();
}

void TZolJSForm::SetFreeOnClose(bool Value) {
  // An unchanged value writes nothing.
  if (Value == FFreeOnClose)
    return;
  inherited::SetFreeOnClose(Value);
  TExtContainer* window = FJSWindow.Get();
  if (!window)
    return;
  // After the first render the setting is the window's member: its creation options are gone.
  const char* action = Value ? "close" : "hide";
  // Before the first render the value goes into the creation config; after it, it is assigned as
  // the window's member.
  if (ConfigAvailable(window))
    JSConfig("closeAction", {action}, window);
  else
    JSAssign("closeAction", {action}, window);
  // With FreeOnClose off the window only hides, so its hide event is routed to ExtOnHide to run
  // the server-side close.
  if (!Value)
    JSAddEvent("hide", {"this", JSExpressionValue("%0.nm")}, TZolJSEvent(this, &TZolJSForm::ExtOnHide),
               window);
}

void TZolJSForm::SetOnAfterShow(const plat::TNotifyEvent& Value) {
  inherited::SetOnAfterShow(Value);
  TExtObject* target = FBorderless ? static_cast<TExtObject*>(FJSFormPanel.Get()) : FJSWindow.Get();
  if (!target)
    return;
  // A window reports its show event; a borderless form reports its panel's afterrender instead.
  const char* event = FBorderless ? "afterrender" : "show";
  const TZolJSEvent handler(this, &TZolJSForm::ExtOnShow);
  if (Value)
    JSAddEvent(event, {"this", JSExpressionValue("%0.nm")}, handler, target);
  else
    JSRemoveEvent(event, handler, target);
}

// ---- settings

TZolMainMenu* TZolJSForm::GetMenu() const {
  return FMenu.Get();
}

void TZolJSForm::SetMenu(TZolMainMenu* Value) {
  FMenu = Value;
}

void TZolJSForm::SetWindowState(plat::TWindowState Value) {
  if (Value == FWindowState)
    return;
  FWindowState = Value;
  // Only maximizing is pushed at once, and only after the form has been shown; other states are
  // stored, and DoShow maximizes on the first showing.
  if (!FBorderless && FFormShown && Value == plat::wsMaximized)
    JSCall("maximize", {}, FJSWindow.Get());
}

void TZolJSForm::SetPosition(plat::TPosition Value) {
  if (Value == FPosition)
    return;
  FPosition = Value;
  // Choosing screen or desktop centre centres the form at once, as far as the screen size is
  // known.
  if (Value == plat::poScreenCenter || Value == plat::poDesktopCenter)
    CenterForm();
}

void TZolJSForm::SetMonitoredKeys(TZolMonitoredKeys* Value) {
  if (FMonitoredKeys && Value)
    FMonitoredKeys->Assign(Value);
}

void TZolJSForm::SetNavigateKeys(TZolFormNavigateKeys* Value) {
  if (FNavigateKeys && Value)
    FNavigateKeys->Assign(Value);
}

void TZolJSForm::setPanelListener(bool On, const char* EventName, bool WithKey, bool WithShift,
                                  const TZolJSEvent& Handler) {
  TExtContainer* panel = FJSFormPanel.Get();
  // Without a panel nothing is written, though the setter has already stored the handler.
  if (!panel)
    return;
  if (!On) {
    JSRemoveEvent(EventName, Handler, panel);
    return;
  }
  // The shift flag implies the key: keydown and keyup post key and shift, keypress posts only the
  // key, and submit and cancel post only the panel.
  if (WithShift)
    JSAddEvent(EventName,
               {"This", JSExpressionValue("%0.nm"), "key", JSExpressionValue("%1"), "shift",
                JSExpressionValue("%2")},
               Handler, panel);
  else if (WithKey)
    JSAddEvent(EventName, {"This", JSExpressionValue("%0.nm"), "key", JSExpressionValue("%1")}, Handler,
               panel);
  else
    JSAddEvent(EventName, {"This", JSExpressionValue("%0.nm")}, Handler, panel);
}

void TZolJSForm::SetOnKeyDown(const TKeyEvent& Value) {
  FOnKeyDown = Value;
  setPanelListener(bool(Value), "keydown", true, true, TZolJSEvent(this, &TZolJSForm::ExtOnKeyDown));
}

void TZolJSForm::SetOnKeyUp(const TKeyEvent& Value) {
  FOnKeyUp = Value;
  setPanelListener(bool(Value), "keyup", true, true, TZolJSEvent(this, &TZolJSForm::ExtOnKeyUp));
}

void TZolJSForm::SetOnKeyPress(const TKeyPressEvent& Value) {
  FOnKeyPress = Value;
  setPanelListener(bool(Value), "keypress", true, false, TZolJSEvent(this, &TZolJSForm::ExtOnKeyPress));
}

void TZolJSForm::SetOnSubmit(const plat::TNotifyEvent& Value) {
  FOnSubmit = Value;
  setPanelListener(bool(Value), "submit", false, false, TZolJSEvent(this, &TZolJSForm::ExtOnSubmit));
}

void TZolJSForm::SetOnCancel(const plat::TNotifyEvent& Value) {
  FOnCancel = Value;
  setPanelListener(bool(Value), "cancel", false, false, TZolJSEvent(this, &TZolJSForm::ExtOnCancel));
}

void TZolJSForm::InternalSetCaption(const String& Value) {
  inherited::InternalSetCaption(Value);
  // "   " becomes &#160;, and setTitle updates the title once the window exists.
  const String title = plat::Trim(Value).empty() ? String("&#160;") : Value;
  if (TExtContainer* window = FJSWindow.Get())
    JSProperty("title", {title}, "setTitle", window);
}

// ---- size and position

const TZolThemeProps* TZolJSForm::themeSizes() {
  TZolGUISession* session = currentSession(GetZolApplication());
  return session ? session->ModuleSessionTheme() : nullptr;
}

int TZolJSForm::GetClientWidth() {
  // A borderless form has no frame, so its client width is the full width.
  if (FBorderless)
    return Width();
  const TZolThemeSizes s = ZolThemeSizesOf(themeSizes());
  const bool noBorder = FBorderStyle == bsNone || FBorderStyle == bsNoneSizeable;
  // For example, Width 400 with BorderWidth 5 gives 400 - 2*5 = 390; bsNone and bsNoneSizeable use
  // NoBorderBorderWidth instead.
  return Width() - 2 * (noBorder ? s.NoBorderBorderWidth : s.BorderWidth);
}

int TZolJSForm::GetClientHeight() {
  const TZolThemeSizes s = ZolThemeSizesOf(themeSizes());
  int h;
  if (FBorderless)
    h = Height() - FHeaderHeight;
  else if (FBorderStyle == bsNone || FBorderStyle == bsNoneSizeable)
    h = Height() - s.NoBorderBandHeight - s.NoBorderBorderBottomWidth;
  else
    h = Height() - s.BandHeight - s.BorderBottomWidth;
  // For example, Height 300, BandHeight 30 and BorderBottomWidth 5 give 265, and a menu not
  // attached to a panel with MenuBandHeight 25 brings it to 240.
  if (TZolMainMenu* menu = FMenu.Get(); menu && !menu->GetAttachedPanel())
    h -= s.MenuBandHeight;
  return h;
}

void TZolJSForm::CenterForm() {
  TZolGUIApplication* app = GetZolApplication();
  // A screen width of 0 means the browser has not reported its size yet.
  if (!app || app->ScreenWidth() == 0)
    return;
  // For example, a 1280 by 800 screen and a 320 by 240 form give left 480 and top 280; integer
  // division drops any odd pixel.
  SetBounds((app->ScreenWidth() - Width()) / 2, (app->ScreenHeight() - Height()) / 2, Width(), Height());
}

bool TZolJSForm::RenderXY(const plat::TPoint&) {
  TZolGUIApplication* app = GetZolApplication();
  // The point is ignored: rendering is allowed once the screen size is known, or for a position
  // that is not centred; otherwise only after the window's config is no longer available.
  if (app && app->ScreenWidth() != 0)
    return true;
  if (FPosition != plat::poScreenCenter && FPosition != plat::poDesktopCenter)
    return true;
  return !ConfigAvailable(FJSWindow.Get());
}

// ---- the icon

void TZolJSForm::initIcon() {
  if (FIcon)
    return;
  FIcon = plat::NewObject<plat::TIcon>();
  // OnChange is hooked so that changes made while the form is showing reach the window.
  FIcon->OnChange = plat::TNotifyEvent(this, &TZolJSForm::H_IconChanged);
}

void TZolJSForm::freeIcon() {
  plat::FreeAndNil(FIcon);
}

plat::TIcon* TZolJSForm::GetIcon() {
  initIcon();
  return FIcon;
}

void TZolJSForm::SetIcon(plat::TIcon* Value) {
  GetIcon()->Assign(Value);
}

void TZolJSForm::H_IconChanged(plat::TObject*) {
  // The icon is updated only on a showing window that is neither loading nor being destroyed.
  if (!GetIsLoading() && !GetIsDestroying() && FShowing && !FBorderless)
    setFormIcon(true);
}

void TZolJSForm::setFormIcon(bool Update) {
  const TZolThemeProps* theme = themeSizes();
  const bool showIcon = theme ? theme->FormShowIcon : true;
  // With FormShowIcon off in the theme, or with a style that has no border, the icon is freed and
  // nothing is written.
  if (!showIcon || FBorderStyle == bsNone || FBorderStyle == bsNoneSizeable) {
    freeIcon();
    return;
  }
  TExtContainer* window = FJSWindow.Get();
  String url;
  String iconCls;
  bool hasIcon = false;
  // A URL is looked for only with a system menu and a style other than bsDialog.
  if (FBorderStyle != bsDialog && FBorderIcons.Contains(plat::biSystemMenu)) {
    if (FIcon && !FIcon->Empty()) {
      auto* proxy = plat::ObjectAs<TZolBaseForm>(Owner());
      // Only when not updating is a resource named after the proxy's lowercased class looked up,
      // e.g. TFormMain gives "tformmain_icon" as a png; otherwise, or when no such file exists,
      // the icon itself is turned into a URL.
      const String name = proxy && !Update ? plat::LowerCase(proxy->ClassName()) + "_icon" : String();
      TZolGUIServerModule* server = TZolRequestScope::CurrentModule();
      if (server && !name.empty())
        url = server->LocalResourceExists(name, "png");
      if (url.empty())
        url = zolIconToURL(FIcon, String());
    } else if (TZolGUISession* session = currentSession(GetZolApplication())) {
      // Without an icon of its own the form uses the session's main application icon.
      url = session->AppMainIconUrl();
    }
    hasIcon = !url.empty();
  }
  freeIcon();
  // An image-list entry takes priority over the URL: its icon class if it has one, else its image
  // URL.
  if (FImageIndex >= 0 && FImages) {
    iconCls = zolImgListToIconCls(FImages.Get(), FImageIndex);
    if (!iconCls.empty())
      JSProperty("iconCls", {iconCls + " x-zol-icon-contain"}, "setIconCls", window);
    else
      JSProperty("icon", {zolImgListToURL(FImages.Get(), FImageIndex)}, "setIcon", window);
    hasIcon = true;
  } else if (!url.empty()) {
    JSProperty("icon", {url}, "setIcon", window);
  }
  // Any icon shown without its own icon class gets x-zol-icon-contain.
  if (hasIcon && iconCls.empty())
    JSProperty("iconCls", {"x-zol-icon-contain"}, "setIconCls", window);
}

// ---- browser events

void TZolJSForm::DOHandleEvent(const String& EventName, TZolStrings* Params) {
  JSEventHandler(EventName, Params);
  // The ajax event goes to the handler after the form's own handling, with the form proxy as
  // sender.
  if (FAjaxEvent)
    FAjaxEvent(SenderForm(), EventName, Params);
}

void TZolJSForm::ExtOnBeforeClose(TExtObject*, const String&, TZolStrings*) {
  InternalClose();
}

void TZolJSForm::ExtOnHide(TExtObject*, const String&, TZolStrings*) {
  // Hides that happen while the form is not showing are ignored; otherwise FCloseEvent stops Hide
  // and Destroy from writing to the window that the browser has already hidden.
  if (!FShowing)
    return;
  FCloseEvent = true;
  InternalClose();
}

void TZolJSForm::ExtOnActivate(TExtObject*, const String&, TZolStrings*) {
  // The setup runs on the first activation only: the active control is focused, the mask is
  // hidden, the main form asks for the viewport size, and a visible message box is brought to the
  // front. OnActivate then fires on every activation.
  if (!FActivated) {
    FActivated = true;
    SetActiveControl(GetActiveControl());
    if (auto* control = plat::ObjectAs<TZolControl>(GetActiveControl()))
      control->WebFocus();
    if (TZolMask* mask = GetScreenMask(); mask && mask->GetEnabled())
      JSCode("_hdmask_(\x01, true);", mask->GetMaskHandler());
    if (FIsMain)
      requestViewPortSize();
    JSCode(FAppRtl ? "if(Ext.RtlMsg.isVisible())Ext.RtlMsg.toFront();"
                   : "if(Ext.Msg.isVisible())Ext.Msg.toFront();");
  }
  if (FOnActivate)
    FOnActivate(SenderForm());
}

void TZolJSForm::ExtOnAfterRender(TExtObject* This, const String& EventName, TZolStrings* Params) {
  ExtOnActivate(This, EventName, Params);
}

void TZolJSForm::ExtOnDeactivate(TExtObject*, const String&, TZolStrings*) {
  if (FOnDeactivate)
    FOnDeactivate(SenderForm());
}

void TZolJSForm::ExtOnShow(TExtObject*, const String&, TZolStrings*) {
  if (FOnAfterShow)
    FOnAfterShow(SenderForm());
}

void TZolJSForm::ExtOnSize(TExtObject*, const String&, TZolStrings* Params) {
  const int w = intParam(Params, "w");
  const int h = intParam(Params, "h");
  // The guard is built before the zero check, so the mode is set and cleared even for an ignored
  // report.
  TSizeCallBackGuard guard(this);
  // A reported width or height of 0 changes nothing.
  if (w == 0 || h == 0)
    return;
  // When maximizeOrRestore has found the size unchanged, the first real size that arrives is saved
  // as the previous size.
  if (FAlignPending) {
    FAlignPending = false;
    savePrevSize(w, h);
  }
  SetBounds(Left(), Top(), w, h);
  if (FOnResize)
    FOnResize(SenderForm());
}

void TZolJSForm::ExtOnMove(TExtObject*, const String&, TZolStrings* Params) {
  TSizeCallBackGuard guard(this);
  // Only the position changes; width and height stay as they were.
  SetBounds(coordParam(Params, "x"), coordParam(Params, "y"), Width(), Height());
}

void TZolJSForm::maximizeOrRestore(bool Maximized) {
  FMaximized = Maximized;
  // For example, with a previous size of 400 by 300 and a maximize event arriving while Width and
  // Height are still 400 by 300, the realignment waits and FAlignPending hands the new size to
  // ExtOnSize; when the sizes already differ, aligns are recalculated at once and the new size is
  // saved.
  if (FPrevSize.X != Width() || FPrevSize.Y != Height()) {
    ReCalculateAligns();
    savePrevSize(Width(), Height());
  } else {
    FAlignPending = true;
  }
}

void TZolJSForm::ExtOnMaximize(TExtObject*, const String&, TZolStrings*) {
  maximizeOrRestore(true);
}

void TZolJSForm::ExtOnRestore(TExtObject*, const String&, TZolStrings*) {
  maximizeOrRestore(false);
}

// Minimizing has no server-side effect.
void TZolJSForm::ExtOnMinimize(TExtObject*, const String&, TZolStrings*) {}

void TZolJSForm::ExtViewPortOnSize(TExtObject*, const String&, TZolStrings* Params) {
  const int w = intParam(Params, "w");
  const int h = intParam(Params, "h");
  // Both values are at least 0 after intParam, so the sum is 0 only when both are 0; the int64_t
  // keeps the sum from overflowing int.
  if (int64_t(w) + h == 0)
    return;
  // The application's screen size is updated before OnScreenResize runs, and CenterForm reads it
  // later.
  if (TZolGUIApplication* app = GetZolApplication()) {
    app->SetScreenWH(w, h);
    DoScreenSize();
  }
  // A borderless server-aligned form follows the viewport: it takes position 0,0 and the
  // viewport's full size, and its panel gets the same size.
  if (FBorderless && GetAlignmentControl() == zolAlignmentServer) {
    SetBounds(0, 0, w, h);
    if (TExtContainer* panel = FJSFormPanel.Get()) {
      JSCall("setWidth", {w}, panel);
      JSCall("setHeight", {h}, panel);
    }
  }
}

void TZolJSForm::requestViewPortSize() {
  TExtContainer* viewport = FJSViewPort.Get();
  if (!viewport)
    return;
  // The viewport's current width and height are posted as w= and h=, the names that
  // ExtViewPortOnSize reads.
  JSCallGlobal("ajaxRequest",
               {viewport, "resize",
                JSArray({JSStatement("\"w=\"+\x01.getWidth()"), JSStatement("\"h=\"+\x01.getHeight()")})},
               viewport);
}

void TZolJSForm::ExtOnKeyDown(TExtObject*, const String&, TZolStrings* Params) {
  // The posted key code is cut to 16 bits; an absent or negative value gives 0.
  uint16_t key = uint16_t(intParam(Params, "key"));
  if (FOnKeyDown)
    FOnKeyDown(SenderForm(), key, GetShiftState(intParam(Params, "shift")));
}

void TZolJSForm::ExtOnKeyUp(TExtObject*, const String&, TZolStrings* Params) {
  uint16_t key = uint16_t(intParam(Params, "key"));
  if (FOnKeyUp)
    FOnKeyUp(SenderForm(), key, GetShiftState(intParam(Params, "shift")));
}

void TZolJSForm::ExtOnKeyPress(TExtObject*, const String&, TZolStrings* Params) {
  // Only the first code point of the posted text is passed on, so a surrogate pair becomes a
  // single char32_t; empty text, or no handler, posts nothing.
  const String text = Params ? Params->GetParam("key")->AsString() : String();
  if (text.empty() || !FOnKeyPress)
    return;
  size_t pos = 0;
  char32_t key = plat::NextCodePoint(text, pos);
  FOnKeyPress(SenderForm(), key);
}

void TZolJSForm::ExtOnSubmit(TExtObject*, const String&, TZolStrings*) {
  if (FOnSubmit)
    FOnSubmit(SenderForm());
}

void TZolJSForm::ExtOnCancel(TExtObject*, const String&, TZolStrings*) {
  if (FOnCancel)
    FOnCancel(SenderForm());
}

// ---- message boxes

String TZolJSForm::msgBox() const {
  return FAppRtl ? "Ext.RtlMsg" : "Ext.Msg";
}

void TZolJSForm::WebMsgShow(const String& Title, const String& Msg, const String& ButtonText,
                            const String& CallBack, bool Progress) {
  // A progress box has a bar, no buttons and cannot be closed; any other box gets an OK button.
  // ButtonText is inserted as ready JavaScript, and CallBack is appended directly after it, so
  // CallBack has to be empty or begin with its own comma.
  JSCode(msgBox() + ".show({title:" + StrToJS(Title) + ",msg:" + StrToJS(Msg) +
         (Progress ? ",progress: true,closable:false" : ",buttons:Ext.MessageBox.OK") +
         (ButtonText.empty() ? String() : ",buttonText:{ok:" + ButtonText + "}") + CallBack + "});");
}

void TZolJSForm::WebMsgDlg(const String& Msg, const String& CallBack, const String& Value,
                           plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons, bool IsPrompt,
                           bool Multiline) {
  struct TButtonDef {
    plat::TMsgDlgBtn Button;
    const char* Id;
    const char* Constant;
  };
  static constexpr TButtonDef kButtons[] = {{plat::mbYes, "yes", "Ext.MessageBox.YES"},
                                            {plat::mbNo, "no", "Ext.MessageBox.NO"},
                                            {plat::mbOK, "ok", "Ext.MessageBox.OK"},
                                            {plat::mbCancel, "cancel", "Ext.MessageBox.CANCEL"}};
  String b, t;
  // The buttons come out in the fixed order yes, no, ok, cancel, whatever order the set has; with
  // mbYes and mbNo, b becomes "Ext.MessageBox.YES+Ext.MessageBox.NO". Buttons outside these four
  // are ignored.
  for (const TButtonDef& def : kButtons) {
    if (!Buttons.Contains(def.Button))
      continue;
    b += String(def.Constant) + "+";
    if (const String k = buttonText(def.Button, def.Id); !k.empty())
      t += String(def.Id) + ":" + k + ",";
  }
  if (!b.empty() && b.back() == '+')
    b.pop_back();
  if (!t.empty() && t.back() == ',')
    t.pop_back();

  // A custom dialog has no title or icon of its own but is written like the others, so that
  // its answer comes back.
  String icon;
  switch (DlgType) {
  case plat::mtWarning:
    icon = "Ext.Msg.WARNING";
    break;
  case plat::mtError:
    icon = "Ext.Msg.ERROR";
    break;
  case plat::mtInformation:
    icon = "Ext.Msg.INFO";
    break;
  case plat::mtConfirmation:
    icon = "Ext.Msg.QUESTION";
    break;
  default:
    break;
  }
  // mtCustom gets neither a title nor an icon; other types with no case in the switch get an empty
  // icon expression.
  const bool custom = DlgType == plat::mtCustom;
  String message = Msg;
  bool password = false;
  // A message that starts with "@*" asks for a password field: "@*Password:" is shown as
  // "Password:".
  if (plat::StartsStr("@*", message)) {
    message.erase(0, 2);
    password = true;
  }
  const auto raw = [](const String& Code) { return JSExpressionValue(Code); };
  // config is a flat list of names and values taken in pairs, which JSObject turns into the object
  // literal.
  std::vector<plat::TVarRec> config;
  const auto member = [&config](const String& Name, const plat::TVarRec& Value) {
    config.emplace_back(Name);
    config.push_back(Value);
  };
  if (!custom)
    member("title", plat::TVarRec(plat::MsgDlgTypeCaption(DlgType)));
  member("msg", plat::TVarRec(message));
  if (!b.empty())
    member("buttons", raw(b));
  if (!t.empty())
    member("buttonText", raw("{" + t + "}"));
  // The callback code is wrapped as function(bid,t), so it can read the button id and text.
  if (!CallBack.empty())
    member("fn", raw("function(bid,t){" + CallBack + "}"));
  if (IsPrompt)
    member("prompt", plat::TVarRec(true));
  if (Multiline)
    member("multiline", plat::TVarRec(true));
  if (!Value.empty())
    member("value", plat::TVarRec(Value));
  if (!custom)
    member("icon", raw(icon));
  // The result is kept in "var m" so that the next statement can set the prompt's input type.
  JSCallGlobal(msgBox() + ".show", {JSObject(plat::TVarArray(config))}, "var m");
  if (IsPrompt)
    JSCode(String("m.textField.inputEl.dom.type=\"") + (password ? "password" : "text") + "\";");
}

void TZolJSForm::UpdateProgress(double Value, const String& Msg) {
  JSCallGlobal(msgBox() + ".updateProgress", {Value, Msg});
}

void TZolJSForm::HideProgress() {
  JSCallGlobal(msgBox() + ".hide", {});
}

} // namespace zol
