/*
 * Tests the HTML start pages the server sends when a request opens a new session, for the desktop
 * ("/") and mobile ("/m") targets. The fixture registers the application and points the framework
 * roots at folders inside the test's temporary directory. It writes placeholder sheets and a
 * locale script there, so the page generator finds files exactly where the tests expect them.
 * Before a request, a test assigns Module, which the static Setup hook applies to the new
 * session's main module; Open then sends the request and picks out the session that appeared in
 * the manager's list. Checks compare whole pages or fragments, run launch scripts through a syntax
 * check, and call session methods (AddLib, AddFiles, JSStartUp, PrepareFile) directly, inside the
 * session's thread scope.
 */
#include "server/zolGUIApplication.h"
#include "server/zolGUImApplication.h"

#include "bridge/BridgeTestSupport.h"
#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/SessionTestSupport.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIClasses.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIConst.h"
#include "server/zolGUITheme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zol;
using sessionapp::TTestHomeMainModule;
using sessiontest::ServerWithManager;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Adjacent string literals join at compile time, so kExt is the versioned build folder as a
// relative path; tests prefix it with "/" or "/m/" to get the URL a page should reference.
const String kExt = "ext-" ZOL_EXTJS_VERSION "/build/";

// Creates the folders first, then writes Text in binary mode so no line endings are translated.
// The temporary stream is flushed and closed at the end of the statement. The default content "x"
// serves files whose existence alone matters; the favicon test writes "icon" so the session copy
// can be compared.
void writeFile(const String& Name, const String& Text = "x") {
  plat::ForceDirectories(plat::ExtractFilePath(Name));
  std::ofstream(Name, std::ios::binary) << Text;
}

// Parses Text into a temporary list and assigns it to List, so List's previous content is
// replaced, not extended. TAutoFree frees the temporary on return.
void setLines(plat::TStrings* List, const String& Text) {
  plat::TAutoFree<plat::TStringList> lines(plat::NewObject<plat::TStringList>());
  lines->SetText(Text);
  List->Assign(lines.get());
}

// The launch script of a page: what stands between the page's own "<script>" line and its end.
String launchScript(const String& Page) {
  // rfind finds the last bare "<script>" followed by a line break. Inline custom scripts such as
  // "<script>var a=1;</script>" and the dependency block's "<script type=...>" do not match this
  // opener, so the launch script is the one found. A page without it yields an empty string.
  const String open = "<script>\r\n";
  const size_t start = Page.rfind(open);
  if (start == String::npos)
    return String();
  // If "</script>" is missing, end is npos and the computed length is huge; substr clamps it, so
  // the rest of the page is returned.
  const size_t end = Page.find("</script>", start);
  return Page.substr(start + open.size(), end - start - open.size());
}

// Sessions opened by a first page of the test application, with the framework's sheets the
// tests need below the module's folders.
class StartPageTest : public ::testing::Test {
protected:
  // RemoveSessionClassType("m") runs before the two initialization calls, so they start with no
  // "m" class type registered.
  void SetUp() override {
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    initializeZolGUImApplication();
    sessionapp::UseTestApplication(Env.Server);
    // The static hook is called with the main module of each session being created and forwards to
    // Module. A test therefore configures the module by assigning Module before Open; a null
    // Module leaves the module's defaults. The lambda captures this, which is why TearDown clears
    // the hook.
    TTestHomeMainModule::Setup = [this](TTestHomeMainModule* M) {
      if (Module)
        Module(M);
    };
    TZolGUIServerModule* srv = Env.Server;
    // The sheets go to folders of the test's own; the installed framework is never written.
    srv->SetExtRoot(Env.Dir.Path + "fw/ext/");
    srv->SetZolRoot(Env.Dir.Path + "fw/zol/");
    srv->SetZolMobileRoot(Env.Dir.Path + "fw/zolm/");
    srv->SetZolPackagesRoot(Env.Dir.Path + "fw/zolpackages/");
    // rfind(..., 0) == 0 is a prefix test: each resolved root must lie inside the test directory
    // before anything is written. Being an ASSERT in SetUp, a failure stops the test before any
    // file is created.
    ASSERT_EQ(srv->ExtFullPath().rfind(Env.Dir.Path, 0), 0u) << srv->ExtFullPath();
    ASSERT_EQ(srv->ZolPackagesFullPath().rfind(Env.Dir.Path, 0), 0u) << srv->ZolPackagesFullPath();
    ASSERT_EQ(srv->TouchFullPath().rfind(Env.Dir.Path, 0), 0u) << srv->TouchFullPath();
    // Placeholders for the gray and classic desktop themes, the packaged zol_gray theme, the
    // triton mobile theme and the German locale. A test that picks a theme or language without one
    // of these files sees the fallback: classic theme, or no locale script.
    writeFile(srv->ExtFullPath() + "build/classic/theme-gray/resources/theme-gray-all.css");
    writeFile(srv->ExtFullPath() + "build/classic/theme-classic/resources/theme-classic-all.css");
    writeFile(srv->ZolFullPath() + "css/zol-xtheme-gray.css");
    writeFile(srv->ZolPackagesFullPath() + "themes/ext-theme-zol_gray/resources/ext-theme-zol_gray-all.css");
    writeFile(srv->ZolPackagesFullPath() + "themes/css/zol-xtheme-zol_gray.css");
    writeFile(srv->TouchFullPath() + "build/modern/theme-triton/resources/theme-triton-all.css");
    writeFile(srv->ZolmFullPath() + "css/zol-triton.css");
    writeFile(srv->ExtFullPath() + "build/classic/locale/locale-de.js");
  }
  // Clears the hook so it no longer points at this destroyed fixture, then ClearThreadVars resets
  // per-thread state before the next test.
  void TearDown() override {
    TTestHomeMainModule::Setup = nullptr;
    ClearThreadVars();
  }

