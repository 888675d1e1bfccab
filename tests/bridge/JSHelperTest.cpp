/*
 * Tests TZolJSHelper, which writes script into the session response on behalf of a control. The
 * JSHelperTest fixture creates controls and proxies, moves to new requests, and reads what each
 * call added to session->Response. Operations either add options to the target's still-open
 * literal or, once it is rendered, write statements. Config sub-objects, arrays and plugins are
 * collected and written at LoadCompleted. Bound objects take ids from their owner chain. Event
 * registrations write listeners, whose dispatch through HandleEvent is checked against a call log,
 * including handlers that change registrations, throw, or free the component.
 */
#include "JSHelperTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/Variant.h"
#include "platform/sys/Threads.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zol;
using namespace zoltest;

namespace {

using plat::TVarArray;

// An empty subclass, so the TEST_F cases below report under the JSHelper suite name.
class JSHelper : public JSHelperTest {};

// One operation on a target (null: the control's main object) and what it writes: while the
// target's literal is open, and in a later request. "#" stands for the target's name; a leading
// "!" for the beginning of the error the operation raises.
struct OpCase {
  const char* name;
  std::function<void(TZolJSHelper&, TExtObject*)> op;
  const char* open;
  const char* closed;
};

// The two columns differ only for configuration. With the literal open, JSConfig and JSProperty
// write name:value options. After the render, JSConfig raises an error starting "Config Option: ",
// and JSProperty calls its setter instead. A call with an empty name writes nothing. A name
// starting with # is called as a global rather than on the target. JSAdd trims its text and adds a
// semicolon, but leaves a comment as it is.
const OpCase kOperations[] = {
    {"code with the target mark", [](auto& h, auto* t) { h.JSCode("\1.show();", t); }, "#.show();",
     "#.show();"},
    {"empty code", [](auto& h, auto* t) { h.JSCode("", t); }, "", ""},
    {"call, text arguments", [](auto& h, auto* t) { h.JSCall("setText", "\"Hi\"", t); }, "#.setText(\"Hi\");",
     "#.setText(\"Hi\");"},
    {"call, values", [](auto& h, auto* t) { h.JSCall("setText", {"Hello"}, t); }, "#.setText(\"Hello\");",
     "#.setText(\"Hello\");"},
    {"call, result variable", [](auto& h, auto* t) { h.JSCall("getValue", TVarArray(), "v", t); },
     "v=#.getValue();", "v=#.getValue();"},
    {"call without a name", [](auto& h, auto* t) { h.JSCall("", {1}, t); }, "", ""},
    {"call of a global", [](auto& h, auto* t) { h.JSCall("#alert", {"x"}, t); }, "alert(\"x\");",
     "alert(\"x\");"},
    {"call of a function object", [](auto& h, auto* t) { h.JSCall(h.JSFunction("a", "return a;"), {1}, t); },
     "(function(a){return a;})(1);", "(function(a){return a;})(1);"},
    {"call of a function object, result variable",
     [](auto& h, auto* t) { h.JSCall(h.JSFunction("a", "return a;"), {1}, "r", t); },
     "r=(function(a){return a;})(1);", "r=(function(a){return a;})(1);"},
    {"deferred call", [](auto& h, auto* t) { h.JSCallDefer("focus", TVarArray(), 200, t); },
     "Ext.defer(function(){#.focus();},200,#);", "Ext.defer(function(){#.focus();},200,#);"},
    {"deferred call without a name", [](auto& h, auto* t) { h.JSCallDefer("", {1}, 200, t); }, "", ""},
    {"global call", [](auto& h, auto* t) { h.JSCallGlobal("alert", {"Hello"}, t); }, "alert(\"Hello\");",
     "alert(\"Hello\");"},
    {"global call, result variable",
     [](auto& h, auto* t) {
       // The result variable takes the global's return value: r=f(1,2);
       h.JSCallGlobal("f", {1, 2}, "r", t);
     },
     "r=f(1,2);", "r=f(1,2);"},
    {"global call without a name", [](auto& h, auto* t) { h.JSCallGlobal("", {1}, t); }, "", ""},
    {"deferred global call", [](auto& h, auto* t) { h.JSCallGlobalDefer("f", {1}, 50, t); },
     "Ext.defer(function(){f(1);},50,#);", "Ext.defer(function(){f(1);},50,#);"},
    {"deferred function object",
     [](auto& h, auto* t) { h.JSCallGlobalDefer(h.JSFunction("", "go();"), 50, t); },
     "Ext.defer(function(){go();},50);", "Ext.defer(function(){go();},50);"},
    {"guarded call", [](auto& h, auto* t) { h.JSCallCatch("focus", "", t); }, "try{#.focus()}catch(e){};",
     "try{#.focus()}catch(e){};"},
    {"guarded global call", [](auto& h, auto* t) { h.JSCallCatch("#f", "1", t); }, "try{f(1)}catch(e){};",
     "try{f(1)}catch(e){};"},
    {"guarded call without a name", [](auto& h, auto* t) { h.JSCallCatch("", "1", t); }, "", ""},
    {"assignment, values",
     [](auto& h, auto* t) {
       // Only the first value is written, so {true,false} gives hidden=true.
       h.JSAssign("hidden", {true, false}, t);
     },
     "#.hidden=true;", "#.hidden=true;"},
    {"assignment, text", [](auto& h, auto* t) { h.JSAssign("title", "\"T\"", t); }, "#.title=\"T\";",
     "#.title=\"T\";"},
    {"listener, function object",
     [](auto& h, auto* t) { h.JSAddListener("click", h.JSFunction("", "x();"), t); },
     "#.on(\"click\",function(){x();});", "#.on(\"click\",function(){x();});"},
    {"listener, function text", [](auto& h, auto* t) { h.JSAddListener("click", "onClick", t); },
     "#.on(\"click\",onClick);", "#.on(\"click\",onClick);"},
    {"element listener", [](auto& h, auto* t) { h.JSAddElListener("click", h.JSFunction("e", "x(e);"), t); },
     "#.el.on(\"click\",function(e){x(e);});", "#.el.on(\"click\",function(e){x(e);});"},
    {"listener of a named element",
     [](auto& h, auto* t) { h.JSAddElListener("click", "inputEl", h.JSFunction("e", "x(e);"), t); },
     "#.inputEl.on(\"click\",function(e){x(e);});", "#.inputEl.on(\"click\",function(e){x(e);});"},
    {"listener of an unnamed element",
     [](auto& h, auto* t) { h.JSAddElListener("click", "", h.JSFunction("", ""), t); },
     "#.on(\"click\",function(){});", "#.on(\"click\",function(){});"},
    {"variable with values",
     [](auto& h, auto*) {
       // Only the first value becomes the initial value: var v=1;
       h.JSCreateVar("v", {1, 2});
     },
     "var v=1;", "var v=1;"},
    {"variable without a value", [](auto& h, auto*) { h.JSCreateVar("v", TVarArray()); }, "var v;", "var v;"},
    {"variable deleted", [](auto& h, auto*) { h.JSDeleteVar("v"); }, "delete v;", "delete v;"},
    {"session script", [](auto& h, auto*) { h.JSAdd("  go()  "); }, "go();", "go();"},
    {"session script, a comment", [](auto& h, auto*) { h.JSAdd("/*c*/"); }, "/*c*/", "/*c*/"},
    {"session script, blank", [](auto& h, auto*) { h.JSAdd("  "); }, "", ""},
    {"options, named values",
     [](auto& h, auto* t) {
       // Values are read as name/value pairs. Text is quoted and numbers are not.
       h.JSConfig({"width", 100, "title", "T"}, t);
     },
     "width:100,title:\"T\"", "!Config Option: "},
    {"options, odd values", [](auto& h, auto* t) { h.JSConfig({"width"}, t); }, "!Param count must be even",
     "!Param count must be even"},
    {"option, values",
     [](auto& h, auto* t) {
       // The single-option form also keeps only the first value: width:100.
       h.JSConfig("width", {100, 200}, t);
     },
     "width:100", "!Config Option: "},
    {"option, text", [](auto& h, auto* t) { h.JSConfig("html", "\"<b>x</b>\"", t); }, "html:\"<b>x</b>\"",
     "!Config Option: "},
    {"property, text variant",
     [](auto& h, auto* t) { h.JSProperty("text", plat::Variant("Hello"), "setText", t); }, "text:\"Hello\"",
     "#.setText(\"Hello\");"},
    {"property, number variant",
     [](auto& h, auto* t) { h.JSProperty("width", plat::Variant(100), "setWidth", t); }, "width:100",
     "#.setWidth(100);"},
    {"property, expression",
     [](auto& h, auto* t) { h.JSProperty("html", {JSExpressionValue("tpl.html")}, "setHtml", t); },
     "html:tpl.html", "#.setHtml(tpl.html);"},
    {"property, all values to the setter",
     [](auto& h, auto* t) {
       // The option takes only the first value, while the setter after the render gets every
       // value: setHtml("a",false).
       h.JSProperty("html", {"a", false}, "setHtml", t);
     },
     "html:\"a\"", "#.setHtml(\"a\",false);"},
    {"property without a setter",
     [](auto& h, auto* t) { h.JSProperty("text", plat::Variant("Hello"), "", t); }, "text:\"Hello\"", ""},
    {"property without a name", [](auto& h, auto* t) { h.JSProperty("", {1}, "setX", t); }, "#.setX(1);",
     "#.setX(1);"},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// What each operation writes, on the main object and on a named one, before and after the render

TEST_F(JSHelper, EachOperationWritesItsStatementOrOption) {
  // Every operation runs four ways: on the main object or on a separate proxy, each with the
  // literal still open or after one more request has rendered it.
  for (const bool named : {false, true}) {
    for (const bool open : {true, false}) {
      for (const OpCase& c : kOperations) {
        const String label = String(c.name) + (named ? ", named object" : ", main object") +
                             (open ? ", literal open" : ", rendered");
        // A fresh request and a fresh control for each case keep a literal left open by one case
        // out of the next.
        NextRequest();
        TTestControl* control = NewControl();
        TTestProxy* other = NewProxy("Ext.Component");
        TExtObject* target = named ? other : control->GetJSComponent();
        if (!open)
          NextRequest();
        const String before = session->Response;
        // Null is passed for the main object so the default-object path is exercised, while target
        // still names the object expected in the output.
        const String error = ErrorOf([&] { c.op(*control->GetJSHelper(), named ? other : nullptr); });
        const char* expected = open ? c.open : c.closed;
        if (expected[0] == '!') {
          EXPECT_TRUE(plat::StartsStr(expected + 1, error)) << label << ": " << error;
        } else {
          EXPECT_EQ(error, "") << label;
          // Only the text added during the operation is compared, with the target's cleaned name
          // put where the expected text has #.
          EXPECT_EQ(Inserted(before, session->Response), WithName(expected, CleanName(target))) << label;
        }
        // The response is taken under the case's label, so the next case starts from an empty
        // response.
        TakeResponse(label);
        control->Free();
      }
    }
  }
}

TEST_F(JSHelper, NothingIsWrittenOutsideWebMode) {
  // The control is created while the main-thread id is 0. The id is then set to one that differs
  // from the current thread's, and from then on the helper is outside web mode.
  plat::SetMainThreadIdForTesting(0);
  TTestControl* control = NewControl();
  plat::SetMainThreadIdForTesting(plat::GetCurrentThreadId() + 1);
  TZolJSHelper& h = *control->GetJSHelper();
  TTestProxy* other = NewProxy("Ext.Component");
  TakeResponse("made");
  // No operation raises or writes on either target, including those that raise Config Option or
  // Param count errors in web mode.
  for (const OpCase& c : kOperations) {
    for (TExtObject* target : {static_cast<TExtObject*>(nullptr), static_cast<TExtObject*>(other)}) {
      EXPECT_EQ(ErrorOf([&] { c.op(h, target); }), "") << c.name;
      EXPECT_EQ(session->Response, "") << c.name;
    }
  }
  // Registration, config collection and load completion also leave no trace, the expression
  // factories return null, and HandleEvent answers true without calling any handler.
  h.JSAddEvent("click", TVarArray(), Log().A());
  h.JSConfigObject("viewConfig", "stripeRows", {true});
  h.LoadCompleted();
  EXPECT_EQ(session->Response, "");
  EXPECT_FALSE(h.JSHasEvent(Log().A()));
  EXPECT_FALSE(h.JSTypeIs("Ext.Component"));
  EXPECT_EQ(h.JSFunction("x();"), nullptr);
  EXPECT_EQ(h.JSObject("a:1"), nullptr);
  EXPECT_EQ(h.JSArray("1"), nullptr);
  EXPECT_EQ(h.JSStatement("x"), nullptr);
  EXPECT_TRUE(h.HandleEvent("click", control->GetJSComponent(), nullptr));
  EXPECT_TRUE(Log().Calls.empty());
}

TEST_F(JSHelper, AnOperationWithoutAnyObjectRaisesAndNamesTheControl) {
  // This control has no main object, so an operation without a target raises an error naming the
  // control and its class.
  TTestControl* control = NewControl("Grid1", nullptr, false);
  TZolJSHelper& h = *control->GetJSHelper();
  EXPECT_EQ(ErrorOf([&] { h.JSCall("show", TVarArray()); }),
            "There is no Default JavaScript Object. [Grid1 : TTestControl]");
  EXPECT_EQ(ErrorOf([&] { h.JSCreateVar("v", {1}); }),
            "There is no Default JavaScript Object. [Grid1 : TTestControl]");
  TTestProxy* other = NewProxy("Ext.Component");
  // An explicit target still works on that control.
  h.JSCall("show", TVarArray(), other);
  EXPECT_TRUE(plat::EndsStr(CleanName(other) + ".show();", session->Response));
  TakeResponse("named object");
}

TEST_F(JSHelper, ExpressionObjectsStandForTheirTextAndGoOnceWritten) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  struct {
    const char* name;
    std::function<TExtObject*()> make;
    const char* text;
    bool configObject;
    bool statement;
  } const cases[] = {
      {"function", [&] { return h.JSFunction("a,b", "return a+b;"); }, "function(a,b){return a+b;}", false,
       false},
      {"function of a command", [&] { return h.JSFunction("%0.show();%2.hide();"); },
       "function(P0,P1,P2){P0.show();P2.hide();}", false, false},
      {"object, text", [&] { return h.JSObject("a:1"); }, "{a:1}", false, false},
      {"object, values",
       [&] {
         // Keys that are not plain identifiers are quoted, so b-c becomes "b-c". Only this
         // name/value form counts as a config object.
         return h.JSObject({"a", 1, "b-c", "x"});
       },
       "{a:1,\"b-c\":\"x\"}", true, false},
      {"array, values",
       [&] {
         return h.JSArray({1, "x"});
       },
       "[1,\"x\"]", false, false},
      {"array, text", [&] { return h.JSArray("1,2"); }, "[1,2]", false, false},
      {"statement", [&] { return h.JSStatement("a.b()"); }, "a.b()", false, true},
  };
  for (const auto& c : cases) {
    TExtObject* obj = c.make();
    // The reference reads null once the object has been freed. This lets the loop check that
    // writing the expression into use(...) disposes of it.
    const TExtRef<TExtObject> ref(obj);
    EXPECT_EQ(obj->JSName(), c.text) << c.name;
    EXPECT_TRUE(obj->AutoDispose()) << c.name;
    EXPECT_EQ(obj->ISConfigObject(), c.configObject) << c.name;
    EXPECT_EQ(obj->HasStatement(), c.statement) << c.name;
    const String before = session->Response;
    // The object is written as its text, unwrapped, and then goes because it is auto-disposing.
    h.JSCallGlobal("use", {obj});
    EXPECT_EQ(Inserted(before, session->Response), "use(" + String(c.text) + ");") << c.name;
    EXPECT_EQ(ref.Get(), nullptr) << c.name;
  }
  TakeResponse("expressions");
}

TEST_F(JSHelper, AFunctionObjectGoesAlsoWhenItsCallFails) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  // The function object is meant to be freed by the call that uses it.
  TExtFunction* function = h.JSFunction("", "go();");
  const TExtRef<TExtObject> ref(function);
  {
    // The current session is null inside this block, so JSCall raises, yet the function object is
    // still released.
    const CurrentSessionGuard noSession(nullptr);
    EXPECT_EQ(ErrorOf([&] { h.JSCall(function, TVarArray()); }), "Attempt to access nil session reference");
  }
  EXPECT_EQ(ref.Get(), nullptr);
  TakeResponse("failed call");
}

