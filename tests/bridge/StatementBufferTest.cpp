#include "BridgeTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>

using namespace zol;
using namespace zoltest;

namespace {

// Every member comes from BridgeTest, which binds a session for each test.
class StatementBuffer : public BridgeTest {};

} // namespace

// ---------------------------------------------------------------------------------------------
// Names

TEST_F(StatementBuffer, NamesCountFromTheSessionSequence) {
  // Names carry the sequence in upper-case hex with no leading zeros: 26 gives "1A" and 255 gives
  // "FF".
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "O^0^"}, {26, "O^1A^"}, {255, "O^FF^"}, {0xFFFFFFFF, "O^FFFFFFFF^"}};
  for (const auto& [sequence, expected] : cases) {
    session->Sequence = sequence;
    TTestProxy* p = NewProxy();
    EXPECT_EQ(p->JSName(), Marks(expected));
    // GetJSSeq gives the sequence as an int, so 0xFFFFFFFF compares as int(0xFFFFFFFF).
    EXPECT_EQ(p->GetJSSeq(), int(sequence));
  }
  // The counter wraps like the unsigned 32-bit field it is.
  EXPECT_EQ(session->Sequence, 0u);
  // GetSequence returns the counter as decimal text and then advances it: "0" first, then "1".
  EXPECT_EQ(session->GetSequence(), "0");
  EXPECT_EQ(session->GetSequence(), "1");
  TakeResponse("names");
}

TEST_F(StatementBuffer, EveryNameDrawsOneNumber) {
  TTestProxy* a = NewProxy();
  TTestProxy* b = NewProxy();
  EXPECT_EQ(a->JSName(), Marks("O^0^"));
  EXPECT_EQ(b->JSName(), Marks("O^1^"));
  // An internal object takes its owner's name with the member name added, and its owner's number,
  // 0. It counts as created at once and draws no number of its own.
  TExtObject* internal = NewExt<TExtObject>(&TExtObject::CreateInternal, a, "items");
  EXPECT_EQ(internal->JSName(), Marks("O^0^.items"));
  EXPECT_EQ(internal->GetJSSeq(), 0);
  EXPECT_TRUE(internal->Created());
  internal->Free();
  // A JS function literal draws no number either, so the next proxy is O2.
  TExtFunction* literal = a->JSFunction("", "return 1;");
  literal->Free();
  EXPECT_EQ(NewProxy()->JSName(), Marks("O^2^"));
  // The internal object is never entered in the registry.
  EXPECT_FALSE(session->ExistsReference("O0.items"));
  TakeResponse("sequence drawn only by names");
}

// ---------------------------------------------------------------------------------------------
// Creation

TEST_F(StatementBuffer, CreationStatements) {
  struct {
    const char* name;
    String extClass;
    bool local;
    const char* expected;
  } const cases[] = {
      {"global", "Ext.container.Container", false,
       "`/*var*/ O^5^=new Ext.container.Container({/*O^5^*/});O^5^.nm=\"O^5^\";"},
      {"local", "Ext.panel.Panel", true, "`/*var*/ var O^6^=new Ext.panel.Panel({/*O^6^*/});"},
  };
  // The sequence starts at 5, so the two cases create O5 and O6.
  session->Sequence = 5;
  for (const auto& c : cases) {
    TTestProxy* p = NewProxy(c.extClass, c.local);
    EXPECT_EQ(session->Response, Marks(c.expected)) << c.name;
    EXPECT_TRUE(p->Created());
    EXPECT_EQ(session->FindObject(p->JSName()), p) << c.name;
    EXPECT_TRUE(p->IsConfigAvailable());
    TakeResponse(c.name);
  }
}

TEST_F(StatementBuffer, CreateVarPlacesTheMarker) {
  const std::pair<const char*, const char*> cases[] = {
      {"({a:1});", "`/*var*/ O^1^=({a:1/*O^1^*/});O^1^.nm=\"O^1^\";"},
      {"Ext.create('x');", "`/*var*/ O^2^=new Ext.create('x'/*O^2^*/);O^2^.nm=\"O^2^\";"},
  };
  TTestProxy* owner = NewProxy();
  for (const auto& [js, expected] : cases) {
    // A proxy made with an owner has written nothing and has no name yet.
    TExtObject* p = NewExt<TExtObject>(&TExtObject::CreateOwner, owner);
    EXPECT_EQ(p->JSName(), "");
    session->Response.clear();
    p->CreateVar(js);
    EXPECT_EQ(session->Response, Marks(expected)) << js;
    TakeResponse(js);
  }
}

