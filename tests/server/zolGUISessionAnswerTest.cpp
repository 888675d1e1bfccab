#include "server/zolGUIApplication.h"
#include "server/zolGUImApplication.h"

#include "bridge/BridgeTestSupport.h"
#include "server/BodyTestSupport.h"
#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/SessionTestSupport.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUICookie.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIUtils.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIServerStats.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zol;
using sessiontest::ServerWithManager;
using testsupport::ScopedManualClock;

// A desktop session that records the callbacks it is handed.
class TCallbackSession : public TZolGUISession {
  PLAT_CLASS(TCallbackSession, TZolGUISession)
public:
  void ProcessCallBack(const String& URL) override { Callbacks.push_back(URL); }
  std::vector<String> Callbacks;
};
PLAT_IMPLEMENT_CLASS(TCallbackSession, TZolGUISession)

// The main module's OnHandleRequest, as a test writes it.
class THandleRequestHook : public plat::TObject {
  PLAT_CLASS(THandleRequestHook, plat::TObject)
public:
  void Create() {}
  void Handle(TZolGUISession*, bool& Handled) { Body(Handled); }
  std::function<void(bool&)> Body;
};
PLAT_IMPLEMENT_CLASS(THandleRequestHook, plat::TObject)

// What the server answered, as the browser and the statistics see it.
struct Reply {
  int Status = 0;
  String Body; // decoded when the answer was compressed
  String Encoding;
  int64_t WireBytes = 0; // the bytes that left, as counted
  String SessionHeader;
  String CacheControl;
  String Pragma;
  bool NoCacheDates = false; // expired a year ago, modified now
  std::vector<String> Cookies;
};

// Sessions opened by a first page of the test application, with a registered proxy "Known"
// whose events run OnEvent; requests go through the router with in-memory requests.
class SessionAnswerTest : public ::testing::Test {
protected:
  void SetUp() override {
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    initializeZolGUImApplication();
    SetDesktopSessionClass(TCallbackSession::StaticClass());
    sessionapp::UseTestApplication(Env.Server);
  }
  void TearDown() override {
    sessionapp::TTestHomeMainModule::Setup = nullptr;
    SetDesktopSessionClass(TZolGUISession::StaticClass());
    ClearThreadVars();
  }

  // With Secret, the session's secret cookie goes along as its browser sends it.
  Reply Send(const String& Target, const String& Address,
             std::vector<std::pair<std::string, std::string>> Headers = {}, bool Secret = true) {
    plat::TAutoFree<plat::TIdHTTPRequestInfo> req(plat::NewObject<plat::TIdHTTPRequestInfo>());
    plat::TAutoFree<plat::TIdHTTPResponseInfo> resp(plat::NewObject<plat::TIdHTTPResponseInfo>());
    const auto sent = Secret ? routetest::WithSecret(Env.Server, Target, Headers) : Headers;
    plat::THeaderFields headers(sent.begin(), sent.end());
    req->Build("GET", Target, "HTTP/1.1", headers, "");
    req->SetRemoteIP(Address);
    const int64_t before = Env.Server->ServerStats()->BytesSent();
    Env.Server->WebServer()->CommandGet(nullptr, req.get(), resp.get());
    Reply r;
    r.Status = resp->ResponseNo();
    r.Encoding = resp->ContentEncoding();
    r.Body = resp->ContentStream()
                 ? servertest::Decoded(servertest::StreamBytes(resp->ContentStream()), r.Encoding)
                 : resp->ContentText();
    r.WireBytes = Env.Server->ServerStats()->BytesSent() - before;
    r.SessionHeader = resp->CustomHeaders()->Values("session_id");
    r.CacheControl = resp->CacheControl();
    r.Pragma = resp->Pragma();
    const plat::TDateTime now = plat::Now();
    r.NoCacheDates =
        resp->Expires() < now - 364 && resp->Expires() > now - 366 && resp->LastModified() > now - 1;
    for (int i = 0; i < resp->Cookies()->Count(); ++i)
      r.Cookies.push_back(resp->Cookies()->Items(i)->CookieName + "=" + resp->Cookies()->Items(i)->Value);
    return r;
  }

  struct Opened {
    TZolGUISession* Session = nullptr;
    String Address;
    sessiontest::TestProxy* Known = nullptr;
    std::function<void(const String&)> OnEvent;
  };