TEST_F(JSHelper, TypeTestsIgnoreLetterCase) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  TTestProxy* grid = NewProxy("Ext.grid.Panel");
  struct {
    const char* name;
    TExtObject* target;
    bool is, has;
  } const cases[] = {
      {"Ext.Component", nullptr, true, true},
      {"ext.component", nullptr, true, true},
      {"component", nullptr, false, true},
      {"Ext.grid.Panel", nullptr, false, false},
      {"GRID", grid, false, true},
      {"ext.grid.panel", grid, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(h.JSTypeIs(c.name, c.target), c.is) << c.name;
    EXPECT_EQ(h.JSTypeHas(c.name, c.target), c.has) << c.name;
  }
  TakeResponse("types");
}

// ---------------------------------------------------------------------------------------------
// Configuration sub-objects and arrays

TEST_F(JSHelper, SubObjectsAndArraysAreMergedAndWrittenAtLoadCompletion) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  TTestProxy* grid = NewProxy("Ext.grid.Panel");
  const String main = CleanName(control->GetJSComponent());
  const String other = CleanName(grid);
  const String before = session->Response;
  // Calls on one member merge. The two viewConfig calls give {stripeRows:true,trackOver:false},
  // keeping only the first value of each call. The two tools calls append to one array.
  h.JSConfigObject("viewConfig", "stripeRows", {true});
  h.JSConfigArray("tools", {"a", 1});
  h.JSConfigObject("viewConfig", "trackOver", {false, true});
  h.JSConfigObject("viewConfig", {"loadMask", false, "emptyText", "none"}, grid);
  // A plugin with a class name becomes Ext.create of that class. A blank name adds the options as
  // a plain object. Both go into that object's plugins array.
  h.JSConfigPlugin("Ext.grid.plugin.CellEditing", {"clicksToEdit", 1}, grid);
  h.JSConfigPlugin(" ", {"ptype", "gridfilters"}, grid);
  h.JSConfigArray("tools", {"b"});
  // Nothing is written until load completion.
  EXPECT_EQ(session->Response, before);

  h.LoadCompleted();
  const String written = FinalCleanUp(*session, session->Response);
  EXPECT_NE(written.find(main + "=new Ext.Component({viewConfig:{stripeRows:true,trackOver:false},"
                                "tools:[\"a\",1,\"b\"]});"),
            String::npos)
      << written;
  EXPECT_NE(written.find(other + "=new Ext.grid.Panel({viewConfig:{loadMask:false,emptyText:\"none\"},"
                                 "plugins:[Ext.create(\"Ext.grid.plugin.CellEditing\",{clicksToEdit:1}),"
                                 "{ptype:\"gridfilters\"}]});"),
            String::npos)
      << written;
  TakeResponse("merged");

  // Written once: a second load completion finds nothing left.
  h.LoadCompleted();
  EXPECT_EQ(session->Response, "");
}