TEST_F(StatementBuffer, OptionsJoinTheOpenLiteral) {
  TTestProxy* p = NewProxy("Ext.Panel");
  p->JSCode("width:100");
  // Each option is written just before the literal's marker and joined to the one before with a
  // comma; the marker always stays last.
  EXPECT_EQ(session->Response, Marks("`/*var*/ O^0^=new Ext.Panel({width:100/*O^0^*/});O^0^.nm=\"O^0^\";"));
  p->JSCode("title:\"a\"");
  p->JSCode("\"border-width\":2", "TExtPanel");
  EXPECT_EQ(session->Response,
            Marks("`/*var*/ O^0^=new "
                  "Ext.Panel({width:100,title:\"a\",\"border-width\":2/*O^0^*/});O^0^.nm=\"O^0^\";"));
  // A further option is still accepted during the creating request.
  p->JSCode("height:1");
  TakeResponse("options");
}

TEST_F(StatementBuffer, CommaRuleLooksAtTheCharacterBeforeTheMarker) {
  const std::pair<const char*, const char*> cases[] = {
      {"f(/*X*/);", "f(a/*X*/);"}, {"[/*X*/];", "[a/*X*/];"},    {";/*X*/", ";a/*X*/"},
      {"{/*X*/};", "{a/*X*/};"},   {"[1/*X*/];", "[1,a/*X*/];"}, {"/*X*/", ",a/*X*/"},
  };
  for (const auto& [before, after] : cases) {
    session->Response = before;
    // The arguments are the text, the class name, the target marker and the owner.
    session->JSCode("a", "", "X", "");
    EXPECT_EQ(session->Response, after) << before;
  }
  // An empty option leaves the literal as it was.
  session->Response = "[1/*X*/];";
  session->JSCode("", "", "X", "");
  EXPECT_EQ(session->Response, "[1/*X*/];");
  session->Response.clear();
}

TEST_F(StatementBuffer, OptionAfterTheCreatingRequestIsRefused) {
  TTestProxy* p = NewProxy("Ext.Panel");
  p->JSCode("width:1");
  TakeResponse("creating request");
  // Once the next request starts, the literal is closed. The option then throws and nothing is
  // written.
  NextRequest();
  EXPECT_FALSE(p->IsConfigAvailable());
  EXPECT_EQ(
      ErrorOf([&] { p->JSCode("width:2"); }),
      Marks("Config Option: O^0^->width:2<br/>is refering a previous request,<br/>it's not allowed in AJAX "
            "request or JS handler.<br/>Use equivalent Public Property or Method instead."));
  EXPECT_EQ(session->Response, "");
}

// ---------------------------------------------------------------------------------------------
// Errors: the message byte for byte, the buffer as it was

TEST_F(StatementBuffer, ErrorsLeaveTheBufferUnchanged) {
  TTestProxy* p = NewProxy("Ext.Panel");
  // Every error case must leave the buffer exactly as it was here.
  const String before = session->Response;
  struct {
    const char* name;
    std::function<void()> body;
    String message;
  } const cases[] = {
      {"no session",
       [&] {
         // With no session bound, the call throws before it can write anything.
         CurrentSessionGuard none(nullptr);
         p->JSCode("x();");
       },
       "Attempt to access nil session reference"},
      {"undeclared name", [&] { session->JSCode(Marks("O^9^.show();"), "TExtWindow", "", ""); },
       "Public property or Method: 'TExtWindow.show' requires explicit 'var' declaration."},
      {"no closing semicolon", [&] { session->JSCode("width:1", "", "", ""); },
       "Missing ';' in command: width:1"},
      {"literal closed", [&] { session->JSCode("width:1", "", Marks("O^7^"), ""); },
       Marks("Config Option: O^7^->width:1<br/>is refering a previous request,<br/>it's not allowed in AJAX "
             "request "
             "or JS handler.<br/>Use equivalent Public Property or Method instead.")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.body), c.message) << c.name;
    EXPECT_EQ(session->Response, before) << c.name;
  }
  TakeResponse("after errors");
}

