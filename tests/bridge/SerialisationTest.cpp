/*
 * Tests how proxies write values, parameters, captured server procedures and Ajax calls as
 * JavaScript text. Each test starts with a session numbered so that the fixture's panel proxy is
 * O5. It checks the exact text, mostly through Marks, and then hands a cleaned copy, wrapped in
 * surrounding script, to Check. A capture runs a member procedure while the proxy's statements are
 * recorded. Writing the function proxy with VarToJSON then moves those statements from the
 * response into a function body. Tests take or clear what they leave in the response.
 */
#include "BridgeTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zol;
using namespace zoltest;
using plat::TVarRec;

namespace {

// Server procedures for the capture tests: each writes through the proxy it is given.
class TActions : public plat::TObject {
public:
  TExtObject* Target = nullptr;
  TExtObject* Value = nullptr;

  // Two statements, so the captured body shows how several are joined and where return goes.
  void ShowAndFocus() {
    Target->JSCode(Target->JSName() + ".show();");
    Target->JSCode(Target->JSName() + ".focus();");
  }
  // Inside a capture the getter statement does not stay on its own: the setValue call takes it as
  // its argument.
  void SetFromValue() {
    Value->JSCode(Value->JSName() + ".getValue();");
    Target->JSCode(Target->JSName() + ".setValue(" + Target->VarToJSON({Value, false}) + ");");
  }
  // "%0.nm" is an expression spliced into the query, while "a&b" is data and gets encoded. In a
  // captured listener %0 becomes the first argument, P0.
  void SendClick() { Target->Ajax("click", {"this", JSExpressionValue("%0.nm"), "v", "a&b"}, true); }
  void Nothing() {}
  // Raising after a write shows that a failed capture leaves the response as it was.
  void WriteThenRaise() {
    Target->JSCode(Target->JSName() + ".show();");
    throw plat::EConvertError("broken");
  }
};

class Serialisation : public BridgeTest {
protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // Makes the panel created next O5, the name the expected texts use.
    session->Sequence = 5;
    p = NewProxy("Ext.Panel");
    TakeResponse("target");
  }

  // Function proxies are owned by the panel, and each test frees its own.
  TExtFunction* NewFunctionProxy() { return NewExt<TExtFunction>(&TExtObject::CreateOwner, p); }

  TTestProxy* p = nullptr; // O5
};

struct ValueCase {
  const char* name;
  std::vector<TVarRec> values;
  String expected;
};