  // Result of Open: the session the request created (null if none appeared), that session's id,
  // and the server's answer.
  struct Opened {
    TZolGUISession* Session = nullptr;
    String Id;
    routetest::Answer Answer;
  };

  // Snapshots the ids of listed sessions, sends the request, then scans again; the last listed
  // session whose id was not in the snapshot is taken as the new one. The static_cast relies on
  // every listed session being a TZolGUISession. If no session appears, Session stays null and Id
  // stays empty, which the tests catch with ASSERT_NE.
  Opened Open(const String& Target, Headers H = {}) {
    std::set<std::string> before;
    for (ManagedSession* s : Env.Listed())
      before.insert(s->SessionId());
    Opened o;
    routetest::Request r;
    r.target = Target;
    r.headers = std::move(H);
    o.Answer = routetest::Send(Env.Server, r);
    for (ManagedSession* s : Env.Listed())
      if (!before.count(s->SessionId()))
        o.Session = static_cast<TZolGUISession*>(s);
    if (o.Session)
      o.Id = o.Session->SessionId();
    return o;
  }

  // Sends a request without tracking sessions, for requests to a session that already exists, such
  // as callback pages or a later page of the same session.
  routetest::Answer Get(const String& Target, Headers H = {}) {
    routetest::Request r;
    r.target = Target;
    r.headers = std::move(H);
    return routetest::Send(Env.Server, r);
  }

  // Members are constructed in declaration order, so the manual clock exists before the server
  // environment is built and outlives it.
  testsupport::ScopedManualClock Clock;
  ServerWithManager Env;
  // Read by the Setup hook during each Open, and kept for later Open calls in the same test until
  // reassigned.
  std::function<void(TTestHomeMainModule*)> Module;
};

// The start-up script every page of a session without recovery settings carries.
String startUpScript(const String& Id, const String& Uri, bool Mobile) {
  // For id "abc" and Uri "/HandleEvent" on desktop, the result starts zolVars._extVer="…"; with
  // the first five characters of ZolExtJSVersion, then
  // _S_ID="_S_ID=abc";Ext.appUri="/HandleEvent"; followed by the error settings. The mobile form
  // omits _extVer and ends with zolSyncObj.isTouch=true;.
  return (Mobile ? "" : "zolVars._extVer=\"" + ZolExtJSVersion.substr(0, 5) + "\";") + "_S_ID=\"_S_ID=" + Id +
         "\";Ext.appUri=\"" + Uri +
         "\";zolSyncObj.errShow=true;zolSyncObj.errText=\"Connection Error\";zolSyncObj.errRetryText=\"Retrying..."
         "\";zolSyncObj.errTextColor=\"#0055AA\";zolSyncObj.errAfterRetry=1;" +
         (Mobile ? "zolSyncObj.isTouch=true;" : "");
}

// ---------------------------------------------------------------------------------------------