TEST_F(StatementBuffer, ExplicitVarCheck) {
  TTestProxy* p = NewProxy();
  const String known = p->JSName();
  struct {
    const char* name;
    String js, className;
    String error; // empty: appended
  } const cases[] = {
      {"registered name", known + ".show();", "TExtWindow", ""},
      {"registered name in other letter case",
       "o\4"
       "0\4.show();",
       "TExtWindow", ""},
      {"unregistered name", Marks("O^9^.show();"), "TExtWindow",
       "Public property or Method: 'TExtWindow.show' requires explicit 'var' declaration."},
      {"member ends at =", Marks("O^9^.title=\"x\";"), "TExtPanel",
       "Public property or Method: 'TExtPanel.title' requires explicit 'var' declaration."},
      {"member with nothing after it", Marks("O^9^.x;"), "TExtPanel",
       "Public property or Method: 'TExtPanel.' requires explicit 'var' declaration."},
      {"declared in the statement", Marks("/*var*/ O^9^=O^0^.down(\"a\");"), "TExtPanel", ""},
      {"singleton class", Marks("O^9^.show();"), "TExtWindowSingleton", ""},
      {"no name delimiter", "Ext.getCmp(\"x\").show();", "TExtPanel", ""},
      {"dot before the name", Marks("Ext.get(O^9^);"), "TExtPanel", ""},
  };
  for (const auto& c : cases) {
    const String before = session->Response;
    String error;
    try {
      session->JSCode(c.js, c.className, "", "");
    } catch (const plat::Exception& e) {
      error = e.Message;
    }
    EXPECT_EQ(error, c.error) << c.name;
    // The text is appended exactly as given when there is no error; otherwise the buffer is
    // unchanged.
    EXPECT_EQ(session->Response, c.error.empty() ? before + c.js : before) << c.name;
  }
  session->Response.clear();
}

// ---------------------------------------------------------------------------------------------
// Relocation

TEST_F(StatementBuffer, LaterObjectMovesInFrontOfTheConfiguredOne) {
  TTestProxy* a = NewProxy("Ext.Panel");
  TTestProxy* b = NewProxy("Ext.Button");
  // b is created after a but is used in a's options. So b's creation moves in front of a's, and
  // b's nm assignment stays where b's statement was.
  a->JSCode("items:" + b->JSName());
  EXPECT_EQ(session->Response, Marks("`/*var*/ O^1^=new Ext.Button({/*O^1^*/});"
                                     "/*var*/ O^0^=new Ext.Panel({items:O^1^/*O^0^*/});O^0^.nm=\"O^0^\";"
                                     "`O^1^.nm=\"O^1^\";"));
  // The cleaned text, with the markers gone and the statements in their new order.
  EXPECT_EQ(TakeResponse("relocated"), " O1=new Ext.Button({}); O0=new Ext.Panel({items:O1});O0.nm=\"O0\";"
                                       "O1.nm=\"O1\";");
}

TEST_F(StatementBuffer, RelocationCases) {
  struct {
    const char* name;
    String before, option, target;
    String after;
  } const cases[] = {
      {"earlier object stays", Marks("`/*var*/ O^1^=new B({/*O^1^*/});`/*var*/ O^0^=new A({/*O^0^*/});"),
       Marks("items:O^1^"), Marks("O^0^"),
       Marks("`/*var*/ O^1^=new B({/*O^1^*/});`/*var*/ O^0^=new A({items:O^1^/*O^0^*/});")},
      {"unknown name moves nothing", Marks("`/*var*/ O^0^=new A({/*O^0^*/});x();"), Marks("items:O^77^"),
       Marks("O^0^"), Marks("`/*var*/ O^0^=new A({items:O^77^/*O^0^*/});x();")},
      {"name without its closing delimiter",
       Marks("`/*var*/ O^0^=new A({/*O^0^*/});`/*var*/ O^1^=new B({/*O^1^*/});"), Marks("x:O^1"),
       Marks("O^0^"), Marks("`/*var*/ O^0^=new A({x:O^1/*O^0^*/});`/*var*/ O^1^=new B({/*O^1^*/});")},
      {"referenced literal inside the configured statement",
       Marks("`/*var*/ O^0^=f({/*O^0^*/},new B({/*O^1^*/}));"), Marks("a:O^1^"), Marks("O^0^"),
       Marks("`/*var*/ O^0^=f({a:O^1^/*O^0^*/},new B({/*O^1^*/}));")},
      {"declaration not found: moved to the start", Marks("f({/*O^0^*/});`/*var*/ O^1^=new B({/*O^1^*/});"),
       Marks("a:O^1^"), Marks("O^0^"), Marks("/*var*/ O^1^=new B({/*O^1^*/});f({a:O^1^/*O^0^*/});`")},
      {"statement created inside another moves with it",
       Marks("`/*var*/ O^0^=new A({/*O^0^*/});`/*var*/ O^2^=new C({items:[new B({/*O^1^*/})]/*O^2^*/});"),
       Marks("b:O^1^"), Marks("O^0^"),
       Marks("`/*var*/ O^2^=new C({items:[new B({/*O^1^*/})]/*O^2^*/});/*var*/ O^0^=new "
             "A({b:O^1^/*O^0^*/});`")},
  };
  for (const auto& c : cases) {
    session->Response = c.before;
    session->JSCode(c.option, "", c.target, "");
    EXPECT_EQ(session->Response, c.after) << c.name;
    // Each result must still clean up into runnable text.
    Check(c.name, FinalCleanUp(*session, session->Response));
  }
  session->Response.clear();
}

