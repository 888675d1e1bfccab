// The container benchmark, run by hand: renders a form of 1,000 controls in 10 panels through
// the containers' render-phase walks, then answers browser click events whose handler changes
// 100 of the controls (visibility and bounds). Prints the time and response size of the first
// render and the mean time and response size of one event.
//   container_bench [events, default 50]
// Everything runs on the calling thread, as one session's request thread; nothing listens.
#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWend.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIRTTI.h"
#include "platform/rtl/Component.h"
#include "platform/sys/Threads.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using zol::String;

// The session as the components see it, with the settings of a plain desktop page.
class TBenchSession : public zol::TExtThread, public zol::IZolWebSession {
  // Acts as the run's one session: most overrides return constants, the rest read or write the few
  // fields below, and its Response collects everything the render passes and the events write.
  PLAT_CLASS(TBenchSession, zol::TExtThread)
public:
  String MethodName(const zol::TExtProcedure&) const override { return String(); }
  void Home() override {}
  // Uses the exception's message only when one is given and Msg is empty, otherwise Msg; any error
  // reported here ends the whole benchmark with exit status 1.
  void OnError(const plat::Exception* E, const String& Msg) override {
    std::fprintf(stderr, "error: %s\n", (E && Msg.empty() ? E->Message : Msg).c_str());
    std::exit(1);
  }
  // Loads the query's delimited parameters into FParams and records whether the request is Ajax;
  // main calls it before each event so HandleEvent sees the click query.
  void SetRequest(const String& Query, bool Ajax) {
    FParams->SetDelimitedText(Query);
    FIsAjax = Ajax;
  }

  // Ids start at 1 and rise by one per call for the life of the run.
  int32_t NewId() override { return ++FLastId; }
  bool NameAsId() override { return false; }
  bool GetTerminated() override { return false; }
  // Only the size of the response is measured, so the statements need not follow the creation.
  void AfterCreateJS(const String& ObjectName, const String& JS) override {
    if (Response.find("/*" + ObjectName + "*/") != String::npos)
      Response += JS;
  }
  bool ThemeBorderless() override { return false; }
  zol::TZolEventRecord& LastEventRec() override { return FEventRec; }
  bool SyncMode() override { return false; }
  bool IsIE() override { return false; }
  zol::TZolLibraryList* JSLibraryList() override { return &FLibraries; }
  bool ExecuteAction(plat::TBasicAction*) override { return false; }
  bool UpdateAction(plat::TBasicAction*) override { return false; }
  // The load loop in main clears this flag before each pass and runs another pass while a pass has
  // set it.
  bool GetComponentAdded() override { return FComponentAdded; }
  void SetComponentAdded(bool Value) override { FComponentAdded = Value; }
  void DisableBlocking() override {}
  void EnableBlocking() override {}
  zol::TZolSynchronousOptions SynchronousOptions() override { return zol::syncDefault; }
  void RelocateObject(zol::TExtObject*, zol::TExtObject*) override {}
  int ThemeMenuBandHeight() override { return 26; }
  int ThemeDefaultEditHeight() override { return 22; }

private:
  int32_t FLastId = 0;
  zol::TZolEventRecord FEventRec;
  zol::TZolLibraryList FLibraries;
  bool FComponentAdded = false;
};

// The root owner of the form; the form's GetZolApplication returns it through Owner().
class TBenchApplication : public plat::TComponent, public zol::IZolSessionRoot {
  PLAT_CLASS(TBenchApplication, plat::TComponent)
};

