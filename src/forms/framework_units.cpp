#include "forms/framework_units.h"

#include "controls/zolBasicGrid.h"
#include "controls/zolBitBtn.h"
#include "controls/zolButton.h"
#include "controls/zolImageList.h"
#include "controls/zolStringGrid.h"
#include "controls/zolmBitBtn.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUIJSForm.h"
#include "forms/zolGUIStream.h"
#include "forms/zolGUImForm.h"
#include "forms/zolMainMenu.h"
#include "server/server_units.h"

namespace zol {

void initializeFrameworkUnits() {
  initializeServerUnits();
  initializeZolImageList();
  initializeZolGUIStream();
  initializezolGUIJSForm();
  initializezolMainMenu();
  initializezolGUIForm();
  initializezolGUImForm();
  initializezolButton();
  initializezolBitBtn();
  initializezolmBitBtn();
  initializezolBasicGrid();
  initializezolStringGrid();
}

void finalizeFrameworkUnits() {
  finalizezolStringGrid();
  finalizezolBasicGrid();
  finalizezolmBitBtn();
  finalizezolBitBtn();
  finalizezolButton();
  finalizezolGUImForm();
  finalizezolGUIForm();
  finalizezolMainMenu();
  finalizezolGUIJSForm();
  finalizeZolGUIStream();
  finalizeZolImageList();
  finalizeServerUnits();
}

} // namespace zol
