#pragma once
// Plays the browser's half of a session's numbered Ajax requests against a running program, the
// way the framework's page scripts do it:
//   - every Ajax request of the page carries the next number in "_seq_" (hex), from 0 on;
//   - 401 with an empty body: the request came before an earlier number reached the server; the
//     script sends the same request again a little later, marked with "_f_=1", until it runs;
//   - 401 with the body "F": the server gave the missing number up and goes on after it; the
//     script sends the request again (it then runs as a number below the expected one);
//   - 503: refused (server paused, session ended, too many requests of the session pending);
//     the script does not send it again;
//   - a body starting "___BASE64___": the rest is Base64 of the URL-encoded answer ("base64=1"
//     asked for it);
//   - a body starting "@@@": a direct answer that replaces the script the request expected.
// Each request goes on a connection of its own, as the browser's parallel requests do.
#include "platform/http/TestClient.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pellumtest {

// Decodes standard Base64; nothing for text that is not.
std::optional<std::string> DecodeBase64Text(const std::string& Text);
// Decodes %XX escapes as the browser's decodeURIComponent does ("+" stays); nothing for a broken
// escape.
std::optional<std::string> DecodePercent(const std::string& Text);

// An answer as the page script reads it.
struct PlayedAnswer {
  enum Kind { Script, Direct, TooEarly, GivenUp, Refused, Other, NoAnswer };
  Kind kind = NoAnswer;
  int status = 0;
  std::string raw;  // the body as it arrived
  std::string text; // the script (decoded from Base64, "@@@" taken off)
};

PlayedAnswer ReadAnswer(const std::optional<httptest::Response>& Response);

class BrowserPlayer {
public:
  // Prefix: the session's path ("/m" for a mobile session). Cookie: what the browser sends in
  // its Cookie header ("name=value; ..."), the session's secret cookie among them; none when empty.
  BrowserPlayer(uint16_t Port, std::string SessionId, std::string Prefix, std::string Cookie = "");

  const std::string& sessionId() const { return FSessionId; }
  // Takes the next number, as the script does for every Ajax request it sends.
  int32_t takeSeq() { return FNextSeq++; }
  // The event request for a number; Extra ("&a=b...") is appended as is.
  std::string eventTarget(int32_t Seq, const std::string& Obj, const std::string& Evt,
                          const std::string& Extra = "", bool Resend = false) const;
  // Sends one request as is on a new connection and reads its answer; Sent as in Hooks.
  std::optional<httptest::Response> send(const std::string& Target,
                                         const std::function<void(uint16_t)>& Sent = nullptr) const;

  struct Played {
    PlayedAnswer answer; // the last answer
    int tooEarly = 0;    // empty 401s seen
    int givenUp = 0;     // 401 "F" seen
    int sends = 0;
  };
  // What a test may watch of a played request. Sent: the request's bytes are written, on the
  // connection with that local port. BeforeResend: the script's pause before it sends again
  // (a test may hold the resend there until it is ready), with the number of sends so far.
  struct Hooks {
    std::function<void(uint16_t LocalPort)> Sent;
    std::function<void(int Sends)> BeforeResend;
  };
  // The whole road of one numbered event: sent, and sent again with "_f_=1" after each 401,
  // until any other answer or MaxSends sends.
  Played play(int32_t Seq, const std::string& Obj, const std::string& Evt, const std::string& Extra = "",
              const Hooks& Watch = {}, int MaxSends = 50) const;

private:
  uint16_t FPort;
  std::string FSessionId;
  std::string FPrefix;
  std::string FCookie;
  std::atomic<int32_t> FNextSeq{0};
};

} // namespace pellumtest
