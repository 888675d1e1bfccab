#include "forms/framework_units.h"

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
}

void finalizeFrameworkUnits() {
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
