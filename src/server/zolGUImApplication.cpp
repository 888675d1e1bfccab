/*
 * Defines the mobile session class registered under the "m" path. The class strips the "m" prefix
 * from request paths, adds the mobile theme sheet and the touch framework script, and builds the
 * whole start page in JSStartUp. JSStartUp reads the main module's touch theme and viewport
 * settings, then writes meta tags, theme and framework tags, the collected dependencies and
 * styles, and an Ext.application whose launch function runs the given script. The initialize and
 * finalize functions add and remove the "m" session class, each checking the registry first.
 */
#include "server/zolGUImApplication.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIServer.h"
#include "server/zolGUITheme.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolGUImSession, TZolGUISession)

String TZolGUImSession::GetPlatformPath() {
  return "m";
}

String TZolGUImSession::GetPathInfo() {
  // Example: "//m/m//form" loses its leading slashes, then each leading "m/" together with the
  // slashes after it, giving "form". Exactly "m" gives empty, while "mx" is kept whole.
  String path = inherited::GetPathInfo();
  const size_t first = path.find_first_not_of('/');
  // An all-slash path becomes empty, because npos erases the whole string.
  path.erase(0, first == String::npos ? path.size() : first);
  if (path == "m")
    return String();
  while (path.starts_with("m/")) {
    path.erase(0, 2);
    const size_t rest = path.find_first_not_of('/');
    path.erase(0, rest == String::npos ? path.size() : rest);
  }
  return path;
}

namespace {

const char* const kCRLF = "\r\n";

String dq(const String& Text) {
  return "\"" + Text + "\"";
}

// The viewport of old mobile browsers that ignore the viewport meta.
String oldBrowserStyle(const String& UserAgent) {
  // Lowering the agent lets the version tokens match whatever case the browser sends.
  const String agent = plat::LowerCase(UserAgent);
  const String open = "<style type=" + dq("text/css") + ">";
  // IE Mobile 10 gets fixed widths of 320 and 560 px by orientation, and 11 gets device-width; any
  // other agent gets no style.
  if (agent.find("iemobile/10.0") != String::npos)
    return open +
           "@media screen and (orientation: portrait) {@-ms-viewport {width: 320px !important;}}"
           "@media screen and (orientation: landscape) {@-ms-viewport {width: 560px !important;}}</style>";
  if (agent.find("iemobile/11.0") != String::npos)
    return open + "@-ms-viewport{width:device-width!important}</style>";
  return String();
}

} // namespace

void TZolGUImSession::SetZolThemeCSS(const String& ATheme) {
  TZolGUIServerModule* srv = RequestModule();
  // Without a server module for the request, nothing is added or logged.
  if (!srv)
    return;
  const String file = plat::ToNativePath(srv->ZolmFullPath() + "css\\zol-" + ATheme + ".css");
  // IsPlainThemeName is tested before FileExists, so a name that could reach another folder is
  // logged as not found without touching the file system.
  if (IsPlainThemeName(ATheme) && plat::FileExists(file))
    ZolAddLibrary("css/zol-" + ATheme + ".css", true, false, {zpoFolderZolMobile, zpoPlatformMobile});
  else
    Log("Requested Theme File not found:", file);
}

void TZolGUImSession::AddFrameworkFiles() {
  ZolAddJSLibrary("touch-zolgui-min", false, {zpoFolderZolMobile, zpoPlatformMobile});
}

