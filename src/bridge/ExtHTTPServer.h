#pragma once
// The session base of the bridge: the request road (start page, event, public file, not found),
// the statement buffer of the request being handled, the registry of the session's browser-side
// object names, the binding of the session to the thread that serves it, the MIME table of
// served files, and the HTTP server class that the listener is made from.
#include "bridge/request_params.h"
#include "platform/http/HTTPServer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Object.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {
class TStringList;
class TStrings;
} // namespace plat

namespace zol {

using String = std::string;

inline constexpr uint16_t DEFAULT_PORT = 8077;

// The HTTP server class the server module makes its listener from; it adds nothing.
class TIdExtHTTPServer : public plat::TIdHTTPServer {
  PLAT_CLASS(TIdExtHTTPServer, plat::TIdHTTPServer)
};

// The type of the file name's extension in the platform's one list (letter case ignored),
// "text/html" when unknown.
String FileType2MimeType(const String& AFileName);

// A parameterless method of an object that the browser may call back by its published name.
using TExtProcedure = plat::TEvent<void()>;

// One browser session as the bridge sees it: it takes the session's requests one at a time,
// binds itself to the serving thread for each, and keeps the statement buffer and the registry of
// the browser-side names that live as long as the session.
class TIdExtSession : public plat::TObject {
  PLAT_CLASS(TIdExtSession, plat::TObject)
public:
  // The construction steps: Create is the per-layer step, which CreateInitialized runs first
  // before it records who made the session and for whom.
  virtual void Create(int NewSocket) = 0;
  virtual void CreateInitialized(plat::TObject* AOwner, const String& SessionID, const String& RemoteIP);

  // The request road, for every request of the session: binds the session to the thread for the
  // request, then runs the building blocks below in order (the request bound, the road, the
  // answer delivered).
  virtual void HandleRequest(plat::TIdHTTPRequestInfo* ARequest, plat::TIdHTTPResponseInfo* AResponse);
  virtual String GetPathInfo();
  // Records the client's address.
  virtual void GetRemoteHost(const String& Value);
  virtual bool BeforeHandleRequest();
  virtual void AfterHandleRequest();
  // "HTTP_ACCEPT_LANGUAGE" reads Accept-Language; empty outside a request. The bridge's marks
  // are removed from the value.
  virtual String GetRequestHeader(const String& HeaderName);
  // E is null when there is no exception; Msg may be empty when there is one.
  virtual void OnError(const plat::Exception* E, const String& Msg) = 0;
  virtual void OnNotFoundError();
  virtual void SetPaths() = 0;
  virtual void HandleEvent() = 0;
  virtual void Home() = 0;
  virtual void Logout();

  // The parameter's value as it arrived (not percent-decoded), empty when absent; the name's
  // letter case is ignored.
  String GetQuery(const String& ParamName) const;
  String Query(const String& ParamName) const { return GetQuery(ParamName); }
  String PathInfo() { return GetPathInfo(); }
  String RequestHeader(const String& HeaderName) { return GetRequestHeader(HeaderName); }
  TZolStrings* QParams() const;
  bool IsAjax() const { return FIsAjax; }
  // The request being handled; null outside a request.
  plat::TIdHTTPRequestInfo* CurrentRequest() const { return FCurrentRequest; }

  // Registry of object names. The key is the name without its IdentDelim characters; keys are
  // compared without regard to letter case. An entry may hold no object (a declared name).
  void AddToGarbage(const String& Name, plat::TObject* Obj);
  void DeleteFromGarbage(plat::TObject* Obj, bool KeepReference);
  void DeleteFromGarbage(const String& Name);
  plat::TObject* FindObject(const String& Name) const;
  bool ExistsReference(const String& Name) const;
  int GarbageCount() const;
  // The names of browser objects whose proxies went during a request: the page forgets them
  // with the next answer that is a script, once that answer's statements have run.
  void ForgetName(const String& Name);
  // The statement that has the page forget the names gathered since the last one ("zolForget"
  // with the names), or empty when there are none; either way the list starts anew.
  String TakeForgetStatement();
  void DropForgottenNames() { FForgotten.clear(); }

  // The published name of a method of this session's class, empty when it is not published.
  // Answered from the published methods of the class and its ancestors.
  virtual String MethodName(const TExtProcedure& Method) const;
  // "/" and the name. The script's own path comes from the server's settings (the session class
  // adds it), never from a request parameter.
  virtual String MethodURI(const String& AMethodName);
  String MethodURIProc(const TExtProcedure& AMethodName);

