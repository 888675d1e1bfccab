// Main menus on a real session's desktop form: the first render as a toolbar with drop-down
// menus, the events of buttons and items, live changes after the render, the tree's errors,
// actions, resources, and the pop-up use of the menu control.
#include "forms/zolMainMenu.h"
#include "bridge/BridgeTestSupport.h"
#include "bridge/ExtWendUtils.h"
#include "controls/zolImageList.h"
#include "controls/zolPanel.h"
#include "forms/WebFormTestSupport.h"
#include "forms/zolGUIFrame.h"
#include "forms/zolGUIStream.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/PropAccess.h"
#include "platform/vcl/ActnList.h"
#include "server/RoutingTestSupport.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <vector>

namespace mainmenutest {

using zol::String;
using zol::TZolMainMenu;
using zol::TZolMenuItem;

// The forms of the test application, on the framework's desktop web form.
class TMenuForm : public zol::TZolForm {
  // Test form class whose published handlers record each event in Seen, in the order the server
  // runs them.
  PLAT_CLASS(TMenuForm, zol::TZolForm)
public:
  // The framework's desktop web form for this form; tests read its window, panels and client
  // height through it.
  zol::TZolJSForm* Web() const { return DesktopWebForm(); }
  // Log of handled events, such as "open:OpenItem" or "check:on"; tests clear it before each step
  // they check.
  std::vector<String> Seen;
  // Optional hook run after OpenItemClick has logged; the self-freeing test uses it to free the
  // sender inside its own click.
  std::function<void(plat::TObject*)> OnOpen;
  void OpenItemClick(plat::TObject* Sender) {
    // Logs the sender's component name, so a click on OpenItem records "open:OpenItem".
    Seen.push_back("open:" + static_cast<plat::TComponent*>(Sender)->Name());
    if (OnOpen)
      OnOpen(Sender);
  }
  void HelpItemClick(plat::TObject*) { Seen.push_back("help"); }
  // Reads the checked state when the handler runs, so the log shows the state after the server has
  // applied the browser's value: a checkchange with b=true logs "check:on".
  void CheckItem1Check(plat::TObject* Sender) {
    Seen.push_back(String("check:") + (static_cast<TZolMenuItem*>(Sender)->GetChecked() ? "on" : "off"));
  }
  void Radio2Check(plat::TObject*) { Seen.push_back("radio2"); }
  // Looks the item up by component name on each call; the freed-item test expects a null result
  // once the component is gone.
  TZolMenuItem* Item(const char* Name) { return plat::ObjectAs<TZolMenuItem>(FindComponent(Name)); }
  // The form's menu as the resource names it, MainMenu1; freeing it makes later calls return null.
  TZolMainMenu* MainMenu() { return plat::ObjectAs<TZolMainMenu>(FindComponent("MainMenu1")); }
};
// Publishes the four handlers by name so that the resource's OnClick and OnCheck values can bind
// to them when the form is loaded.
PLAT_IMPLEMENT_PUBLISHED(TMenuForm, zol::TZolForm) {
  using T = TMenuForm;
  P.Method("OpenItemClick", &T::OpenItemClick);
  P.Method("HelpItemClick", &T::HelpItemClick);
  P.Method("CheckItem1Check", &T::CheckItem1Check);
  P.Method("Radio2Check", &T::Radio2Check);
}
// Two form classes with their own resources: the session's main form and a second form built from
// a copy of the same resource.
class TMenuMainForm : public TMenuForm {
  PLAT_CLASS(TMenuMainForm, TMenuForm)
};
PLAT_IMPLEMENT_CLASS(TMenuMainForm, TMenuForm)
class TMenuOtherForm : public TMenuForm {
  PLAT_CLASS(TMenuOtherForm, TMenuForm)
};
PLAT_IMPLEMENT_CLASS(TMenuOtherForm, TMenuForm)

// A frame whose resource holds a main menu of its own.
class TMenuFrame : public zol::TZolFrame {
  // Registered once per process in SetUp along with its resource, which holds FrameMenu with one
  // item.
  PLAT_CLASS(TMenuFrame, zol::TZolFrame)
};
PLAT_IMPLEMENT_CLASS(TMenuFrame, zol::TZolFrame)

// An image list whose image 1 is an icon class and every other image a file.
class TMenuImages : public zol::TZolCustomImageList {
  PLAT_CLASS(TMenuImages, zol::TZolCustomImageList)
public:
  // Every index gets a URL of the form img/<index>.png, so index 0 gives "img/0.png" and index 2
  // gives "img/2.png".
  String GetImageDefaultUrl(int32_t Index) override { return "img/" + std::to_string(Index) + ".png"; }
  // Only index 1 has an icon class, "cls1"; every other index gets an empty class.
  String GetImageIconCls(int32_t Index) override { return Index == 1 ? "cls1" : ""; }
};
PLAT_IMPLEMENT_CLASS(TMenuImages, zol::TZolCustomImageList)

const char* const kMenuResource = "object MenuMainForm: TMenuMainForm\n"
                                  "  ClientHeight = 300\n  ClientWidth = 400\n"
                                  "  Caption = 'Main'\n  Menu = MainMenu1\n"
                                  "  object MainMenu1: TZolMainMenu\n"
                                  "    object FileItem: TZolMenuItem\n"
                                  "      Caption = '&File'\n"
                                  "      object OpenItem: TZolMenuItem\n"
                                  "        Caption = '&Open'\n"
                                  "        OnClick = OpenItemClick\n"
                                  "      end\n"
                                  "      object CheckItem1: TZolMenuItem\n"
                                  "        Caption = 'Check'\n"
                                  "        CheckItem = True\n"
                                  "        OnCheck = CheckItem1Check\n"
                                  "      end\n"
                                  "      object Sep1: TZolMenuItem\n"
                                  "        Caption = ' - '\n"
                                  "      end\n"
                                  "      object Radio1: TZolMenuItem\n"
                                  "        Caption = 'One'\n"
                                  "        Checked = True\n"
                                  "        GroupIndex = 1\n"
                                  "        RadioItem = True\n"
                                  "      end\n"
                                  "      object Radio2: TZolMenuItem\n"
                                  "        Caption = 'Two'\n"
                                  "        GroupIndex = 1\n"
                                  "        RadioItem = True\n"
                                  "        OnCheck = Radio2Check\n"
                                  "      end\n"
                                  "      object StayItem: TZolMenuItem\n"
                                  "        Caption = 'Stay'\n"
                                  "        Enabled = False\n"
                                  "        HideOnClick = False\n"
                                  "      end\n"
                                  "    end\n"
                                  "    object HelpItem: TZolMenuItem\n"
                                  "      Caption = 'Help'\n"
                                  "      Visible = False\n"
                                  "      OnClick = HelpItemClick\n"
                                  "    end\n"
                                  "    object EmptyItem: TZolMenuItem\n"
                                  "      Caption = 'Empty'\n"
                                  "    end\n"
                                  "  end\n"
                                  "end\n";

// An object name as the browser sees it, without the marks the answer's clean-up takes out.
String Plain(String Name) {
  // Both marks are removed wherever they occur in the name, not only at its ends.
  std::erase(Name, zol::CommandDelim);
  std::erase(Name, zol::IdentDelim);
  return Name;
}

::testing::AssertionResult Has(const String& Text, const String& Part) {
  // Returns a gtest result rather than a bool so that a failure prints the missing part together
  // with the whole text.
  if (Text.find(Part) != String::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no " << Part << " in " << Text;
}

class MainMenuTest : public webformtest::WebFormTest {
protected:
  // Registers both form resources and the main form class before each test; the frame class and
  // its resource are registered only once.
  void SetUp() override {
    WebFormTest::SetUp();
    testsupport::RegisterResourceText("TMENUMAINFORM", kMenuResource);
    String other = kMenuResource;
    // Replaces only the first line, up to but not including its newline, so the second form gets
    // its own class and name while keeping the same menu tree and handlers.
    other.replace(0, other.find('\n'), "object MenuOtherForm: TMenuOtherForm");
    testsupport::RegisterResourceText("TMENUOTHERFORM", other);
    Env.Server->SetMainFormClass(false, TMenuMainForm::StaticClass());
    // A function-local static initializer runs on the first SetUp only, so the frame class and
    // resource are registered once for the whole test run.
    static const bool frames = [] {
      plat::RegisterClasses({TMenuFrame::StaticClass()});
      testsupport::RegisterResourceText("TMENUFRAME", "object MenuFrame: TMenuFrame\n"
                                                      "  Width = 200\n  Height = 100\n"
                                                      "  object FrameMenu: TZolMainMenu\n"
                                                      "    object FrameFile: TZolMenuItem\n"
                                                      "      Caption = 'Frame file'\n"
                                                      "    end\n"
                                                      "  end\n"
                                                      "end\n");
      return true;
    }();
    (void)frames;
  }
  void TearDown() override {
    // Tests that re-register TMENUMAINFORM with their own text would otherwise leave it in place;
    // this restores the shared resource for the tests that follow.
    testsupport::RegisterResourceText("TMENUMAINFORM", kMenuResource);
    WebFormTest::TearDown();
  }
  TMenuMainForm* OpenMain() {
    // Keeps the session in the fixture because Request, Post, InRequest and Sizes all use it; a
    // failed open leaves it null and yields a null form.
    Session = Open(false, false);
    if (!Session)
      return nullptr;
    // The session's main form, typed as the main form class.
    return plat::ObjectAs<TMenuMainForm>(Session->ZolMainModule()->MainForm());
  }
  // Posts a raw query to the stored session and returns the script of the answer.
  String Request(const String& Query) { return PostEvent(Session, Query); }
  // Event Evt of the browser object Obj as its listener posts it.
  String Post(zol::TExtObject* Obj, const String& Evt, const String& Params = String()) {
    // Uses the name without marks because that is the name the browser posts back.
    const String name = Plain(Obj->JSName());
    // Sets this= to the object's own name; the tests at the end of the click test show that an
    // event whose this names another or an unknown object runs nothing. Extra parameters such as
    // b=true follow after an ampersand.
    return Request(testsupport::EventQuery(name, Evt, "this=" + name + (Params.empty() ? "" : "&" + Params)));
  }
  // Runs Work inside a real request of the page; the answer.
  String InRequest(TMenuMainForm* Main, const std::function<void()>& Work) {
    // Work runs during a real request, so any changes it makes come back as script in the returned
    // answer.
    return WebFormTest::InRequest(Session, Main, Work);
  }
  // The control that renders MainMenu1 of the given form.
  zol::TZolMenuControl* Control(TMenuForm* Main) { return Main->MainMenu()->GetMenuControl(); }
  zol::TExtObject* ObjOf(TMenuForm* Main, const char* Item, bool IsMenu = false) {
    // With IsMenu false, this gives the object that shows the item itself (a toolbar button or a
    // menu entry). With IsMenu true, it gives the item's drop-down menu, which is null for an item
    // without children.
    return Control(Main)->FindMenuPtr(Main->Item(Item), IsMenu);
  }
  String Name(zol::TExtObject* Obj) { return Obj ? Plain(Obj->JSName()) : String("<none>"); }
  zol::TZolThemeSizes Sizes() {
    zol::TZolThemeSizes s;
    // The theme belongs to the session, so its sizes are read inside it.
    InSession(Session, [&] { s = zol::ZolThemeSizesOf(Session->ModuleSessionTheme()); });
    return s;
  }
  zol::TZolGUISession* Session = nullptr;
  // Set by the pop-up test from inside its request lambda and read after the request has ended.
  zol::TZolMenuControl* popup = nullptr;
};

// The script between "new <Class>({" and the closing "})" of the object named by Obj.
String CreationOf(const String& Page, zol::TExtObject* Obj) {
  // Searches the whole page for the first "<name>=new " and returns an empty string when the
  // object was never created there.
  const String head = Plain(Obj->JSName()) + "=new ";
  const size_t at = Page.find(head);
  if (at == String::npos)
    return String();
  // Runs from the name up to, but not including, the first "});" after it. If there is none, the
  // length wraps around and substr returns the rest of the page.
  return Page.substr(at, Page.find("});", at) - at);
}

TEST_F(MainMenuTest, TheFirstRenderWritesTheToolbarItsButtonsAndItsItems) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  const String page = FirstPage;
  zol::TZolMenuControl* control = Control(main);
  ASSERT_NE(control, nullptr);
  zol::TExtObject* toolbar = control->JSToolBar();
  ASSERT_NE(toolbar, nullptr);
  // The menu's root item maps to the toolbar itself rather than to a button.
  EXPECT_EQ(control->FindMenuPtr(main->MainMenu()->GetItems(), false), toolbar);
  EXPECT_TRUE(Has(CreationOf(page, toolbar), "new Ext.toolbar.Toolbar({"));
  // In window mode the toolbar's height is the theme's full menu band height; the panel test
  // checks that page mode uses one less.
  EXPECT_TRUE(Has(CreationOf(page, toolbar), "height:" + std::to_string(Sizes().MenuBandHeight)));
  // The window's config points at the toolbar through tbar, which puts the band at the top of the
  // window.
  EXPECT_TRUE(Has(CreationOf(page, main->Web()->JSWindow()), "tbar:" + Name(toolbar)));
  // The root items are buttons with their text without hotkey marks; the toolbar holds them in order.
  EXPECT_EQ(CreationOf(page, ObjOf(main, "FileItem")),
            Name(ObjOf(main, "FileItem")) + "=new Ext.button.Button({id:\"" + Name(ObjOf(main, "FileItem")) +
                "_id\",text:\"File\"");
  // Visible = False in the resource becomes hidden:true at creation; the button is still created.
  EXPECT_TRUE(Has(CreationOf(page, ObjOf(main, "HelpItem")), "text:\"Help\",hidden:true"));
  EXPECT_TRUE(Has(CreationOf(page, toolbar), "items:[" + Name(ObjOf(main, "FileItem")) + "," +
                                                 Name(ObjOf(main, "HelpItem")) + "," +
                                                 Name(ObjOf(main, "EmptyItem")) + "]"));
  // File carries its drop-down menu; Empty has none.
  zol::TExtObject* fileMenu = ObjOf(main, "FileItem", true);
  ASSERT_NE(fileMenu, nullptr);
  // EmptyItem has no children, so no drop-down exists for it until the insert test adds one.
  EXPECT_EQ(ObjOf(main, "EmptyItem", true), nullptr);
  // The drop-down is attached after both objects exist, through setMenu, and not inside the
  // button's config.
  EXPECT_TRUE(Has(page, Name(ObjOf(main, "FileItem")) + ".setMenu(" + Name(fileMenu) + ")"));
  EXPECT_TRUE(Has(CreationOf(page, ObjOf(main, "OpenItem")), "new Ext.menu.Item({id:"));
  EXPECT_TRUE(Has(CreationOf(page, ObjOf(main, "OpenItem")), "text:\"Open\""));
  // The caption ' - ' renders as a separator whose config holds only its id.
  EXPECT_EQ(CreationOf(page, ObjOf(main, "Sep1")), Name(ObjOf(main, "Sep1")) +
                                                       "=new Ext.menu.Separator({id:\"" +
                                                       Name(ObjOf(main, "Sep1")) + "_id\"");
  // A check item keeps the browser's own hideOnClick; a plain one that keeps its menu open says so.
  EXPECT_EQ(CreationOf(page, ObjOf(main, "CheckItem1")),
            Name(ObjOf(main, "CheckItem1")) + "=new Ext.menu.CheckItem({id:\"" +
                Name(ObjOf(main, "CheckItem1")) + "_id\",text:\"Check\"");
  // Enabled = False and HideOnClick = False both show in the config, ahead of the text.
  EXPECT_TRUE(
      Has(CreationOf(page, ObjOf(main, "StayItem")), "disabled:true,hideOnClick:false,text:\"Stay\""));
  // Radio items of one group share the group's name.
  const String group = "group:\"MenuMainFormMenuMainFormFileItem1\"";
  // The two radio items of GroupIndex 1 must carry exactly this literal group name; Radio1 is also
  // created checked.
  EXPECT_TRUE(Has(CreationOf(page, ObjOf(main, "Radio1")), "checked:true," + group));
  EXPECT_TRUE(Has(CreationOf(page, ObjOf(main, "Radio2")), group));
  // Listeners only for assigned handlers.
  auto listens = [&](const char* Item, const char* Evt) {
    // Looks for a listener registration of the form <name>.on("<event>" anywhere in the page.
    return page.find(Name(ObjOf(main, Item)) + ".on(\"" + Evt + "\"") != String::npos;
  };
  EXPECT_TRUE(listens("OpenItem", "click"));
  EXPECT_TRUE(listens("HelpItem", "click"));
  EXPECT_FALSE(listens("EmptyItem", "click"));
  // FileItem has no OnClick in the resource, so it gets no click listener even though it has
  // children.
  EXPECT_FALSE(listens("FileItem", "click"));
  EXPECT_FALSE(listens("Sep1", "click"));
  EXPECT_TRUE(listens("CheckItem1", "checkchange"));
  EXPECT_TRUE(listens("Radio2", "checkchange"));
  EXPECT_FALSE(listens("OpenItem", "checkchange"));
  // Neither the form's style nor the menu asks to stay on top here; the always-on-top test covers
  // both settings.
  EXPECT_FALSE(Has(page, "alwaysOnTop"));
  // The form's client height leaves the menu band out.
  InSession(Session, [&] { EXPECT_EQ(main->Web()->GetClientHeight(), 300); });
}

TEST_F(MainMenuTest, ClicksAndChecksRunTheirHandlers) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  // HelpItem is hidden in the browser, but a posted click still runs its handler on the server.
  Post(ObjOf(main, "OpenItem"), "click");
  Post(ObjOf(main, "HelpItem"), "click");
  ASSERT_EQ(main->Seen, (std::vector<String>{"open:OpenItem", "help"}));
  main->Seen.clear();