class TBenchForm : public plat::TComponent, public zol::IZolForm {
  PLAT_CLASS(TBenchForm, plat::TComponent)
public:
  zol::TZolContainer* GetWebForm() override { return WebForm; }
  zol::TZolFont* GetFormFont() override { return nullptr; }
  bool IsMobileForm() override { return false; }
  bool FormUpdateAction(plat::TBasicAction*) override { return false; }
  bool FormExecuteAction(plat::TBasicAction*) override { return false; }
  int GetCurrentLevel() override { return -1; }
  // The benchmark drives its container's phases itself; the session's signals do nothing here.
  void DoBeforeHandle() override {}
  void DoHandle() override {}
  void DoAfterHandle() override {}
  void DoFinalHandle() override {}
  void ClearSealed() override {}
  plat::TComponent* GetZolApplication() override { return Owner(); }
  void ShowForm() override {}
  zol::TZolFormModes GetFormModes() override { return {}; }
  int GetModalResult() override { return 0; }
  void SetModalResult(int) override {}
  zol::TZolContainer* WebForm = nullptr; // owned as a component of the form

  // The click handler: the next 100 controls change.
  void Clicked(plat::TObject*);
  // Every control in creation order, 1,000 in all: index p*100+i is control C<p*100+i> of panel p,
  // and the first entry is the one given the click handler.
  std::vector<zol::TZolControl*> Controls;
  // Counts clicks; Clicked raises it before choosing controls, so the first click starts at index
  // 100.
  int Round = 0;
};

class TBenchPanel : public zol::TZolContainer {
  PLAT_CLASS(TBenchPanel, zol::TZolContainer)
protected:
  // Panels, and the web form through TBenchWebForm, get Ext.container.Container as their JS class
  // and report TExtContainer as their proxy base class.
  void ConfigJSClasses() override { GetJSObjects()->SetDefaultJSClassName("Ext.container.Container"); }
  plat::TClass JSControlBaseClass() override { return zol::TExtContainer::StaticClass(); }
};

class TBenchWebForm : public TBenchPanel, public zol::IZolWebForm {
  PLAT_CLASS(TBenchWebForm, TBenchPanel)
public:
  bool IsSealed() override { return false; }
  bool IsDestroying() override { return GetIsDestroying(); }
  void SetActiveControl(plat::TWinControl*) override {}
  void SetFormLayoutChanged(bool) override {}
  // The form's panel is the web form's own proxy.
  zol::TExtObject* GetFormPanel() override { return GetJSComponent(); }
  bool IsBorderless() override { return false; }
  zol::TExtContainer* GetWindowContainer() override { return nullptr; }
};

class TBenchControl : public zol::TZolControl {
  PLAT_CLASS(TBenchControl, zol::TZolControl)
protected:
  void ConfigJSClasses() override { GetJSObjects()->SetDefaultJSClassName("Ext.Component"); }
};

PLAT_IMPLEMENT_CLASS(TBenchSession, zol::TExtThread)
PLAT_IMPLEMENT_CLASS(TBenchApplication, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TBenchForm, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TBenchPanel, zol::TZolContainer)
PLAT_IMPLEMENT_CLASS(TBenchWebForm, TBenchPanel)
PLAT_IMPLEMENT_CLASS(TBenchControl, zol::TZolControl)

void TBenchForm::Clicked(plat::TObject*) {
  ++Round;
  for (size_t i = 0; i < 100; ++i) {
    // Round r takes indices r*100 to r*100+99 modulo 1,000: round 1 takes 100..199, round 9 takes
    // 900..999, and round 10 wraps to 0..99, which includes the clicked control itself.
    zol::TZolControl* c = Controls[(size_t(Round) * 100 + i) % Controls.size()];
    // A control picked on two rounds ten apart returns to its old visibility, while its left and
    // width keep growing by one per pick.
    c->SetVisible(!c->GetVisible());
    c->SetBounds(c->Left() + 1, c->Top(), c->Width() + 1, c->Height());
  }
}

