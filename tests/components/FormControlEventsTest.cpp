// The field events of input fields: listeners switched by their handlers, without doubles and
// kept when persistent; key parameters read before the handlers; the handlers fired through the
// session's event road; which events a field takes; the edited-state cycle.
#include "FormControlTestSupport.h"

#include <gmock/gmock.h>

#include <functional>

namespace controltest {

using ::testing::HasSubstr;
using ::testing::Not;
using Lines = std::vector<String>;

namespace {

// Counts occurrences of Part in Text, overlapping ones included, because each search resumes one
// character past the last match: "aaa" holds "aa" twice.
size_t count(const String& Text, const String& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != String::npos; at = Text.find(Part, at + 1))
    ++n;
  return n;
}

// Adds Send to the form-control fixture so that each event test can post a browser request for a
// field.
class FormControlEventsTest : public FormControlTest {
protected:
  // The browser's event request for the main object of C, through the session's event road.
  void Send(zol::TZolControl* C, const String& Event, const String& Extra = String()) {
    // The request is addressed by GetThisJSName, the field's main browser object, so a handler
    // bound to that object is the one that answers.
    PostEvent(C->GetThisJSName(), Event, Extra);
  }
};

// Switches one field event's handler on or off.
struct TSwitch {
  // The browser event name that the listener text in the answer is searched for.
  const char* Event;
  // Assigns the field's handler for that event when the flag is true, and an empty event when it
  // is false.
  std::function<void(TFieldUnderTest*, bool)> Set;
};

// The six handler switches that the listener tests loop over. Their order here differs from the
// order the load step writes listeners in, so the render test checks an order that does not come
// from the assignments.
const TSwitch kSwitches[] = {
    {"keydown",
     [](TFieldUnderTest* f, bool on) {
       // Key handlers are built from the method pointer directly, while the notify handlers below
       // go through f->On.
       f->SetOnKeyDown(on ? plat::TKeyEvent(f, &TFieldUnderTest::KeyDown) : plat::TKeyEvent());
     }},
    {"keyup",
     [](TFieldUnderTest* f, bool on) {
       f->SetOnKeyUp(on ? plat::TKeyEvent(f, &TFieldUnderTest::KeyUp) : plat::TKeyEvent());
     }},
    {"keypress",
     [](TFieldUnderTest* f, bool on) {
       f->SetOnKeyPress(on ? plat::TKeyPressEvent(f, &TFieldUnderTest::KeyPressed) : plat::TKeyPressEvent());
     }},
    {"focus", [](TFieldUnderTest* f,
                 bool on) { f->SetOnEnter(on ? f->On(&TFieldUnderTest::Entered) : plat::TNotifyEvent()); }},
    {"blur", [](TFieldUnderTest* f,
                bool on) { f->SetOnExit(on ? f->On(&TFieldUnderTest::Left) : plat::TNotifyEvent()); }},
    {"change", [](TFieldUnderTest* f,
                  bool on) { f->SetOnChange(on ? f->On(&TFieldUnderTest::Changed) : plat::TNotifyEvent()); }},
};

} // namespace

// ---- listeners

TEST_F(FormControlEventsTest, AHandlerSetTwiceAfterTheRenderAddsOneListenerAndClearingRemovesIt) {
  for (const TSwitch& s : kSwitches) {
    SCOPED_TRACE(s.Event);
    // Each event gets its own freshly rendered field, named "F" plus the event, so one event's
    // listener text cannot mix with another's.
    TFieldUnderTest* f = Rendered(String("F") + s.Event);
    const String on = String(".on(\"") + s.Event + "\"";
    s.Set(f, true);
    // The second assignment of the same handler must add nothing, which the count of one below
    // checks.
    s.Set(f, true);
    const String added = Take("added");
    EXPECT_EQ(count(added, on), 1u) << added;
    s.Set(f, false);
    const String removed = Take("removed");
    EXPECT_THAT(removed, HasSubstr(String(".un(\"") + s.Event + "\"")) << removed;
    // Clearing an already empty handler must send no second removal.
    s.Set(f, false);
    EXPECT_EQ(Take("removed again"), "");
  }
}