TEST_F(StartPageTest, DesktopPageByteForByte) {
  TZolGUIServerModule* srv = Env.Server;
  // The custom meta and CSS lines carry leading and trailing spaces, and the expected page shows
  // them trimmed. Of the four custom-file lines, "lib\x.css" becomes the sheet "/lib/x.css", the
  // inline script and the quoted URL become their own tags, and "nodot" yields nothing, as in the
  // PrepareFile test.
  setLines(srv->CustomMeta(), "  <meta name=\"a\" content=\"b\">  \n");
  setLines(srv->CustomCSS(), " .x{color:red} \n");
  setLines(srv->CustomFiles(), "lib\\x.css\n<script>var a=1;</script>\n\"http://cdn.example/y.js\"\nnodot\n");
  // A favicon in the global cache with only foVisible set makes the page link it from the global
  // cache URL.
  writeFile(srv->GetGlobalCachePath() + "favicon.ico");
  srv->SetFaviconOptions({foVisible});
  // bbaWarnUser with TerminateOnBrowserClose false yields the onbeforeunload warning line and no
  // onunload handler in the expected page.
  Module = [](TTestHomeMainModule* M) {
    M->SetBackButtonAction(bbaWarnUser);
    M->SetTerminateOnBrowserClose(false);
    M->SetTheme("gray");
  };
  // "de" selects locale-de.js, which SetUp wrote, and sets lang="de". Without SetTitle, the title
  // is "New Application".
  Opened o = Open("/", {{"Accept-Language", "de"}});
  ASSERT_NE(o.Session, nullptr);
  const String u = "/";
  // Framework and Ext URLs for the desktop page, rooted at "/".
  const String z = u + "zol-" + FrameWorkversion + "/";
  const String x = u + kExt;
  const String cache = srv->GetGlobalCacheURL();
  // The whole page, in order: head metas, favicon, custom meta, framework and theme sheets and
  // scripts, locale, common packages, custom files, styles, launch script, then body. Any
  // reordering or spacing change in the generator fails this comparison.
  const String expected =
      "<!DOCTYPE html>\r\n<html lang=\"de\">\r\n<head>\r\n"
      "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\r\n"
      "<title>New Application</title>\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=10.0, "
      "user-scalable=yes\">\r\n"
      "<meta http-equiv=\"content-type\" content=\"charset=utf-8\" />\r\n"
      "<meta http-equiv=\"cache-control\" content=\"no-cache\" />\r\n"
      "<meta http-equiv=\"pragma\" content=\"no-cache\" />\r\n"
      "<meta http-equiv=\"expires\" content=\"-1\" />\r\n"
      "<link REL=\"SHORTCUT ICON\" HREF=\"" + cache + "favicon.ico\">\r\n"
      "<meta name=\"a\" content=\"b\">\r\n"
      "<link rel=stylesheet href=\"" + z + "css/zol-ext.css\" />\r\n"
      "<link rel=stylesheet href=\"" + x + "classic/theme-gray/resources/theme-gray-all.css\" />\r\n"
      "<script src=\"" + x + "ext-all.js\"></script>\r\n"
      "<script src=\"" + x + "classic/theme-gray/theme-gray.js\"></script>\r\n"
      "<script src=\"" + z + "ext-zolcommon-min.js\"></script>\r\n"
      "<script src=\"" + z + "ext-sync-min.js\"></script>\r\n"
      "<script src=\"" + x + "classic/locale/locale-de.js\"></script>\r\n"
      "<script src=\"" + z + "jQuery/jquery-1.11.2.min.js\"></script>\r\n"
      "<link rel=stylesheet href=\"" + x + "packages/font-awesome/resources/font-awesome-all.css\" />\r\n"
      "<link rel=stylesheet href=\"" + x + "packages/font-pictos/resources/font-pictos-all.css\" />\r\n"
      "<link rel=stylesheet href=\"" + z + "css/zol-xtheme-common.css\" />\r\n"
      "<link rel=stylesheet href=\"" + z + "css/zol-xtheme-gray.css\" />\r\n"
      "<script src=\"" + z + "ext-zolgui-min.js\"></script>\r\n"
      "<link rel=stylesheet href=\"/lib/x.css\" />\r\n"
      "<script>var a=1;</script>\r\n"
      "<script src=\"http://cdn.example/y.js\"></script>\r\n"
      "<style type=\"text/css\">.x-viewport > .x-body {position:relative !important;}</style>\r\n"
      "<style type=\"text/css\">body {overflow-y: hidden !important;}</style>\r\n"
      "<style type=\"text/css\">.x{color:red}</style>\r\n"
      "</head>\r\n<script>\r\n"
      "Ext.application({name:\"zolApplication\",launch: function(){" + startUpScript(o.Id, "/HandleEvent", false) +
      "setTimeout(function(){Ext.get(\"loading\").remove();Ext.get(\"loading-mask\").fadeOut({remove:true});},250);"
      "Ext.BLANK_IMAGE_URL=\"" + x + "classic/theme-classic/resources/images/tree/s.gif\";\r\n"
      "Ext.BLANK_IMAGE_SRC=\"<img src=\"+Ext.BLANK_IMAGE_URL+\">\";\r\n"
      "TextMetrics=new Ext.util.TextMetrics(Ext.getBody());\r\n"
      "var _ajxerr=false;_ifrm_(\"FRM_" + o.Id + "\");_showAjaxErr=true;_ajxflerr=\"Communication Error\";"
      "Download=Ext.DomHelper.append(document.body,{tag:\"iframe\",cls:\"x-hidden\"});"
      "try{}catch(e){throw e;alert(e.message)}}});\r\n"
      "window.onbeforeunload=function(e){if(e){e.returnValue=\" \";}return \" \"};\r\n"
      "</script>\r\n<body>\r\n"
      "<div id=\"loading-mask\"></div><div id=\"loading\"><div class=\"loading-indicator\">Loading...</div></div>\r\n"
      "<div id=body></div><noscript>This web application requires JavaScript enabled</noscript></body>\r\n"
      "</html>";
  // Byte-for-byte comparison first, then the launch script alone (the Ext.application block and
  // the onbeforeunload line) must pass the syntax check with an empty report.
  EXPECT_EQ(o.Answer.body, expected);
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"desktop launch", launchScript(o.Answer.body)}}), "");
}

