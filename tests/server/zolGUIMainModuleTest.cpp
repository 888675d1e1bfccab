/*
 * Checks the main module of a GUI application and the application object it serves. The tests
 * cover its published settings, their defaults and what is written back to form text, and how
 * values are read from registered resource text with events bound to methods by name. Other tests
 * cover what it takes from the server module when made for a session: locale, messages, data
 * modules and form classes. They also cover how its form registry ends the session on a form's
 * close, how themes are trimmed, stored in cookies and recalled, and the JavaScript statements
 * sent to an Ajax response. The application object's client-info parsing, monitor hooks, published
 * method names and the session time-out handler are tested too. Handlers and data modules append
 * to the shared Calls log. The fixture frees, in order, main modules, application objects and
 * sessions.
 */
#include "server/zolGUIMainModule.h"

#include "bridge/BridgeTestSupport.h"
#include "server/RoutingTestSupport.h"
#include "server/SessionTestSupport.h"
#include "support/FormSessionSide.h"
#include "support/ResourceTextSupport.h"

#include "bridge/ExtWendUtils.h"
#include "components/session_classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Forms.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUImApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zol;
using sessiontest::ServerWithManager;

// ---- Test classes ----

// What the test main module's handlers saw, in order.
std::vector<std::string>& Calls() {
  // Function-local, so it exists before any test or static registration uses it. SetUp clears it.
  static std::vector<std::string> calls;
  return calls;
}

// An application's main module, read from the form text a test gives, with handlers that its
// events bind by name.
class TMainModuleUnderTest : public TZolGUIMainModule {
  PLAT_CLASS(TMainModuleUnderTest, TZolGUIMainModule)
public:
  // Records the session it was given, the session current on the thread and the extension passed
  // in. It grants Extend only on its first call, so a kept session ends when its extended time
  // runs out.
  void SessionTimedOut(TZolGUISession* ASession, int32_t& ExtendTimeOut) {
    Calls().push_back("timeout");
    SeenSession = ASession;
    SeenCurrentSession = ZolSession();
    SeenExtendTimeOut = ExtendTimeOut;
    // Only the first time: a session kept once goes at the end of its new time.
    ExtendTimeOut = TimeoutCalls++ == 0 ? Extend : 0;
  }
  void BeforeLogin(plat::TObject*, bool&) { Calls().push_back("before login"); }
  void BrowserClosed(plat::TObject*) { Calls().push_back("browser closed"); }
  void HandleRequest(TZolGUISession*, bool&) { Calls().push_back("request"); }
  void NewComponent(plat::TComponent*) { Calls().push_back("new component"); }
  void MonitorCreated(plat::TObject* Sender) { Calls().push_back("module create " + Sender->ClassName()); }
  void MonitorUpdated(plat::TObject* Sender) { Calls().push_back("module update " + Sender->ClassName()); }

  int32_t Extend = 0;
  int TimeoutCalls = 0;
  TZolGUISession* SeenSession = nullptr;
  TZolGUISession* SeenCurrentSession = nullptr;
  int32_t SeenExtendTimeOut = -1;
};

// These published names are what the event lines in form text such as "OnBrowserClose =
// BrowserClosed" bind to.
PLAT_IMPLEMENT_PUBLISHED(TMainModuleUnderTest, TZolGUIMainModule) {
  using T = TMainModuleUnderTest;
  P.Method("SessionTimedOut", &T::SessionTimedOut);
  P.Method("BeforeLogin", &T::BeforeLogin);
  P.Method("BrowserClosed", &T::BrowserClosed);
  P.Method("HandleRequest", &T::HandleRequest);
  P.Method("NewComponent", &T::NewComponent);
  P.Method("MonitorCreated", &T::MonitorCreated);
  P.Method("MonitorUpdated", &T::MonitorUpdated);
}

// The server module's monitor hooks land here.
class TMonitorHooks : public plat::TComponent {
  PLAT_CLASS(TMonitorHooks, plat::TComponent)
public:
  void Created(plat::TObject* Sender) { Calls().push_back("server create " + Sender->ClassName()); }
  void Updated(plat::TObject* Sender) { Calls().push_back("server update " + Sender->ClassName()); }
};
PLAT_IMPLEMENT_CLASS(TMonitorHooks, plat::TComponent)

// The application's data modules: made without a resource, each telling when it is made.
class TFirstDataModule : public plat::TDataModule {
  PLAT_CLASS(TFirstDataModule, plat::TDataModule)
public:
  // Builds the module without form text, so no resource is needed, then logs its class name. The
  // derived class logs its own name through the same code.
  void Create(plat::TComponent* AOwner) override {
    CreateNew(AOwner);
    Calls().push_back("made " + ClassName());
  }
};
class TSecondDataModule : public TFirstDataModule {
  PLAT_CLASS(TSecondDataModule, TFirstDataModule)
};
PLAT_IMPLEMENT_CLASS(TFirstDataModule, plat::TDataModule)
PLAT_IMPLEMENT_CLASS(TSecondDataModule, TFirstDataModule)

// A form as the main module's registry sees it: its window's modes and its modal result.
class TEndingForm : public plat::TComponent, public testsupport::TTestFormSessionSide {
  PLAT_CLASS(TEndingForm, plat::TComponent)
public:
  TZolContainer* GetWebForm() override { return nullptr; }
  TZolFont* GetFormFont() override { return nullptr; }
  bool IsMobileForm() override { return false; }
  bool FormUpdateAction(plat::TBasicAction*) override { return false; }
  bool FormExecuteAction(plat::TBasicAction*) override { return false; }
  int GetCurrentLevel() override { return 0; }
  // The registry reads modes and the modal result when the form is unregistered to decide whether
  // the session ends.
  TZolFormModes GetFormModes() override { return Modes; }
  int GetModalResult() override { return ModalResult; }
  void SetModalResult(int Value) override { ModalResult = Value; }

  TZolFormModes Modes;
  int ModalResult = 0;
};
// Distinct classes, so the module can tell the server's main and login form classes apart by type.
class TMainTestForm : public TEndingForm {
  PLAT_CLASS(TMainTestForm, TEndingForm)
};
class TLoginTestForm : public TEndingForm {
  PLAT_CLASS(TLoginTestForm, TEndingForm)
};
PLAT_IMPLEMENT_CLASS(TEndingForm, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TMainTestForm, TEndingForm)
PLAT_IMPLEMENT_CLASS(TLoginTestForm, TEndingForm)

