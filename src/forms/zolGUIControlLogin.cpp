/*
 * Runs the web monitor's login form. Creating it blanks both edits. The first button counts the
 * attempt and passes the session, both edit texts, a valid flag and the count to the current
 * server module's OnControlPanelLogin handler. Only when the handler sets the flag does the form
 * hide and open the control panel form as the main form. With no current module or no handler the
 * flag stays false, so nothing happens. The second button only closes the form.
 */
#include "forms/zolGUIControlLogin.h"

#include "forms/zolGUIServerCP.h"
#include "forms/zolScreenMask.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"

namespace zol {

// Handlers and fields are published by name so that reading the form's resource can bind them.
PLAT_IMPLEMENT_PUBLISHED(TZolControlLogin, TZolForm) {
  using T = TZolControlLogin;
  P.Method("ZolFormCreate", &T::ZolFormCreate);
  P.Method("ZolButton1Click", &T::ZolButton1Click);
  P.Method("ZolButton2Click", &T::ZolButton2Click);
  P.Field("ZolGroupBox1", &T::ZolGroupBox1);
  P.Field("ZolLabel1", &T::ZolLabel1);
  P.Field("ZolLabel2", &T::ZolLabel2);
  P.Field("ZolEdit1", &T::ZolEdit1);
  P.Field("ZolEdit2", &T::ZolEdit2);
  P.Field("ZolButton1", &T::ZolButton1);
  P.Field("ZolButton2", &T::ZolButton2);
  P.Field("ZolScreenMask1", &T::ZolScreenMask1);
}

void TZolControlLogin::ZolFormCreate(plat::TObject*) {
  ZolEdit1->SetText(String());
  ZolEdit2->SetText(String());
}

// The password goes to the module's handler and nowhere else: no log line, no message.
void TZolControlLogin::ZolButton1Click(plat::TObject*) {
  // The count rises before the handler sees it, so the first attempt passes 1.
  ++LoginCnt;
  bool valid = false;
  TZolGUIServerModule* srv = TZolRequestScope::CurrentModule();
  auto* app = plat::ObjectAs<TZolGUIApplication>(GetZolApplication());
  // The session passed is null when the form's application is not a TZolGUIApplication.
  if (srv && srv->OnControlPanelLogin)
    srv->OnControlPanelLogin(app ? app->ZolSession() : nullptr, ZolEdit1->GetText(), ZolEdit2->GetText(),
                             valid, LoginCnt);
  if (!valid)
    return;
  // The login form is hidden, not closed, and the panel is owned by the application rather than by
  // this form.
  Hide();
  auto* panel = static_cast<TServerControlPanelForm*>(
      CreateWebInstance(TServerControlPanelForm::StaticClass(), GetZolApplication()));
  panel->SetFormMode(TZolFormModes{fmMain});
  panel->Show();
}

void TZolControlLogin::ZolButton2Click(plat::TObject*) {
  Close();
}

void initializezolGUIControlLogin() {
  if (!plat::GetClass(TZolControlLogin::StaticClass()->Name))
    plat::RegisterClass(TZolControlLogin::StaticClass());
}

void finalizezolGUIControlLogin() {}

} // namespace zol
