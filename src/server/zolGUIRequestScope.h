#pragma once
// One request from the listener's hand-over to its answer: what it carries (the request, the
// answer, the split parameters, the module, the session it runs in), what it holds for as long
// as it lives (the session's busy count, the module bound to the thread) and the steps of its
// road, in order, in one place.
#include "bridge/request_params.h"
#include "server/zolGUIServer.h"

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace plat {
class TIdHTTPRequestInfo;
class TIdHTTPResponseInfo;
} // namespace plat

namespace zol {

class TIdExtSession;

// The Host header when it is a host name or address with an optional port, else empty.
std::string ZolValidHost(const std::string& Host);

class TZolRequestScope {
public:
  // Binds Module to the calling thread until the scope ends.
  TZolRequestScope(TZolGUIServerModule* Module, plat::TIdHTTPRequestInfo* Request,
                   plat::TIdHTTPResponseInfo* Response);
  // Ends the session's busy count and puts the thread's previous bindings back, however the
  // request ended.
  ~TZolRequestScope();
  TZolRequestScope(const TZolRequestScope&) = delete;
  TZolRequestScope& operator=(const TZolRequestScope&) = delete;

  // The whole road: receive, admit, the application's document hooks, the file road or the
  // session road; an exception on the way becomes the error answer.
  void Run();
  // The session road alone (node commands, the request slot, the session, its pipeline, the
  // answer's headers); an exception leaves it. True when something answered the request.
  bool RunSessionRoad(bool IsSSL);
  // The session road's continuation: the session the request names, else a new one past the
  // monitor gate, of the class its document names, in a session slot, unless a redirect answers
  // instead, within the flood rules. The session is held busy by the scope; Handled tells whether
  // something answered the request (a redirect answers without a session).
  TIdExtSession* OpenSession(bool& Handled);

  // The answer's finishing steps (compression when the browser accepts it, the sent bytes);
  // they run once, however often they are asked for.
  void FinishAnswer();

  TZolGUIServerModule* Module() const { return FModule; }
  plat::TIdHTTPRequestInfo* Request() const { return FRequest; }
  plat::TIdHTTPResponseInfo* Response() const { return FResponse; }
  // The request's parameters as they arrived, split once and shared by every step.
  TZolStrings* Params() const;
  TIdExtSession* Session() const { return FSession; }
  // The session found or made for the request, counted busy: the scope ends that count.
  void HoldSession(TIdExtSession* Session);
  bool IsSSL() const { return FIsSSL; }
  const std::string& ScriptName() const { return FScriptName; }

  // The session id a request names: its key among the parameters, or inside an encoded callback
  // URL; empty when it names none.
  static std::string NamedSessionId(plat::TIdHTTPRequestInfo* Request);

  // The scope of the request the calling thread serves, or null.
  static TZolRequestScope* Current();
  // The module of the request the calling thread serves: the scope's, or on a session's worker
  // the module of the request the session runs. Where no request runs (design and load time,
  // timers between requests) the thread's module, else the process's.
  static TZolGUIServerModule* CurrentModule();

  // Tests watch the steps of a road through this; without a recorder a step costs one load.
  using TStepRecorder = std::function<void(std::string_view Step)>;
  static void SetStepRecorder(const TStepRecorder* Recorder) { sRecorder.store(Recorder); }
  static void Step(std::string_view Name) {
    if (const TStepRecorder* recorder = sRecorder.load(std::memory_order_relaxed))
      (*recorder)(Name);
  }

private:
  // What a new session's steps find out on the way, and the session slot they hold until the
  // session is in the list.
  struct TNewSession;
  // Counts the request as running inside sessions for as long as it lives.
  class TRequestSlot {
  public:
    explicit TRequestSlot(TZolGUIServerModule* Module);
    ~TRequestSlot();
    TRequestSlot(const TRequestSlot&) = delete;
    TRequestSlot& operator=(const TRequestSlot&) = delete;

  private:
    TZolGUIServerModule* FModule;
  };

  void receive();
  bool refused();
  bool answeredByDocument();
  bool servedFile();
  bool answeredNodeCommand();
  TRequestSlot requestSlot();
  bool findSession(bool& Handled);
  void prepareAnswer();
  bool namedSession();
  void monitorGate(TNewSession& New);
  void sessionClass(TNewSession& New);
  void sessionSlot(TNewSession& New);
  bool redirected(TNewSession& New);
  void floodRules(TNewSession& New);
  void create(TNewSession& New);
  void pipeline();
  void answer();
  void countReceived();
  void fail(std::exception_ptr E);

  TZolGUIServerModule* FModule;
  plat::TIdHTTPRequestInfo* FRequest;
  plat::TIdHTTPResponseInfo* FResponse;
  TZolServerInstanceScope FModuleBinding;
  TZolRequestScope* FPrevious;
  TIdExtSession* FSession = nullptr; // counted busy while the scope holds it
  std::string FPeerIP;               // the connection's own peer, before a front server's forwarded address
  bool FIsSSL = false;
  bool FReceivedCounted = false;
  bool FFinished = false;
  std::string FScriptName;

  static inline std::atomic<const TStepRecorder*> sRecorder{nullptr};
};

} // namespace zol
