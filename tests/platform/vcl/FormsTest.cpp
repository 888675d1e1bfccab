/*
 * Tests forms built from registered resources. It covers creation and destruction events in the
 * order the OldCreateOrder flag selects, inherited resources read level by level for a derived
 * class, closing through the close query and the chosen action, and the order in which a form
 * writes its children. Resource text is converted to binary and registered by class name before
 * any form is created. The test form's handlers append to a shared trace, so each test can compare
 * the sequence of events.
 */
#include "platform/vcl/Forms.h"
#include "platform/rtl/Stream.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Resources.h"

#include "platform/streaming/test_classes.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Shared by every form in the suite; tests clear it just before the step whose events they
// compare.
std::vector<std::string> gTrace;

class TFirstForm : public TForm {
  PLAT_CLASS(TFirstForm, TForm)
public:
  void HandleCreate(TObject*) { gTrace.push_back("OnCreate:" + Caption()); }
  void HandleDestroy(TObject*) { gTrace.push_back("OnDestroy"); }
  // Records the call, then replaces the proposed action with whatever the test put in NextAction.
  void HandleClose(TObject*, TCloseAction& Action) {
    gTrace.push_back("OnClose");
    Action = NextAction;
  }
  // Adds no trace entry, so a refused close leaves no OnClose in the trace.
  void HandleCloseQuery(TObject*, bool& CanClose) { CanClose = MayClose; }
  void HandleHide(TObject*) { gTrace.push_back("OnHide"); }
  void AfterConstruction() override {
    gTrace.push_back("AfterConstruction");
    inherited::AfterConstruction();
  }
  // Filled by name from the child object called Panel when the resource is read, because the field
  // is published.
  TWinControl* Panel = nullptr;
  TCloseAction NextAction = caHide;
  bool MayClose = true;

protected:
  void Destroy() override {
    gTrace.push_back("Destroy");
    inherited::Destroy();
  }
};

class TSecondForm : public TFirstForm {
  PLAT_CLASS(TSecondForm, TFirstForm)
};

class TUnlistedFrame : public TFrame {
  PLAT_CLASS(TUnlistedFrame, TFrame)
};

class TFormPanel : public TWinControl {
  PLAT_CLASS(TFormPanel, TWinControl)
};

} // namespace

// Publishing the handlers lets resource lines such as OnCreate = HandleCreate bind events by
// method name.
PLAT_IMPLEMENT_PUBLISHED(TFirstForm, TForm) {
  P.Method("HandleCreate", &TFirstForm::HandleCreate);
  P.Method("HandleDestroy", &TFirstForm::HandleDestroy);
  P.Method("HandleClose", &TFirstForm::HandleClose);
  P.Method("HandleCloseQuery", &TFirstForm::HandleCloseQuery);
  P.Method("HandleHide", &TFirstForm::HandleHide);
  P.Field("Panel", &TFirstForm::Panel);
}
PLAT_IMPLEMENT_CLASS(TSecondForm, TFirstForm)
PLAT_IMPLEMENT_CLASS(TUnlistedFrame, TFrame)
PLAT_IMPLEMENT_PUBLISHED(TFormPanel, TWinControl) {
  P.Property("Align", &TFormPanel::Align, &TFormPanel::SetAlign).Default(alNone);
}

namespace {

// Converts resource text to its binary form and registers it under Name; the tests register
// TFIRSTFORM repeatedly and expect the latest text to be used.
void useResource(const char* Name, const std::string& Text) {
  // A deque, because growing it never moves the buffers already registered.
  static std::deque<std::vector<uint8_t>> store; // resources must outlive their readers
  TAutoFree<TStringStream> in(NewObject<TStringStream>(Text));
  TAutoFree<TMemoryStream> out(NewObject<TMemoryStream>());
  ObjectTextToBinary(in.get(), out.get());
  store.emplace_back(out->Memory(), out->Memory() + out->Size());
  RegisterResource(Name, store.back().data(), store.back().size());
}

std::string firstFormText(bool OldCreateOrder) {
  return std::string("object FirstForm: TFirstForm\n"
                     "  Left = 0\n"
                     "  Top = 0\n"
                     "  Width = 400\n"
                     "  Height = 300\n"
                     "  Caption = 'first'\n"
                     "  OldCreateOrder = ") +
         (OldCreateOrder ? "True" : "False") +
         "\n"
         "  OnClose = HandleClose\n"
         "  OnCloseQuery = HandleCloseQuery\n"
         "  OnCreate = HandleCreate\n"
         "  OnDestroy = HandleDestroy\n"
         "  OnHide = HandleHide\n"
         "  TextHeight = 13\n"
         "  object Panel: TFormPanel\n"
         "    Left = 0\n"
         "    Top = 0\n"
         "    Width = 10\n"
         "    Height = 10\n"
         "    Align = alClient\n"
         "  end\n"
         "end\n";
}

class Forms : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    RegisterFormsClasses();
    RegisterClasses({TFormPanel::StaticClass()});
    // Only the Caption is set at this level; the size, events and Panel come from the base class's
    // TFIRSTFORM resource.
    useResource("TSECONDFORM", "inherited SecondForm: TSecondForm\n  Caption = 'second'\nend\n");
  }
  void SetUp() override {
    // Re-registered before every test so each starts with OldCreateOrder False, whatever text the
    // previous test left.
    useResource("TFIRSTFORM", firstFormText(false));
    gTrace.clear();
  }
};

} // namespace