  const String& SessionId() const { return FSessionId; }
  const String& RemoteHost() const { return FRemoteHost; }
  const String& RemoteIP() const { return FRemoteHost; }
  plat::TDateTime LastTimeStamp() const { return FLastTimeStamp; }
  void SetLastTimeStamp(plat::TDateTime Value) { FLastTimeStamp = Value; }

  // The statement buffer of the request being handled.
  String Response;

protected:
  // Binds a request to the session for a scope: the request and its answer become current and
  // the request's parameter list (RequestParams) becomes the session's; all of it is let go when
  // the scope ends, however it ends. The parameter list stays for reads until the next request.
  class TRequestBinding {
  public:
    TRequestBinding(TIdExtSession* Session, plat::TIdHTTPRequestInfo* ARequest,
                    plat::TIdHTTPResponseInfo* AResponse);
    ~TRequestBinding();
    TRequestBinding(const TRequestBinding&) = delete;
    TRequestBinding& operator=(const TRequestBinding&) = delete;

  private:
    TIdExtSession* FSession;
  };
  // The road of a bound request: the statement buffer emptied, BeforeHandleRequest, then the start
  // page, an event, a public file or the not-found answer, and AfterHandleRequest (also when the
  // road raised).
  void RunRequestRoad();
  // The statement buffer becomes the answer's text unless the answer is a stream or a 304.
  void DeliverAnswer(plat::TIdHTTPResponseInfo* AResponse);

  void Destroy() override;
  // The folder that requests for files are answered from; nothing above it, and never the
  // executable's own folder, is served. The executable's folder "public" unless overridden.
  virtual String GetPublicPath() const;
  // Takes the request's parameter list for the session's reads, once per request (the request's
  // binding does it).
  void TakeRequestParams(plat::TIdHTTPRequestInfo* ARequest);

  plat::TIdHTTPRequestInfo* FCurrentRequest = nullptr; // not owned; set while a request runs
  bool FNewThread = false;
  TZolStrings* FParams = nullptr;                     // owned
  plat::TIdHTTPRequestInfo* FParamsRequest = nullptr; // the request FParams was taken from, while it runs
  bool FIsXMLHttp = false;
  bool FIsUpload = false;
  bool FIsData = false;
  bool FIsAjax = false;
  String FSessionId;
  String FRemoteHost;
  int FSessionTimeout = 0;
  plat::TDateTime FLastTimeStamp = 0;
  plat::TObject* FOwner = nullptr; // not owned: the session list that made the session

private:
  plat::TStringList& garbage() const;
  bool TryToServeFile();

  plat::TIdHTTPResponseInfo* FCurrentResponse = nullptr; // not owned; set while a request runs

  // Owned, made on first use; sorted. The entries' objects are freed with the session.
  mutable plat::TStringList* FGarbageCollector = nullptr;
  std::vector<String> FForgotten; // names without their IdentDelim characters
};

// Runs a named construction step on a new object of class T, as a named constructor does:
// AfterConstruction follows, and a step that raises leaves nothing behind. Sessions are made
// with CreateInitialized, proxies with their several construction steps.
template <class T, class B, class... P, class... A> T* NewExt(void (B::*Step)(P...), A&&... args) {
  return plat::NewObjectBy<T>(Step, std::forward<A>(args)...);
}

// The request's parameters as DecodeRequestParams reads them, in the request's character set:
// decoded on first use and kept with the request, so that the router, the session road, the
// handlers and the controls all read the one decoded list and none decodes again.
TZolStrings* RequestParams(plat::TIdHTTPRequestInfo* ARequest);

// The session that the calling thread serves, or null.
TIdExtSession* CurrentFCGIThread();
void SetCurrentFCGIThread(TIdExtSession* Value);

// Binds a session to the calling thread for a scope and restores the previous binding when the
// scope ends, also by an exception, so a pooled thread never keeps a stale session.
class CurrentSessionGuard {
public:
  explicit CurrentSessionGuard(TIdExtSession* Session) : FPrevious(CurrentFCGIThread()) {
    SetCurrentFCGIThread(Session);
  }
  ~CurrentSessionGuard() { SetCurrentFCGIThread(FPrevious); }
  CurrentSessionGuard(const CurrentSessionGuard&) = delete;
  CurrentSessionGuard& operator=(const CurrentSessionGuard&) = delete;

private:
  TIdExtSession* FPrevious;
};

} // namespace zol
