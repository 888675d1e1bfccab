// The timer: its runner and task in the browser, their start and stop, and the ticks that come back.
#include "controls/zolTimer.h"

#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"

namespace zol {

// Runs a TaskRunner in the browser, created by JSCreateTimer at LoadCompleted, with a single task
// whose run function calls the client event, an ajax "timer" request, or both. Prepare rebuilds
// the task through JSPrepare when FPrepared is false, for example after an interval change, and
// otherwise only starts or stops it. Ticks come back through JSEventHandler to OnTimer.
// FJSTimerHandle and FTask are references, and WebDestroy frees both, in the browser only when a
// request of a live session is open.
PLAT_IMPLEMENT_CLASS(TJSTimerHandle, TExtObject)

PLAT_IMPLEMENT_PUBLISHED(TZolTimer, TZolComponent) {
  using T = TZolTimer;
  P.Property("Interval", &T::GetInterval, &T::SetInterval).Default(1000);
  P.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  // RunOnce is written only when RunOnceStored says so.
  P.Property("RunOnce", &T::GetRunOnce, &T::SetRunOnce).Default(false).Stored(&T::RunOnceStored);
  P.Property("ChainMode", &T::GetChainMode, &T::SetChainMode).Default(false);
  P.Property("ClientEvent", &T::GetClientEvent, &T::SetClientEvent);
  P.Property("DummyEvents", &T::GetDummyEvents, &T::SetDummyEvents).Default(false);
  P.Property("Sequenced", &T::GetSequenced, &T::SetSequenced).Default(true);
  P.Property("OnTimer", &T::GetOnTimer, &T::SetOnTimer);
  P.Property("OnEventHandler", &T::GetOnEventHandler, &T::SetOnEventHandler);
}

namespace {

// The same name is sent in the ajax statement and checked in JSEventHandler.
constexpr const char* kTimerEvent = "timer";

// Whether statements can still go to a browser: inside a request of a session that goes on.
bool canWriteToBrowser() {
  if (!CurrentFCGIThread())
    return false;
  IZolWebSession* session = ZolWebSession();
  // A missing session does not block writing; only a terminated one does.
  return !(session && session->GetTerminated());
}

// Ends a proxy, with its destruction in the browser when WithBrowser.
void freeProxy(TExtObject* Obj, bool WithBrowser) {
  if (!Obj)
    return;
  // A browser-side destruction is issued only when asked for and the object was created there.
  if (WithBrowser && Obj->Created())
    Obj->Free(true);
  else
    Obj->Free();
}

} // namespace

void TZolTimer::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  SetEnabled(true);
  SetSequenced(true);
  SetInterval(1000);
  FClientEvent = plat::NewObject<plat::TStringList>();
  for (const char* line : {"function(sender)", "{", " ", "}"})
    FClientEvent->Add(line);
}

void TZolTimer::Destroy() {
  // The inherited Destroy runs before the client event list is freed.
  inherited::Destroy();
  plat::FreeAndNil(FClientEvent);
}

void TZolTimer::WebCreate() {
  inherited::WebCreate();
  // Assigned directly, so FPrepared is not cleared as SetInterval would do.
  FInterval = 1000;
}

String TZolTimer::runnerName() const {
  TJSTimerHandle* runner = FJSTimerHandle.Get();
  return runner ? RemoveJSDelimeter(runner->JSName()) : String();
}

void TZolTimer::SetEnabled(bool Value) {
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  // Before rendering only the flag changes; the Prepare in LoadCompleted applies it.
  if (WebMode() && !GetIsLoading())
    Prepare();
}

void TZolTimer::SetInterval(uint32_t Value) {
  if (Value == FInterval)
    return;
  FInterval = Value;
  // A new interval forces the task to be rebuilt; without a runner, Prepare returns and the flag
  // stays false until LoadCompleted.
  FPrepared = false;
  if (!GetIsLoading() && FEnabled)
    Prepare();
}

void TZolTimer::SetOnTimer(const plat::TNotifyEvent& Value) {
  FOnTimer = Value;
  // Clearing the handler outside loading also disables the timer.
  if (!GetIsLoading() && !Value)
    SetEnabled(false);
}

void TZolTimer::SetClientEvent(plat::TStrings* Value) {
  FClientEvent->Assign(Value);
}

void TZolTimer::H_OnTimer(plat::TObject* Sender) {
  if (FOnTimer)
    FOnTimer(Sender);
}

void TZolTimer::JSCreateTimer() {
  auto* runner = plat::NewObjectBy<TJSTimerHandle>(&TExtObject::JSCreate, String("Ext.util.TaskRunner"));
  SetJSComponent(runner);
  JSConfig("interval", {50}, runner);
  JSAssign("zolStop", String("function(){this.stopAll()}"), runner);
  const String name = RemoveJSDelimeter(runner->JSName());
  // Registered by name in zolVars._timers; WebDestroy sets the entry to null.
  JSCode("zolVars._timers[\"" + name + "\"]=" + name + ";", runner);
  FJSTimerHandle = runner;
  runner->SetOwnerTimer(this);
}

