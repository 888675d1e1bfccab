/*
 * Tests of browser proxies. For each way of constructing one, they check how many steps it draws
 * from the session's Sequence counter, which names the session registers, and what JavaScript it
 * writes. They also cover how a proxy is released, how list elements reach the browser inline or
 * as named variables, and how adds work in a later Ajax request. Further tests cover request
 * parameter parsing, value proxies that stand for literal text, and ownership by the session. Raw
 * expectations are written with Marks around object names, while TakeResponse returns the cleaned
 * text, in which names read O0, O1 and so on.
 */
#include "BridgeTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace zol;
using namespace zoltest;

namespace {

// A browser button, as the component model makes them: created, or only named so that a list
// creates it in place.
class TItemProxy : public TExtObject {
  PLAT_CLASS(TItemProxy, TExtObject)
public:
  // The class written when a construction supplies none, as CreateSingleton with an empty text
  // shows.
  String JSClassName() const override { return "Ext.Button"; }
  // Draws a name but writes nothing, unlike Create, so a list that takes the proxy later writes
  // its creation inline.
  void Named() { CreateJSName(); }
};

PLAT_IMPLEMENT_CLASS(TItemProxy, TExtObject)

using InitCommand = void (TExtObject::*)(const String&);
using InitFunction = void (TExtObject::*)(TExtFunction*);

class Proxies : public BridgeTest {
protected:
  // Create draws one name, registers it with the proxy, and writes "name=new Ext.Button(...)"
  // followed by the name assignment.
  TItemProxy* NewItem() { return NewExt<TItemProxy>(&TExtObject::Create); }
  TItemProxy* NewNamedItem() { return NewExt<TItemProxy>(&TItemProxy::Named); }
  TExtObjectList* NewList(TExtObject* Owner, const String& Attribute) {
    return NewExt<TExtObjectList>(&TExtObjectList::Create, Owner, Attribute);
  }
};

// None means the session knows no reference. NameOnly means the name exists but FindObject gives
// nullptr. WithProxy means FindObject also gives the proxy.
enum class Registry { None, NameOnly, WithProxy };

// Restores the process-wide format settings however the test ends.
class FormatSettingsScope {
public:
  // The settings are saved before they are replaced, so the destructor restores them even when an
  // expectation fails. They are process-wide, so a comma separator left behind would change every
  // later test.
  explicit FormatSettingsScope(const plat::TFormatSettings& Settings) : FSaved(plat::FormatSettings()) {
    plat::SetFormatSettings(Settings);
  }
  ~FormatSettingsScope() { plat::SetFormatSettings(FSaved); }

private:
  plat::TFormatSettings FSaved;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction: what each road draws from the counter, registers and writes

TEST_F(Proxies, EachConstructionDrawsRegistersAndCreatesAsItShould) {
  TTestProxy* owner = NewProxy("Ext.container.Container"); // O0
  TExtObjectList* items = NewList(owner, "items");         // O1
  TExtFunction* getter = NewExt<TExtFunction>(&TExtObject::CreateOwner, owner);
  struct {
    const char* name;
    std::function<TExtObject*()> make;
    // How many steps Sequence advances while make runs.
    unsigned drawn;
    const char* jsName; // nullptr: the name drawn
    Registry registry;
    bool created;
    const char* writes; // nullptr: not compared; the name drawn stands for "#"
  } const cases[] = {
      {"Create", [&] { return NewItem(); }, 1, nullptr, Registry::WithProxy, true,
       "`/*var*/ #=new Ext.Button({/*#*/});#.nm=\"#\";"},
      {"CreateLocal", [&] { return NewExt<TItemProxy>(&TExtObject::CreateLocal); }, 1, nullptr,
       Registry::WithProxy, true, "`/*var*/ var #=new Ext.Button({/*#*/});"},
      {"JSCreate", [&] { return NewExt<TItemProxy>(&TExtObject::JSCreate, "Ext.panel.Panel"); }, 1, nullptr,
       Registry::WithProxy, true, "`/*var*/ #=new Ext.panel.Panel({/*#*/});#.nm=\"#\";"},
      {"AddTo", [&] { return NewExt<TItemProxy>(&TExtObject::AddTo, items); }, 1, nullptr,
       Registry::WithProxy, true, nullptr},
      {"JSAddTo", [&] { return NewExt<TItemProxy>(&TExtObject::JSAddTo, "Ext.form.Label", items); }, 1,
       nullptr, Registry::WithProxy, true, nullptr},
      {"Init with a command",
       [&] { return NewExt<TExtObject>(InitCommand(&TExtObject::Init), "Ext.getBody()"); }, 1, nullptr,
       Registry::WithProxy, true, "`/*var*/ #=Ext.getBody();"},
      {"Init with a captured call",
       [&] {
         // The captured call names the owner, so Init writes "name=O0.getLayout();". It registers
         // the name only, not the proxy.
         getter->JSCode(owner->JSName() + ".getLayout();");
         return NewExt<TExtObject>(InitFunction(&TExtObject::Init), getter);
       },
       1, nullptr, Registry::NameOnly, true, "`/*var*/ #=O^0^.getLayout();"},
      {"CreateOwner with an owner", [&] { return NewExt<TItemProxy>(&TExtObject::CreateOwner, owner); }, 0,
       "", Registry::None, false, ""},
      {"CreateSingleton", [&] { return NewExt<TItemProxy>(&TExtObject::CreateSingleton, "Ext.getBody()"); },
       0, "Ext.getBody()", Registry::None, false, ""},
      {"CreateSingleton of the class", [&] { return NewExt<TItemProxy>(&TExtObject::CreateSingleton, ""); },
       0, "Ext.Button", Registry::None, false, ""},
      {"CreateInternal", [&] { return NewExt<TExtObject>(&TExtObject::CreateInternal, owner, "layout"); }, 0,
       "O^0^.layout", Registry::None, true, ""},
      {"list", [&] { return NewList(owner, "plugins"); }, 1, nullptr, Registry::None, true, ""},
      {"list singleton", [&] { return NewExt<TExtObjectList>(&TExtObjectList::CreateSingleton, "items"); }, 0,
       "", Registry::None, false, ""},
      {"JSArray", [&] { return owner->JSArray("1,2"); }, 1, "[1,2]", Registry::None, true, ""},
      {"JSObject", [&] { return owner->JSObject("a:1"); }, 0, "{a:1}", Registry::None, false, ""},
  };
  for (const auto& c : cases) {
    // ObjectName(first) is the name the first drawn step produces, which is what proxies without a
    // fixed text are called.
    const uint32_t first = session->Sequence;
    const String before = session->Response;
    TExtObject* obj = c.make();
    const String drawn = ObjectName(first);
    EXPECT_EQ(session->Sequence - first, c.drawn) << c.name;
    // Expected names go through Marks, so they compare in the raw form the session keeps.
    EXPECT_EQ(obj->JSName(), c.jsName ? Marks(c.jsName) : drawn) << c.name;
    EXPECT_EQ(obj->Created(), c.created) << c.name;
    // Constructions that give an empty name, such as CreateOwner and the list singleton, are
    // skipped by both registry checks.
    const bool named = !obj->JSName().empty();
    EXPECT_EQ(named && session->ExistsReference(obj->JSName()), c.registry != Registry::None) << c.name;
    EXPECT_EQ(named ? session->FindObject(obj->JSName()) : nullptr,
              c.registry == Registry::WithProxy ? obj : nullptr)
        << c.name;
    // Only what make added is compared, by cutting off the response as it stood before; each "#"
    // in the expectation becomes the drawn name.
    if (c.writes) {
      EXPECT_EQ(session->Response.substr(before.size()),
                plat::StringReplace(Marks(c.writes), "#", drawn, {plat::TReplaceFlag::rfReplaceAll}))
          << c.name;
    }
  }
  TakeResponse("constructions");
}

// ---------------------------------------------------------------------------------------------
// Release

TEST_F(Proxies, ReleaseWritesAndFreesOnlyWhatIsCreated) {
  TTestProxy* owner = NewProxy("Ext.container.Container");
  struct {
    const char* name;
    std::function<TExtObject*()> make;
    // Passed to Free; without it even a created proxy writes no zolDelete.
    bool callDestroyJS;
    bool writesDelete;
    bool freed;
  } const cases[] = {
      {"created, with destruction", [&] { return NewItem(); }, true, true, true},
      {"created, without destruction", [&] { return NewItem(); }, false, false, true},
      {"sub-object", [&] { return NewExt<TExtObject>(&TExtObject::CreateInternal, owner, "layout"); }, true,
       true, true},
      {"made with an owner", [&] { return owner->JSObject("a:1"); }, true, false, false},
      {"singleton", [&] { return NewExt<TItemProxy>(&TExtObject::CreateSingleton, "Ext.getBody()"); }, true,
       false, false},
  };
  for (const auto& c : cases) {
    TExtObject* obj = c.make();
    const String name = obj->JSName();
    // Follows the proxy and reads null once it is freed, which is how freed is judged.
    const TExtRef<TExtObject> ref(obj);
    TakeResponse(c.name);
    // A value made by JSObject and a singleton stay alive and write nothing. The sub-object from
    // CreateInternal writes zolDelete even though it was never registered.
    obj->Free(c.callDestroyJS);
    EXPECT_EQ(session->Response, c.writesDelete ? "zolDelete(" + name + ");" : "") << c.name;
    EXPECT_EQ(ref.Get() == nullptr, c.freed) << c.name;
    // Whatever happened, the name is no longer a session reference afterwards.
    EXPECT_FALSE(session->ExistsReference(name)) << c.name;
    TakeResponse(String(c.name) + ": released");
  }
}

// Each place that names a proxy forgets it when it goes, so none leads to a freed proxy later.
TEST_F(Proxies, AFreedProxyLeavesEveryPlaceThatNamedIt) {
  TExtObjectList* first = NewList(nullptr, "");
  TExtObjectList* second = NewList(nullptr, "");
  TItemProxy* item = NewItem();
  first->Add(item);
  second->Add(item);
  // OwnerList records only the last list, yet freeing the proxy reaches both lists.
  EXPECT_EQ(item->OwnerList(), second);
  session->AddToGarbage("alias", item);
  plat::TStringList* controlObjects = plat::NewObject<plat::TStringList>();
  controlObjects->AddObject("@=Ext.Button", item);
  controlObjects->AddObject("other=Ext.Panel", nullptr);
  item->SetOwnerJSObjects(controlObjects);
  const String name = item->JSName();
  TakeResponse("placed");

  item->Free();
  EXPECT_EQ(first->Objects(0), nullptr);
  EXPECT_EQ(second->Objects(0), nullptr);
  // The first list keeps the slot, now nullptr, so its count stays 1.
  EXPECT_EQ(first->Count(), 1);
  EXPECT_FALSE(session->ExistsReference(name));
  EXPECT_FALSE(session->ExistsReference("alias"));
  // Only the line that held the proxy is removed; the line holding nullptr stays.
  EXPECT_EQ(controlObjects->Text(), "other=Ext.Panel\r\n");
  controlObjects->Free();
  // A list whose elements went first releases nothing twice.
  first->Free();
  EXPECT_EQ(session->Response, "");
}

TEST_F(Proxies, AListReleasesItsCreatedElementsOnly) {
  TTestProxy* owner = NewProxy("Ext.container.Container");
  TExtObjectList* items = NewList(owner, "items");
  TItemProxy* created = NewItem();
  TExtObject* config = owner->JSObject("xtype:\"button\"");
  config->SetISConfigObject(true);
  TItemProxy* uncreated = NewExt<TItemProxy>(&TExtObject::CreateOwner, owner);
  items->Add(created);
  items->Add(config);
  items->Add(uncreated);
  EXPECT_EQ(items->Count(), 3);
  // Out-of-range indices on either side read as nullptr rather than failing.
  EXPECT_EQ(items->Objects(-1), nullptr);
  EXPECT_EQ(items->Objects(3), nullptr);
  TakeResponse("elements");
  // Every element added is created in the browser by the list; a proxy owned elsewhere stays.
  TItemProxy* foreign = NewExt<TItemProxy>(&TExtObject::CreateOwner, owner);
  // A proxy made with an owner but never added is not the list's to free.
  const TExtRef<TExtObject> refs[] = {created, config, uncreated, foreign};
  items->Free();
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(refs[i].Get(), nullptr) << i;
  EXPECT_EQ(refs[3].Get(), foreign);
  // Freeing the list writes nothing, even for its created elements.
  EXPECT_EQ(session->Response, "");
}

// ---------------------------------------------------------------------------------------------
// Adding to an array: every road by which an element comes to exist in the browser

TEST_F(Proxies, ElementsGoIntoTheOpenLiteralOfTheirOwner) {
  TTestProxy* owner = NewProxy("Ext.container.Container"); // O0
  TExtObjectList* items = NewList(owner, "items");         // O1
  TItemProxy* a = NewNamedItem();                          // O2
  TItemProxy* b = NewNamedItem();                          // O3
  items->Add(a);
  EXPECT_TRUE(a->Created());
  EXPECT_EQ(a->OwnerList(), items);
  items->Add(b);
  a->JSCode("text:\"A\"");
  EXPECT_EQ(session->Response, Marks("`/*var*/ O^0^=new Ext.container.Container({items:[new "
                                     "Ext.Button({text:\"A\"/*O^2^*/}),new Ext.Button({/*O^3^*/})/*O^1^*/]"
                                     "/*O^0^*/});O^0^.nm=\"O^0^\";"));
  // Created in place, they have no variable of their own: nothing registers them.
  EXPECT_FALSE(session->ExistsReference(a->JSName()));
  EXPECT_EQ(TakeResponse("inline items"),
            " O0=new Ext.container.Container({items:[new Ext.Button({text:\"A\"}),new Ext.Button({})]});"
            "O0.nm=\"O0\";");
}

TEST_F(Proxies, CreatedElementsAreNamedInTheArrayAndMovedInFront) {
  TTestProxy* owner = NewProxy("Ext.container.Container"); // O0
  TExtObjectList* items = NewList(owner, "items");         // O1
  TItemProxy* a = NewExt<TItemProxy>(&TExtObject::AddTo, items);
  TItemProxy* b = NewItem(); // O3
  // The captured call takes the place of b's plain name inside the array, giving O3.cloneConfig().
  b->JSCode(b->JSName() + ".cloneConfig();", "TItemProxy");
  items->Add(b);
  EXPECT_EQ(a->JSName(), Marks("O^2^"));
  EXPECT_EQ(TakeResponse("named items"), " O2=new Ext.Button({}); O3=new Ext.Button({}); O0=new "
                                         "Ext.container.Container({items:[O2,O3.cloneConfig()]});"
                                         "O0.nm=\"O0\";O2.nm=\"O2\";O3.nm=\"O3\";");
}

// In an array other than items, a named element is written as a bare literal without new or a
// class, and a configuration object goes in as its own text.
TEST_F(Proxies, PlainAndConfigurationElementsOfOtherArrays) {
  TTestProxy* owner = NewProxy("Ext.panel.Panel");     // O0
  TExtObjectList* plugins = NewList(owner, "plugins"); // O1
  TItemProxy* a = NewNamedItem();
  plugins->Add(a);
  a->JSCode("ptype:\"x\"");
  TExtObject* config = owner->JSObject("ptype:\"y\"");
  config->SetISConfigObject(true);
  plugins->Add(config);
  EXPECT_EQ(TakeResponse("plugins"),
            " O0=new Ext.panel.Panel({plugins:[{ptype:\"x\"},{ptype:\"y\"}]});O0.nm=\"O0\";");
}

// A list without an owner becomes its own variable, "O0=[O1,O2]", written after its elements. Its
// name is registered, but no proxy is found under it.
TEST_F(Proxies, AnArrayVariableIsDeclaredOnceAndRegistered) {
  TExtObjectList* list = NewList(nullptr, ""); // O0
  list->Add(NewItem());
  list->Add(NewItem());
  EXPECT_TRUE(session->ExistsReference(list->JSName()));
  EXPECT_EQ(session->FindObject(list->JSName()), nullptr);
  const String clean = TakeResponse("array variable");
  EXPECT_EQ(clean, " O2=new Ext.Button({}); O1=new Ext.Button({});O1.nm=\"O1\"; O0=[O1,O2];O2.nm=\"O2\";");
}

// After NextRequest(true) the owner already exists in the browser. A named-only element becomes
// "name=O0.add(new ...)", a created element is written first and then added, an index uses insert,
// and a configuration object is added as a literal.
TEST_F(Proxies, InALaterAjaxRequestElementsComeByCallsOnTheOwner) {
  TTestProxy* owner = NewProxy("Ext.container.Container"); // O0
  TExtObjectList* items = NewList(owner, "items");         // O1
  TakeResponse("creating request");
  NextRequest(true);
  TItemProxy* a = NewNamedItem(); // O2
  items->Add(a);
  a->JSCode("text:\"A\"");
  TItemProxy* b = NewItem(); // O3
  items->Add(b);
  TItemProxy* c = NewItem(); // O4
  items->Add(c, 0);
  TItemProxy* d = NewNamedItem(); // O5
  items->Add(d, 0);
  // A call that the element wrote just before is not chained onto the owner's add.
  TItemProxy* e = NewItem(); // O6
  e->JSCode(e->JSName() + ".show();", "TItemProxy");
  items->Add(e);
  TExtObject* config = owner->JSObject("xtype:\"button\"");
  config->SetISConfigObject(true);
  items->Add(config);
  // Elements made by the add call are registered with their proxy, so their events find them.
  EXPECT_EQ(session->FindObject(a->JSName()), a);
  EXPECT_EQ(session->FindObject(d->JSName()), d);
  EXPECT_EQ(TakeResponse("ajax adds"), " O2=O0.add(new Ext.Button({text:\"A\"}));"
                                       " O3=new Ext.Button({});O3.nm=\"O3\";O0.add(O3);"
                                       " O4=new Ext.Button({});O4.nm=\"O4\";O0.insert(0,O4);"
                                       " O5=O0.insert(0,new Ext.Button({}));"
                                       " O6=new Ext.Button({});O6.nm=\"O6\";O6.show();O0.add(O6);"
                                       "O0.add({xtype:\"button\"});");
}

// After NextRequest(false), adding a named-only element raises an error that starts with "Config
// Option", and nothing is written.
TEST_F(Proxies, OutsideAjaxAClosedOwnerCannotTakeElements) {
  TTestProxy* owner = NewProxy("Ext.container.Container");
  TExtObjectList* items = NewList(owner, "items");
  TakeResponse("creating request");
  NextRequest(false);
  TItemProxy* a = NewNamedItem();
  EXPECT_EQ(ErrorOf([&] { items->Add(a); }).substr(0, 25), Marks("Config Option: O^1^->new "));
  EXPECT_EQ(session->Response, "");
}

// ---------------------------------------------------------------------------------------------
// Request parameters and value proxies

TEST_F(Proxies, RequestParametersUseThePointWhateverTheLocale) {
  plat::TFormatSettings comma = plat::FormatSettings();
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  FormatSettingsScope scope(comma);
  session->SetRequest("w=1.5&n=-2&e=1e3&c=1,5&t=abc&x=&nan=NAN&inf=INF&big=1e999&b=true&B2=True&one=1", true);
  TTestProxy* p = NewProxy();
  const std::tuple<const char*, double, bool> cases[] = {
      {"w", 1.5, false}, {"n", -2, false},      {"e", 1000, false}, {"c", 0, false},   {"t", 0, false},
      {"x", 0, false},   {"missing", 0, false}, {"nan", 0, false},  {"inf", 0, false}, {"big", 0, false},
      {"b", 0, true},    {"B2", 0, false},      {"one", 1, false},
  };
  for (const auto& [name, number, flag] : cases) {
    EXPECT_EQ(p->ParamAsDouble(name), number) << name;
    EXPECT_EQ(p->ParamAsTDateTime(name), number) << name;
    EXPECT_EQ(p->ParamAsBoolean(name), flag) << name;
  }
  TakeResponse("parameters");
}

TEST_F(Proxies, ValueProxiesStandForTheirText) {
  TTestProxy* p = NewProxy();
  struct {
    TExtObject* value;
    const char* text;
    const char* use; // how a caller writes it
  } const cases[] = {
      {p->JSObject("a:1"), "{a:1}", "f(%s);"},
      {p->JSObject("a:1", "", false), "a:1", "f({%s});"},
      {p->JSObject("a:1", "Ext.panel.Panel"), "Ext.create(\"Ext.panel.Panel\",{a:1})", "f(%s);"},
      {p->JSArray("1,2"), "[1,2]", "f(%s);"},
      {p->JSArray("1,2", false), "1,2", "f(%s);"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value->JSName(), c.text);
    EXPECT_FALSE(session->ExistsReference(c.value->JSName()));
    Check(c.text, plat::StringReplace(c.use, "%s", c.value->JSName()));
    c.value->Free();
  }
  TakeResponse("values");
}

// ---------------------------------------------------------------------------------------------
// Ownership

// The session ends whatever is left, also proxies that no one registered or freed.
TEST_F(Proxies, TheSessionEndsWhatNoOneFreed) {
  // A second session, so that freeing it cannot touch the fixture's proxies.
  TTestSession* other = NewExt<TTestSession>(&TIdExtSession::CreateInitialized, nullptr, "S2", "::1");
  std::vector<TExtRef<TExtObject>> refs;
  {
    CurrentSessionGuard bound(other);
    other->BeginJSRequest();
    TExtObject* owner = NewExt<TItemProxy>(&TExtObject::Create);
    refs.emplace_back(owner);
    refs.emplace_back(owner->JSObject("a:1"));
    refs.emplace_back(NewExt<TItemProxy>(&TExtObject::CreateOwner, owner));
    refs.emplace_back(NewExt<TItemProxy>(&TExtObject::CreateSingleton, "Ext.getBody()"));
    refs.emplace_back(NewExt<TExtObject>(&TExtObject::CreateInternal, owner, "x"));
    // The arena holds all five proxies, including those made with an owner, the singleton and the
    // sub-object, which are never registered.
    EXPECT_EQ(other->Arena().Count(), 5);
    Check("other session", FinalCleanUp(*other, other->Response));
  }
  other->Free();
  for (const auto& ref : refs)
    EXPECT_EQ(ref.Get(), nullptr);
  // Leaving the guard's scope returns the thread's current session to the fixture's.
  EXPECT_EQ(CurrentFCGIThread(), session);
}

// Owners that refer to each other, a proxy in two lists and one that its list's owner holds:
// whichever goes first, nothing is freed twice.
TEST_F(Proxies, CrossReferencesAreFreedOnce) {
  // Each pass frees a different one of the three first, then frees whichever are still alive.
  for (int order = 0; order < 3; ++order) {
    TExtObjectList* a = NewList(nullptr, "");
    TExtObjectList* b = NewList(nullptr, "");
    TItemProxy* shared = NewItem();
    a->Add(shared);
    b->Add(shared);
    a->Add(b);
    b->Add(a);
    const TExtRef<TExtObject> refs[] = {a, b, shared};
    const std::array<TExtObject*, 3> all = {a, b, shared};
    // After the first Free, the others are freed only if their references still point to them.
    all[size_t(order)]->Free();
    for (const auto& ref : refs)
      if (TExtObject* left = ref.Get())
        left->Free();
    for (const auto& ref : refs)
      EXPECT_EQ(ref.Get(), nullptr) << order;
  }
  TakeResponse("cross references");
}
