#pragma once
// The framework's units for a test program: started once before its first test and ended after
// its last, as the program's entry does. A program registers the environment from one source of
// its own (FrameworkUnitsSetup.cpp).
#include "forms/framework_units.h"
#include "platform/streaming/Resources.h"
#include "server/zolGUIConst.h"

#include <gtest/gtest.h>

namespace testsupport {

class FrameworkUnitsEnvironment : public ::testing::Environment {
public:
  // The program's version record comes first, as the framework reads its version from it.
  void SetUp() override {
    static const char kVersion[] = "VMajor=0\r\nVMinor=1\r\nVRelease=0\r\nVBuild=0\r\n";
    if (!plat::FindResource(zol::kBuildVersionResource))
      plat::RegisterResource(zol::kBuildVersionResource, reinterpret_cast<const uint8_t*>(kVersion),
                             sizeof kVersion - 1);
    zol::initializeFrameworkUnits();
  }
  void TearDown() override { zol::finalizeFrameworkUnits(); }
};

// Ends the framework's units for a scope and starts them again after it, for the tests of one
// unit's own start and end: while the units run, a unit's nested start and end do nothing.
class FrameworkUnitsPaused {
public:
  FrameworkUnitsPaused() { zol::finalizeFrameworkUnits(); }
  ~FrameworkUnitsPaused() { zol::initializeFrameworkUnits(); }
  FrameworkUnitsPaused(const FrameworkUnitsPaused&) = delete;
  FrameworkUnitsPaused& operator=(const FrameworkUnitsPaused&) = delete;
};

} // namespace testsupport