TEST_F(JSHelper, PendingMembersGoAlsoWhenWritingThemFails) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  h.JSConfigObject("viewConfig", "stripeRows", {true});
  TakeResponse("collected");
  // The members are written in a later request, after the literal was rendered, so writing raises
  // a Config Option error. They are dropped anyway: the second LoadCompleted neither raises nor
  // writes.
  NextRequest();
  EXPECT_TRUE(plat::StartsStr("Config Option: ", ErrorOf([&] { h.LoadCompleted(); })));
  EXPECT_EQ(ErrorOf([&] { h.LoadCompleted(); }), "");
  EXPECT_EQ(session->Response, "");
}

// ---------------------------------------------------------------------------------------------
// Binding browser objects and DOM ids

TEST_F(JSHelper, DomIdsComeFromTheOwnerChain) {
  auto* app = plat::NewComponent<TTestApplication>(Root);
  auto named = [](plat::TComponent* c, const String& name) {
    c->SetName(name);
    return c;
  };
  auto* mainForm = named(plat::NewComponent<plat::TComponent>(app), "MainForm");
  auto* webForm = named(plat::NewComponent<TTestWebForm>(mainForm), "MainFormJS");
  TTestControl* button = NewControl("Button1", webForm, false);
  // A named sibling, so the unnamed panel's generated name has to skip TestPanel1.
  named(plat::NewComponent<TTestPanel>(mainForm), "TestPanel1");
  auto* unnamedPanel = plat::NewComponent<TTestPanel>(mainForm);
  auto* inPanel = named(plat::NewComponent<plat::TComponent>(unnamedPanel), "Edit1");
  auto* outer = named(plat::NewComponent<plat::TComponent>(Root), "Outer");
  auto* innerApp = plat::NewComponent<TTestApplication>(outer);
  auto* innerForm = named(plat::NewComponent<plat::TComponent>(innerApp), "Form");
  auto* onlyWindow =
      named(plat::NewComponent<plat::TComponent>(plat::NewComponent<TTestWebForm>(app)), "Btn");
  // An ownerless component, held so it is freed when the test ends. It gives a chain with no
  // application.
  plat::TAutoFree<plat::TComponent> top(plat::NewComponent<plat::TComponent>(nullptr));
  top->SetName("Top");
  auto* inTop = named(plat::NewComponent<plat::TComponent>(top.get()), "Button1");

  TZolJSHelper& h = *button->GetJSHelper();
  struct {
    const char* name;
    plat::TComponent* cmp;
    int index;
    const char* id;
  } const cases[] = {
      {"button on a form, through its window", button, 2, "mainform_button1_2"},
      {"unnamed component on the way", inPanel, 0, "mainform_testpanel2_edit1_0"},
      {"the application ends the chain", innerForm, 1, "form_1"},
      {"a window adds nothing", onlyWindow, 3, "btn_3"},
      {"no application", inTop, 7, "top_button1_7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(h.GetUniqueName(c.cmp, c.index), c.id) << c.name;
  // The unnamed panel was named while its id was built. TestPanel1 belongs to its sibling, so it
  // became TestPanel2.
  EXPECT_EQ(unnamedPanel->Name(), "TestPanel2");
}

TEST_F(JSHelper, BindingAnObjectTiesItToTheControlAndMarksTheResponse) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  TTestProxy* obj = NewProxy("Ext.Component");
  const String before = session->Response;
  h.JSHackObject(obj, String());
  EXPECT_EQ(obj->AttachedComponent(), control);
  EXPECT_EQ(obj->OwnerJSObjects(), control->GetJSObjects());
  EXPECT_EQ(obj->HandleEventIntercept(), control->GetHandleIntercept());
  EXPECT_TRUE(obj->AsyncCall());
  // Binding adds a comment holding only the name delimiter, then a comment holding the bound
  // object's name.
  EXPECT_EQ(Inserted(before, session->Response), "/*\4*//*[" + obj->JSName() + "]*/");

  // The intercept brings the object's events to the control's handlers.
  h.JSAddEvent("click", TVarArray(), Log().A(), obj);
  // The intercept set at binding routes this click on the proxy to handler A, registered through
  // the control's helper.
  session->ObjectHandler(obj, "click");
  EXPECT_EQ(Log().Calls, std::vector<String>{"A click"});
  TakeResponse("bound");
}

// The server's setting reaches a bound object through the bridge's hook; without a hook calls
// stay asynchronous.
TEST_F(JSHelper, BoundObjectsCallTheServerAsTheAsyncRequestHookSays) {
  struct Case {
    const char* name;
    TZolAsyncRequestHook hook;
    bool async;
  } const cases[] = {
      {"no hook", nullptr, true},
      {"hook answering false", [] { return false; }, false},
      {"hook answering true", [] { return true; }, true},
  };
  TTestControl* control = NewControl();
  for (const Case& c : cases) {
    SetZolAsyncRequestHook(c.hook);
    TTestProxy* obj = NewProxy("Ext.Component");
    // The object starts with the opposite setting, so the check shows that binding overwrote it.
    obj->SetAsyncCall(!c.async);
    control->GetJSHelper()->JSHackObject(obj, String());
    EXPECT_EQ(obj->AsyncCall(), c.async) << c.name;
    // Without a hook, ZolAsyncRequest answers true.
    EXPECT_EQ(ZolAsyncRequest(), c.async) << c.name;
  }
  // The hook is set through a free function, so it is reset here to keep it out of other tests.
  SetZolAsyncRequestHook(nullptr);
  TakeResponse("bound");
}

TEST_F(JSHelper, ComponentsGetTheirIdWhenBoundOrAtLoadCompletion) {
  auto* app = plat::NewComponent<TTestApplication>(Root);
  auto* form = plat::NewComponent<plat::TComponent>(app);
  form->SetName("MainForm");
  // A given id is written at binding whatever nameAsId says. Without one, nameAsId delays the id
  // to LoadCompleted, where it is built from the owner chain (mainform_button1_0). Otherwise the
  // id is the object's name plus _id at binding. With needsId false, no id is written. A plain
  // proxy never gets one.
  struct {
    const char* name;
    bool nameAsId, needsId;
    const char* newId;
    const char* atBinding; // "#" for the object's name; empty: no id
    const char* atLoad;
  } const cases[] = {
      {"from the object's name", false, true, "", "#_id", ""},
      {"given", false, true, "custom", "custom", ""},
      {"given, from names", true, true, "custom", "custom", ""},
      {"from names", true, true, "", "", "mainform_button1_0"},
      {"none needed", false, false, "", "", ""},
      {"none needed, from names", true, false, "", "", ""},
  };
  for (const auto& c : cases) {
    NextRequest();
    TTestControl* button = NewControl("Button1", form, false);
    TZolJSHelper& h = *button->GetJSHelper();
    h.SetNameAsId(c.nameAsId);
    h.SetNeedsId(c.needsId);
    TExtComponent* component = NewExt<TExtComponent>(&TExtObject::Create);
    TTestProxy* plain = NewProxy("Ext.Component");
    h.JSHackObject(component, c.newId);
    h.JSHackObject(plain, c.newId);
    // Finds the object's creation, then the first id:" before the next semicolon, and returns the
    // quoted text. It returns empty when that statement has no id.
    auto idOf = [&](TExtObject* obj) {
      const String text = FinalCleanUp(*session, session->Response);
      const size_t from = text.find(CleanName(obj) + "=new ");
      const size_t id = text.find("id:\"", from);
      const size_t end = text.find(';', from);
      return id < end ? text.substr(id + 4, text.find('"', id + 4) - id - 4) : String();
    };
    EXPECT_EQ(idOf(component), WithName(c.atBinding, CleanName(component))) << c.name;
    h.LoadCompleted();
    // After load completion the id is the one chosen then, or else the one from binding.
    EXPECT_EQ(idOf(component), WithName(*c.atLoad ? c.atLoad : c.atBinding, CleanName(component))) << c.name;
    EXPECT_EQ(idOf(plain), "") << c.name;
    TakeResponse(c.name);
    button->Free();
  }
}

TEST_F(JSHelper, QueuedObjectsAreNumberedInQueueOrderOnce) {
  auto* app = plat::NewComponent<TTestApplication>(Root);
  TTestControl* button = NewControl("Button1", app, false);
  TZolJSHelper& h = *button->GetJSHelper();
  h.SetNameAsId(true);
  TExtComponent* first = NewExt<TExtComponent>(&TExtObject::Create);
  TExtComponent* gone = NewExt<TExtComponent>(&TExtObject::Create);
  TExtComponent* third = NewExt<TExtComponent>(&TExtObject::Create);
  // first is queued twice but takes one number, 0. gone takes 1 and is freed before load
  // completion, so button1_1 never appears, and third still gets 2.
  for (TExtObject* obj : {first, gone, first, third})
    h.JSHackObject(obj, String());
  gone->Free();
  h.LoadCompleted();
  const String text = FinalCleanUp(*session, session->Response);
  EXPECT_NE(text.find("id:\"button1_0\""), String::npos) << text;
  EXPECT_EQ(text.find("button1_1"), String::npos) << text;
  EXPECT_NE(text.find("id:\"button1_2\""), String::npos) << text;
  Check("queued ids", text);
  session->Response.clear();
}

// ---------------------------------------------------------------------------------------------
// Browser events with a server handler

TEST_F(JSHelper, AnEventRegistrationWritesItsListener) {
  using Add = std::function<void(TZolJSHelper&, TExtObject*)>;
  const Add click = [&](auto& h, auto* t) { h.JSAddEvent("click", TVarArray(), Log().A(), t); };
  // What the listener variable holds and how it is attached: "#" the target, "$" the variable.
  struct {
    const char* name;
    const char* componentStatement;
    const char* componentParams;
    Add add;
    // Listeners return Ext.xR(query, target, event). Name/value parameters become a URL-encoded
    // query (a b gives a%20b). An expression value %1 is spliced in as listener parameter P1, with
    // P0 added before it. The component's AuxStatement is put first with a semicolon unless
    // JSAddEvent is given its own statement, which is trimmed. AuxParams is appended to the query
    // with +. Options follow the target as scope.
    const char* function;
    const char* attach;
  } const cases[] = {
      {"plain", "", "", click, "function(){return Ext.xR(\"\",#,\"click\");}", "#.on(\"click\",$);"},
      {"parameters of the listener", "", "",
       [&](auto& h, auto* t) {
         h.JSAddEvent("move", {"x", JSExpressionValue("%1"), "w", "a b"}, Log().A(), t);
       },
       "function(P0,P1){return Ext.xR(\"x=\"+P1+\"&w=a%20b\",#,\"move\");}", "#.on(\"move\",$);"},
      {"statement of the component", "if(!ok)return", "", click,
       "function(){if(!ok)return;return Ext.xR(\"\",#,\"click\");}", "#.on(\"click\",$);"},
      {"statement given", "ignored()", "",
       [&](auto& h, auto* t) { h.JSAddEvent("click", TVarArray(), " x(); ", Log().A(), t); },
       "function(){x();return Ext.xR(\"\",#,\"click\");}", "#.on(\"click\",$);"},
      {"parameters of the component", "", "_gv_(this)", click,
       "function(){return Ext.xR(\"\"+_gv_(this),#,\"click\");}", "#.on(\"click\",$);"},
      {"element", "", "",
       [&](auto& h, auto* t) { h.JSAddElEvent("change", "inputEl", TVarArray(), Log().A(), t); },
       "function(){return Ext.xR(\"\",#,\"change\");}", "#.inputEl.on(\"change\",$);"},
      {"options", "", "",
       [&](auto& h, auto* t) { h.JSAddEvent("click", TVarArray(), Log().A(), t, h.JSObject("single:true")); },
       "function(){return Ext.xR(\"\",#,\"click\");}", "#.on(\"click\",$,#,{single:true});"},
  };
  for (const bool named : {false, true}) {
    for (const auto& c : cases) {
      const String label = String(c.name) + (named ? ", named object" : ", main object");
      NextRequest();
      TTestControl* control = NewControl();
      control->AuxStatement = c.componentStatement;
      control->AuxParams = c.componentParams;
      TTestProxy* other = NewProxy("Ext.Component");
      other->SetAsyncCall(true);
      TExtObject* target = named ? other : control->GetJSComponent();
      TakeResponse(label + ": made");
      // The listener is the next object the session creates, so its name comes from the sequence
      // read before the call. Delimiters are erased so it matches the cleaned output.
      String listener = ObjectName(session->Sequence);
      std::erase(listener, IdentDelim);
      c.add(*control->GetJSHelper(), named ? other : nullptr);
      const String written = FinalCleanUp(*session, session->Response);
      // The whole output: the listener assigned in parentheses, its nm property set to its own
      // name, then the attach statement.
      const String expected = " $=(" + String(c.function) + ");$.nm=\"$\";" + c.attach;
      EXPECT_EQ(written, plat::StringReplace(WithName(expected, CleanName(target)), "$", listener,
                                             {plat::TReplaceFlag::rfReplaceAll}))
          << label;
      Check(label, written);
      session->Response.clear();
      control->Free();
    }
  }
}

TEST_F(JSHelper, AHandlerIsRegisteredOncePerEventAndObject) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  TTestProxy* other = NewProxy("Ext.Component");
  TakeResponse("made");
  // A registration writes only when the event, compared without letter case, has no registration
  // with the same handler on the same object. An element event counts as the same event. An empty
  // handler writes nothing once the event is taken.
  struct {
    const char* name;
    std::function<void()> add;
    bool writes;
  } const cases[] = {
      {"first", [&] { h.JSAddEvent("click", TVarArray(), Log().A()); }, true},
      {"again", [&] { h.JSAddEvent("click", TVarArray(), Log().A()); }, false},
      {"again, other letter case", [&] { h.JSAddEvent("CLICK", TVarArray(), Log().A()); }, false},
      {"as an element event", [&] { h.JSAddElEvent("click", "el", TVarArray(), Log().A()); }, false},
      {"another event", [&] { h.JSAddEvent("dblclick", TVarArray(), Log().A()); }, true},
      {"another handler", [&] { h.JSAddEvent("click", TVarArray(), Log().B()); }, true},
      {"another object", [&] { h.JSAddEvent("click", TVarArray(), Log().A(), other); }, true},
      {"no handler, event taken", [&] { h.JSAddEvent("click", TVarArray(), TZolJSEvent()); }, false},
  };
  for (const auto& c : cases) {
    c.add();
    EXPECT_EQ(!session->Response.empty(), c.writes) << c.name;
    TakeResponse(c.name);
  }
  // Without an event name the check looks for the handler on any event. An empty handler matches
  // any handler, and event names ignore case.
  EXPECT_TRUE(h.JSHasEvent(Log().A()));
  EXPECT_TRUE(h.JSHasEvent("DblClick", Log().A()));
  EXPECT_TRUE(h.JSHasEvent("click", TZolJSEvent()));
  EXPECT_FALSE(h.JSHasEvent("dblclick", Log().B()));
  EXPECT_FALSE(h.JSHasEvent("change", TZolJSEvent()));
  EXPECT_FALSE(h.JSHasEvent(Log().C()));
}

