/*
 * Tests of the object list that a control owns. Each test makes a control through NewList, fills
 * its list with "name=class" lines, and checks four things: per-entry control options, creation by
 * JSCreate, the main object's "@" line, and objects stored under a line. Bound checks both links
 * between an object and a list. TakeResponse is called before a step whose output is checked, so
 * session->Response then holds only what that step wrote.
 */
#include "JSHelperTestSupport.h"

#include "bridge/Ext.h"

#include <gtest/gtest.h>

using namespace zol;
using namespace zoltest;

namespace {

class JSObjectList : public JSHelperTest {
protected:
  // A control without a main object, whose list holds Lines.
  TJSObjectList* NewList(std::initializer_list<const char*> Lines) {
    // The counter is incremented before use, so the first list's control is named Panel1, the next
    // Panel2, and so on. Passing false makes a control that has no main object of its own.
    TJSObjectList* list = NewControl("Panel" + std::to_string(++FLists), nullptr, false)->GetJSObjects();
    for (const char* line : Lines)
      list->Add(line);
    return list;
  }
  // Both links must agree: the object's attached component is the list's owner, and its owning
  // list is this list.
  bool Bound(TExtObject* Obj, TJSObjectList* List) {
    return Obj->AttachedComponent() == List->Owner() && Obj->OwnerJSObjects() == List;
  }

private:
  // Gives every list in one test a control with a distinct name.
  int FLists = 0;
};

// The option set that index 0 reports before any option is set and again after Clear.
const TJSControlOptions kBoth{jsRenderFont, jsRenderStyle};

} // namespace

// Options are stored by index. Setting them through "BODY" is read back through "body", so the
// name lookup ignores case. The first set grows the store, so index 0 loses its default set.
TEST_F(JSObjectList, ControlOptionsGrowByIndexAndGoWithClear) {
  TJSObjectList* list = NewList({"@=Ext.panel.Panel", "body=Ext.Component"});
  EXPECT_TRUE(list->DefaultJSControlAutoCreate());
  EXPECT_EQ(list->GetControlOptionsFromIndex(0), kBoth);
  EXPECT_EQ(list->GetControlOptionsFromIndex(1), TJSControlOptions{});
  // A negative index reads as the empty set rather than failing.
  EXPECT_EQ(list->GetControlOptionsFromIndex(-1), TJSControlOptions{});

  list->SetControlOptions("BODY", {jsRenderStyle});
  list->SetControlOptions("missing", kBoth);
  EXPECT_EQ(list->GetControlOptions("body"), TJSControlOptions{jsRenderStyle});
  // Growing fills the entries below with empty sets, the main object's included.
  EXPECT_EQ(list->GetControlOptionsFromIndex(0), TJSControlOptions{});
  EXPECT_EQ(list->GetControlOptionsFromIndex(2), TJSControlOptions{});
  // The value set at index 0 is read back under "@", so the main object's line is the first line.
  list->SetControlOptionsFromIndex(0, {jsRenderFont});
  EXPECT_EQ(list->GetControlOptions("@"), TJSControlOptions{jsRenderFont});

  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  // Clear drops the stored options along with the lines, so index 0 reports the default set again.
  EXPECT_EQ(list->GetControlOptionsFromIndex(0), kBoth);
}