  // The b parameter carries the new checked state; the item takes it before the handler runs, so
  // the log reads "check:on".
  String js = Post(ObjOf(main, "CheckItem1"), "checkchange", "b=true");
  EXPECT_TRUE(main->Item("CheckItem1")->GetChecked());
  EXPECT_EQ(main->Seen, (std::vector<String>{"check:on"}));
  Post(ObjOf(main, "CheckItem1"), "checkchange", "b=false");
  EXPECT_FALSE(main->Item("CheckItem1")->GetChecked());

  // Checking a radio item clears its group's checked sibling on the server only.
  main->Seen.clear();
  // Radio1 starts checked; checking Radio2 unchecks Radio1 on the server.
  js = Post(ObjOf(main, "Radio2"), "checkchange", "b=true");
  EXPECT_TRUE(main->Item("Radio2")->GetChecked());
  EXPECT_FALSE(main->Item("Radio1")->GetChecked());
  // The answer holds no setChecked, so the browser is left to clear its own group.
  EXPECT_FALSE(Has(js, "setChecked"));
  EXPECT_EQ(main->Seen, (std::vector<String>{"radio2"}));

  // An event naming an object that shows no item of this menu runs nothing.
  main->Seen.clear();
  // This this= names the form's window instead of the item, and the event is ignored.
  Request("Obj=" + Name(ObjOf(main, "OpenItem")) + "&Evt=click&this=" + Name(main->Web()->JSWindow()));
  // An unknown object name in this= is ignored as well.
  Request("Obj=" + Name(ObjOf(main, "OpenItem")) + "&Evt=click&this=O999");
  EXPECT_TRUE(main->Seen.empty());
}