TEST_F(JSHelper, RemovingARegistrationWritesTheRemovalAndReleasesTheListener) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  TTestProxy* other = NewProxy("Ext.Component");
  const String main = CleanName(control->GetJSComponent());
  const String named = CleanName(other);
  auto add = [&](const std::function<void()>& Add) {
    // The sequence is read before registering, so the listener created by the call can be found by
    // name and held through a reference.
    const uint32_t number = session->Sequence;
    Add();
    return TExtRef<TExtObject>(plat::ObjectAs<TExtObject>(session->FindObject(ObjectName(number))));
  };
  const auto click = add([&] { h.JSAddEvent("click", TVarArray(), Log().A()); });
  const auto change = add([&] { h.JSAddElEvent("change", "inputEl", TVarArray(), Log().B()); });
  const auto otherClick = add([&] { h.JSAddEvent("click", TVarArray(), Log().A(), other); });
  const auto otherBlur = add([&] { h.JSAddEvent("blur", TVarArray(), Log().C(), other); });
  const String clickName = CleanName(click.Get());
  const String changeName = CleanName(change.Get());
  const String otherClickName = CleanName(otherClick.Get());
  const String otherBlurName = CleanName(otherBlur.Get());
  TakeResponse("registered");

  // B is registered for change, not click, so nothing is removed or written.
  h.JSRemoveEvent("click", Log().B());
  EXPECT_EQ(session->Response, "");
  // Removal ignores case, writes un on the listener's object, and frees the listener.
  h.JSRemoveEvent("CLICK", Log().A());
  EXPECT_EQ(FinalCleanUp(*session, session->Response), main + ".un(\"click\"," + clickName + ");");
  EXPECT_FALSE(click);
  EXPECT_FALSE(h.JSHasEvent("click", Log().A()));
  EXPECT_TRUE(h.JSHasEvent("click", Log().A(), other));
  TakeResponse("removed");

  // An empty handler removes the event whatever its handler, and an element listener is removed
  // from its element.
  h.JSRemoveEvent("change", TZolJSEvent());
  EXPECT_EQ(FinalCleanUp(*session, session->Response), main + ".inputEl.un(\"change\"," + changeName + ");");
  EXPECT_FALSE(change);
  TakeResponse("element removed");

  // Every registration of the proxy goes. Here the removals are written in the order the
  // registrations were made.
  h.JSDeleteEvents(other);
  EXPECT_EQ(FinalCleanUp(*session, session->Response), named + ".un(\"click\"," + otherClickName + ");" +
                                                           named + ".un(\"blur\"," + otherBlurName + ");");
  EXPECT_FALSE(otherClick);
  EXPECT_FALSE(otherBlur);
  EXPECT_FALSE(h.JSHasEvent(TZolJSEvent(), other));
  TakeResponse("all of one object");
}

