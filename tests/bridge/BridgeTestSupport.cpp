#include "BridgeTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zoltest {

PLAT_IMPLEMENT_CLASS(TTestSession, zol::TExtThread)
PLAT_IMPLEMENT_CLASS(TTestProxy, zol::TExtObject)
PLAT_IMPLEMENT_CLASS(TTestGrid, TTestProxy)
PLAT_IMPLEMENT_CLASS(TTestWrapper, zol::TExtFunction)

String TTestSession::MethodName(const zol::TExtProcedure& Method) const {
  if (Method == zol::TExtProcedure(const_cast<TTestSession*>(this), &TTestSession::Download))
    return "Download";
  if (Method == zol::TExtProcedure(const_cast<TTestSession*>(this), &TTestSession::SaveFile))
    return "SaveFile";
  return String();
}

void TTestSession::OnError(const plat::Exception* E, const String& Msg) {
  ErrorMessage(E && Msg.empty() ? E->Message : Msg);
}

String FinalCleanUp(zol::TExtThread& Session, String Text) {
  return Session.FinalCleanUp(Text);
}

namespace {

// Reads label/text pairs separated by NUL bytes and compiles each text as a function body; with
// "run" it also calls each function.
const char* const kCheckScript = R"JS(
const fs = require('fs');
const parts = fs.readFileSync(process.argv[2], 'utf8').split('\u0000');
let failed = 0;
for (let i = 0; i + 1 < parts.length; i += 2) {
  try { const f = new Function(parts[i + 1]); if (process.argv[3] === 'run') f(); }
  catch (e) { failed++; console.log(parts[i] + ': ' + e.message + ' in: ' + parts[i + 1]); }
}
process.exit(failed ? 1 : 0);
)JS";

String writeTemp(const String& Suffix, const String& Content) {
  char pattern[] = "/tmp/zolbridgeXXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0)
    return String();
  close(fd);
  const String path = String(pattern) + Suffix;
  std::rename(pattern, path.c_str());
  std::ofstream(path, std::ios::binary) << Content;
  return path;
}

} // namespace

String NodeSyntaxErrors(const std::vector<std::pair<String, String>>& LabelledTexts, bool Run) {
  if (LabelledTexts.empty())
    return String();
  if (std::system("command -v node >/dev/null 2>&1") != 0)
    return "node is not installed (scripts/install-deps.sh installs it)";
  String data;
  for (const auto& [label, text] : LabelledTexts) {
    data += label;
    data += '\0';
    data += text;
    data += '\0';
  }
  const String script = writeTemp(".js", kCheckScript);
  const String input = writeTemp(".txt", data);
  String output;
  if (FILE* pipe = popen(("node " + script + " " + input + (Run ? " run" : "") + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
      output.append(buf, n);
    const int status = pclose(pipe);
    if (status != 0 && output.empty())
      output = "node failed with status " + std::to_string(status);
  } else {
    output = "node could not be started";
  }
  std::remove(script.c_str());
  std::remove(input.c_str());
  return output;
}

void BridgeTest::SetUp() {
  zol::SetInJSFunction(false);
  session = NewSession();
  FGuard.emplace(session);
  session->BeginJSRequest();
}

void BridgeTest::TearDown() {
  EXPECT_EQ(NodeSyntaxErrors(FChecked), "");
  session->Free();
  FGuard.reset();
  EXPECT_EQ(zol::CurrentFCGIThread(), nullptr);
}

TTestSession* BridgeTest::NewSession() {
  return zol::NewExt<TTestSession>(&zol::TIdExtSession::CreateInitialized, nullptr, "S1", "127.0.0.1");
}

TTestProxy* BridgeTest::NewProxy(const String& ExtClass, bool Local) {
  return zol::NewExt<TTestProxy>(&TTestProxy::CreateAs, ExtClass, Local);
}

String BridgeTest::TakeResponse(const String& Label) {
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
  NextRequest();
  session->SetRequest(Query, Ajax);
}

String ObjectName(unsigned Sequence) {
  std::ostringstream hex;
  hex << std::uppercase << std::hex << Sequence;
  return "O\4" + hex.str() + "\4";
}

String Marks(String Text) {
  for (char& c : Text)
    c = c == '`' ? '\3' : c == '^' ? '\4' : c == '~' ? '\5' : c;
  return Text;
}

} // namespace zoltest
