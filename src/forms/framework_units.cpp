#include "forms/framework_units.h"

#include "controls/zolBitBtn.h"
#include "controls/zolButton.h"
#include "controls/zolmBitBtn.h"

#include "components/zolGUIBaseClasses.h"
#include "components/zolGUIClasses.h"
#include "controls/zolImageList.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUIJSForm.h"
#include "forms/zolGUIStream.h"
#include "forms/zolGUImForm.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIServer.h"
#include "server/zolGUImApplication.h"

namespace zol {

void initializeFrameworkUnits() {
  initializeZolGUIConst();
  initializeZolGUIBaseClasses();
  initializeZolGUIClasses();
  initializeZolGUIServer();
  initializeZolGUIVars();
  initializeZolGUIApplication();
  initializeZolGUImApplication();
  initializeZolImageList();
  initializeZolGUIStream();
  initializezolGUIJSForm();
  initializezolGUIForm();
  initializezolGUImForm();
  initializezolButton();
  initializezolBitBtn();
  initializezolmBitBtn();
}

void finalizeFrameworkUnits() {
  finalizezolmBitBtn();
  finalizezolBitBtn();
  finalizezolButton();
  finalizezolGUImForm();
  finalizezolGUIForm();
  finalizezolGUIJSForm();
  finalizeZolGUIStream();
  finalizeZolImageList();
  finalizeZolGUImApplication();
  finalizeZolGUIApplication();
  finalizeZolGUIVars();
  finalizeZolGUIServer();
  finalizeZolGUIBaseClasses();
  finalizeZolGUIConst();
}

} // namespace zol