// A session whose current request a test declares an Ajax request or not.
class TAjaxSession : public TZolGUISession {
  PLAT_CLASS(TAjaxSession, TZolGUISession)
public:
  // Writes the protected flag, so the Ajax-dependent paths can be chosen without a request.
  void SetAjax(bool Value) { FIsAjax = Value; }
  void Download() {}
};
// Publishes Download on this class only. Method-name lookups use it to show the search is per
// class.
PLAT_IMPLEMENT_PUBLISHED(TAjaxSession, TZolGUISession) {
  P.Method("Download", &TAjaxSession::Download);
}

// ---- Resources ----

const char* const kDefaultsText = "object MainModuleUnderTest: TMainModuleUnderTest\n"
                                  "  OldCreateOrder = False\n"
                                  "  MonitoredKeys.Keys = <>\n"
                                  "  Height = 150\n"
                                  "  Width = 215\n"
                                  "end\n";

// The form text of the test main module from now on: these lines inside its root object.
void UseMainModuleText(std::initializer_list<std::string> Lines) {
  std::string text = "object MainModuleUnderTest: TMainModuleUnderTest\n";
  for (const std::string& line : Lines)
    text += "  " + line + "\n";
  testsupport::RegisterResourceText("TMAINMODULEUNDERTEST", text + "end\n");
}

std::string ResourceText(plat::TComponent* Root) {
  return testsupport::ComponentResourceText(Root);
}

// The main module as the session makes it: with no owner, for its application object.
TMainModuleUnderTest* MakeMainModule(TZolGUIApplication* Application) {
  using CreateStep = void (TZolGUIMainModule::*)(plat::TComponent*, plat::TComponent*);
  return plat::NewObjectBy<TMainModuleUnderTest>(static_cast<CreateStep>(&TZolGUIMainModule::Create), nullptr,
                                                 Application);
}

// ---- Fixture ----

// A started server module with the framework's session classes; sessions, application objects
// and main modules that a test makes go with it.
class MainModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Re-registers the session classes, empties the call log and resets the form text to an empty
    // root, so no test sees another's text.
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    initializeZolGUImApplication();
    Calls().clear();
    UseMainModuleText({});
  }
  void TearDown() override {
    // Frees in vector order, then clears the thread, since making an application object makes it
    // current.
    for (plat::TObject* o : Owned)
      o->Free();
    ClearThreadVars();
  }

  TAjaxSession* MakeSession() {
    auto* session = plat::NewObjectBy<TAjaxSession>(&ManagedSession::CreateInitialized, nullptr,
                                                    String("s") + std::to_string(Owned.size()), "127.0.0.1");
    Owned.push_back(session);
    return session;
  }
  // An application object of a new session, freed before the session.
  TZolGUIApplication* MakeApplication(TAjaxSession** Session = nullptr) {
    // Each application object gets its own session, as the module's Ajax checks and cookies go
    // through it.
    TAjaxSession* session = MakeSession();
    auto* app = plat::NewObject<TZolGUIApplication>(nullptr);
    app->SetZolSession(session);
    // Put in front, so it is freed before its session, which was appended at the back.
    Owned.insert(Owned.begin(), app);
    if (Session)
      *Session = session;
    return app;
  }
  // Freed before the application objects.
  TMainModuleUnderTest* Module(TZolGUIApplication* Application) {
    TMainModuleUnderTest* module = MakeMainModule(Application);
    // Put in front again, so the module goes before the application object it serves.
    Owned.insert(Owned.begin(), module);
    return module;
  }

  ServerWithManager Env;
  std::vector<plat::TObject*> Owned;
};

// ---- Settings ----

TEST_F(MainModuleTest, PublishesItsSettingsAndEventsInOrder) {
  std::vector<std::string> own;
  // Keeps only the properties declared by the main module class itself, in their published order.
  for (plat::PPropInfo p : plat::GetPropInfos(TZolGUIMainModule::StaticClass()))
    if (p->Declarer == TZolGUIMainModule::StaticClass())
      own.push_back(p->Name);
  const std::vector<std::string> expected{"BackButtonAction",
                                          "TerminateOnBrowserClose",
                                          "RecallLastTheme",
                                          "Theme",
                                          "TouchTheme",
                                          "Background",
                                          "LoginBackground",
                                          "DocumentKeyOptions",
                                          "BrowserOptions",
                                          "NavigateKeys",
                                          "MonitoredKeys",
                                          "RTL",
                                          "EnableSynchronousOperations",
                                          "SynchronousOptions",
                                          "ExtLocale",
                                          "ServerMessages",
                                          "ApplicationDataModuleOptions",
                                          "ConstrainForms",
                                          "ModernToolkitModes",
                                          "MobileViewport",
                                          "DesktopViewport",
                                          "Title",
                                          "OnSessionTimeout",
                                          "OnBeforeLogin",
                                          "OnBrowserClose",
                                          "OnHandleRequest",
                                          "OnNewComponent",
                                          "OnServerMonitorCreate",
                                          "OnServerMonitorUpdate"};
  EXPECT_EQ(own, expected);

  // The phone page does not scroll as a whole; the desktop one publishes its mask's scrolling.
  EXPECT_EQ(plat::GetPropInfo(TZolMobileViewport::StaticClass(), "Scrollable"), nullptr);
  for (const char* name : {"MaximumScale", "UserScalable", "InitialScale"}) {
    EXPECT_NE(plat::GetPropInfo(TZolMobileViewport::StaticClass(), name), nullptr) << name;
    EXPECT_NE(plat::GetPropInfo(TZolDesktopViewport::StaticClass(), name), nullptr) << name;
  }
  EXPECT_NE(plat::GetPropInfo(TZolDesktopViewport::StaticClass(), "Scrollable"), nullptr);
  EXPECT_EQ(plat::GetPropInfo(TZolMobileViewport::StaticClass(), "MaskScrollable"), nullptr);
}

