/*
 * Reads component trees from their binary form and checks what comes out. Most tests build the
 * binary with TextToBinary from kFormText or a variant of it, then read it with ReadBinary or a
 * TReader, either into a new root or into an existing one. The results are checked field by field,
 * written back with WriteBinary, or the stream is damaged first. The Reader fixture registers the
 * test classes once before the suite, because reading creates components from the class names in
 * the stream. Tests that change process-wide state restore it before they end:
 * SetReaderSetNameProc and RegisterFindGlobalComponentProc.
 */
#include "platform/streaming/test_classes.h"

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/GlobalNames.h"
#include "platform/streaming/Reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;
using namespace stest;

namespace {

// The writer's layout of a form with one value of every kind: reading it and writing it back
// gives it again (less the Flag line, which is not stored).
const std::string kFormText = "object Form1: TTestForm\n"
                              "  Caption = 'Main'\n"
                              "  Color = clRed\n"
                              "  OnClick = ButtonClick\n"
                              "  Items = <>\n"
                              "  object Button1: TTestControl\n"
                              "    Count = 42\n"
                              "    Big = 5000000000\n"
                              "    Small = 200\n"
                              "    Align = taClient\n"
                              "    Style = [tsBold, tsUnderline]\n"
                              "    Visible = False\n"
                              "    Flag = True\n"
                              "    Ratio = 2.500000000000000000\n"
                              "    Scale = 0.5s\n"
                              "    Price = 12345c\n"
                              "    When = 45000.25d\n"
                              "    Caption = 'Press '#39'me'#39\n"
                              "    Accel = 'A'\n"
                              "    Mark = #8364\n"
                              "    Color = 16711680\n"
                              "    Font.Name = 'Arial'\n"
                              "    Font.Size = 12\n"
                              "    Font.Style = [tsItalic]\n"
                              "    Link = Panel1\n"
                              "    OnClick = ButtonClick\n"
                              "    Items = <\n"
                              "      item\n"
                              "        Caption = 'first'\n"
                              "        Value = 1\n"
                              "      end\n"
                              "      item\n"
                              "        Caption = 'second'\n"
                              "      end>\n"
                              "    Lines.Strings = (\n"
                              "      'one'\n"
                              "      'two')\n"
                              "    Left = 10\n"
                              "    Top = 20\n"
                              "    Data = {0102FF}\n"
                              "  end\n"
                              "  object Panel1: TTestControl\n"
                              "    Link = Button1\n"
                              "    Items = <>\n"
                              "  end\n"
                              "end\n";

// 16 is the length of the erased line: four spaces, eleven characters and the newline. If the line
// were absent, find would return npos and erase would throw std::out_of_range.
std::string withoutFlag(std::string text) {
  text.erase(text.find("    Flag = True\n"), 16);
  return text;
}

// A form text with one line of Button1 replaced.
std::string formWith(const std::string& line, const std::string& replaced = "    Count = 42") {
  std::string text = kFormText;
  // Searching for the line plus its newline matches only a whole line, so "    Count = 42" cannot
  // match a longer line that begins the same way.
  size_t at = text.find(replaced + "\n");
  // Replaces replaced.size() + 1 characters, 15 for the default line, with the new text and a
  // newline. The new text may hold several lines or close and open blocks, because it is inserted
  // as it stands. If nothing matched, at is npos and replace throws.
  return text.replace(at, replaced.size() + 1, line + "\n");
}

class Reader : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, so every test can read TTestForm and
  // TTestControl by name.
  static void SetUpTestSuite() { RegisterTestClasses(); }
};

} // namespace

