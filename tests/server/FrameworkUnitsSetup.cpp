// The server tests start the units up to the server's.
#include "support/FrameworkUnits.h"
#include "support/ServerUnits.h"

#include "server/server_units.h"

namespace testsupport {

void StartUnits() {
  RegisterVersionResource();
  zol::initializeServerUnits();
}

void EndUnits() {
  zol::finalizeServerUnits();
}

} // namespace testsupport

[[maybe_unused]] static ::testing::Environment* const kFrameworkUnits =
    ::testing::AddGlobalTestEnvironment(new testsupport::FrameworkUnitsEnvironment);