TEST_F(StatementBuffer, RelocationTargetsTheOwnerWhenGiven) {
  session->Response =
      Marks("`/*var*/ O^0^=new A({items:[/*O^5^*/]/*O^0^*/});`/*var*/ O^1^=new B({/*O^1^*/});");
  // The marker O5 is an array inside O0's literal. Given O0 as owner, it is O0's statement that B
  // is moved in front of.
  session->JSCode(Marks("O^1^"), "", Marks("O^5^"), Marks("O^0^"));
  EXPECT_EQ(session->Response,
            Marks("`/*var*/ O^1^=new B({/*O^1^*/});/*var*/ O^0^=new A({items:[O^1^/*O^5^*/]/*O^0^*/});`"));
  TakeResponse("relocated array element");
}

// ---------------------------------------------------------------------------------------------
// Tracking, chaining and extraction

TEST_F(StatementBuffer, TrackedTextOperations) {
  TTestProxy* p = NewProxy();
  session->Response.clear();
  struct Step {
    const char* set; // nullptr: PopJSCommand instead
    const char* tracked;
    const char* popped;
  } const steps[] = {
      {"a();", "a();", ""},
      {"O^1^.b();", "a();~O^1^.b();", ""},
      {"c();", "c();", ""},
      {"O^1^.getX();", "c();~O^1^.getX();", ""},
      {"O^1^.setY();", "c();~O^1^.getX();~O^1^.setY();", ""},
      {"", "c();~O^1^.getX();", ""},
      {nullptr, "O^1^.getX();", "c();"},
      {"", "", ""},
      {"O^1^.a();", "O^1^.a();", ""},
      {nullptr, "", "O^1^.a();"},
  };
  for (const auto& s : steps) {
    String popped;
    if (s.set)
      p->SetJSCommand(Marks(s.set));
    else
      popped = p->PopJSCommand();
    EXPECT_EQ(popped, Marks(s.popped)) << (s.set ? s.set : "pop");
    const String tracked = Marks(s.tracked);
    // GetJSCommand gives only the latest entry, so only the part of the expectation after the last
    // '\5' is compared.
    EXPECT_EQ(p->GetJSCommand(),
              tracked.substr(tracked.rfind('\5') == String::npos ? 0 : tracked.rfind('\5') + 1));
  }
}

TEST_F(StatementBuffer, StatementsAreTrackedButNotOptionsOrDeclarations) {
  TTestProxy* p = NewProxy("Ext.Panel");
  const String n = p->JSName();
  EXPECT_EQ(p->GetJSCommand(), "");
  p->JSCode(n + ".show();");
  EXPECT_EQ(p->GetJSCommand(), n + ".show();");
  p->JSCode("width:1");
  EXPECT_EQ(p->GetJSCommand(), "");
  p->JSCode(n + ".hide();");
  p->JSCode(Marks("/*var*/ O^9^=1;"));
  EXPECT_EQ(p->GetJSCommand(), "");
  p->JSCode(n + ".nm=\"x\";");
  EXPECT_EQ(p->GetJSCommand(), "");
  TakeResponse("tracking");
}

