#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"
#include "platform/sys/Threads.h"
#include "platform/vcl/ActnList.h"
#include "support/ResourceTextSupport.h"

namespace controltest {

bool TTestZolSession::ExecuteAction(plat::TBasicAction* Action) {
  // A null action is recorded with an empty name.
  AppCalls.push_back("execute " + (Action ? Action->Name() : String()));
  // The test decides through AppHandles whether the action counts as handled.
  return AppHandles;
}

void TTestZolSession::RelocateObject(zol::TExtObject* A, zol::TExtObject* B) {
  // Either object may be null; its name is then left empty in the record.
  Relocations.push_back("relocate " + (A ? A->JSName() : String()) + " before " +
                        (B ? B->JSName() : String()));
}

bool TTestZolSession::UpdateAction(plat::TBasicAction* Action) {
  AppCalls.push_back("update " + (Action ? Action->Name() : String()));
  return AppHandles;
}

PLAT_IMPLEMENT_CLASS(TTestZolSession, zoltest::TTestSession)
PLAT_IMPLEMENT_CLASS(TTestApplication, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TControlTestForm, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TTestZolControl, zol::TZolControl)
PLAT_IMPLEMENT_CLASS(TTestBareControl, zol::TZolControl)
PLAT_IMPLEMENT_CLASS(TTestContainer, zol::TZolContainer)
PLAT_IMPLEMENT_CLASS(TTestSheet, TTestContainer)
PLAT_IMPLEMENT_CLASS(TControlTestWebForm, TTestContainer)
PLAT_IMPLEMENT_CLASS(TTestFrame, plat::TScrollingWinControl)

std::vector<String>& Log() {
  // One vector for the whole test binary; SetUp clears it before each test.
  static std::vector<String> log;
  return log;
}

int& Alive() {
  static int alive = 0;
  return alive;
}

void TTestZolSession::AfterCreateJS(const String& ObjectName, const String& JS) {
  // The creation marker limits the search, so only the end mark that follows this object's
  // creation is used.
  const size_t created = Response.find("/*" + ObjectName + "*/");
  if (created == String::npos)
    return;
  const size_t mark = Response.find(zol::GetEocMark(ObjectName), created);
  if (mark != String::npos)
    Response.insert(mark, JS);
}

void TControlTestForm::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Drops the pointer when the web form is freed, so GetWebForm gives null after that.
  if (Operation == plat::opRemove && AComponent == WebForm)
    WebForm = nullptr;
}

void TTestFrame::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Same for the frame's panel, which GetFramePanel hands out.
  if (Operation == plat::opRemove && AComponent == Panel)
    Panel = nullptr;
}

// Counted before anything else, as a failed construction ends through Destroy too.
void TTestZolControl::Create(plat::TComponent* AOwner) {
  ++Alive();
  inherited::Create(AOwner);
}

void TTestZolControl::ConfigJSClasses() {
  // Gives the "new Ext.Component" that the creation statements in the tests expect.
  GetJSObjects()->SetDefaultJSClassName("Ext.Component");
}

void TTestZolControl::Destroy() {
  // Pairs with the rise in Create; TearDown expects the count back at zero.
  --Alive();
  inherited::Destroy();
}

void TTestContainer::Create(plat::TComponent* AOwner) {
  ++Alive();
  inherited::Create(AOwner);
}

void TTestContainer::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.container.Container");
}

plat::TClass TTestContainer::JSControlBaseClass() {
  return zol::TExtContainer::StaticClass();
}

void TTestContainer::InternalInsertControl(plat::TControl* AChild) {
  // Records the insert and does nothing more; the tests compare this log line for line.
  Log().push_back(Name() + " inserts " + AChild->Name());
}

void TTestContainer::InternalRemoveControl(plat::TControl* AChild, bool Moving) {
  // A control that changes containers is logged with " moving"; one that leaves for no parent is
  // logged without it.
  Log().push_back(Name() + " removes " + AChild->Name() + (Moving ? " moving" : ""));
}

void TTestContainer::Destroy() {
  --Alive();
  inherited::Destroy();
}

bool TTestSheet::GetSpecialId(String& Id1, String& Id2) {
  Id1 = SheetId1;
  Id2 = SheetId2;
  // Always offers both ids, even when they are empty.
  return true;
}

void ControlTest::SetUp() {
  BridgeTest::SetUp();
  // Names the id after the test thread's as the main thread, so the test thread runs in web mode;
  // the scope sits in an optional so TearDown can end it.
  FWebMode.emplace(false, plat::GetCurrentThreadId() + 1);
  Log().clear();
  Alive() = 0;
  Root = plat::NewComponent<TTestApplication>(nullptr);
  Form = NewForm("MainForm");
  WebForm = static_cast<TControlTestWebForm*>(Form->WebForm);
  // Drops the form's creation output and its insert lines, so each test starts with an empty
  // response and an empty Log.
  Take("the form");
  Log().clear();
}

void ControlTest::TearDown() {
  // Freeing Root frees every form and every control it owns while still in web mode, and only then
  // are the count and the scope checked.
  plat::FreeAndNil(Root);
  EXPECT_EQ(Alive(), 0);
  FWebMode.reset();
  BridgeTest::TearDown();
}

zoltest::TTestSession* ControlTest::NewSession() {
  // A session of the test's own class, so ZolSession() can reach its settings.
  return zol::NewExt<TTestZolSession>(&zol::TIdExtSession::CreateInitialized, nullptr, "S1", "127.0.0.1");
}

String ControlTest::Take(const String& Label) {
  // Trimmed, so tests can compare against expected text with no surrounding whitespace.
  return plat::Trim(TakeResponse(Label));
}

TControlTestForm* ControlTest::NewForm(const String& Name) {
  auto* form = plat::NewComponent<TControlTestForm>(Root);
  form->SetName(Name);
  // The web form is owned by the form, and the form is owned by Root, so freeing Root ends both.
  auto* webForm = plat::NewComponent<TControlTestWebForm>(form);
  webForm->SetName("WebForm");
  form->WebForm = webForm;
  return form;
}

PLAT_IMPLEMENT_CLASS(TTestImageList, zol::TZolComponent)

String TTestImageList::GetImageDefaultUrl(int32_t Index) {
  // Records the request in order and answers with a file URL built from the index.
  Asked.push_back("url " + plat::IntToStr(Index));
  return "img/" + plat::IntToStr(Index) + ".png";
}

String TTestImageList::GetImageIconCls(int32_t Index) {
  Asked.push_back("cls " + plat::IntToStr(Index));
  // The first pair with this index wins; an index with no pair gives an empty class.
  for (const auto& [index, cls] : IconClasses)
    if (index == Index)
      return cls;
  return String();
}

PLAT_IMPLEMENT_CLASS(TTestImagesContainer, TTestContainer)

String ResourceText(plat::TComponent* Root) {
  return testsupport::ComponentResourceText(Root);
}

void ReadResource(plat::TComponent* Root, const String& Text) {
  plat::TAutoFree<plat::TStringStream> text(plat::NewObject<plat::TStringStream>(Text));
  plat::TAutoFree<plat::TStringStream> binary(plat::NewObject<plat::TStringStream>(String()));
  plat::ObjectTextToBinary(text.get(), binary.get());
  // Rewinds the stream so that reading starts at the first byte the conversion wrote.
  binary->SetPosition(0);
  plat::ReadComponent(binary.get(), Root);
}

} // namespace controltest
