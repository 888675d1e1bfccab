/*
 * Tests shortcut text conversion and how TAction works with TActionList and a TControl client. The
 * ActnList fixture builds an owner that owns a list, an action named Save with caption, hint, help
 * context and an OnExecute bound to Handlers::Execute, and a control named Button. Handlers
 * records calls into Log so tests can compare their order, and two of its methods free the action
 * or the clicked control from inside a click. The last test reads an action list from text through
 * the streaming helpers.
 */
#include "platform/vcl/ActnList.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Controls.h"

#include "platform/streaming/test_classes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace plat;

namespace {

// No component owns it, so TearDown frees it apart from the owner.
class Handlers : public TObject {
  PLAT_CLASS(Handlers, TObject)
public:
  virtual void Create() {}
  // The sender is the action, so a click through the Save action logs "execute:Save".
  void Execute(TObject* Sender) { Log.push_back("execute:" + ObjectAs<TComponent>(Sender)->Name()); }
  void Other(TObject*) { Log.push_back("other"); }
  void Update(TObject*) { Log.push_back("update"); }
  // When Handled stays false, the action's own OnExecute still runs after this handler.
  void ListExecute(TBasicAction*, bool& Handled) {
    Log.push_back("list");
    Handled = HandleInList;
  }
  // Frees the action from inside its own execute handler.
  void FreeAction(TObject* Sender) { static_cast<TComponent*>(Sender)->Free(); }
  // FreeAndNil also nulls Target, which the test checks.
  void FreeTarget(TObject*) { FreeAndNil(Target); }
  TComponent* Target = nullptr;
  std::vector<std::string> Log;
  bool HandleInList = false;
};
PLAT_IMPLEMENT_CLASS(Handlers, TObject)

class ActnList : public ::testing::Test {
protected:
  void SetUp() override {
    owner = NewComponent<TComponent>(nullptr);
    handlers = NewObject<Handlers>();
    list = NewComponent<TActionList>(owner);
    action = NewComponent<TAction>(owner);
    action->SetName("Save");
    action->SetActionList(list);
    action->SetCaption("&Save");
    action->SetHint("Saves");
    action->SetHelpContext(7);
    action->SetOnExecute(TNotifyEvent(handlers, &Handlers::Execute));
    control = NewComponent<TControl>(owner);
    control->SetName("Button");
  }
  void TearDown() override {
    // The owner frees the list, the action and the control with it.
    owner->Free();
    handlers->Free();
  }

  TComponent* owner = nullptr;
  Handlers* handlers = nullptr;
  TActionList* list = nullptr;
  TAction* action = nullptr;
  TControl* control = nullptr;
};

} // namespace

TEST(ShortCuts, TextNamesModifiersAndKeysAsThePlatform) {
  struct Case {
    TShortCut ShortCut;
    const char* Text;
  };
  const Case cases[] = {
      {scCtrl | 'S', "Ctrl+S"},
      {scShift | 0x70, "Shift+F1"},
      {scAlt | 0x2E, "Alt+Del"},
      {scShift | scCtrl | scAlt | 'Z', "Shift+Ctrl+Alt+Z"},
      {scCtrl | 0x7B, "Ctrl+F12"},
      {'7', "7"},
      {0x0D, "Enter"},
      {scCtrl | 0x08, "Ctrl+BkSp"},
      {0x1B, "Esc"},
      {scShift | 0x2D, "Shift+Ins"},
      {0x21, "PgUp"},
      {scNone, ""},
      {scCtrl | 0x5B, ""}, // a key without a name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.ShortCut), c.Text) << c.ShortCut;
    // Both scNone and the unnamed key give "", so an empty text is not converted back.
    if (*c.Text) {
      EXPECT_EQ(TextToShortCut(c.Text), c.ShortCut) << c.Text;
    }
  }
  // Parsing ignores case and the order of modifiers.
  EXPECT_EQ(TextToShortCut("ctrl+s"), scCtrl | 'S');
  EXPECT_EQ(TextToShortCut("Alt+Ctrl+S"), scCtrl | scAlt | 'S');
  // Each malformed text, including a repeated modifier, a key before the modifier or two key
  // characters, yields scNone.
  for (const char* bad : {"Ctrl+", "Ctrl+Ctrl+S", "Hyper+S", "S+Ctrl", "", "Ctrl+SS"})
    EXPECT_EQ(TextToShortCut(bad), scNone) << bad;
  EXPECT_EQ(ShortCut('S', {ssCtrl, ssShift}), scCtrl | scShift | 'S');
  // Key code 0x1FF is refused and gives scNone.
  EXPECT_EQ(ShortCut(0x1FF, {ssCtrl}), scNone);
}

