/*
 * Provides the fixtures and helpers for routing tests of a GUI server module, driven without any
 * socket. TRouteTestModule starts from a resource with Enabled = False and keeps its process files
 * in a shared temporary directory. TestSessionList is a fake session list: it records purge calls
 * instead of acting on them and can be told to fail creations. Send builds request and response
 * objects and passes them straight to the module's web server command handlers. RoutingTest
 * creates one module and one list per suite under a manual clock, and SetUp and TearDown reset
 * shared state between tests. Every session returned by GetSession or zolCreateUniqueSession has
 * Busy raised, and TearDown expects each one back at zero.
 */
#include "server/RoutingTestSupport.h"

#include "components/zolGUIUtils.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Resources.h"
#include "server/zolGUIServerStats.h"
#include "server/zolGUISessionManager.h"
#include "support/SysTestSupport.h"

#include <filesystem>
#include <memory>

namespace routetest {

PLAT_IMPLEMENT_CLASS(TRouteTestModule, zol::TZolGUIServerModule)
PLAT_IMPLEMENT_CLASS(TRouteSession, zol::TExtThread)
PLAT_IMPLEMENT_CLASS(TRoutemSession, TRouteSession)

namespace {

// A function-local static, so every module and LogText in the process share one temporary
// directory, created on first use.
testsupport::TempDir& folder() {
  static testsupport::TempDir dir;
  return dir;
}

// The module's resource: no listener at construction, so tests decide when one listens.
void registerModuleResource() {
  // Static, so the pointer handed to RegisterResource points at storage that outlives this call. A
  // non-empty value means the resource is already registered, so later NewModule calls return
  // early.
  static std::string binary;
  if (!binary.empty())
    return;
  const std::string text = "object RouteTestModule: TRouteTestModule\r\n  Enabled = False\r\nend\r\n";
  auto* in = plat::NewObject<plat::TMemoryStream>();
  auto* out = plat::NewObject<plat::TMemoryStream>();
  in->Write(text.data(), int64_t(text.size()));
  in->SetPosition(0);
  plat::ObjectTextToBinary(in, out);
  binary.assign(reinterpret_cast<const char*>(out->Memory()), size_t(out->Size()));
  in->Free();
  out->Free();
  plat::RegisterResource("TROUTETESTMODULE", reinterpret_cast<const uint8_t*>(binary.data()), binary.size());
}

// Deleter for the unique_ptrs in Send, so the request and response are released through Free even
// when a command handler throws.
template <class T> void freeObject(T* Object) {
  Object->Free();
}

} // namespace

// Sets the process path and name to the shared temporary directory before InitPath runs.
void TRouteTestModule::FirstInit() {
  SetProcessPath(folder().Path);
  SetProcessName("routetest");
  InitPath();
}

// Counts the call and runs the hook before the optional throw, so a failing request still shows up
// in Requests and OnRequest.
void TRouteSession::HandleRequest(plat::TIdHTTPRequestInfo*, plat::TIdHTTPResponseInfo* AResponse) {
  ++Requests;
  if (OnRequest)
    OnRequest();
  if (FailRequests)
    throw plat::Exception("<b>failed</b> in the session");
  AResponse->SetContentText("session " + SessionId());
}

TestSessionList::~TestSessionList() {
  Clear();
}

// Resets every test knob as well as freeing the sessions. Resetting FNextId makes generated ids
// restart at S1 in each test.
void TestSessionList::Clear() {
  for (TRouteSession* s : Sessions)
    s->Free();
  Sessions.clear();
  PurgedAddresses.clear();
  PurgedIds.clear();
  Purged = false;
  Resets = 0;
  FailCreations = 0;
  NodePurged = false;
  OnCreate = nullptr;
  FNextId = 0;
}

// A null class falls back to TRouteSession. Construction runs outside the lock, and only the push
// into Sessions is guarded.
TRouteSession* TestSessionList::Add(const std::string& Id, const std::string& Address, plat::TClass Class) {
  if (!Class)
    Class = TRouteSession::StaticClass();
  auto* session = plat::ConstructBy(plat::NewInstanceOf<TRouteSession>(Class),
                                    &TRouteSession::CreateInitialized, nullptr, Id, Address);
  std::lock_guard<std::recursive_mutex> g(FLock);
  Sessions.push_back(session);
  return session;
}

// An empty RemoteIP matches any host, and hosts are compared case-insensitively. A match raises
// Busy, which TearDown expects the request path to lower again.
zol::TIdExtSession* TestSessionList::GetSession(const std::string& SessionId, const std::string& RemoteIP) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  for (TRouteSession* s : Sessions)
    if (s->SessionId() == SessionId && (RemoteIP.empty() || plat::SameText(s->RemoteHost(), RemoteIP))) {
      ++s->Busy;
      return s;
    }
  return nullptr;
}

