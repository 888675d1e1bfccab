/*
 * Tests the construction and destruction order of data modules. Object text is turned into a
 * binary resource and registered under one name. A module built from it is read over the defaults
 * set in CreateNew and then gets its events. gTrace records each stage, so a test compares the
 * whole sequence. Catcher records exceptions passed to the application hook, and HookLog records
 * the add and remove hooks.
 */
#include "platform/vcl/DataModule.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/System.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Resources.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Each test clears this right before constructing, so only that test's stages are compared.
std::vector<std::string> gTrace;

class TTestDataModule : public TDataModule {
  PLAT_CLASS(TTestDataModule, TDataModule)
public:
  // Setting is "default" after CreateNew, so any event that still sees "default" ran before the
  // resource set a value.
  void CreateNew(TComponent* AOwner, int Dummy) override {
    inherited::CreateNew(AOwner, Dummy);
    Setting = "default";
    gTrace.push_back("CreateNew");
  }
  void AfterConstruction() override {
    gTrace.push_back("AfterConstruction:" + Setting);
    inherited::AfterConstruction();
  }
  void HandleCreate(TObject*) { gTrace.push_back("OnCreate:" + Setting); }
  void HandleDestroy(TObject*) { gTrace.push_back("OnDestroy"); }
  void HandleRaise(TObject*) { throw EConvertError("in OnCreate"); }

  std::string Setting;

protected:
  void Destroy() override {
    gTrace.push_back("Destroy");
    inherited::Destroy();
  }
};

PLAT_IMPLEMENT_PUBLISHED(TTestDataModule, TDataModule) {
  P.Property("Setting", &TTestDataModule::Setting, &TTestDataModule::Setting);
  P.Method("HandleCreate", &TTestDataModule::HandleCreate);
  P.Method("HandleDestroy", &TTestDataModule::HandleDestroy);
  P.Method("HandleRaise", &TTestDataModule::HandleRaise);
}

class TUnlistedDataModule : public TDataModule {
  PLAT_CLASS(TUnlistedDataModule, TDataModule)
};
PLAT_IMPLEMENT_CLASS(TUnlistedDataModule, TDataModule)

void useResource(const std::string& Text) {
  // A deque keeps earlier buffers at fixed addresses as new ones are added, so pointers passed to
  // RegisterResource stay valid. Each test registers its own text under the same name right before
  // constructing.
  static std::deque<std::vector<uint8_t>> store; // resources must outlive their readers
  TAutoFree<TStringStream> in(NewObject<TStringStream>(Text));
  TAutoFree<TMemoryStream> out(NewObject<TMemoryStream>());
  ObjectTextToBinary(in.get(), out.get());
  store.emplace_back(out->Memory(), out->Memory() + out->Size());
  RegisterResource("TTESTDATAMODULE", store.back().data(), store.back().size());
}

class Catcher : public TObject {
  PLAT_CLASS(Catcher, TObject)
public:
  // The bare throw rethrows the exception currently being handled, so this must be called from
  // inside a catch handler; it records the sender and the message.
  void Handle(TObject* Sender) {
    Senders.push_back(Sender);
    try {
      throw;
    } catch (const Exception& e) {
      Messages.push_back(e.Message);
    }
  }
  std::vector<TObject*> Senders;
  std::vector<std::string> Messages;
};
PLAT_IMPLEMENT_CLASS(Catcher, TObject)

} // namespace

TEST(DataModule, ResourceIsReadOverTheDefaultsBeforeTheCreateEvent) {
  useResource(
      "object TestDataModule: TTestDataModule\n  OldCreateOrder = False\n  Setting = 'from resource'\n"
      "  OnCreate = HandleCreate\n  OnDestroy = HandleDestroy\n  Height = 150\n  Width = 215\nend\n");
  gTrace.clear();
  TTestDataModule* m = NewComponent<TTestDataModule>(nullptr);
  EXPECT_EQ(m->Name(), "TestDataModule");
  EXPECT_EQ(m->Height(), 150);
  EXPECT_EQ(m->Width(), 215);
  m->Free();
  // The resource is read between CreateNew and AfterConstruction, so both already see "from
  // resource". OnCreate follows AfterConstruction, and OnDestroy comes before Destroy.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"CreateNew", "AfterConstruction:from resource",
                                              "OnCreate:from resource", "OnDestroy", "Destroy"}));
}