TEST_F(ActnList, LinkedPropertiesFollowTheActionOnlyWhileLinked) {
  control->SetAction(action);
  EXPECT_EQ(control->Caption(), "&Save");
  EXPECT_EQ(control->Hint(), "Saves");
  EXPECT_EQ(control->HelpContext(), 7);
  EXPECT_EQ(control->OnClick, action->OnExecute());

  // Each row says how to change the action's value, how to give the control a value of its own,
  // and how to read both as text, so one loop can test linking for every property.
  struct Property {
    const char* Name;
    std::function<void()> SetOnAction;         // a new value on the action
    std::function<void()> SetOnControl;        // a value of the control's own
    std::function<std::string()> ControlValue; // the control's value, as text
    std::function<std::string()> ActionValue;
  };
  // Strings pass through unchanged; numbers and bools go through std::to_string, so true reads
  // "1".
  auto text = [](auto v) {
    if constexpr (std::is_same_v<decltype(v), String>)
      return v;
    else
      return std::to_string(v);
  };
  // Counts OnExecute changes, so every change assigns a handler different from the one before.
  int toggle = 0;
  // For Enabled and Visible the control's own value is the negation of the action's, so it always
  // differs from it.
  const Property properties[] = {
      {"Caption", [&] { action->SetCaption(action->Caption() + "!"); }, [&] { control->SetCaption("Mine"); },
       [&] { return text(control->Caption()); }, [&] { return text(action->Caption()); }},
      {"Enabled", [&] { action->SetEnabled(!action->Enabled()); },
       [&] { control->SetEnabled(!action->Enabled()); }, [&] { return text(control->Enabled()); },
       [&] { return text(action->Enabled()); }},
      {"Hint", [&] { action->SetHint(action->Hint() + "+"); }, [&] { control->SetHint("Own"); },
       [&] { return text(control->Hint()); }, [&] { return text(action->Hint()); }},
      {"Visible", [&] { action->SetVisible(!action->Visible()); },
       [&] { control->SetVisible(!action->Visible()); }, [&] { return text(control->Visible()); },
       [&] { return text(action->Visible()); }},
      {"HelpContext", [&] { action->SetHelpContext(action->HelpContext() + 1); },
       [&] { control->SetHelpContext(99); }, [&] { return text(control->HelpContext()); },
       [&] { return text(action->HelpContext()); }},
      {"OnExecute",
       [&] {
         // Odd counts pick Update and even ones Execute: 1 gives Update, 2 gives Execute.
         action->SetOnExecute(TNotifyEvent(handlers, ++toggle % 2 ? &Handlers::Update : &Handlers::Execute));
       },
       [&] { control->OnClick = TNotifyEvent(handlers, &Handlers::Other); },
       [&] {
         // Reads "action's" while linked, "own" for the control's Other handler and "stale" for
         // anything else; ActionValue is always "action's", so only a linked handler compares
         // equal.
         if (control->OnClick == action->OnExecute())
           return std::string("action's");
         return std::string(control->OnClick == TNotifyEvent(handlers, &Handlers::Other) ? "own" : "stale");
       },
       [] { return std::string("action's"); }},
  };
  for (const Property& p : properties) {
    SCOPED_TRACE(p.Name);
    p.SetOnAction();
    // Still linked, so the control follows the change.
    EXPECT_EQ(p.ControlValue(), p.ActionValue()); // linked: follows
    // A value of the control's own unlinks the property.
    p.SetOnControl();
    EXPECT_NE(p.ControlValue(), p.ActionValue());
    std::string own = p.ControlValue();
    p.SetOnAction();
    EXPECT_EQ(p.ControlValue(), own); // unlinked: the control's own value stays
    // After the second change the flipped bools equal the control's value again, so a further
    // change is made only where the values still differ.
    if (p.ControlValue() != p.ActionValue()) {
      p.SetOnAction();
      EXPECT_EQ(p.ControlValue(), own);
    }
  }
  // Taking the action's value again links the property again.
  control->SetCaption(action->Caption());
  action->SetCaption("Store");
  EXPECT_EQ(control->Caption(), "Store");
  // Taking an action anew takes every value of it.
  control->SetAction(nullptr);
  // Clearing the action removes the control from the action's clients.
  EXPECT_EQ(action->ClientCount(), 0);
  // Linking anew copies every value over, including the control's own hint and help context.
  control->SetAction(action);
  EXPECT_EQ(control->Hint(), action->Hint());
  EXPECT_EQ(control->HelpContext(), action->HelpContext());
}