TEST_F(MainModuleTest, BareModuleHasTheDefaultsAndWritesNone) {
  // Made without form text, so every value is the constructor's default. Name and size are set to
  // match the expected text.
  auto* module = plat::CreateNewDataModule<TMainModuleUnderTest>(nullptr);
  Owned.push_back(module);
  module->SetName("MainModuleUnderTest");
  module->SetHeight(150);
  module->SetWidth(215);
  EXPECT_EQ(module->BackButtonAction(), bbaDoNothing);
  EXPECT_TRUE(module->TerminateOnBrowserClose());
  EXPECT_FALSE(module->RecallLastTheme());
  EXPECT_EQ(module->Theme(), "classic");
  EXPECT_EQ(module->TouchTheme(), "triton");
  EXPECT_EQ(module->DocumentKeyOptions(), (TZolDocumentKeyOptions{dkDisableBackSpace, dkDisableESC}));
  EXPECT_EQ(module->BrowserOptions(), TZolBrowserOptions{boDisableChromeRefresh});
  EXPECT_FALSE(module->RTL());
  EXPECT_FALSE(module->EnableSynchronousOperations());
  EXPECT_EQ(module->SynchronousOptions(), syncDefault);
  EXPECT_EQ(module->ExtLocale(), "[Auto]");
  EXPECT_FALSE(module->ApplicationDataModuleOptions()->CreateOnDemand());
  EXPECT_FALSE(module->ConstrainForms());
  EXPECT_EQ(module->ModernToolkitModes()->Desktop(), mtNormal);
  EXPECT_EQ(module->ModernToolkitModes()->Table(), mtNormal);
  EXPECT_EQ(module->ModernToolkitModes()->Phone(), mtBig);
  TZolDesktopViewport* desktop = module->DesktopViewport();
  EXPECT_TRUE(desktop->Scrollable());
  EXPECT_EQ(desktop->InitialScale(), 1.0f);
  EXPECT_EQ(desktop->MaximumScale(), 10.0f);
  EXPECT_TRUE(desktop->UserScalable());
  EXPECT_FALSE(desktop->MaskScrollable());
  TZolMobileViewport* mobile = module->MobileViewport();
  EXPECT_FALSE(mobile->Scrollable());
  EXPECT_EQ(mobile->InitialScale(), 1.0f);
  EXPECT_EQ(mobile->MaximumScale(), 1.0f);
  EXPECT_FALSE(mobile->UserScalable());
  EXPECT_EQ(module->Title(), "");
  EXPECT_EQ(module->LastTabStart(), 10);
  EXPECT_EQ(module->RemoteAddress(), "127.0.0.1");

  // Only the two always-written properties and the size appear, so no default is written.
  EXPECT_EQ(ResourceText(module), kDefaultsText);
}

TEST_F(MainModuleTest, FormTextIsReadOverTheDefaultsAndWrittenBackWhereItDiffers) {
  // Every setting differs from its default, except the mobile initial scale, which equals it.
  // Event lines bind to the published methods.
  UseMainModuleText({
      "OldCreateOrder = False",
      "BackButtonAction = bbaWarnUser",
      "TerminateOnBrowserClose = False",
      "Theme = '  Gray '",
      "TouchTheme = 'Neptune'",
      "DocumentKeyOptions = [dkDisableTab, dkDisableF5]",
      "BrowserOptions = []",
      "MonitoredKeys.Keys = <>",
      "RTL = True",
      "EnableSynchronousOperations = True",
      "SynchronousOptions = syncLessSafe",
      "ExtLocale = 'de'",
      "ApplicationDataModuleOptions.CreateOnDemand = True",
      "ConstrainForms = True",
      "ModernToolkitModes.Desktop = mtBig",
      "ModernToolkitModes.Phone = mtNormal",
      "MobileViewport.UserScalable = True",
      "MobileViewport.InitialScale = 1.000000000000000000",
      "DesktopViewport.Scrollable = False",
      "DesktopViewport.MaximumScale = 4.000000000000000000",
      "DesktopViewport.MaskScrollable = True",
      "Title = 'My app'",
      "OnSessionTimeout = SessionTimedOut",
      "OnBeforeLogin = BeforeLogin",
      "OnBrowserClose = BrowserClosed",
      "OnHandleRequest = HandleRequest",
      "OnNewComponent = NewComponent",
      "OnServerMonitorCreate = MonitorCreated",
      "OnServerMonitorUpdate = MonitorUpdated",
      "Height = 150",
      "Width = 215",
  });
  TMainModuleUnderTest* module = Module(nullptr);
  EXPECT_EQ(module->BackButtonAction(), bbaWarnUser);
  EXPECT_FALSE(module->TerminateOnBrowserClose());
  // The theme setters trim and lower-case the values read from the text.
  EXPECT_EQ(module->Theme(), "gray");
  EXPECT_EQ(module->TouchTheme(), "neptune");
  EXPECT_EQ(module->DocumentKeyOptions(), (TZolDocumentKeyOptions{dkDisableTab, dkDisableF5}));
  EXPECT_EQ(module->BrowserOptions(), TZolBrowserOptions{});
  EXPECT_TRUE(module->RTL());
  EXPECT_TRUE(module->EnableSynchronousOperations());
  EXPECT_EQ(module->SynchronousOptions(), syncLessSafe);
  EXPECT_EQ(module->ExtLocale(), "de");
  EXPECT_TRUE(module->ApplicationDataModuleOptions()->CreateOnDemand());
  EXPECT_TRUE(module->ConstrainForms());
  EXPECT_EQ(module->ModernToolkitModes()->Desktop(), mtBig);
  EXPECT_EQ(module->ModernToolkitModes()->Table(), mtNormal);
  EXPECT_EQ(module->ModernToolkitModes()->Phone(), mtNormal);
  EXPECT_TRUE(module->MobileViewport()->UserScalable());
  EXPECT_FALSE(module->DesktopViewport()->Scrollable());
  EXPECT_EQ(module->DesktopViewport()->MaximumScale(), 4.0f);
  EXPECT_TRUE(module->DesktopViewport()->MaskScrollable());
  EXPECT_EQ(module->Title(), "My app");

  // The events are bound to the module's own methods.
  bool handled = false;
  int32_t extend = 0;
  // Calls each event directly. The log must show every handler ran once, in order.
  module->OnSessionTimeout(nullptr, extend);
  module->OnBeforeLogin(module, handled);
  module->OnBrowserClose(module);
  module->OnHandleRequest(nullptr, handled);
  module->OnNewComponent(module);
  module->OnServerMonitorCreate(module);
  module->OnServerMonitorUpdate(module);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"timeout", "before login", "browser closed", "request",
                                               "new component", "module create TMainModuleUnderTest",
                                               "module update TMainModuleUnderTest"}));
  EXPECT_EQ(module->OnBrowserClose.Target(), module);

  // Written back: what differs from its default; the viewport value equal to its default is not.
  EXPECT_EQ(ResourceText(module), "object MainModuleUnderTest: TMainModuleUnderTest\n"
                                  "  OldCreateOrder = False\n"
                                  "  BackButtonAction = bbaWarnUser\n"
                                  "  TerminateOnBrowserClose = False\n"
                                  "  Theme = 'gray'\n"
                                  "  TouchTheme = 'neptune'\n"
                                  "  DocumentKeyOptions = [dkDisableTab, dkDisableF5]\n"
                                  "  BrowserOptions = []\n"
                                  "  MonitoredKeys.Keys = <>\n"
                                  "  RTL = True\n"
                                  "  EnableSynchronousOperations = True\n"
                                  "  SynchronousOptions = syncLessSafe\n"
                                  "  ExtLocale = 'de'\n"
                                  "  ApplicationDataModuleOptions.CreateOnDemand = True\n"
                                  "  ConstrainForms = True\n"
                                  "  ModernToolkitModes.Desktop = mtBig\n"
                                  "  ModernToolkitModes.Phone = mtNormal\n"
                                  "  MobileViewport.UserScalable = True\n"
                                  "  DesktopViewport.Scrollable = False\n"
                                  "  DesktopViewport.MaximumScale = 4s\n"
                                  "  DesktopViewport.MaskScrollable = True\n"
                                  "  Title = 'My app'\n"
                                  "  OnSessionTimeout = SessionTimedOut\n"
                                  "  OnBeforeLogin = BeforeLogin\n"
                                  "  OnBrowserClose = BrowserClosed\n"
                                  "  OnHandleRequest = HandleRequest\n"
                                  "  OnNewComponent = NewComponent\n"
                                  "  OnServerMonitorCreate = MonitorCreated\n"
                                  "  OnServerMonitorUpdate = MonitorUpdated\n"
                                  "  Height = 150\n"
                                  "  Width = 215\n"
                                  "end\n");
}