TEST_F(StatementBuffer, CallOfAnotherClassChainsOntoTheTrackedGetter) {
  TTestGrid* g = NewExt<TTestGrid>(&TTestGrid::CreateAs, "Ext.grid.Panel", false);
  session->Response.clear();
  const String n = g->JSName();
  g->JSCode(n + ".getStore();", "TTestGrid");
  // A call given another class name is chained onto the tracked getter: "getStore().load()"
  // replaces the two statements.
  g->JSCode(n + ".load();", "TExtDataStore");
  EXPECT_EQ(session->Response, n + ".getStore().load();");
  EXPECT_EQ(g->GetJSCommand(), n + ".getStore().load();");
  // An own-class method is a statement of its own; the getter stays at the head of the chain.
  session->Response.clear();
  g->SetJSCommand("");
  // A method of the proxy's own class stays a statement of its own. PopJSCommand then returns the
  // getter and leaves the refresh call tracked.
  g->JSCode(n + ".getView();", "TTestGrid");
  g->JSCode(n + ".refresh();", "TTestProxy");
  EXPECT_EQ(session->Response, n + ".getView();" + n + ".refresh();");
  EXPECT_EQ(g->PopJSCommand(), n + ".getView();");
  EXPECT_EQ(g->GetJSCommand(), n + ".refresh();");
  TakeResponse("chaining");
}

TEST_F(StatementBuffer, ChainingOntoAStatementNoLongerInTheBufferAppends) {
  TTestGrid* g = NewExt<TTestGrid>(&TTestGrid::CreateAs, "Ext.grid.Panel", false);
  const String n = g->JSName();
  g->JSCode(n + ".getStore();", "TTestGrid");
  TakeResponse("getter");
  // The getter was taken out of the buffer with the response, so load is appended plainly.
  g->JSCode(n + ".load();", "TExtDataStore");
  EXPECT_EQ(session->Response, n + ".load();");
  // A request later, nothing of the earlier one is tracked.
  g->JSCode(n + ".getStore();", "TTestGrid");
  // NextRequest clears the tracked call from the earlier request.
  NextRequest();
  EXPECT_EQ(g->GetJSCommand(), "");
  g->JSCode(n + ".load();", "TExtDataStore");
  EXPECT_EQ(session->Response, n + ".load();");
  TakeResponse("appended");
}

TEST_F(StatementBuffer, JSConcatAndRemoveJS) {
  session->Response = "a.getX();b();a.getX();";
  // JSConcat works on the last occurrence of the first text and joins the second call onto it
  // without its receiver ("q").
  EXPECT_EQ(session->JSConcat("a.getX();", "q.setY(1);"), "a.getX().setY(1);");
  EXPECT_EQ(session->Response, "a.getX();b();a.getX().setY(1);");
  // When the first text is missing or the second has no dot, the first text is returned and the
  // buffer is left alone.
  EXPECT_EQ(session->JSConcat("zz();", "q.setY(1);"), "zz();");
  EXPECT_EQ(session->JSConcat("b();", "noDot;"), "b();");
  EXPECT_EQ(session->Response, "a.getX();b();a.getX().setY(1);");
  // RemoveJS takes out the text once; a missing or empty text changes nothing.
  session->RemoveJS("b();");
  session->RemoveJS("missing();");
  session->RemoveJS("");
  EXPECT_EQ(session->Response, "a.getX();a.getX().setY(1);");
  session->Response.clear();
}

TEST_F(StatementBuffer, ExtractTurnsTheTrackedCallIntoAnExpression) {
  TTestProxy* p = NewProxy();
  const String n = p->JSName();
  p->JSCode(n + ".getValue();");
  // Extraction removes the tracked statement from the buffer and returns it without its ';'. A
  // second extraction finds nothing.
  EXPECT_EQ(p->ExtractJSCommand(), n + ".getValue()");
  EXPECT_FALSE(plat::ContainsStr(session->Response, ".getValue"));
  EXPECT_EQ(p->ExtractJSCommand(), "");
  p->JSCode(n + ".getValue();");
  // JSMethod extracts in the same way.
  EXPECT_EQ(p->JSMethod(p), n + ".getValue()");
  TakeResponse("extraction");
}