TEST(DataModule, OldCreateOrderFiresTheEventsInsideConstructionAndDestruction) {
  useResource("object TestDataModule: TTestDataModule\n  OldCreateOrder = True\n  OnCreate = HandleCreate\n"
              "  OnDestroy = HandleDestroy\nend\n");
  gTrace.clear();
  NewComponent<TTestDataModule>(nullptr)->Free();
  // With OldCreateOrder on, OnCreate fires before AfterConstruction, and OnDestroy only after
  // Destroy.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"CreateNew", "OnCreate:default", "AfterConstruction:default",
                                              "Destroy", "OnDestroy"}));
}

TEST(DataModule, AClassWithoutResourceCannotBeCreated) {
  try {
    NewComponent<TUnlistedDataModule>(nullptr);
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource TUnlistedDataModule not found");
  }
  // CreateNewDataModule skips the resource, so the module is built with an empty name and no
  // error.
  TUnlistedDataModule* bare = CreateNewDataModule<TUnlistedDataModule>(nullptr);
  EXPECT_EQ(bare->Name(), "");
  bare->Free();
}

TEST(DataModule, AnEventExceptionGoesToTheApplicationHookWhenThereIsOne) {
  useResource("object TestDataModule: TTestDataModule\n  OnCreate = HandleRaise\nend\n");
  // With no hook set, the OnCreate exception comes out of construction.
  EXPECT_THROW(NewComponent<TTestDataModule>(nullptr), EConvertError);

  Catcher catcher;
  SetApplicationHandleException(TNotifyEvent(&catcher, &Catcher::Handle));
  // With the hook set, construction completes, and the hook gets the module as sender and the
  // exception's message.
  TTestDataModule* m = NewComponent<TTestDataModule>(nullptr);
  SetApplicationHandleException(nullptr);
  EXPECT_EQ(catcher.Messages, (std::vector<std::string>{"in OnCreate"}));
  EXPECT_EQ(catcher.Senders, (std::vector<TObject*>{m}));
  m->Free();
}

namespace {

class HookLog : public TObject {
  PLAT_CLASS(HookLog, TObject)
public:
  virtual void Create() {}
  void Added(TDataModule* M) { Log.push_back("add:" + M->ClassName()); }
  void Removed(TDataModule* M) { Log.push_back("remove:" + M->ClassName()); }
  std::vector<std::string> Log;
};
PLAT_IMPLEMENT_CLASS(HookLog, TObject)

} // namespace

TEST(DataModule, HooksHearOfEveryModuleMadeAndDestroyed) {
  TAutoFree<HookLog> log(NewObject<HookLog>());
  TDataModuleHook savedAdd = AddDataModule();
  TDataModuleHook savedRemove = RemoveDataModule();
  SetAddDataModule(TDataModuleHook(log.get(), &HookLog::Added));
  SetRemoveDataModule(TDataModuleHook(log.get(), &HookLog::Removed));

  CreateNewDataModule<TUnlistedDataModule>(nullptr)->Free();
  // A negative Dummy keeps the module out of the list, not out of the removal.
  NewObjectBy<TUnlistedDataModule>(&TUnlistedDataModule::CreateNew, nullptr, -1)->Free();
  // A construction that fails is undone through the same road.
  EXPECT_THROW(NewComponent<TUnlistedDataModule>(nullptr), EResNotFound);

  SetAddDataModule(savedAdd);
  SetRemoveDataModule(savedRemove);
  // Expected log: the plain create adds and removes once. The negative Dummy removes without
  // adding. The failed construction adds and then removes while unwinding.
  EXPECT_EQ(log->Log, (std::vector<std::string>{"add:TUnlistedDataModule", "remove:TUnlistedDataModule",
                                                "remove:TUnlistedDataModule", "add:TUnlistedDataModule",
                                                "remove:TUnlistedDataModule"}));
}