TEST_F(MainModuleTest, ThemesAndLocaleAtTheirDefaultsAreNotWritten) {
  struct Case {
    const char* Line;
    bool Written;
  };
  // Values that the setter turns into the default are not written: "CLASSIC" lowers to it and an
  // empty theme falls back to it.
  const Case cases[] = {
      {"Theme = 'classic'", false},    {"Theme = 'CLASSIC'", false},     {"Theme = ''", false},
      {"Theme = 'gray'", true},        {"TouchTheme = 'triton'", false}, {"TouchTheme = 'neptune'", true},
      {"ExtLocale = '[Auto]'", false}, {"ExtLocale = 'de'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    UseMainModuleText({c.Line});
    TMainModuleUnderTest* module = Module(nullptr);
    const std::string text = ResourceText(module);
    // The property name is the text before the first space in the case's line.
    const std::string name = std::string(c.Line).substr(0, std::string(c.Line).find(' '));
    // Searching with the two-space indent and a trailing space matches only a line for this exact
    // property, so "Theme" does not match "TouchTheme".
    EXPECT_EQ(text.find("  " + name + " ") != std::string::npos, c.Written) << text;
  }
}

// ---- Creation for a session ----

TEST_F(MainModuleTest, LocaleAndMessagesComeFromTheServerWhereTheModuleKeepsItsDefaults) {
  struct Case {
    const char* Name;
    const char* ModuleLocale; // empty: not in the form text
    const char* ServerLocale;
    const char* Locale;
  };
  // A module locale of "[Auto]", in any letter case or missing, takes the server's locale. Any
  // other module locale wins.
  const Case cases[] = {
      {"both automatic", "", "[Auto]", "[Auto]"},
      {"server's locale", "", "fr", "fr"},
      {"automatic in other letter case", "[auto]", "fr", "fr"},
      {"module's own locale", "de", "fr", "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Env.Server->SetExtLocale(c.ServerLocale);
    if (*c.ModuleLocale)
      UseMainModuleText({std::string("ExtLocale = '") + c.ModuleLocale + "'"});
    else
      UseMainModuleText({});
    EXPECT_EQ(Module(MakeApplication())->ExtLocale(), c.Locale);
  }

  // Messages: the server's when they differ from the defaults and the module's do not.
  const std::string defaultMessage = Module(nullptr)->ServerMessages()->TerminateMessage();
  UseMainModuleText({});
  EXPECT_EQ(Module(MakeApplication())->ServerMessages()->TerminateMessage(), defaultMessage);
  Env.Server->ServerMessages()->SetTerminateMessage("Server says bye");
  EXPECT_EQ(Module(MakeApplication())->ServerMessages()->TerminateMessage(), "Server says bye");
  // Once the module sets any message itself, it keeps its own set. The server's changed terminate
  // message is not taken, even though the module never set that one.
  UseMainModuleText({"ServerMessages.LoadingMessage = 'Wait'"});
  TMainModuleUnderTest* own = Module(MakeApplication());
  EXPECT_EQ(own->ServerMessages()->TerminateMessage(), defaultMessage);
  EXPECT_EQ(own->ServerMessages()->LoadingMessage(), "Wait");
}

TEST_F(MainModuleTest, DataModulesAreMadeInRegistrationOrderUnlessOnDemand) {
  // Modules are made in this list's order, not class-hierarchy order.
  Env.Server->SetModuleClassList({TSecondDataModule::StaticClass(), TFirstDataModule::StaticClass()});
  TZolGUIApplication* app = MakeApplication();
  TMainModuleUnderTest* module = Module(app);
  EXPECT_EQ(app->ZolMainModule(), module);
  EXPECT_EQ(module->ZolApplication(), app);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"made TSecondDataModule", "made TFirstDataModule"}));
  ASSERT_EQ(module->ModuleList().size(), 2u);
  EXPECT_EQ(module->ModuleList()[0]->ClassType(), TSecondDataModule::StaticClass());
  EXPECT_EQ(module->ModuleList()[1]->ClassType(), TFirstDataModule::StaticClass());
  // Each data module is owned by the main module, so it goes with it.
  for (plat::TComponent* m : module->ModuleList())
    EXPECT_EQ(m->Owner(), module);
  // Registering again changes nothing; unregistering forgets.
  module->RegisterModuleInstance(module->ModuleList()[0]);
  EXPECT_EQ(module->ModuleList().size(), 2u);
  module->UnRegisterModuleInstance(module->ModuleList()[0]);
  ASSERT_EQ(module->ModuleList().size(), 1u);
  EXPECT_EQ(module->ModuleList()[0]->ClassType(), TFirstDataModule::StaticClass());

  Calls().clear();
  // With creation on demand, no data module is made or owned at creation.
  UseMainModuleText({"ApplicationDataModuleOptions.CreateOnDemand = True"});
  TMainModuleUnderTest* onDemand = Module(MakeApplication());
  EXPECT_TRUE(onDemand->ModuleList().empty());
  EXPECT_EQ(onDemand->ComponentCount(), 0);
  EXPECT_TRUE(Calls().empty());
}

