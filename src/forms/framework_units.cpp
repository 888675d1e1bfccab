/*
 * Starts the framework's units in one fixed order and ends them in exactly the reverse order, so
 * the server's units start before any control or form unit and end after all of them. Each start
 * line has a matching end line in mirrored position, 24 units in all.
 */
#include "forms/framework_units.h"

#include "controls/zolBasicGrid.h"
#include "controls/zolBitBtn.h"
#include "controls/zolButton.h"
#include "controls/zolEdit.h"
#include "controls/zolGroupBox.h"
#include "controls/zolHTMLMemo.h"
#include "controls/zolImageList.h"
#include "controls/zolLabel.h"
#include "controls/zolMemo.h"
#include "controls/zolPageControl.h"
#include "controls/zolPanel.h"
#include "controls/zolStringGrid.h"
#include "controls/zolTimer.h"
#include "controls/zolmBitBtn.h"
#include "forms/zolGUIControlLogin.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUIFrame.h"
#include "forms/zolGUIJSForm.h"
#include "forms/zolGUIServerCP.h"
#include "forms/zolGUIStream.h"
#include "forms/zolGUImForm.h"
#include "forms/zolMainMenu.h"
#include "forms/zolScreenMask.h"
#include "server/server_units.h"

namespace zol {

void initializeFrameworkUnits() {
  // The server's units come first, ahead of image lists, streams and every form or control unit.
  initializeServerUnits();
  initializeZolImageList();
  initializeZolGUIStream();
  initializezolGUIJSForm();
  initializezolMainMenu();
  // This start installs the class operations of TZolBaseForm and TZolForm, which form construction
  // looks up.
  initializezolGUIForm();
  initializezolGUImForm();
  initializezolButton();
  initializezolBitBtn();
  // The mobile bit button starts after the plain bit button and ends just before it.
  initializezolmBitBtn();
  initializezolTimer();
  initializezolLabel();
  initializezolScreenMask();
  initializezolEdit();
  initializezolMemo();
  initializezolHTMLMemo();
  initializezolPanel();
  initializezolGroupBox();
  initializezolPageControl();
  initializezolGUIFrame();
  initializezolBasicGrid();
  initializezolStringGrid();
  initializezolGUIServerCP();
  // The login form starts last, after the control panel form it creates on a valid login.
  initializezolGUIControlLogin();
}

void finalizeFrameworkUnits() {
  // Each line undoes one start line above, walked from the bottom up, so the control panel login
  // ends first and the server units end last.
  finalizezolGUIControlLogin();
  finalizezolGUIServerCP();
  finalizezolStringGrid();
  finalizezolBasicGrid();
  finalizezolGUIFrame();
  finalizezolPageControl();
  finalizezolGroupBox();
  finalizezolPanel();
  finalizezolHTMLMemo();
  finalizezolMemo();
  finalizezolEdit();
  finalizezolScreenMask();
  finalizezolLabel();
  finalizezolTimer();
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
