// The session base with in-memory requests: which road a request takes, what reaches the
// response, parameters and headers, language and browser, events, public files and their
// safety rules, the MIME table, the head parts of the start page, creation and teardown.
#include "BridgeTestSupport.h"
#include "RequestTestSupport.h"

#include "bridge/zolGUIJSUtils.h"
#include "platform/http/HttpDate.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Process.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace zoltest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One OnError call as recorded: the class and message are empty when OnError got no exception, and
// Msg is the text passed beside it.
struct ErrorReport {
  String ExceptionClass;
  String ExceptionMessage;
  String Msg;
};

// A session that counts how often Home, HandleEvent and AfterHandleRequest run and records every
// OnError call. Its public, locale and document-root paths come from plain fields that each test
// sets.
class TRoadSession : public TTestSession {
  PLAT_CLASS(TRoadSession, TTestSession)
public:
  // Notes whether this session is the thread's current one while the request runs, then writes
  // "home();" into the buffer. OnHome runs last, so a test can assert or throw from inside the
  // request.
  void Home() override {
    ++HomeRuns;
    BoundDuringRequest = zol::CurrentFCGIThread() == this;
    Response = "home();";
    if (OnHome)
      OnHome(*this);
  }
  // Counts first, so the throwing case is counted too. It throws before the base handler when
  // ThrowInEvent is set, so the event error path can be watched.
  void HandleEvent() override {
    ++EventRuns;
    if (ThrowInEvent)
      throw plat::EConvertError("bad value");
    inherited::HandleEvent();
  }
  // Records whether the request is still set when AfterHandleRequest runs; the abort case needs
  // this even when Home throws.
  void AfterHandleRequest() override {
    ++AfterRuns;
    RequestDuringAfter = FCurrentRequest != nullptr;
    inherited::AfterHandleRequest();
  }
  // Records the call and then forwards it, so the base still writes its error answer into the body
  // that the tests check.
  void OnError(const plat::Exception* E, const String& Msg) override {
    Errors.push_back({E ? E->ClassName() : "", E ? E->Message : "", Msg});
    inherited::OnError(E, Msg);
  }
  String GetLocalePath() override { return Locales; }
  // Sets the protected upload flag directly, so uploads can be checked as ajax without building a
  // multipart request.
  void SetUpload(bool Value) { FIsUpload = Value; }

  // The folder that file requests are served from; SetUp points it at public/ inside the temp
  // folder.
  String Public;
  // Returned by GetLocalePath; language detection looks for locale files in this folder.
  String Locales;
  // The server document root used to check icon files; when it is empty, no file is checked.
  String DocumentRoot;
  bool ThrowInEvent = false;
  // Runs at the end of Home, inside the request, where the request and the thread binding are both
  // in place.
  std::function<void(TRoadSession&)> OnHome;
  int HomeRuns = 0;
  int EventRuns = 0;
  int AfterRuns = 0;
  bool RequestDuringAfter = false;
  bool BoundDuringRequest = false;
  std::vector<ErrorReport> Errors;

protected:
  String GetPublicPath() const override { return Public; }
  String GetDocumentRoot() const override { return DocumentRoot; }
};

PLAT_IMPLEMENT_CLASS(TRoadSession, TTestSession)

// Destructions per proxy name, so that a teardown that frees one twice or not at all shows.
std::map<String, int> gDestroyed;

// A proxy that records events and its own end; it may own another proxy and free it with itself.
class TEventProxy : public TTestProxy {
  PLAT_CLASS(TEventProxy, TTestProxy)
public:
  // Installs Intercept. Events for this proxy then reach Intercept and not HandleEvent, as
  // EventsReachTheirProxies expects.
  void UseIntercept() {
    FHandleEventIntercept = zol::TExtHandleEventIntercept(this, &TEventProxy::Intercept);
  }
  // Records the event name and notes when the sender is not this proxy. It returns true, and the
  // tests expect HandleEvent not to run after it.
  bool Intercept(zol::TExtObject* Sender, const String& AEvtName) {
    Seen.push_back("intercept:" + AEvtName + (Sender == this ? "" : " (other sender)"));
    return true;
  }
  void HandleEvent(const String& AEvtName) override { Seen.push_back("handle:" + AEvtName); }
  // The JS name without its delimiter marks. This is the form used in Obj= parameters and as the
  // gDestroyed key.
  String Key() const { return zol::RemoveJSDelimeter(JSName()); }

  // The events in the order they arrive, each prefixed "intercept:" or "handle:".
  std::vector<String> Seen;
  // A proxy freed inside this one's Destroy. The teardown test sets it to show that a proxy freed
  // by its owner is not freed again.
  TEventProxy* Owned = nullptr;

protected:
  // Counts before it frees Owned, so a proxy destroyed twice shows a count of 2 under its key.
  void Destroy() override {
    ++gDestroyed[Key()];
    if (Owned)
      Owned->Free();
    inherited::Destroy();
  }
};

PLAT_IMPLEMENT_CLASS(TEventProxy, TTestProxy)

