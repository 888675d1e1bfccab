#pragma once
// The real pellum for end-to-end tests: started from a copy of itself in a temporary folder of
// its own on the port the system gives it, ended in order (and waited for) when the object goes.
#include "platform/http/TestClient.h"
#include "support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pellumtest {

// One line of the kernel's TCP tables (/proc/net/tcp and tcp6): addresses as "HEX:PORT", state
// as two hex digits, queues as "TX:RX".
struct TcpEntry {
  std::string local, remote, state, queues;
};
std::vector<TcpEntry> TcpTable();

// Another program on the server module than pellum, by the path of its binary.
struct ProgramBinary {
  std::string Path;
};

class Pellum {
public:
  // Starts the program with /port=0 and Arguments, Environment ("NAME=value") added to the test's.
  explicit Pellum(const std::vector<std::string>& Arguments,
                  const std::vector<std::string>& Environment = {});
  Pellum(const ProgramBinary& Program, const std::vector<std::string>& Arguments,
         const std::vector<std::string>& Environment = {});
  ~Pellum();
  Pellum(const Pellum&) = delete;
  Pellum& operator=(const Pellum&) = delete;

  // Whether it started and named its port.
  bool ready() const { return FPort != 0; }
  uint16_t port() const { return FPort; }
  // The program's folder, with a trailing "/".
  std::string folder() const { return FProgram.folder(); }
  std::optional<httptest::Response> get(const std::string& Target, const std::string& Headers = "");
  // Waits for the process to end by itself; its exit status, or -1.
  int waitExit(std::chrono::seconds Limit);
  void signal(int Signal) const { FProgram.signal(Signal); }
  // Ends the process in order; its exit status, or -1 when it had to be killed.
  int stop() { return FProgram.stop(); }
  // Whether the process still runs.
  bool alive() { return FProgram.waitExit(std::chrono::milliseconds(0)) == -1; }
  // The process's resident size in KB (VmRSS), 0 when it cannot be read.
  long residentKb() const;

private:
  testsupport::ProgramRunner FProgram;
  uint16_t FPort = 0;
};

// A suite whose tests share one program: started before its first test (with no arguments unless
// the suite's own SetUpTestSuite calls Start with others) and ended after its last.
class PellumSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Start({}); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(Server->ready()); }

  static void Start(const std::vector<std::string>& Arguments) { Server = new Pellum(Arguments); }
  static uint16_t port() { return Server->port(); }
  // The answer to a GET; one of status 0 when none came.
  static httptest::Response get(const std::string& Target, const std::string& Headers = "") {
    std::optional<httptest::Response> r = Server->get(Target, Headers);
    return r ? *r : httptest::Response{};
  }

  static inline Pellum* Server = nullptr;
};

// The session's secret cookie that a page answer sets, as the browser sends it back
// ("ZOL_SK_<id>=<secret>"); empty when the answer sets none.
std::string SecretCookie(const httptest::Response& Page);
// Whether a Set-Cookie value expires the secret cookie of the mobile session Id, with the flags it
// was set with (a date of the first days of 1970, whatever the program's time zone).
bool ExpiresSecret(const std::string& SetCookie, const std::string& Id);

// The session ids a node command ("all_sessions", "freed_sessions") answers ("a;b;" or "a;b");
// none when it does not answer.
std::set<std::string> SessionList(Pellum& Node, const std::string& Command);

// A TCP connection to the program's port that leaves from the loopback address Source (bound
// before it connects), with the test client's time limits; -1 when it fails.
int ConnectFrom(uint16_t Port, const std::string& Source);

// One GET from the loopback address Source, read up to the end of its body; nothing when the
// connection fails.
std::optional<httptest::Response> GetFrom(uint16_t Port, const std::string& Source, const std::string& Target,
                                          const std::string& Headers = "");

// Every line that the program in Folder (with its trailing "/") has logged so far, in all its log
// files.
std::string LogText(const std::string& Folder);

// "Cookie: <Cookie>" as a header line; empty for no cookie.
std::string CookieHeader(const std::string& Cookie);
// The first group of Pattern's first match in Text; empty when none.
std::string FirstGroup(const std::string& Text, const std::string& Pattern);
// The scripts and style sheets a mobile start page loads from below its own path, in page order.
std::vector<std::string> PageFiles(const std::string& Page);

// A browser tab of the mobile page with its session: the id, the secret cookie as the browser
// sends it back, the form's browser objects its events name, and the number of its next event.
struct Tab {
  std::string id, cookie, window, panel;
  int seq = 0;
  std::string page; // the start page as it came
};

inline const std::string kOwner = "127.0.0.1";
inline const std::string kAjax = "X-Requested-With: XMLHttpRequest\r\n";

// The start page; Jar: the cookies the browser already holds for the page.
Tab OpenTab(uint16_t Port, const std::string& Address, const std::string& Jar = "");
// The target of an event as the browser asks for it.
std::string EventTarget(const std::string& Id, int Seq, const std::string& Obj, const std::string& Evt);
// The tab's next event, sent from kOwner as its browser sends it.
std::optional<httptest::Response> Event(uint16_t Port, Tab& T, const std::string& Obj, const std::string& Evt,
                                        const std::string& Jar = "");
// An ordinary answer to an event: a script, not a page.
bool Answered(const std::optional<httptest::Response>& R);
// A tab whose session took its first event (the viewport's size), as a browser's does.
Tab UsedTab(uint16_t Port, const std::string& Address = kOwner);

} // namespace pellumtest