TEST_F(MainMenuTest, AnEventForAFreedItemRunsNothing) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  // Names are captured first because ObjOf can no longer find the objects once their items are
  // freed.
  const String open = Name(ObjOf(main, "OpenItem"));
  const String check = Name(ObjOf(main, "CheckItem1"));
  InRequest(main, [&] {
    // Freed inside a request so that the removal script goes out with that answer.
    main->Item("OpenItem")->Free();
    main->Item("CheckItem1")->Free();
  });
  main->Seen.clear();
  // Events for the names of freed items, including a checkchange with a value, reach no handler.
  Request("Obj=" + open + "&Evt=click&this=" + open);
  Request("Obj=" + check + "&Evt=checkchange&this=" + check + "&b=true");
  EXPECT_TRUE(main->Seen.empty());
}

TEST_F(MainMenuTest, AnItemFreedInItsOwnClickHandlerGoesCleanly) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  zol::TExtObject* open = ObjOf(main, "OpenItem");
  // The handler frees its own sender while the click is still being dispatched.
  main->OnOpen = [](plat::TObject* Sender) { Sender->Free(); };
  const String js = Post(open, "click");
  EXPECT_EQ(main->Item("OpenItem"), nullptr);
  // File goes from six children to five once OpenItem is gone.
  EXPECT_EQ(main->Item("FileItem")->GetCount(), 5);
  EXPECT_TRUE(Has(js, ".items.remove("));
  // The click's answer must contain the removal script and pass the syntax check with no errors.
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"click", js}}, false), "");
}