// NodePurged is checked before FailCreations, so a purged node throws without using up a planned
// failure. Each call takes one failure from FailCreations: with 2, the first two calls throw and
// the third creates "S1".
zol::TIdExtSession* TestSessionList::zolCreateUniqueSession(const std::string& RemoteIP,
                                                            plat::TClass SessionClass) {
  if (NodePurged)
    throw zol::EZolNodePurgedException("Node is purged!");
  if (FailCreations > 0) {
    --FailCreations;
    throw zol::EZolGUIException("creation failed");
  }
  if (OnCreate)
    OnCreate();
  TRouteSession* s = Add("S" + std::to_string(++FNextId), RemoteIP, SessionClass);
  ++s->Busy;
  return s;
}

// Only records the address. No session is removed, so tests inspect PurgedAddresses instead.
void TestSessionList::PurgeSessionByIP(const std::string& Address) {
  PurgedAddresses.push_back(Address);
}

void TestSessionList::PurgeSessionById(const std::string& SessionId) {
  PurgedIds.push_back(SessionId);
}

// Joins ids with a trailing separator, for example "S1;S2;".
std::string TestSessionList::AllSessionsList() {
  std::lock_guard<std::recursive_mutex> g(FLock);
  std::string text;
  for (TRouteSession* s : Sessions)
    text += s->SessionId() + ";";
  return text;
}

int TestSessionList::Count() {
  std::lock_guard<std::recursive_mutex> g(FLock);
  return int(Sessions.size());
}

// For example "count=2;purged=false".
std::string TestSessionList::StatusStr() {
  return "count=" + std::to_string(Count()) + ";purged=" + (Purged ? "true" : "false");
}

// Takes the id between "_S_ID=" and the next '&'. When no '&' follows, npos minus start is huge,
// so substr takes the rest: "/x?_S_ID=S3&a=1" gives "S3". Returns empty when there is no key or
// the list is not TZolGUISessions. If several sessions match, the last one wins.
std::string SecretCookieFor(zol::TZolGUIServerModule* Module, const std::string& Target) {
  const size_t key = Target.find("_S_ID=");
  auto* sessions = dynamic_cast<zol::TZolGUISessions*>(Module->SessionList());
  if (key == std::string::npos || !sessions)
    return std::string();
  const size_t start = key + 6;
  const std::string id = Target.substr(start, Target.find('&', start) - start);
  sessions->Lock();
  std::string cookie;
  for (zol::ManagedSession* session : sessions->SessionList())
    if (session && session->SessionId() == id)
      cookie = session->SecretCookieName() + "=" + session->Secret();
  sessions->Unlock();
  return cookie;
}

