// The session registry of modules: names of other modules in resources resolve per session.
#include "forms/zolGUIModuleReg.h"
#include "forms/zolGUIStream.h"

#include "FakeSessions.h"
#include "FormTestClasses.h"

#include "components/zolGUIRTTI.h"
#include "platform/streaming/GlobalNames.h"
#include "server/ServerModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

using namespace formtest;
using plat::TAutoFree;
using plat::TComponent;

// Linear search of List; true when C occurs in it at least once.
bool holds(const std::vector<TComponent*>& List, TComponent* C) {
  return std::find(List.begin(), List.end(), C) != List.end();
}

// A server module that lists TDataModule1, the fake sessions' road, and web mode on the test's
// thread.
class ModuleReg : public servertest::ModuleTest {
protected:
  // Registers the form test classes before the base set-up starts the server module. It then
  // narrows the module's class list to TDataModule1, so that class alone can be made on demand for
  // a cross-module reference; the DataModule2 tests rely on that class being absent.
  void SetUp() override {
    RegisterFormTestClasses();
    servertest::ModuleTest::SetUp();
    Module->SetModuleClassList({TDataModule1::StaticClass()});
    // The module made the test's thread the desktop side's; the sessions run in web mode.
    Web.emplace(false, plat::TThreadID());
    // Both sessions are made only after the web-mode scope exists, so each starts in web mode with
    // its main module already in its DataModules.
    A = std::make_unique<TFakeSession>();
    B = std::make_unique<TFakeSession>();
  }
  // Undoes the set-up in reverse. The sessions go first, while web mode and the server module that
  // holds the registry still stand. Then the web scope ends, then the base tear-down runs.
  void TearDown() override {
    A.reset();
    B.reset();
    Web.reset();
    servertest::ModuleTest::TearDown();
  }
  // A form of Class read in Session and held in its list of forms.
  TComponent* readIn(TFakeSession* Session, plat::TClass Class) {
    // Makes Session current, so registry lookups and any data module the read creates belong to it
    // and not to the other session.
    SessionScope scope(Session);
    auto* form = Construct(plat::NewInstanceOf<TComponent>(Class), static_cast<TComponent*>(nullptr));
    // Listed before the read, and taken out again if the read throws, so a failed read leaves the
    // session's forms as they were and the form is not leaked.
    Session->Forms.push_back(form);
    try {
      zol::ZolInitInheritedComponent(form, kFormFlags, TFormTestForm::StaticClass());
    } catch (...) {
      std::erase(Session->Forms, form);
      form->Free();
      throw;
    }
    return form;
  }
  // Removes the form from the list before freeing it, so the list never holds a freed pointer.
  void freeForm(TFakeSession* Session, TComponent* Form) {
    SessionScope scope(Session);
    std::erase(Session->Forms, Form);
    Form->Free();
  }
  // First data module of the session with this exact name, or nullptr when there is none.
  TComponent* dataModule(TFakeSession* Session, const char* Name) {
    for (TComponent* m : Session->DataModules)
      if (m->Name() == Name)
        return m;
    return nullptr;
  }
  // Expects Button to exist and to be a TTestControl. Link holds what the button's reference
  // resolved to, and nullptr while that reference is still pending.
  static TComponent* linkOf(TComponent* Form, const char* Button) {
    return plat::ObjectAs<stest::TTestControl>(Form->FindComponent(Button))->Link;
  }

  FakeSessionRoad Road;
  // Kept optional so SetUp can build it after the base set-up and TearDown can end it before the
  // base tear-down.
  std::optional<zol::TZolWebModeScope> Web;
  std::unique_ptr<TFakeSession> A;
  std::unique_ptr<TFakeSession> B;
};

// After set-up each session's only registered module is its own main module.
TEST_F(ModuleReg, MainModulesJoinTheirSessionsList) {
  EXPECT_EQ(A->DataModules, std::vector<TComponent*>{A->Main});
  EXPECT_EQ(B->DataModules, std::vector<TComponent*>{B->Main});
}

TEST_F(ModuleReg, TwoSessionsEachHoldAFormOfOneName) {
  TComponent* a = readIn(A.get(), TFormTestLevel1::StaticClass());
  TComponent* b = readIn(B.get(), TFormTestLevel1::StaticClass());
  EXPECT_EQ(a->Name(), "FormLevel1");
  EXPECT_EQ(b->Name(), "FormLevel1");
  {
    SessionScope scope(A.get());
    // The lookup name is lower-case here, yet it finds the form named "FormLevel1", so names match
    // without regard to case.
    EXPECT_EQ(zol::FindRegisteredComponent("formlevel1", false), a);
    // The name is taken in session A, so it is not unique there; FormLevel2 is unused and counts
    // as unique.
    EXPECT_FALSE(zol::zol_IsUniqueGlobalComponentNameProc("FormLevel1"));
    EXPECT_TRUE(zol::zol_IsUniqueGlobalComponentNameProc("FormLevel2"));
  }
  {
    SessionScope scope(B.get());
    // The same name in session B gives B's own form.
    EXPECT_EQ(zol::FindRegisteredComponent("FormLevel1", false), b);
  }
  // Without a session nothing is found, so every name is free.
  EXPECT_EQ(zol::FindRegisteredComponent("FormLevel1", false), nullptr);
  EXPECT_TRUE(zol::zol_IsUniqueGlobalComponentNameProc("FormLevel1"));
  freeForm(A.get(), a);
  freeForm(B.get(), b);
}