// ---- Forms ----

TEST_F(MainModuleTest, ClosingAFormEndsTheSessionByItsModesAndModalResult) {
  struct Case {
    TZolFormModes Modes;
    int ModalResult;
    bool Ends;
  };
  const TZolFormModes none;
  const TZolFormModes main{fmMain};
  const TZolFormModes login{fmLogin};
  const TZolFormModes master{fmMaster};
  const TZolFormModes mainMaster{fmMain, fmMaster};
  const TZolFormModes loginMaster{fmLogin, fmMaster};
  const int none_ = 0, ok = plat::mrOk, cancel = plat::mrCancel;
  // On close, main+master always ends the session. Login or master alone ends it unless the modal
  // result is mrOk. Main alone ends it only on mrCancel. A form without modes never ends it.
  const Case cases[] = {
      {mainMaster, none_, true}, {mainMaster, ok, true},   {mainMaster, cancel, true},  {login, none_, true},
      {login, ok, false},        {login, cancel, true},    {master, none_, true},       {master, ok, false},
      {master, cancel, true},    {loginMaster, ok, false}, {loginMaster, cancel, true}, {main, none_, false},
      {main, ok, false},         {main, cancel, true},     {none, none_, false},        {none, cancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Modes.Bits()) + " / " + std::to_string(c.ModalResult));
    auto* module = plat::CreateNewDataModule<TZolGUIMainModule>(nullptr);
    plat::TAutoFree<TEndingForm> form(plat::NewObject<TEndingForm>(nullptr));
    form->Modes = c.Modes;
    form->ModalResult = c.ModalResult;
    module->RegisterFormInstance(form.get());
    EXPECT_FALSE(module->Terminated());
    // Unregistering is what checks the closing form, and it also removes the form from the list.
    module->UnRegisterFormInstance(form.get());
    EXPECT_EQ(module->Terminated(), c.Ends);
    EXPECT_TRUE(module->FormList().empty());
    module->Free();
  }

  // A component that is no form never ends the session.
  auto* module = plat::CreateNewDataModule<TZolGUIMainModule>(nullptr);
  plat::TAutoFree<plat::TComponent> component(plat::NewObject<plat::TComponent>(nullptr));
  // A component that is no form carries no modes, so unregistering it never ends the session.
  module->RegisterFormInstance(component.get());
  module->UnRegisterFormInstance(component.get());
  EXPECT_FALSE(module->Terminated());
  module->Free();
}

TEST_F(MainModuleTest, MasterFormIsTheLoginFormUntilTheMainFormExists) {
  Env.Server->SetMainFormClass(false, TMainTestForm::StaticClass());
  Env.Server->SetLoginFormClass(false, TLoginTestForm::StaticClass());
  TZolGUIApplication* app = MakeApplication();
  TMainModuleUnderTest* module = Module(app);
  EXPECT_EQ(module->MainFormClass(), TMainTestForm::StaticClass());
  EXPECT_EQ(module->LoginFormClass(), TLoginTestForm::StaticClass());
  // No form is registered yet, so there is no master form.
  EXPECT_EQ(module->MasterForm(), nullptr);

  auto* login = plat::NewObject<TLoginTestForm>(app);
  auto* other = plat::NewObject<TEndingForm>(app);
  auto* main = plat::NewObject<TMainTestForm>(app);
  module->RegisterFormInstance(login);
  module->RegisterFormInstance(other);
  // The login form's second registration is ignored, so the list keeps one entry per form in
  // first-registration order.
  module->RegisterFormInstance(login);
  EXPECT_EQ(module->LoginForm(), login);
  EXPECT_EQ(module->MainForm(), nullptr);
  // Until a main form exists, the login form is the master.
  EXPECT_EQ(module->MasterForm(), login);
  module->RegisterFormInstance(main);
  EXPECT_EQ(module->MainForm(), main);
  EXPECT_EQ(module->MasterForm(), main);
  EXPECT_EQ(module->FormList(), (std::vector<plat::TComponent*>{login, other, main}));

  main->ModalResult = plat::mrOk; // a main form without modes does not end the session
  module->UnRegisterFormInstance(main);
  EXPECT_EQ(module->MainForm(), nullptr);
  // With the main form gone, the master falls back to the login form.
  EXPECT_EQ(module->MasterForm(), login);
  module->UnRegisterFormInstance(other);
  EXPECT_EQ(module->LoginForm(), login);
  module->UnRegisterFormInstance(login);
  EXPECT_EQ(module->MasterForm(), nullptr);
  EXPECT_TRUE(module->FormList().empty());
  EXPECT_FALSE(module->Terminated());
}

// ---- Themes ----

TEST_F(MainModuleTest, ThemeSettersTrimAndLowerAndFallBackToTheDefault) {
  struct Case {
    const char* Value;
    const char* Theme;
    const char* TouchTheme;
  };
  // Setters trim all whitespace, tabs and newlines included, and lower-case the result. A blank
  // value falls back to "classic" or "triton".
  const Case cases[] = {
      {"  Gray  ", "gray", "gray"}, {"NEPTUNE", "neptune", "neptune"}, {"", "classic", "triton"},
      {"   ", "classic", "triton"}, {"\tCrisp\n", "crisp", "crisp"},
  };
  auto* module = plat::CreateNewDataModule<TZolGUIMainModule>(nullptr);
  Owned.push_back(module);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    // Set to something else first, so a fallback cannot be mistaken for a value left from the
    // previous case.
    module->SetTheme("other");
    module->SetTouchTheme("other");
    module->SetTheme(c.Value);
    module->SetTouchTheme(c.Value);
    EXPECT_EQ(module->Theme(), c.Theme);
    EXPECT_EQ(module->TouchTheme(), c.TouchTheme);
  }
}