TEST_F(MainMenuTest, SettingsChangedAfterTheRenderReachTheBrowser) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  const String open = Name(ObjOf(main, "OpenItem"));
  const String file = Name(ObjOf(main, "FileItem"));
  const String js = InRequest(main, [&] {
    // A caption changed after the render is sent with its hotkey mark kept, as setText("&Save");
    // only the first render strips the mark.
    main->Item("OpenItem")->SetCaption("&Save");
    main->Item("FileItem")->SetCaption("Data");
    main->Item("OpenItem")->SetVisible(false);
    // The second call changes nothing, so the answer must hold exactly one hide for the item.
    main->Item("OpenItem")->SetVisible(false);
    main->Item("FileItem")->SetEnabled(false);
    main->Item("CheckItem1")->SetChecked(true);
    main->Item("OpenItem")->SetImageIndex(2);
    main->Item("FileItem")->SetImageIndex(-1);
  });
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"changes", js}}, false), "");
  EXPECT_TRUE(Has(js, open + ".setText(\"&Save\")"));
  EXPECT_TRUE(Has(js, file + ".setText(\"Data\")"));
  EXPECT_TRUE(Has(js, open + ".hide()"));
  EXPECT_EQ(js.find(open + ".hide()"), js.rfind(open + ".hide()"));
  EXPECT_TRUE(Has(js, file + ".setDisabled(true)"));
  EXPECT_TRUE(Has(js, Name(ObjOf(main, "CheckItem1")) + ".setChecked(true)"));
  // The image index change on OpenItem reaches the browser as a background image style.
  EXPECT_TRUE(Has(js, "backgroundImage"));
  EXPECT_TRUE(main->Item("CheckItem1")->GetChecked());
  // The reverse changes produce show() and setDisabled(false).
  const String back = InRequest(main, [&] {
    main->Item("OpenItem")->SetVisible(true);
    main->Item("FileItem")->SetEnabled(true);
  });
  EXPECT_TRUE(Has(back, open + ".show()"));
  EXPECT_TRUE(Has(back, file + ".setDisabled(false)"));
}