// Stand-ins for the browser functions the answers call, so that node can run them: anything
// else the text calls (an injected call) fails.
const char* const kBrowserStubs = "var alert=function(){};var Ext={Msg:{show:function(){},ERROR:1,OK:1}};";

// Every test gets a fresh session with id S1 from 10.0.0.1. Its temp folder holds
// public/hello.txt, which can be served, and secret.txt beside public/, which must never be
// served.
class SessionRoad : public ::testing::Test {
protected:
  void SetUp() override {
    session = zol::NewExt<TRoadSession>(&zol::TIdExtSession::CreateInitialized, nullptr, "S1", "10.0.0.1");
    session->Public = files.Path() + "public/";
    files.Write("public/hello.txt", "hello");
    files.Write("secret.txt", "secret");
  }
  // A test that frees the session itself sets the pointer to null first. After that, every queued
  // answer runs through node, and any syntax error or failed call fails the test.
  void TearDown() override {
    if (session)
      session->Free();
    EXPECT_EQ(NodeSyntaxErrors(FRunChecked, true), "");
  }

  // Builds an in-memory exchange and passes it through HandleRequest. The exchange is returned, so
  // its status and body can be read after the request has finished.
  std::unique_ptr<TestExchange> Run(const String& Target, const plat::THeaderFields& Headers = {},
                                    const String& Body = String(), const String& Command = "GET") {
    auto exchange = std::make_unique<TestExchange>(Target, Headers, Body, Command);
    session->HandleRequest(exchange->Request, exchange->Response);
    return exchange;
  }
  // Queues an answer to be run by node against the browser stubs when the test ends.
  void RunLater(const String& Label, const String& Text) {
    // FinalCleanUp turns the buffer into the text that is sent. The prefix defines alert and
    // Ext.Msg.show, so only a call injected through the text would fail.
    FRunChecked.emplace_back(Label, String(kBrowserStubs) + FinalCleanUp(*session, Text));
  }
  TEventProxy* NewEventProxy() {
    // Proxies are created in the current session, so the session is bound only for the creation;
    // the guard restores the earlier binding when it goes.
    zol::CurrentSessionGuard bound(session);
    return zol::NewExt<TEventProxy>(&TTestProxy::CreateAs, "Ext.Component", false);
  }

  TempFolder files;
  TRoadSession* session = nullptr;

private:
  std::vector<std::pair<String, String>> FRunChecked;
};

// ---------------------------------------------------------------------------------------------
// The road

