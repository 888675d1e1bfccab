/*
 * Starts the framework's units up to the server, dependencies first, and ends them from the last
 * one back. The session-variable registry starts after the server unit and ends before it.
 */
#include "server/server_units.h"

#include "components/zolGUIBaseClasses.h"
#include "components/zolGUIClasses.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"
#include "server/zolGUImApplication.h"

namespace zol {

void initializeServerUnits() {
  initializeZolGUIConst();
  initializeZolGUIBaseClasses();
  initializeZolGUIClasses();
  initializeZolGUIServer();
  initializeZolGUIVars();
  initializeZolGUIApplication();
  initializeZolGUImApplication();
}

void finalizeServerUnits() {
  finalizeZolGUImApplication();
  finalizeZolGUIApplication();
  finalizeZolGUIVars();
  finalizeZolGUIServer();
  finalizeZolGUIBaseClasses();
  finalizeZolGUIConst();
}

} // namespace zol