TEST_F(StartPageTest, MobilePageByteForByte) {
  // The title here comes from the server's SetTitle. TerminateOnBrowserClose true with bbaWarnUser
  // yields both the onunload handler and the onbeforeunload warning. The IEMobile/10 user agent
  // selects the orientation-dependent -ms-viewport style; compare with the IEMobile 11 variant.
  TZolGUIServerModule* srv = Env.Server;
  setLines(srv->CustomMeta(), "<meta name=\"a\" content=\"b\">");
  setLines(srv->CustomCSS(), ".x{color:red}");
  srv->SetTitle("Pellum");
  Module = [](TTestHomeMainModule* M) {
    M->SetTerminateOnBrowserClose(true);
    M->SetBackButtonAction(bbaWarnUser);
  };
  Opened o = Open("/m", {{"Accept-Language", "de"}, {"User-Agent", "Mozilla/5.0 (Windows Phone 8.0; Trident/6.0; "
                                                                    "IEMobile/10.0; ARM; Touch; NOKIA; Lumia 920)"}});
  ASSERT_NE(o.Session, nullptr);
  // Mobile URLs sit under "/m/": the zol folder for shared scripts, the zolm folder for touch
  // sheets and scripts, and the Ext build.
  const String u = "/m/";
  const String z = u + "zol-" + FrameWorkversion + "/";
  const String zm = u + "zolm-" + FrameWorkversion + "/";
  const String x = u + kExt;
  // The locale script path stays under classic/locale even on the mobile page. The StringReplace
  // inserts zolVars.fModernToolkitBig=true; just before zolSyncObj.errShow in the start-up script,
  // because the mobile page carries that flag at that point.
  const String expected =
      "<!DOCTYPE HTML>\r\n<html lang=\"de\">\r\n<head>\r\n"
      "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\r\n"
      "<meta http-equiv=\"content-type\" content=\"charset=utf-8\" />\r\n"
      "<meta http-equiv=\"cache-control\" content=\"no-cache\" />\r\n"
      "<meta http-equiv=\"pragma\" content=\"no-cache\" />\r\n"
      "<meta name=\"google\" content=\"notranslate\" />\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0, "
      "user-scalable=no\">\r\n"
      "<title>Pellum</title>\r\n"
      "<style type=\"text/css\">@media screen and (orientation: portrait) {@-ms-viewport {width: 320px "
      "!important;}}@media screen and (orientation: landscape) {@-ms-viewport {width: 560px "
      "!important;}}</style><meta name=\"a\" content=\"b\">\r\n"
      "<link rel=stylesheet href=\"" + x + "modern/theme-triton/resources/theme-triton-all.css\" />\r\n"
      "<link rel=stylesheet href=\"" + zm + "css/zol-ext.css\" />\r\n"
      "<script src=\"" + x + "ext-modern-all.js\"></script>\r\n"
      "<script src=\"" + x + "modern/theme-triton/theme-triton.js\"></script>\r\n"
      "<script src=\"" + z + "ext-zolcommon-min.js\"></script>\r\n"
      "<script src=\"" + z + "ext-sync-min.js\"></script>\r\n"
      "<script src=\"" + x + "classic/locale/locale-de.js\"></script>\r\n"
      "\r\n\r\n"
      "<script src=\"" + z + "jQuery/jquery-1.11.2.min.js\"></script>\r\n"
      "<link rel=stylesheet href=\"" + x + "packages/font-awesome/resources/font-awesome-all.css\" />\r\n"
      "<link rel=stylesheet href=\"" + x + "packages/font-pictos/resources/font-pictos-all.css\" />\r\n"
      "<link rel=stylesheet href=\"" + zm + "css/zol-triton.css\" />\r\n"
      "<script src=\"" + zm + "touch-zolgui-min.js\"></script>\r\n"
      "\r\n"
      "<style type=\"text/css\">.x{color:red}</style>\r\n"
      "<style type=\"text/css\">body {overflow-y: hidden;}</style>\r\n"
      "<script>\r\n\r\n"
      "Ext.application({name:\"zolGUITouchApplication\",launch: function(){try{Ext.get(\"loading\").destroy();"
      "var _ajxerr=false;_showAjaxErr=true;_ajxflerr=\"Communication Error\";var zolVPort=Ext.Viewport;" +
      plat::StringReplace(startUpScript(o.Id, "/m/HandleEvent", true), "zolSyncObj.errShow",
                          "zolVars.fModernToolkitBig=true;zolSyncObj.errShow", {}) +
      "}catch(e){alert(e.message)}}});\r\n"
      "window.onunload=function(){_cunld_()}\r\n"
      "window.onbeforeunload=function(){return \" \"}\r\n"
      "</script>\r\n</head><body><div id=\"loading\"><div class=\"loading-indicator\">Loading...</div></div>\r\n"
      "</body></html>";
  EXPECT_EQ(o.Answer.body, expected);
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"mobile launch", launchScript(o.Answer.body)}}), "");
}

