// The session around a browser event: the forms' render phases, the event's way to the bridge's
// dispatch, and how an exception reaches the browser as an alert.
#include "server/zolGUIApplication.h"

#include "bridge/ExtWendUtils.h"
#include "platform/rtl/ObjectCast.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Clock.h"
#include "platform/sys/SyncObjs.h"
#include "server/zolGUIServer.h"
#include "server/zolLogger.h"

#include <vector>

namespace zol {

namespace {

using ComponentRefs = std::vector<plat::TComponentRef<plat::TComponent>>;

constexpr uint32_t kPendingRequestStep = 5;

// The components Owner holds now, as references that answer null once one of them goes.
ComponentRefs ownedComponents(plat::TComponent& Owner) {
  ComponentRefs refs;
  refs.reserve(size_t(Owner.ComponentCount()));
  for (int i = 0; i < Owner.ComponentCount(); ++i)
    refs.emplace_back(Owner.Components(i));
  return refs;
}

// Runs Phase on each form of Refs that Owner still holds: one freed or handed to another owner by
// an earlier form's phase is passed over.
template <class F> void eachForm(plat::TComponent& Owner, const ComponentRefs& Refs, F&& Phase) {
  for (const auto& ref : Refs) {
    plat::TComponent* component = ref.Get();
    if (!component || component->Owner() != &Owner)
      continue;
    if (auto* form = plat::SupportsKept<IZolForm>(component))
      Phase(*form);
  }
}

// Whether Owner holds exactly the components of Refs: a form added while another went changes the
// set though not the count.
bool holdsExactly(plat::TComponent& Owner, const ComponentRefs& Refs) {
  if (size_t(Owner.ComponentCount()) != Refs.size())
    return false;
  for (const auto& ref : Refs) {
    plat::TComponent* component = ref.Get();
    if (!component || component->Owner() != &Owner)
      return false;
  }
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TZolGUIApplication: render phases

void TZolGUIApplication::SignalBeforeHandled() {
  eachForm(*this, ownedComponents(*this), [](IZolForm& Form) { Form.DoBeforeHandle(); });
}

void TZolGUIApplication::SignalHandled() {
  ComponentRefs present;
  do {
    present = ownedComponents(*this);
    eachForm(*this, present, [](IZolForm& Form) { Form.DoHandle(); });
  } while (!holdsExactly(*this, present));
  eachForm(*this, ownedComponents(*this), [](IZolForm& Form) { Form.DoAfterHandle(); });
  eachForm(*this, ownedComponents(*this), [](IZolForm& Form) { Form.DoFinalHandle(); });
  eachForm(*this, ownedComponents(*this), [](IZolForm& Form) { Form.ClearSealed(); });
}

// ---------------------------------------------------------------------------------------------
// TZolGUISession: events

void TZolGUISession::HandleEvent() {
  // A session that lost its master form has nothing left to answer with.
  if (!FZolMainModule || (!FZolMainModule->MainForm() && !FZolMainModule->LoginForm())) {
    TZolGUIServerModule* srv = RequestModule();
    TZolServerMessages* messages = FZolMainModule ? FZolMainModule->ServerMessages()
                                   : srv          ? srv->ServerMessages()
                                                  : nullptr;
    if (messages) {
      FTerminateMessage = messages->InvalidSessionMessage();
      FTerminateTemplate.Assign(messages->InvalidSessionLines());
    }
    FTerminated = true;
    return;
  }

  FDataEvent = false;
  FUploadEvent = false;
  const String event = Query("Evt");
  const String silent = Query("_a_");
  if (!event.empty()) {
    // Timers and idle polls are no user activity.
    if (plat::SameText(event, "timer") || Query("idle") == "1")
      AddIdleCounter();
    else
      ResetIdleCounter();
  }

  if (!ExistsReference(Query("Obj"))) {
    if (FIgnoredObjectEvents.Read().IndexOf(event) >= 0 || silent == "1")
      return;
    const String origin = Query("_uo_");
    if (!origin.empty() && !ExistsReference(origin))
      return;
  }

  FDataEvent = plat::SameText(event, "data");
  FUploadEvent = plat::SameText(event, "upload");
  if (!FDataEvent && !FUploadEvent && FZolGUIApplication)
    FZolGUIApplication->SignalBeforeHandled();
  inherited::HandleEvent();
}

// ---------------------------------------------------------------------------------------------
// TZolGUISession: exception reporting

void TZolGUISession::ShowAlert(const String& Text) {
  String text = Text;
  if (text.empty() || text.back() != '.')
    text += '.';
  if (FAlertDisabled) {
    FAlertString = text;
    return;
  }
  // The alert comes after the answer's own statements, even when one of them fails.
  Response = "try{" + Response + "}finally{alert(" + StrToJS(text) + ");}";
}

bool TZolGUISession::HandleException(std::exception_ptr E, const String& Message, bool Flag) {
  TZolGUIServerModule* srv = RequestModule();
  return srv && srv->HandleException(FZolMainModule, E, Message, Flag);
}

// ---------------------------------------------------------------------------------------------
// TZolGUISession: ending

void TZolGUISession::WaitPendingRequests() {
  if (FPendingRequests.load() <= 0)
    return;
  const uint32_t start = plat::GetTickCount();
  plat::TSyncEvent pause(false, false);
  while (FPendingRequests.load() > 0) {
    if (plat::GetTickCount() - start >= TZolGUIServerModule::kShutdownWaitMs) {
      if (TZolGUIServerModule* srv = RequestModule(); srv && srv->Logger())
        srv->Logger()->AddLog(RemoteHost(), "Requests of session " + SessionId() + " still pending after " +
                                                std::to_string(TZolGUIServerModule::kShutdownWaitMs) +
                                                " ms; the session is destroyed.");
      return;
    }
    pause.WaitFor(kPendingRequestStep);
  }
}

} // namespace zol
