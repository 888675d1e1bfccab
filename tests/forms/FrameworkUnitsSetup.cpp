// The whole framework's units, for the programs of the forms, the controls and the application.
#include "support/FrameworkUnits.h"
#include "support/ServerUnits.h"

#include "forms/framework_units.h"

namespace testsupport {

void StartUnits() {
  RegisterVersionResource();
  zol::initializeFrameworkUnits();
}

void EndUnits() {
  zol::finalizeFrameworkUnits();
}

} // namespace testsupport

[[maybe_unused]] static ::testing::Environment* const kFrameworkUnits =
    ::testing::AddGlobalTestEnvironment(new testsupport::FrameworkUnitsEnvironment);