// A fixed moment, which the date rows expect as "20191018093000" inside _pd_.
plat::TDateTime october18() {
  return plat::EncodeDate(2019, 10, 18) + plat::EncodeTime(9, 30, 0, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// VarToJSON

TEST_F(Serialisation, VarToJSONValueKinds) {
  // Only its address is used, as a pointer value.
  static int anything = 0;
  const plat::Variant text("s\"q"), null = plat::Null(), yes(true), real(2.5), whole(7), empty;
  const plat::Variant date = plat::VarFromDateTime(october18());
  // Currency holds ten-thousandths: 15000 writes as 1.5, and 12345 as 1.2345.
  const plat::Variant money(plat::Currency{15000});
  const plat::Variant array = plat::VarArrayOf({1, "a", plat::Null()});
  // A nil object writes "{}" only as the first value. Pointers, classes, character pointers and
  // empty variants write nothing. Text escapes quotes, and writes the angle brackets as \x3C and
  // \x3E.
  const ValueCase cases[] = {
      {"nothing", {}, ""},
      {"two integers", {1, 2}, "1,2"},
      {"64-bit integer", {5000000000LL}, "5000000000"},
      {"Booleans", {true, false}, "true,false"},
      {"float", {1.5}, "1.5"},
      {"currency", {plat::Currency{12345}}, "1.2345"},
      {"text", {"a\"b</c>"}, "\"a\\\"b\\x3C/c\\x3E\""},
      {"characters unquoted", {'x', u'\u00e9'}, "x,\xC3\xA9"},
      {"nil object first", {static_cast<TExtObject*>(nullptr), false}, "{}"},
      {"nil object later", {1, static_cast<TExtObject*>(nullptr), false}, "1"},
      {"nil object between", {1, static_cast<TExtObject*>(nullptr), false, 2}, "1,2"},
      {"pointer, class and character pointer write nothing",
       {1, TVarRec::Pointer(&anything), TExtObject::StaticClass(), TVarRec::PChar("x"), 2},
       "1,2"},
      {"variants", {text, null, yes, real, whole, money}, "\"s\\\"q\",null,true,2.5,7,1.5"},
      {"empty variant writes nothing", {1, empty, 2}, "1,2"},
      {"date variant", {date}, "_pd_(\"20191018093000\")"},
      {"array variant", {array}, "[1,\"a\",null]"},
      {"expression", {JSExpressionValue("a+b")}, "a+b"},
      {"proxy as value", {p, false}, p->JSName()},
  };
  for (const auto& c : cases) {
    const String json = p->VarToJSON(c.values);
    EXPECT_EQ(json, c.expected) << c.name;
    // The wrapper defines a and b because the expression row writes a+b.
    Check(c.name, "var a=1,b=2;f(" + FinalCleanUp(*session, json) + ");");
  }
  EXPECT_EQ(p->VarToJSON(static_cast<TExtObjectList*>(nullptr)), "");
}

TEST_F(Serialisation, VarToJSONWritesATrackedSetterAsFunction) {
  // f takes over q's recorded setValue statement as its command.
  TExtFunction* f = NewFunctionProxy();
  TTestProxy* q = NewProxy("Ext.form.field.Text");
  q->JSCode(q->JSName() + ".setValue(%0);");
  f->SetJSCommand(q->GetJSCommand());
  // The true after f asks for a function: %0 becomes the parameter P0, return is added, and q's
  // statement leaves the response.
  const String json = p->VarToJSON({"x", f, true});
  EXPECT_EQ(json, Marks("\"x\",function(P0){return O^6^.setValue(P0);}"));
  EXPECT_FALSE(plat::ContainsStr(session->Response, ".setValue"));
  Check("setter as function", "f(" + FinalCleanUp(*session, json) + ");");
  TakeResponse("after");
  f->Free();
}

TEST_F(Serialisation, VarToJSONOutsideACaptureWritesTheName) {
  TTestProxy* q = NewProxy();
  // q's getter statement is written while no capture is running.
  q->JSCode(q->JSName() + ".getValue();");
  EXPECT_EQ(p->VarToJSON({q, false}), q->JSName());
  // The popped statement stays where it was written.
  EXPECT_TRUE(plat::ContainsStr(session->Response, ".getValue();"));
  TakeResponse("name");
}

// ---------------------------------------------------------------------------------------------
// ParamsToString

TEST_F(Serialisation, ParamsToStringCases) {
  static int anything = 0;
  // A plain object that is not a proxy, which the objects row expects as "{}". It is freed at the
  // end.
  plat::TStringList* notAProxy = plat::NewObject<plat::TStringList>();
  const plat::Variant date = plat::VarFromDateTime(october18()), empty, real(0.5), spaced("a b");
  // config writes name:value pairs, quoting names that are not plain identifiers such as
  // border-width. maxParams above 0 keeps only that many values. url writes name=value pairs
  // joined by & with the data percent-encoded.
  struct {
    const char* name;
    std::vector<TVarRec> values;
    bool config;
    int maxParams;
    bool url;
    String expected;
  } const cases[] = {
      {"config object", {"width", 100, "border-width", 2}, true, 0, false, "width:100,\"border-width\":2"},
      {"empty name drops the pair", {"", 1, "a", 2}, true, 0, false, "a:2"},
      {"character name", {'a', 1}, true, 0, false, "a:1"},
      {"value list", {1, "x", true, 1.25}, false, 0, false, "1,\"x\",true,1.25"},
      {"first two values", {1, 2, 3}, false, 2, false, "1,2"},
      {"first value", {"a", "b"}, false, 1, false, "\"a\""},
      {"pointers", {TVarRec::Pointer(nullptr), TVarRec::Pointer(&anything)}, false, 0, false, "null,{}"},
      {"objects",
       {static_cast<TExtObject*>(nullptr), notAProxy, p},
       false,
       0,
       false,
       "null,{}," + p->JSName()},
      {"character as text", {'x', u'\u00e9'}, false, 0, false, "\"x\",\"\xC3\xA9\""},
      {"currency", {plat::Currency{-5000}}, false, 0, false, "-0.5"},
      {"variants", {date, empty, real}, false, 0, false, "_pd_(\"20191018093000\"),null,0.5"},
      {"kinds without a value",
       {"a", TVarRec::PChar("x"), "b", TExtObject::StaticClass(), "c", TVarRec::Interface(nullptr)},
       true,
       0,
       false,
       "a:null,b:null,c:null"},
      {"url: kinds without a value", {"a", empty, "b", TVarRec::PChar("x")}, true, 0, true, "a=&b="},
      {"expression in a config",
       {"handler", JSExpressionValue("function(){}")},
       true,
       0,
       false,
       "handler:function(){}"},
      {"url: data is encoded",
       {"a", "x y&z=\"q\"%", "b-c", 1},
       true,
       0,
       true,
       "a=x%20y%26z%3D%22q%22%25&b-c=1"},
      {"url: spliced expression",
       {"n", "%\2"
             "0.nm"},
       true,
       0,
       true,
       "n=%0.nm"},
      {"url: expression", {"n", JSExpressionValue("%0.nm")}, true, 0, true, "n=\"+%0.nm+\""},
      {"url: text variant", {"v", spaced}, true, 0, true, "v=a%20b"},
      {"url: numbers", {1, 2.5}, false, 0, true, "1&2.5"},
  };
  for (const auto& c : cases) {
    const String text = p->ParamsToString(c.values, c.config, c.maxParams, c.url);
    EXPECT_EQ(text, c.expected) << c.name;
    const String clean = FinalCleanUp(*session, text);
    // Each form goes where the browser would meet it: url text inside a string literal in a
    // function, config inside an object literal, and a value list as call arguments.
    Check(c.name, c.url ? "var f=" + JSWriteFunction("var u=\"" + clean + "\";") + ";"
                        : (c.config ? "var o={" + clean + "};" : "f(" + clean + ");"));
  }
  notAProxy->Free();
}

TEST_F(Serialisation, ParamsToStringErrorsWriteNothing) {
  TTestProxy* disposable = NewProxy();
  // The second flag makes the proxy disposable, freed once it has been written.
  disposable->SetFlags(false, true);
  // Every failing call must leave the response exactly as it is here.
  const String before = session->Response;
  const std::pair<std::vector<TVarRec>, const char*> cases[] = {
      {{"a", 1, "b"}, "Param count must be even"},
      {{5, 1}, "Name parameter must be string"},
      // Checked before any value is written, so the disposable proxy is not freed.
      {{"a", disposable, 5, 1}, "Name parameter must be string"},
  };
  for (const auto& [values, message] : cases) {
    try {
      p->ParamsToString(values, true);
      ADD_FAILURE() << message;
    } catch (const plat::Exception& e) {
      EXPECT_EQ(e.Message, message);
    }
    EXPECT_EQ(session->Response, before);
  }
  // Still in the session, so the failed calls freed nothing.
  EXPECT_EQ(session->FindObject(disposable->JSName()), disposable);
  TakeResponse("errors");
}

TEST_F(Serialisation, DisposableProxiesGoAfterBeingWritten) {
  TTestProxy* a = NewProxy();
  TTestProxy* b = NewProxy();
  a->SetFlags(false, true);
  b->SetFlags(false, true);
  const String aName = a->JSName();
  // b is paired with an empty name, so its pair is dropped and only a is written.
  EXPECT_EQ(p->ParamsToString({"x", a, "", b}, true), "x:" + aName);
  EXPECT_FALSE(session->ExistsReference(aName));
  // b is gone as well, although it was never written.
  EXPECT_EQ(session->GarbageCount(), 1); // only the target is left
  TakeResponse("disposed");
}

// ---------------------------------------------------------------------------------------------
// Capture of server procedures

TEST_F(Serialisation, CapturedProcedureBecomesAFunctionArgument) {
  TActions actions;
  actions.Target = p;
  TExtFunction* f = NewFunctionProxy();
  // Text written before the capture, which must stay in front of the captured statements.
  session->Response = "before();";
  // JSFunction runs the procedure at once, ends the capture and returns f itself.
  EXPECT_EQ(f->JSFunction(TExtProcedure(&actions, &TActions::ShowAndFocus)), f);
  EXPECT_FALSE(InJSFunction());
  const String body = Marks("O^5^.show();O^5^.focus();");
  // The statements stay in the response and also become f's command.
  EXPECT_EQ(session->Response, "before();" + body);
  EXPECT_EQ(f->GetJSCommand(), body);
  // Writing f as a function moves its statements out of the response and puts return before the
  // last one.
  const String json = p->VarToJSON({f, true});
  EXPECT_EQ(json, Marks("function(){O^5^.show();return O^5^.focus();}"));
  EXPECT_EQ(session->Response, "before();");
  Check("captured", "f(" + FinalCleanUp(*session, json) + ");");
  session->Response.clear();
  f->Free();
}

TEST_F(Serialisation, CaptureForms) {
  TActions actions;
  actions.Target = p;
  struct {
    const char* name;
    void (TActions::*procedure)();
    bool silent;
    String buffer; // what stands in the buffer afterwards; the error message when it starts with "!"
  } const cases[] = {
      {"silent", &TActions::ShowAndFocus, true, Marks("try{O^5^.show();O^5^.focus();}catch(e){};")},
      {"empty and silent", &TActions::Nothing, true, "try{}catch(e){};"},
      {"empty", &TActions::Nothing, false, "!Missing ';' in command: "},
      {"raises", &TActions::WriteThenRaise, false, "!broken"},
  };
  // Each row gets a fresh function proxy and the same starting text.
  for (const auto& c : cases) {
    TExtFunction* f = NewFunctionProxy();
    session->Response = "before();";
    String error;
    try {
      f->JSFunction(TExtProcedure(&actions, c.procedure), c.silent);
    } catch (const plat::Exception& e) {
      error = "!" + e.Message;
    }
    // The capture flag is cleared whether the procedure returned, wrote nothing or raised.
    EXPECT_FALSE(InJSFunction()) << c.name;
    if (error.empty()) {
      EXPECT_EQ(session->Response, "before();" + c.buffer) << c.name;
      Check(c.name, "f(" + FinalCleanUp(*session, p->VarToJSON({f, true})) + ");");
    } else {
      EXPECT_EQ(error, c.buffer) << c.name;
      // On an error, nothing the procedure wrote is left behind.
      EXPECT_EQ(session->Response, "before();") << c.name;
    }
    f->Free();
  }
  session->Response.clear();
}

TEST_F(Serialisation, CallInsideACaptureBecomesAnExpression) {
  TActions actions;
  actions.Target = p;
  actions.Value = NewProxy("Ext.form.field.Text");
  TakeResponse("value");
  TExtFunction* f = NewFunctionProxy();
  f->JSFunction(TExtProcedure(&actions, &TActions::SetFromValue));
  // The getter is folded into the setter's argument instead of standing as its own statement.
  EXPECT_EQ(session->Response, Marks("O^5^.setValue(O^6^.getValue());"));
  TakeResponse("runs where it stands");
  f->Free();
}

TEST_F(Serialisation, AjaxInsideACaptureTakesTheListenerArguments) {
  TActions actions;
  actions.Target = p;
  TExtFunction* f = NewFunctionProxy();
  f->JSFunction(TExtProcedure(&actions, &TActions::SendClick));
  const String json = p->VarToJSON({"click", f, true});
  EXPECT_EQ(
      json,
      Marks("\"click\",function(P0){return Ext.xR(\"this=\"+P0.nm+\"&v=a%26b\",O^5^,\"click\",false);}"));
  Check("listener", "f(" + FinalCleanUp(*session, json) + ");");
  EXPECT_EQ(session->Response, "");
  f->Free();
}

TEST_F(Serialisation, FunctionValues) {
  // Given a parameter list and a body, JSFunction returns an uncreated function proxy whose name
  // is the function literal itself.
  TExtFunction* f = p->JSFunction("a", "return a;");
  EXPECT_EQ(f->JSName(), "function(a){return a;}");
  EXPECT_FALSE(f->Created());
  TExtFunction* g = p->JSFunction("go();");
  EXPECT_EQ(g->JSName(), "function(){go();}");
  // Neither literal is written to the response. Only the named form writes, as a declaration.
  EXPECT_EQ(session->Response, "");
  EXPECT_EQ(session->GarbageCount(), 1);
  EXPECT_EQ(p->VarToJSON({f, false, g, false}), "function(a){return a;},function(){go();}");
  p->JSFunction("named", "a", "b(a);");
  EXPECT_EQ(session->Response, "function named(a){b(a);};");
  TakeResponse("function values");
  f->Free();
  g->Free();
}

// ---------------------------------------------------------------------------------------------
// Ajax calls

TEST_F(Serialisation, SurroundAjaxParamCases) {
  // Text spliced as code lands between "+ and +": "%0.nm" and "_gkp_(%0, %1)" keep their text, and
  // "%Ext..." loses its leading %. "abc", "50%" and the empty string stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"%0.nm", "\"+%0.nm+\""},
      {"_gkp_(%0, %1)", "\"+_gkp_(%0, %1)+\""},
      {"%Ext.getCmp('x').getValue()", "\"+Ext.getCmp('x').getValue()+\""},
      {"abc", "abc"},
      {"50%", "50%"},
      {"", ""},
  };
  for (const auto& [param, expected] : cases)
    EXPECT_EQ(SurroundAjaxParam(param), expected) << param;
}

TEST_F(Serialisation, FormatParamsCases) {
  TTestProxy* statement = NewProxy();
  statement->SetJSNameForTest("Ext.getCmp('a').getValue()");
  // Flagged as a statement, so its name is written as code in place of a value.
  statement->SetFlags(true, false);
  TTestProxy* getter = NewProxy();
  // The recorded getter statement that the tracked getter row splices and removes from the
  // response.
  getter->JSCode(getter->JSName() + ".getValue();");
  const String getterName = getter->JSName();
  const plat::Variant assignment("x=y"), half(0.5);
  struct {
    const char* name;
    std::vector<TVarRec> values;
    String expected;
  } const cases[] = {
      {"number", {"x", 1}, "x=1"},
      {"several kinds",
       {"a", "b c", "n", 2.5, "t", true, "c", plat::Currency{20000}},
       "a=b%20c&n=2.5&t=true&c=2"},
      {"data that looks like code", {"q", "\"+alert(1)+\"", "r", "%0"}, "q=%22%2Balert%281%29%2B%22&r=%250"},
      {"data with markers", {"q", "a\\b'c\xC3\xA9"}, "q=a%5Cb%27c%C3%A9"},
      {"character values", {'k', '&'}, "k=%26"},
      {"expression", {"this", JSExpressionValue("%0.nm")}, "this=\"+%0.nm+\""},
      {"statement proxy", {"v", statement}, "v=\"+Ext.getCmp('a').getValue()+\""},
      {"tracked getter", {"v", getter}, "v=\"+" + getterName + ".getValue()+\""},
      {"untracked proxy", {"v", getter}, "v=\"+" + getterName + "+\""},
      {"variants", {"v", assignment, "w", half}, "v=x%3Dy&w=0.5"},
      {"name without value", {"a"}, "a="},
  };
  for (const auto& c : cases) {
    const String query = p->FormatParams("Save", c.values);
    EXPECT_EQ(query, c.expected) << c.name;
    Check(c.name, "var f=" + JSWriteFunction("var s=\"" + FinalCleanUp(*session, query) + "\";") + ";");
  }
  // The spliced getter statement is gone from the response.
  EXPECT_FALSE(plat::ContainsStr(session->Response, ".getValue();"));
  TakeResponse("format params");
}

TEST_F(Serialisation, FormatParamsReportsAnInvalidName) {
  // The third value, 5, stands where a name belongs. The pair before it is kept, the rest is
  // dropped, and the message counts the place from 1.
  EXPECT_EQ(p->FormatParams("Save", {"a", 1, 5, 2}), "a=1");
  EXPECT_EQ(session->Response,
            "Ext.Msg.show({title:\"Error\",msg:\"Ajax method: Save has an invalid parameter name "
            "in place #3\",icon:Ext.Msg.ERROR,buttons:Ext.Msg.OK});");
  TakeResponse("invalid name");
}

TEST_F(Serialisation, AjaxCalls) {
  struct {
    const char* name;
    std::function<void()> call;
    String expected;
    bool clearsCapture; // the builders that go through Ajax by name end a capture
  } const cases[] = {
      {"event",
       [&] {
         p->Ajax("click", {"x", 1}, true);
       },
       "Ext.xR(\"x=1\",O^5^,\"click\",false);", true},
      {"published method",
       [&] {
         p->Ajax("Save", {"a", 1});
       },
       "Ext.xReq(\"/Save\",\"a=1\",O^5^,\"Save\",false);", true},
      {"raw and auxiliary parameters",
       [&] {
         p->AjaxCode("handleevent", "evt", "r=1", {"a", 2}, Marks("_gv_(O^1^)"));
       },
       "Ext.xR(\"r=1&a=2\"+_gv_(O^1^),O^5^,\"evt\",false);", false},
      {"asynchronous",
       [&] {
         p->SetAsyncCall(true);
         p->Ajax("click", {}, true);
         // Reset so that later rows call synchronously, with false last.
         p->SetAsyncCall(false);
       },
       "Ext.xR(\"\",O^5^,\"click\");", true},
      {"method by procedure", [&] { p->Ajax(TExtProcedure(session, &TTestSession::Download)); },
       "Ext.xReq(\"/Download\",\"\",O^5^,\"Download\",false);", true},
      {"method by procedure with values",
       [&] {
         p->Ajax(TExtProcedure(session, &TTestSession::Download), {"id", 3});
       },
       "Ext.xReq(\"/Download\",\"id=3\",O^5^,\"Download\",false);", true},
      {"request with a parameter text",
       [&] { p->Ajax(TExtProcedure(session, &TTestSession::SaveFile), "a:1"); },
       "Ext.Ajax.request({url:\"/SaveFile\",params:{Ajax:1,a:1},success:AjaxSuccess,failure:AjaxFailure,"
       "async:false});",
       false},
      {"unpublished method", [&] { p->Ajax(TExtProcedure(session, &TTestSession::Unlisted)); },
       "Ext.Msg.show({title:\"Error\",msg:\"Ajax method not "
       "published\",icon:Ext.Msg.ERROR,buttons:Ext.Msg.OK});",
       false},
  };
  for (const auto& c : cases) {
    // Each call starts inside a capture, so the test sees which builders end it.
    SetInJSFunction(true);
    c.call();
    EXPECT_EQ(InJSFunction(), !c.clearsCapture) << c.name;
    EXPECT_EQ(session->Response, Marks(c.expected)) << c.name;
    const String clean = FinalCleanUp(*session, session->Response);
    session->Response.clear();
    // O1 is defined for the raw case, whose auxiliary text refers to it.
    Check(c.name, "var O1={};" + clean);
  }
  SetInJSFunction(false);
}

TEST_F(Serialisation, AjaxWithAFunctionAsParameters) {
  TTestProxy* q = NewProxy();
  q->JSCode(q->JSName() + ".getParams();");
  TExtFunction* f = NewFunctionProxy();
  f->SetJSCommand(q->GetJSCommand());
  // f's command, q's getParams call, is spliced into params and leaves the response.
  p->Ajax(TExtProcedure(session, &TTestSession::SaveFile), f);
  EXPECT_TRUE(plat::ContainsStr(session->Response, Marks("params:{Ajax:1,O^6^.getParams()}")));
  EXPECT_FALSE(plat::ContainsStr(session->Response, ".getParams();"));
  f->Free();
  session->Response.clear();
}

TEST_F(Serialisation, DownloadsAndMethodURIs) {
  const TExtProcedure download(session, &TTestSession::Download);
  const TExtProcedure unlisted(session, &TTestSession::Unlisted);
  TExtFunction* withParams = p->RequestDownload(download, {"id", 3});
  TExtFunction* plain = p->RequestDownload(download);
  // A download function sets the src of Download to the method's URI, with any query appended.
  EXPECT_EQ(withParams->JSName(), "function(){Download.src=\"/Download?id=3\";}");
  EXPECT_EQ(plain->JSName(), "function(){Download.src=\"/Download\";}");
  Check("download", "var Download={};var f=" + withParams->JSName() + ";");
  withParams->Free();
  plain->Free();
  // MethodURI puts "/" in front unless the name starts with one, appends a query for values, and
  // gives an empty string for an unpublished method.
  const std::pair<String, String> uris[] = {
      {p->MethodURI("Upload"), "/Upload"},
      {p->MethodURI(""), "/"},
      {p->MethodURI("/x"), "/x"},
      {p->MethodURI("Upload", {"a", 1}), "/Upload?a=1"},
      {p->MethodURI(download), "/Download"},
      {p->MethodURI(download, {"b", "c d"}), "/Download?b=c%20d"},
      {p->MethodURI(unlisted), ""},
  };
  for (const auto& [uri, expected] : uris)
    EXPECT_EQ(uri, expected);
  // Building these writes nothing to the response.
  EXPECT_EQ(session->Response, "");
}

TEST_F(Serialisation, ErrorMessagesEscapeTheirText) {
  // The message is escaped like a text value, and the second argument becomes the box's fn
  // callback.
  session->ErrorMessage("Object \"x\" </script> not found", "a();");
  EXPECT_EQ(session->Response,
            "Ext.Msg.show({title:\"Error\",msg:\"Object \\\"x\\\" \\x3C/script\\x3E not found\","
            "icon:Ext.Msg.ERROR,buttons:Ext.Msg.OK,fn:function(){a();}});");
  TakeResponse("error box");
}
