#pragma once
// Shared pieces of the bridge tests: a session that can stand alone, a proxy whose browser class
// the test chooses, the clean-up that the response pipeline applies before text leaves the
// server, and a syntax check of that text by node.
#include "bridge/ExtWend.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace zoltest {

using zol::String;

class TTestSession : public zol::TExtThread {
  PLAT_CLASS(TTestSession, zol::TExtThread)
public:
  String MethodName(const zol::TExtProcedure& Method) const override;
  void Home() override {}
  // Reports as the session layer does: an error box in the buffer.
  void OnError(const plat::Exception* E, const String& Msg) override;
  // The parameters of the request being handled, as the request road splits them ("a=1&b=2").
  // Query as the browser sends it, read as every request's parameters are.
  void SetRequest(const String& Query, bool Ajax) {
    zol::DecodeRequestParams(Query, String(), FParams);
    FIsAjax = Ajax;
  }

  // The published methods of this session class, as the method table would list them.
  void Download() {}
  void SaveFile() {}
  void Unlisted() {}
};

class TTestProxy : public zol::TExtObject {
  PLAT_CLASS(TTestProxy, zol::TExtObject)
public:
  void CreateAs(const String& ExtClass, bool Local) {
    FExtClassName = ExtClass;
    FLocal = Local;
    Create();
  }
  void SetFlags(bool HasStatement, bool AutoDispose) {
    FHasStatement = HasStatement;
    FAutoDispose = AutoDispose;
  }
  void SetJSNameForTest(const String& Name) { FJSName = Name; }
};

// A class below TTestProxy, for the class-chain tests.
class TTestGrid : public TTestProxy {
  PLAT_CLASS(TTestGrid, TTestProxy)
};

class TTestWrapper : public zol::TExtFunction {
  PLAT_CLASS(TTestWrapper, zol::TExtFunction)
};

// What the response pipeline does before the text leaves: comments out, placeholders resolved,
// characters 3 and 4 out.
String FinalCleanUp(zol::TExtThread& Session, String Text);

// Compiles each text as the body of a function in node, and with Run also calls it; answers one
// line per text that fails ("label: node's message"), empty when all pass.
// One node does this for the whole test program.
String NodeSyntaxErrors(const std::vector<std::pair<String, String>>& LabelledTexts, bool Run = false);
// The process of that node, -1 while none runs; for the tests of the check itself.
pid_t NodeCheckProcess();

// A session bound to the test's thread for the whole test. Everything the test hands to Check
// is cleaned and compiled by node when the test ends.
class BridgeTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The session the fixture binds; a test of a layer above gives one of its own.
  virtual TTestSession* NewSession();
  TTestProxy* NewProxy(const String& ExtClass = "Ext.Component", bool Local = false);
  // The buffer so far, cleaned, queued for the syntax check; the buffer is emptied.
  String TakeResponse(const String& Label);
  void Check(const String& Label, const String& CleanText);
  // A new request of the same session: the buffer emptied and the bridge's request state reset.
  void NextRequest();
  // The same, as an Ajax request or not, with the given parameters.
  void NextRequest(bool Ajax, const String& Query = String());
  // Event Evt of the browser object named Obj, with More ("name=value&...") when given, as the
  // page's scripts post it: a new request handled by the session's event road.
  void PostEvent(const String& Obj, const String& Evt, const String& More = String());

  TTestSession* session = nullptr;

private:
  std::optional<zol::CurrentSessionGuard> FGuard;
  std::vector<std::pair<String, String>> FChecked;
};

// The message of what Body raises, or "" when it raises nothing.
template <class F> String ErrorOf(F&& Body) {
  try {
    Body();
  } catch (const plat::Exception& e) {
    return e.Message;
  }
  return String();
}

// The name a proxy gets for a sequence number, before the clean-up.
String ObjectName(unsigned Sequence);

// Expected texts written readably: "`" stands for character 3, "^" for character 4 and "~" for
// character 5.
String Marks(String Text);

} // namespace zoltest