TEST_F(MainMenuTest, InsertsDeletesAndTheLastChildsDropDownMenu) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TZolMenuItem* empty = main->Item("EmptyItem");
  const String emptyButton = Name(ObjOf(main, "EmptyItem"));
  TZolMenuItem* added = nullptr;
  // Under an item without children: a new drop-down menu in the same answer.
  String js = InRequest(main, [&] {
    // Owned by the form, so FindComponent and ObjOf can find it by the name set next.
    added = plat::NewComponent<TZolMenuItem>(main);
    added->SetName("AddedItem");
    added->SetCaption("Added");
    // EmptyItem had no children before, so the same answer must create a drop-down menu and attach
    // it to the button.
    empty->Add(added);
  });
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"insert", js}}, false), "");
  zol::TExtObject* firstMenu = ObjOf(main, "EmptyItem", true);
  ASSERT_NE(firstMenu, nullptr);
  // The name is kept because the menu object is destroyed later in this test.
  const String firstMenuName = Name(firstMenu);
  EXPECT_TRUE(Has(js, "new Ext.menu.Menu("));
  EXPECT_TRUE(Has(js, emptyButton + ".setMenu(" + Name(firstMenu) + ")"));
  EXPECT_TRUE(Has(js, "text:\"Added\""));
  ASSERT_NE(ObjOf(main, "AddedItem"), nullptr);

  // Under an item with children, at a place.
  js = InRequest(main, [&] {
    auto* first = plat::NewComponent<TZolMenuItem>(main);
    first->SetName("FirstItem");
    first->SetCaption("First");
    // Inserting at index 0 of an item that already has children becomes an insert on its existing
    // drop-down, and FirstItem becomes child 0.
    main->Item("FileItem")->Insert(0, first);
  });
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"insert at", js}}, false), "");
  EXPECT_TRUE(Has(js, Name(ObjOf(main, "FileItem", true)) + ".insert(0,"));
  EXPECT_EQ(main->Item("FileItem")->GetItem(0), main->Item("FirstItem"));

  // The last child takes its drop-down menu with it.
  js = InRequest(main, [&] { empty->Delete(0); });
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"delete", js}}, false), "");
  EXPECT_TRUE(Has(js, firstMenuName + ".destroy()"));
  EXPECT_TRUE(Has(js, emptyButton + ".setMenu(false)"));
  EXPECT_EQ(ObjOf(main, "EmptyItem", true), nullptr);
  // Delete only takes the item out of the tree: AddedItem still exists with no parent and is added
  // again below.
  EXPECT_EQ(added->GetParent(), nullptr);

  // A new insert under the same item makes a new drop-down menu.
  js = InRequest(main, [&] { empty->Add(added); });
  zol::TExtObject* secondMenu = ObjOf(main, "EmptyItem", true);
  ASSERT_NE(secondMenu, nullptr);
  EXPECT_TRUE(Has(js, "new Ext.menu.Menu("));
  EXPECT_TRUE(Has(js, emptyButton + ".setMenu(" + Name(secondMenu) + ")"));

  // Removing one of several children removes only its object; a root item's button goes whole.
  js = InRequest(main, [&] { main->Item("FileItem")->Remove(main->Item("FirstItem")); });
  EXPECT_TRUE(Has(js, Name(ObjOf(main, "FileItem", true)) + ".items.remove("));
  EXPECT_TRUE(Has(js, "zolDelete("));
  // Removing a root item deletes its whole button, and ObjOf no longer finds it.
  js = InRequest(main, [&] { main->MainMenu()->GetItems()->Remove(main->Item("HelpItem")); });
  EXPECT_TRUE(Has(js, "zolDelete("));
  EXPECT_EQ(ObjOf(main, "HelpItem"), nullptr);
  // Adding the root item back creates a new button with its text.
  js = InRequest(main, [&] { main->MainMenu()->GetItems()->Add(main->Item("HelpItem")); });
  EXPECT_TRUE(Has(js, "new Ext.button.Button("));
  EXPECT_TRUE(Has(js, "text:\"Help\""));
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"root insert", js}}, false), "");
  // FirstItem has been out of the tree since Remove; it is freed inside the session.
  InSession(Session, [&] { main->Item("FirstItem")->Free(); });
}

