#pragma once
// The framework's units for a test program: started once before its first test and ended after
// its last, as the program's entry does. Each program starts the units of the folders it tests
// and those below them, no more: its FrameworkUnitsSetup.cpp defines StartUnits and EndUnits and
// registers the environment.
#include <gtest/gtest.h>

namespace testsupport {

void StartUnits();
void EndUnits();

class FrameworkUnitsEnvironment : public ::testing::Environment {
public:
  void SetUp() override { StartUnits(); }
  void TearDown() override { EndUnits(); }
};

// Ends the framework's units for a scope and starts them again after it, for the tests of one
// unit's own start and end: while the units run, a unit's nested start and end do nothing.
class FrameworkUnitsPaused {
public:
  FrameworkUnitsPaused() { EndUnits(); }
  ~FrameworkUnitsPaused() { StartUnits(); }
  FrameworkUnitsPaused(const FrameworkUnitsPaused&) = delete;
  FrameworkUnitsPaused& operator=(const FrameworkUnitsPaused&) = delete;
};

} // namespace testsupport