TEST_F(MainModuleTest, RecalledThemeIsKeptInACookieAndRestartsAnAjaxRequest) {
  struct Case {
    const char* Name;
    bool Recall;
    bool Ajax;
    bool Cookie;
    bool Restart;
  };
  // A changed theme is stored in a cookie only when recalling is on. Only in an Ajax request is
  // the session also restarted and marked terminated.
  const Case cases[] = {
      {"not recalled", false, false, false, false},
      {"not recalled, Ajax", false, true, false, false},
      {"recalled", true, false, true, false},
      {"recalled, Ajax", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (bool touch : {false, true}) {
      SCOPED_TRACE(touch ? "touch theme" : "theme");
      TAjaxSession* session = nullptr;
      TZolGUIApplication* app = MakeApplication(&session);
      TMainModuleUnderTest* module = Module(app);
      module->SetRecallLastTheme(c.Recall);
      session->SetAjax(c.Ajax);
      const char* cookieName = touch ? "__current_touch_theme" : "__current_theme";
      if (touch)
        module->SetTouchTheme(" Dark ");
      else
        module->SetTheme(" Dark ");
      EXPECT_EQ(touch ? module->TouchTheme() : module->Theme(), "dark");
      plat::TIdCookie* cookie = app->Cookies()->Cookies(cookieName);
      ASSERT_EQ(cookie != nullptr, c.Cookie);
      if (cookie) {
        EXPECT_EQ(cookie->Value, "dark");
        EXPECT_EQ(cookie->Path, "/");
        // The desktop theme outlives the browser session; the touch theme does not.
        EXPECT_EQ(cookie->Expires, touch ? plat::TDateTime(0) : plat::MaxDateTime);
      }
      EXPECT_EQ(session->Restarted(), c.Restart);
      EXPECT_EQ(session->GetTerminated(), c.Restart);
    }
  }
}

TEST_F(MainModuleTest, UnchangedThemeSetsNoCookie) {
  TAjaxSession* session = nullptr;
  TZolGUIApplication* app = MakeApplication(&session);
  TMainModuleUnderTest* module = Module(app);
  module->SetRecallLastTheme(true);
  session->SetAjax(true);
  // "classic" in any case or spacing, and a blank value that falls back to it, equal the current
  // theme. No cookie is set and no restart happens.
  for (const char* same : {"classic", " CLASSIC ", ""}) {
    module->SetTheme(same);
    EXPECT_EQ(app->Cookies()->Cookies("__current_theme"), nullptr) << same;
  }
  EXPECT_FALSE(session->Restarted());
}

TEST_F(MainModuleTest, ThemeCookieCountsOnlyAsAPlainThemeName) {
  struct Case {
    const char* Cookie;
    bool Taken;
  };
  // A cookie value is taken only as a plain name: letters, digits, "_" and "-", with one inner dot
  // allowed. Several dots, leading or trailing dots, slashes, spaces, quotes, percent signs and
  // non-ASCII bytes all reject it.
  const Case cases[] = {
      {"gray", true},
      {"Crisp_Touch-2", true},
      {"theme.css", true},
      {"a_b-c.min_1", true},
      {"", false},
      {"a.b.c", false},
      {".css", false},
      {"gray.", false},
      {"../../etc/passwd", false},
      {"..", false},
      {"dark/x", false},
      {"dark\\x", false},
      {"dark x", false},
      {"dark;x=1", false},
      {"\"};alert(1);//", false},
      {"<script>", false},
      {"gr\xC3\xA4y", false},
      {"dark%2F", false},
  };
  TZolGUIApplication* app = MakeApplication();
  TMainModuleUnderTest* module = Module(app);
  module->SetTheme("stored");
  module->SetTouchTheme("stored-touch");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cookie);
    app->Cookies()->SetCookie("__current_theme", c.Cookie, 0, false, false, "/");
    app->Cookies()->SetCookie("__current_touch_theme", c.Cookie, 0, false, false, "/");
    // With recall off the cookie is ignored, whatever it holds.
    module->SetRecallLastTheme(false);
    EXPECT_EQ(module->Theme(), "stored");
    EXPECT_EQ(module->TouchTheme(), "stored-touch");
    module->SetRecallLastTheme(true);
    EXPECT_EQ(module->Theme(), c.Taken ? c.Cookie : "stored");
    EXPECT_EQ(module->TouchTheme(), c.Taken ? c.Cookie : "stored-touch");
  }

  // The browser's cookie arrives with the request; setting the stored theme goes back to it.
  app->Cookies()->SetCookie("__current_theme", "gray", 0, false, false, "/");
  EXPECT_EQ(module->Theme(), "gray");
  // Setting a theme with recall on writes the cookie, so it replaces the browser's value.
  module->SetTheme("stored");
  EXPECT_EQ(module->Theme(), "stored");
  EXPECT_EQ(app->Cookies()->GetCookie("__current_theme"), "stored");
}

// ---- Statements for the browser ----

TEST_F(MainModuleTest, TitleAndBackButtonStatementsGoToAnAjaxResponse) {
  struct Case {
    const char* Name;
    bool Ajax;
    std::function<void(TZolGUIMainModule*)> Change;
    String Response;
  };
  const String warn = "window.onbeforeunload=function(e){if(e){e.returnValue=\" \";}return \" \"};";
  // Titles are escaped by StrToJS. Statements are sent only in Ajax requests, and only when the
  // value changes. A repeated warning is sent once, and going back to doing nothing sets the
  // handler to null.
  const Case cases[] = {
      {"title", true, [](TZolGUIMainModule* m) { m->SetTitle("Orders \"2024\" \\ </script>"); },
       "document.title=" + StrToJS("Orders \"2024\" \\ </script>") + ";"},
      {"title, not Ajax", false, [](TZolGUIMainModule* m) { m->SetTitle("Orders"); }, ""},
      {"same title", true,
       [](TZolGUIMainModule* m) {
         m->SetTitle("x");
         // The response is emptied between the two identical titles, so only the second call's
         // output is checked.
         static_cast<TZolGUIApplication*>(m->ZolApplication())->ZolSession()->Response.clear();
         m->SetTitle("x");
       },
       ""},
      {"warn", true, [](TZolGUIMainModule* m) { m->SetBackButtonAction(bbaWarnUser); }, warn},
      {"warn, not Ajax", false, [](TZolGUIMainModule* m) { m->SetBackButtonAction(bbaWarnUser); }, ""},
      {"warn and back", true,
       [](TZolGUIMainModule* m) {
         m->SetBackButtonAction(bbaWarnUser);
         m->SetBackButtonAction(bbaWarnUser);
         m->SetBackButtonAction(bbaDoNothing);
       },
       warn + "window.onbeforeunload=null;"},
      {"nothing to change", true, [](TZolGUIMainModule* m) { m->SetBackButtonAction(bbaDoNothing); }, ""},
  };
  std::vector<std::pair<String, String>> statements;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAjaxSession* session = nullptr;
    TZolGUIApplication* app = MakeApplication(&session);
    TMainModuleUnderTest* module = Module(app);
    session->SetAjax(c.Ajax);
    session->Response.clear();
    c.Change(module);
    EXPECT_EQ(session->Response, c.Response);
    // Each non-empty statement is collected to be checked for syntax errors.
    if (!session->Response.empty())
      statements.emplace_back(c.Name, session->Response);
  }
  // An empty result means every collected statement parsed.
  EXPECT_EQ(zoltest::NodeSyntaxErrors(statements), "");
}

