// A desktop test form of the web monitor suite, opened from the echo object's event "open": when
// it is made it gives the server module a login handler for the monitor that accepts only the
// user and password the suite names in MONITOR_TEST_USER and MONITOR_TEST_PASSWORD, so that the
// document "server" shows the login form first. Its caption tells the suite the handler is set.
#include "forms/zolGUIForm.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIServer.h"

#include <cstdlib>
#include <string>

namespace browserapp {

using plat::String;

// Lives as long as the program: the module keeps calling it.
class TMonitorLoginCheck : public plat::TObject {
public:
  void Check(zol::TZolGUISession*, const std::string& User, const std::string& Password, bool& Valid,
             int32_t) {
    const char* user = std::getenv("MONITOR_TEST_USER");
    const char* password = std::getenv("MONITOR_TEST_PASSWORD");
    Valid = user && password && *user && *password && User == user && Password == password;
  }
};

class TMonitorLoginForm : public zol::TZolForm {
  PLAT_CLASS(TMonitorLoginForm, zol::TZolForm)
public:
  void Loaded() override {
    inherited::Loaded();
    static TMonitorLoginCheck check;
    if (zol::TZolGUIServerModule* srv = zol::ZolServerInstance()) {
      srv->OnControlPanelLogin = zol::TZolControlPanelLoginEvent(&check, &TMonitorLoginCheck::Check);
      SetCaption("Monitor login on");
    }
  }
};
PLAT_IMPLEMENT_CLASS(TMonitorLoginForm, zol::TZolForm)

namespace {

// The echo object finds test forms by class name.
const bool kRegistered = [] {
  plat::RegisterClass(TMonitorLoginForm::StaticClass());
  return true;
}();

} // namespace

} // namespace browserapp
