/*
 * Tests the unit's registry of form and module classes, the server module taking those
 * registrations and its process name, and reading the framework version from a build version
 * record. TTestForm makes form classes whose login and mobile flags are template arguments.
 * RegistryTest restarts the unit for each test and empties the slots a test fills.
 */
#include "server/ZolGUIVars.h"

#include "ServerModuleTestSupport.h"
#include "support/FrameworkUnits.h"
#include "support/SysTestSupport.h"

#include "platform/streaming/Resources.h"
#include "server/zolGUIConst.h"

#include <gtest/gtest.h>

using namespace zol;

namespace {

// The two flags pick the slot, as the first test checks: the login or the main array, with index 1
// for mobile and 0 for desktop.
template <bool Login, bool Mobile> class TTestForm : public plat::TObject {
  PLAT_CLASS(TTestForm, plat::TObject)
public:
  static bool IsLoginForm() { return Login; }
  static bool IsMobileForm() { return Mobile; }
};
// Each instantiation has its own static info record, so the three aliases compare as different
// classes even though all share one name.
template <bool Login, bool Mobile> plat::TClass TTestForm<Login, Mobile>::StaticClass() {
  static const plat::TClassInfo info{"TTestForm", plat::TObject::StaticClass(), nullptr};
  return &info;
}
template <bool Login, bool Mobile> plat::TClass TTestForm<Login, Mobile>::ClassType() const {
  return StaticClass();
}

using TDesktopMain = TTestForm<false, false>;
using TMobileMain = TTestForm<false, true>;
using TMobileLogin = TTestForm<true, true>;

// Each test starts the unit afresh, which it can only while the framework's units are ended.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override { initializeZolGUIVars(); }
  // The slots are emptied before the unit ends, so no class from one test is seen by the next.
  void TearDown() override {
    for (int i : {0, 1})
      AMainFormClass[i] = ALoginFormClass[i] = nullptr;
    MainModuleClass = nullptr;
    finalizeZolGUIVars();
  }

private:
  // Members are built before SetUp and destroyed after TearDown, so the units stay paused across
  // both.
  const testsupport::FrameworkUnitsPaused FPaused;
};

} // namespace

TEST_F(RegistryTest, FormClassesFillTheirOwnSlotOnly) {
  RegisterAppFormClass<TMobileLogin>();
  EXPECT_EQ(ALoginFormClass[1], TMobileLogin::StaticClass());
  EXPECT_EQ(ALoginFormClass[0], nullptr);
  EXPECT_EQ(AMainFormClass[0], nullptr);
  EXPECT_EQ(AMainFormClass[1], nullptr);
  RegisterAppFormClass<TMobileMain>();
  RegisterAppFormClass<TDesktopMain>();
  EXPECT_EQ(AMainFormClass[1], TMobileMain::StaticClass());
  EXPECT_EQ(AMainFormClass[0], TDesktopMain::StaticClass());
  // The overload with explicit flags lets a desktop class take the mobile main slot.
  RegisterAppFormClass(TDesktopMain::StaticClass(), false, true);
  EXPECT_EQ(AMainFormClass[1], TDesktopMain::StaticClass()) << "a later registration replaces";
}

TEST_F(RegistryTest, TheModuleTakesTheRegisteredClassesAndItsProcess) {
  testsupport::TempDir dir;
  RegisterMainModuleClass(servertest::TTestMainModule::StaticClass());
  RegisterAppFormClass<TMobileMain>();
  ModuleClassList->push_back(TDesktopMain::StaticClass());
  servertest::UseArguments({});
  servertest::UseResource(servertest::ModuleText({"Enabled = False"}));
  auto* m = servertest::MakeModule(dir.Path);
  EXPECT_EQ(ZolServerSingletonInstance, m);
  EXPECT_EQ(m->MainModuleClass(), servertest::TTestMainModule::StaticClass());
  EXPECT_EQ(m->GetMainFormClass(true), TMobileMain::StaticClass());
  // TDesktopMain was only added to the module list, so the desktop main slot stays empty.
  EXPECT_EQ(m->GetMainFormClass(false), nullptr);
  EXPECT_EQ(m->GetLoginFormClass(true), nullptr);
  EXPECT_EQ(m->ModuleClassList(), (std::vector<plat::TClass>{TDesktopMain::StaticClass()}));
  EXPECT_EQ(m->ProcessName(), "servertest");
  m->Free();
  // Cleared after the free so that no later test finds the freed module.
  ZolServerSingletonInstance = nullptr;
}

TEST(FrameworkVersion, ReadFromTheBuildVersionRecord) {
  EXPECT_EQ(VersionFromText("VMajor=1\r\nVMinor=2\r\nVRelease=3\r\nVBuild=4\r\n"), "1.2.3.4");
  EXPECT_EQ(VersionFromText("VBuild=9\nVMajor=5\n"), "5...9") << "missing keys leave their part empty";
  EXPECT_THROW(ReadVersion("NO_SUCH_RESOURCE"), plat::EResNotFound);
  static const char text[] = "VMajor=0\nVMinor=7\nVRelease=1\nVBuild=2\n";
  // The size leaves out the string's terminating zero.
  plat::RegisterResource("ZOLTEST_VERSION", reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
  // The resource is found under a lower-case name, so the lookup ignores case.
  EXPECT_EQ(ReadVersion("zoltest_version"), "0.7.1.2");
}