TEST_F(MainMenuTest, TreeErrorsUseThePlatformsTextsAndChangeNothing) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TZolMenuItem* file = main->Item("FileItem");
  // Returns the menu error's message, or "no error" when Work throws none.
  auto message = [](const std::function<void()>& Work) {
    try {
      Work();
    } catch (const plat::EMenuError& e) {
      return String(e.Message);
    }
    return String("no error");
  };
  const String js = InRequest(main, [&] {
    EXPECT_EQ(message([&] { file->GetItem(-1); }), "Menu index out of range");
    // File has six children, so valid indexes run from 0 to 5 and 6 is already out of range.
    EXPECT_EQ(message([&] { file->GetItem(6); }), "Menu index out of range");
    // An item without children rejects index 0.
    EXPECT_EQ(message([&] { main->Item("EmptyItem")->GetItem(0); }), "Menu index out of range");
    EXPECT_EQ(message([&] { file->Delete(6); }), "Menu index out of range");
    EXPECT_EQ(message([&] { file->Delete(-1); }), "Menu index out of range");
    // OpenItem is already a child of File, so inserting it again is refused.
    EXPECT_EQ(message([&] { file->Insert(0, main->Item("OpenItem")); }), "Menu inserted twice");
    // HelpItem is a root item and not a child of File, so removing it from File is refused.
    EXPECT_EQ(message([&] { file->Remove(main->Item("HelpItem")); }), "Sub-menu is not in menu");
  });
  // After all the refused calls, File still has its six children.
  EXPECT_EQ(file->GetCount(), 6);
  // No removal or delete script may have gone out with the answer.
  EXPECT_FALSE(Has(js, "remove"));
  EXPECT_FALSE(Has(js, "zolDelete"));
}

TEST_F(MainMenuTest, ALinkedActionGivesItsValuesAndItsChanges) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  plat::TAction* action = nullptr;
  TZolMenuItem* open = main->Item("OpenItem");
  TZolMenuItem* empty = main->Item("EmptyItem");
  int executed = 0;
  // A local TObject subclass, so that its Run method can serve as a notify event that counts
  // executions.
  struct Counter : plat::TObject {
    int* Count = nullptr;
    void Run(plat::TObject*) { ++*Count; }
  } counter;
  counter.Count = &executed;
  const String openName = Name(ObjOf(main, "OpenItem"));
  const String emptyName = Name(ObjOf(main, "EmptyItem"));
  String js = InRequest(main, [&] {
    action = plat::NewComponent<plat::TAction>(main);
    action->SetCaption("Act");
    action->SetHint("Acting");
    action->SetOnExecute(plat::TNotifyEvent(&counter, &Counter::Run));
    open->SetAction(action);
    empty->SetAction(action);
  });
  // Linking the action copies its caption and hint into the item.
  EXPECT_EQ(open->GetCaption(), "Act");
  EXPECT_EQ(open->Hint(), "Acting");
  EXPECT_EQ(empty->GetCaption(), "Act");
  EXPECT_TRUE(Has(js, openName + ".setText(\"Act\")"));
  EXPECT_TRUE(Has(js, emptyName + ".setText(\"Act\")"));
  // The action's later changes reach both items while they show its values.
  js = InRequest(main, [&] {
    action->SetEnabled(false);
    action->SetCaption("Act 2");
  });
  EXPECT_FALSE(open->GetEnabled());
  EXPECT_FALSE(empty->GetEnabled());
  EXPECT_TRUE(Has(js, emptyName + ".setText(\"Act 2\")"));
  EXPECT_TRUE(Has(js, emptyName + ".setDisabled(true)"));
  EXPECT_TRUE(Has(js, openName + ".setDisabled(true)"));
  // An item's own caption and click handler stay its own.
  main->Seen.clear();
  InRequest(main, [&] {
    action->SetEnabled(true);
    // The caption is set on the item after it was linked, so the later "Act 3" leaves OpenItem as
    // "Mine".
    open->SetCaption("Mine");
    // OpenItem now has its own click handler, which runs in place of the action's execute.
    open->OnClick = plat::TNotifyEvent(main, &TMenuForm::OpenItemClick);
    action->SetCaption("Act 3");
    open->Click();
    // EmptyItem has no click handler, so its click runs the action; executed ends at 1.
    empty->Click();
  });
  EXPECT_EQ(open->GetCaption(), "Mine");
  EXPECT_EQ(empty->GetCaption(), "Act 3");
  EXPECT_EQ(main->Seen, (std::vector<String>{"open:OpenItem"}));
  EXPECT_EQ(executed, 1);
  // A caption that comes from the action is not stored with the item; OpenItem's own caption is
  // stored.
  EXPECT_FALSE(plat::IsStoredProp(empty, plat::FindPropInfo(empty, "Caption")));
  EXPECT_TRUE(plat::IsStoredProp(open, plat::FindPropInfo(open, "Caption")));
  // Freeing the action clears the link in the items that used it.
  InSession(Session, [&] { action->Free(); });
  EXPECT_EQ(empty->GetAction(), nullptr);
}