TEST_F(StatementBuffer, IsParentFollowsTheClassChain) {
  TTestGrid* g = NewExt<TTestGrid>(&TTestGrid::CreateAs, "Ext.grid.Panel", false);
  TTestWrapper* w = plat::NewObject<TTestWrapper>();
  const std::tuple<TExtObject*, const char*, bool> cases[] = {
      {g, "TTestGrid", true},
      {g, "TTestProxy", true},
      {g, "TExtObject", true},
      {g, "TTESTGRID", true},
      {g, "TObject", false},
      {g, "ttestgrid", false},
      {g, "", false},
      {g, "XTestGrid", false},
      {w, "TTestWrapper", true},
      {w, "TExtFunction", false},
      {w, "TExtObject", false},
  };
  for (const auto& [proxy, name, expected] : cases)
    EXPECT_EQ(proxy->IsParent(name), expected) << proxy->ClassName() << " " << name;
  TakeResponse("class chain");
}

// ---------------------------------------------------------------------------------------------
// Placeholders

TEST_F(StatementBuffer, PlaceholdersAreResolvedByTheCleanUp) {
  TTestProxy* p = NewProxy();
  session->Sequence = 0x1A;
  // With the sequence at 0x1A the key is "-$71A7", and the list maps it to the formatted text.
  const String key = p->AddJSReturn("Ext.getCmp(%s).getValue()", {"'x'"});
  EXPECT_EQ(key, "-$71A7");
  EXPECT_EQ(session->JSReturns->Values("-$71A7"), "Ext.getCmp('x').getValue()");
  // JSString also returns a placeholder key, built from the next sequence number, 0x1B.
  const String text = p->JSString("abc", {});
  EXPECT_EQ(text, "-$71B7");
  p->JSCode(p->JSName() + ".setValue(" + key + "," + text + ");");
  // The clean-up replaces both keys and writes the JSString value as a quoted string. It also
  // frees the placeholder list, which is null afterwards.
  EXPECT_EQ(TakeResponse("placeholders"), " O0=new Ext.Component({});O0.nm=\"O0\";"
                                          "O0.setValue(Ext.getCmp('x').getValue(),\"abc\");");
  EXPECT_EQ(session->JSReturns, nullptr);
}

TEST_F(StatementBuffer, PlaceholderKeysNeverCorruptEachOther) {
  TTestProxy* p = NewProxy();
  session->Sequence = 1;
  const String shortKey = p->AddJSReturn("A", {});
  session->Sequence = 0x17;
  const String longKey = p->AddJSReturn("B", {});
  // "-$717" is a prefix of "-$7177". Resolution matches whole keys only, so "-$7177" becomes B and
  // not A followed by 7.
  ASSERT_EQ(shortKey, "-$717");
  ASSERT_EQ(longKey, "-$7177");
  session->Sequence = 1;
  const int number = p->JSExpression("C", {});
  // JSExpression returns the number -0x717 = -1815, and the list stores it as "-1815".
  EXPECT_EQ(number, -0x717);
  EXPECT_EQ(session->JSReturns->Values("-1815"), "C");
  EXPECT_EQ(session->JSReturns->IndexOfName("-$717"), 0);
  const String resolved = session->HandleJSReturns("f(-$717,-$7177);x=-1815;y=-18150;z=-$717A;w=-$7177");
  // "-18150" and "-$717A" only start with a key, so they stay as written.
  EXPECT_EQ(resolved, "f(A,B);x=C;y=-18150;z=-$717A;w=B");
  session->Response.clear();
}

TEST_F(StatementBuffer, PlaceholderValuesTakeTheExtractedCalls) {
  TTestProxy* p = NewProxy();
  TTestProxy* q = NewProxy();
  q->JSCode(q->JSName() + ".getValue();");
  // JSExpression takes q's tracked getter out of the buffer and uses it as the placeholder's
  // value.
  const int number = p->JSExpression(q);
  EXPECT_FALSE(plat::ContainsStr(session->Response, ".getValue"));
  p->JSCode(p->JSName() + ".setWidth(" + std::to_string(number) + ");");
  q->JSCode(q->JSName() + ".getTitle();");
  // JSString with a proxy puts the extracted call in quotes.
  p->JSCode(p->JSName() + ".setTitle(" + p->JSString(q) + ");");
  const String clean = TakeResponse("expressions");
  EXPECT_TRUE(plat::ContainsStr(clean, "O0.setWidth(O1.getValue());")) << clean;
  EXPECT_TRUE(plat::ContainsStr(clean, "O0.setTitle(\"O1.getTitle()\");")) << clean;
}

