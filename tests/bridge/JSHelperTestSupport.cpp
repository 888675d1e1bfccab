/*
 * Test fixtures for a JS helper: a control that owns a JS object list and a helper, an event log
 * that records handler calls, fixture setup and teardown, and string helpers. NewControl makes a
 * TTestControl under Root and can attach a proxy that the helper hooks. Intercepted events go to
 * the helper along with EventParams. Each TEventLog handler logs "letter event" and its sender,
 * then runs any follow-up action set for that letter. SetUp fakes the main thread id, which
 * TearDown resets.
 */
#include "JSHelperTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "platform/sys/Threads.h"

#include <algorithm>

namespace zoltest {

PLAT_IMPLEMENT_CLASS(TTestControl, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TTestApplication, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TTestWebForm, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TTestPanel, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TEventLog, plat::TObject)

void TTestControl::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  // SetUp sets the main id to the current id plus one, so controls created in tests start in web
  // mode.
  FWebMode = plat::GetCurrentThreadId() != plat::MainThreadID();
  FJSObjects = plat::NewObject<zol::TJSObjectList>();
  FJSObjects->SetOwner(this);
  FJSHelper = plat::NewObject<zol::TZolJSHelper>(this);
}

void TTestControl::Destroy() {
  // Frees in reverse order of creation.
  plat::FreeAndNil(FJSHelper);
  plat::FreeAndNil(FJSObjects);
  inherited::Destroy();
}

void TTestControl::SetJSComponent(zol::TExtObject* Value) {
  FJSComponent = Value;
  // A null Value only clears the component and is not passed to the helper.
  if (Value)
    FJSHelper->JSHackObject(Value, String());
}

zol::TExtHandleEventIntercept TTestControl::GetHandleIntercept() {
  return {this, &TTestControl::HandleEventIntercept};
}

bool TTestControl::HandleEventIntercept(zol::TExtObject* Sender, const String& EventName) {
  return FJSHelper->HandleEvent(EventName, Sender, EventParams);
}

void TEventLog::record(char Handler, zol::TExtObject* Sender, const String& EventName) {
  Calls.push_back(String(1, Handler) + " " + EventName);
  Senders.push_back(Sender);
  // Then lets a test run an action right after a given handler's call is logged.
  if (auto then = Then.find(Handler); then != Then.end())
    then->second();
}

void TEventLog::OnA(zol::TExtObject* Sender, const String& EventName, zol::TZolStrings*) {
  record('A', Sender, EventName);
}
void TEventLog::OnB(zol::TExtObject* Sender, const String& EventName, zol::TZolStrings*) {
  record('B', Sender, EventName);
}
void TEventLog::OnC(zol::TExtObject* Sender, const String& EventName, zol::TZolStrings*) {
  record('C', Sender, EventName);
}
void TEventLog::OnD(zol::TExtObject* Sender, const String& EventName, zol::TZolStrings*) {
  record('D', Sender, EventName);
}

void JSHelperTest::SetUp() {
  BridgeTest::SetUp();
  // Must run before any control is created, since the control's Create reads the thread ids.
  plat::SetMainThreadIdForTesting(plat::GetCurrentThreadId() + 1);
  Root = plat::NewComponent<plat::TComponent>(nullptr);
  FLog.reset(plat::NewObject<TEventLog>());
}

void JSHelperTest::TearDown() {
  plat::FreeAndNil(Root);
  FLog.reset();
  FParams.clear();
  plat::SetMainThreadIdForTesting(0);
  BridgeTest::TearDown();
}

TTestControl* JSHelperTest::NewControl(const String& Name, plat::TComponent* Owner, bool WithMainObject) {
  // Root is the default owner when Owner is null.
  auto* control = plat::NewComponent<TTestControl>(Owner ? Owner : Root);
  control->SetName(Name);
  if (WithMainObject)
    control->SetJSComponent(NewProxy("Ext.Component"));
  return control;
}

zol::TZolStrings* JSHelperTest::Params(const String& Query) {
  auto* list = plat::NewObject<zol::TZolStrings>();
  list->SetDelimiter('&');
  list->SetStrictDelimiter(true);
  list->SetDelimitedText(Query);
  // FParams keeps each list so it outlives the call; TearDown clears it.
  FParams.emplace_back(list);
  return list;
}

String CleanName(const zol::TExtObject* Obj) {
  String name = Obj->JSName();
  // Removes every IdentDelim character, not only the first.
  std::erase(name, zol::IdentDelim);
  return name;
}

// Returns the part of After missing from Before by trimming their common prefix and suffix, e.g.
// "ab" and "aXb" give head 1, tail 1, result "X".
String Inserted(const String& Before, const String& After) {
  size_t head = 0;
  while (head < Before.size() && head < After.size() && Before[head] == After[head])
    ++head;
  size_t tail = 0;
  // The tail bounds stop the suffix from overlapping the matched prefix.
  while (tail < Before.size() - head && tail < After.size() - head &&
         Before[Before.size() - 1 - tail] == After[After.size() - 1 - tail])
    ++tail;
  return After.substr(head, After.size() - head - tail);
}

String WithName(const String& Text, const String& Name) {
  // Replaces every "#" with Name.
  return plat::StringReplace(Text, "#", Name, {plat::TReplaceFlag::rfReplaceAll});
}

} // namespace zoltest
