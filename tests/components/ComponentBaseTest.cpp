/*
 * Tests the base component classes. An object's mode, web or mirror, is fixed by the
 * TZolWebModeScope in force when the object is made: designing, or being made on the recorded
 * thread, gives mirror mode, and any other thread gives web mode. The tests also cover how a
 * mirror object answers without a twin and the case-blind design-class registry. A web component
 * inside a session is checked for how it binds its browser object, routes events, writes calls and
 * tracks its parent. TProbeComponent logs its web hooks to gSteps, and every response taken with
 * TakeResponse is checked by node in TearDown.
 */
#include "bridge/BridgeTestSupport.h"
#include "components/ControlTestSupport.h"

#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIBaseClasses.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIRTTI.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "platform/sys/Threads.h"
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

using namespace zol;

namespace {

using plat::TVarArray;
using zoltest::TTestProxy;

// No thread has this id: recorded as the desktop side's, it makes every thread a request thread.
constexpr plat::TThreadID kNoThread = 0;

// The session and form stand-ins that controls use too.
using TWebTestSession = controltest::TTestZolSession;
using controltest::TControlTestForm;

// The web hooks that ran, in order.
std::vector<String> gSteps;

// Makes the protected SetParentComponent public and exposes FParent, so the tests can set a parent
// and read back what the component kept.
class TProbeComponent : public TZolComponent {
  PLAT_CLASS(TProbeComponent, TZolComponent)
public:
  using TZolComponent::SetParentComponent;
  plat::TComponent* ParentComponent() const { return FParent; }
  // Stands for the first render.
  void Rendered() { FIsLoading = false; }

protected:
  // Each hook appends its name to gSteps. An empty gSteps after a mirror component's whole life
  // shows that these hooks run in web mode only.
  void WebCreate() override { gSteps.push_back("WebCreate"); }
  void WebDestroy() override { gSteps.push_back("WebDestroy"); }
};
PLAT_IMPLEMENT_CLASS(TProbeComponent, TZolComponent)

// Records the browser events that reach a handler.
class TEventProbe : public plat::TObject {
  PLAT_CLASS(TEventProbe, plat::TObject)
public:
  void Create() {}
  // Logs the event name and the request's "a" parameter, or "-" when there are no parameters. For
  // example, "tick" during a request with query a=5 logs "tick 5".
  void OnEvent(TExtObject*, const String& EventName, TZolStrings* Params) {
    Calls.push_back(EventName + " " + (Params ? Params->Values("a") : String("-")));
  }
  std::vector<String> Calls;
};
PLAT_IMPLEMENT_CLASS(TEventProbe, plat::TObject)

struct ModeAnswer {
  bool WebMode;
  bool VCLMode;
};

// Reads both flags and then frees the object. A test can make an object and check its mode in one
// expression without leaking it.
template <class T> ModeAnswer modeOf(T* Obj) {
  ModeAnswer answer{Obj->WebMode(), Obj->VCLMode()};
  Obj->Free();
  return answer;
}

// The mode of an object made on a request thread (any thread but the recorded one).
ModeAnswer modeOnRequestThread() {
  ModeAnswer answer{};
  // join() finishes before the return, so answer is written before anyone reads it. The new
  // thread's id differs from the thread recorded by any scope the test set.
  std::thread([&] { answer = modeOf(plat::NewComponent<TZolGUIBaseComponent>(nullptr)); }).join();
  return answer;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Web mode and the mirror objects

TEST(ComponentMode, WhileDesigningEveryObjectIsAMirrorObject) {
  // The designing flag overrides the thread check. The object made here and the one made on
  // another thread both come out as mirror objects.
  const TZolWebModeScope designing(true, 0);
  for (const ModeAnswer answer :
       {modeOf(plat::NewComponent<TZolGUIBaseComponent>(nullptr)), modeOnRequestThread()}) {
    EXPECT_FALSE(answer.WebMode);
    EXPECT_TRUE(answer.VCLMode);
  }
}

TEST(ComponentMode, TheMainThreadMakesMirrorObjectsAndARequestThreadWebObjects) {
  // Records this thread as the desktop side's thread. Objects made on it are mirrors, and objects
  // made on any other thread are web objects.
  const TZolWebModeScope running(false, plat::GetCurrentThreadId());
  const ModeAnswer main = modeOf(plat::NewComponent<TZolGUIBaseComponent>(nullptr));
  EXPECT_FALSE(main.WebMode);
  EXPECT_TRUE(main.VCLMode);
  const ModeAnswer request = modeOnRequestThread();
  EXPECT_TRUE(request.WebMode);
  EXPECT_FALSE(request.VCLMode);
}

TEST(ComponentMode, TheModeStaysWhatItWasWhenTheObjectWasMade) {
  // optional lets the test swap scopes partway through. emplace destroys the old scope before it
  // builds the new one.
  std::optional<TZolWebModeScope> scope(std::in_place, false, kNoThread);
  plat::TAutoFree<TZolGUIBaseComponent> web(plat::NewComponent<TZolGUIBaseComponent>(nullptr));
  scope.emplace(true, 0);
  plat::TAutoFree<TZolGUIBaseComponent> mirror(plat::NewComponent<TZolGUIBaseComponent>(nullptr));
  // The non-designing scope is back before the checks. The flags still match the scope each object
  // was made under, so they were fixed at creation.
  scope.emplace(false, kNoThread);
  EXPECT_TRUE(web->WebMode());
  EXPECT_FALSE(mirror->WebMode());
  EXPECT_TRUE(mirror->VCLMode());
}

// Mirror mode has no designer here: a mirror object gets no twin, and every access to the twin
// says that there is none.
TEST(ComponentMode, AMirrorObjectHasNoTwin) {
  const TZolWebModeScope running(false, plat::GetCurrentThreadId());
  plat::TAutoFree<TZolGUIBaseComponent> c(plat::NewComponent<TZolGUIBaseComponent>(nullptr));
  ASSERT_TRUE(c->VCLMode());
  EXPECT_EQ(c->VCLComponent(), nullptr);
  EXPECT_EQ(plat::Supports<IZolRTTIInterface>(c.get())->VCLObject(), nullptr);
  EXPECT_EQ(c->ComponentCount(), 0);
  EXPECT_FALSE(c->IsDesigning());
  EXPECT_EQ(c->VCLComponentClassName(), "");

  // The values below are sentinels. Every getter and setter answers false and leaves 7, the object
  // pointer and the set value 5 unchanged.
  plat::Variant value(7);
  plat::TObject* object = c.get();
  uint32_t set = 5;
  EXPECT_FALSE(c->SetVCLProperty("Tag", value, true));
  EXPECT_FALSE(c->GetVCLProperty("Tag", value, true));
  EXPECT_FALSE(c->SetVCLClassProperty("Owner", object, false));
  EXPECT_FALSE(c->GetVCLClassProperty("Owner", object, false));
  EXPECT_FALSE(c->SetVCLSetProperty("Anchors", sizeof set, &set));
  EXPECT_FALSE(c->GetVCLSetProperty("Anchors", sizeof set, &set));
  EXPECT_FALSE(c->SetVCLSubClassProperty("Font", "Size", true, value));
  EXPECT_FALSE(c->GetVCLSubClassProperty("Font", "Size", true, value));
  EXPECT_EQ(value.AsInteger(), 7) << "an answer without a twin leaves the value alone";
  EXPECT_EQ(object, c.get());
  EXPECT_EQ(set, 5u);
}

// ---------------------------------------------------------------------------------------------
// The design-class registry

TEST(DesignClasses, NoNameFindsAClassInTheEmptyRegistry) {
  // Precondition: the registry starts null. The next test frees its registry with FreeAndNil so
  // this stays true whatever order the tests run in.
  ASSERT_EQ(_zolRegClasses, nullptr);
  for (const char* name : {"", "TZolComponent", "TComponent", "TForm", "tzolcomponent"})
    EXPECT_EQ(zolGetClass(name), nullptr) << name;
}

TEST(DesignClasses, ARegisteredNameIsFoundWithoutRegardToCase) {
  _zolRegClasses = plat::NewObject<plat::TStringList>();
  // Stores the class info pointer in the string list's object slot. zolGetClass hands back exactly
  // that pointer.
  _zolRegClasses->AddObject("TTimerTwin", reinterpret_cast<plat::TObject*>(
                                              const_cast<plat::TClassInfo*>(TZolComponent::StaticClass())));
  // The name is matched case-blind but whole. "TTimer" is a prefix of the registered name and
  // finds nothing.
  EXPECT_EQ(zolGetClass("ttimertwin"), TZolComponent::StaticClass());
  EXPECT_EQ(zolGetClass("TTimer"), nullptr);
  plat::FreeAndNil(_zolRegClasses);
}

// ---------------------------------------------------------------------------------------------
// The non-visual component in a session

namespace {

// A session current on the test's thread, which is a request thread; every component the test
// makes belongs to Form. What the test hands to Check is compiled by node when it ends.
class ComponentTest : public ::testing::Test {
protected:
  // Order matters: the guard makes the session current and a request begins before Form is made,
  // so Form and everything it owns are built inside the session.
  void SetUp() override {
    gSteps.clear();
    session = NewExt<TWebTestSession>(&TIdExtSession::CreateInitialized, nullptr, "S1", "127.0.0.1");
    FGuard.emplace(session);
    session->BeginJSRequest();
    Form = plat::NewComponent<TControlTestForm>(nullptr);
  }
  // Form, and every component it owns, is freed before the node check and before the session. The
  // guard goes last.
  void TearDown() override {
    plat::FreeAndNil(Form);
    // Every labelled response taken during the test is checked. An empty string means node found
    // no syntax errors.
    EXPECT_EQ(zoltest::NodeSyntaxErrors(FChecked), "");
    session->Free();
    FGuard.reset();
  }

  // Defaults the owner to Form, so any component a test doesn't free goes with Form in TearDown.
  TProbeComponent* NewComponent(const String& Name = "Timer1", plat::TComponent* Owner = nullptr) {
    auto* c = plat::NewComponent<TProbeComponent>(Owner ? Owner : Form);
    c->SetName(Name);
    return c;
  }
  TTestProxy* NewProxy() { return NewExt<TTestProxy>(&TTestProxy::CreateAs, "Ext.Component", false); }
  // Clears the buffer, begins a new request and sets its query string and its ajax flag.
  void NextRequest(bool Ajax = false, const String& Query = String()) {
    session->Response.clear();
    session->BeginJSRequest();
    session->SetRequest(Query, Ajax);
  }
  // The buffer, cleaned, queued for node; the buffer is emptied.
  String TakeResponse(const String& Label) {
    const String clean = zoltest::FinalCleanUp(*session, session->Response);
    session->Response.clear();
    FChecked.emplace_back(Label, clean);
    return clean;
  }

  TWebTestSession* session = nullptr;
  TControlTestForm* Form = nullptr;

private:
  // kNoThread is never a real thread id, so the test's own thread counts as a request thread and
  // components made here are web components.
  TZolWebModeScope FWebMode{false, kNoThread};
  std::optional<CurrentSessionGuard> FGuard;
  std::vector<std::pair<String, String>> FChecked;
};

} // namespace

TEST_F(ComponentTest, AWebComponentStartsWithItsMaskItsHelperAndItsForm) {
  // Each pass frees holder, which owns c. Each pass therefore adds WebCreate then WebDestroy,
  // which gives the four steps checked after the loop.
  for (const bool nameAsId : {false, true}) {
    session->UseNameAsId = nameAsId;
    int marker = 0;
    // A fake address that the test only compares. OwnerWebForm must return the form's WebForm
    // pointer unchanged.
    Form->WebForm = reinterpret_cast<TZolContainer*>(&marker);
    auto* holder = plat::NewComponent<plat::TComponent>(Form);
    // The component is owned by holder, not by Form, so finding OwnerForm means walking up more
    // than one owner.
    TProbeComponent* c = NewComponent("Timer1", holder);
    EXPECT_TRUE(c->WebMode());
    EXPECT_TRUE(c->IsLoading());
    EXPECT_TRUE(c->IsBeforeLoading());
    ASSERT_NE(c->ScreenMask(), nullptr);
    EXPECT_EQ(c->ScreenMask()->Owner(), c);
    ASSERT_NE(c->GetJSHelper(), nullptr);
    EXPECT_EQ(c->GetJSHelper()->NameAsId(), nameAsId);
    EXPECT_EQ(c->OwnerForm(), Form) << "found through the owners";
    EXPECT_EQ(c->OwnerWebForm(), Form->WebForm);
    // No browser object or name exists until SetJSComponent binds one.
    EXPECT_EQ(c->JSComponent(), nullptr);
    EXPECT_EQ(c->JSName(), "");
    holder->Free();
  }
  EXPECT_EQ(gSteps, (std::vector<String>{"WebCreate", "WebDestroy", "WebCreate", "WebDestroy"}));
}

TEST_F(ComponentTest, WithoutAFormThereIsNoOwnerFormNorWebForm) {
  plat::TAutoFree<TProbeComponent> c(plat::NewComponent<TProbeComponent>(nullptr));
  EXPECT_EQ(c->OwnerForm(), nullptr);
  EXPECT_EQ(c->OwnerWebForm(), nullptr);
}

TEST_F(ComponentTest, AMirrorComponentRunsNoWebHookAndWritesNothing) {
  session->UseNameAsId = true;
  TProbeComponent* c = nullptr;
  {
    // The scope ends with the block, so only this creation happens on the recorded thread and
    // yields a mirror component.
    const TZolWebModeScope main(false, plat::GetCurrentThreadId());
    c = NewComponent();
  }
  EXPECT_FALSE(c->WebMode());
  // The session asks for names as ids, yet the mirror's helper says false.
  EXPECT_FALSE(c->GetJSHelper()->NameAsId());
  TTestProxy* proxy = NewProxy();
  NextRequest();
  c->JSCall("show", TVarArray(), String(), proxy);
  EXPECT_EQ(session->Response, "");
  c->Free();
  EXPECT_TRUE(gSteps.empty());
}

TEST_F(ComponentTest, TheRequestsParametersAndKindAreTheCurrentSessions) {
  TProbeComponent* c = NewComponent();
  for (const bool ajax : {true, false}) {
    NextRequest(ajax, "a=1&b=2");
    EXPECT_EQ(c->GetIsAjax(), ajax);
    EXPECT_EQ(c->QueryParams(), session->QParams());
    ASSERT_NE(c->QueryParams(), nullptr);
    EXPECT_EQ(c->QueryParams()->Values("b"), "2");
  }
  // With no current session, QueryParams falls back to null and GetIsAjax to false, even though
  // the component was made in a session.
  const CurrentSessionGuard none(nullptr);
  EXPECT_EQ(c->QueryParams(), nullptr);
  EXPECT_FALSE(c->GetIsAjax());
}

TEST_F(ComponentTest, TheMainBrowserObjectIsBoundToTheComponentOnce) {
  TProbeComponent* c = NewComponent();
  TTestProxy* proxy = NewProxy();
  c->SetJSComponent(proxy);
  EXPECT_EQ(c->JSComponent(), proxy);
  // The component keeps the proxy's name with its delimiters removed.
  EXPECT_EQ(c->JSName(), RemoveJSDelimeter(proxy->JSName()));
  EXPECT_EQ(proxy->AttachedComponent(), c);
  // Binding also installs an event intercept on the proxy. The later event test depends on it.
  EXPECT_TRUE(proxy->HandleEventIntercept().Assigned());
  NextRequest();
  // Binding the same proxy again writes nothing. Binding null afterwards unbinds and also writes
  // nothing.
  c->SetJSComponent(proxy);
  EXPECT_EQ(session->Response, "") << "the same object again changes nothing";
  c->SetJSComponent(nullptr);
  EXPECT_EQ(c->JSComponent(), nullptr);
  EXPECT_EQ(session->Response, "");
}

TEST_F(ComponentTest, ABrowserEventReachesTheHandlersTheComponentRegistered) {
  TProbeComponent* c = NewComponent();
  TTestProxy* proxy = NewProxy();
  c->SetJSComponent(proxy);
  plat::TAutoFree<TEventProbe> probe(plat::NewObject<TEventProbe>());
  // Registers the probe for "tick". The listener statement is taken next so node checks it.
  c->JSAddEvent("tick", TVarArray(), TZolJSEvent(probe.get(), &TEventProbe::OnEvent));
  TakeResponse("listener");
  // An ajax request with a=5, so the handler's Params carry a=5.
  NextRequest(true, "a=5");
  // Both intercepts answer false, and only "tick" reaches the probe, exactly once.
  EXPECT_FALSE(c->GetHandleIntercept()(proxy, "tick"));
  EXPECT_FALSE(proxy->HandleEventIntercept()(proxy, "other"));
  EXPECT_EQ(probe->Calls, (std::vector<String>{"tick 5"}));
}

TEST_F(ComponentTest, DestructionFreesTheBrowserObjectWithoutAStatement) {
  TProbeComponent* c = NewComponent();
  TTestProxy* proxy = NewProxy();
  c->SetJSComponent(proxy);
  // The reference turns false once the proxy is freed. The session lookup by name confirms it is
  // gone.
  const TExtRef<TExtObject> ref(proxy);
  const String name = RemoveJSDelimeter(proxy->JSName());
  // Clears the loading flag, so the component is destroyed as a rendered one and still sends the
  // browser no statement.
  c->Rendered();
  NextRequest();
  c->Free();
  EXPECT_FALSE(ref) << "the browser object went with the component";
  EXPECT_EQ(session->FindObject(name), nullptr);
  EXPECT_EQ(session->Response, "") << "the browser is not told";
  EXPECT_EQ(gSteps, (std::vector<String>{"WebCreate", "WebDestroy"}));
}

TEST_F(ComponentTest, JSCallHandsBothFormsToTheHelper) {
  TProbeComponent* c = NewComponent();
  TTestProxy* proxy = NewProxy();
  c->SetJSComponent(proxy);
  TTestProxy* other = NewProxy();
  const String own = RemoveJSDelimeter(proxy->JSName());
  c->Rendered();
  NextRequest();
  // A null target means the component's own browser object. The result name "v" gives the "v="
  // prefix.
  c->JSCall("getValue", TVarArray{1}, "v", nullptr);
  EXPECT_EQ(TakeResponse("call by name"), "v=" + own + ".getValue(1);");
  c->JSCall("setTitle", TVarArray{"T"}, "", other);
  EXPECT_EQ(TakeResponse("call by name on another object"),
            RemoveJSDelimeter(other->JSName()) + ".setTitle(\"T\");");
  // The function-object form wraps the body in an immediately called function expression with the
  // argument 2.
  c->JSCall(c->JSFunction("a", "return a;"), TVarArray{2}, nullptr);
  EXPECT_EQ(TakeResponse("call of a function object"), "(function(a){return a;})(2);");
}

TEST_F(ComponentTest, AWindowedControlBecomesTheParentUntilItGoes) {
  TProbeComponent* c = NewComponent();
  auto* plain = plat::NewComponent<plat::TControl>(Form);
  // A plain TControl is ignored, and setting null changes nothing either.
  c->SetParentComponent(plain);
  EXPECT_EQ(c->ParentComponent(), nullptr) << "only a windowed control parents a component";
  c->SetParentComponent(nullptr);
  EXPECT_EQ(c->ParentComponent(), nullptr);

  auto* sibling = plat::NewComponent<plat::TWinControl>(Form);
  c->SetParentComponent(sibling);
  EXPECT_EQ(c->ParentComponent(), sibling);
  // Owned by nothing, so it is not a component of Form.
  plat::TAutoFree<plat::TWinControl> stranger(plat::NewComponent<plat::TWinControl>(nullptr));
  c->SetParentComponent(stranger.get());
  EXPECT_EQ(c->ParentComponent(), stranger.get());
  // Freeing the parent leaves ParentComponent null, so a freed parent is never kept.
  stranger.reset();
  EXPECT_EQ(c->ParentComponent(), nullptr) << "a parent that goes is forgotten";

  c->SetParentComponent(sibling);
  sibling->Free();
  EXPECT_EQ(c->ParentComponent(), nullptr);
  // Parenting a component never writes an add statement.
  EXPECT_EQ(session->Response.find("add("), String::npos);
}

TEST_F(ComponentTest, ARequestThreadWithoutASessionMakesWebComponents) {
  bool web = false;
  bool nameAsId = true;
  // The component is made on a fresh thread with no current session. Its mode is still web, but
  // NameAsId falls back to false.
  std::thread([&] {
    plat::TAutoFree<TProbeComponent> c(plat::NewComponent<TProbeComponent>(nullptr));
    web = c->WebMode();
    nameAsId = c->GetJSHelper()->NameAsId();
  }).join();
  EXPECT_TRUE(web);
  EXPECT_FALSE(nameAsId) << "no session to ask";
}