// Each case sets up the module and headers, opens a new session, and checks that every Present
// fragment occurs and no Absent fragment does.
TEST_F(StartPageTest, PageVariants) {
  struct Case {
    const char* Name;
    const char* Target;
    Headers H;
    std::function<void(TTestHomeMainModule*)> Setup;
    std::vector<String> Present;
    std::vector<String> Absent;
  };
  const String x = "/" + kExt;
  const String xm = "/m/" + kExt;
  // URL of the packages folder, carrying the theme version, from which packaged themes are served.
  const String k = "/zolpackages-" + ZolThemeVersion + "/";
  const String z = "/zol-" + FrameWorkversion + "/";
  // Notable cases: a theme whose sheets are missing falls back to classic; "gray./../../etc" keeps
  // gray and drops the extension; "sv-SE,sv;q=0.9" becomes lang="sv" with no locale script, since
  // no such file was written; SetExtLocale("xx") overrides the "de" header; an iPhone agent gets
  // an empty line where the old-browser style would stand.
  const Case cases[] = {
      {"right to left: the rtl sheet and library, the same theme script",
       "/",
       {},
       [](TTestHomeMainModule* M) { M->SetRTL(true); },
       {"<link rel=stylesheet href=\"" + x + "classic/theme-classic/resources/theme-classic-all-rtl.css\" />\r\n",
        "<script src=\"" + x + "ext-all-rtl.js\"></script>\r\n",
        "<script src=\"" + x + "classic/theme-classic/theme-classic.js\"></script>\r\n"},
       {"theme-classic-all.css"}},
      {"packaged theme from the packages folder",
       "/",
       {},
       [](TTestHomeMainModule* M) { M->SetTheme("zol_gray"); },
       {"<link rel=stylesheet href=\"" + k +
            "themes/ext-theme-zol_gray/resources/ext-theme-zol_gray-all.css\" />\r\n",
        "<script src=\"" + k + "themes/ext-theme-zol_gray/ext-theme-zol_gray.js\"></script>\r\n",
        "<link rel=stylesheet href=\"" + k + "themes/css/zol-xtheme-zol_gray.css\" />\r\n<link rel=stylesheet href=\"" +
            z + "css/zol-xtheme.css\" />\r\n"},
       {"classic/theme-classic/theme-classic.js", "theme-classic-all.css"}},
      {"theme without its sheets falls back to classic",
       "/",
       {},
       [](TTestHomeMainModule* M) { M->SetTheme("nosuchtheme"); },
       {"classic/theme-classic/theme-classic.js"},
       {"nosuchtheme"}},
      {"custom theme extension that is no plain name names no file",
       "/",
       {},
       [](TTestHomeMainModule* M) { M->SetTheme("gray./../../etc"); },
       {"classic/theme-gray/theme-gray.js", "css/zol-xtheme-common.css"},
       {"etc"}},
      {"locale en: no locale script", "/", {{"Accept-Language", "en"}}, nullptr, {}, {"locale"}},
      {"no language: no locale script", "/", {}, nullptr, {"<html lang=\"\">"}, {"locale"}},
      {"mobile, no language: no locale script", "/m", {}, nullptr, {"<html lang=\"\">"}, {"locale"}},
      {"mobile, en: no locale script", "/m", {{"Accept-Language", "en"}}, nullptr, {}, {"locale"}},
      {"a language without a locale script loads none",
       "/",
       {{"Accept-Language", "sv-SE,sv;q=0.9"}},
       nullptr,
       {"<html lang=\"sv\">"},
       {"locale"}},
      {"mobile, a language without a locale script loads none",
       "/m",
       {{"Accept-Language", "sv"}},
       nullptr,
       {"<html lang=\"sv\">"},
       {"locale"}},
      {"a module's locale without a script loads none",
       "/",
       {{"Accept-Language", "de"}},
       [](TTestHomeMainModule* M) { M->SetExtLocale("xx"); },
       {"<html lang=\"xx\">"},
       {"locale"}},
      {"mobile, iemobile 11",
       "/m",
       {{"User-Agent", "Mozilla/5.0 (Mobile; Windows Phone 8.1; IEMobile/11.0; NOKIA; Lumia 930)"}},
       nullptr,
       {"<title>New Application</title>\r\n<style type=\"text/css\">@-ms-viewport{width:device-width!important}</style>\r\n"},
       {"orientation"}},
      {"mobile, other phone: no old-browser style",
       "/m",
       {{"User-Agent", "Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) Mobile/15E148"}},
       nullptr,
       {"<title>New Application</title>\r\n\r\n"},
       {"-ms-viewport"}},
      {"mobile, default module: ends with the browser, no warning",
       "/m",
       {},
       nullptr,
       {"_S_ID=\"_S_ID=", "Ext.appUri=\"/m/HandleEvent\";", "zolSyncObj.isTouch=true;",
        "}});\r\nwindow.onunload=function(){_cunld_()}\r\n</script>"},
       {"onbeforeunload"}},
      {"desktop, terminate on close, no warning",
       "/",
       {},
       [](TTestHomeMainModule* M) { M->SetTerminateOnBrowserClose(true); },
       {"window.onunload=function(){_cunld_()};\r\n</script>"},
       {"onbeforeunload"}},
      {"desktop, viewport settings and a page display mode",
       "/",
       {},
       [](TTestHomeMainModule* M) {
         // Scales 1.5 and 2.0 are written as "1.5" and "2.0". An empty set of browser options
         // removes the overflow-y style.
         M->DesktopViewport()->SetInitialScale(1.5f);
         M->DesktopViewport()->SetMaximumScale(2.0f);
         M->DesktopViewport()->SetUserScalable(false);
         M->SetBrowserOptions({});
       },
       {"initial-scale=1.5, maximum-scale=2.0, user-scalable=no\">"},
       {"overflow-y"}},
  };
  // Module is reassigned for every case, so a null Setup means module defaults. ASSERT_NE ends the
  // whole test, not just the current case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Module = c.Setup;
    Opened o = Open(c.Target, c.H);
    ASSERT_NE(o.Session, nullptr);
    for (const String& p : c.Present)
      EXPECT_NE(o.Answer.body.find(p), String::npos) << p << "\n" << o.Answer.body;
    for (const String& a : c.Absent)
      EXPECT_EQ(o.Answer.body.find(a), String::npos) << a << "\n" << o.Answer.body;
    // Every variant's launch script must also pass the syntax check.
    EXPECT_EQ(zoltest::NodeSyntaxErrors({{c.Name, launchScript(o.Answer.body)}}), "");
  }
}

