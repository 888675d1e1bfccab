/*
 * Supplies what the bridge tests share: a standalone session, proxies of a browser class the test
 * picks, and a check of cleaned response text by one long-lived node process. BridgeTest::SetUp
 * makes a session, binds it to the thread and begins a request. Each TakeResponse or Check queues
 * a labelled text, and TearDown sends the whole queue to node as one batch before it frees the
 * session and unbinds it. The node process lives in a function-local singleton behind a mutex and
 * is reached over two pipes with a length-prefixed protocol. It is started on first use and again
 * after it has ended, and at exit only the process that built the singleton stops it.
 */
#include "BridgeTestSupport.h"

#include "platform/sys/SigPipeBlock.h"
#include "support/EventRequests.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace zoltest {

PLAT_IMPLEMENT_CLASS(TTestSession, zol::TExtThread)
PLAT_IMPLEMENT_CLASS(TTestProxy, zol::TExtObject)
PLAT_IMPLEMENT_CLASS(TTestGrid, TTestProxy)
PLAT_IMPLEMENT_CLASS(TTestWrapper, zol::TExtFunction)

String TTestSession::MethodName(const zol::TExtProcedure& Method) const {
  // The method is compared with procedures built from this session and each published member
  // pointer. Unlisted and any other method give an empty name. The const_cast is there because the
  // procedure is built from a non-const session pointer.
  if (Method == zol::TExtProcedure(const_cast<TTestSession*>(this), &TTestSession::Download))
    return "Download";
  if (Method == zol::TExtProcedure(const_cast<TTestSession*>(this), &TTestSession::SaveFile))
    return "SaveFile";
  return String();
}

void TTestSession::OnError(const plat::Exception* E, const String& Msg) {
  // A non-empty Msg always wins, even when E is given. The exception's own message is used only
  // when Msg is empty, and with neither the box gets an empty text.
  ErrorMessage(E && Msg.empty() ? E->Message : Msg);
}

String FinalCleanUp(zol::TExtThread& Session, String Text) {
  return Session.FinalCleanUp(Text);
}

namespace {

// The checker that node runs for the whole test program. A batch arrives on standard input as a
// line "<entries> <run 0|1>" followed, per entry, by a line "<label bytes> <text bytes>" and those
// bytes; the answer is a line "<bytes>" and that many bytes of failure lines. A batch that runs its
// texts gets a context of its own, so the globals that one test's scripts set never reach another
// test; compiling alone changes nothing and needs none.
const char* const kCheckServer = R"JS(
'use strict';
const vm = require('vm');
// A node of its own per batch never saw the promises a run script left behind; neither does this.
process.on('unhandledRejection', () => {});
const chunks = [];
let buffered = 0;
let wanted = 0;
let batch = null;
function take(bytes) {
  const all = chunks.length === 1 ? chunks[0] : Buffer.concat(chunks);
  chunks.length = 0;
  if (all.length > bytes) chunks.push(all.subarray(bytes));
  buffered -= bytes;
  return all.subarray(0, bytes);
}
function headLength() {
  let seen = 0;
  for (const c of chunks) {
    const eol = c.indexOf(10);
    if (eol >= 0) return seen + eol + 1;
    seen += c.length;
  }
  return -1;
}
function answer(text) {
  const body = Buffer.from(text, 'utf8');
  process.stdout.write(body.length + '\n');
  process.stdout.write(body);
}
function step() {
  if (batch && batch.left === 0) {
    answer(batch.failures);
    batch = null;
    return true;
  }
  if (wanted === 0) {
    const length = headLength();
    if (length < 0) return false;
    const head = take(length).toString('latin1').trim().split(' ').map(Number);
    if (!batch) {
      const run = head[1] === 1;
      batch = {left: head[0], run, failures: '',
               Function: run ? vm.runInContext('Function', vm.createContext({})) : Function};
      return true;
    }
    batch.labelBytes = head[0];
    wanted = head[0] + head[1];
  }
  if (buffered < wanted) return false;
  const entry = take(wanted);
  wanted = 0;
  const label = entry.toString('utf8', 0, batch.labelBytes);
  const text = entry.toString('utf8', batch.labelBytes);
  batch.left--;
  try {
    const f = new batch.Function(text);
    if (batch.run) f();
  } catch (e) {
    batch.failures += label + ': ' + e.message + ' in: ' + text + '\n';
  }
  return true;
}
process.stdin.on('data', (chunk) => {
  chunks.push(chunk);
  buffered += chunk.length;
  while (step()) {}
});
process.stdin.on('end', () => process.exit(0));
)JS";