TEST_F(JSHelper, TheHelperGoesWithoutWritingAndReleasesItsListeners) {
  TTestControl* control = NewControl();
  const uint32_t number = session->Sequence;
  control->GetJSHelper()->JSAddEvent("click", TVarArray(), Log().A());
  const TExtRef<TExtObject> listener(plat::ObjectAs<TExtObject>(session->FindObject(ObjectName(number))));
  ASSERT_TRUE(listener);
  TakeResponse("registered");
  // Freeing the control takes the helper with it. Its listeners are released and nothing is
  // written.
  control->Free();
  EXPECT_FALSE(listener);
  EXPECT_EQ(session->Response, "");
}

// ---------------------------------------------------------------------------------------------
// Dispatch

TEST_F(JSHelper, AnEventReachesTheHandlersOfItsObjectAndElement) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  TExtObject* main = control->GetJSComponent();
  TTestProxy* other = NewProxy("Ext.Component");
  h.JSAddEvent("click", TVarArray(), Log().A());
  h.JSAddElEvent("click", "inputEl", TVarArray(), Log().B());
  h.JSAddEvent("change", TVarArray(), Log().C());
  h.JSAddEvent("click", TVarArray(), Log().D(), other);
  TakeResponse("registered");
  // Without el_name, an event reaches both object and element handlers. With el_name, only the
  // handlers of that element run, matched ignoring case, and each handler receives the event name
  // as sent (B CLICK). An unknown element or event runs nothing but still answers true.
  struct {
    const char* event;
    const char* query;
    TExtObject* sender;
    std::vector<String> calls;
  } const cases[] = {
      {"click", "", main, {"A click", "B click"}},
      {"click", "el_name=inputEl", main, {"B click"}},
      {"CLICK", "el_name=INPUTEL", main, {"B CLICK"}},
      {"click", "el_name=bodyEl", main, {}},
      {"click", "el_name=\3s\3inputEl", main, {"B click"}},
      {"change", "", main, {"C change"}},
      {"click", "", other, {"D click"}},
      {"blur", "", main, {}},
  };
  for (const auto& c : cases) {
    Log().Calls.clear();
    EXPECT_TRUE(h.HandleEvent(c.event, c.sender, Params(c.query))) << c.event << " " << c.query;
    EXPECT_EQ(Log().Calls, c.calls) << c.event << " " << c.query;
  }
  Log().Calls.clear();
  // A null parameter list acts like an empty query, so both handlers run.
  EXPECT_TRUE(h.HandleEvent("click", main, nullptr));
  EXPECT_EQ(Log().Calls, (std::vector<String>{"A click", "B click"}));
}