TEST_F(Reader, ReadsEveryPropertyKindChildrenReferencesAndEvents) {
  // A null root makes ReadBinary create the root from the class named in the stream. TAutoFree
  // frees it when the test ends.
  TAutoFree<TComponent> root(ReadBinary(TextToBinary(kFormText), nullptr));
  auto* form = ObjectAs<TTestForm>(root.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption, "Main");
  EXPECT_EQ(form->Color, clRed);
  // Two, one for each nested object block. Collection items and the Font and Lines sub-objects do
  // not count as components.
  ASSERT_EQ(form->ComponentCount(), 2);

  // Components that join the root fill its published fields of the same name.
  TTestControl* button = form->Button1;
  TTestControl* panel = form->Panel1;
  ASSERT_NE(button, nullptr);
  ASSERT_NE(panel, nullptr);
  // Button1 is index 0 because it is read first.
  EXPECT_EQ(button, form->Components(0));
  EXPECT_EQ(button->Owner(), form);
  EXPECT_EQ(button->Count, 42);
  // 5000000000 does not fit in 32 bits, so this checks that the 64-bit value arrives whole.
  EXPECT_EQ(button->Big, 5000000000);
  // 200 is accepted here, while 300 is rejected in ErrorsNameComponentPropertyAndReason.
  EXPECT_EQ(button->Small, 200);
  EXPECT_EQ(button->Align, taClient);
  EXPECT_EQ(button->Style, (TTestStyles{tsBold, tsUnderline}));
  EXPECT_FALSE(button->Visible);
  EXPECT_TRUE(button->Flag);
  EXPECT_EQ(button->Ratio, 2.5);
  EXPECT_EQ(button->Scale, 0.5f);
  // The text 12345c arrives in Scaled as the same number, 12345.
  EXPECT_EQ(button->Price.Scaled, 12345);
  EXPECT_EQ(button->When, 45000.25);
  EXPECT_EQ(button->Caption, "Press 'me'");
  EXPECT_EQ(button->Accel, 'A');
  // #8364 fills a UTF-16 character field with the euro sign, U+20AC.
  EXPECT_EQ(button->Mark, u'\u20AC');
  EXPECT_EQ(button->Color, 16711680);
  EXPECT_EQ(button->Font->Name, "Arial");
  EXPECT_EQ(button->Font->Size, 12);
  EXPECT_EQ(button->Font->Style, TTestStyles{tsItalic});
  ASSERT_EQ(button->Items->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(button->Items->Items(0))->Caption, "first");
  EXPECT_EQ(static_cast<TTestItem*>(button->Items->Items(0))->Value, 1);
  EXPECT_EQ(static_cast<TTestItem*>(button->Items->Items(1))->Caption, "second");
  // Each string of the list ends with CR LF, the last one included.
  EXPECT_EQ(button->Lines->Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(button->Data, (std::vector<uint8_t>{1, 2, 0xFF}));
  // Left and Top are not fields of their own; they are packed as Top << 16 | Left, here 20 * 65536
  // + 10 = 1310730.
  EXPECT_EQ(button->DesignInfo(), (20 << 16) | 10);

  // A reference to a component read later is fixed up once the root is read.
  EXPECT_EQ(button->Link, panel);
  // Panel1 refers back to Button1, which was read earlier, so both the forward and the backward
  // direction are covered.
  EXPECT_EQ(panel->Link, button);

  // Events are bound to the root's published methods by name.
  ASSERT_TRUE(button->OnClick.Assigned());
  // Calling the bound event runs the form's handler, which counts the call and records the sender.
  button->OnClick(button);
  EXPECT_EQ(form->Clicks, 1);
  EXPECT_EQ(form->LastSender, button);

  // Loaded runs once for every component read, after the whole root.
  for (TTestControl* c : {static_cast<TTestControl*>(form), button, panel}) {
    EXPECT_EQ(c->LoadedCalls, 1) << c->Name();
    EXPECT_FALSE(c->ComponentState().Contains(csLoading)) << c->Name();
  }

  // The fields follow the component's life.
  panel->Free();
  // Freeing Panel1 clears both the form's field and Button1's Link. Neither would be left pointing
  // at freed memory.
  EXPECT_EQ(form->Panel1, nullptr);
  EXPECT_EQ(button->Link, nullptr);
}

TEST_F(Reader, WriterStoresOnlyWhatDiffersFromDefaults) {
  TAutoFree<TComponent> root(ReadBinary(TextToBinary(kFormText), nullptr));
  // Read, write, then convert back to text: every stored value comes back in the writer's layout,
  // except Flag.
  EXPECT_EQ(BinaryToText(WriteBinary(root.get())), withoutFlag(kFormText));

  // A fresh component writes nothing but its collection, which is always stored.
  TAutoFree<TTestControl> plain(NewComponent<TTestControl>(nullptr));
  plain->SetName("Plain");
  // Only the name set by SetName and the empty collection are written. Every other property still
  // holds its default.
  EXPECT_EQ(BinaryToText(WriteBinary(plain.get())), "object Plain: TTestControl\n  Items = <>\nend\n");
}

TEST_F(Reader, ReadsIntoAnExistingRoot) {
  TAutoFree<TTestForm> form(NewComponent<TTestForm>(nullptr));
  // Reading into an existing root returns that same root, and the name is taken from the stream.
  EXPECT_EQ(ReadBinary(TextToBinary(kFormText), form.get()), form.get());
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Button1->Count, 42);
}