// Each case makes a fresh list holding "x=Ext.Button" plus the case's line, then asks for the
// entry with TExtComponent as the class. A class of "@", even with blanks around it, creates and
// writes nothing. An empty class gives Ext.Component, and a named class is used as written after
// trimming. With no line, only "@" keeps the object it creates, and that object stays unbound.
TEST_F(JSObjectList, JSCreateMakesTheObjectOfALineAsItsClassSays) {
  struct {
    const char* name;
    const char* line; // nullptr: the list has no line of that name
    const char* entry;
    const char* jsClass; // nullptr: nothing created
    bool stored;
    bool bound; // to the control: a main object that the list adds itself is not
  } const cases[] = {
      {"declared, not created by the list", "@=@", "@", nullptr, false, false},
      {"declared with blanks", "tb= @ ", "tb", nullptr, false, false},
      {"the class's own", "body=", "body", "Ext.Component", true, true},
      {"a JavaScript class", "win=Ext.window.Window", "win", "Ext.window.Window", true, true},
      {"a JavaScript class with blanks", "tb= Ext.toolbar.Toolbar ", "tb", "Ext.toolbar.Toolbar", true, true},
      {"no line", nullptr, "other", "Ext.Component", false, false},
      {"no line for the main object", nullptr, "@", "Ext.Component", true, false},
  };
  for (const auto& c : cases) {
    TJSObjectList* list = c.line ? NewList({"x=Ext.Button", c.line}) : NewList({"x=Ext.Button"});
    // Set on the list, so every object it creates must report IsMobile.
    list->SetIsMobile(true);
    TakeResponse(String(c.name) + ": list");
    TExtObject* obj = list->JSCreate(TExtComponent::StaticClass(), c.entry);
    if (!c.jsClass) {
      EXPECT_EQ(obj, nullptr) << c.name;
      EXPECT_EQ(session->Response, "") << c.name;
      continue;
    }
    ASSERT_NE(obj, nullptr) << c.name;
    EXPECT_TRUE(obj->Is<TExtComponent>()) << c.name;
    EXPECT_TRUE(obj->IsMobile()) << c.name;
    // The cleaned response must hold the created object's assignment, "name=new Class(".
    EXPECT_NE(FinalCleanUp(*session, session->Response).find(CleanName(obj) + "=new " + c.jsClass + "("),
              String::npos)
        << c.name;
    EXPECT_EQ(list->GetObjects(c.entry), c.stored ? obj : nullptr) << c.name;
    EXPECT_EQ(Bound(obj, list), c.bound) << c.name;
    // Drains this case's output so the next case starts from an empty response.
    TakeResponse(c.name);
  }
}

// JSCreateObject, JSCreateControl and JSCreateContainer each make their own proxy class, whatever
// the line names. A "@=@" line gives nullptr. Asking for a class above the one required, or for a
// class outside the proxies, raises "Invalid class typecast".
TEST_F(JSObjectList, TypedCreationRefusesAnotherClass) {
  TJSObjectList* list = NewList({"@=@", "box=", "item=", "menu=Ext.menu.Menu"});
  EXPECT_TRUE(list->JSCreateObject("box")->Is<TExtObject>());
  EXPECT_EQ(list->JSCreateControl("item")->ClassType(), TExtComponent::StaticClass());
  EXPECT_EQ(list->JSCreateContainer("menu")->ClassType(), TExtContainer::StaticClass());
  EXPECT_EQ(list->JSCreateControl("@"), nullptr);
  EXPECT_EQ(list->JSCreateContainer("@"), nullptr);
  EXPECT_EQ(ErrorOf([&] { list->JSCreateControl(TExtObject::StaticClass(), "box"); }),
            "Invalid class typecast");
  EXPECT_EQ(ErrorOf([&] { list->JSCreate(plat::TComponent::StaticClass(), "box"); }),
            "Invalid class typecast");
  TakeResponse("typed");
}

TEST_F(JSObjectList, TheMainObjectsLineIsFoundByNameAndKeepsItsObject) {
  TJSObjectList* list = NewList({});
  TTestProxy* main = NewProxy("Ext.panel.Panel");
  list->SetObjects("other", main);
  // A name without a line is ignored: the list stays empty.
  EXPECT_EQ(list->Count(), 0);
  list->SetObjects("@", main);
  EXPECT_EQ(list->GetObjects("@"), main);
  EXPECT_EQ(list->Objects("@"), main);
  // The main object kept without a line is not bound to the control.
  EXPECT_FALSE(Bound(main, list));
  list->SetDefaultJSClassName("Ext.panel.Panel");
  // Setting the default class writes the "@" line, which takes the object already kept under "@"
  // at index 0.
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetDefaultJSClassName(), "Ext.panel.Panel");
  EXPECT_EQ(list->GetObjectsFromIndex(0), main);
  list->SetJSClasses("body", "Ext.Component");
  EXPECT_EQ(list->JSClasses("body"), "Ext.Component");
  // An empty default class removes the "@" line and its object, so Text holds only the body line.
  list->SetDefaultJSClassName("");
  EXPECT_EQ(list->GetObjects("@"), nullptr);
  EXPECT_EQ(list->Text(), "body=Ext.Component\r\n");
  TakeResponse("main line");
}

