#pragma once
// The timer: its ticks run in the browser, in a task runner that calls the timer's client script
// and posts the event "timer" back, where OnTimer fires. A chained timer has one tick in flight at
// most: the server arms the next one in its answer to the previous.
#include "components/zolGUIClasses.h"
#include "platform/rtl/StringList.h"

#include <cstdint>

namespace zol {

class TZolTimer;

// The browser's task runner of one timer.
class TJSTimerHandle : public TExtObject {
  PLAT_CLASS(TJSTimerHandle, TExtObject)
public:
  TZolTimer* OwnerTimer() const { return FOwnerTimer.Get(); }
  void SetOwnerTimer(TZolTimer* Value) { FOwnerTimer = Value; }

private:
  plat::TComponentRef<TZolTimer> FOwnerTimer; // not owned
};

class TZolTimer : public TZolComponent {
  PLAT_CLASS(TZolTimer, TZolComponent)
public:
  void Create(plat::TComponent* AOwner) override;
  String VCLComponentClassName() override { return "TVCLTimer"; }

  bool GetEnabled() const { return FEnabled; }
  // After the first render a change starts or stops the browser's runner.
  void SetEnabled(bool Value);
  uint32_t GetInterval() const { return FInterval; }
  // Another value makes the next start build a new task; an enabled, rendered timer does so at once.
  void SetInterval(uint32_t Value);
  const plat::TNotifyEvent& GetOnTimer() const { return FOnTimer; }
  // Clearing the handler after the first render disables the timer.
  void SetOnTimer(const plat::TNotifyEvent& Value);
  // The settings below reach the browser with the next task.
  // Reads true also in chain mode, where every task runs once.
  bool GetRunOnce() const { return FRunOnce || FChainMode; }
  void SetRunOnce(bool Value) { FRunOnce = Value; }
  bool RunOnceStored() const { return !FChainMode || FRunOnce; }
  bool GetChainMode() const { return FChainMode; }
  void SetChainMode(bool Value) { FChainMode = Value; }
  bool GetDummyEvents() const { return FDummyEvents; }
  void SetDummyEvents(bool Value) { FDummyEvents = Value; }
  bool GetSequenced() const { return FSequenced; }
  void SetSequenced(bool Value) { FSequenced = Value; }
  // The text of a JavaScript function run in the browser on every tick, with the runner as sender.
  plat::TStrings* GetClientEvent() const { return FClientEvent; }
  void SetClientEvent(plat::TStrings* Value);

  void H_OnTimer(plat::TObject* Sender);

  TJSTimerHandle* JSTimerHandle() const { return FJSTimerHandle.Get(); }
  TExtObject* Task() const { return FTask.Get(); }
  bool Prepared() const { return FPrepared; }

protected:
  void Destroy() override;
  void LoadCompleted() override;
  void WebCreate() override;
  void WebDestroy() override;
  void JSEventHandler(const String& EventName, TZolStrings* Params) override;

  virtual void JSEnable();
  virtual void JSStop();
  virtual void JSPrepare();
  virtual void JSCreateTimer();

private:
  // Writes a new task when the settings changed, then starts or stops the runner.
  void Prepare();
  // The runner's browser name, without the bridge's marks.
  String runnerName() const;

  plat::TNotifyEvent FOnTimer;
  uint32_t FInterval = 1000;
  bool FPrepared = false;
  bool FEnabled = false;
  TExtRef<TJSTimerHandle> FJSTimerHandle; // the component's main browser object
  bool FRunOnce = false;
  plat::TStringList* FClientEvent = nullptr; // owned
  TExtRef<TExtObject> FTask;                 // owned in the browser; the session may end it first
  bool FChainMode = false;
  bool FDummyEvents = false;
  bool FSequenced = true;
};

void initializezolTimer();
void finalizezolTimer();

} // namespace zol