TEST_F(Forms, CreateAndDestroyEventsRunInThePlatformsOrder) {
  struct Case {
    bool OldCreateOrder;
    std::vector<std::string> Trace;
  };
  // With OldCreateOrder False, OnCreate follows AfterConstruction and OnDestroy precedes Destroy;
  // True moves OnCreate into construction and OnDestroy after Destroy.
  const Case cases[] = {
      {false, {"AfterConstruction", "OnCreate:first", "OnDestroy", "Destroy"}},
      {true, {"OnCreate:first", "AfterConstruction", "Destroy", "OnDestroy"}},
  };
  for (const Case& c : cases) {
    useResource("TFIRSTFORM", firstFormText(c.OldCreateOrder));
    gTrace.clear();
    TFirstForm* form = NewComponent<TFirstForm>(nullptr);
    EXPECT_EQ(form->TextHeight(), 13);
    form->Free();
    EXPECT_EQ(gTrace, c.Trace) << c.OldCreateOrder;
  }
}

TEST_F(Forms, EachClassLevelReadsItsOwnResource) {
  TAutoFree<TSecondForm> form(NewComponent<TSecondForm>(nullptr));
  EXPECT_EQ(form->Name(), "SecondForm");
  EXPECT_EQ(form->Caption(), "second");
  ASSERT_NE(form->Panel, nullptr);
  EXPECT_EQ(form->Panel->Parent(), form.get());
  // Aligned once loading ended, over the size the first level gave.
  EXPECT_EQ(form->Panel->Width(), 400);
  EXPECT_EQ(form->Panel->Height(), 300);
  // The create event saw the whole form: the caption of the last level.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"AfterConstruction", "OnCreate:second"}));

  // TUnlistedFrame has no registered resource, so creating it fails, while a plain TFrame needs
  // none and gets a 320 by 240 size.
  EXPECT_THROW(NewComponent<TUnlistedFrame>(nullptr), EResNotFound);
  TAutoFree<TFrame> frame(NewComponent<TFrame>(nullptr));
  EXPECT_EQ(frame->Width(), 320);
  EXPECT_EQ(frame->Height(), 240);
  EXPECT_TRUE(frame->ControlStyle().Contains(csAcceptsControls));
  EXPECT_TRUE(form->ControlStyle().Contains(csAcceptsControls));
}

TEST_F(Forms, CloseFollowsTheQueryAndTheChosenAction) {
  struct Case {
    bool MayClose;
    TCloseAction Chosen;
    TCloseAction Taken;
    bool Visible;
    TWindowState State;
  };
  // Last case: a refused close query yields caNone, leaves the form shown and never calls OnClose,
  // whatever action was chosen.
  const Case cases[] = {
      {true, caHide, caHide, false, wsNormal},
      {true, caNone, caNone, true, wsNormal},
      {true, caMinimize, caMinimize, true, wsMinimized},
      {false, caHide, caNone, true, wsNormal},
  };
  for (const Case& c : cases) {
    TAutoFree<TFirstForm> form(NewComponent<TFirstForm>(nullptr));
    form->Show();
    form->MayClose = c.MayClose;
    form->NextAction = c.Chosen;
    gTrace.clear();
    EXPECT_EQ(form->Close(), c.Taken);
    EXPECT_EQ(form->Visible(), c.Visible);
    EXPECT_EQ(form->WindowState(), c.State);
    EXPECT_EQ(!gTrace.empty() && gTrace.front() == "OnClose", c.MayClose);
  }
  // caFree ends the form: its owner loses it.
  TAutoFree<TComponent> owner(NewComponent<TComponent>(nullptr));
  TFirstForm* form = NewComponent<TFirstForm>(owner.get());
  form->NextAction = caFree;
  // The test never frees this form; after caFree the owner no longer lists it.
  EXPECT_EQ(form->Close(), caFree);
  EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST_F(Forms, ResourcesWriteControlsThenComponentsWithoutParent) {
  TAutoFree<TFirstForm> form(NewComponent<TFirstForm>(nullptr));
  auto* list = NewComponent<TActionList>(form.get());
  list->SetName("Actions");
  std::string text = stest::BinaryToText(stest::WriteBinary(form.get()));
  size_t panel = text.find("  object Panel: TFormPanel\n");
  size_t actions = text.find("  object Actions: TActionList\n");
  ASSERT_NE(panel, std::string::npos) << text;
  ASSERT_NE(actions, std::string::npos) << text;
  // Panel, a control with a parent, must be written before Actions, a component without one.
  EXPECT_LT(panel, actions);
  EXPECT_NE(text.find("  TextHeight = 13\n"), std::string::npos) << text;
}
