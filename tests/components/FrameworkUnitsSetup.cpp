// The component tests start the component units only.
#include "support/FrameworkUnits.h"

#include "components/zolGUIBaseClasses.h"
#include "components/zolGUIClasses.h"

namespace testsupport {

void StartUnits() {
  zol::initializeZolGUIBaseClasses();
  zol::initializeZolGUIClasses();
}

void EndUnits() {
  zol::finalizeZolGUIBaseClasses();
}

} // namespace testsupport

[[maybe_unused]] static ::testing::Environment* const kFrameworkUnits =
    ::testing::AddGlobalTestEnvironment(new testsupport::FrameworkUnitsEnvironment);