TEST_F(FormControlEventsTest, ListenersCarryTheParametersTheHandlersRead) {
  const struct {
    const char* Event;
    const char* Params;
  } cases[] = {
      {"keydown", "\"this=\"+P0.nm+\"&key=\"+_gkc_(P0, P1)+\"&ss=\"+_pss_(P0, P1)+\""},
      {"keyup", "\"this=\"+P0.nm+\"&key=\"+_gkc_(P0, P1)+\"&ss=\"+_pss_(P0, P1)+\""},
      {"keypress", "\"this=\"+P0.nm+\"&char=\"+_gkp_(P0, P1)+\""},
      {"change", "\"This=\"+P0.nm+\"&newValue=\"+_xl_(P1)+\"&oldValue=\"+_xl_(P2)+\""},
      {"focus", "\"this=\"+P0.nm+\""},
      {"blur", "\"this=\"+P0.nm+\""},
  };
  TFieldUnderTest* f = Rendered();
  for (const TSwitch& s : kSwitches)
    s.Set(f, true);
  const String text = Take("all");
  for (const auto& k : cases) {
    // the request the listener sends, up to the event's name
    const size_t end = text.find(String(",\"") + k.Event + "\");");
    ASSERT_NE(end, String::npos) << k.Event;
    const size_t start = text.rfind("Ext.xR(", end);
    ASSERT_NE(start, String::npos) << k.Event;
    // find returning 0 means the request starts with the expected parameter list, followed
    // directly by the _gv_( call.
    EXPECT_EQ(text.substr(start, end - start).find(String("Ext.xR(") + k.Params + "\"+_gv_("), 0u)
        << k.Event << " in " << text.substr(start, end - start);
  }
}

// Handlers assigned before the render send nothing on their own. RenderFirst writes their
// listeners in its load step, and the input-click handler adds a listener on inputEl.
TEST_F(FormControlEventsTest, HandlersAssignedBeforeTheRenderAddTheirListenersAtLoad) {
  TFieldUnderTest* f = NewField();
  Log().clear();
  for (const TSwitch& s : kSwitches)
    s.Set(f, true);
  f->SetOnInputClick(f->On(&TFieldUnderTest::InputClicked));
  RenderFirst(f);
  const String text = Take("render");
  for (const char* e :
       {"\"focus\"", "\"blur\"", "\"change\"", "\"keypress\"", "\"keydown\"", "\"keyup\"", "inputEl"})
    EXPECT_THAT(text, HasSubstr(e)) << e;
  // in the order of the load step
  EXPECT_LT(text.find("\"focus\""), text.find("\"blur\""));
  EXPECT_LT(text.find("\"blur\""), text.find("\"change\""));
  EXPECT_LT(text.find("\"change\""), text.find("\"keypress\""));
  EXPECT_LT(text.find("\"keypress\""), text.find("\"keydown\""));
  EXPECT_LT(text.find("\"keydown\""), text.find("\"keyup\""));
}

// Only the events marked persistent are listened to from the load. Keyup, keypress and blur have
// neither a handler nor the mark, so they stay absent.
TEST_F(FormControlEventsTest, PersistentEventsAreListenedToFromTheLoadAndKeptWhenTheirHandlerGoes) {
  using E = zol::TZolFormControl::TZolPersistentEvent;
  TFieldUnderTest* f = NewField();
  f->SetPersistentEvents({E::evKeyDown, E::evEnter, E::evChanged, E::evEdited});
  RenderFirst(f);
  const String text = Take("render");
  for (const char* e : {"\"keydown\"", "\"focus\"", "\"change\"", "\"edited\""})
    EXPECT_THAT(text, HasSubstr(e)) << e;
  for (const char* e : {"\"keyup\"", "\"keypress\"", "\"blur\""})
    EXPECT_THAT(text, Not(HasSubstr(e))) << e;
  // a persistent listener is neither doubled nor removed
  f->SetOnKeyDown(plat::TKeyEvent(f, &TFieldUnderTest::KeyDown));
  f->SetOnEnter(f->On(&TFieldUnderTest::Entered));
  // A persistent listener already exists, so assigning its handler sends nothing.
  EXPECT_EQ(Take("assigned"), "");
  f->SetOnKeyDown(plat::TKeyEvent());
  f->SetOnEnter(plat::TNotifyEvent());
  EXPECT_EQ(Take("cleared"), "");
  // the change listener is not kept, even when marked persistent
  f->SetOnChange(f->On(&TFieldUnderTest::Changed));
  // Change was not marked persistent here, but its listener already came from the load, so
  // assigning sends nothing; clearing then removes it.
  EXPECT_EQ(Take("change assigned"), "");
  f->SetOnChange(plat::TNotifyEvent());
  EXPECT_THAT(Take("change cleared"), HasSubstr(".un(\"change\""));
}

// ---- the handlers through the event road