  // A new session after its first page (desktop, or mobile under "/m").
  Opened& Open(bool Mobile = false, std::vector<std::pair<std::string, std::string>> Headers = {}) {
    std::set<std::string> before;
    for (ManagedSession* s : Env.Listed())
      before.insert(s->SessionId());
    auto& o = FOpened.emplace_back(std::make_unique<Opened>());
    o->Address = "10.0.3." + std::to_string(FOpened.size());
    FirstPage = Send(Mobile ? "/m" : "/", o->Address, std::move(Headers));
    for (ManagedSession* s : Env.Listed())
      if (!before.count(s->SessionId()))
        o->Session = static_cast<TZolGUISession*>(s);
    if (!o->Session)
      return *o;
    Opened* self = o.get();
    o->Session->RunInThreadScope([&] {
      o->Known = sessiontest::TestProxy::New();
      o->Known->OnEvent = [self](const String& Event) {
        if (self->OnEvent)
          self->OnEvent(Event);
      };
      o->Session->AddToGarbage("Known", o->Known);
    });
    return *o;
  }

  // An Ajax request of the session.
  Reply Ajax(const Opened& O, const String& Query,
             std::vector<std::pair<std::string, std::string>> Headers = {}) {
    Headers.emplace_back("X-Requested-With", "XMLHttpRequest");
    return Send(testsupport::EventTarget(O.Session->SessionId(), Query), O.Address, Headers);
  }

  ScopedManualClock Clock;
  ServerWithManager Env;
  Reply FirstPage;

private:
  std::vector<std::unique_ptr<Opened>> FOpened;
};

String alertOf(const String& Statements, const String& Text) {
  return "try{" + Statements + "}finally{alert(" + StrToJS(Text) + ");}";
}

// ---------------------------------------------------------------------------------------------

TEST(SessionAnswerCleanUp, CommentsGoButAnUnclosedOneAndTheMarksGo) {
  struct Case {
    const char* Name;
    String In;
    String Out;
  };
  const Case cases[] = {
      {"closed comment", "a/*x*/b", "ab"},
      {"two comments", "/*var*/ a=1;/*O1*/b();", " a=1;b();"},
      {"comment holding an opener", "a/* x /* y */b", "ab"},
      {"unclosed comment kept with what follows", "a/*x;b()", "a/*x;b()"},
      {"closed then unclosed", "a/*x*/b/*c", "ab/*c"},
      {"closer without opener stays", "a*/b", "a*/b"},
      {"marks 3 and 4 go, 5 stays", "\3a\4b\4c\5", "abc\5"},
      {"mark inside a comment goes with it", "a/*\4O1\4*/b", "ab"},
      {"empty", "", ""},
  };
  zoltest::TTestSession* session =
      zol::NewExt<zoltest::TTestSession>(&zol::TIdExtSession::CreateInitialized, nullptr, "S1", "127.0.0.1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(session->FinalCleanUp(c.In), c.Out);
    EXPECT_EQ(zoltest::FinalCleanUp(*session, c.In), c.Out);
  }
  session->Free();
}

TEST_F(SessionAnswerTest, AjaxAnswersInTheirForms) {
  struct Case {
    const char* Name;
    const char* Query;
    String Body;
  };
  const String statements = "a();";
  const String notFound = "Event:click, Object: Nope not found in session list. It could be timed out, "
                          "refresh page and try again.";
  const Case cases[] = {
      {"plain", "Obj=Known&Evt=click", statements},
      {"Base64", "Obj=Known&Evt=click&base64=1", "___BASE64___" + plat::EncodeBase64(URIEncode(statements))},
      {"data request", "Obj=Known&Evt=data", statements},
      {"event that fails after its statements", "Obj=Known&Evt=fail", alertOf(statements, "It failed.")},
      {"unknown object", "Obj=Nope&Evt=click", alertOf("", notFound)},
      {"unknown object with Base64", "Obj=Nope&Evt=click&base64=1",
       "___BASE64___" + plat::EncodeBase64(URIEncode(alertOf("", notFound)))},
  };
  Opened& o = Open();
  ASSERT_NE(o.Session, nullptr);
  o.OnEvent = [&](const String& Event) {
    o.Session->AddJS("a()");
    if (Event == "fail")
      throw plat::Exception("It failed");
  };
  std::vector<std::pair<String, String>> scripts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reply r = Ajax(o, c.Query);
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, c.Body);
    String script = r.Body;
    if (plat::StartsStr("___BASE64___", script))
      script = URIDecode(RawByteString{plat::DecodeBase64(script.substr(12))});
    scripts.emplace_back(c.Name, script);
    // Ajax answers carry no page headers.
    EXPECT_EQ(r.SessionHeader, "");
    EXPECT_EQ(r.CacheControl, "");
  }
  // The alert comes after the statements, also when they fail in the browser.
  scripts.emplace_back("failing statements", alertOf("throw new Error('x');", "shown."));
  EXPECT_EQ(zoltest::NodeSyntaxErrors(scripts), "");
}

