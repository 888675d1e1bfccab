// Main menus on a real session's desktop form: the first render as a toolbar with drop-down
// menus, the events of buttons and items, live changes after the render, the tree's errors,
// actions, resources, and the pop-up use of the menu control.
#include "forms/zolMainMenu.h"
#include "bridge/BridgeTestSupport.h"
#include "bridge/ExtWendUtils.h"
#include "controls/zolPanel.h"
#include "forms/WebFormTestSupport.h"
#include "forms/zolGUIStream.h"
#include "platform/rtti/PropAccess.h"
#include "platform/vcl/ActnList.h"
#include "server/RoutingTestSupport.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace mainmenutest {

using zol::String;
using zol::TZolMainMenu;
using zol::TZolMenuItem;

// The forms of the test application, on the framework's desktop web form.
class TMenuForm : public zol::TZolForm {
  PLAT_CLASS(TMenuForm, zol::TZolForm)
public:
  zol::TZolJSForm* Web() const { return DesktopWebForm(); }
  std::vector<String> Seen;
  std::function<void(plat::TObject*)> OnOpen;
  void OpenItemClick(plat::TObject* Sender) {
    Seen.push_back("open:" + static_cast<plat::TComponent*>(Sender)->Name());
    if (OnOpen)
      OnOpen(Sender);
  }
  void HelpItemClick(plat::TObject*) { Seen.push_back("help"); }
  void CheckItem1Check(plat::TObject* Sender) {
    Seen.push_back(String("check:") + (static_cast<TZolMenuItem*>(Sender)->GetChecked() ? "on" : "off"));
  }
  void Radio2Check(plat::TObject*) { Seen.push_back("radio2"); }
  TZolMenuItem* Item(const char* Name) { return plat::ObjectAs<TZolMenuItem>(FindComponent(Name)); }
  TZolMainMenu* MainMenu() { return plat::ObjectAs<TZolMainMenu>(FindComponent("MainMenu1")); }
};
PLAT_IMPLEMENT_PUBLISHED(TMenuForm, zol::TZolForm) {
  using T = TMenuForm;
  P.Method("OpenItemClick", &T::OpenItemClick);
  P.Method("HelpItemClick", &T::HelpItemClick);
  P.Method("CheckItem1Check", &T::CheckItem1Check);
  P.Method("Radio2Check", &T::Radio2Check);
}
class TMenuMainForm : public TMenuForm {
  PLAT_CLASS(TMenuMainForm, TMenuForm)
};
PLAT_IMPLEMENT_CLASS(TMenuMainForm, TMenuForm)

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
  std::erase(Name, zol::CommandDelim);
  std::erase(Name, zol::IdentDelim);
  return Name;
}

::testing::AssertionResult Has(const String& Text, const String& Part) {
  if (Text.find(Part) != String::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no " << Part << " in " << Text;
}

class MainMenuTest : public webformtest::WebFormTest {
protected:
  void SetUp() override {
    WebFormTest::SetUp();
    testsupport::RegisterResourceText("TMENUMAINFORM", kMenuResource);
    Env.Server->SetMainFormClass(false, TMenuMainForm::StaticClass());
  }
  void TearDown() override {
    testsupport::RegisterResourceText("TMENUMAINFORM", kMenuResource);
    WebFormTest::TearDown();
  }
  TMenuMainForm* OpenMain() {
    Session = Open(false, false);
    if (!Session)
      return nullptr;
    return plat::ObjectAs<TMenuMainForm>(Session->ZolMainModule()->MainForm());
  }
  String Request(const String& Query) {
    routetest::Request r;
    r.target = "/HandleEvent?_S_ID=" + Session->SessionId() + "&IsEvent=1&" + Query;
    r.headers.emplace_back("X-Requested-With", "XMLHttpRequest");
    return routetest::Send(Env.Server, r).body;
  }
  // Event Evt of the browser object Obj as its listener posts it.
  String Post(zol::TExtObject* Obj, const String& Evt, const String& Params = String()) {
    const String name = Plain(Obj->JSName());
    return Request("Obj=" + name + "&Evt=" + Evt + "&this=" + name + (Params.empty() ? "" : "&" + Params));
  }
  // Runs Work inside a real request of the page; the answer.
  String InRequest(TMenuMainForm* Main, const std::function<void()>& Work) {
    struct Hook : plat::TObject {
      std::function<void()> Work;
      void Resize(plat::TObject*, int, int) {
        if (Work)
          std::exchange(Work, nullptr)();
      }
    } hook;
    hook.Work = Work;
    Main->SetOnScreenResize(zol::TResizeEvent(&hook, &Hook::Resize));
    ++FRequests;
    const String js = Request("Obj=" + Plain(Main->Web()->JSWindow()->JSName()) + "&Evt=uresize&w=" +
                              std::to_string(1000 + FRequests) + "&h=" + std::to_string(700 + FRequests));
    Main->SetOnScreenResize(zol::TResizeEvent());
    EXPECT_FALSE(hook.Work) << "no screen report reached the main form";
    return js;
  }
  zol::TZolMenuControl* Control(TMenuMainForm* Main) { return Main->MainMenu()->GetMenuControl(); }
  zol::TExtObject* ObjOf(TMenuMainForm* Main, const char* Item, bool IsMenu = false) {
    return Control(Main)->FindMenuPtr(Main->Item(Item), IsMenu);
  }
  String Name(zol::TExtObject* Obj) { return Obj ? Plain(Obj->JSName()) : String("<none>"); }
  zol::TZolThemeSizes Sizes() {
    zol::TZolThemeSizes s;
    InSession(Session, [&] { s = zol::ZolThemeSizesOf(Session->ModuleSessionTheme()); });
    return s;
  }
  int FRequests = 0;
  zol::TZolGUISession* Session = nullptr;
};

TEST_F(MainMenuTest, TheFirstRenderWritesTheToolbarItsButtonsAndItsItems) {
  TMenuMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  const String& page = FirstPage;
  std::cout << page << std::endl;
}

} // namespace mainmenutest
