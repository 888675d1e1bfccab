// The click listeners of the buttons and what a click from the browser does: the handler, the
// modal result that closes the showing form, and the buttons a click must not run.
#include "controls/ButtonTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>


namespace {

using namespace buttontest;
using namespace webformtest;
using zol::String;

// One case per button kind and settings, with the single listener event the first render must
// hold; a null Expected means none of the checked events may appear.
struct TListenerCase {
  const char* Label;
  bool Mobile;
  bool OnClick;
  int ModalResult;
  const char* Expected; // the listener's event, or null for none
};

TEST_F(ButtonTest, TheFirstRenderListensForClicksOnlyWithAHandlerOrAModalResult) {
  const TListenerCase cases[] = {
      {"desktop with OnClick", false, true, 0, "click"},
      {"desktop with modal result", false, false, 1, "click"},
      {"desktop with both", false, true, 2, "click"},
      {"desktop with neither", false, false, 0, nullptr},
      {"mobile with OnClick", true, true, 0, "tap"},
      {"mobile with modal result", true, false, 1, "tap"},
      {"mobile like the hosted button", true, false, 0, nullptr},
  };
  for (const TListenerCase& c : cases) {
    SCOPED_TRACE(c.Label);
    THook hook;
    // Setup runs while OpenWith makes the form, so the handler and modal result are already set
    // when the first page is rendered.
    auto setup = [&](zol::TZolCustomButton* B) {
      if (c.OnClick)
        B->SetOnClick(hook.Event());
      B->SetModalResult(c.ModalResult);
    };
    // The cast gives both arms of the conditional one pointer type, since TZolmBitBtn* and
    // TZolButton* differ.
    zol::TZolCustomButton* button = c.Mobile ? static_cast<zol::TZolCustomButton*>(OpenWith<zol::TZolmBitBtn>(true, setup))
                                             : OpenWith<zol::TZolButton>(false, setup);
    const String name = JSName(button);
    // "dblclick" is counted too, so a case also fails if a listener for an event it does not
    // expect turns up.
    for (const char* event : {"click", "tap", "dblclick"}) {
      const String listener = name + ".on(\"" + event + "\"";
      // Counts every occurrence of the listener prefix, resuming one character past each match, so
      // a listener written twice counts 2 and fails the expected 1.
      const size_t count = [&] {
        size_t n = 0;
        for (size_t at = FirstPage.find(listener); at != String::npos; at = FirstPage.find(listener, at + 1))
          ++n;
        return n;
      }();
      // For "mobile with OnClick" this expects 1 for "tap" and 0 for both "click" and "dblclick".
      EXPECT_EQ(count, c.Expected && String(c.Expected) == event ? 1u : 0u) << event << " in " << FirstPage;
    }
  }
}

TEST_F(ButtonTest, ClearingOnClickRemovesTheListenerOnlyWithoutModalResult) {
  // With result 0, clearing OnClick leaves nothing to listen for, so the answer must name the
  // button and "click"; with result 1 the listener stays and no such statement may be sent.
  for (int result : {0, 1}) {
    SCOPED_TRACE(result);
    THook hook;
    auto* button = OpenWith<zol::TZolButton>(false, [&](zol::TZolButton* B) {
      B->SetOnClick(hook.Event());
      B->SetModalResult(result);
    });
    // A default-constructed TNotifyEvent clears the handler; InRequest returns what that request
    // sends to the browser.
    const String answer = InRequest([&] { button->SetOnClick(plat::TNotifyEvent()); });
    const String name = JSName(button);
    EXPECT_EQ(Has(answer, "\"click\"") && Has(answer, name), result == 0) << answer;
    EXPECT_EQ(NodeErrors("cleared", answer), "");
  }
}

// A second form, shown, that holds a button; made in a request as an application does.
class ButtonOnShownFormTest : public ButtonTest {
protected:
  // The main form is opened first so that Session exists before MakeShown creates a form in it.
  void SetUp() override {
    ButtonTest::SetUp();
    OpenWith<zol::TZolButton>(false);
    ASSERT_NE(Session, nullptr);
  }
  // Makes the form with its button set up by Setup, and shows it. Closing hides it, and notes
  // the modal result it closed with.
  void MakeShown(const std::function<void(zol::TZolButton*)>& Setup) {
    // Reset so that a close from an earlier case is not taken for this one.
    ClosedWith = -1;
    // caHide hides the form on close instead of freeing it, so OtherShowing can still find it and
    // report it hidden.
    TTestWebForm::NextOnClose = [this](TTestWebForm* F, plat::TCloseAction& Action) {
      ClosedWith = F->ModalResult();
      Action = plat::caHide;
    };
    // Setup is captured by reference; this is sound because the request below runs before
    // MakeShown returns.
    TTestWebForm::NextOnCreate = [&](TTestWebForm* F) {
      Button = plat::NewComponent<zol::TZolButton>(F);
      Button->SetName("Ok");
      Button->SetParent(F);
      if (Setup)
        Setup(Button);
    };
    InRequest([&] {
      Other = static_cast<TTestOtherForm*>(
          zol::TZolBaseForm::CreateWebInstance(TTestOtherForm::StaticClass(), Session->ZolGUIApplication()));
      // OtherRef is kept beside Other because a handler may free the form, and OtherShowing reads
      // only the reference.
      OtherRef = Other;
      Other->Show();
    });
    ASSERT_NE(Other, nullptr);
    ASSERT_TRUE(OtherShowing());
  }
  // Closing may free the form.
  bool OtherShowing() const {
    TTestOtherForm* form = OtherRef.Get();
    // A null form or a form without a web form counts as not showing.
    return form && form->WebForm() && form->WebForm()->Showing();
  }
  plat::TComponentRef<TTestOtherForm> OtherRef;
  TTestOtherForm* Other = nullptr;
  zol::TZolButton* Button = nullptr;
  THook Hook;
  // Incremented by the handler each time a click runs it.
  int Clicks = 0;
  // The modal result of the form's close; -1 while it did not close.
  int ClosedWith = -1;
};

struct TClickCase {
  const char* Label;
  bool Enabled, Visible;
  int ModalResult;
  int ExpectClicks;
  int ExpectResult; // of the form's close; -1: it did not close
};

TEST_F(ButtonOnShownFormTest, AClickRunsTheHandlerAndPassesTheModalResultOnlyToAnEnabledVisibleButton) {
  const TClickCase cases[] = {
      {"handler only", true, true, 0, 1, -1},
      {"modal result closes the form", true, true, 1, 1, 1},
      {"other modal result", true, true, 7, 1, 7},
      {"disabled: nothing", false, true, 1, 0, -1},
      {"hidden: nothing", true, false, 1, 0, -1},
  };
  // Each case builds a fresh shown form, and resets Clicks, so cases do not share state.
  for (const TClickCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Clicks = 0;
    Hook.Work = [&](plat::TObject*) { ++Clicks; };
    MakeShown([&](zol::TZolButton* B) {
      B->SetOnClick(Hook.Event());
      B->SetModalResult(c.ModalResult);
      B->SetEnabled(c.Enabled);
      B->SetVisible(c.Visible);
    });
    const String answer = Click(Button);
    EXPECT_EQ(Clicks, c.ExpectClicks);
    EXPECT_EQ(ClosedWith, c.ExpectResult);
    // The form must still show exactly when it did not close; "modal result closes the form"
    // expects ClosedWith 1 and the form hidden.
    EXPECT_EQ(OtherShowing(), c.ExpectResult == -1);
    EXPECT_EQ(NodeErrors(c.Label, answer), "");
  }
}

TEST_F(ButtonOnShownFormTest, AModalResultWithoutHandlerClosesTheForm) {
  MakeShown([](zol::TZolButton* B) { B->SetModalResult(2); });
  Click(Button);
  EXPECT_EQ(ClosedWith, 2);
  EXPECT_FALSE(OtherShowing());
}

TEST_F(ButtonOnShownFormTest, AModalResultSetAfterTheFirstRenderIsClickable) {
  // Nothing is set before the first render, so no listener exists then; setting the modal result
  // in a later request must add one for the click to arrive.
  MakeShown(nullptr);
  InRequest([&] { Button->SetModalResult(3); });
  Click(Button);
  EXPECT_EQ(ClosedWith, 3);
  EXPECT_FALSE(OtherShowing());
}

TEST_F(ButtonOnShownFormTest, AHandlerThatRaisesStillPassesTheModalResult) {
  // The handler throws, and the close with modal result 1 is still expected.
  Hook.Work = [](plat::TObject*) { throw plat::Exception("refused"); };
  MakeShown([&](zol::TZolButton* B) {
    B->SetOnClick(Hook.Event());
    B->SetModalResult(1);
  });
  Click(Button);
  EXPECT_EQ(ClosedWith, 1);
}

TEST_F(ButtonOnShownFormTest, AHandlerThatFreesItsFormEndsTheClickWithoutTouchingIt) {
  // FreeAndNil also sets Other to null, which the test checks after the click.
  Hook.Work = [&](plat::TObject*) { plat::FreeAndNil(Other); };
  MakeShown([&](zol::TZolButton* B) {
    B->SetOnClick(Hook.Event());
    B->SetModalResult(1);
  });
  // The pointer is copied before the click so Listed can check that the session no longer holds
  // the freed form.
  TTestOtherForm* form = Other;
  const String answer = Click(Button);
  EXPECT_EQ(Other, nullptr);
  EXPECT_EQ(ClosedWith, -1);
  EXPECT_FALSE(Listed(Session, form));
  EXPECT_EQ(NodeErrors("freed", answer), "");
  // The session goes on.
  InRequest([] {});
}

} // namespace