TEST_F(Reader, ErrorsNameComponentPropertyAndReason) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {formWith("    Nope = 1"), "Error reading Button1.Nope: Property Nope does not exist"},
      {formWith("    Align = taSideways"), "Error reading Button1.Align: Invalid property value"},
      {formWith("    Count = 'x'"), "Error reading Button1.Count: Invalid property value"},
      {formWith("    Small = 300"), "Error reading Button1.Small: Invalid property value"},
      {formWith("    Style = [tsHuge]"), "Error reading Button1.Style: Invalid property value"},
      {formWith("    OnClick = Missing"), "Error reading Button1.OnClick: Invalid property value"},
      {formWith("    OnClick = WrongHandler"), "Error reading Button1.OnClick: Invalid property value"},
      {formWith("    ReadOnly = 5"), "Error reading Button1.ReadOnly: Property is read-only"},
      {formWith("    Count.X = 1"), "Error reading Button1.Count.X: Invalid property path"},
      {formWith("    Font = Panel1"), "Error reading Button1.Font: Invalid property value"},
      {formWith("    Items = <\n      item\n        Nope = 1\n      end>"),
       "Error reading Button1.Items: Error reading TTestItem.Nope: Property Nope does not exist"},
      {formWith("  end\n  object Button1: TTestControl"), "A component named Button1 already exists"},
      {formWith("    Data = {}\n    object Inner: TNope\n    end", "    Data = {0102FF}"),
       "Class TNope not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Converted outside the try, so a text error would escape and fail the test instead of being
    // compared as a read message.
    std::string binary = TextToBinary(c.text);
    try {
      // TAutoFree frees the root if the read wrongly succeeds.
      TAutoFree<TComponent> root(ReadBinary(binary, nullptr));
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.message);
    }
    // An existing root survives a failed read, with what was read before the error.
    TAutoFree<TTestForm> form(NewComponent<TTestForm>(nullptr));
    // Each case fails only after the root's name has been read, so the name must survive the
    // exception.
    EXPECT_THROW(ReadBinary(binary, form.get()), Exception);
    EXPECT_EQ(form->Name(), "Form1");
  }
}

TEST_F(Reader, DamagedStreamsRaiseAndLeakNothing) {
  // Every prefix, the empty one included, must raise; the temporary TAutoFree frees any root that
  // a prefix would return.
  std::string binary = TextToBinary(kFormText);
  for (size_t cut = 0; cut < binary.size(); ++cut)
    EXPECT_THROW(TAutoFree<TComponent>(ReadBinary(binary.substr(0, cut), nullptr)), Exception) << cut;
  // A garbled byte anywhere gives an exception or a form, never more.
  for (size_t at = 0; at < binary.size(); ++at) {
    std::string garbled = binary;
    // XOR with 0x5A changes one byte at a time. There is no expected result: a read may raise
    // Exception or return a form. Any other exception type, or a crash, fails the test.
    garbled[at] = char(garbled[at] ^ 0x5A);
    try {
      TAutoFree<TComponent>(ReadBinary(garbled, nullptr));
    } catch (const Exception&) {
    }
  }
}

