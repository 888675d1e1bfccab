// The session's request pipeline: the ordering of its sequenced Ajax requests (one at a time, in
// browser order, with waits, a limit on pending requests and the recovery of lost numbers), the
// cache of recent answers that resends are served from, and the hand-off of every answer to
// compression and byte counting.
//
// What the browser learns from the answers while it sends numbered requests ("_seq_", hex):
//   401 with an empty body  the request came too early (an earlier number is missing): send it
//                           again later, with "_f_=1";
//   401 with the body "F"   the missing number was given up: go on with the numbers after it,
//                           and send the given-up request again (it then runs, being below the
//                           expected number);
//   503                     the server is paused, the session ended while the request waited,
//                           or too many requests of the session are pending;
//   "___BASE64___" + text   the answer, Base64 of its URL-encoded text ("base64=1" asked for it);
//   "@@@" + text            an answer that replaces the whole answer the script expected.
// A resend of a number already answered gets the cached answer again, with status 200.
#include "server/zolGUIApplication.h"

#include "bridge/ExtHTTPServer.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/http/Multipart.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/Clock.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"
#include "server/zolLogger.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace zol {

namespace {

// What GetRequest answers when nothing is cached, and what the cache list holds for an answer
// kept in a file.
const String kNoAnswer(1, '\0');

// A waiting request looks at its turn again at least this often (interval clock, ms).
constexpr uint32_t kSeqRecheckMs = 20;
// How long a request waits for a missing number before it is rejected: a first try, a resend.
constexpr uint32_t kSeqWaitFirstTry = 10000;
constexpr uint32_t kSeqWaitResend = 2000;
// Rejections of one missing number after which it is given up.
constexpr int32_t kMaxFailedSeqCount = 32;

// Sequence numbers are signed 32-bit and may wrap.
int32_t nextSeq(int32_t Seq) {
  return int32_t(uint32_t(Seq) + 1u);
}

// The cache list keeps each answer's sequence number in the entry's object slot.
plat::TObject* seqTag(int32_t Seq) {
  return reinterpret_cast<plat::TObject*>(static_cast<intptr_t>(Seq));
}

int32_t tagSeq(plat::TObject* Tag) {
  return int32_t(reinterpret_cast<intptr_t>(Tag));
}

String str(int64_t Value) {
  return plat::IntToStr(Value);
}

bool serverPaused(const TZolRequestScope& Scope) {
  TZolGUIServerModule* srv = Scope.Module();
  return srv && srv->NotActive();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The wake-up of waiting requests

uint64_t TZolGUISession::TSeqSignal::Generation() const {
  std::lock_guard g(FLock);
  return FGeneration;
}

void TZolGUISession::TSeqSignal::Pulse() {
  std::lock_guard g(FLock);
  ++FGeneration;
  FCv.notify_all();
}

void TZolGUISession::TSeqSignal::WaitAfter(uint64_t Seen, uint32_t Ms) {
  bool counted = false;
  plat::TimedWait(FLock, FCv, Ms, [&] {
    if (!counted) {
      counted = true;
      ++FWaitsBegun;
    }
    return FGeneration != Seen;
  });
}

uint64_t TZolGUISession::TSeqSignal::WaitsBegun() const {
  std::lock_guard g(FLock);
  return FWaitsBegun;
}

// ---------------------------------------------------------------------------------------------
// One request's keys and one round of its loop

struct TZolGUISession::TSeqKeys {
  int32_t Seq = -1; // -1: not sequenced
  bool Resend = false;
  String Event;
  bool Data = false;
  bool Base64 = false;
  bool Upload = false; // a multipart request
  // The browser's report on the request it believes lost, and its queue at the resend.
  int32_t Status = 0;
  String StatusText;
  bool TimedOut = false;
  String QueueFailed, QueueActive, QueueRetry, QueueSent;
};

struct TZolGUISession::TSeqRound {
  bool Done = false;    // the request leaves the loop after this round
  bool Runs = false;    // it runs its page or event
  bool GaveUp = false;  // it gave the missing number up
  bool Aborted = false; // the session ended or the server paused while it waited
};

TZolGUISession::TSeqKeys TZolGUISession::readSeqKeys(const TZolRequestScope& Scope) {
  plat::TIdHTTPRequestInfo* request = Scope.Request();
  TSeqKeys keys;
  keys.Upload = plat::ContainsText(request->ContentType(), "multipart/form-data");
  std::function<String(const String&)> value;
  plat::TAutoFree<plat::TStringList> fields;
  if (keys.Upload) {
    fields.reset(plat::NewObject<plat::TStringList>());
    plat::TMemoryStream* body = request->PostStream();
    const std::string_view bytes =
        body ? std::string_view(reinterpret_cast<const char*>(body->Memory()), size_t(body->Size()))
             : std::string_view();
    plat::MultipartFields(request->ContentType(), bytes, fields.get());
    value = [&](const String& Name) { return fields->Values(Name); };
  } else {
    TZolStrings* params = Scope.Params();
    value = [params](const String& Name) { return params->Values(Name); };
  }
  keys.Seq = plat::StrToIntDef("$" + plat::Trim(value("_seq_")), -1);
  keys.Resend = value("_f_") == "1";
  keys.Event = value("Evt");
  keys.Data = plat::SameText(keys.Event, "data");
  keys.Base64 = value("base64") == "1";
  keys.Status = plat::StrToIntDef(value("_fs_"), 0);
  keys.StatusText = value("_fst_");
  keys.TimedOut = value("_ft_") == "true";
  keys.QueueFailed = value("_qf_");
  keys.QueueActive = value("_qa_");
  keys.QueueRetry = value("_qr_");
  keys.QueueSent = value("_qs_");
  return keys;
}

// FLastReceivedSequence ends the run of consecutive numbers that have reached the session,
// handled or not.
void TZolGUISession::noteArrival(int32_t Seq) {
  int32_t last = FLastReceivedSequence.load();
  if (nextSeq(last) == Seq)
    FLastReceivedSequence.compare_exchange_strong(last, Seq);
}

void TZolGUISession::logSeqArrival(const TSeqKeys& Keys) {
  if (Keys.Seq < 0)
    return;
  if (FFullSequenceLog)
    seqLog("iSeq: Id: " + str(Keys.Seq) + ", Evt: " + Keys.Event + ", [" + SessionId() + "]");
  if (Keys.Resend && FAdvRecoveryLog) {
    String text = "Failed Sequence Recovery: SeqId: " + str(Keys.Seq) + ", Event: " + Keys.Event;
    if (FAdvRecoveryDetailedLog)
      text += ", Status: " + str(Keys.Status) + ", StatusText: \"" + Keys.StatusText +
              "\", TimedOut: " + (Keys.TimedOut ? "true" : "false") + ", cQs: f:" + Keys.QueueFailed +
              ", s:" + Keys.QueueSent + ", a:" + Keys.QueueActive + ", r:" + Keys.QueueRetry;
    seqLog(text);
  }
}

// Runs with the session lock held.
void TZolGUISession::decideRound(const TSeqKeys& Keys, uint32_t Start, TZolRequestScope& Scope,
                                 TSeqRound& Round) {
  TZolRequestScope::Step("sequence");
  plat::TIdHTTPResponseInfo* answer = Scope.Response();
  if (GetTerminated() || serverPaused(Scope)) {
    answer->SetResponseNo(503);
    Round.Done = Round.Aborted = true;
    return;
  }
  const int32_t seq = Keys.Seq;
  noteArrival(seq);
  FCurrSeq = seq;
  if (seq < 0) {
    Round.Done = Round.Runs = true;
    return;
  }
  if (FAdvRecovery) {
    const String cached = GetRequest(seq);
    if (cached != kNoAnswer) {
      SendDirectly(cached, answer, 200);
      if (FAdvRecoveryLog)
        seqLog("Sequence sent from cache:  SeqId: " + str(seq));
      Round.Done = true;
      return;
    }
  }
  // A number at or below the expected one runs, also one handled before that has no cached
  // answer: the browser sent it again.
  const int32_t expected = nextSeq(FLastSequence);
  if (seq <= expected) {
    Round.Done = Round.Runs = true;
    return;
  }

  uint32_t elapsed = zolRealTickDiff(plat::GetTickCount(), Start);
  if (!FAdvRecovery) {
    if (elapsed > kSeqWaitFirstTry && FPendingRequests.load() == 1) {
      Round.Done = Round.Runs = true;
    } else if (elapsed > FSeqWaitTimeout) {
      Round.Done = Round.Runs = true;
      seqLog("Internal Error: SEQ WAIT TIMEOUT: " + str(elapsed) + " ms");
    }
    return;
  }

  // The missing number has arrived and waits for the lock: give it the Ajax time-out.
  const uint32_t limit = expected <= FLastReceivedSequence.load() ? FSeqWaitTimeout
                         : Keys.Resend                            ? kSeqWaitResend
                                                                  : kSeqWaitFirstTry;
  if (elapsed <= limit)
    return;
  if (FAdvRecoveryLog) {
    const String text = "TDiff:" + str(elapsed) + ", Event: " + Keys.Event + ", Expected: " + str(expected) +
                        ", Received: " + str(seq) + ", [" + SessionId() + "]";
    seqLog((Keys.Resend ? "Failed Sequence Recovery : " : "Sequence Error Timeout : ") + text);
  }
  const uint32_t now = plat::GetTickCount();
  if (expected != FFailedSeq) {
    FFailedRetryTout = now;
    FFailedSeq = expected;
    FFailedSeqCnt = 0;
    if (FAdvRecoveryLog)
      seqLog("Failed Sequence Reset to: " + str(expected));
  } else {
    ++FFailedSeqCnt;
  }
  elapsed = zolRealTickDiff(now, FFailedRetryTout);
  if (FFailedSeqCnt >= kMaxFailedSeqCount || FSeqRecoverFailureTimeout < elapsed) {
    if (FAdvRecoveryLog)
      seqLog("Missing Sequence: Exp:" + str(expected) + ", TDiff:" + str(elapsed) + "/" +
             str(FSeqRecoverFailureTimeout) + ", FCnt:" + str(FFailedSeqCnt));
    FLastSequence = expected;
    SendDirectly("F", answer, 401);
    Round.Done = Round.GaveUp = true;
    return;
  }
  SendDirectly(String(), answer, 401);
  if (FAdvRecoveryDetailedLog)
    seqLog("Rejected Sequence : " + str(seq) + ", Expected: " + str(expected) +
           ", RecoverFailureTimeout: " + str(FSeqRecoverFailureTimeout) + ", FTime: " + str(elapsed));
  Round.Done = true;
}

// Runs with the session lock held. The request is bound to the session and the session to the
// thread for the run only: this is the request's one thread-scope set-up, which everything below
// (the application, the bridge's road, the page or event, the answer) runs in. The application
// object is made before the bridge's road runs, and reads the request through the base as the
// road does.
void TZolGUISession::runRequest(const TSeqKeys& Keys, TZolRequestScope& Scope) {
  TZolRequestScope::Step("run");
  plat::TIdHTTPRequestInfo* request = Scope.Request();
  if (FFullSequenceLog || Keys.Resend)
    seqLog("Processing: Id: " + str(Keys.Seq) + ", Evt: " + Keys.Event);
  // The restart URL, when none was given: the server's own setting, else where the page came
  // from, when that is this session's own site.
  if (FUrlReferer.empty() && ZolIsAjaxRequest(request)) {
    TZolGUIServerModule* srv = Scope.Module();
    if (srv && !srv->UrlReferer().empty())
      FUrlReferer = srv->UrlReferer();
    else if (!request->Referer().empty())
      FUrlReferer = SafeReferer(request->Referer());
  }

  TZolThreadScopeGuard thread(this);
  struct ScopeOfRun {
    std::atomic<TZolRequestScope*>& Field;
    ~ScopeOfRun() { Field = nullptr; }
  } scopeOfRun{FScope};
  FScope = &Scope;
  {
    TRequestBinding bound(this, request, Scope.Response());
    FIsUpload = Keys.Upload;
    FIsData = Keys.Data;
    FIsHTML = false;
    FBase64 = Keys.Base64;
    FRequestRecorded = false;
    InitApplication();
    // A recording is for playback: every request of the session goes in, its events too.
    if (FIsRecording)
      AddRecordSnap();
    TZolRequestScope::Step("dispatch page or event");
    RunRequestRoad();
  }
  TZolRequestScope::Step("answer");
  DeliverAnswer(Scope.Response());
}

// Runs with the session lock held, also when the round raised.
void TZolGUISession::endRound(const TSeqKeys& Keys, const TSeqRound& Round) {
  if (Round.Done) {
    if (FFullSequenceLog || Keys.Resend)
      seqLog(Round.Aborted
                 ? String("Aborted")
                 : "Processed: Id: " + str(Keys.Seq) + ", Evt: " + Keys.Event + ", [" + SessionId() + "]");
    if ((Round.Runs || Round.GaveUp) && Keys.Seq >= 0 && Keys.Seq > FLastSequence) {
      FLastSequence = Keys.Seq;
      if (FFullSequenceLog)
        seqLog("FLastSequence set:" + str(Keys.Seq));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The request road of the session

void TZolGUISession::HandleRequest(plat::TIdHTTPRequestInfo* ARequest, plat::TIdHTTPResponseInfo* AResponse) {
  if (TZolRequestScope* scope = TZolRequestScope::Current(); scope && scope->Request() == ARequest) {
    HandleScopedRequest(*scope);
    return;
  }
  TZolRequestScope own(ZolServerInstance(), ARequest, AResponse);
  HandleScopedRequest(own);
}

void TZolGUISession::HandleScopedRequest(TZolRequestScope& Scope) {
  // An answer without a body still says so.
  struct EmptyAnswer {
    plat::TIdHTTPResponseInfo* R;
    ~EmptyAnswer() {
      if (R->ContentLength() < 0 && R->ContentText().empty() && !R->ContentStream())
        R->SetContentLength(0);
    }
  } emptyAnswer{Scope.Response()};
  // Only the session's own flag is read here, outside the session lock: the main module may be
  // rebuilt by the running request. A session ended through its module has the flag set by the
  // request that ended it, and a request already waiting sees the module's flag under the lock.
  if (serverPaused(Scope))
    Scope.Response()->SetResponseNo(503);
  else if (!FTerminated.load())
    HandleWebRequest(Scope);
  else {
    TerminateAfterSecs(2);
    sendSecretCookie(true, Scope.Response());
  }
}

// The session's steps of a request: its keys read, the pending count taken, then rounds under
// the session lock (its turn decided; in its turn, the run) until one is the last; the answer is
// finished on every way out.
void TZolGUISession::HandleWebRequest(TZolRequestScope& Scope) {
  const uint32_t start = plat::GetTickCount();
  // Every answer, also an early 503 or one cut short by an exception, is compressed when the
  // browser accepts it and counted.
  struct Finish {
    TZolRequestScope& Scope;
    ~Finish() { Scope.FinishAnswer(); }
  } finish{Scope};

  TZolRequestScope::Step("params");
  const TSeqKeys keys = readSeqKeys(Scope);
  // Counted first and refused after, so that two requests never pass the limit together.
  if (++FPendingRequests > kMaxPendingRequests && !keys.Upload) {
    --FPendingRequests;
    Scope.Response()->SetResponseNo(503);
    return;
  }
  struct PendingSlot {
    TZolGUISession* S;
    ~PendingSlot() {
      --S->FPendingRequests;
      S->FSeqEvent.Pulse();
    }
  } slot{this};
  noteArrival(keys.Seq);
  logSeqArrival(keys);

  for (;;) {
    TSeqRound round;
    uint64_t seen = 0;
    {
      std::unique_lock lock(FCS);
      try {
        decideRound(keys, start, Scope, round);
        if (round.Runs)
          runRequest(keys, Scope);
      } catch (...) {
        round.Done = true;
        endRound(keys, round);
        throw;
      }
      endRound(keys, round);
      if (round.Done)
        return;
      // Seen before the lock goes: a round that finishes after this one pulses later.
      seen = FSeqEvent.Generation();
    }
    FSeqEvent.WaitAfter(seen, kSeqRecheckMs);
  }
}

plat::TIdHTTPRequestInfo* TZolGUISession::ARequest() const {
  const TZolRequestScope* scope = FScope.load();
  return scope ? scope->Request() : nullptr;
}

plat::TIdHTTPResponseInfo* TZolGUISession::AResponse() const {
  const TZolRequestScope* scope = FScope.load();
  return scope ? scope->Response() : nullptr;
}

TZolGUIServerModule* TZolGUISession::RequestModule() const {
  const TZolRequestScope* scope = FScope.load();
  return scope && scope->Module() ? scope->Module() : ZolServerInstance();
}

// ---------------------------------------------------------------------------------------------
// The answer cache

void TZolGUISession::SendDirectly(const String& Text, plat::TIdHTTPResponseInfo* AResponse, int Code) {
  if (!Text.empty())
    AResponse->SetContentText(Text);
  AResponse->SetResponseNo(Code);
}

String TZolGUISession::SeqFileName(int32_t Seq) const {
  return FSeqCacheFolder + str(Seq);
}

int TZolGUISession::CachedAnswerCount() const {
  return FRequestQueue ? FRequestQueue->Count() : 0;
}

void TZolGUISession::PushRequest(int32_t Seq, const String& Text) {
  if (!FRequestQueue || FRequestQueue->IndexOfObject(seqTag(Seq)) >= 0)
    return;
  if (plat::Utf8Length(Text) <= kMaxMemoryAnswer)
    FRequestQueue->AddObject(Text, seqTag(Seq));
  else if (SeqPushToFile(Seq, Text))
    FRequestQueue->AddObject(kNoAnswer, seqTag(Seq));
  else
    return;
  if (FRequestQueue->Count() > kMaxCachedAnswers) {
    const int32_t oldest = tagSeq(FRequestQueue->Objects(0));
    const bool inFile = FRequestQueue->Strings(0) == kNoAnswer;
    FRequestQueue->Delete(0);
    if (inFile)
      SeqDeleteFile(oldest);
  }
}

String TZolGUISession::GetRequest(int32_t Seq) {
  const int index = FRequestQueue ? FRequestQueue->IndexOfObject(seqTag(Seq)) : -1;
  if (index < 0)
    return kNoAnswer;
  const String text = FRequestQueue->Strings(index);
  return text == kNoAnswer ? SeqGetFromFile(Seq) : text;
}

// The file holds the answer's UTF-16LE code units, nothing else.
bool TZolGUISession::SeqPushToFile(int32_t Seq, const String& Text) {
  const String name = SeqFileName(Seq);
  const std::u16string units = plat::Utf8ToUtf16(Text);
  String bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t unit : units) {
    bytes.push_back(char(unit & 0xFF));
    bytes.push_back(char(unit >> 8));
  }
  FILE* file = std::fopen(plat::ToNativePath(name).c_str(), "wb");
  if (!file) {
    seqLog("Error creating SEQ file:" + name + ", Error:" + str(errno));
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    seqLog("Error creating SEQ file:" + name + ", Error:" + str(written ? errno : error));
    std::remove(plat::ToNativePath(name).c_str());
    return false;
  }
  return true;
}

String TZolGUISession::SeqGetFromFile(int32_t Seq) {
  FILE* file = std::fopen(plat::ToNativePath(SeqFileName(Seq)).c_str(), "rb");
  if (!file)
    return kNoAnswer;
  String bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, n);
  std::fclose(file);
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  return plat::Utf16ToUtf8(units);
}

void TZolGUISession::SeqDeleteFile(int32_t Seq) {
  std::remove(plat::ToNativePath(SeqFileName(Seq)).c_str());
}

// ---------------------------------------------------------------------------------------------

void TZolGUISession::seqLog(const String& Text) {
  // The forwarded address is written by the running request: read it under the session lock.
  std::lock_guard g(FCS);
  Log(Text, String(), FAdvRecoveryLog ? "ConnectionLog" : "");
}

} // namespace zol