TEST_F(ActnList, ClickExecutesTheActionThroughTheListAndClientsForgetAFreedAction) {
  control->SetAction(action);
  // No list handler yet: logs "execute:Save". At 423 the list handler runs and leaves Handled
  // false, so the action runs after it; at 425 Handled is true and only "list" is logged.
  control->Click();
  list->OnExecute = TActionEvent(handlers, &Handlers::ListExecute);
  control->Click();
  handlers->HandleInList = true;
  control->Click();
  EXPECT_EQ(handlers->Log, (std::vector<std::string>{"execute:Save", "list", "execute:Save", "list"}));
  handlers->Log.clear();
  // Cleared so later clicks no longer go through the list handler.
  list->OnExecute.Clear();

  // A handler of the control's own runs instead of the action.
  control->OnClick = TNotifyEvent(handlers, &Handlers::Other);
  control->Click();
  EXPECT_EQ(handlers->Log, std::vector<std::string>{"other"});
  handlers->Log.clear();
  // Restores the action's handler, so the control follows the action again.
  control->OnClick = action->OnExecute();

  // A disabled action does not run; OnUpdate runs first and may enable it.
  action->SetEnabled(false);
  // Execute reports false for a disabled action.
  EXPECT_FALSE(action->Execute());
  action->SetOnUpdate(TNotifyEvent(handlers, &Handlers::Update));
  // OnUpdate runs but leaves the action disabled, so Execute still reports false.
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(handlers->Log, std::vector<std::string>{"update"});
  action->SetEnabled(true);

  // An action freed by its own handler leaves the control without one.
  action->SetOnExecute(TNotifyEvent(handlers, &Handlers::FreeAction));
  EXPECT_EQ(action->ClientCount(), 1);
  // The handler frees the action during the click; the control must drop it and the list must lose
  // it.
  control->Click();
  EXPECT_EQ(control->Action(), nullptr);
  EXPECT_EQ(list->ActionCount(), 0);

  // A handler may free the control that was clicked.
  auto* freed = NewComponent<TControl>(owner);
  auto* closing = NewComponent<TAction>(owner);
  closing->SetOnExecute(TNotifyEvent(handlers, &Handlers::FreeTarget));
  freed->SetAction(closing);
  handlers->Target = freed;
  // The handler frees the clicked control itself; FreeTarget also nulls Target.
  freed->Click();
  EXPECT_EQ(handlers->Target, nullptr);
  EXPECT_EQ(closing->ClientCount(), 0);
  EXPECT_EQ(closing->ActionComponent(), nullptr);

  // A control freed leaves its action without the client.
  auto* other = NewComponent<TAction>(owner);
  control->SetAction(other);
  EXPECT_EQ(other->ClientCount(), 1);
  // Freeing the control takes it off its action's client list.
  control->Free();
  EXPECT_EQ(other->ClientCount(), 0);
}

TEST_F(ActnList, AutoCheckAndGroupsKeepOneCheckedAction) {
  auto* second = NewComponent<TAction>(owner);
  second->SetActionList(list);
  for (TAction* a : {action, second}) {
    a->SetGroupIndex(1);
    a->SetAutoCheck(true);
  }
  // With AutoCheck, Execute checks the action; a checked member of a group is not unchecked by
  // executing it again.
  EXPECT_TRUE(action->Execute());
  EXPECT_TRUE(action->Checked());
  EXPECT_TRUE(action->Execute()); // a checked member of a group stays checked
  EXPECT_TRUE(action->Checked());
  // Checking one group member unchecks the others.
  second->Execute();
  EXPECT_TRUE(second->Checked());
  EXPECT_FALSE(action->Checked());
  second->SetGroupIndex(0);
  // Outside a group, AutoCheck toggles, so the checked action is unchecked.
  second->Execute();
  EXPECT_FALSE(second->Checked());
}

TEST_F(ActnList, ActionListsReadTheirActionsFromResources) {
  // The classes must be registered so the reader can create them by name.
  RegisterActnListClasses();
  RegisterClass(TComponent::StaticClass());
  const std::string text = "object Root: TComponent\n"
                           "  object Actions: TActionList\n"
                           "    object Open: TAction\n"
                           "      Category = 'File'\n"
                           "      Caption = '&Open'\n"
                           "      ImageIndex = 3\n"
                           "      ShortCut = 16463\n"
                           "    end\n"
                           "    object Close: TAction\n"
                           "      Enabled = False\n"
                           "    end\n"
                           "  end\n"
                           "end\n";
  // A null root lets the reader create the root, which TAutoFree frees.
  TAutoFree<TComponent> root(stest::ReadBinary(stest::TextToBinary(text), nullptr));
  auto* actions = ObjectAs<TActionList>(root->FindComponent("Actions"));
  ASSERT_NE(actions, nullptr);
  ASSERT_EQ(actions->ActionCount(), 2);
  auto* open = ObjectAs<TAction>(actions->Actions(0));
  auto* close = ObjectAs<TAction>(actions->Actions(1));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(close, nullptr);
  // Actions read from the resource are owned by the root, not by the list.
  EXPECT_EQ(open->Owner(), root.get());
  EXPECT_EQ(open->Name(), "Open");
  EXPECT_EQ(open->Category(), "File");
  EXPECT_EQ(open->Caption(), "&Open");
  EXPECT_EQ(open->ImageIndex(), 3);
  // The shortcut is stored as a number and checked through its text.
  EXPECT_EQ(ShortCutToText(open->ShortCut()), "Ctrl+O");
  EXPECT_FALSE(close->Enabled());
  EXPECT_EQ(close->ActionList(), actions);
  EXPECT_EQ(close->Index(), 1);
  // Moving Close to index 0 reorders the list's actions.
  close->SetIndex(0);
  EXPECT_EQ(actions->Actions(0), close);
}