void TZolTimer::LoadCompleted() {
  // The runner must exist before Prepare, which otherwise does nothing.
  JSCreateTimer();
  inherited::LoadCompleted();
  Prepare();
}

void TZolTimer::Prepare() {
  if (!FJSTimerHandle)
    return;
  if (!FPrepared) {
    // On a rebuild, a running runner is stopped first, the task is rebuilt, and then it is
    // restarted if enabled.
    FPrepared = true;
    if (FEnabled)
      JSStop();
    JSPrepare();
    if (FEnabled)
      JSEnable();
  } else if (FEnabled) {
    JSEnable();
  } else {
    JSStop();
  }
}

void TZolTimer::JSPrepare() {
  TJSTimerHandle* runner = FJSTimerHandle.Get();
  if (!runner)
    return;
  TExtObject* old = FTask.Get();
  // The reference is reset before the old task is freed, so FTask never points to a freed proxy.
  FTask.Reset();
  freeProxy(old, true);
  auto* task = plat::NewObjectBy<TExtObject>(&TExtObject::JSCreate, String("Object"));
  FTask = task;

  const String name = runnerName();
  String body;
  // A list of blank lines would make "cEvent=" without a value, which no browser reads.
  const String fn = plat::Trim(PrepareJSFunction(FClientEvent->Text(), false));
  if (!fn.empty()) {
    JSAssign("cEvent", fn, runner);
    body = name + ".cEvent(" + name + ");";
  }
  // A request is sent only when OnTimer is set or DummyEvents is on; notSeq is added when
  // DummyEvents is on or Sequenced is off.
  if (FDummyEvents || FOnTimer)
    body += "ajaxRequest(" + name + ", \"" + kTimerEvent + "\"" +
            (!FDummyEvents && FSequenced ? "" : ",{notSeq:1}") + ");";
  JSConfig("run", "function(){" + body + "}", task);
  JSConfig("interval", {FInterval}, task);
  // A run-once task is given a repeat count of 1.
  if (GetRunOnce())
    JSConfig("repeat", {1}, task);
}

void TZolTimer::JSEnable() {
  TJSTimerHandle* runner = FJSTimerHandle.Get();
  TExtObject* task = FTask.Get();
  if (!runner || !task)
    return;
  JSCall("start", {JSExpressionValue(RemoveJSDelimeter(task->JSName()))}, runner);
  JSCode(String(1, TargetNameMark) + ".taskRunTime=" + TargetNameMark + ".taskStartTime;", task);
}

void TZolTimer::JSStop() {
  if (TJSTimerHandle* runner = FJSTimerHandle.Get())
    JSCallCatch("stopAll", String(), runner);
}

void TZolTimer::JSEventHandler(const String& EventName, TZolStrings* Params) {
  // Only the "timer" event is handled here; others go only to the inherited handler.
  inherited::JSEventHandler(EventName, Params);
  if (EventName != kTimerEvent)
    return;
  if (!FEnabled) {
    // A tick that was on its way when the timer was disabled stops the runner it came from.
    JSStop();
    return;
  }
  if (GetRunOnce()) {
    // In chain mode a run-once timer stays enabled, so the Prepare below starts the task again
    // after the handler; otherwise it is disabled, which also stops the runner.
    if (FChainMode)
      FEnabled = true;
    else
      SetEnabled(false);
  }
  // The handler may free the timer (or its form): after it, only the reference may be asked.
  const plat::TComponentRef<TZolTimer> alive(this);
  H_OnTimer(this);
  TZolTimer* self = alive.Get();
  // FPrepared is already true here, so Prepare just calls JSEnable.
  if (self && self->FChainMode && self->FEnabled)
    self->Prepare();
}

void TZolTimer::WebDestroy() {
  TJSTimerHandle* runner = FJSTimerHandle.Get();
  // The browser gets statements only when a runner exists and a live request is open; otherwise
  // only the flag is cleared.
  const bool write = runner && canWriteToBrowser();
  if (write) {
    const String name = runnerName();
    JSCode("zolVars._timers[\"" + name + "\"]=null;", runner);
    SetEnabled(false);
  } else {
    FEnabled = false;
  }
  TExtObject* task = FTask.Get();
  // The task is freed before the runner, and each reference is reset before its object is freed.
  FTask.Reset();
  freeProxy(task, write);
  FJSTimerHandle.Reset();
  // The runner is detached as the JS component before it is freed.
  SetJSComponent(nullptr);
  freeProxy(runner, write);
  inherited::WebDestroy();
}

void initializezolTimer() {
  if (!plat::GetClass(TZolTimer::StaticClass()->Name))
    plat::RegisterClass(TZolTimer::StaticClass());
}

void finalizezolTimer() {}

} // namespace zol
