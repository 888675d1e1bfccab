// The program the benchmarks drive where they need a control: a server module and a main module
// with pellum's resources, and a desktop main form ("/") with a button whose click sets a label's
// caption to "clicked <n>" (n counts the session's clicks). The form also makes one browser
// object, named to the page as window.__benchObj, whose event "many" answers "n" statements, so
// that the cost of building one long answer can be measured on its own.
#include "bridge/ExtWend.h"
#include "bridge/ExtWendUtils.h"
#include "controls/zolLabel.h"
#include "forms/framework_program.h"
#include "forms/zolGUIForm.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"

#include <cstdlib>
#include <string>

namespace benchapp {

using plat::String;

// The form resources of this program, converted at build time.
void RegisterFormResources();

class TZolServerModule : public zol::TZolGUIServerModule {
  PLAT_CLASS(TZolServerModule, zol::TZolGUIServerModule)
public:
  // The benchmarks hold thousands of idle sessions at once.
  void FirstInit() override {
    zol::InitServerModule(this);
    ServerLimits()->SetMaxSessions(50000);
  }
};
PLAT_IMPLEMENT_CLASS(TZolServerModule, zol::TZolGUIServerModule)

class TZolMainModule : public zol::TZolGUIMainModule {
  PLAT_CLASS(TZolMainModule, zol::TZolGUIMainModule)
};
PLAT_IMPLEMENT_CLASS(TZolMainModule, zol::TZolGUIMainModule)

// Answers its event "many" with "n" statements, each through the session's own statement road.
// The session owns it through its list of objects.
class TManyObject : public zol::TExtObject {
  PLAT_CLASS(TManyObject, zol::TExtObject)
public:
  void HandleEvent(const String& Event) override {
    if (!plat::SameText(Event, "many"))
      return;
    auto* session = plat::ObjectAs<zol::TZolGUISession>(CheckSession());
    const long count = std::strtol(session->QueryParams()->Values("n").c_str(), nullptr, 10);
    for (long i = 0; i < count; ++i)
      session->AddJS("window.__many=" + std::to_string(i));
  }
};
PLAT_IMPLEMENT_CLASS(TManyObject, zol::TExtObject)

class TBenchForm : public zol::TZolForm {
  PLAT_CLASS(TBenchForm, zol::TZolForm)
public:
  void ShowForm() override {
    inherited::ShowForm();
    auto* many = plat::NewObjectBy<TManyObject>(&zol::TExtObject::JSCreate, String("Object"));
    zol::CurrentFCGIThread()->Response += "window.__benchObj=" + many->JSName() + ";";
  }
  void ClickButtonClick(plat::TObject*) {
    ++FClicks;
    static_cast<zol::TZolLabel*>(FindComponent("ClickLabel"))
        ->SetCaption("clicked " + std::to_string(FClicks));
  }

private:
  long FClicks = 0;
};
PLAT_IMPLEMENT_PUBLISHED(TBenchForm, zol::TZolForm) {
  P.Method("ClickButtonClick", &TBenchForm::ClickButtonClick);
}

} // namespace benchapp

int main(int argc, char** argv) {
  using namespace benchapp;
  zol::RunServerProgram<TZolServerModule, TZolMainModule>(
      argc, argv, "zol_bench_app", &RegisterFormResources,
      [] { zol::RegisterAppFormClass(TBenchForm::StaticClass(), false, false); });
}