TEST_F(StartPageTest, WithoutAMainModuleThePagesTakeTheirDefaults) {
  struct Case {
    const char* Name;
    const char* Target;
    String Viewport;
    String Unload;
  };
  const Case cases[] = {
      {"desktop", "/", "initial-scale=1.0, maximum-scale=10.0, user-scalable=yes\">",
       "try{x();}catch(e){throw e;alert(e.message)}}});\r\nwindow.onunload=function(){_cunld_()};\r\n</script>"},
      {"mobile", "/m", "initial-scale=1.0, maximum-scale=1.0, user-scalable=no\">",
       "x();}catch(e){alert(e.message)}}});\r\n</script>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // This setup would change the viewport and the unload handling, but JSStartUp below runs with
    // the module detached. The page therefore shows the defaults: user-scalable=yes on desktop and
    // the desktop onunload handler, while the mobile page gets no unload handler at all.
    Module = [](TTestHomeMainModule* M) {
      M->DesktopViewport()->SetUserScalable(false);
      M->SetTerminateOnBrowserClose(false);
    };
    Opened o = Open(c.Target);
    ASSERT_NE(o.Session, nullptr);
    String page;
    // The main module is detached and restored within one thread scope, so the session is left as
    // it was. "x();" is the script JSStartUp wraps; it appears inside the try block of the
    // expected fragments.
    o.Session->RunInThreadScope([&] {
      TZolGUIMainModule* module = o.Session->ZolMainModule();
      o.Session->SetZolMainModule(nullptr);
      page = o.Session->JSStartUp("x();");
      o.Session->SetZolMainModule(module);
    });
    EXPECT_NE(page.find(c.Viewport), String::npos) << page;
    EXPECT_NE(page.find(c.Unload), String::npos) << page;
  }
}

// foLocalCache copies the icon into a folder named after the session under the global cache, and
// the URL gains "<id>/". Without foVisible, the page has no link, yet the session still reports
// the URL and the copy is still made.
TEST_F(StartPageTest, FaviconFromTheGlobalOrTheSessionCache) {
  struct Case {
    const char* Name;
    TZolFaviconOptions Options;
    bool Local;
    bool Link;
  };
  const Case cases[] = {
      {"visible, global cache", {foVisible}, false, true},
      {"visible, session cache", {foVisible, foLocalCache}, true, true},
      {"session cache, not shown", {foLocalCache}, true, false},
  };
  // Written once before the loop; the content "icon" lets the session copy be compared byte for
  // byte.
  writeFile(Env.Server->GetGlobalCachePath() + "favicon.ico", "icon");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Env.Server->SetFaviconOptions(c.Options);
    Opened o = Open("/");
    ASSERT_NE(o.Session, nullptr);
    // For a local case with id "abc", the URL is the global cache URL followed by
    // "abc/favicon.ico"; otherwise it is the cache URL followed by "favicon.ico".
    const String url = Env.Server->GetGlobalCacheURL() + (c.Local ? o.Id + "/" : String()) + "favicon.ico";
    EXPECT_EQ(o.Session->AppMainIconUrl(), url);
    const String link = "<link REL=\"SHORTCUT ICON\" HREF=\"" + url + "\">\r\n";
    EXPECT_EQ(o.Answer.body.find(link) != String::npos, c.Link);
    if (c.Local) {
      EXPECT_EQ(testsupport::ReadFile(Env.Server->GetGlobalCachePath() + o.Id + "/favicon.ico"), "icon");
    }
  }
}

TEST_F(StartPageTest, AddLibWritesEachEntryAsItsTag) {
  struct Case {
    const char* Name;
    String Entry;
    String Folder;
    bool Async;
    bool Defer;
    String Tag; // without the line break; empty: nothing
  };
  const String x = "/" + kExt;
  const Case cases[] = {
      {"empty entry", "", "/f/", false, false, ""},
      {"script gets folder and .js", "lib/a", "/f/", false, false, "<script src=\"/f/lib/a.js\"></script>"},
      {"script keeps its .js", "a.js", "/f/", false, false, "<script src=\"/f/a.js\"></script>"},
      {"style sheet gets .css", "@a", "/f/", false, false, "<link rel=stylesheet href=\"/f/a.css\" />"},
      {"async and defer", "a", "/f/", true, true, "<script src=\"/f/a.js\" async defer></script>"},
      {"full URL keeps its place", "HTTPS://cdn.example/a", "/f/", false, false,
       "<script src=\"HTTPS://cdn.example/a.js\"></script>"},
      {"custom file below the script path", "*/lib/a.js", "/f/", false, false,
       "<script src=\"/app/lib/a.js\"></script>"},
      {"custom style sheet", "@*/lib/x.css", "/f/", false, false, "<link rel=stylesheet href=\"/app/lib/x.css\" />"},
      {"custom file used as it is", "*lib/a.js*", "/f/", false, false, "<script src=\"lib/a.js\"></script>"},
      {"custom star alone", "*", "/f/", false, false, ""},
      {"HTML snippet", "*<b>hi</b>", "/f/", false, false, "<b>hi</b>"},
      {"no rtl", "@a{!rtl!}", "/f/", false, false, "<link rel=stylesheet href=\"/f/a.css\" />"},
      {"theme with its file", "@" + x + "t/{!theme!}.css", "", false, false,
       "<link rel=stylesheet href=\"" + x + "t/gray.css\" />"},
      {"theme without its file", "@" + x + "u/{!theme!}.css", "", false, false,
       "<link rel=stylesheet href=\"" + x + "u/classic.css\" />"},
  };
  // gray.css exists under build/t but not under build/u, which drives the two {!theme!} cases.
  writeFile(Env.Server->ExtFullPath() + "build/t/gray.css");
  Module = [](TTestHomeMainModule* M) { M->SetTheme("gray"); };
  Opened o = Open("/");
  ASSERT_NE(o.Session, nullptr);
  TZolGUISession* s = o.Session;
  s->SetScriptPath("/app/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // SetLibrary(String()) empties the accumulated tags before each AddLib, so Libraries() holds
    // only this case's tag followed by a line break, or nothing.
    s->RunInThreadScope([&] {
      s->SetLibrary(String());
      s->AddLib(c.Entry, c.Folder, c.Async, c.Defer);
    });
    EXPECT_EQ(s->Libraries(), c.Tag.empty() ? String() : c.Tag + "\r\n");
  }
}

