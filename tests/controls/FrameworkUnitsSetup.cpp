/*
 * Registers the framework units environment with gtest, so it is set up before every test.
 */
#include "support/FrameworkUnits.h"

[[maybe_unused]] static ::testing::Environment* const kFrameworkUnits =
    ::testing::AddGlobalTestEnvironment(new testsupport::FrameworkUnitsEnvironment);
