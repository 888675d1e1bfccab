#include "forms/framework_units.h"

#include "components/zolGUIBaseClasses.h"
#include "components/zolGUIClasses.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"

namespace zol {

void initializeFrameworkUnits() {
  initializeZolGUIConst();
  initializeZolGUIBaseClasses();
  initializeZolGUIClasses();
  initializeZolGUIServer();
  initializeZolGUIVars();
}

void finalizeFrameworkUnits() {
  finalizeZolGUIVars();
  finalizeZolGUIServer();
  finalizeZolGUIBaseClasses();
  finalizeZolGUIConst();
}

} // namespace zol
