/*
 * Plays one browser event against the test server the way the client script does, and sorts the
 * server's answer into kinds. Each request goes on a fresh connection. play resends the same
 * sequence number with the resend flag while the answer says too early or given up. ReadAnswer
 * unwraps a marked base64 body by decoding it and then percent-decoding the result.
 */
#include "BrowserPlayer.h"
#include "support/EventRequests.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>

namespace pellumtest {

namespace {

const char* const kBase64Mark = "___BASE64___";
const char* const kDirectMark = "@@@";

int base64Value(char C) {
  if (C >= 'A' && C <= 'Z')
    return C - 'A';
  if (C >= 'a' && C <= 'z')
    return C - 'a' + 26;
  if (C >= '0' && C <= '9')
    return C - '0' + 52;
  if (C == '+')
    return 62;
  if (C == '/')
    return 63;
  return -1;
}

int hexValue(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  return -1;
}

bool startsWith(const std::string& Text, const char* Mark) {
  return Text.rfind(Mark, 0) == 0;
}

} // namespace

// Trailing '=' padding is stripped first. The whole text must be a multiple of four long with at
// most two pad characters, and any other character outside the alphabet, including a '=' in the
// middle, fails the decode.
std::optional<std::string> DecodeBase64Text(const std::string& Text) {
  std::string body = Text;
  while (!body.empty() && body.back() == '=')
    body.pop_back();
  if (Text.size() % 4 != 0 || Text.size() - body.size() > 2)
    return std::nullopt;
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : body) {
    const int v = base64Value(c);
    if (v < 0)
      return std::nullopt;
    bits = (bits << 6) | unsigned(v);
    count += 6;
    // Each character adds 6 bits and every full 8 are emitted; leftover bits are dropped, so three
    // characters (18 bits) give two bytes.
    if (count >= 8) {
      count -= 8;
      out.push_back(char((bits >> count) & 0xFF));
    }
  }
  return out;
}

std::optional<std::string> DecodePercent(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '%') {
      out.push_back(Text[i]);
      continue;
    }
    // A '%' needs two characters after it, both hex digits in either case; otherwise the whole
    // text is rejected. A '+' stays as it is.
    if (i + 2 >= Text.size())
      return std::nullopt;
    const int hi = hexValue(Text[i + 1]), lo = hexValue(Text[i + 2]);
    if (hi < 0 || lo < 0)
      return std::nullopt;
    out.push_back(char(hi * 16 + lo));
    i += 2;
  }
  return out;
}

PlayedAnswer ReadAnswer(const std::optional<httptest::Response>& Response) {
  PlayedAnswer a;
  if (!Response)
    return a;
  a.status = Response->status;
  a.raw = Response->body;
  switch (a.status) {
  case 200:
    // A body that fails either decode becomes Other with empty text, not Script.
    if (startsWith(a.raw, kBase64Mark)) {
      const auto bytes = DecodeBase64Text(a.raw.substr(std::char_traits<char>::length(kBase64Mark)));
      const auto text = bytes ? DecodePercent(*bytes) : std::nullopt;
      a.kind = text ? PlayedAnswer::Script : PlayedAnswer::Other;
      a.text = text.value_or("");
    } else if (startsWith(a.raw, kDirectMark)) {
      a.kind = PlayedAnswer::Direct;
      a.text = a.raw.substr(std::char_traits<char>::length(kDirectMark));
    } else {
      a.kind = PlayedAnswer::Script;
      a.text = a.raw;
    }
    break;
  case 401:
    // A 401 with an empty body is TooEarly, with exactly "F" GivenUp, and with anything else
    // Other; a missing response keeps the answer's defaults.
    a.kind = a.raw.empty()  ? PlayedAnswer::TooEarly
             : a.raw == "F" ? PlayedAnswer::GivenUp
                            : PlayedAnswer::Other;
    break;
  case 503:
    a.kind = PlayedAnswer::Refused;
    break;
  default:
    a.kind = PlayedAnswer::Other;
  }
  return a;
}

BrowserPlayer::BrowserPlayer(uint16_t Port, std::string SessionId, std::string Prefix, std::string Cookie)
    : FPort(Port), FSessionId(std::move(SessionId)), FPrefix(std::move(Prefix)), FCookie(std::move(Cookie)) {}

std::string BrowserPlayer::eventTarget(int32_t Seq, const std::string& Obj, const std::string& Evt,
                                       const std::string& Extra, bool Resend) const {
  char hex[16];
  // The sequence number goes out in lower-case hex, followed by the resend flag and then Extra,
  // which is appended unchanged.
  std::snprintf(hex, sizeof hex, "%x", unsigned(Seq));
  return testsupport::EventTarget(
      FSessionId,
      testsupport::EventQuery(Obj, Evt, std::string("_seq_=") + hex + (Resend ? "&_f_=1" : "") + Extra),
      FPrefix);
}

std::optional<httptest::Response> BrowserPlayer::send(const std::string& Target,
                                                      const std::function<void(uint16_t)>& Sent) const {
  httptest::TestClient client(FPort);
  if (!client.connected() ||
      !client.send("GET " + Target + " HTTP/1.1\r\nHost: test\r\nX-Requested-With: XMLHttpRequest\r\n" +
                   (FCookie.empty() ? "" : "Cookie: " + FCookie + "\r\n") + "\r\n"))
    return std::nullopt;
  // Sent learns the connection's local port once the request is written and before the answer is
  // read.
  if (Sent) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(client.socket(), reinterpret_cast<sockaddr*>(&local), &size);
    Sent(ntohs(local.sin_port));
  }
  return client.readResponse();
}

BrowserPlayer::Played BrowserPlayer::play(int32_t Seq, const std::string& Obj, const std::string& Evt,
                                          const std::string& Extra, const Hooks& Watch, int MaxSends) const {
  Played p;
  bool resend = false;
  while (p.sends < MaxSends) {
    // BeforeResend runs before every send except the first, with the count of sends so far.
    if (resend && Watch.BeforeResend)
      Watch.BeforeResend(p.sends);
    p.answer = ReadAnswer(send(eventTarget(Seq, Obj, Evt, Extra, resend), Watch.Sent));
    ++p.sends;
    // Only TooEarly and GivenUp lead to another send with the same sequence number; any other kind
    // ends the loop with that answer, and a MaxSends of 0 or less sends nothing.
    if (p.answer.kind == PlayedAnswer::TooEarly)
      ++p.tooEarly;
    else if (p.answer.kind == PlayedAnswer::GivenUp)
      ++p.givenUp;
    else
      break;
    resend = true;
  }
  return p;
}

} // namespace pellumtest