TEST_F(JSObjectList, StoringAnObjectBindsItThroughTheControlsInterface) {
  TJSObjectList* list = NewList({"@=Ext.panel.Panel", "body=Ext.Component"});
  TTestProxy* first = NewProxy("Ext.panel.Panel");
  TTestProxy* second = NewProxy("Ext.panel.Panel");
  TTestProxy* outside = NewProxy("Ext.Component");
  TakeResponse("made");
  list->SetObjects("@", first);
  EXPECT_TRUE(Bound(first, list));
  // Storing the main object writes a comment naming it, and that comment is all the response
  // holds.
  EXPECT_EQ(Inserted("", session->Response), "/*\4*//*[" + first->JSName() + "]*/");
  list->SetObjectsFromIndex(0, second);
  EXPECT_EQ(list->GetObjectsFromIndex(0), second);
  EXPECT_TRUE(Bound(second, list));
  // The object that was replaced at index 0 loses its link to the list.
  EXPECT_EQ(first->OwnerJSObjects(), nullptr);
  // Beyond the lines nothing is stored, but the object is bound all the same.
  list->SetObjectsFromIndex(2, outside);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetObjectsFromIndex(2), nullptr);
  EXPECT_TRUE(Bound(outside, list));
  session->Response.clear();

  // The interface of the control reaches its helper.
  auto* js = plat::Supports<IZolJSInterface>(static_cast<plat::TObject*>(list->Owner()));
  ASSERT_NE(js, nullptr);
  js->JSCall("show", {}, second);
  EXPECT_EQ(session->Response, CleanName(second) + ".show();");
  TakeResponse("shown");
}

TEST_F(JSObjectList, ObjectsAndTheListLetGoOfEachOther) {
  TJSObjectList* list = NewList({"@=Ext.panel.Panel", "body=Ext.Component", "alias=Ext.Component"});
  TTestControl* control = static_cast<TTestControl*>(list->Owner());
  TTestProxy* main = NewProxy("Ext.panel.Panel");
  TTestProxy* body = NewProxy("Ext.Component");
  TTestProxy* bound = NewProxy("Ext.Component");
  list->SetObjects("@", main);
  list->SetObjects("body", body);
  // The same proxy sits under two lines, so freeing it must clear both.
  list->SetObjects("alias", body);
  // Links bound to the control's list through the helper without giving it a line.
  control->GetJSHelper()->JSHackObject(bound, String());
  TakeResponse("bound");

  // A freed object takes every line that holds it.
  body->Free();
  // Both the body and alias lines went with the freed proxy; only "@" is left.
  EXPECT_EQ(list->Text(), "@=Ext.panel.Panel\r\n");
  EXPECT_EQ(list->GetObjects("@"), main);
  // A line deleted, or the list cleared, leaves its object unbound.
  list->Add("extra=Ext.Component");
  list->SetObjects("extra", bound);
  // Index 1 is the "extra" line, because both lines for body are already gone.
  list->Delete(1);
  EXPECT_EQ(bound->OwnerJSObjects(), nullptr);
  list->SetObjects("@", main);
  list->Clear();
  EXPECT_EQ(main->OwnerJSObjects(), nullptr);

  // The list goes with its control before the objects: none of them refers to it any more.
  list->Add("@=Ext.panel.Panel");
  list->SetObjects("@", main);
  control->GetJSHelper()->JSHackObject(bound, String());
  // Freeing the control takes its list, but the objects survive; the test frees them itself
  // afterwards.
  control->Free();
  EXPECT_EQ(main->OwnerJSObjects(), nullptr);
  EXPECT_EQ(bound->OwnerJSObjects(), nullptr);
  main->Free();
  bound->Free();
  TakeResponse("freed");
}