TEST_F(ModuleReg, InlineFormsAreNotFound) {
  TComponent* a = readIn(A.get(), TFormTestLevel1::StaticClass());
  SessionScope scope(A.get());
  // An inline form is skipped by the lookup. It is set back to non-inline before it is freed.
  a->SetInline(true);
  EXPECT_EQ(zol::FindRegisteredComponent("FormLevel1", false), nullptr);
  a->SetInline(false);
  freeForm(A.get(), a);
}

// Each session's read of the reference makes a DataModule1 of its own. That module is owned by the
// session's main module and listed only in that main module's ModuleList.
TEST_F(ModuleReg, ACrossModuleReferenceMakesEachSessionsOwnDataModule) {
  TComponent* a = readIn(A.get(), TFormTestRef::StaticClass());
  TComponent* b = readIn(B.get(), TFormTestRef::StaticClass());
  TComponent* moduleA = dataModule(A.get(), "DataModule1");
  TComponent* moduleB = dataModule(B.get(), "DataModule1");
  ASSERT_NE(moduleA, nullptr);
  ASSERT_NE(moduleB, nullptr);
  EXPECT_NE(moduleA, moduleB);
  EXPECT_EQ(moduleA->Owner(), A->Main);
  EXPECT_TRUE(holds(A->Main->ModuleList(), moduleA));
  EXPECT_FALSE(holds(A->Main->ModuleList(), moduleB));
  EXPECT_EQ(linkOf(a, "Button1"), moduleA->FindComponent("Table1"));
  EXPECT_EQ(linkOf(b, "Button1"), moduleB->FindComponent("Table1"));
  // A second reference finds the module that is there.
  TComponent* a2 = readIn(A.get(), TFormTestRef::StaticClass());
  EXPECT_EQ(linkOf(a2, "Button1"), moduleA->FindComponent("Table1"));
  // Exactly one DataModule1 remains in A after the second read.
  EXPECT_EQ(std::count_if(A->DataModules.begin(), A->DataModules.end(),
                          [](TComponent* m) { return m->Name() == "DataModule1"; }),
            1);
  freeForm(A.get(), a2);
  freeForm(A.get(), a);
  freeForm(B.get(), b);
}

TEST_F(ModuleReg, APendingReferenceResolvesOnlyInTheSessionThatReadIt) {
  // DataModule2 is no class the server lists: the reference waits.
  TComponent* a = readIn(A.get(), TFormTestRef::StaticClass());
  // The link stays nullptr until a DataModule2 exists in the session that read the form.
  EXPECT_EQ(linkOf(a, "Button2"), nullptr);
  TComponent* moduleB = nullptr;
  {
    SessionScope scope(B.get());
    // Owned by B's main module, so it goes with session B.
    moduleB = Construct(new TDataModule2(), static_cast<TComponent*>(B->Main));
  }
  // A module made in B does not resolve A's pending reference.
  EXPECT_EQ(linkOf(a, "Button2"), nullptr);
  TComponent* moduleA = nullptr;
  {
    SessionScope scope(A.get());
    moduleA = Construct(new TDataModule2(), static_cast<TComponent*>(A->Main));
  }
  EXPECT_EQ(linkOf(a, "Button2"), moduleA->FindComponent("Table1"));
  EXPECT_NE(moduleA, moduleB);
  freeForm(A.get(), a);
}

TEST_F(ModuleReg, APendingReferenceGoesWithItsForm) {
  // Frees the form while its reference to DataModule2 is still pending.
  TComponent* a = readIn(A.get(), TFormTestRef::StaticClass());
  freeForm(A.get(), a);
  // Resolving now must not touch the freed form (AddressSanitizer watches).
  SessionScope scope(A.get());
  TComponent* module = Construct(new TDataModule2(), static_cast<TComponent*>(A->Main));
  EXPECT_NE(dataModule(A.get(), "DataModule2"), nullptr);
  (void)module;
}

TEST_F(ModuleReg, ADataModuleFreedOutsideARequestLeavesNoEntry) {
  TComponent* a = readIn(A.get(), TFormTestRef::StaticClass());
  TComponent* module = dataModule(A.get(), "DataModule1");
  ASSERT_NE(module, nullptr);
  // Another thread without a session frees it, as the purge thread does.
  std::thread([module] { module->Free(); }).join();
  EXPECT_FALSE(holds(A->DataModules, module));
  EXPECT_FALSE(holds(A->Main->ModuleList(), module));
  EXPECT_EQ(linkOf(a, "Button1"), nullptr);
  freeForm(A.get(), a);
}