// ---- Application object ----

TEST_F(MainModuleTest, ClientInformationIsReadFromTheBrowsersText) {
  struct Case {
    const char* Text;
    const char* Type;
    int32_t Version;
    const char* OS;
    int32_t Width;
    int32_t Height;
    TZolClientInfos Infos;
  };
  // Each case starts from type "start", OS "startos", window 800 x 600.
  const Case cases[] = {
      {"br=3;os=4;bv=75;ww=1280;wh=0", "chrome", 75, "windows", 1280, 600, {ciChrome, ciWindows}},
      {"br=4;bv=11", "ie", 11, "startos", 800, 600, {ciIE, ciIE11}},
      {"br=4;bv=12", "ie", 12, "startos", 800, 600, {ciIE}},
      {"br=4;bv=6", "ie", 6, "startos", 800, 600, {ciIE, ciIE6}},
      {"br=4;bv=5", "ie", 5, "startos", 800, 600, {ciIE}},
      {"br=2;bv=3;os=1", "gecko", 3, "linux", 800, 600, {ciFireFox, ciFireFox3, ciLinux}},
      {"br=2;bv=2;os=6", "gecko", 2, "mac", 800, 600, {ciFireFox, ciFireFox2, ciMac}},
      {"br=2;bv=4", "gecko", 4, "startos", 800, 600, {ciFireFox}},
      {"br=16;bv=4;os=2", "safari", 4, "mac", 800, 600, {ciSafari, ciSafari4, ciMac}},
      {"br=16;bv=1", "safari", 1, "startos", 800, 600, {ciSafari}},
      {"br=48;bv=2", "safari", 2, "startos", 800, 600, {ciSafari, ciSafari2}},
      {"br=32", "webkit", 0, "startos", 800, 600, {ciWebKit}},
      {"br=8;bv=50;os=1", "opera", 50, "linux", 800, 600, {ciLinux}},
      {"br=64;os=8", "start", 0, "startos", 800, 600, {}},
      {"br=x;os=;bv=abc;ww=-5;wh=700", "start", 0, "startos", 800, 700, {}},
      {"", "start", 0, "startos", 800, 600, {}},
      {"ww=1024;wh=768;junk;=5", "start", 0, "startos", 1024, 768, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TZolGUIApplication* app = MakeApplication();
    app->SetClientInfo("br=1;os=1"); // any known type first, replaced below
    // Overwrites the type strings, so a case that sets no type leaves these visible values.
    const_cast<TZolClientInfoRec&>(app->ClientInfoRec()).BrowserType = "start";
    const_cast<TZolClientInfoRec&>(app->ClientInfoRec()).OSType = "startos";
    app->SetScreenWH(800, 600);
    app->SetClientInfo(c.Text);
    EXPECT_EQ(app->ClientInfoRec().BrowserType, c.Type);
    EXPECT_EQ(app->ClientInfoRec().BrowserVersion, c.Version);
    EXPECT_EQ(app->ClientInfoRec().OSType, c.OS);
    EXPECT_EQ(app->ScreenWidth(), c.Width);
    EXPECT_EQ(app->ScreenHeight(), c.Height);
    EXPECT_EQ(app->ClientInfo(), c.Infos);
  }

  // A later text without a type keeps the type and system read before.
  TZolGUIApplication* app = MakeApplication();
  app->SetClientInfo("br=4;bv=9;os=4");
  // A text without a type keeps the type and system read before. The flags are worked out again
  // with the new version, so bv=7 gives ciIE7.
  app->SetClientInfo("bv=7");
  EXPECT_EQ(app->ClientInfoRec().BrowserType, "ie");
  EXPECT_EQ(app->ClientInfoRec().OSType, "windows");
  EXPECT_EQ(app->ClientInfo(), (TZolClientInfos{ciIE, ciIE7, ciWindows}));
}

TEST_F(MainModuleTest, AppNameIsTheModulesTitleUnlessBlank) {
  struct Case {
    const char* ModuleTitle;
    const char* ServerTitle;
    const char* AppName;
  };
  // The module's title is used as it is, spaces included, unless it is blank. A blank title gives
  // the server's title.
  const Case cases[] = {
      {"Orders", "Server", "Orders"},
      {" Orders ", "Server", " Orders "},
      {"   ", "Server", "Server"},
      {"", "Server", "Server"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ModuleTitle);
    Env.Server->SetTitle(c.ServerTitle);
    TZolGUIApplication* app = MakeApplication();
    Module(app)->SetTitle(c.ModuleTitle);
    EXPECT_EQ(app->AppName(), c.AppName);
  }
  Env.Server->SetTitle("Server");
  // Without a module or session, the application object has the server's title and no platform.
  plat::TAutoFree<TZolGUIApplication> bare(plat::NewObject<TZolGUIApplication>(nullptr));
  EXPECT_EQ(bare->AppName(), "Server");
  EXPECT_EQ(bare->ZolPlatform(), TZolPlatforms{});
}

TEST_F(MainModuleTest, PlatformIsTheSessions) {
  TAjaxSession* session = nullptr;
  TZolGUIApplication* app = MakeApplication(&session);
  // The application object reads the session's platform each time, so a new agent changes both.
  session->InitPlatform("Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) Mobile/15E148");
  EXPECT_EQ(app->ZolPlatform(), session->ZolPlatform());
  EXPECT_TRUE(app->ZolPlatform().Contains(zpPhone));
  session->InitPlatform("Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0");
  EXPECT_EQ(app->ZolPlatform(), session->ZolPlatform());
  EXPECT_TRUE(app->ZolPlatform().Contains(zpDesktop));
}

// ---- Monitor hooks ----

TEST_F(MainModuleTest, MonitorHooksCallTheModuleThenTheServer) {
  plat::TAutoFree<TMonitorHooks> hooks(plat::NewObject<TMonitorHooks>(nullptr));
  plat::TAutoFree<plat::TComponent> form(plat::NewObject<plat::TComponent>(nullptr));
  auto* module = plat::CreateNewDataModule<TMainModuleUnderTest>(nullptr);
  Owned.push_back(module);

  // Nothing assigned: nothing happens.
  module->DoServerMonitorCreate(form.get());
  module->DoServerMonitorUpdate(form.get());
  EXPECT_TRUE(Calls().empty());

  Env.Server->OnServerMonitorCreate = plat::TNotifyEvent(hooks.get(), &TMonitorHooks::Created);
  Env.Server->OnServerMonitorUpdate = plat::TNotifyEvent(hooks.get(), &TMonitorHooks::Updated);
  module->DoServerMonitorCreate(form.get());
  module->OnServerMonitorCreate = plat::TNotifyEvent(module, &TMainModuleUnderTest::MonitorCreated);
  module->OnServerMonitorUpdate = plat::TNotifyEvent(module, &TMainModuleUnderTest::MonitorUpdated);
  module->DoServerMonitorCreate(form.get());
  module->DoServerMonitorUpdate(form.get());
  // Create calls the module's handler before the server's, and update does the same. The first
  // create ran with only the server's hook set.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"server create TComponent", "module create TComponent",
                                               "server create TComponent", "module update TComponent",
                                               "server update TComponent"}));
  // Unhooks the server before the hooks object is freed at the end of the scope.
  Env.Server->OnServerMonitorCreate.Clear();
  Env.Server->OnServerMonitorUpdate.Clear();
}