// Appends the secret to the first header named Cookie, matched case-insensitively, or adds a new
// Cookie header. The headers come back unchanged when no secret is found.
std::vector<std::pair<std::string, std::string>>
WithSecret(zol::TZolGUIServerModule* Module, const std::string& Target,
           std::vector<std::pair<std::string, std::string>> Headers) {
  const std::string secret = SecretCookieFor(Module, Target);
  if (secret.empty())
    return Headers;
  for (auto& [name, value] : Headers)
    if (plat::SameText(name, "Cookie")) {
      value += "; " + secret;
      return Headers;
    }
  Headers.emplace_back("Cookie", secret);
  return Headers;
}

// GET, POST and HEAD go to CommandGet and every other method goes to CommandOther, as a real
// server would dispatch them. The answer copies only the response fields the tests check.
Answer Send(zol::TZolGUIServerModule* Module, const Request& R, plat::TIdContext* Context) {
  std::unique_ptr<plat::TIdHTTPRequestInfo, void (*)(plat::TIdHTTPRequestInfo*)> req(
      plat::NewObject<plat::TIdHTTPRequestInfo>(), &freeObject<plat::TIdHTTPRequestInfo>);
  std::unique_ptr<plat::TIdHTTPResponseInfo, void (*)(plat::TIdHTTPResponseInfo*)> resp(
      plat::NewObject<plat::TIdHTTPResponseInfo>(), &freeObject<plat::TIdHTTPResponseInfo>);
  const auto sent = R.withSecret ? WithSecret(Module, R.target, R.headers) : R.headers;
  plat::THeaderFields headers(sent.begin(), sent.end());
  req->Build(R.method, R.target, "HTTP/1.1", headers, R.body);
  req->SetRemoteIP(R.address);
  req->SetRawHeaderLength(100);
  if (R.method == "GET" || R.method == "POST" || R.method == "HEAD")
    Module->WebServer()->CommandGet(Context, req.get(), resp.get());
  else
    Module->WebServer()->CommandOther(Context, req.get(), resp.get());
  Answer a;
  a.status = resp->ResponseNo();
  a.body = resp->ContentText();
  a.contentType = resp->ContentType();
  a.charSet = resp->CharSet();
  a.frameOptions = resp->CustomHeaders()->Values("X-Frame-Options");
  a.close = resp->CloseConnection();
  return a;
}

// With InBody the event goes as a form-encoded POST to Prefix/HandleEvent. Otherwise EventTarget
// builds the target and the method stays as Request sets it. Both forms carry the XMLHttpRequest
// marker.
Request EventRequest(const std::string& SessionId, const std::string& Query, const std::string& Prefix,
                     bool InBody) {
  Request r;
  if (InBody) {
    r.target = Prefix + "/HandleEvent?_S_ID=" + SessionId;
    r.method = "POST";
    r.body = testsupport::EventParams(Query);
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
  } else {
    r.target = testsupport::EventTarget(SessionId, Query, Prefix);
  }
  r.headers.emplace_back("X-Requested-With", "XMLHttpRequest");
  return r;
}

Answer PostEvent(zol::TZolGUIServerModule* Module, const std::string& SessionId, const std::string& Query,
                 const std::string& Prefix) {
  return Send(Module, EventRequest(SessionId, Query, Prefix));
}

// The arguments are in effect only while the component is constructed. They are then reset to just
// the program name, so later modules do not see them. Unless KeepBindings is set, the bindings are
// replaced by a single loopback binding on port 0.
TRouteTestModule* NewModule(const std::vector<std::string>& Arguments, bool KeepBindings) {
  registerModuleResource();
  std::vector<const char*> argv{"routetest"};
  for (const std::string& a : Arguments)
    argv.push_back(a.c_str());
  plat::SetProgramArguments(int(argv.size()), argv.data());
  TRouteTestModule* module = plat::NewComponent<TRouteTestModule>(nullptr);
  // Static, so the array stays valid after this function returns.
  static const char* const kNone[] = {"routetest"};
  plat::SetProgramArguments(1, kNone);
  if (KeepBindings)
    return module;
  module->Bindings()->Clear();
  plat::TIdSocketHandle* binding = module->Bindings()->Add();
  binding->SetIP("127.0.0.1");
  binding->SetPort(0);
  return module;
}