TEST_F(SessionRoad, DocumentChoosesTheRoad) {
  // For each target: how many times Home and HandleEvent should run, and the status and body that
  // are expected.
  struct Case {
    const char* target;
    int homes, events, status;
    const char* body;
  };
  // The event road ignores letter case ("/handleevent"). An existing public file bypasses both
  // Home and events. A missing one gets a 404 answer that is itself script.
  const Case cases[] = {
      {"/", 1, 0, 200, "home();"},
      {"/HandleEvent?IsEvent=1&Obj=O99&Evt=data", 0, 1, 200, "{[]}"},
      {"/handleevent?IsEvent=1&Obj=O99&Evt=DATA", 0, 1, 200, "{[]}"},
      {"/hello.txt", 0, 0, 200, "hello"},
      {"/favicon.ico", 0, 0, 404, "alert(\"Method: 'favicon.ico' not found\");"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // The session lives across the cases, so the counters are reset for each one.
    session->HomeRuns = session->EventRuns = 0;
    auto x = Run(c.target);
    EXPECT_EQ(session->HomeRuns, c.homes);
    EXPECT_EQ(session->EventRuns, c.events);
    EXPECT_EQ(x->Response->ResponseNo(), c.status);
    EXPECT_EQ(x->Body(), c.body);
    // Whichever road the request took, the buffer is empty after it.
    EXPECT_EQ(session->Response, "");
  }
}

TEST_F(SessionRoad, BufferReachesTheResponseOnlyWhenNothingElseAnswers) {
  TestExchange page("/");
  session->HandleRequest(page.Request, page.Response);
  EXPECT_EQ(page.Response->ContentText(), "home();");

  TestExchange notModified("/");
  // A 304 already set on the response keeps the buffer out of the content.
  notModified.Response->SetResponseNo(304);
  session->HandleRequest(notModified.Request, notModified.Response);
  EXPECT_EQ(notModified.Response->ContentText(), "");

  TestExchange streamed("/");
  // A content stream already set wins over the buffer: the body is the stream's "data".
  streamed.Response->SetContentStream(plat::NewObject<plat::TStringStream>(String("data")));
  session->HandleRequest(streamed.Request, streamed.Response);
  EXPECT_EQ(streamed.Response->ContentText(), "");
  EXPECT_EQ(streamed.Body(), "data");

  // When Home leaves the buffer empty, nothing is put into ContentText.
  session->OnHome = [](TRoadSession& s) { s.Response.clear(); };
  auto empty = Run("/");
  EXPECT_EQ(empty->Response->ContentText(), "");
  EXPECT_EQ(session->Response, "");
}

TEST_F(SessionRoad, SessionIsBoundForTheRequestOnly) {
  auto x = Run("/");
  EXPECT_TRUE(session->BoundDuringRequest);
  // Both the thread binding and the current request are cleared once HandleRequest returns.
  EXPECT_EQ(zol::CurrentFCGIThread(), nullptr);
  EXPECT_EQ(session->CurrentRequest(), nullptr);

  // An outer binding, such as the session layer's, is there again afterwards.
  zol::CurrentSessionGuard outer(session);
  // Here the session was already bound before the request, and the same binding is back
  // afterwards.
  auto y = Run("/");
  EXPECT_EQ(zol::CurrentFCGIThread(), session);
}

TEST_F(SessionRoad, EventErrorsGoToOnErrorOthersPassOnAfterTheEndOfTheRequest) {
  session->ThrowInEvent = true;
  // An exception from the event handler reaches OnError with an empty Msg. The error answer
  // written to the body is queued for node.
  auto x = Run("/HandleEvent?IsEvent=1");
  ASSERT_EQ(session->Errors.size(), 1u);
  EXPECT_EQ(session->Errors[0].ExceptionClass, "EConvertError");
  EXPECT_EQ(session->Errors[0].ExceptionMessage, "bad value");
  EXPECT_EQ(session->Errors[0].Msg, "");
  RunLater("event error", x->Body());

  // EAbort from Home is not caught: it leaves HandleRequest. AfterHandleRequest still ran once
  // while the request was set, and afterwards both the request and the binding are cleared.
  session->OnHome = [](TRoadSession&) { throw plat::EAbort(); };
  session->AfterRuns = 0;
  session->RequestDuringAfter = false;
  EXPECT_THROW(Run("/"), plat::EAbort);
  EXPECT_EQ(session->AfterRuns, 1);
  EXPECT_TRUE(session->RequestDuringAfter);
  EXPECT_EQ(session->CurrentRequest(), nullptr);
  EXPECT_EQ(zol::CurrentFCGIThread(), nullptr);
}

// The query and a form-encoded body are read once, at the edge: split first, then each name and
// value decoded, so that an encoded "&" or "=" stays inside its value and nothing decodes twice.
TEST_F(SessionRoad, ParametersAreDecodedOnceAfterSplittingWithoutTheBridgesMarks) {
  const String body = String("b=two words&c=%41+x&&e=x\1y\5&t=\3b\3true&h=\3b\3a/b&\2n=1&k=a%26b%3Dc&p=%2541&"
                             "%6Eame=v&fp=%03b%03true&_fp_=x%01y&vr=%7B1%3Dv%042%3Dw%7D");
  // The query and the body are both parsed, and the query's pairs come first in the one list.
  auto x = Run("/?a=1&A2=z&k=first", {{"Content-Type", "application/x-www-form-urlencoded"}}, body, "POST");
  const struct {
    const char* name;
    String value;
  } cases[] = {
      {"a", "1"},
      {"B", "two words"},
      {"c", "A+x"},
      {"e", "xy"},
      {"t", "\3b\3true"},
      {"h", "a/b"},
      {"n", "1"},
      {"a2", "z"},
      {"k", "first"}, // the query's comes first where both carry a name
      {"p", "%41"},
      {"name", "v"},
      {"fp", "\3b\3true"},
      {"_fp_", "x\1y"}, // a list of its own: its reader decides on marks
      {"vr", "{1=v\4"
             "2=w}"}, // the same
      {"missing", ""},
  };
  for (const auto& c : cases) {
    // Names are looked up without regard to letter case: "B" finds the body's "b" and "a2" finds
    // the query's "A2".
    const int i = session->QParams()->IndexOfName(c.name);
    EXPECT_EQ(i < 0 ? String() : session->QParams()->ValueFromIndex(i), c.value) << c.name;
  }
  // 15 = 3 query pairs + 12 body pairs. The empty segment between "&&" adds nothing, and k is
  // stored twice, once from each source.
  EXPECT_EQ(session->QParams()->Count(), 15);
}

// The router reads the parameters before the session does: the request is read once and both
// read the one decoded list.
TEST_F(SessionRoad, RouterAndRoadShareOneParameterList) {
  TestExchange x("/?a=1&_S_ID=S1", {{"Content-Type", "application/x-www-form-urlencoded"}}, "b=%20&\2c=2",
                 "POST");
  // The list is kept on the request, so a second call returns the same pointer.
  zol::TZolStrings* routed = zol::RequestParams(x.Request);
  EXPECT_EQ(zol::RequestParams(x.Request), routed);
  // "%20" is decoded to a space, and "\2c" in the body is listed as "c".
  EXPECT_EQ(routed->Text(), "a=1\r\n_S_ID=S1\r\nb= \r\nc=2\r\n");
  session->HandleRequest(x.Request, x.Response);
  // The session takes the list the router built instead of parsing the request again.
  EXPECT_EQ(session->QParams(), routed);
  EXPECT_EQ(session->Query("b"), " ");

  TestExchange next("/?d=4"); // a request the router did not look at is split by the road
  session->HandleRequest(next.Request, next.Response);
  EXPECT_EQ(session->Query("d"), "4");
  // "a" belonged to the previous request. Each request has its own list.
  EXPECT_EQ(session->Query("a"), "");
}

// The session reads the request's one list with the typed reader; a list of another class that
// the request holds is not taken for it.
TEST_F(SessionRoad, TheParameterListReadsTypedValues) {
  TestExchange x("/?n=12.7", {{"Content-Type", "application/x-www-form-urlencoded"}}, "t=\3b\3true", "POST");
  // A plain TStringList set as the shared parameters is not used, so "n" is read from the query as
  // 12.7, not 99.
  plat::TStringList* foreign = plat::NewObject<plat::TStringList>();
  foreign->Add("n=99");
  x.Request->SetSharedParams(foreign);
  zol::TZolStrings* params = zol::RequestParams(x.Request);
  EXPECT_EQ(params->Values("n"), "12.7");
  session->HandleRequest(x.Request, x.Response);
  ASSERT_EQ(session->QParams(), params);
  // AsInteger on "12.7" gives 12, not 13.
  EXPECT_EQ(session->QParams()->GetParam("n")->AsInteger(), 12);
  // "T" finds "t", whose \3b\3true value reads as a boolean true.
  EXPECT_TRUE(session->QParams()->GetParam("T")->AsBoolean());
}

TEST_F(SessionRoad, HeaderLookup) {
  // With no current request, every header reads as empty.
  EXPECT_EQ(session->RequestHeader("HTTP_ACCEPT_LANGUAGE"), "") << "outside a request";
  // One header can be asked for in several forms: CGI-style with the HTTP_ prefix, plain lower
  // case with hyphens, or, for a custom header, without the prefix. The control bytes in
  // X-Marked's value are dropped, so "a\3\4b" reads "ab".
  session->OnHome = [](TRoadSession& s) {
    s.CurrentRequest()->CustomHeaders()->Add("X-Own=custom");
    EXPECT_EQ(s.RequestHeader("HTTP_ACCEPT_LANGUAGE"), "de");
    EXPECT_EQ(s.RequestHeader("accept-language"), "de");
    EXPECT_EQ(s.RequestHeader("HTTP_X_MARKED"), "ab");
    EXPECT_EQ(s.RequestHeader("X_OWN"), "custom");
    EXPECT_EQ(s.RequestHeader("HTTP_NOT_THERE"), "");
  };
  Run("/", {{"Accept-Language", "de"}, {"X-Marked", "a\3\4b"}});
  EXPECT_EQ(session->HomeRuns, 1);
}

TEST_F(SessionRoad, LanguageComesFromAValidAcceptLanguageOnly) {
  TempFolder locales;
  // The only locale file is for de_DE. So de-DE in either letter case maps to de_DE, while other
  // valid tags fall back to the bare language in lower case. The country keeps the first tag as
  // sent, without its q part.
  locales.Write("locale-de_DE.js");
  const struct {
    const char* header;
    const char* language;
    const char* country;
  } cases[] = {
      {"de-DE,de;q=0.9", "de_DE", "de-DE"},
      {"DE-de", "de_DE", "DE-de"},
      {"en-us", "en", "en-us"},
      {"EN-US", "en", "EN-US"},
      {"fr", "fr", "fr"},
      {"FR", "fr", "FR"},
      {"fr;q=0.8", "fr", "fr"},
      {"", "", ""},
      {"../../etc/passwd", "", ""},
      {"de-DE/../../x", "", ""},
      {"en-US\"><script>", "", ""},
      {"en_US", "", ""},
      {"*", "", ""},
      {"12-DE", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // A new session for each case, because a language once found is kept.
    TRoadSession* s = zol::NewExt<TRoadSession>(&zol::TIdExtSession::CreateInitialized, nullptr, "L", "::1");
    s->Locales = locales.Path();
    TestExchange x("/", {{"Accept-Language", c.header}});
    s->HandleRequest(x.Request, x.Response);
    EXPECT_EQ(s->Language(), c.language);
    EXPECT_EQ(s->LanguageCountry(), c.country);
    s->Free();
  }

  // Found once, kept; a missing or refused one is looked for again.
  Run("/", {{"Accept-Language", "*"}});
  EXPECT_EQ(session->Language(), "");
  // "it" is accepted here, so the "fr" that follows is ignored and "it" stays.
  Run("/", {{"Accept-Language", "it"}});
  Run("/", {{"Accept-Language", "fr"}});
  EXPECT_EQ(session->Language(), "it");
}

TEST_F(SessionRoad, BrowserFromTheUserAgent) {
  const struct {
    const char* agent;
    zol::TBrowser browser;
  } cases[] = {
      {"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1)", zol::brIE},
      {"Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0", zol::brFirefox},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36", zol::brChrome},
      {"Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15", zol::brSafari},
      {"Opera/9.80 (Windows NT 6.1) Presto/2.12", zol::brOpera},
      {"Mozilla/5.0 (compatible; Konqueror/4.5)", zol::brKonqueror},
      {"curl/8.0", zol::brUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.agent);
    // A new session for each agent, because a recognised browser is kept.
    TRoadSession* s = zol::NewExt<TRoadSession>(&zol::TIdExtSession::CreateInitialized, nullptr, "B", "::1");
    TestExchange x("/", {{"User-Agent", c.agent}});
    s->HandleRequest(x.Request, x.Response);
    EXPECT_EQ(s->Browser(), c.browser);
    s->Free();
  }
  // curl sets nothing, the first recognised agent (Firefox) sticks, and the later Chrome agent is
  // ignored.
  Run("/", {{"User-Agent", "curl/8.0"}});
  Run("/", {{"User-Agent", "Firefox/1"}});
  Run("/", {{"User-Agent", "Chrome/1"}});
  EXPECT_EQ(session->Browser(), zol::brFirefox);
}

TEST_F(SessionRoad, AjaxRequests) {
  const struct {
    const char* target;
    plat::THeaderFields headers;
    bool upload;
    bool ajax;
  } cases[] = {
      {"/", {{"X-Requested-With", "XMLHttpRequest"}}, false, true},
      {"/", {{"X-Requested-With", "xmlhttprequest"}}, false, false},
      {"/?Ajax=1", {}, false, true},
      {"/?Ajax=0", {}, false, false},
      {"/", {}, true, true},
      {"/", {}, false, false},
  };
  for (const auto& c : cases) {
    session->SetUpload(c.upload);
    Run(c.target, c.headers);
    EXPECT_EQ(session->IsAjax(), c.ajax) << c.target << " upload " << c.upload;
  }
}

TEST_F(SessionRoad, MethodURIDoesNotTakeTheScriptNameFromTheRequest) {
  // MethodURI puts a single "/" in front of the name and ignores the SCRIPT_NAME parameter sent in
  // the query.
  session->OnHome = [](TRoadSession& s) {
    EXPECT_EQ(s.MethodURI("Upload"), "/Upload");
    EXPECT_EQ(s.MethodURI("/Upload"), "/Upload");
    EXPECT_EQ(s.MethodURI(""), "/");
  };
  Run("/?SCRIPT_NAME=https://evil.example/x");
  EXPECT_EQ(session->HomeRuns, 1);
}

// ---------------------------------------------------------------------------------------------
// Events

TEST_F(SessionRoad, EventsReachTheirProxies) {
  TEventProxy* intercepted = NewEventProxy();
  intercepted->UseIntercept();
  TEventProxy* plain = NewEventProxy();
  Run("/HandleEvent?IsEvent=1&Obj=" + intercepted->Key() + "&Evt=click");
  Run("/HandleEvent?IsEvent=1&Obj=" + plain->Key() + "&Evt=resize");
  // An event is dispatched only when IsEvent is 1; IsEvent=0 or no IsEvent at all leaves both
  // proxies untouched.
  Run("/HandleEvent?IsEvent=0&Obj=" + plain->Key() + "&Evt=ignored");
  Run("/HandleEvent?Obj=" + plain->Key() + "&Evt=ignored");
  EXPECT_EQ(intercepted->Seen, std::vector<String>{"intercept:click"});
  EXPECT_EQ(plain->Seen, std::vector<String>{"handle:resize"});
}

TEST_F(SessionRoad, EventForAnUnknownObject) {
  // An unknown object is reported to OnError with no exception and a fixed message, and the answer
  // is queued for node.
  auto reported = Run("/HandleEvent?IsEvent=1&Obj=O7&Evt=click");
  ASSERT_EQ(session->Errors.size(), 1u);
  EXPECT_EQ(session->Errors[0].ExceptionClass, "");
  EXPECT_EQ(session->Errors[0].Msg, "Event:click, Object: O7 not found in session list. It could be timed "
                                    "out, refresh page and try again");
  RunLater("unknown object", reported->Body());

  session->Errors.clear();
  // With ShowObjectErrors off, nothing is reported and the body stays empty.
  session->SetShowObjectErrors(false);
  auto silent = Run("/HandleEvent?IsEvent=1&Obj=O7&Evt=click");
  EXPECT_TRUE(session->Errors.empty());
  EXPECT_EQ(silent->Body(), "");
}

TEST_F(SessionRoad, UnknownObjectMessageCarriesHostileNamesEscaped) {
  // The string literals are split so that "\2" stays one byte followed by '0', and "\xA8" does not
  // take the 'd' into its hex escape.
  const String hostile[] = {
      "\"});pwned();//",
      "'});pwned();//",
      "</script><script>pwned()</script>",
      "x\\\"});pwned();//",
      "*/pwned();/*",
      "%\2"
      "0);pwned();//",
      "\3/;pwned();//",
      "a\nb\r\nc\xE2\x80\xA8"
      "d",
  };
  const String form = "application/x-www-form-urlencoded";
  for (const String& h : hostile) {
    // Each hostile text goes into both Obj and Evt through a form-encoded POST body.
    auto x = Run("/HandleEvent", {{"Content-Type", form}}, "IsEvent=1&Obj=" + h + "&Evt=" + h, "POST");
    // The answer may not contain a closing script tag, and node must run it without any injected
    // call.
    EXPECT_THAT(x->Body(), Not(HasSubstr("</script>")));
    RunLater("hostile object " + h, x->Body());
  }
  // One OnError report for each hostile input.
  EXPECT_EQ(session->Errors.size(), std::size(hostile));
}

// ---------------------------------------------------------------------------------------------
// Public files and the not-found answer

TEST_F(SessionRoad, NotFoundAnswerEscapesThePathAndIsScript) {
  const char* targets[] = {
      "/x'%22);pwned();//",   "/%22);pwned();//",    "/%3C/script%3E%3Cscript%3Epwned()%3C/script%3E",
      "/a%5C%22);pwned();//", "/%0A%22);pwned();//",
  };
  for (const char* target : targets) {
    auto x = Run(target);
    EXPECT_EQ(x->Response->ResponseNo(), 404) << target;
    // The not-found answer is always typed as script, whatever path was asked for.
    EXPECT_EQ(x->Response->ContentType(), "text/javascript");
    EXPECT_THAT(x->Body(), Not(HasSubstr("</script>")));
    RunLater(target, x->Body());
  }
}

TEST_F(SessionRoad, FilesComeOnlyFromBelowThePublicFolder) {
  files.Write("public/sub/page.html", "<p>");
  files.Write("public/sub/deeper/data.json", "{}");
  namespace fs = std::filesystem;
  // One link points out to secret.txt, one points in to hello.txt, and a directory link inside
  // public/ leads back to the temp root.
  fs::create_symlink(files.Path() + "secret.txt", files.Path() + "public/link-out.txt");
  fs::create_symlink(files.Path() + "public/hello.txt", files.Path() + "public/link-in.txt");
  fs::create_directory_symlink(files.Path(), files.Path() + "public/up");

  // "//./" inside a path is accepted, but any ".." is refused, even "/sub/../hello.txt", which
  // stays inside public/. Encoded dots and backslashes, a drive letter, a leading "//", links that
  // lead out of public/ and a bare folder are refused as well.
  const struct {
    const char* target;
    const char* body; // null: refused with 404
  } cases[] = {
      {"/hello.txt", "hello"},
      {"/sub/page.html", "<p>"},
      {"/sub//./deeper/data.json", "{}"},
      {"/link-in.txt", "hello"},
      {"/../secret.txt", nullptr},
      {"/%2e%2e/secret.txt", nullptr},
      {"/sub/%2E%2E/%2E%2E/secret.txt", nullptr},
      {"/sub/../hello.txt", nullptr},
      {"/%5C..%5Csecret.txt", nullptr},
      {"//etc/passwd", nullptr},
      {"/C:/secret.txt", nullptr},
      {"/link-out.txt", nullptr},
      {"/up/secret.txt", nullptr},
      {"/sub", nullptr},
      {"/missing.txt", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto x = Run(c.target);
    if (c.body) {
      EXPECT_EQ(x->Response->ResponseNo(), 200);
      EXPECT_EQ(x->Body(), c.body);
    } else {
      EXPECT_EQ(x->Response->ResponseNo(), 404);
      // A refused file gets no stream, only the not-found text.
      EXPECT_EQ(x->Response->ContentStream(), nullptr);
      EXPECT_THAT(x->Body(), HasSubstr("not found"));
    }
  }
}

TEST_F(SessionRoad, TheProgramsOwnFolderIsNeverServed) {
  const String program = plat::GetModuleFileName();
  const String programFolder = plat::ExtractFilePath(program);
  const String parent = plat::ExtractFilePath(plat::ExcludeTrailingPathDelimiter(programFolder));
  // The public path is set to the program's folder, then its parent, then the filesystem root. For
  // each, the program's path relative to that root is requested, and every one must answer 404.
  for (const String& root : {programFolder, parent, String("/")}) {
    session->Public = root;
    auto x = Run("/" + program.substr(root.size()));
    EXPECT_EQ(x->Response->ResponseNo(), 404) << root;
    EXPECT_EQ(x->Response->ContentStream(), nullptr);
  }
}

TEST_F(SessionRoad, FileAnswerAndIfModifiedSince) {
  const String file = files.Write("public/report.PDF", "%PDF");
  const timespec stamp[2] = {{1704164645, 0}, {1704164645, 0}}; // 2024-01-02 03:04:05 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), stamp, 0), 0);

  // The file time set above is 03:04:05 and this header is one second later, yet the full file is
  // expected back.
  auto fresh = Run("/report.PDF", {{"If-Modified-Since", "Tue, 02 Jan 2024 03:04:06 GMT"}});
  EXPECT_EQ(fresh->Response->ResponseNo(), 200);
  EXPECT_EQ(fresh->Body(), "%PDF");
  // The upper-case extension .PDF still maps to application/pdf.
  EXPECT_EQ(fresh->Response->ContentType(), "application/pdf");
  EXPECT_EQ(fresh->Response->ContentLength(), 4);
  EXPECT_EQ(plat::localDateTimeToUnix(fresh->Response->LastModified()), 1704164645);

  // The date equal to the file's time gives 304 with neither a stream nor text.
  auto same = Run("/report.PDF", {{"If-Modified-Since", "Tue, 02 Jan 2024 03:04:05 GMT"}});
  EXPECT_EQ(same->Response->ResponseNo(), 304);
  EXPECT_EQ(same->Response->ContentStream(), nullptr);
  EXPECT_EQ(same->Response->ContentText(), "");

  // A date that cannot be parsed is ignored, and the file is sent.
  auto unreadable = Run("/report.PDF", {{"If-Modified-Since", "yesterday"}});
  EXPECT_EQ(unreadable->Response->ResponseNo(), 200);
}

// ---------------------------------------------------------------------------------------------
// The MIME table

TEST(MimeTable, LookupByExtension) {
  const struct {
    const char* file;
    const char* type;
  } cases[] = {
      {"a.gif", "image/gif"},
      {"a.jpe", "image/jpeg"},
      {"a.htm", "text/html"},
      {"a.xml", "text/xml"},
      {"x/y/style.CSS", "text/css"},
      {"a.js", "text/javascript"},
      {"a.mocha", "text/javascript"},
      {"a.c++", "text/plain"},
      {"a.png", "image/png"},
      {"a.bmp", "image/bmp"},
      {"a.tif", "image/tiff"},
      {"a.xls", "application/excel"},
      {"a.doc", "application/msword"},
      {"a.ppt", "application/vnd.ms-powerpoint"},
      {"a.pps", "application/mspowerpoint"},
      {"a.Pdf", "application/pdf"},
      {"a.zip", "application/zip"},
      {"a.swf", "application/x-director"},
      {"a.exe", "application/octet-stream"},
      {"a.wav", "audio/x-wav"},
      {"a.mpe", "video/mpeg"},
      {"a.qt", "video/quicktime"},
      {"a.avi", "video/x-msvideo"},
      {"a.iv", "graphics/x-inventor"},
      // An extension listed twice takes its first row.
      {"a.rtf", "text/richtext"},
      {"a.pl", "text/plain"},
      {"a.fif", "image/fif"},
      {"a.ins", "application/x-net-install"},
      {"a.talk", "text/x-speech"},
      // The types the file road gives them too.
      {"favicon.ico", "image/x-icon"},
      {"a.svg", "image/svg+xml"},
      {"a.json", "application/json"},
      {"a.woff", "text/plain"},
      {"a.mp3", "audio/mpeg"},
      {"a.mp4", "video/mp4"},
      // Not in the table, or no extension at all.
      {"a.unknownext", "text/html"},
      {"README", "text/html"},
      {"folder.pdf/README", "text/html"},
      {"folder.pdf\\README", "text/html"},
  };
  // Extensions are compared without regard to letter case (CSS, Pdf). A name with no extension, or
  // a dot only in a folder part before "/" or "\", gets text/html.
  for (const auto& c : cases)
    EXPECT_EQ(zol::FileType2MimeType(c.file), c.type) << c.file;
}

// ---------------------------------------------------------------------------------------------
// Head parts and messages

TEST_F(SessionRoad, LibrariesStylesAndScriptsForTheStartPage) {
  // The same path added twice with different arguments gives two entries. The second argument true
  // makes it a stylesheet link, the last two arguments add "async defer", and text starting with
  // "<" is kept as written.
  session->SetLibrary("/a.js");
  session->SetLibrary("/a.js", false, true, true);
  session->SetLibrary("/b.css", true);
  session->SetLibrary("<meta x>");
  EXPECT_EQ(session->Libraries(), "<script src=\"/a.js\"></script>\r\n"
                                  "<script src=\"/a.js\" async defer></script>\r\n"
                                  "<link rel=stylesheet href=\"/b.css\" />\r\n"
                                  "<meta x>\r\n");
  // An empty text clears all the entries.
  session->SetLibrary("");
  EXPECT_EQ(session->Libraries(), "");

  EXPECT_EQ(session->GetStyle(), "");
  // Styles are deduplicated: ".a{}" added twice appears once, and all the styles share one style
  // element.
  session->SetStyle(".a{}");
  session->SetStyle(".b{}");
  session->SetStyle(".a{}");
  EXPECT_EQ(session->GetStyle(), "<style>.a{}.b{}</style>\r\n");
  session->SetStyle("");
  EXPECT_EQ(session->GetStyle(), "");

  // Custom JS is deduplicated the same way and kept in the order it was first added; an empty text
  // clears it.
  session->SetCustomJS("a();");
  session->SetCustomJS("a();");
  session->SetCustomJS("b();");
  EXPECT_EQ(session->CustomJS(), "a();b();");
  session->SetCustomJS("");
  EXPECT_EQ(session->CustomJS(), "");
}

TEST_F(SessionRoad, IconClassesCheckTheServersDocumentRootOnly) {
  // With no document root, the rule is written without any check that the file exists.
  session->SetIconCls({"save"});
  EXPECT_EQ(session->GetStyle(),
            "<style>.save{background-image:url(\"/images/save.png\") !important}</style>\r\n");

  TempFolder root;
  // images/open.png is created under the bare root as well, but the check looks only below the www
  // document root.
  root.Write("images/open.png");
  session->DocumentRoot = root.Path() + "www";
  root.Write("www/images/open.png");
  session->SetIconCls({"open"});
  try {
    // The missing icon throws, and the message carries the full path checked.
    session->SetIconCls({"gone"});
    ADD_FAILURE() << "a missing icon file is reported";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message, "Image file: " + root.Path() + "www/images/gone.png not found");
  }

  // A root named by the client is not used: without a server root nothing is checked.
  session->DocumentRoot.clear();
  session->OnHome = [](TRoadSession& s) { s.SetIconCls({"client"}); };
  // Document-Root headers sent by the client are not used. With the server root empty, nothing is
  // checked and nothing throws.
  EXPECT_NO_THROW(Run("/", {{"Document-Root", "/nowhere"}, {"Document_Root", "/nowhere"}}));
}

TEST_F(SessionRoad, MessagesIntoTheBuffer) {
  zol::CurrentSessionGuard bound(session);
  // Alert escapes the quotes and writes < and > as \x3C and \x3E, so the text cannot close a
  // script tag.
  session->Alert("say \"hi\"</script>");
  EXPECT_EQ(session->Response, "alert(\"say \\\"hi\\\"\\x3C/script\\x3E\");");
  RunLater("alert", session->Response);

  // Logout replaces the buffer with "window.close();" and sets the time stamp to 0.
  session->Logout();
  EXPECT_EQ(session->Response, "window.close();");
  EXPECT_EQ(session->LastTimeStamp(), 0);
}

// ---------------------------------------------------------------------------------------------
// Creation and teardown

TEST_F(SessionRoad, CreationDefaults) {
  EXPECT_EQ(session->SessionId(), "S1");
  EXPECT_EQ(session->RemoteIP(), "10.0.0.1");
  EXPECT_GT(session->LastTimeStamp(), 0);
  EXPECT_EQ(session->CharSet, "utf-8");
  EXPECT_TRUE(session->ShowObjectErrors());
  EXPECT_EQ(session->ImagePath, "/images");
  EXPECT_EQ(session->ExtBuild, "ext-all");
  EXPECT_EQ(session->JSPath(), "/ext");
  // Calls the base GetLocalePath past this class's override; the base gives an empty path.
  EXPECT_EQ(static_cast<zol::TExtThread*>(session)->zol::TExtThread::GetLocalePath(), "");
  EXPECT_EQ(session->Browser(), zol::brUnknown);
  // Parameters are split on '&' only, with a strict delimiter.
  EXPECT_EQ(session->QParams()->Delimiter(), '&');
  EXPECT_TRUE(session->QParams()->StrictDelimiter());
}

TEST_F(SessionRoad, TeardownFreesEveryRegisteredProxyOnce) {
  gDestroyed.clear();
  TEventProxy* a = NewEventProxy();
  TEventProxy* b = NewEventProxy();
  TEventProxy* c = NewEventProxy();
  // The proxy that sorts last owns the first: freeing it frees the other, which leaves the
  // registry on its own.
  c->Owned = a;
  {
    zol::CurrentSessionGuard bound(session);
    // A registry entry with no object, which teardown must pass over.
    session->AddToGarbage("declared", nullptr);
  }
  const std::vector<String> keys = {a->Key(), b->Key(), c->Key()};
  session->Free();
  session = nullptr;
  // Each proxy is destroyed exactly once, including a, which c frees.
  for (const String& key : keys)
    EXPECT_EQ(gDestroyed[key], 1) << key;
  // No other name was destroyed, so the entry declared with no object produced none.
  EXPECT_EQ(gDestroyed.size(), keys.size());
  EXPECT_EQ(zol::CurrentFCGIThread(), nullptr);
}

TEST_F(SessionRoad, DecodingUsesTheCurrentRequestsCharacterSet) {
  session->OnHome = [](TRoadSession&) {
    // Inside a request whose charset is iso-8859-1, an empty charset argument means the request's
    // charset, so %E9 comes out as the two UTF-8 bytes of é.
    EXPECT_EQ(zol::DecodeParam("%E9t%E9", ""), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(zol::DecodeCharSet(zol::RawByteString("\xE9"), ""), "\xC3\xA9");
  };
  Run("/", {{"Content-Type", "application/x-www-form-urlencoded; charset=iso-8859-1"}}, "x=1", "POST");
  EXPECT_EQ(session->HomeRuns, 1);
  // Outside any request the same call decodes as UTF-8.
  EXPECT_EQ(zol::DecodeParam("%C3%A9", ""), "\xC3\xA9") << "UTF-8 outside a request";
}

} // namespace
} // namespace zoltest