// ---- Session ----

TEST_F(MainModuleTest, MethodNamesComeFromTheSessionClassesPublishedMethods) {
  TAjaxSession* session = MakeSession();
  struct Case {
    const char* Name;
    TExtProcedure Method;
    const char* Published;
  };
  // A method has a name only if the session's class publishes it. Unpublished methods and empty
  // procedures give an empty name and URI.
  const Case cases[] = {
      {"event road", TExtProcedure(session, &TZolGUISession::HandleEvent), "HandleEvent"},
      {"first page", TExtProcedure(session, &TZolGUISession::Home), "Home"},
      {"the subclass's own", TExtProcedure(session, &TAjaxSession::Download), "Download"},
      {"not published", TExtProcedure(session, &TZolGUISession::CleanCache), ""},
      {"none", TExtProcedure(), ""},
  };
  session->SetScriptPath("/app");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(session->MethodName(c.Method), c.Published);
    // The URI is the script path, a slash, then the published name.
    EXPECT_EQ(session->MethodURIProc(c.Method), *c.Published ? "/app/" + String(c.Published) : String());
  }
  // The published name is the class's: a plain desktop session does not know the subclass's.
  TZolGUISession* plain = plat::NewObjectBy<TZolGUISession>(&ManagedSession::CreateInitialized, nullptr,
                                                            String("plain"), "127.0.0.1");
  Owned.push_back(plain);
  // Lookup goes by the asking session's class, so a plain desktop session does not find the
  // subclass's Download.
  EXPECT_EQ(plain->MethodName(TExtProcedure(session, &TAjaxSession::Download)), "");
  EXPECT_EQ(plain->MethodName(TExtProcedure(plain, &TZolGUISession::HandleEvent)), "HandleEvent");
}

TEST(MainModuleSessionTimeout, HandlerDecidesInThePurgeWithTheSessionCurrent) {
  struct Case {
    const char* Name;
    bool Handler;
    int32_t Extend;
    bool AjaxInited;
    bool Kept;
  };
  // The handler is asked only for a session whose first Ajax request has come. A positive
  // extension keeps the session, while zero or a negative value lets it go.
  const Case cases[] = {
      {"no handler", false, 60000, true, false},
      {"handler keeps it", true, 60000, true, true},
      {"handler lets it go", true, 0, true, false},
      {"handler asks for less than nothing", true, -5, true, false},
      {"no Ajax request yet", true, 60000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Declared inside the loop before the server, so each case's server is destroyed before its
    // clock.
    testsupport::ScopedManualClock clock;
    ServerWithManager env;
    auto* session = static_cast<TZolGUISession*>(
        env.Sessions->zolCreateUniqueSession("127.0.0.1", TZolGUISession::StaticClass()));
    session->SetSessionAjaxInited(c.AjaxInited);
    auto* module = plat::CreateNewDataModule<TMainModuleUnderTest>(nullptr);
    // The session takes ownership of the module and frees it when it ends.
    session->SetZolMainModule(module); // the session frees it
    module->Extend = c.Extend;
    if (c.Handler)
      module->OnSessionTimeout = TZolSessionTimeoutEvent(module, &TMainModuleUnderTest::SessionTimedOut);
    session->ReleaseBusy();
    ASSERT_EQ(session->SessionTimeout(), 30000);

    // The manager's own purge runs besides the test's, so the test waits for what either did.
    clock.Clock.Advance(29000);
    env.Sessions->PurgeStaleSessions();
    EXPECT_EQ(env.Sessions->Count(), 1);

    clock.Clock.Advance(2000);
    // Passes the 30000 time-out, so the handler runs during this purge.
    env.Sessions->PurgeStaleSessions();
    // The thread is given back without a session.
    EXPECT_EQ(ZolSession(), nullptr);
    EXPECT_EQ(CurrentFCGIThread(), nullptr);
    if (!c.Kept) {
      EXPECT_TRUE(testsupport::Eventually([&] { return env.Sessions->Count() == 0; }));
      continue;
    }
    // The extension replaces the time-out for good.
    ASSERT_TRUE(testsupport::Eventually([&] { return session->SessionTimeout() == 60000; }));
    EXPECT_EQ(env.Sessions->Count(), 1);
    EXPECT_EQ(module->TimeoutCalls, 1);
    EXPECT_EQ(module->SeenSession, session);
    EXPECT_EQ(module->SeenCurrentSession, session);
    // The handler is offered an extension of zero and sets its own value.
    EXPECT_EQ(module->SeenExtendTimeOut, 0);

    // 59000 into the extended 60000 keeps the session. Another 2000 ends it, because the second
    // handler call grants no extension.
    clock.Clock.Advance(59000);
    env.Sessions->PurgeStaleSessions();
    EXPECT_EQ(env.Sessions->Count(), 1);
    clock.Clock.Advance(2000);
    env.Sessions->PurgeStaleSessions();
    EXPECT_TRUE(testsupport::Eventually([&] { return env.Sessions->Count() == 0; }));
  }
}

} // namespace
