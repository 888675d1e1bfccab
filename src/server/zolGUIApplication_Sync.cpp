// Events on a worker thread: a handler that waits for the browser (a dialog's answer) keeps its
// worker while the network thread sends what was written so far, and the session's next events
// run nested on the same worker until the awaited answer has come.
#include "server/zolGUIApplication.h"

#include "bridge/zolGUIJSInterface.h"
#include "components/zolGUICoreInterfaces.h"
#include "platform/rtl/Exceptions.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "server/zolGUISessionManager.h"

#include <exception>

namespace zol {

bool TZolGUISession::AllowSynchronousOps() {
  FSyncMode = !ServerMonitor() && FZolMainModule && FZolMainModule->EnableSynchronousOperations();
  return FSyncMode;
}

int TZolGUISession::NestedLevel() const {
  TZolSessionWorkerThread* worker = Worker();
  return worker ? worker->BusyLevel() : -1;
}

void TZolGUISession::ObjectHandler(TExtObject* Obj, const String& AEvent) {
  TZolGUIServerModule* srv = RequestModule();
  TZolGUISessionManager* manager = srv ? srv->SessionManager() : nullptr;
  if (!manager || !AllowSynchronousOps()) {
    inherited::ObjectHandler(Obj, AEvent);
    return;
  }
  ResetTimer();
  // Nested: the worker waiting in a handler of this session is the one that takes the event.
  manager->GetSessionWorker(this)->PushEvent(Obj, AEvent);
}

bool TZolGUISession::ProcessEvents(uint32_t MinInterval, bool NoDummy) {
  if (MinInterval != 0 && TimePassed(FLastTime) < MinInterval)
    return false;
  if (!NoDummy && FZolMainModule) {
    // The browser comes back with a request at once, which is the next event to run here.
    if (auto* master = plat::Supports<IZolForm>(FZolMainModule->MasterForm())) {
      TZolContainer* webForm = master->GetWebForm();
      auto* window = plat::Supports<IZolWebForm>(webForm);
      auto* js = plat::Supports<IZolJSInterface>(webForm);
      if (window && js && window->GetFormPanel())
        js->JSCallGlobal("ajaxRequestNoParams", {window->GetFormPanel(), String("_dummy_")});
    }
  }
  ProcessEventQueue();
  if (MinInterval != 0)
    ResetTimer();
  return true;
}

bool TZolGUISession::ProcessEventQueue() {
  if (!AllowSynchronousOps())
    return false;
  TZolSessionWorkerThread* worker = Worker();
  if (!worker)
    throw plat::Exception("ProcessEventQueue(): Worker is not assigned.");
  if (!IsAjax())
    plat::Abort();
  // The first round finds the queue empty: the network thread goes with the answer so far and
  // the worker sleeps until the browser's next event is pushed.
  while (!worker->ProcessEvent()) {
  }
  return true;
}

bool TZolGUISession::CheckCanBlock() {
  TZolSessionWorkerThread* worker = Worker();
  if (!worker || !worker->CheckThread(true) || FDisableBlocking != 0 || std::current_exception() ||
      std::uncaught_exceptions() != 0)
    return false;
  // The handler asking runs at the worker's current level; each wait below it is one level.
  TZolGUIServerModule* srv = RequestModule();
  TZolGUISessionManager* manager = srv ? srv->SessionManager() : nullptr;
  const int32_t bound = manager ? manager->MaxNestedWaits() : TZolGUIServerLimits::kDefaultMaxNestedWaits;
  return worker->BusyLevel() - 1 < bound;
}

} // namespace zol