TEST_F(Reader, HandledErrorsSkipTheValueAndGoOn) {
  std::string text = "object Form1: TTestForm\n"
                     "  object Button1: TTestControl\n"
                     "    Count = 'x'\n"
                     "    Items = <\n"
                     "      item\n"
                     "        Nope = 1\n"
                     "        Value = 9\n"
                     "      end>\n"
                     "    Style = [tsHuge, tsBold]\n"
                     "    OnClick = Missing\n"
                     "    Small = 7\n"
                     "    Link = Panel1\n"
                     "  end\n"
                     "  object Panel1: TTestControl\n"
                     "  end\n"
                     "end\n";
  TAutoFree<TStringStream> in(NewObject<TStringStream>(TextToBinary(text)));
  TAutoFree<TReader> reader(NewObject<TReader>(in.get(), 4096));
  std::vector<std::string> messages;
  // Marking each error handled makes the reader skip the bad value and continue with the next one.
  // Messages are collected in stream order.
  reader->OnError = [&](TReader*, const String& message, bool& handled) {
    messages.push_back(message);
    handled = true;
  };
  TAutoFree<TTestForm> form(NewComponent<TTestForm>(nullptr));
  reader->ReadRootComponent(form.get());
  // The item's message has no Button1. prefix: the handler gets the item's own error, not the
  // wrapped text seen in ErrorsNameComponentPropertyAndReason.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Error reading Button1.Count: Invalid property value",
                          "Error reading TTestItem.Nope: Property Nope does not exist",
                          "Error reading Button1.Style: Invalid property value",
                          "Error reading Button1.OnClick: Invalid property value",
                      }));
  // The skipped 'x' leaves Count at its default of 0. The values after each error, Value, Small
  // and Link, are still read.
  EXPECT_EQ(form->Button1->Count, 0);
  EXPECT_EQ(static_cast<TTestItem*>(form->Button1->Items->Items(0))->Value, 9);
  EXPECT_EQ(form->Button1->Small, 7);
  EXPECT_EQ(form->Button1->Link, form->Panel1);
}

TEST_F(Reader, HooksFindClassesNamesAndReferences) {
  std::string text = "object Form1: TTestForm\n"
                     "  object Button1: TAlias\n"
                     "    Link = Other\n"
                     "  end\n"
                     "  object Panel1: TTestControl\n"
                     "    Link = Ext.Thing\n"
                     "  end\n"
                     "end\n";
  TAutoFree<TTestControl> external(NewComponent<TTestControl>(nullptr));
  TAutoFree<TStringStream> in(NewObject<TStringStream>(TextToBinary(text)));
  TAutoFree<TReader> reader(NewObject<TReader>(in.get(), 4096));
  // Maps the unknown class TAlias to TTestControl, so Button1 is created instead of raising Class
  // not found.
  reader->OnFindComponentClass = [](TReader*, const String& name, TClass& cls) {
    if (name == "TAlias")
      cls = TTestControl::StaticClass();
  };
  // Panel1 is renamed before it joins the form, so the form's Panel1 field, filled by name, stays
  // null.
  reader->OnSetName = [](TReader*, TComponent*, String& name) {
    if (name == "Panel1")
      name = "Renamed";
  };
  // References are renamed as they are read, so Link = Other resolves to the renamed panel.
  reader->OnReferenceName = [](TReader*, String& name) {
    if (name == "Other")
      name = "Renamed";
  };
  // Supplies a component outside the root for the dotted name Ext.Thing.
  reader->OnFindComponentInstance = [&](TReader*, const String& name, TComponent*& instance) {
    if (name == "Ext.Thing")
      instance = external.get();
  };
  TAutoFree<TTestForm> form(NewComponent<TTestForm>(nullptr));
  reader->ReadRootComponent(form.get());
  TTestControl* renamed = ObjectAs<TTestControl>(form->FindComponent("Renamed"));
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(form->Panel1, nullptr);
  EXPECT_EQ(form->Button1->Link, renamed);
  EXPECT_EQ(renamed->Link, external.get());
}

TEST_F(Reader, ProcessWideNameStepReplacesTheReaders) {
  // Static, so the lambda can reach it without a capture. It is reset because the value stays from
  // an earlier run of the test.
  static int calls = 0;
  calls = 0;
  TReaderSetNameProc previous =
      SetReaderSetNameProc([](TReader* reader, TComponent* component, String& name) {
        ++calls;
        name += "x";
        // The replacement does the renaming itself and hands the changed name to the default step.
        reader->DefaultSetName(component, name);
      });
  TAutoFree<TComponent> root(ReadBinary(TextToBinary(kFormText), nullptr));
  // Restored right after the read so that no other test reads with the appended x.
  SetReaderSetNameProc(previous);
  // Two calls for three components: the root's name does not pass through this step.
  EXPECT_EQ(calls, 2);
  EXPECT_NE(root->FindComponent("Button1x"), nullptr);
  // The references were written with the old names and find nothing now.
  EXPECT_EQ(ObjectAs<TTestControl>(root->FindComponent("Button1x"))->Link, nullptr);
}