// The handlers run are those registered when the event arrived; an exception of one passes.
// Either way the next dispatch finds the registrations as the handler left them.
TEST_F(JSHelper, WhatAHandlerDoesShowsInTheNextDispatch) {
  // In the first case, A removes B and adds C: this dispatch still runs B, and the next runs C
  // instead. In the second, A throws, B is skipped, the exception reaches the caller, and the next
  // dispatch runs both.
  struct {
    const char* name;
    std::function<void(TZolJSHelper&)> inA;
    const char* error;
    std::vector<String> first, second;
  } const cases[] = {
      {"changes the registrations",
       [&](auto& h) {
         h.JSRemoveEvent("click", Log().B());
         h.JSAddEvent("click", TVarArray(), Log().C());
       },
       "",
       {"A click", "B click"},
       {"A click", "C click"}},
      {"raises",
       [](auto&) { throw plat::Exception("handler failed"); },
       "handler failed",
       {"A click"},
       {"A click", "B click"}},
  };
  for (const auto& c : cases) {
    TTestControl* control = NewControl();
    TZolJSHelper& h = *control->GetJSHelper();
    TExtObject* main = control->GetJSComponent();
    h.JSAddEvent("click", TVarArray(), Log().A());
    h.JSAddElEvent("click", "el", TVarArray(), Log().B());
    Log().Calls.clear();
    // The action stored under A runs when handler A is called, inside the dispatch.
    Log().Then['A'] = [&] { c.inA(h); };
    EXPECT_EQ(ErrorOf([&] { EXPECT_TRUE(h.HandleEvent("click", main, nullptr)); }), c.error) << c.name;
    EXPECT_EQ(Log().Calls, c.first) << c.name;
    Log().Then.clear();
    Log().Calls.clear();
    EXPECT_TRUE(h.HandleEvent("click", main, nullptr)) << c.name;
    EXPECT_EQ(Log().Calls, c.second) << c.name;
    TakeResponse(c.name);
    control->Free();
  }
}

