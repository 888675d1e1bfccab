// The desktop start page and what it is made of: the framework folders as URLs, the session's
// theme and its style sheets, the custom head parts and the application icon, the library and
// dependency lists turned into tags and a loader script, and the page that brings an external
// callback back into the session.
#include "server/zolGUIApplication.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"
#include "server/zolGUITheme.h"

#include <filesystem>
#include <system_error>

namespace zol {

namespace {

// Line break placed after each line of the start page.
const char* const kCRLF = "\r\n";
// Theme names that start with this prefix are taken from the packages folder, not the Ext theme
// folder; isPackagedTheme compares the name's first four characters with it.
const char* const kPackagedThemePrefix = "zol_";
// Query mark that ProcessCallBack removes (first occurrence only) before it sends the query back
// to HandleEvent.
const char* const kCallbackMark = "&__EXCB__=1";

// Only the low 16 bits of Options are read as the option set; any higher bits never affect the
// answer.
bool hasOption(uint32_t Options, TZolLibraryFileOption Option) {
  return TZolLibraryFileOptions::FromBits(Options & 0xFFFF).Contains(Option);
}

bool isFullUrl(const String& Name) {
  return plat::StartsText("http:", Name) || plat::StartsText("https:", Name);
}

// A name shorter than the prefix compares unequal, so it counts as not packaged.
bool isPackagedTheme(const String& Theme) {
  return Theme.compare(0, 4, kPackagedThemePrefix) == 0;
}

// Wraps the text in double quotes and inserts it as is, with no escaping.
String dq(const String& Text) {
  return "\"" + Text + "\"";
}

String styleBlock(const String& Css) {
  return zolEncloseTag(Css, "style", "type=" + dq("text/css"));
}

// A callback path may only name something below the session's base: no scheme, no host, no way
// up, no backslash and no control character in its path part.
bool isPathBelowBase(const String& URL) {
  const String path = URL.substr(0, URL.find_first_of("?#"));
  if (path.find("//") != String::npos || path.find("..") != String::npos || path.find(':') != String::npos ||
      path.find('\\') != String::npos)
    return false;
  for (char c : URL)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return false;
  return true;
}

// Removes only the first occurrence of Part; the text is returned unchanged when Part is not
// found.
String withoutFirst(const String& Text, const String& Part) {
  String result = Text;
  if (const size_t at = result.find(Part); at != String::npos)
    result.erase(at, Part.size());
  return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Folders

String TZolGUISession::GetJSPath() {
  // The Ext signature with its leading '/' removed, so that it can follow GetURLPath; empty when
  // no server module is reachable.
  TZolGUIServerModule* srv = RequestModule();
  return srv ? RemoveLeadingChar(srv->ExtJSSig(), '/') : String();
}

String TZolGUISession::GetLocalePath() {
  TZolGUIServerModule* srv = RequestModule();
  // Native file path of the classic locale folder, which LocaleTag checks for the language's
  // script.
  return srv ? plat::ToNativePath(srv->ExtFullPath() + ExtSubFolder() + "classic/locale/") : String();
}

String TZolGUISession::ZolVersion() {
  return FrameWorkversion;
}

// The mobile folder uses the same version as the desktop one.
String TZolGUISession::ZolmVersion() {
  return ZolVersion();
}

String TZolGUISession::ZolPath() {
  return "zol-" + ZolVersion() + "/";
}

String TZolGUISession::ZolmPath() {
  return "zolm-" + ZolmVersion() + "/";
}

String TZolGUISession::ZolPackagesUrlPath() {
  return "zolpackages-" + ZolThemeVersion + "/";
}

// Mobile sessions pass "m" to zolCreateUrl; desktop sessions pass an empty string.
String TZolGUISession::GetURL() {
  return zolCreateUrl(FHost, FScriptPath, FSSL, IsMobileSession() ? "m" : "");
}

// ---------------------------------------------------------------------------------------------
// Themes

String TZolGUISession::GetThemeName() {
  if (!FZolMainModule)
    return String();
  return IsMobileSession() ? FZolMainModule->TouchTheme() : FZolMainModule->Theme();
}

// The custom extension becomes part of a file name: one that is no plain name is dropped and logged.
String TZolGUISession::GetActiveTheme() {
  // The name is split at its first dot. For example, "gray.blue" gives the theme "gray" and the
  // extension ".blue", which is kept only when "blue" is a plain name. The extension is cleared
  // first, so one from an earlier call never carries over.
  String name = GetThemeName();
  FCustomThemeExtenstion.clear();
  if (const size_t dot = name.find('.'); dot != String::npos) {
    const String extension = name.substr(dot);
    name.erase(dot);
    if (IsPlainThemeName(extension.substr(1)))
      FCustomThemeExtenstion = extension;
    else
      Log("Theme extension refused:", extension);
  }
  // An empty name or "default" falls back to classic on desktop and triton on mobile.
  if (name.empty() || name == "default")
    return GetDefaultTheme();
  return name;
}

String TZolGUISession::GetDefaultTheme() {
  return IsMobileSession() ? "triton" : "classic";
}

TZolThemeProps* TZolGUISession::GetCurrentTheme() {
  // Props are built once and kept in FCurrentTheme; later calls return the same object. The lookup
  // key has "@" in front for mobile, e.g. "@triton.x". Without a server module or theme manager
  // the props keep their defaults, but IsThemeBig is still set.
  if (!FCurrentTheme) {
    TZolThemeProps* props = plat::NewObject<TZolThemeProps>();
    const bool big = IsThemeBig();
    if (TZolGUIServerModule* srv = RequestModule(); srv && srv->ThemeManager()) {
      const String key = (IsMobileSession() ? "@" : "") + FTheme + FCustomThemeExtenstion;
      props->Assign(srv->ThemeManager()->GetThemeProps(key, big));
    }
    props->IsThemeBig = big;
    FCurrentTheme = props;
  }
  return FCurrentTheme;
}

int TZolGUISession::ThemeMenuBandHeight() {
  return GetCurrentTheme()->MenuBandHeight;
}

int TZolGUISession::ThemeDefaultEditHeight() {
  return GetCurrentTheme()->DefaultEditHeight;
}

bool TZolGUISession::IsThemeBig() {
  // Desktop sessions are never big. A mobile session is big when the mode for its device kind is
  // mtBig.
  if (!IsMobileSession() || !FZolMainModule)
    return false;
  TZolModernToolkitModes* modes = FZolMainModule->ModernToolkitModes();
  return (IsDesktop() && modes->Desktop() == mtBig) || (IsTablet() && modes->Table() == mtBig) ||
         (IsPhone() && modes->Phone() == mtBig);
}

void TZolGUISession::SetZolThemeCSS(const String& ATheme) {
  TZolGUIServerModule* srv = RequestModule();
  // The common sheet is added first in every case, even when no module is reachable or the theme
  // file is missing.
  ZolAddLibrary("css/zol-xtheme-common.css", true, false, {zpoFolderZol, zpoPlatformDesktop});
  if (!srv)
    return;
  const String t = ATheme + FCustomThemeExtenstion;
  const bool packaged = isPackagedTheme(ATheme);
  const String file = plat::ToNativePath(packaged ? srv->ZolPackagesFullPath() + "themes\\css\\zol-xtheme-" + t + ".css"
                                                  : srv->ZolFullPath() + "css\\zol-xtheme-" + t + ".css");
  // The name is checked as plain before the file is used. A refused or absent file is logged, and
  // only the common sheet stays.
  if (!IsPlainThemeName(t) || !plat::FileExists(file)) {
    Log("Requested Theme File not found:", file);
    return;
  }
  // A packaged theme brings its own sheet from the packages folder plus the general
  // zol-xtheme.css; any other theme brings only its sheet from the zol folder.
  if (packaged) {
    ZolAddLibrary("themes/css/zol-xtheme-" + t + ".css", true, false, {zpoFolderZolPackages, zpoPlatformDesktop});
    ZolAddLibrary("css/zol-xtheme.css", true, false, {zpoFolderZol, zpoPlatformDesktop});
  } else {
    ZolAddLibrary("css/zol-xtheme-" + t + ".css", true, false, {zpoFolderZol, zpoPlatformDesktop});
  }
}

// ---------------------------------------------------------------------------------------------
// Head parts and the icon

void TZolGUISession::SetCustomCSS() {
  TZolGUIServerModule* srv = RequestModule();
  // The server's custom CSS is trimmed and wrapped in a style block; when it is empty, the
  // session's custom CSS is left as it was.
  const String css = srv ? plat::Trim(srv->CustomCSS()->Text()) : String();
  if (!css.empty())
    SetCustomCSS(styleBlock(css));
}

void TZolGUISession::SetCustomMeta() {
  TZolGUIServerModule* srv = RequestModule();
  const String meta = srv ? plat::Trim(srv->CustomMeta()->Text()) : String();
  if (!meta.empty())
    SetCustomMeta(meta);
}

void TZolGUISession::GetAppIcon() {
  TZolGUIServerModule* srv = RequestModule();
  if (!srv)
    return;
  const String icon = plat::IncludeTrailingPathDelimiter(srv->GetGlobalCachePath()) + "favicon.ico";
  // Made at start, unless the disk refused it then: it is made once space is back.
  if (!plat::FileExists(icon)) {
    try {
      srv->CreateAppIcon();
    } catch (...) {
    }
    if (!plat::FileExists(icon))
      return;
  }
  FAppMainIconUrl = srv->GetGlobalCacheURL() + "favicon.ico";
  // With foLocalCache the icon is copied to the local cache, overwriting any old copy. The URL
  // switches to the local cache only when the copy succeeds; otherwise the global cache URL stays.
  if (srv->FaviconOptions().Contains(foLocalCache)) {
    const String folder = plat::IncludeTrailingPathDelimiter(srv->GetLocalCachePath());
    plat::ForceDirectories(folder);
    std::error_code ec;
    std::filesystem::copy_file(plat::ToNativePath(icon), plat::ToNativePath(folder + "favicon.ico"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec)
      FAppMainIconUrl = srv->GetLocalCacheURL() + "favicon.ico";
  }
  // The link tag is made only with foVisible; without it FFaviconLink is left as it was.
  if (srv->FaviconOptions().Contains(foVisible))
    FFaviconLink = "<link REL=" + dq("SHORTCUT ICON") + " HREF=" + dq(FAppMainIconUrl) + ">";
}

// ---------------------------------------------------------------------------------------------
// Libraries

void TZolGUISession::AddFrameworkFiles() {
  ZolAddJSLibrary("ext-zolgui-min", false, {zpoFolderZol, zpoPlatformDesktop});
}

bool TZolGUISession::IsPlatform(uint32_t Options) const {
  // An entry with zpoPlatformBoth fits every session; otherwise it must carry the flag for the
  // session's own kind.
  return hasOption(Options, zpoPlatformBoth) ||
         hasOption(Options, IsMobileSession() ? zpoPlatformMobile : zpoPlatformDesktop);
}

String TZolGUISession::GetXLibraryPath(uint32_t Options) {
  // The first matching folder option wins, checked in this order: JS, zol, packages, mobile,
  // files. With none the result is empty, and AddFiles then skips plain dependency entries.
  if (hasOption(Options, zpoFolderJS))
    return GetURLPath() + GetJSPath();
  if (hasOption(Options, zpoFolderZol))
    return GetURLPath() + ZolPath();
  if (hasOption(Options, zpoFolderZolPackages))
    return GetURLPath() + ZolPackagesUrlPath();
  if (hasOption(Options, zpoFolderZolMobile))
    return GetURLPath() + ZolmPath();
  if (hasOption(Options, zpoFolderFiles))
    return GetURLPath() + "files/";
  return String();
}

void TZolGUISession::AddFiles() {
  // Every page names its libraries afresh.
  SetLibrary(String());
  // Framework libraries come first, filtered by platform, with their async and defer flags.
  for (const TZolLibraryList::TEntry& e : FZolJSLibraryList.Entries())
    if (IsPlatform(e.Options))
      AddLib(e.Name, GetXLibraryPath(e.Options), hasOption(e.Options, zpoAsync), hasOption(e.Options, zpoDefer));

  TZolGUIServerModule* srv = RequestModule();
  // The server's custom files come before the session's. Each line goes through PrepareFile, which
  // returns names starting with '*' or "@*", so AddLib takes them as they stand rather than
  // joining them to GetURLPath.
  for (plat::TStrings* list : {srv ? srv->CustomFiles() : nullptr, static_cast<plat::TStrings*>(FCustomFiles)})
    if (list)
      for (int i = 0; i < list->Count(); ++i)
        AddLib(PrepareFile(list->Strings(i)), GetURLPath(), false, false);

  String paths, required, syncRequires, loader;
  auto append = [](String& List, const String& Item) { List += (List.empty() ? "" : ",") + Item; };
  for (const TZolLibraryList::TEntry& e : FZolJSDependencyList.Entries()) {
    if (!IsPlatform(e.Options))
      continue;
    const String& name = e.Name;
    const String folder = GetXLibraryPath(e.Options);
    // "@@" must be tested before "@". For example, with the folder "/zol-1/", "#boot" loads
    // "/zol-1/boot.js", and "My=/lib/x" adds the path "My":"/zol-1/lib/x". Entries matching no
    // form are ignored.
    if (name.starts_with("@@")) {
      append(syncRequires, StrToJS(name.substr(2)));
    } else if (name.starts_with("@")) {
      append(required, StrToJS(name.substr(1)));
    } else if (folder.empty()) {
      continue;
    } else if (name.starts_with("#")) {
      loader += "Ext.Loader.loadScript(" + StrToJS(folder + name.substr(1) + ".js") + ");";
    } else if (const size_t eq = name.find('='); eq != String::npos) {
      append(paths, StrToJS(name.substr(0, eq)) + ":" + StrToJS(folder + RemoveLeadingChar(name.substr(eq + 1), '/')));
    }
  }
  String dependencies;
  // The dependency script is written only when there are paths or requires; the loadScript calls
  // go separately to the script loader. It ends by turning caching prevention back on.
  if (!paths.empty() || !required.empty() || !syncRequires.empty()) {
    dependencies = "<script type=" + dq("text/javascript") + ">\n\r";
    if (!paths.empty())
      dependencies += "Ext.Loader.setConfig({disableCaching:false,enabled:true,paths:{" + paths + "}});";
    if (!required.empty())
      dependencies += "Ext.require([" + required + "]);";
    if (!syncRequires.empty())
      dependencies += "Ext.syncRequire([" + syncRequires + "]);";
    dependencies += "Ext.Loader.setConfig({disableCaching:true})\n\r</script>\n\r";
  }
  SetDependencies(dependencies);
  SetScriptLoader(loader);
}

void TZolGUISession::AddLib(const String& Entry, const String& Folder, bool Async, bool Defer) {
  if (Entry.empty())
    return;
  String name = Entry;
  // A leading '@' marks a style sheet; it is removed before the name is resolved.
  const bool css = name[0] == '@';
  if (css)
    name.erase(0, 1);
  // A plain name is joined to Folder unless it is a full http(s) URL, and it gets ".js" or ".css"
  // when it lacks one. A '*' name is used as is, except for the steps below.
  if (!name.starts_with("*")) {
    if (!isFullUrl(name))
      name = Folder + name;
    const String ext = css ? ".css" : ".js";
    if (!plat::EndsText(ext, name))
      name += ext;
  } else {
    name.erase(0, 1);
    if (name.empty())
      return;
    if (name.back() == '*')
      name.pop_back();
    else if (name.starts_with("/"))
      name = RemoveTrailingChar(FScriptPath, '/') + name;
  }
  name = plat::StringReplace(name, "{!rtl!}", FRTL ? "-rtl" : "", {plat::TReplaceFlag::rfReplaceAll});
  // The session theme replaces {!theme!} only when that file exists on disk; otherwise the default
  // theme's name is used.
  if (name.find("{!theme!}") != String::npos) {
    const String themed = plat::StringReplace(name, "{!theme!}", FTheme, {plat::TReplaceFlag::rfReplaceAll});
    bool found = false;
    if (TZolGUIServerModule* srv = RequestModule()) {
      plat::TClass app = nullptr;
      const String file = zolAdjustSpecialPath(srv->ActiveServerRoot(), srv->ExtFullPath(),
                                               zolRemoveSessionSig(themed, app), srv->ExtJSSig(), "");
      found = !file.empty() && plat::FileExists(file);
    }
    name = found ? themed
                 : plat::StringReplace(name, "{!theme!}", GetDefaultTheme(), {plat::TReplaceFlag::rfReplaceAll});
  }
  SetLibrary(name, css, Async, Defer);
}

String TZolGUISession::PrepareFile(const String& Line) {
  String name = plat::Trim(Line);
  if (name.empty())
    return name;
  // A line starting with '<' is passed on raw behind '*'. A line without a dot gives an empty
  // name, which AddLib drops.
  if (name[0] == '<')
    return "*" + name;
  if (name.find('.') == String::npos)
    return String();
  const bool quotedName = name.size() >= 2 && name.front() == '"' && name.back() == '"';
  if (quotedName)
    name = name.substr(1, name.size() - 2);
  name = plat::StringReplace(name, "\\", "/", {plat::TReplaceFlag::rfReplaceAll});
  if (!name.starts_with("/") && !isFullUrl(name))
    name = "/" + name;
  const bool css = plat::StartsText(".css", plat::ExtractFileExt(name));
  return String(css ? "@" : "") + "*" + name + (quotedName ? "*" : "");
}

// ---------------------------------------------------------------------------------------------
// The pages

String TZolGUISession::CSSTag(const String& URL) {
  return "<link rel=stylesheet href=" + dq(URL) + " />";
}

String TZolGUISession::ScriptTag(const String& URL) {
  return "<script src=" + dq(URL) + "></script>";
}

String TZolGUISession::LocaleTag() {
  const String& language = Language();
  // English and an empty language need no script. The name must be plain because it becomes part
  // of a file path.
  if (language.empty() || language == "en" || !IsPlainThemeName(language))
    return String();
  // Many languages have no script of their own (sv, zh, ...): a page never asks for one that is
  // not there.
  if (!plat::FileExists(LocalePath() + "locale-" + language + ".js"))
    return String();
  return ScriptTag(GetURLPath() + GetJSPath() + ExtSubFolder() + "classic/locale/locale-" + language + ".js") +
         kCRLF;
}

String TZolGUISession::JSStartUp(const String& JS) {
  TZolGUIServerModule* srv = RequestModule();
  const String u = GetURLPath();
  const String j = GetJSPath();
  const String b = ExtSubFolder();
  const String p = ZolPath();
  const String k = ZolPackagesUrlPath();
  // An empty session theme is treated as classic for every theme URL on the page.
  const String t = FTheme.empty() ? String("classic") : FTheme;
  const bool packaged = isPackagedTheme(t);
  const String r = FRTL ? "-rtl" : "";

  TStartPageView view;
  // Scales of 1 and 10 apply when there is no main module.
  view.InitialScale = zolFloatToStrP(1.0, FormatSettings());
  view.MaximumScale = zolFloatToStrP(10.0, FormatSettings());
  String background;
  if (FZolMainModule) {
    TZolDesktopViewport* vp = FZolMainModule->DesktopViewport();
    view.InitialScale = zolFloatToStrP(vp->InitialScale(), FormatSettings());
    view.MaximumScale = zolFloatToStrP(vp->MaximumScale(), FormatSettings());
    view.UserScalable = vp->UserScalable();
    view.Scrollable = vp->Scrollable();
    view.ChromeRefresh = FZolMainModule->BrowserOptions().Contains(boDisableChromeRefresh);
    // The background script is built only when the login form was created. An exception from
    // ImageUrl is recorded and counts as no image, and the picture's buffer is cleared afterwards.
    if (FLoginFormCreated) {
      TZolPicture* picture = FZolMainModule->LoginBackground();
      String url;
      try {
        url = picture->ImageUrl();
      } catch (...) {
        AddException(FZolMainModule, std::current_exception(), "FZolMainModule.LoginBackground.ImageUrl");
      }
      if (!url.empty()) {
        if (picture->Fit())
          background += "document.body.style.backgroundSize=" + dq("100% 100vh") + ";";
        background += "document.body.style.backgroundImage=" + dq("url(" + url + ")") + ";";
      }
      // The colour is set only when the login colour differs from this value.
      if (srv && srv->BGColorLogin() != 16777215)
        background += "document.body.style.backgroundColor=" + dq(zolColor2Web(srv->BGColorLogin())) + ";";
      picture->ClearBuf();
    }
  }

  String page;
  page += "<!DOCTYPE html>" + String(kCRLF) + "<html lang=" + dq(Language()) + ">" + kCRLF + "<head>" + kCRLF;
  page += "<meta http-equiv=" + dq("X-UA-Compatible") + " content=" + dq("IE=edge") + ">" + kCRLF;
  page += "<title>" + (FZolGUIApplication ? FZolGUIApplication->AppName() : String()) + "</title>" + kCRLF;
  page += "<meta name=" + dq("viewport") + " content=" +
          dq("width=device-width, initial-scale=" + view.InitialScale + ", maximum-scale=" + view.MaximumScale +
                 ", user-scalable=" + (view.UserScalable ? "yes" : "no")) +
          ">" + kCRLF;
  page += "<meta http-equiv=" + dq("content-type") + " content=" + dq("charset=" + CharSet) + " />" + kCRLF;
  page += "<meta http-equiv=" + dq("cache-control") + " content=" + dq("no-cache") + " />" + kCRLF;
  page += "<meta http-equiv=" + dq("pragma") + " content=" + dq("no-cache") + " />" + kCRLF;
  page += "<meta http-equiv=" + dq("expires") + " content=" + dq("-1") + " />" + kCRLF;
  if (!FFaviconLink.empty())
    page += FFaviconLink + kCRLF;
  page += CustomMeta() + kCRLF;
  page += CSSTag(u + p + "css/zol-ext.css") + kCRLF;
  // A packaged theme's sheet and script come from the packages folder, any other from the Ext
  // classic folder; the "-rtl" suffix applies to the sheet and to ext-all.
  page += CSSTag(u +
                 (packaged ? k + "themes/ext-theme-" + t + "/resources/ext-theme-" + t + "-all"
                           : j + b + "classic/theme-" + t + "/resources/theme-" + t + "-all") +
                 r + ".css") +
          kCRLF;
  page += ScriptTag(u + j + b + "ext-all" + r + ".js") + kCRLF;
  page += ScriptTag(u + (packaged ? k + "themes/ext-theme-" + t + "/ext-theme-" + t + ".js"
                                  : j + b + "classic/theme-" + t + "/theme-" + t + ".js")) +
          kCRLF;
  page += ScriptTag(u + p + "ext-zolcommon-min.js") + kCRLF;
  page += ScriptTag(u + p + "ext-sync-min.js") + kCRLF;
  page += LocaleTag();
  // Dependencies come before styles and libraries, so loader paths are set before any library
  // script loads.
  page += Dependencies() + GetStyle() + Libraries();
  if (view.Scrollable && srv && srv->MainFormDisplayMode() == mfWindow)
    page += styleBlock(".x-viewport > .x-body {position:relative !important;}") + kCRLF;
  if (view.ChromeRefresh)
    page += styleBlock("body {overflow-y: hidden !important;}") + kCRLF;
  page += CustomCSS() + kCRLF + "</head>" + kCRLF + "<script>" + kCRLF;
  if (!ScriptLoader().empty())
    page += ScriptLoader() + kCRLF;
  // The loading mask is removed 250 ms after launch; the caller's JS runs inside the launch
  // function after the setup lines.
  page += "Ext.application({name:" + dq("zolApplication") + ",launch: function(){" + CustomJS() +
          "setTimeout(function(){Ext.get(" + dq("loading") + ").remove();Ext.get(" + dq("loading-mask") +
          ").fadeOut({remove:true});},250);" + "Ext.BLANK_IMAGE_URL=" +
          dq(u + j + b + "classic/theme-classic/resources/images/tree/s.gif") + ";" + kCRLF +
          "Ext.BLANK_IMAGE_SRC=" + dq("<img src=" + dq("+Ext.BLANK_IMAGE_URL+") + ">") + ";" + kCRLF +
          "TextMetrics=new Ext.util.TextMetrics(Ext.getBody());" + kCRLF;
  // The frame named "FRM_" plus the session id is the same target that the callback form in
  // ProcessCallBack posts to.
  page += "var _ajxerr=false;_ifrm_(" + dq("FRM_" + SessionId()) + ");" +
          (FShowAjaxErrors ? "_showAjaxErr=true;" : "") + "_ajxflerr=" + StrToJS(FUnavailableErrorMessage) + ";" +
          background + "Download=Ext.DomHelper.append(document.body,{tag:" + dq("iframe") +
          ",cls:" + dq("x-hidden") + "});";
  page += "try{" + JS + "}catch(e){throw e;alert(e.message)}}});" + kCRLF;
  // The unload hook is added when there is no main module or when the module ends the session on
  // browser close.
  if (!FZolMainModule || FZolMainModule->TerminateOnBrowserClose())
    page += "window.onunload=function(){_cunld_()};" + String(kCRLF);
  if (FZolMainModule && FZolMainModule->BackButtonAction() == bbaWarnUser)
    page += "window.onbeforeunload=function(e){if(e){e.returnValue=" + dq(" ") + ";}return " + dq(" ") +
            "};" + kCRLF;
  page += "</script>" + String(kCRLF) + "<body>" + kCRLF + "<div id=" + dq("loading-mask") +
          "></div><div id=" + dq("loading") + "><div class=" + dq("loading-indicator") + ">" + FLoadingMsg +
          "</div></div>" + kCRLF +
          "<div id=body></div><noscript>This web application requires JavaScript enabled</noscript></body>" +
          kCRLF + CustomHTML() + "</html>";
  return page;
}

// ---------------------------------------------------------------------------------------------
// External callback

void TZolGUISession::ProcessCallBack(const String& URL) {
  const String base = AddTrailingChar(GetURL(), '/');
  String action;
  if (!URL.empty()) {
    if (!isPathBelowBase(URL)) {
      Log("Callback refused:", URL);
      Response = "Callback URL refused: it must be a path below the application.";
      FIsHTML = true;
      // The status and content type are set only when a response is bound to the running request;
      // the refusal text is always the session's answer.
      if (plat::TIdHTTPResponseInfo* answer = AResponse()) {
        answer->SetResponseNo(400);
        answer->SetContentType("text/plain; charset=utf-8");
      }
      return;
    }
    action = base + RemoveLeadingChar(URL, '/');
  } else {
    // Without a URL, the current query, minus its first callback mark, is sent to HandleEvent.
    const String raw = FCurrentRequest ? FCurrentRequest->QueryParams() : String();
    action = base + "HandleEvent?" + withoutFirst(raw, kCallbackMark);
  }
  // The page posts an auto-submitting form to the session's frame and then closes its own window;
  // the action is HTML-escaped.
  Response = "<html><form id=" + dq("private") + " method=" + dq("POST") + " action=" +
             dq(htmlEscape(action)) + " target=" + dq("FRM_" + SessionId()) + "><script>" +
             "document.getElementById(" + dq("private") + ").submit();window.close();</script></form></html>";
  FIsHTML = true;
}

} // namespace zol