TEST_F(FormControlEventsTest, KeyEventsFireWithTheParsedParameters) {
  // In these cases the ss bits read as 1 shift, 2 alt and 4 ctrl, so 6 gives ctrl alt. Non-numbers
  // and out-of-range keys give 0, and hex ss is not parsed. For keyup 70000 gives 4464, which is
  // 70000 - 65536, a 16-bit wrap. The percent-decoded UTF-8 pair gives code point 233, and %25
  // gives 37.
  const struct {
    const char* Event;
    const char* Query;
    const char* Expected;
  } cases[] = {
      {"keypress", "char=a", "keypress 97"},
      // The character as posted (percent-encoded), whole: not its first byte.
      {"keypress", "char=%C3%A9", "keypress 233"},
      {"keypress", "char=%25", "keypress 37"},
      {"keypress", "char=", "keypress 0"},
      {"keypress", "", "keypress 0"},
      {"keydown", "key=65&ss=1", "keydown 65 shift"},
      {"keydown", "key=13&ss=6", "keydown 13 ctrl alt"},
      {"keydown", "key=x1&ss=zz", "keydown 0"},
      {"keydown", "key=99999999999&ss=1", "keydown 0 shift"},
      {"keydown", "key=-&ss=0x4", "keydown 0"},
      {"keyup", "key=70000&ss=2", "keyup 4464 alt"},
      {"keyup", "", "keyup 0"},
  };
  TFieldUnderTest* f = Rendered();
  for (const TSwitch& s : kSwitches)
    s.Set(f, true);
  Take("listeners");
  for (const auto& k : cases) {
    SCOPED_TRACE(String(k.Event) + " " + k.Query);
    Log().clear();
    Send(f, k.Event, k.Query);
    EXPECT_EQ(Log(), Lines{k.Expected});
    EXPECT_EQ(Take("answer"), "") << "a changed key is not sent back";
  }
  EXPECT_EQ(f->LastKey(), 0);
}

// Edited is marked persistent and the input-click handler is set before the render, so both
// listeners exist when the requests arrive.
TEST_F(FormControlEventsTest, FocusBlurChangeEditedAndInputClickFireTheirEvents) {
  using E = zol::TZolFormControl::TZolPersistentEvent;
  TFieldUnderTest* f = NewField();
  f->SetPersistentEvents({E::evEdited});
  f->SetOnInputClick(f->On(&TFieldUnderTest::InputClicked));
  RenderFirst(f);
  for (const TSwitch& s : kSwitches)
    s.Set(f, true);
  f->SetOnEdited(f->On(&TFieldUnderTest::Edited));
  Take("listeners");
  Log().clear();
  const struct {
    const char* Event;
    const char* Expected;
  } cases[] = {{"focus", "enter"},
               {"blur", "exit"},
               {"change", "change"},
               {"edited", "edited"},
               {"click", "input click"}};
  for (const auto& k : cases) {
    Log().clear();
    Send(f, k.Event, "This=x");
    EXPECT_EQ(Log(), Lines{k.Expected}) << k.Event;
  }
  EXPECT_EQ(Take("answers"), "");
}

// Change is taken only when the field is both visible and enabled. "data" is taken even when the
// field is hidden and disabled, and so is "LOAD" in upper case when it is hidden.
TEST_F(FormControlEventsTest, AnInvisibleOrDisabledFieldTakesOnlyDataEvents) {
  TFieldUnderTest* f = Rendered();
  f->SetOnChange(f->On(&TFieldUnderTest::Changed));
  const struct {
    bool Visible, Enabled;
    const char* Event;
    bool Taken;
  } cases[] = {
      {true, true, "change", true}, {false, true, "change", false}, {true, false, "change", false},
      {false, false, "data", true}, {false, true, "LOAD", true},
  };
  for (const auto& k : cases) {
    f->SetVisible(k.Visible);
    f->SetEnabled(k.Enabled);
    EXPECT_EQ(f->CanHandleEvent(k.Event), k.Taken) << k.Event << k.Visible << k.Enabled;
  }
  f->SetVisible(false);
  Take("hidden");
  Log().clear();
  // A hidden field drops the posted change before its handler runs, so the log stays empty until
  // it is visible again.
  Send(f, "change", "");
  EXPECT_EQ(Log(), Lines{});
  f->SetVisible(true);
  Send(f, "change", "");
  EXPECT_EQ(Log(), Lines{"change"});
}

// ---- edited state

TEST_F(FormControlEventsTest, TheEditedMarkIsClearedInTheBrowserAtTheSecondNotifyPass) {
  // The edited state goes 0, then 1 on the edited event, then 2 at the first render request, then
  // 0 at the second. Only that second pass sends _rfes_ exactly once; a third pass sends nothing.
  TFieldUnderTest* f = Rendered();
  f->SetOnEdited(f->On(&TFieldUnderTest::Edited));
  Take("set");
  EXPECT_EQ(f->EditedState(), 0);
  f->H_JSOnEdited(f->GetJSControl(), "edited", nullptr);
  EXPECT_EQ(f->EditedState(), 1);
  EXPECT_EQ(Log(), Lines{"edited"});
  RenderRequest(f);
  EXPECT_EQ(f->EditedState(), 2);
  EXPECT_THAT(Take("first pass"), Not(HasSubstr("_rfes_")));
  RenderRequest(f);
  EXPECT_EQ(f->EditedState(), 0);
  EXPECT_EQ(count(Named("second pass", f), "_rfes_(#);"), 1u);
  RenderRequest(f);
  EXPECT_THAT(Take("third pass"), Not(HasSubstr("_rfes_")));
}

} // namespace controltest