TEST_F(SessionAnswerTest, PendingStatementsLeadTheNextAjaxAnswerOnly) {
  struct Case {
    const char* Name;
    bool AllowUI;
    const char* Next; // the query after the data request
    String DataBody;
    String NextBody;
    String LeftPending;
  };
  const Case cases[] = {
      {"next click takes them", true, "Obj=Known&Evt=click", "{rows:1}", "ui();a();", ""},
      {"a Base64 answer leaves them", true, "Obj=Known&Evt=click&base64=1", "{rows:1}",
       "___BASE64___" + plat::EncodeBase64(URIEncode("a();")), "ui();"},
      {"a data answer adds to them", true, "Obj=Known&Evt=data", "{rows:1}", "{rows:1}", "ui();ui();"},
      {"not allowed: dropped", false, "Obj=Known&Evt=click", "{rows:1}", "a();", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Env.Server->ExOptions()->SetAllowUIChangeInDataRequest(c.AllowUI);
    Opened& o = Open();
    ASSERT_NE(o.Session, nullptr);
    o.OnEvent = [&](const String& Event) {
      if (Event == "data") {
        o.Session->AddJS("ui()");
        o.Session->JSONDirect("{rows:1}");
      } else {
        o.Session->AddJS("a()");
      }
    };
    EXPECT_EQ(Ajax(o, "Obj=Known&Evt=data").Body, c.DataBody);
    EXPECT_EQ(Ajax(o, c.Next).Body, c.NextBody);
    EXPECT_EQ(o.Session->PendingResponse(), c.LeftPending);
  }
  Env.Server->ExOptions()->SetAllowUIChangeInDataRequest(true);
}

// Once a proxy goes, the page lets go of its object's name with the last statement of the answer:
// whether the proxy came in the same request or an earlier one. An answer that is data leaves
// the name for the next script answer; a proxy that names no page object is not named.
TEST_F(SessionAnswerTest, ThePageForgetsTheNamesOfProxiesThatWentWithTheNextScriptAnswer) {
  struct Case {
    const char* Name;
    bool MadeBefore; // the proxy comes in a click before the one whose event frees it
    const char* Evt; // the event that frees it
    bool PageObject; // a new browser object, not a name for an expression
    bool DataAnswer; // that event answers with data
  };
  const Case cases[] = {
      {"made and freed in one click", false, "click", true, false},
      {"made in a click, freed in the next", true, "click", true, false},
      {"freed in a data request", true, "data", true, true},
      {"an expression's name", false, "click", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Opened& o = Open();
    ASSERT_NE(o.Session, nullptr);
    TExtObject* proxy = nullptr;
    String name;
    const auto make = [&] {
      proxy = c.PageObject ? NewExt<TExtObject>(&TExtObject::JSCreate, String("Object"))
                           : NewExt<TExtObject>(&TExtObject::CreateSingleton, String("Ext.Msg"));
      name = proxy->JSName();
      std::erase(name, IdentDelim);
    };
    o.OnEvent = [&](const String& Event) {
      if (!proxy)
        make();
      if (Event == "make")
        return;
      o.Session->AddJS("a()");
      proxy->Free();
      if (c.DataAnswer)
        o.Session->JSONDirect("{rows:1}");
    };
    if (c.MadeBefore) {
      EXPECT_FALSE(plat::ContainsStr(Ajax(o, "Obj=Known&Evt=make").Body, "zolForget"));
    }
    const String freed = Ajax(o, String("Obj=Known&Evt=") + c.Evt).Body;
    const String forgotten = "zolForget(\"" + name + "\");";
    if (c.DataAnswer) {
      EXPECT_EQ(freed, "{rows:1}");
      o.OnEvent = [&](const String&) { o.Session->AddJS("b()"); };
      EXPECT_TRUE(plat::EndsStr("b();" + forgotten, Ajax(o, "Obj=Known&Evt=click").Body));
    } else if (c.PageObject) {
      EXPECT_TRUE(plat::EndsStr("a();" + forgotten, freed)) << freed;
    } else {
      EXPECT_FALSE(plat::ContainsStr(freed, "zolForget")) << freed;
    }
    // Once told, the page is not told again.
    o.OnEvent = nullptr;
    EXPECT_FALSE(plat::ContainsStr(Ajax(o, "Obj=Known&Evt=click").Body, "zolForget"));
  }
}

TEST_F(SessionAnswerTest, SendResponseReplacesTheAnswer) {
  struct Case {
    const char* Name;
    bool AsIs;
    String Body;
  };
  const Case cases[] = {{"marked", false, "@@@{ok:1}"}, {"as it is", true, "{ok:1}"}};
  Opened& o = Open();
  ASSERT_NE(o.Session, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    o.OnEvent = [&](const String&) {
      o.Session->AddJS("a()");
      o.Session->SendResponse("{ok:1}", c.AsIs);
    };
    EXPECT_EQ(Ajax(o, "Obj=Known&Evt=click").Body, c.Body);
  }
}

TEST_F(SessionAnswerTest, HandleRequestHookVetoesTheEventButTheAnswerIsPreparedAndCached) {
  struct Case {
    const char* Name;
    std::function<void(bool&)> Hook;
    bool Ran;
    String Body;
  };
  const Case cases[] = {
      {"lets it go", [](bool&) {}, true, "p();a();"},
      {"veto", [](bool& Handled) { Handled = false; }, false, "p();"},
      {"fails after a veto",
       [](bool& Handled) {
         Handled = false;
         throw plat::Exception("Hook broke");
       },
       false, "p();" + alertOf("", "Hook broke.")},
  };
  const Case* current = nullptr;
  std::vector<bool> entered;
  plat::TAutoFree<THandleRequestHook> hook(plat::NewObject<THandleRequestHook>());
  hook->Body = [&](bool& Handled) {
    entered.push_back(Handled);
    if (current)
      current->Hook(Handled);
  };
  sessionapp::TTestHomeMainModule::Setup = [&](sessionapp::TTestHomeMainModule* M) {
    M->OnHandleRequest = TZolHandleRequestEvent(hook.get(), &THandleRequestHook::Handle);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Opened& o = Open();
    ASSERT_NE(o.Session, nullptr);
    bool ran = false;
    o.OnEvent = [&](const String& Event) {
      if (Event == "data") {
        // Statements kept for the next Ajax answer show that the answer was prepared.
        o.Session->AddJS("p()");
        o.Session->JSONDirect(String());
        return;
      }
      ran = true;
      o.Session->AddJS("a()");
    };
    Ajax(o, "Obj=Known&Evt=data");
    ASSERT_EQ(o.Session->PendingResponse(), "p();");
    entered.clear();
    current = &c;
    // Each case has a session of its own: its first number is 0.
    Reply r = Ajax(o, "Obj=Known&Evt=click&_seq_=0");
    current = nullptr;
    EXPECT_EQ(entered, std::vector<bool>{true});
    EXPECT_EQ(ran, c.Ran);
    EXPECT_EQ(r.Body, c.Body);
    EXPECT_EQ(o.Session->GetRequest(0), c.Body);
  }
}

TEST_F(SessionAnswerTest, CallbackRoadsReachProcessCallBackAndSkipTheEvent) {
  const String url = "/callback?code=a b";
  const String encoded = plat::EncodeBase64(url);
  struct Case {
    const char* Name;
    String Query; // after the session id
    String Callback;
  };
  const Case cases[] = {
      {"encoded URL alone", "&--EXECURL--" + encoded, url + "&_S_ID=#&"},
      {"encoded URL with text after it", "&--EXECURL--" + encoded + "&x=1&y=2", url + "&_S_ID=#&&x=1&y=2"},
      {"external callback flag", "&Obj=Known&Evt=click&__EXCB__=1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Opened& o = Open();
    ASSERT_NE(o.Session, nullptr);
    bool ran = false;
    o.OnEvent = [&](const String&) { ran = true; };
    const String id = o.Session->SessionId();
    Reply r = Send("/HandleEvent?_S_ID=" + id + c.Query, o.Address);
    EXPECT_EQ(r.Status, 200);
    EXPECT_FALSE(ran);
    String expected = c.Callback;
    if (size_t hash = expected.find('#'); hash != String::npos)
      expected.replace(hash, 1, id);
    auto* recorder = dynamic_cast<TCallbackSession*>(o.Session);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->Callbacks, std::vector<String>{expected});
  }
}

TEST_F(SessionAnswerTest, EndingAnswersClearTheSessionCookieAndTheSessionGoesTwoSecondsLater) {
  enum class End { Playback, Terminate, Restart };
  struct Case {
    const char* Name;
    End How;
    bool OnePerPC;
  };
  const Case cases[] = {
      {"playback end", End::Playback, false}, {"playback end, one per PC", End::Playback, true},
      {"terminate", End::Terminate, false},   {"terminate, one per PC", End::Terminate, true},
      {"restart", End::Restart, false},       {"restart, one per PC", End::Restart, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Env.Server->ServerLimits()->SetSessionRestrict(c.OnePerPC ? srOnePerPC : srNone);
    Opened& o = Open();
    ASSERT_NE(o.Session, nullptr);
    TZolGUISession* s = o.Session;
    s->SetHost("myhost:8077");
    s->TerminateTemplate()->SetText("<p>[###message###]</p><a href=\"[###url###]\">again</a>");
    o.OnEvent = [&](const String&) {
      if (c.How == End::Terminate)
        s->Terminate("Bye");
      else if (c.How == End::Restart)
        s->ZolGUIApplication()->Restart();
    };
    Reply r = Ajax(o, String("Obj=Known&Evt=click") + (c.How == End::Playback ? "&X_PLAYBACK_TERM=1" : ""));

    String cookieScript;
    if (c.OnePerPC) {
      plat::TAutoFree<TZolGUICookies> jar(plat::NewObject<TZolGUICookies>());
      jar->SetIsAjax(true);
      jar->SetCookie("ZOL_GUI_SESSION_ID", "", 0, false, false, "/");
      cookieScript = jar->AjaxText(true);
      EXPECT_NE(cookieScript, "");
    }
    const String url = "http://myhost:8077/";
    const String expected = c.How == End::Restart
                                ? zolRestart(cookieScript, url)
                                : zolTerminateMsg(c.How == End::Terminate ? "Bye" : s->TerminateMessage(),
                                                  url, cookieScript, s->TerminateTemplate(), true);
    EXPECT_EQ(r.Body, expected);
    EXPECT_TRUE(s->GetTerminated());
    EXPECT_EQ(zoltest::NodeSyntaxErrors({{c.Name, r.Body}}), "");

    // Stale two seconds later, whatever its time-out.
    EXPECT_TRUE(s->Frozen());
    EXPECT_EQ(s->SessionTimeout() - s->IdleTime(), 2000);
    Clock.Clock.Advance(1999);
    EXPECT_FALSE(s->IsStale());
  }
  Env.Server->ServerLimits()->SetSessionRestrict(srNone);
}

// A request refused for its cookie runs nothing in the session and does not count as its use: an id
// alone keeps no abandoned session alive.
TEST_F(SessionAnswerTest, ARequestRefusedForItsCookieLeavesTheLastAccessAlone) {
  Opened& o = Open();
  Opened& other = Open();
  ASSERT_NE(o.Session, nullptr);
  ASSERT_NE(other.Session, nullptr);
  TZolGUISession* s = o.Session;
  int events = 0;
  o.OnEvent = [&](const String&) { ++events; };
  const String target = testsupport::EventTarget(s->SessionId(), testsupport::EventQuery("Known", "click"));
  const struct {
    const char* Label;
    std::string Cookie;
  } rows[] = {
      {"no cookie", ""},
      {"wrong secret", s->SecretCookieName() + "=" + std::string(32, 'x')},
      {"another session's cookie",
       routetest::SecretCookieFor(Env.Server, "?_S_ID=" + other.Session->SessionId())},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Label);
    Clock.Clock.Advance(1000);
    const int64_t idle = s->IdleTime();
    ASSERT_GE(idle, 1000);
    std::vector<std::pair<std::string, std::string>> headers{{"X-Requested-With", "XMLHttpRequest"}};
    if (!row.Cookie.empty())
      headers.emplace_back("Cookie", row.Cookie);
    const Reply r = Send(target, o.Address, headers, false);
    EXPECT_NE(r.Body.find("Invalid session"), String::npos) << r.Body;
    EXPECT_EQ(s->IdleTime(), idle);
    EXPECT_EQ(s->BusyCount(), 0);
  }
  EXPECT_EQ(events, 0);
  // The browser with the cookie uses the session now.
  Ajax(o, "Obj=Known&Evt=click");
  EXPECT_EQ(events, 1);
  EXPECT_EQ(s->IdleTime(), 0);
}

TEST_F(SessionAnswerTest, HostileReferersNeverReachScriptUnescaped) {
  struct Case {
    const char* Name;
    String Referer;
    bool Kept;
  };
  const Case cases[] = {
      {"own origin", "http://myhost:8077/app/", true},
      {"own origin, host in capitals", "http://MYHOST:8077/app/", true},
      {"own origin with quotes and a tag", "http://myhost:8077/a\"b'c</script><b>", true},
      {"other host", "http://evil.example:8077/", false},
      {"other port", "http://myhost:9000/", false},
      {"default port is not ours", "http://myhost/", false},
      {"other scheme", "https://myhost:8077/", false},
      {"script URL", "javascript:alert(1)//http://myhost:8077/", false},
      {"user information", "http://myhost:8077@evil.example/", false},
      {"user information before our host", "http://evil@myhost:8077/", false},
      {"relative", "/app/", false},
      {"empty", "", false},
      {"quotes breaking out", "\"';alert(1);//", false},
  };
  Opened& o = Open();
  ASSERT_NE(o.Session, nullptr);
  TZolGUISession* s = o.Session;
  s->SetHost("myhost:8077");
  const String own = s->GetURL();
  EXPECT_EQ(own, "http://myhost:8077/");
  std::vector<std::pair<String, String>> scripts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const String url = s->SafeReferer(c.Referer);
    EXPECT_EQ(url, c.Kept ? c.Referer : own);
    s->SetReferer(url);
    plat::TAutoFree<plat::TStringList> page(plat::NewObject<plat::TStringList>());
    page->SetText("<a href=\"[###url###]\">[###message###]</a>");
    // The termination page: the URL is HTML text inside a JavaScript string.
    const String terminate = zolTerminateMsg("Bye", htmlEscape(url), "", page.get(), true);
    EXPECT_EQ(terminate.find("\"b'c"), String::npos);
    EXPECT_EQ(terminate.find("</script>"), String::npos);
    scripts.emplace_back(String(c.Name) + " terminate", terminate);
    const String restart = zolRestart("", url);
    EXPECT_NE(restart.find(StrToJS(url)), String::npos);
    scripts.emplace_back(String(c.Name) + " restart", restart);
  }
  EXPECT_EQ(zoltest::NodeSyntaxErrors(scripts), "");

  // And so through a request: the kept URL leaves only escaped.
  s->SetReferer(s->SafeReferer("http://myhost:8077/a\"b'c</script><b>"));
  s->TerminateTemplate()->SetText("<a href=\"[###url###]\">x</a>");
  o.OnEvent = [&](const String&) { s->Terminate("Bye"); };
  Reply r = Ajax(o, "Obj=Known&Evt=click");
  EXPECT_EQ(r.Body, zolTerminateMsg("Bye", htmlEscape(s->UrlReferer()), "", s->TerminateTemplate(), true));
  EXPECT_EQ(r.Body.find("a\"b"), String::npos);
  EXPECT_EQ(r.Body.find("</script>"), String::npos);
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"terminated by request", r.Body}}), "");
}

