#pragma once
// The web monitor's login form, shown first when the server module has a login handler for the
// monitor: the handler decides, and a valid login replaces the form with the monitor.
#include "controls/zolButton.h"
#include "controls/zolEdit.h"
#include "controls/zolGroupBox.h"
#include "controls/zolLabel.h"
#include "forms/zolGUIForm.h"

#include <cstdint>

namespace zol {

class TZolScreenMask;

class TZolControlLogin : public TZolForm {
  PLAT_CLASS(TZolControlLogin, TZolForm)
public:
  void ZolFormCreate(plat::TObject* Sender);
  void ZolButton1Click(plat::TObject* Sender);
  void ZolButton2Click(plat::TObject* Sender);

  // Bound when the form's resource is read; owned by the form.
  TZolGroupBox* ZolGroupBox1 = nullptr;
  TZolLabel* ZolLabel1 = nullptr;
  TZolLabel* ZolLabel2 = nullptr;
  TZolEdit* ZolEdit1 = nullptr;
  TZolEdit* ZolEdit2 = nullptr;
  TZolButton* ZolButton1 = nullptr;
  TZolButton* ZolButton2 = nullptr;
  TZolScreenMask* ZolScreenMask1 = nullptr;
  // Login attempts so far.
  int32_t LoginCnt = 0;
};

void initializezolGUIControlLogin();
void finalizezolGUIControlLogin();

} // namespace zol