TEST_F(MainMenuTest, StayOnTopFormsAndTheMenusOwnSettingKeepDropDownsOnTop) {
  struct Case {
    const char* Settings;
    const char* MenuSettings;
    const char* Expected;
  };
  // Each case gives the form and menu settings and the text the File drop-down must contain; only
  // an explicit priority shows as a number.
  const Case cases[] = {
      {"  FormStyle = fsStayOnTop\n", "", "alwaysOnTop:true"},
      {"", "    AlwaysOnTop = True\n", "alwaysOnTop:true"},
      {"", "    AlwaysOnTop = True\n    AlwaysOnTopPriority = 7\n", "alwaysOnTop:7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Settings) + c.MenuSettings);
    // Replaces the main form resource for this case; TearDown restores the shared one afterwards.
    testsupport::RegisterResourceText(
        "TMENUMAINFORM",
        String("object MenuMainForm: TMenuMainForm\n  ClientHeight = 300\n  ClientWidth = 400\n") +
            c.Settings + "  Menu = MainMenu1\n  object MainMenu1: TZolMainMenu\n" + c.MenuSettings +
            "    object FileItem: TZolMenuItem\n      Caption = 'File'\n"
            "      object OpenItem: TZolMenuItem\n        Caption = 'Open'\n      end\n"
            "    end\n  end\nend\n");
    // Each case opens a new session, which replaces the fixture's Session.
    TMenuMainForm* main = OpenMain();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(Has(CreationOf(FirstPage, ObjOf(main, "FileItem", true)), c.Expected));
    // The stored priority is 7 only in the case that sets it, and 0 in the others.
    EXPECT_EQ(main->MainMenu()->GetAlwaysOnTopPriority(), String(c.Expected) == "alwaysOnTop:7" ? 7 : 0);
  }
}

TEST_F(MainMenuTest, AFormAndItsMenuAreFreedCleanly) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TMenuForm* other = nullptr;
  InRequest(main, [&] {
    // The second form is built from the copied resource, so it has its own MainMenu1 with the same
    // tree.
    other = static_cast<TMenuForm*>(
        zol::TZolBaseForm::CreateWebInstance(TMenuOtherForm::StaticClass(), Session->ZolGUIApplication()));
    other->Show();
  });
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->MainMenu(), nullptr);
  // The resource's Menu = MainMenu1 makes that menu the form's menu.
  EXPECT_EQ(other->GetMenu(), other->MainMenu());
  // The item's name is captured while the form exists; after the form is freed, an event for that
  // name must reach no handler.
  const String open = Name(Control(other)->FindMenuPtr(other->Item("OpenItem"), false));
  InRequest(main, [&] { other->Free(); });
  main->Seen.clear();
  Request("Obj=" + open + "&Evt=click&this=" + open);
  EXPECT_TRUE(main->Seen.empty());
  // A menu freed before its form leaves the form's control harmless.
  InRequest(main, [&] { main->MainMenu()->Free(); });
  EXPECT_EQ(main->GetMenu(), nullptr);
}

TEST_F(MainMenuTest, TheToolbarGoesOnTheAttachedPanelOrTheFormsPanel) {
  struct Case {
    const char* Name;
    zol::TZolMainFormDisplayMode Mode;
    const char* FormPart;
    const char* MenuPart;
    // For example, page mode expects a height one less than the theme's band.
    int Less; // the band's height less this
  };
  const Case cases[] = {
      {"window", zol::mfWindow, "", "", 0},
      {"page mode", zol::mfPage, "", "", 1},
      {"attached panel", zol::mfWindow,
       "  object Panel1: TZolPanel\n    Left = 0\n    Top = 0\n    Width = 200\n    Height = 100\n  end\n",
       "    AttachedPanel = Panel1\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::RegisterResourceText(
        "TMENUMAINFORM",
        String("object MenuMainForm: TMenuMainForm\n  ClientHeight = 300\n  ClientWidth = 400\n"
               "  Menu = MainMenu1\n") +
            c.FormPart + "  object MainMenu1: TZolMainMenu\n" + c.MenuPart +
            "    object FileItem: TZolMenuItem\n      Caption = 'File'\n    end\n  end\nend\n");
    // The mode is set only for this open and reset right after it, so later cases and tests start
    // in window mode.
    Env.Server->SetMainFormDisplayMode(c.Mode);
    TMenuMainForm* main = OpenMain();
    Env.Server->SetMainFormDisplayMode(zol::mfWindow);
    ASSERT_NE(main, nullptr);
    zol::TExtObject* toolbar = Control(main)->JSToolBar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(
        Has(CreationOf(FirstPage, toolbar), "height:" + std::to_string(Sizes().MenuBandHeight - c.Less)));
    auto* panel = plat::ObjectAs<zol::TZolContainer>(main->FindComponent("Panel1"));
    // With Panel1 attached, the toolbar belongs to that panel; otherwise it belongs to the form's
    // active panel.
    zol::TExtObject* target = panel ? panel->GetJSControl() : main->Web()->GetActivePanel();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(Has(CreationOf(FirstPage, target), "tbar:" + Name(toolbar)));
    if (panel) {
      EXPECT_TRUE(panel->HasMenu());
    }
  }
}