TEST_F(SessionAnswerTest, PageRequestsGetTheStartUpSettingsInOrderAndNoCacheHeaders) {
  struct Case {
    const char* Name;
    bool Mobile;
    std::function<void()> Settings;
    std::function<void(sessionapp::TTestHomeMainModule*)> Module;
    String Script; // "#" stands for the session id, "@" for the recovery lines
  };
  const String ver = "zolVars._extVer=\"" + ZolExtJSVersion.substr(0, 5) + "\";";
  const String desktopHead = ver + "_S_ID=\"_S_ID=#\";Ext.appUri=\"/HandleEvent\";";
  const String mobileHead = "_S_ID=\"_S_ID=#\";Ext.appUri=\"/m/HandleEvent\";";
  const String recovery = "zolSyncObj.errShow=true;zolSyncObj.errText=\"Connection Error\";"
                          "zolSyncObj.errRetryText=\"Retrying...\";zolSyncObj.errTextColor=\"" +
                          zolColor2Web(11162880) + "\";zolSyncObj.errAfterRetry=1;";
  TZolGUIServerModule* srv = Env.Server;
  TZolConnectionFailureRecovery* rec = srv->ConnectionFailureRecovery();
  auto none = [] {};
  auto noModule = [](sessionapp::TTestHomeMainModule*) {};
  const Case cases[] = {
      {"desktop defaults", false, none, noModule, desktopHead + recovery},
      {"Ajax time-out", false, [&] { srv->SetAjaxTimeout(45000); }, noModule,
       desktopHead + "Ext.Ajax.setTimeout(45000);" + recovery},
      {"synchronous requests", false, [&] { srv->SetAsyncRequest(false); }, noModule,
       desktopHead + "zolVars._zolAsync=false;" + recovery},
      {"mask scrollable", false, none,
       [](sessionapp::TTestHomeMainModule* M) { M->DesktopViewport()->SetMaskScrollable(true); },
       desktopHead + "zolVars._maskScrollable=true;" + recovery},
      {"detailed recovery log", false, [&] { rec->SetDetailedLog(true); }, noModule,
       desktopHead + "zolSyncObj.fModeAdvLog=true;" + recovery},
      {"recovery settings", false,
       [&] {
         rec->SetShowMessage(false);
         rec->SetErrorMessage("Lost \"link\"");
         rec->SetRetryMessage("Again");
         rec->SetTextColor(255);
         rec->SetShowMaskAfterErrorCount(3);
       },
       noModule,
       desktopHead + "zolSyncObj.errShow=false;zolSyncObj.errText=" + StrToJS("Lost \"link\"") +
           ";zolSyncObj.errRetryText=\"Again\";zolSyncObj.errTextColor=" + StrToJS(zolColor2Web(255)) +
           ";zolSyncObj.errAfterRetry=3;"},
      {"no recovery", false, [&] { rec->SetEnabled(false); }, noModule,
       desktopHead + "zolSyncObj.fMode=false;"},
      {"mobile defaults", true, none, noModule, mobileHead + recovery + "zolSyncObj.isTouch=true;"},
      {"mobile big theme on a desktop", true, none,
       [](sessionapp::TTestHomeMainModule* M) { M->ModernToolkitModes()->SetDesktop(mtBig); },
       mobileHead + "zolVars.fModernToolkitBig=true;" + recovery + "zolSyncObj.isTouch=true;"},
      {"mobile big theme for phones only", true, none,
       [](sessionapp::TTestHomeMainModule* M) { M->ModernToolkitModes()->SetPhone(mtBig); },
       mobileHead + recovery + "zolSyncObj.isTouch=true;"},
      {"mobile without recovery", true, [&] { rec->SetEnabled(false); }, noModule,
       mobileHead + "zolSyncObj.fMode=false;zolSyncObj.isTouch=true;"},
  };
  const std::vector<std::pair<std::string, std::string>> desktopAgent = {
      {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/120.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    srv->SetAjaxTimeout(30000);
    srv->SetAsyncRequest(true);
    rec->Assign(
        plat::TAutoFree<TZolConnectionFailureRecovery>(plat::NewObject<TZolConnectionFailureRecovery>())
            .get());
    c.Settings();
    sessionapp::TTestHomeMainModule::Setup = c.Module;
    Opened& o = Open(c.Mobile, desktopAgent);
    ASSERT_NE(o.Session, nullptr);
    String expected = c.Script;
    expected.replace(expected.find('#'), 1, o.Session->SessionId());
    EXPECT_EQ(o.Session->CustomJS(), expected);
    EXPECT_EQ(FirstPage.SessionHeader, o.Session->SessionId());
    EXPECT_EQ(FirstPage.CacheControl, "max-age=0, no-cache, no-store, must-revalidate, proxy-revalidate");
    EXPECT_EQ(FirstPage.Pragma, "no-cache");
    EXPECT_TRUE(FirstPage.NoCacheDates);
    EXPECT_EQ(
        zoltest::NodeSyntaxErrors(
            {{c.Name, "var zolVars={},zolSyncObj={},Ext={Ajax:{setTimeout:function(){}}},_S_ID;" + expected}},
            true),
        "");
  }
  srv->SetAjaxTimeout(30000);
  srv->SetAsyncRequest(true);
  rec->SetEnabled(true);
}

TEST_F(SessionAnswerTest, TheFirstAjaxAnswerGivesTheSessionItsFullTimeout) {
  Opened& o = Open();
  ASSERT_NE(o.Session, nullptr);
  TZolGUISession* s = o.Session;
  EXPECT_EQ(s->SessionTimeout(), 30000);
  EXPECT_FALSE(s->SessionAjaxInited());
  // A page refresh inside an Ajax request answers a new document, and is no first Ajax answer.
  s->SetRefreshPage(true);
  o.OnEvent = [&](const String&) { s->AddJS("a()"); };
  Reply refresh = Ajax(o, "Obj=Known&Evt=click");
  String page;
  s->RunInThreadScope([&] { page = s->JSStartUp("a();"); });
  EXPECT_EQ(refresh.Body, zolWriteDocument(StrToJS(page), "", true));
  EXPECT_EQ(refresh.SessionHeader, s->SessionId());
  EXPECT_FALSE(s->RefreshPage());
  EXPECT_FALSE(s->SessionAjaxInited());
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"refresh", refresh.Body}}), "");

  Reply first = Ajax(o, "Obj=Known&Evt=click");
  EXPECT_EQ(first.Body, "a();");
  EXPECT_TRUE(s->SessionAjaxInited());
  EXPECT_EQ(s->SessionTimeout(), Env.Server->SessionTimeout());
  ASSERT_GT(Env.Server->SessionTimeout(), 30001);
  // A shadow session would have gone by now; this one stays.
  Clock.Clock.Advance(30001);
  EXPECT_FALSE(s->IsStale());
}