TEST_F(Reader, InheritedObjectsReadIntoTheExistingOnes) {
  TAutoFree<TTestForm> form(NewComponent<TTestForm>(nullptr));
  ReadBinary(TextToBinary(kFormText), form.get());
  TTestControl* button = form->Button1;
  std::string level2 = "inherited Form1: TTestForm\n"
                       "  Caption = 'Derived'\n"
                       "  inherited Button1: TTestControl\n"
                       "    Count = 7\n"
                       "  end\n"
                       "  inherited Missing: TTestControl\n"
                       "  end\n"
                       "end\n";
  // Without a hook the missing ancestor is an error.
  EXPECT_THROW(ReadBinary(TextToBinary(level2), form.get()), EReadError);

  // This reader sees the same two-level text, but with a hook for the missing ancestor.
  TAutoFree<TStringStream> in(NewObject<TStringStream>(TextToBinary(level2)));
  TAutoFree<TReader> reader(NewObject<TReader>(in.get(), 4096));
  // Mapping Missing to the existing Panel1 lets its block read into that panel, so no third
  // component is created.
  reader->OnAncestorNotFound = [&](TReader*, const String& name, TClass, TComponent*& found) {
    if (name == "Missing")
      found = form->Panel1;
  };
  reader->ReadRootComponent(form.get());
  EXPECT_EQ(form->Caption, "Derived");
  // Inherited blocks read into the components already present rather than replacing them.
  EXPECT_EQ(form->Button1, button);
  EXPECT_EQ(button->Count, 7);
  EXPECT_EQ(button->Font->Name, "Arial"); // kept from the first level
  EXPECT_EQ(form->ComponentCount(), 2);
}

namespace {

TComponent* gModule = nullptr;
// Global lookup used by the test below: returns gModule only when SameText matches name against
// its name. While gModule is null it finds nothing.
TComponent* findModule(const String& name) {
  return gModule && SameText(name, gModule->Name()) ? gModule : nullptr;
}

} // namespace

TEST_F(Reader, ReferencesToOtherRootsWaitForThem) {
  std::string text = "object Form1: TTestForm\n"
                     "  object Button1: TTestControl\n"
                     "    Link = Module2.Panel1\n"
                     "  end\n"
                     "end\n";
  TAutoFree<TComponent> form(ReadBinary(TextToBinary(text), nullptr));
  TTestControl* button = ObjectAs<TTestForm>(form.get())->Button1;
  // Module2 is unknown at read time, so Link stays null and Button1 is marked as having pending
  // references.
  EXPECT_EQ(button->Link, nullptr);
  EXPECT_TRUE(button->ComponentState().Contains(csFixups));

  // Another root named Module2 appears; the next read resolves the reference.
  RegisterFindGlobalComponentProc(findModule);
  TAutoFree<TComponent> module(ReadBinary(TextToBinary("object Module2: TTestForm\n"
                                                       "  object Panel1: TTestControl\n"
                                                       "  end\n"
                                                       "end\n"),
                                          nullptr));
  // gModule is set only after Module2 is read, so the reference is resolved by
  // GlobalFixupReferences, not during the module's own read.
  gModule = module.get();
  GlobalFixupReferences();
  EXPECT_EQ(button->Link, module->FindComponent("Panel1"));
  EXPECT_FALSE(button->ComponentState().Contains(csFixups));

  // A component that goes takes its pending references with it.
  gModule = nullptr;
  // Read again while Module2 cannot be found, so this form keeps a pending reference. It is then
  // freed before the fixup runs.
  TAutoFree<TComponent> other(ReadBinary(TextToBinary(text), nullptr));
  other.reset();
  gModule = module.get();
  // This fixup must not touch the freed form's pending reference.
  GlobalFixupReferences();
  gModule = nullptr;
  // gModule is cleared and the lookup removed, so later tests resolve nothing through findModule.
  UnregisterFindGlobalComponentProc(findModule);
}