// Reads every regular file under the log directory, recursively. The error_code overload turns a
// missing directory into an empty string instead of an exception.
std::string LogText() {
  std::string text;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder().Path + "log", ec))
    if (entry.is_regular_file())
      text += testsupport::ReadFile(entry.path().string());
  return text;
}

TRouteTestModule* RoutingTest::Module = nullptr;
TestSessionList* RoutingTest::List = nullptr;
std::unique_ptr<testsupport::ScopedManualClock> RoutingTest::SuiteClock;

// The manual clock is created before the module, so the module is constructed under it.
void RoutingTest::SetUpTestSuite() {
  SuiteClock = std::make_unique<testsupport::ScopedManualClock>();
  Module = NewModule({});
  List = new TestSessionList();
  Module->SetSessionList(List);
}

// The module, which was given List through SetSessionList, is freed before List is deleted.
void RoutingTest::TearDownTestSuite() {
  Module->Free();
  Module = nullptr;
  delete List;
  List = nullptr;
  SuiteClock.reset();
}

// "m" is removed before it is added, so the type is never registered twice across tests.
void RoutingTest::SetUp() {
  zol::SetDesktopSessionClass(TRouteSession::StaticClass());
  zol::RemoveSessionClassType("m");
  zol::AddSessionClassType<TRoutemSession>("m");
  Module->SetMainFormClass(false, plat::TComponent::StaticClass());
  Module->SetMainFormClass(true, nullptr);
  List->Clear();
}

// Restores every limit, option, list and handler a test may change, then checks that no request is
// still active and no session is left busy.
void RoutingTest::TearDown() {
  zol::RemoveSessionClassType("m");
  zol::SetDesktopSessionClass(nullptr);
  Module->WhiteIPList()->Clear();
  Module->BlockedIPList()->Clear();
  zol::TZolGUIServerLimits* limits = Module->ServerLimits();
  limits->SetMaxSessions(zol::TZolGUIServerLimits::kDefaultMaxSessions);
  limits->SetMaxRequests(50);
  limits->SetSessionRestrict(zol::srNone);
  limits->SetAntiFloodPerIP(0);
  Module->SetOptions({zol::soAutoPlatformSwitch, zol::soWipeShadowSessions});
  Module->ExOptions()->SetXFrameOptions(zol::zxoDefault);
  Module->SetAllowWebMonitor(true);
  Module->SetAllowMultiIP(true);
  Module->SetUrlPath("");
  Module->OnHTTPCommand.Clear();
  Module->OnHTTPDocument.Clear();
  Module->FreeFloodList();
  EXPECT_EQ(Module->ServerStats()->ActiveRequests(), 0);
  for (TRouteSession* s : List->Sessions)
    EXPECT_EQ(s->Busy.load(), 0) << "a request left session " << s->SessionId() << " busy";
}

// Method and body keep the Request defaults. Only the target, address and headers are set.
Answer RoutingTest::Get(const std::string& Target, const std::string& Address,
                        std::vector<std::pair<std::string, std::string>> Headers) {
  Request r;
  r.target = Target;
  r.address = Address;
  r.headers = std::move(Headers);
  return Send(Module, r);
}

// Builds the expected page from the module's own template, so tests can compare response bodies
// exactly.
std::string InvalidSessionPage(const std::string& Url, bool Ajax) {
  auto* module = zol::ZolServerInstance();
  return zol::zolTerminateMsg("Invalid session or session Timeout.", Url, "",
                              module->ServerMessages()->InvalidSessionTemplate(), Ajax);
}

std::string ExceptionPage(const std::string& Message, const std::string& Url, bool Ajax) {
  auto* module = zol::ZolServerInstance();
  return zol::zolTerminateMsg(Message, Url, "", module->ServerMessages()->ExceptionTemplate(), Ajax);
}

} // namespace routetest