TEST_F(SessionAnswerTest, AnswersAreCompressedWhenAskedAndTheWireBytesCounted) {
  Opened& o = Open();
  ASSERT_NE(o.Session, nullptr);
  const String big(size_t(Env.Server->Compression()->MinTextSize()) + 100, 'x');
  o.OnEvent = [&](const String&) { o.Session->AddJS("a(\"" + big + "\")"); };
  struct Case {
    const char* Name;
    const char* AcceptEncoding;
    const char* Encoding;
  };
  const Case cases[] = {{"gzip", "gzip", "gzip"}, {"plain", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reply r = Ajax(o, "Obj=Known&Evt=click", {{"Accept-Encoding", c.AcceptEncoding}});
    EXPECT_EQ(r.Encoding, c.Encoding);
    EXPECT_EQ(r.Body, "a(\"" + big + "\");");
    if (*c.Encoding) {
      EXPECT_GT(r.WireBytes, 0);
      EXPECT_LT(r.WireBytes, int64_t(big.size()));
    } else {
      EXPECT_EQ(r.WireBytes, int64_t(r.Body.size()));
    }
  }
}

TEST_F(SessionAnswerTest, RequestHelpers) {
  Opened& o = Open();
  ASSERT_NE(o.Session, nullptr);
  TZolGUISession* s = o.Session;

  // Outside a request there is no header to read.
  EXPECT_EQ(zoltest::ErrorOf([&] { s->GetRequestHeader("HTTP_USER_AGENT"); }), "FRequest = nil");

  // Parameters decoded once in the request's character set, the posted field values' list too
  // (its values are encoded once more, for the list's reader).
  std::vector<String> decoded;
  String agent;
  o.OnEvent = [&](const String&) {
    for (int i = 0; i < s->QueryParams()->Count(); ++i)
      decoded.push_back(s->QueryParams()->Strings(i));
    agent = s->GetRequestHeader("HTTP_USER_AGENT");
  };
  Ajax(o, "Obj=Known&Evt=click&name=a%20b%C3%A9&_fp_=x%3D1%2525", {{"User-Agent", "probe"}});
  EXPECT_EQ(agent, "probe");
  const std::vector<String> expected = {"_S_ID=" + s->SessionId(), "IsEvent=1",  "Obj=Known", "Evt=click",
                                        "name=a b\xC3\xA9",        "_fp_=x=1%25"};
  EXPECT_EQ(decoded, expected);

  // Automatic layout suspensions: only the last one resumes.
  struct Step {
    int Suspensions;
    String Body;
  };
  const Step steps[] = {{0, "a();"}, {1, "a();Ext.resumeLayouts(true);"}, {2, "a();"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Suspensions);
    o.OnEvent = [&](const String&) {
      for (int i = 0; i < step.Suspensions; ++i)
        s->AutoSuspendLayouts();
      s->AddJS("a()");
    };
    EXPECT_EQ(Ajax(o, "Obj=Known&Evt=click").Body, step.Body);
  }
}

} // namespace