TEST_F(StatementBuffer, ResolutionFreesThePlaceholders) {
  TTestProxy* p = NewProxy();
  p->AddJSReturn("unused()", {});
  // Resolution frees the list even when no key was used, and after that keys are left as text.
  EXPECT_EQ(session->HandleJSReturns("a();"), "a();");
  EXPECT_EQ(session->JSReturns, nullptr);
  EXPECT_EQ(session->HandleJSReturns("-$717;"), "-$717;");
  // Placeholders made outside a request start their own list.
  const String key = p->AddJSReturn("x", {});
  EXPECT_EQ(session->HandleJSReturns(key + ";"), "x;");
  TakeResponse("freed");
}

// ---------------------------------------------------------------------------------------------
// Registry

TEST_F(StatementBuffer, RegistryRules) {
  TTestProxy* p = NewProxy();
  TTestProxy* q = NewProxy();
  session->Response.clear();
  const String pName = p->JSName();
  // Registered names are found without regard to letter case.
  EXPECT_TRUE(session->ExistsReference("O0"));
  EXPECT_TRUE(session->ExistsReference("o0"));
  EXPECT_EQ(session->FindObject(Marks("O^0^")), p);

  // An entry may hold no object: the name exists but FindObject gives null.
  session->AddToGarbage(Marks("O^9^"), nullptr);
  EXPECT_TRUE(session->ExistsReference("O9"));
  EXPECT_EQ(session->FindObject("O9"), nullptr);
  session->AddToGarbage("O9", q);
  EXPECT_EQ(session->FindObject("O9"), q);
  // 3 entries: O0, O1 and O9.
  EXPECT_EQ(session->GarbageCount(), 3);

  // With true, the entry holding q keeps its name but loses its object.
  session->DeleteFromGarbage(q, true); // first entry holding q: O1
  EXPECT_TRUE(session->ExistsReference("O1"));
  EXPECT_EQ(session->FindObject("O1"), nullptr);
  EXPECT_EQ(session->FindObject("O9"), q);
  // With false, the entry itself goes, here O9 holding q.
  session->DeleteFromGarbage(q, false);
  EXPECT_FALSE(session->ExistsReference("O9"));
  // Deleting by name keeps the name and clears the object, as with true.
  session->DeleteFromGarbage(pName);
  EXPECT_TRUE(session->ExistsReference("O0"));
  EXPECT_EQ(session->FindObject("O0"), nullptr);
  // A second false finds no entry holding q, and an unknown name does nothing, so 2 entries remain
  // with no objects.
  session->DeleteFromGarbage(q, false);
  session->DeleteFromGarbage("nothing");
  EXPECT_EQ(session->GarbageCount(), 2);
  EXPECT_FALSE(session->ExistsReference("O2"));
  // p and q are no longer in the registry, so they are freed here.
  p->Free();
  q->Free();
}

TEST_F(StatementBuffer, FreedProxyLeavesTheRegistry) {
  TTestProxy* p = NewProxy();
  EXPECT_EQ(session->GarbageCount(), 1);
  // Freeing a proxy removes its registry entry.
  p->Free();
  EXPECT_EQ(session->GarbageCount(), 0);
  // The rest go with the session when the test ends.
  NewProxy();
  NewProxy();
  TakeResponse("registry");
}

TEST_F(StatementBuffer, SessionBindingBelongsToTheThread) {
  EXPECT_EQ(CurrentFCGIThread(), session);
  TIdExtSession* seenElsewhere = session;
  // The binding belongs to the thread, so another thread sees no session.
  std::thread([&] { seenElsewhere = CurrentFCGIThread(); }).join();
  EXPECT_EQ(seenElsewhere, nullptr);
  {
    CurrentSessionGuard none(nullptr);
    EXPECT_EQ(CurrentFCGIThread(), nullptr);
    // With the binding cleared, creating a proxy throws; the guard restores the session when it
    // goes.
    EXPECT_THROW(NewProxy(), plat::Exception);
  }
  EXPECT_EQ(CurrentFCGIThread(), session);
}