TEST_F(JSHelper, AHandlerThatFreesItsComponentEndsTheDispatch) {
  // Handler C frees the component; with nested set, handler A starts a dispatch of "change" on the
  // same helper, which reaches C.
  struct {
    const char* name;
    std::vector<std::pair<const char*, char>> registrations;
    bool nested;
    bool answer;
    std::vector<String> calls;
  } const cases[] = {
      {"by the handler",
       {{"click", 'A'}, {"click", 'C'}, {"click", 'B'}},
       false,
       false,
       {"A click", "C click"}},
      {"in a nested dispatch",
       {{"click", 'A'}, {"click", 'B'}, {"change", 'C'}, {"change", 'D'}},
       true,
       false,
       {"A click", "C change"}},
      {"nested, not freed",
       {{"click", 'A'}, {"click", 'B'}, {"change", 'D'}},
       true,
       true,
       {"A click", "D change", "B click"}},
  };
  for (const auto& c : cases) {
    TTestControl* control = NewControl();
    TZolJSHelper& h = *control->GetJSHelper();
    TExtObject* main = control->GetJSComponent();
    const TZolJSEvent handlers[] = {Log().A(), Log().B(), Log().C(), Log().D()};
    for (const auto& [event, handler] : c.registrations)
      h.JSAddEvent(event, TVarArray(), handlers[handler - 'A']);
    Log().Calls.clear();
    Log().Then.clear();
    if (c.nested)
      Log().Then['A'] = [&] { EXPECT_EQ(h.HandleEvent("change", main, nullptr), c.answer) << c.name; };
    Log().Then['C'] = [&] { control->Free(); };
    // HandleEvent answers false when the component was freed during dispatch, including from a
    // nested dispatch, and no later handler runs. In the case without C, the nested change runs
    // inside A, before B.
    EXPECT_EQ(h.HandleEvent("click", main, nullptr), c.answer) << c.name;
    EXPECT_EQ(Log().Calls, c.calls) << c.name;
    Log().Then.clear();
    TakeResponse(c.name);
    // Only a control that survived the dispatch is freed here.
    if (c.answer)
      control->Free();
  }
}

TEST_F(JSHelper, LaterHandlersSeeNoSenderOnceItIsFreed) {
  TTestControl* control = NewControl();
  TZolJSHelper& h = *control->GetJSHelper();
  TTestProxy* other = NewProxy("Ext.Component");
  h.JSAddEvent("click", TVarArray(), Log().A(), other);
  h.JSAddEvent("click", TVarArray(), Log().B(), other);
  // A frees the sender. B still runs, but receives null as its sender.
  Log().Then['A'] = [&] { other->Free(); };
  EXPECT_TRUE(h.HandleEvent("click", other, nullptr));
  EXPECT_EQ(Log().Senders, (std::vector<TExtObject*>{other, nullptr}));
  // Its registrations answer for no other object now.
  Log().Calls.clear();
  Log().Then.clear();
  TTestProxy* next = NewProxy("Ext.Component");
  // A new proxy's click reaches none of the handlers registered for the freed one.
  EXPECT_TRUE(h.HandleEvent("click", next, nullptr));
  EXPECT_TRUE(Log().Calls.empty());
  TakeResponse("sender freed");
}