// PrepareFile trims spaces, turns backslashes into slashes, and drops lines without a dot. ".css",
// in any case, gets the "@" prefix. A relative path gains "/" and then "*", an absolute path or
// URL gets "*" only, and a quoted entry loses its quotes and gains a trailing "*". A line starting
// with "<" becomes "*" followed by the line.
TEST(StartPagePrepareFile, LinesBecomeCustomEntries) {
  struct Case {
    const char* Line;
    const char* Entry;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"nodot", ""},
      {"lib\\x.css", "@*/lib/x.css"},
      {" lib/x.CSS ", "@*/lib/x.CSS"},
      {"/abs/y.js", "*/abs/y.js"},
      {"http://cdn.example/y.js", "*http://cdn.example/y.js"},
      {"\"https://cdn.example/y.css\"", "@*https://cdn.example/y.css*"},
      {"\"a\\b.js\"", "*/a/b.js*"},
      {"<script>var a=1;</script>", "*<script>var a=1;</script>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(TZolGUISession::PrepareFile(c.Line), c.Entry);
  }
}

// Name prefixes: "#" is a script loaded through Ext.Loader.loadScript with ".js" added, "@" is a
// require, "@@" is a syncRequire, and "Name=path" is a loader path. The options pick the folder
// and the platform. Dependencies is the head script block; ScriptLoader is the loadScript calls.
TEST_F(StartPageTest, DependenciesBecomeTheLoaderSetUp) {
  struct Entry {
    String Name;
    TZolLibraryFileOptions Options;
  };
  struct Case {
    const char* Name;
    bool Mobile;
    std::vector<Entry> Entries;
    String Dependencies;
    String Loader;
  };
  const String zol = "/zol-" + FrameWorkversion + "/";
  const String zolm = "/m/zolm-" + FrameWorkversion + "/";
  // The opening and closing markers use "\n\r" exactly as the generated block writes them.
  const String open = "<script type=\"text/javascript\">\n\r";
  const String close = "Ext.Loader.setConfig({disableCaching:true})\n\r</script>\n\r";
  // Options for desktop entries served from the zol folder.
  const TZolLibraryFileOptions desk{zpoFolderZol, zpoPlatformDesktop};
  const Case cases[] = {
      {"none", false, {}, "", ""},
      {"script through the loader", false, {{"#my/ext", desk}}, "",
       "Ext.Loader.loadScript(\"" + zol + "my/ext.js\");"},
      {"requires and a path",
       false,
       {{"@A.b", desk}, {"@@C.d", desk}, {"Ns=/src/ns", desk}, {"@E.f", desk}},
       open + "Ext.Loader.setConfig({disableCaching:false,enabled:true,paths:{\"Ns\":\"" + zol +
           "src/ns\"}});Ext.require([\"A.b\",\"E.f\"]);Ext.syncRequire([\"C.d\"]);" + close,
       ""},
      {"another platform's entries are left out", false,
       {{"@A.b", {zpoFolderZol, zpoPlatformMobile}}, {"#x", {zpoFolderZolMobile, zpoPlatformMobile}}}, "", ""},
      {"both platforms", true, {{"@A.b", {zpoPlatformBoth}}}, open + "Ext.require([\"A.b\"]);" + close, ""},
      {"mobile folder", true, {{"#t", {zpoFolderZolMobile, zpoPlatformMobile}}}, "",
       "Ext.Loader.loadScript(\"" + zolm + "t.js\");"},
      {"no folder: scripts and paths go, requires stay", false,
       {{"#x", {zpoPlatformDesktop}}, {"N=p", {zpoPlatformDesktop}}, {"@A", {zpoPlatformDesktop}}},
       open + "Ext.require([\"A\"]);" + close, ""},
      {"names written as strings", false, {{"@a\"b", desk}},
       open + "Ext.require([" + StrToJS("a\"b") + "]);" + close, ""},
  };
  // The two sessions are opened once and reused by every case; each case clears the list before
  // adding.
  Opened desktop = Open("/");
  Opened mobile = Open("/m");
  ASSERT_NE(desktop.Session, nullptr);
  ASSERT_NE(mobile.Session, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TZolGUISession* s = c.Mobile ? mobile.Session : desktop.Session;
    s->RunInThreadScope([&] {
      s->JSDependencyList()->Clear();
      for (const Entry& e : c.Entries)
        s->JSDependencyList()->Add(e.Name, uint32_t(e.Options.Bits()), false);
      // The case "another platform's entries are left out" expects empty strings right after a
      // case that produced output, which shows AddFiles replaces both strings instead of
      // appending.
      s->AddFiles();
    });
    EXPECT_EQ(s->Dependencies(), c.Dependencies);
    EXPECT_EQ(s->ScriptLoader(), c.Loader);
  }
  // The loader script stands first in the page's script; the dependencies in its head.
  desktop.Session->RunInThreadScope([&] {
    desktop.Session->JSDependencyList()->Clear();
    desktop.Session->JSDependencyList()->Add("#my/ext", uint32_t(desk.Bits()), false);
    desktop.Session->JSDependencyList()->Add("@A.b", uint32_t(desk.Bits()), false);
    desktop.Session->AddFiles();
    // The loader line must come right after the launch script opener, before Ext.application,
    // while the require block stays in the head.
    const String page = desktop.Session->JSStartUp("");
    EXPECT_NE(page.find("</head>\r\n<script>\r\nExt.Loader.loadScript(\"" + zol + "my/ext.js\");\r\nExt.application("),
              String::npos);
    EXPECT_NE(page.find("<script type=\"text/javascript\">\n\rExt.require([\"A.b\"]);"), String::npos);
  });
}