TEST_F(ModuleReg, AMainModuleFreedOutsideARequestTakesItsModulesOffTheList) {
  TComponent* a = readIn(A.get(), TFormTestRef::StaticClass());
  freeForm(A.get(), a);
  // The two entries are the main module and the DataModule1 that the reference created.
  ASSERT_EQ(A->DataModules.size(), 2u);
  // Freeing the main module from a session-less thread empties the whole list, not only its own
  // entry.
  std::thread([this] { A->FreeMainModule(); }).join();
  EXPECT_TRUE(A->DataModules.empty());
}

TEST_F(ModuleReg, OnNewComponentSeesEveryNamedComponentOfTheSession) {
  struct Recorder : plat::TObject {
    std::vector<std::string> Names;
    void NewComponent(TComponent* C) { Names.push_back(C->Name()); }
  } recorder;
  // A session-level hook; each named component read in session A reports itself.
  A->Main->OnNewComponent = zol::TZolNewComponentEvent(&recorder, &Recorder::NewComponent);
  TComponent* a = readIn(A.get(), TFormTestRef::StaticClass());
  // The form's children, then those of the data module that the reference made at its end.
  EXPECT_EQ(recorder.Names, (std::vector<std::string>{"Button1", "Button2", "Table1"}));
  // Another session's reads are not this session's.
  TComponent* b = readIn(B.get(), TFormTestLevel1::StaticClass());
  // Still three entries after session B's read.
  EXPECT_EQ(recorder.Names.size(), 3u);
  A->Main->OnNewComponent.Clear();
  freeForm(A.get(), a);
  freeForm(B.get(), b);
}

TEST_F(ModuleReg, TheSessionsThemeSizesTheForm) {
  plat::TAutoFree<zol::TZolThemeProps> theme(plat::NewObject<zol::TZolThemeProps>());
  theme->BandHeight = 30;
  theme->BorderBottomWidth = 2;
  theme->BorderWidth = 1;
  A->Theme = theme.get();
  // The session's theme is read while the form is laid out.
  TComponent* a = readIn(A.get(), TFormTestLevel1::StaticClass());
  // Height adds the band (30) and the bottom border (2) to 300. Width adds 2 to 400.
  EXPECT_EQ(plat::ObjectAs<TFormTestPart>(a)->Height, 30 + 2 + 300);
  EXPECT_EQ(plat::ObjectAs<TFormTestPart>(a)->Width, 400 + 2);
  freeForm(A.get(), a);
  // Cleared before TAutoFree frees the theme at scope end, so the session is not left holding a
  // freed theme.
  A->Theme = nullptr;
}

// ---- Start and stop ----

TEST(ModuleRegLife, StartsNestAndTheLastStopRestoresThePlatformsHooks) {
  // Snapshots the platform hooks and whether some other code has already started the registry, so
  // the checks below hold in either case.
  zol::TZolWebModeScope web(false, plat::TThreadID());
  auto before = plat::IsUniqueGlobalComponentNameProc.load();
  plat::TDataModuleHook addBefore = plat::AddDataModule();
  bool startedBefore = zol::DataModuleReg() != nullptr;
  zol::zolGUI_InitModuleReg();
  // A second start only nests.
  zol::zolGUI_InitModuleReg();
  ASSERT_NE(zol::DataModuleReg(), nullptr);
  EXPECT_EQ(plat::IsUniqueGlobalComponentNameProc.load(), &zol::zol_IsUniqueGlobalComponentNameProc);
  // The first stop leaves the registry running while one start is still unmatched.
  zol::zolGUI_DoneModuleReg();
  EXPECT_NE(zol::DataModuleReg(), nullptr);
  zol::zolGUI_DoneModuleReg();
  // The hooks are restored only when this test's starts were the only ones.
  if (!startedBefore) {
    EXPECT_EQ(zol::DataModuleReg(), nullptr);
    EXPECT_EQ(plat::IsUniqueGlobalComponentNameProc.load(), before);
    EXPECT_TRUE(plat::AddDataModule() == addBefore);
  }
  // A stop without a start does nothing.
  zol::zolGUI_DoneModuleReg();
  EXPECT_EQ(zol::DataModuleReg() != nullptr, startedBefore);
}

TEST_F(ModuleReg, TheServerModuleStartsTheRegistryAndStopsItWhenItGoes) {
  EXPECT_NE(zol::DataModuleReg(), nullptr);
  // The sessions are released first, so none is left working once the module and its registry go.
  A.reset();
  B.reset();
  Module->Free();
  // Nulled so the fixture does not free the same module twice.
  Module = nullptr;
  EXPECT_EQ(zol::DataModuleReg(), nullptr);
  // The fixture's tear-down frees a new one.
  Module = servertest::MakeModule(Dir.Path);
}

} // namespace