// Chosen when posix_spawnp reports ENOENT, meaning no node was found on the search path.
const char* const kNodeMissing = "node is not installed (scripts/install-deps.sh installs it)";

// A pipe write may take only part of the buffer, so the loop goes on from the byte after the last
// one written until the whole request is out.
bool writeAll(int Fd, const String& Data) {
  plat::SigPipeBlock block; // a node that has ended shows as EPIPE
  for (size_t done = 0; done < Data.size();) {
    const ssize_t n = ::write(Fd, Data.data() + done, Data.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    // A zero count is treated like an error, so the loop cannot spin without progress. The false
    // result lets Check stop this node and start another.
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One node per test program, started on first use, started again when it has ended, and ended
// at exit by closing its standard input. Tests on several threads take turns.
class NodeChecker {
public:
  // The function-local static is built on the first call and destroyed at normal exit, and its
  // destructor closes node's input.
  static NodeChecker& Instance() {
    static NodeChecker checker;
    return checker;
  }
  ~NodeChecker() {
    std::lock_guard lock(FLock);
    // FOwner records the process that built the checker. A forked child whose copy is destroyed
    // leaves alone the pipes and the node that belong to its parent, and it could not wait for
    // that node anyway.
    if (FPid >= 0 && getpid() == FOwner)
      Stop();
  }

  pid_t Process() {
    std::lock_guard lock(FLock);
    return FPid;
  }

  // The request is built before the lock is taken. For example, one entry labelled "a" with text
  // "x;" and Run false gives "1 0\n", then "1 2\n", then "ax;".
  String Check(const std::vector<std::pair<String, String>>& LabelledTexts, bool Run) {
    String request = std::to_string(LabelledTexts.size()) + (Run ? " 1\n" : " 0\n");
    for (const auto& [label, text] : LabelledTexts) {
      request += std::to_string(label.size()) + " " + std::to_string(text.size()) + "\n";
      request += label;
      request += text;
    }
    std::lock_guard lock(FLock);
    String failure;
    // A node that ended since the last batch, or on this one, gets one more try of its own.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // With no node running, one is started, and a start failure is returned as it stands, for
      // example kNodeMissing.
      if (FPid < 0 && !Start(failure))
        return failure;
      String answer;
      // On success the answer is node's failure lines, empty when every text passed. When both
      // attempts fail, the description of the second ending is returned, and TearDown's
      // expectation reports it.
      if (writeAll(FToNode, request) && ReadAnswer(answer))
        return answer;
      failure = "node ended while checking the scripts (" + Stop() + ")";
    }
    return failure;
  }

private:
  NodeChecker() = default;

  // Both pipes are O_CLOEXEC so that other processes spawned by the test program do not inherit
  // them. The dup2 actions give node its standard input and output without that flag.
  bool Start(String& Failure) {
    int toNode[2];
    int fromNode[2];
    if (pipe2(toNode, O_CLOEXEC) != 0) {
      Failure = "node could not be started";
      return false;
    }
    if (pipe2(fromNode, O_CLOEXEC) != 0) {
      close(toNode[0]);
      close(toNode[1]);
      Failure = "node could not be started";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toNode[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromNode[1], STDOUT_FILENO);
    // The whole server script goes to node as the argument of -e. The const_casts are needed only
    // because argv has type char* const[].
    char* const argv[] = {const_cast<char*>("node"), const_cast<char*>("-e"), const_cast<char*>(kCheckServer),
                          nullptr};
    pid_t pid = -1;
    // posix_spawnp searches PATH and returns an error number rather than setting errno.
    const int error = posix_spawnp(&pid, "node", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends at once. Closing FToNode then gives node end of input,
    // and reading FFromNode sees end of file once node is gone.
    close(toNode[0]);
    close(fromNode[1]);
    if (error != 0) {
      close(toNode[1]);
      close(fromNode[0]);
      Failure = error == ENOENT ? kNodeMissing : "node could not be started";
      return false;
    }
    FPid = pid;
    FToNode = toNode[1];
    FFromNode = fromNode[0];
    return true;
  }

  // Ends the node, which on a closed input leaves by itself, and describes how it ended.
  String Stop() {
    close(FToNode);
    close(FFromNode);
    FToNode = FFromNode = -1;
    int status = 0;
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FPid = -1;
    // For example, a node killed by signal 9 is described as "signal 9", and one that exits with 1
    // as "status 1".
    if (WIFSIGNALED(status))
      return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(WEXITSTATUS(status));
  }

  // Makes one read of up to 16384 bytes and appends it. It returns false on end of file or any
  // error other than EINTR, and ReadAnswer passes that up.
  bool ReadSome(String& Into) {
    char buf[16384];
    for (;;) {
      const ssize_t n = ::read(FFromNode, buf, sizeof buf);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      Into.append(buf, static_cast<size_t>(n));
      return true;
    }
  }

  // Reads until the header line is complete, parses the byte count, then reads until that many
  // bytes follow it. Node writes one answer per batch, and under the lock no second batch is sent
  // before this one returns, so nothing follows the body. An answer "0\n" gives an empty text,
  // meaning all texts passed.
  bool ReadAnswer(String& Answer) {
    String data;
    size_t eol;
    while ((eol = data.find('\n')) == String::npos)
      if (!ReadSome(data))
        return false;
    const size_t length = std::stoul(data.substr(0, eol));
    data.erase(0, eol + 1);
    while (data.size() < length)
      if (!ReadSome(data))
        return false;
    Answer = data;
    return true;
  }

  // FLock serializes Check, Process and destruction. FPid is -1 and both descriptors are -1
  // whenever no node runs.
  std::mutex FLock;
  const pid_t FOwner = getpid();
  pid_t FPid = -1;
  int FToNode = -1;
  int FFromNode = -1;
};

} // namespace

String NodeSyntaxErrors(const std::vector<std::pair<String, String>>& LabelledTexts, bool Run) {
  // An empty list returns at once, so a test that queued nothing never starts node.
  if (LabelledTexts.empty())
    return String();
  return NodeChecker::Instance().Check(LabelledTexts, Run);
}

pid_t NodeCheckProcess() {
  return NodeChecker::Instance().Process();
}

// The guard binds the new session to the thread before its first request begins, and it stays
// bound until TearDown.
void BridgeTest::SetUp() {
  zol::SetInJSFunction(false);
  session = NewSession();
  FGuard.emplace(session);
  session->BeginJSRequest();
}

void BridgeTest::TearDown() {
  // Every text the test queued is checked in one batch, so a failure lists each bad text with its
  // label. The session is freed only after that, and then the guard is released, after which no
  // thread may be current.
  EXPECT_EQ(NodeSyntaxErrors(FChecked), "");
  session->Free();
  FGuard.reset();
  EXPECT_EQ(zol::CurrentFCGIThread(), nullptr);
}

// SetUp calls this through the virtual, so a derived fixture can bind a session class of its own.
TTestSession* BridgeTest::NewSession() {
  return zol::NewExt<TTestSession>(&zol::TIdExtSession::CreateInitialized, nullptr, "S1", "127.0.0.1");
}

TTestProxy* BridgeTest::NewProxy(const String& ExtClass, bool Local) {
  return zol::NewExt<TTestProxy>(&TTestProxy::CreateAs, ExtClass, Local);
}

String BridgeTest::TakeResponse(const String& Label) {
  // The buffer is cleaned as the response pipeline would clean it and then emptied, so the next
  // TakeResponse sees only text written after this call.
  const String clean = FinalCleanUp(*session, session->Response);
  session->Response.clear();
  Check(Label, clean);
  return clean;
}

void BridgeTest::Check(const String& Label, const String& CleanText) {
  FChecked.emplace_back(Label, CleanText);
}

void BridgeTest::NextRequest() {
  session->Response.clear();
  session->BeginJSRequest();
}

void BridgeTest::NextRequest(bool Ajax, const String& Query) {
  // The base reset runs first, and the new parameters are set only after it.
  NextRequest();
  session->SetRequest(Query, Ajax);
}

void BridgeTest::PostEvent(const String& Obj, const String& Evt, const String& More) {
  // An event always arrives as an Ajax request whose parameters come from the object name, the
  // event and More.
  NextRequest(true, testsupport::EventParams(testsupport::EventQuery(Obj, Evt, More)));
  session->HandleEvent();
}

// Formats the sequence as uppercase hex between two character-4 marks. For example, 17 gives hex
// "11", which Marks("O^11^") also produces, and 26 gives "1A".
String ObjectName(unsigned Sequence) {
  std::ostringstream hex;
  hex << std::uppercase << std::hex << Sequence;
  return "O\4" + hex.str() + "\4";
}

// Each mark is replaced in place and every other character is left alone. For example, "O^0^.x`"
// becomes O, char 4, 0, char 4, ".x", char 3.
String Marks(String Text) {
  for (char& c : Text)
    c = c == '`' ? '\3' : c == '^' ? '\4' : c == '~' ? '\5' : c;
  return Text;
}

} // namespace zoltest