TEST_F(MainMenuTest, AFramesMenuGoesOnTheFramesPanelAndAMenuWithoutAPanelFails) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TMenuFrame* frame = nullptr;
  const String js = InRequest(main, [&] {
    // Built owned by the form, which loads the frame resource with its own FrameMenu.
    frame = plat::Construct(new TMenuFrame(), static_cast<plat::TComponent*>(main));
    frame->SetName("Frame1");
    // Parenting into the form renders the frame, its panel and its toolbar within this answer.
    frame->SetParent(main);
  });
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"frame", js}}, false), "");
  auto* menu = plat::ObjectAs<TZolMainMenu>(frame->FindComponent("FrameMenu"));
  ASSERT_NE(menu, nullptr);
  zol::TExtObject* toolbar = menu->GetMenuControl()->JSToolBar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(frame->GetFramePanel()->HasMenu());
  EXPECT_TRUE(Has(CreationOf(js, frame->GetFramePanel()->GetJSControl()), "tbar:" + Name(toolbar)));
  EXPECT_TRUE(Has(js, "text:\"Frame file\""));
  // The form's own menu stays where it was.
  EXPECT_EQ(main->GetMenu(), main->MainMenu());

  String message = "no error";
  InRequest(main, [&] {
    // The holder has no owner and no panel, so the menu created under it has no panel to hold its
    // toolbar.
    auto* holder = plat::NewComponent<plat::TComponent>(nullptr);
    auto* loose = plat::NewComponent<TZolMainMenu>(holder);
    zol::TZolMenuControl* control = loose->GetMenuControl();
    try {
      // Both load steps run by hand; the message shows that the control failed to find an owner
      // panel.
      control->DoBeforeLoadCompleted();
      control->DoLoadCompleted(false);
    } catch (const plat::Exception& e) {
      message = e.Message;
    }
    // Freeing the holder also takes the loose menu with it.
    holder->Free();
  });
  EXPECT_EQ(message, "TZolMenuControl: Owner Panel not found.");
}

TEST_F(MainMenuTest, ImagesShowAsIconClassesOrURLsAndFollowTheirIndex) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TZolMenuItem* file = main->Item("FileItem");
  TZolMenuItem* pics = nullptr;
  TZolMenuItem* pic = nullptr;
  const String added = InRequest(main, [&] {
    // The image list is assigned before the items are added, so their creation already uses it.
    main->MainMenu()->SetImages(plat::NewComponent<TMenuImages>(main));
    pics = plat::NewComponent<TZolMenuItem>(main);
    pics->SetName("PicsItem");
    pics->SetCaption("Pics");
    // Index 1 is the list's icon class image, so PicsItem is created with iconCls:"cls1".
    pics->SetImageIndex(1);
    main->MainMenu()->GetItems()->Add(pics);
    pic = plat::NewComponent<TZolMenuItem>(main);
    pic->SetName("PicItem");
    pic->SetCaption("Pic");
    // Index 0 has no icon class, so PicItem gets the URL img/0.png and no iconCls.
    pic->SetImageIndex(0);
    file->Add(pic);
  });
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"added", added}}, false), "");
  EXPECT_TRUE(Has(CreationOf(added, ObjOf(main, "PicsItem")), "iconCls:\"cls1\""));
  EXPECT_TRUE(Has(CreationOf(added, ObjOf(main, "PicItem")), "icon:\"img/0.png\""));
  EXPECT_FALSE(Has(CreationOf(added, ObjOf(main, "PicItem")), "iconCls"));

  const String changed = InRequest(main, [&] {
    // Swapping the indexes sends setIcon for a URL and setIconCls for a class.
    pics->SetImageIndex(0);
    pic->SetImageIndex(1);
    main->Item("OpenItem")->SetImageIndex(2);
    file->SetImageIndex(-1);
  });
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"changed", changed}}, false), "");
  EXPECT_TRUE(Has(changed, Name(ObjOf(main, "PicsItem")) + ".setIcon(\"img/0.png\")"));
  EXPECT_TRUE(Has(changed, Name(ObjOf(main, "PicItem")) + ".setIconCls(\"cls1\")"));
  // OpenItem's index 2 reaches the browser as a CSS url of img/2.png.
  EXPECT_TRUE(Has(changed, "url(img/2.png)"));
  // No statement on the File button appears in this answer after its index is set to -1.
  EXPECT_FALSE(Has(changed, Name(ObjOf(main, "FileItem")) + "."));
}

TEST_F(MainMenuTest, ThePopUpUseRendersTheItemsUnderAHiddenButton) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TZolMainMenu* menu = nullptr;
  const String js = InRequest(main, [&] {
    menu = plat::NewComponent<TZolMainMenu>(main);
    // The menu's own control is freed and a separate control is attached to the menu, which is the
    // pop-up use.
    menu->GetMenuControl()->Free();
    auto* control = plat::NewComponent<zol::TZolMenuControl>(main);
    control->SetAttachedMenu(menu);
    auto* item = plat::NewComponent<TZolMenuItem>(main);
    item->SetName("PopItem");
    item->SetCaption("Pop");
    menu->GetItems()->Add(item);
    popup = control;
  });
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"pop-up", js}}, false), "");
  ASSERT_NE(popup, nullptr);
  // In this use the root item maps to a button created hidden, and its drop-down holds the items.
  zol::TExtObject* button = popup->FindMenuPtr(menu->GetItems(), false);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(Has(CreationOf(js, button), "new Ext.button.Button({"));
  EXPECT_TRUE(Has(CreationOf(js, button), "hidden:true"));
  EXPECT_TRUE(Has(js, Name(button) + ".setMenu("));
  EXPECT_TRUE(Has(js, "text:\"Pop\""));
  // A menu shown this way does not become the form's menu.
  EXPECT_EQ(main->GetMenu(), main->MainMenu());
}

} // namespace mainmenutest