// A callback carries a query after the session key. "__EXCB__=1" answers with a self-submitting
// form that posts back to HandleEvent with the rest of the query, HTML-escaped. "--EXECURL--"
// carries a Base64 URL; a path below the session base becomes the form's action with _S_ID added.
// Scheme URLs, "//" hosts, ".." climbing above the base and backslashes get status 400 and no
// form.
TEST_F(StartPageTest, CallbackPagesTakeOnlyPathsBelowTheSession) {
  struct Case {
    const char* Name;
    String Query; // after the session key
    int Status;
    String Action; // the form's action, as written; empty: no page
  };
  // Builds a query item without "=", the Base64 form of Url following the marker.
  const auto execUrl = [](const String& Url) { return "--EXECURL--" + plat::EncodeBase64(Url); };
  Opened o = Open("/");
  ASSERT_NE(o.Session, nullptr);
  // With the trailing slash, "done" and "/done" both resolve below the base: "/done?x=1" becomes
  // base + "done?x=1&amp;_S_ID=<id>&amp;".
  const String base = AddTrailingChar(o.Session->GetURL(), '/');
  const Case cases[] = {
      {"event callback keeps the query without its mark", "&a=1&__EXCB__=1&b=2", 200,
       base + "HandleEvent?_S_ID=" + o.Id + "&amp;a=1&amp;b=2"},
      {"quotes and brackets in the query are escaped", "&q=%22%3E%3Cx%3E&__EXCB__=1&r=\"><script>", 200,
       base + "HandleEvent?_S_ID=" + o.Id + "&amp;q=%22%3E%3Cx%3E&amp;r=&quot;&gt;&lt;script&gt;"},
      {"path below the base", "&" + execUrl("/done?x=1"), 200,
       base + "done?x=1&amp;_S_ID=" + o.Id + "&amp;"},
      {"path with a quote in its query", "&" + execUrl("done?x=\"><b>"), 200,
       base + "done?x=&quot;&gt;&lt;b&gt;&amp;_S_ID=" + o.Id + "&amp;"},
      {"scheme", "&" + execUrl("https://evil.example/x"), 400, ""},
      {"javascript scheme", "&" + execUrl("javascript:alert(1)"), 400, ""},
      {"other host", "&" + execUrl("//evil.example/x"), 400, ""},
      {"way up", "&" + execUrl("/a/../../x"), 400, ""},
      {"backslash", "&" + execUrl("/\\evil.example"), 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    routetest::Answer a = Get("/HandleEvent?_S_ID=" + o.Id + c.Query);
    EXPECT_EQ(a.status, c.Status);
    if (c.Action.empty()) {
      EXPECT_EQ(a.body.find("<form"), String::npos) << a.body;
      continue;
    }
    // The form posts into the "FRM_<id>" frame that the start page's launch script creates, then
    // closes its own window.
    EXPECT_EQ(a.body, "<html><form id=\"private\" method=\"POST\" action=\"" + c.Action + "\" target=\"FRM_" + o.Id +
                          "\"><script>document.getElementById(\"private\").submit();window.close();</script>"
                          "</form></html>");
    // After a callback page, the session reports IsHTML.
    EXPECT_TRUE(o.Session->IsHTML());
  }
  // The session goes on: its next page is the start page again.
  EXPECT_TRUE(Get("/?_S_ID=" + o.Id).body.starts_with("<!DOCTYPE html>"));
}

// "" and "default" give classic on desktop and triton on mobile. "gray.big" splits into the theme
// gray and the extension ".big", and an extension containing "/" is dropped.
TEST_F(StartPageTest, SessionThemeAndItsSizes) {
  struct Case {
    const char* Name;
    const char* Target;
    const char* Theme;
    String Active;
    String Extension;
  };
  const Case cases[] = {
      {"desktop default", "/", "", "classic", ""},
      {"desktop named default", "/", "default", "classic", ""},
      {"desktop with extension", "/", "gray.big", "gray", ".big"},
      {"extension that is no plain name", "/", "gray.a/b", "gray", ""},
      {"mobile default", "/m", "", "triton", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const String theme = c.Theme;
    const bool mobile = String(c.Target) == "/m";
    // Captures theme and mobile by reference; this works because Open runs within the same
    // iteration, while both locals still exist.
    Module = [&](TTestHomeMainModule* M) {
      if (mobile)
        M->SetTouchTheme(theme);
      else
        M->SetTheme(theme);
    };
    Opened o = Open(c.Target);
    ASSERT_NE(o.Session, nullptr);
    o.Session->RunInThreadScope([&] {
      EXPECT_EQ(o.Session->GetActiveTheme(), c.Active);
      EXPECT_EQ(o.Session->CustomThemeExtension(), c.Extension);
      // The session's own copy: the layout sizes answer from it.
      TZolThemeProps* props = o.Session->GetCurrentTheme();
      // A second call returns the same pointer, so the session keeps one copy rather than making a
      // new one on each call.
      EXPECT_EQ(o.Session->GetCurrentTheme(), props);
      // Writing into the copy changes what ThemeMenuBandHeight and ThemeDefaultEditHeight return:
      // 31 and 29 here.
      props->MenuBandHeight = 31;
      props->DefaultEditHeight = 29;
      EXPECT_EQ(o.Session->ThemeMenuBandHeight(), 31);
      EXPECT_EQ(o.Session->ThemeDefaultEditHeight(), 29);
      // The theme manager's props are a different object from the session's copy.
      EXPECT_NE(Env.Server->ThemeManager()->GetThemeProps(String(), false), props);
    });
  }
}

} // namespace