// Elapsed time on the monotonic clock, in fractional milliseconds.
double millisSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main(int argc, char** argv) {
  // atoi turns a non-numeric argument into 0; zero or a negative count runs no events and prints
  // no per-event line.
  const int events = argc > 1 ? std::atoi(argv[1]) : 50;
  auto* session =
      zol::NewExt<TBenchSession>(&zol::TIdExtSession::CreateInitialized, nullptr, "S1", "127.0.0.1");
  std::optional<zol::CurrentSessionGuard> guard(session);
  zol::TZolWebModeScope webMode(false, plat::GetCurrentThreadId() + 1);
  // Begun before any component exists, so what their creation writes lands in the response counted
  // as the first render.
  session->BeginJSRequest();

  // The render time includes building the whole component tree, not only the render phases.
  auto start = std::chrono::steady_clock::now();
  auto* root = plat::NewComponent<TBenchApplication>(nullptr);
  auto* form = plat::NewComponent<TBenchForm>(root);
  form->SetName("BenchForm");
  auto* webForm = plat::NewComponent<TBenchWebForm>(form);
  webForm->SetName("WebForm");
  form->WebForm = webForm;
  // The web form is 1200 by 900; its ten 90-high panels stack down it (panel 9 starts at y 810),
  // and control i of a panel sits at x 12*i, 10 wide, so control 99 spans 1188 to 1198.
  webForm->SetBounds(0, 0, 1200, 900);
  zol::TZolControl* button = nullptr;
  for (int p = 0; p < 10; ++p) {
    // Every panel and control is owned by the form but parented to the web form or to its panel.
    auto* panel = plat::NewComponent<TBenchPanel>(form);
    panel->SetName("Panel" + std::to_string(p));
    panel->SetParent(webForm);
    panel->SetBounds(0, p * 90, 1200, 90);
    for (int i = 0; i < 100; ++i) {
      auto* c = plat::NewComponent<TBenchControl>(form);
      c->SetName("C" + std::to_string(p * 100 + i));
      c->SetParent(panel);
      c->SetBounds(i * 12, 5, 10, 20);
      form->Controls.push_back(c);
    }
  }
  // C0, the first control, receives the clicks; Clicked's selection reaches it on rounds 10, 20
  // and so on.
  button = form->Controls.front();
  button->SetOnClick(plat::TNotifyEvent(form, &TBenchForm::Clicked));
  int passes = 0;
  // Repeats the before-load, before-render and load phases while a pass reports an added
  // component, at most 10 times; passes counts them and is at least 1.
  do {
    session->SetComponentAdded(false);
    webForm->DoBeforeLoadCompleted();
    webForm->DoBeforeRender();
    webForm->DoLoadCompleted(true);
    ++passes;
  } while (session->GetComponentAdded() && passes < 10);
  // The closing phases run once, after the passes have settled.
  webForm->DoRenderCompleted();
  webForm->DoAfterLoadCompleted(true);
  webForm->DoFinalLoadCompleted(true);
  const double renderMs = millisSince(start);
  // All bytes written since BeginJSRequest, creation included.
  const size_t renderBytes = session->Response.size();
  std::printf("first render: 1000 controls, %d load passes, %.1f ms, %zu bytes\n", passes, renderMs,
              renderBytes);

  // The same click query serves every event, naming the button by its JS name.
  const String query = "IsEvent=1&Obj=" + button->GetThisJSName() + "&Evt=click";
  double totalMs = 0;
  size_t totalBytes = 0;
  for (int e = 0; e < events; ++e) {
    // Clearing the response and beginning a new request gives each event a response of its own;
    // these steps lie outside the timed span.
    session->Response.clear();
    session->BeginJSRequest();
    session->SetRequest(query, true);
    start = std::chrono::steady_clock::now();
    // One event's Ajax phases: the container's before-handle, the session's dispatch of the click
    // to Clicked, then the load phases with false.
    webForm->DoBeforeAjaxHandle();
    session->HandleEvent();
    webForm->DoLoadCompleted(false);
    webForm->DoAfterLoadCompleted(false);
    webForm->DoFinalLoadCompleted(false);
    totalMs += millisSince(start);
    totalBytes += session->Response.size();
  }
  // Averages only when there were events, which also keeps the division away from zero; the byte
  // mean is integer division and drops the remainder.
  if (events > 0)
    std::printf("event changing 100 controls: %d events, %.2f ms and %zu bytes per event\n", events,
                totalMs / events, totalBytes / size_t(events));
  // The component tree is freed through its root before the session is freed.
  root->Free();
  session->Free();
  return 0;
}