// The start-up script the request collected (the session key, the event URL, the
// synchronisation settings) runs first in the launch function, as on the desktop page.
String TZolGUImSession::JSStartUp(const String& JS) {
  TZolGUIServerModule* srv = RequestModule();
  TZolGUIMainModule* module = ZolMainModule();
  const String u = GetURLPath();
  const String j = GetJSPath();
  const String b = ExtSubFolder();
  const String p = ZolPath();
  const String m = ZolmPath();
  TStartPageView view;
  // Both scales start at 1.0, formatted with the session's settings, and keep that value when
  // there is no main module.
  view.InitialScale = zolFloatToStrP(1.0, FormatSettings());
  view.MaximumScale = view.InitialScale;
  view.UserScalable = false;
  String t = ValidateTouchTheme(module ? module->TouchTheme() : String());
  // When the validated touch theme is empty, the default theme is used.
  if (t.empty())
    t = GetDefaultTheme();
  if (module) {
    TZolMobileViewport* vp = module->MobileViewport();
    view.InitialScale = zolFloatToStrP(vp->InitialScale(), FormatSettings());
    view.MaximumScale = zolFloatToStrP(vp->MaximumScale(), FormatSettings());
    view.UserScalable = vp->UserScalable();
    view.ChromeRefresh = module->BrowserOptions().Contains(boDisableChromeRefresh);
  }

  String page;
  page += "<!DOCTYPE HTML>" + String(kCRLF) + "<html lang=" + dq(Language()) + ">" + kCRLF + "<head>" + kCRLF;
  page += "<meta http-equiv=" + dq("X-UA-Compatible") + " content=" + dq("IE=edge") + ">" + kCRLF;
  page += "<meta http-equiv=" + dq("content-type") + " content=" + dq("charset=" + CharSet) + " />" + kCRLF;
  page += "<meta http-equiv=" + dq("cache-control") + " content=" + dq("no-cache") + " />" + kCRLF;
  page += "<meta http-equiv=" + dq("pragma") + " content=" + dq("no-cache") + " />" + kCRLF;
  page += "<meta name=" + dq("google") + " content=" + dq("notranslate") + " />" + kCRLF;
  // The scales and the scaling flag come from the main module's viewport when there is one.
  page += "<meta name=" + dq("viewport") + " content=" +
          dq("width=device-width, initial-scale=" + view.InitialScale + ", maximum-scale=" + view.MaximumScale +
                 ", user-scalable=" + (view.UserScalable ? "yes" : "no")) +
          ">" + kCRLF;
  if (!FaviconLink().empty())
    page += FaviconLink() + kCRLF;
  page += "<title>" + (srv ? srv->Title() : String()) + "</title>" + kCRLF;
  page += oldBrowserStyle(UserAgent()) + CustomMeta() + kCRLF;
  // u, j and b join into the theme folder; for example, t "gray" gives
  // .../modern/theme-gray/resources/theme-gray-all.css.
  page += CSSTag(u + j + b + "modern/theme-" + t + "/resources/theme-" + t + "-all.css") + kCRLF;
  page += CSSTag(u + m + "css/zol-ext.css") + kCRLF;
  page += ScriptTag(u + j + b + "ext-modern-all.js") + kCRLF;
  page += ScriptTag(u + j + b + "modern/theme-" + t + "/theme-" + t + ".js") + kCRLF;
  page += ScriptTag(u + p + "ext-zolcommon-min.js") + kCRLF;
  page += ScriptTag(u + p + "ext-sync-min.js") + kCRLF;
  page += LocaleTag();
  page += Dependencies() + kCRLF + GetStyle() + kCRLF + Libraries() + kCRLF + CustomCSS() + kCRLF;
  if (view.ChromeRefresh)
    page += "<style type=" + dq("text/css") + ">body {overflow-y: hidden;}</style>" + kCRLF;
  page += "<script>" + String(kCRLF) + ScriptLoader() + kCRLF;
  // CustomJS runs before JS inside the try, so an exception from either shows an alert with its
  // message.
  page += "Ext.application({name:" + dq("zolGUITouchApplication") + ",launch: function(){try{Ext.get(" +
          dq("loading") + ").destroy();var _ajxerr=false;" + (ShowAjaxErrors() ? "_showAjaxErr=true;" : "") +
          "_ajxflerr=" + StrToJS(UnavailableErrorMessage()) + ";var zolVPort=Ext.Viewport;" + CustomJS() + JS +
          "}catch(e){alert(e.message)}}});" + kCRLF;
  if (module && module->TerminateOnBrowserClose())
    page += "window.onunload=function(){_cunld_()}" + String(kCRLF);
  // Returning a string from onbeforeunload makes the browser ask before the page is left.
  if (module && module->BackButtonAction() == bbaWarnUser)
    page += "window.onbeforeunload=function(){return " + dq(" ") + "}" + kCRLF;
  // This "loading" div is the element the launch function destroys once the application starts.
  page += "</script>" + String(kCRLF) + "</head><body><div id=" + dq("loading") + "><div class=" +
          dq("loading-indicator") + ">" + LoadingMsg() + "</div></div>" + kCRLF + "</body></html>";
  return page;
}

void initializeZolGUImApplication() {
  // The check keeps a repeated call from registering "m" twice.
  if (!IsSessionClassType("m"))
    AddSessionClassType<TZolGUImSession>("m");
}

void finalizeZolGUImApplication() {
  // "m" is removed only while it still maps to this class, so a different class registered there
  // stays in place.
  if (GetSessionClassType("m") == TZolGUImSession::StaticClass())
    RemoveSessionClassType("m");
}

} // namespace zol
