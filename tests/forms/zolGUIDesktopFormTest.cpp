// Desktop forms on the real desktop web form: creation per form mode, the first render per border
// style, showing, the window events as the browser posts them, client sizes by theme, centring,
// the desktop message boxes, and both ways a form leaves the browser.
#include "bridge/BridgeTestSupport.h"
#include "bridge/ExtWendUtils.h"
#include "forms/WebFormTestSupport.h"
#include "forms/zolGUIStream.h"
#include "forms/zolMainMenu.h"
#include "platform/rtti/PropAccess.h"
#include "server/RoutingTestSupport.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace deskformtest {

using zol::String;

// Desktop forms of the test application, on the framework's own desktop web form. Next* are
// taken by the next form made.
class TDeskForm : public zol::TZolForm {
  PLAT_CLASS(TDeskForm, zol::TZolForm)
public:
  static inline std::function<void(TDeskForm*)> NextOnShow;
  // NextOnShow is emptied by exchange, so only the next form made gets the callback. The show
  // handler is set on the web form after the base Create, and only when a callback was taken.
  void Create(plat::TComponent* AOwner) override {
    FOnShowWork = std::exchange(NextOnShow, nullptr);
    inherited::Create(AOwner);
    if (FOnShowWork)
      WebForm()->SetOnShow(plat::TNotifyEvent(this, &TDeskForm::FormShow));
  }
  // Returns the desktop web form behind this proxy. The tests call its setters and getters
  // directly.
  zol::TZolJSForm* Web() const { return DesktopWebForm(); }
  // What the form's handlers saw: the handler's name and its Sender.
  std::vector<std::pair<String, plat::TObject*>> Seen;
  std::vector<String> Keys;
  // Every Note* handler records the Sender. The tests expect it to be the proxy form, not its web
  // form.
  void Note(plat::TObject* Sender) { Seen.emplace_back("notify", Sender); }
  // The form stays open.
  void NoteClose(plat::TObject* Sender, plat::TCloseAction& Action) {
    Seen.emplace_back("close", Sender);
    // Setting caNone keeps the form open, so the "close tool" case leaves the main form alive.
    Action = plat::caNone;
  }
  void NoteKey(plat::TObject* Sender, uint16_t& Key, plat::TShiftState Shift) {
    Seen.emplace_back("key", Sender);
    // Records the key and shift bits, so key 65 with shift bits 5 gives "65/5".
    Keys.push_back(std::to_string(Key) + "/" + std::to_string(Shift.Bits()));
  }
  void NoteKeyPress(plat::TObject* Sender, char32_t& Key) {
    Seen.emplace_back("keypress", Sender);
    // Records the character's code point in decimal, so é is recorded as "233".
    Keys.push_back(std::to_string(uint32_t(Key)));
  }
  void NoteScreen(plat::TObject* Sender, int W, int H) {
    Seen.emplace_back("screen", Sender);
    Keys.push_back(std::to_string(W) + "x" + std::to_string(H));
  }

private:
  void FormShow(plat::TObject*) { FOnShowWork(this); }
  std::function<void(TDeskForm*)> FOnShowWork;
};
PLAT_IMPLEMENT_CLASS(TDeskForm, zol::TZolForm)
class TDeskMainForm : public TDeskForm {
  PLAT_CLASS(TDeskMainForm, TDeskForm)
};
PLAT_IMPLEMENT_CLASS(TDeskMainForm, TDeskForm)
class TDeskLoginForm : public TDeskForm {
  PLAT_CLASS(TDeskLoginForm, TDeskForm)
};
PLAT_IMPLEMENT_CLASS(TDeskLoginForm, TDeskForm)
// Its resource is set by each test.
class TDeskOtherForm : public TDeskForm {
  PLAT_CLASS(TDeskOtherForm, TDeskForm)
};
PLAT_IMPLEMENT_CLASS(TDeskOtherForm, TDeskForm)

bool answerTrue() {
  return true;
}
bool answerFalse() {
  return false;
}
plat::TClass desktopJSForm() {
  return zol::TZolJSForm::StaticClass();
}
// Gives TDeskLoginForm the desktop web form class, true for the third answer, creation through
// CreateWebInstance, and the desktop form's property list.
const zol::TZolFormClassOps kLoginOps{&desktopJSForm, &answerFalse, &answerTrue,
                                      &zol::TZolBaseForm::CreateWebInstance, &zol::ZolJSForm_FormPropList};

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

// The default resource for TDeskOtherForm, with a 300 x 200 client area and the caption "Other".
// SetUp and TearDown put it back because tests replace it.
const char* const kOtherResource = "object DeskOtherForm: TDeskOtherForm\n"
                                   "  ClientHeight = 200\n  ClientWidth = 300\n"
                                   "  Caption = 'Other'\nend\n";

class DesktopFormTest : public webformtest::WebFormTest {
protected:
  // The base SetUp must run first, because it installs the test application that the main form
  // class set below belongs to.
  void SetUp() override {
    WebFormTest::SetUp();
    static bool registered = false;
    // The login ops and the main and login resources are registered once per process, like the
    // base registrations. The other resource is registered on every run because tests overwrite
    // it.
    if (!registered) {
      registered = true;
      zol::SetZolFormClassOps(TDeskLoginForm::StaticClass(), &kLoginOps);
      testsupport::RegisterResourceText("TDESKMAINFORM", "object DeskMainForm: TDeskMainForm\n"
                                                         "  ClientHeight = 300\n  ClientWidth = 400\n"
                                                         "  Caption = 'Main'\nend\n");
      testsupport::RegisterResourceText("TDESKLOGINFORM", "object DeskLoginForm: TDeskLoginForm\n"
                                                          "  Caption = 'Login'\nend\n");
    }
    testsupport::RegisterResourceText("TDESKOTHERFORM", kOtherResource);
    Env.Server->SetMainFormClass(false, TDeskMainForm::StaticClass());
  }
  void TearDown() override {
    TDeskForm::NextOnShow = nullptr;
    testsupport::RegisterResourceText("TDESKOTHERFORM", kOtherResource);
    WebFormTest::TearDown();
  }
  // Opens a desktop session; its main form.
  TDeskMainForm* OpenMain(bool Login = false) {
    // The login class matters only when Login is set. Session is overwritten by each call, so only
    // the last session opened is driven by the helpers.
    Session = Open(Login, false, TDeskLoginForm::StaticClass());
    if (!Session)
      return nullptr;
    return plat::ObjectAs<TDeskMainForm>(Session->ZolMainModule()->MainForm());
  }
  // An event request of the page through the router; its answer as the browser gets it.
  String Request(const String& Query) { return PostEvent(Session, Query); }
  // Event Evt of the browser object Obj with "name=value" parameters joined by "&".
  String Post(zol::TExtObject* Obj, const String& Evt, const String& Params = String()) {
    // The object is addressed by its browser name, without the delimiter marks.
    return Request(testsupport::EventQuery(Plain(Obj->JSName()), Evt, Params));
  }
  // Runs Work inside a real request of the page (the main form's screen report); the answer.
  String InRequest(TDeskMainForm* Main, const std::function<void()>& Work) {
    return WebFormTest::InRequest(Session, Main, Work);
  }
  // The form is owned by the session's application object. The tests call this inside InRequest,
  // so the form is made within a request.
  TDeskOtherForm* NewOther() {
    return static_cast<TDeskOtherForm*>(
        zol::TZolBaseForm::CreateWebInstance(TDeskOtherForm::StaticClass(), Session->ZolGUIApplication()));
  }
  // A further form with Resource (its root settings), made and shown in a request; the answer.
  String ShowOther(TDeskMainForm* Main, const String& Settings, TDeskOtherForm*& Form) {
    // Each Settings line must carry its two-space indent and end with a newline. The lines go
    // after the caption and before "end". The resource stays registered until the next change or
    // TearDown.
    testsupport::RegisterResourceText("TDESKOTHERFORM", "object DeskOtherForm: TDeskOtherForm\n"
                                                        "  ClientHeight = 200\n  ClientWidth = 300\n"
                                                        "  Caption = 'Other'\n" +
                                                            Settings + "end\n");
    // Form is passed by reference because it is assigned inside Work, which runs during the
    // request.
    return InRequest(Main, [&] {
      Form = NewOther();
      Form->Show();
    });
  }
  zol::TZolThemeSizes Sizes() {
    zol::TZolThemeSizes s;
    // The theme belongs to the session, so its sizes are read inside the session's scope.
    InSession(Session, [&] { s = zol::ZolThemeSizesOf(Session->ModuleSessionTheme()); });
    return s;
  }
  zol::TZolGUISession* Session = nullptr;
};

// ---- creation and first render

TEST_F(DesktopFormTest, FormModesDecideWhatTheFirstRenderWrites) {
  struct Case {
    const char* Label;
    bool Login;
    std::vector<String> Has, HasNot;
  };
  const Case cases[] = {
      {"main and master",
       false,
       {"zolVars._mFrm_=",
        "\"cinfo\"",
        "_gci_()",
        "Ext.Msg.setAlwaysOnTop(10000000);",
        "_cwk_();",
        "_dko_({BS:true,ESC:true});",
        "zolVars._loginFrm=null;",
        "Ext.container.Viewport",
        "zolVars._vport=",
        "showBrowserWarning(\"Your browser is not supported.",
        "\"beforeclose\"",
        "zolFMask:{beforeclose:true}",
        "retfalse:{}",
        "tabItems:new Ext.util.MixedCollection()",
        "zActive:false",
        "_axy_(",
        ".show(",
        "retfalse.beforeclose=1",
        "onEsc:Ext.emptyFn",
        "_sdf_(f)"},
       {"addLoginResizeEvent"}},
      {"login and master",
       true,
       {"addLoginResizeEvent(", "\"cinfo\"", "_cwk_();", "zolVars._mFrm_="},
       {"zolVars._loginFrm=null;", "Ext.container.Viewport"}},
  };
  // Each case opens a fresh session, so FirstPage is that session's first page.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    OpenMain(c.Login);
    ASSERT_NE(Session, nullptr);
    for (const String& part : c.Has)
      EXPECT_TRUE(Has(FirstPage, part));
    for (const String& part : c.HasNot)
      EXPECT_FALSE(Has(FirstPage, part));
  }
}

TEST_F(DesktopFormTest, AnOtherFormIsAPlainWindow) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  // The main form opened without login is both main and master; a form made later has no mode.
  EXPECT_EQ(main->FormMode(), (zol::TZolFormModes{zol::fmMain, zol::fmMaster}));
  TDeskOtherForm* other = nullptr;
  const String js = ShowOther(main, "", other);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->FormMode(), zol::TZolFormModes{});
  EXPECT_TRUE(Has(js, "zolVars._loginFrm=null;"));
  EXPECT_TRUE(Has(js, "new Ext.window.Window"));
  EXPECT_TRUE(Has(js, "title:\"Other\""));
  EXPECT_FALSE(Has(js, "zolVars._mFrm_="));
  EXPECT_FALSE(Has(js, "\"cinfo\""));
  EXPECT_FALSE(Has(js, "Ext.container.Viewport"));
  // It shares the main form's viewport.
  EXPECT_EQ(other->Web()->JSViewPort(), main->Web()->JSViewPort());
  // An empty result means no syntax error was reported for the answer.
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"other form", js}}, false), "");
}

TEST_F(DesktopFormTest, BorderStylesAndIconsAtTheFirstRender) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  struct Case {
    const char* Settings;
    std::vector<String> Has, HasNot;
  };
  const Case cases[] = {
      {"  BorderStyle = bsNone\n",
       {"header:false", "border:false", "resizable:false"},
       {"maximizable", "x-zol-icon-contain"}},
      {"  BorderStyle = bsNoneSizeable\n", {"header:false"}, {"resizable", "maximizable"}},
      {"  BorderStyle = bsSingle\n", {"resizable:false", "maximizable:true", "minimizable:true"}, {}},
      {"  BorderStyle = bsSizeable\n", {"resizable:true", "maximizable:true"}, {}},
      {"  BorderStyle = bsDialog\n",
       {"resizable:false", "maximizable:false", "minimizable:false"},
       {"maximizable:true", "x-zol-icon-contain"}},
      {"  BorderStyle = bsToolWindow\n", {"maximizable:true"}, {"resizable"}},
      {"  BorderIcons = [biMinimize]\n",
       {"closable:false", "maximizable:false", "minimizable:true"},
       {"x-zol-icon-contain"}},
      {"  Movable = False\n  FormStyle = fsStayOnTop\n  RTL = True\n",
       {"draggable:false", "alwaysOnTop:true", "rtl:true"},
       {}},
      {"  Caption = '   '\n", {"title:\"&#160;\""}, {}},
      {"  KeyPreview = True\n  NavigateKeys.Enabled = True\n", {"keyprv=true", "gNavigate={e:true"}, {}},
      {"  Script.Strings = (\n    'window.__deskScript=1;')\n", {"window.__deskScript=1;"}, {}},
      {"  WindowState = wsMaximized\n", {".maximize()"}, {}},
  };
  // Each case re-registers the resource with its settings and shows a new form in its own request,
  // so no setting carries into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Settings);
    TDeskOtherForm* form = nullptr;
    const String js = ShowOther(main, c.Settings, form);
    ASSERT_NE(form, nullptr);
    for (const String& part : c.Has)
      EXPECT_TRUE(Has(js, part));
    for (const String& part : c.HasNot)
      EXPECT_FALSE(Has(js, part));
    EXPECT_EQ(zoltest::NodeSyntaxErrors({{c.Settings, js}}, false), "");
  }
}

TEST_F(DesktopFormTest, ADesktopResourceKeepsItsSettings) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TDeskOtherForm* form = nullptr;
  // The menu is named in Menu and defined as a child object in the same resource.
  ShowOther(main,
            "  BorderStyle = bsNoneSizeable\n  Position = poDesigned\n  WindowState = wsMaximized\n"
            "  FormStyle = fsMDIChild\n  Menu = DeskMenu\n  KeyPreview = True\n"
            "  MonitoredKeys.Enabled = True\n  PixelsPerInch = 120\n"
            "  object DeskMenu: TZolMainMenu\n  end\n",
            form);
  ASSERT_NE(form, nullptr);
  zol::TZolJSForm* web = form->Web();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->GetBorderStyle(), zol::bsNoneSizeable);
  EXPECT_EQ(web->GetPosition(), plat::poDesigned);
  EXPECT_EQ(web->GetWindowState(), plat::wsMaximized);
  EXPECT_EQ(web->GetFormStyle(), plat::fsMDIChild);
  EXPECT_TRUE(web->GetKeyPreview());
  EXPECT_TRUE(web->GetMonitoredKeys()->Enabled());
  ASSERT_NE(web->GetMenu(), nullptr);
  EXPECT_EQ(web->GetMenu()->Name(), "DeskMenu");
  EXPECT_EQ(form->GetMenu(), web->GetMenu());
  EXPECT_EQ(plat::GetObjectProp(form, "Menu"), web->GetMenu());
  EXPECT_EQ(plat::VarToStr(plat::GetPropValue(form, "BorderStyle")), "bsNoneSizeable");
  // PixelsPerInch is set to 120 in the resource but reads back as 96.
  EXPECT_EQ(plat::VarToStr(plat::GetPropValue(form, "PixelsPerInch")), "96");
  // The settings the proxy forwards in web mode live on the desktop web form only.
  EXPECT_EQ(form->GetNavigateKeys(), web->GetNavigateKeys());
  EXPECT_EQ(form->GetMonitoredKeys(), web->GetMonitoredKeys());
}

TEST_F(DesktopFormTest, AMainMenuMadeOnTheFormBecomesItsMenu) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  const zol::TZolThemeSizes s = Sizes();
  zol::TZolMainMenu* menu = nullptr;
  InSession(Session, [&] {
    // The menu is created with the form as owner, and that alone attaches it as the form's menu.
    // The client height then shrinks by the theme's menu band.
    const int before = main->Web()->GetClientHeight();
    menu = plat::NewComponent<zol::TZolMainMenu>(main);
    EXPECT_EQ(main->GetMenu(), menu);
    EXPECT_EQ(main->Web()->GetMenu(), menu);
    EXPECT_EQ(main->Web()->GetClientHeight(), before - s.MenuBandHeight);
    // A menu whose toolbar sits on a panel of its own takes no band from the form.
    auto* panel = plat::NewComponent<zol::TZolCustomContainerPanel>(main);
    menu->SetAttachedPanel(panel);
    EXPECT_TRUE(panel->HasMenu());
    EXPECT_EQ(main->Web()->GetClientHeight(), before);
    // Freeing the menu clears it on both the proxy and the web form.
    menu->Free();
    EXPECT_EQ(main->GetMenu(), nullptr);
    EXPECT_EQ(main->Web()->GetMenu(), nullptr);
    panel->Free();
  });
}

TEST_F(DesktopFormTest, PageModeMakesTheMainFormFillThePage) {
  // The page display mode is set only around OpenMain. It is reset at once, so only the main form
  // is borderless and later forms are windows.
  Env.Server->SetMainFormDisplayMode(zol::mfPage);
  TDeskMainForm* main = OpenMain();
  Env.Server->SetMainFormDisplayMode(zol::mfWindow);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->Web()->GetBorderless());
  for (const char* part : {"width:\"100%\"", "height:\"100%\"", ".render(Ext.getBody());",
                           "style:\"background:none\"", "\"afterrender\""})
    EXPECT_TRUE(Has(FirstPage, part));
  for (const char* part : {"\"beforeclose\"", "retfalse.beforeclose=1", "\"maximize\""})
    EXPECT_FALSE(Has(FirstPage, part));
  // Another form of the same session is a window.
  TDeskOtherForm* other = nullptr;
  ShowOther(main, "", other);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->Web()->GetBorderless());
  // The page's size reaches the borderless form.
  const String js = Post(main->Web()->JSViewPort(), "resize", "w=1200&h=900");
  EXPECT_EQ(main->Web()->Width(), 1200);
  EXPECT_EQ(main->Web()->Height(), 900);
  EXPECT_TRUE(Has(js, "setWidth(1200)"));
}

TEST_F(DesktopFormTest, ShowingWritesWhatTheKindOfWindowNeeds) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  const String mainWindow = Plain(main->Web()->JSWindow()->JSName());
  const String mainPanel = Plain(main->Web()->GetContainer()->JSName());
  struct Case {
    const char* Label;
    std::function<void(TDeskOtherForm*)> Show;
    std::function<void()> Before, After;
    std::vector<String> Has, HasNot;
  };
  // Each case makes its form in its own request. Before and After run in the session scope around
  // that request, so a changed main form style or alignment is undone before the next case.
  const Case cases[] = {
      {"a window",
       [](TDeskOtherForm* F) { F->Show(); },
       nullptr,
       nullptr,
       {".show(\"\");", ".retfalse.beforeclose=1;", "_axy_("},
       {"modal:true", "floating:false", "constrainTo"}},
      {"a modal show before loading",
       [](TDeskOtherForm* F) { F->ShowModalN(); },
       nullptr,
       nullptr,
       {"modal:true", ".show(\"\");"},
       {}},
      {"an MDI child",
       [](TDeskOtherForm* F) {
         F->Web()->SetFormStyle(plat::fsMDIChild);
         F->Show();
       },
       [&] { main->Web()->SetFormStyle(plat::fsMDIForm); },
       [&] { main->Web()->SetFormStyle(plat::fsNormal); },
       {"constrain:true", "constrainTo:" + mainPanel + ".getEl()", mainWindow + ".add("},
       {}},
      {"a child window of a client-aligned form",
       [&](TDeskOtherForm* F) {
         F->SetParent(main);
         F->Show();
       },
       [&] { main->SetAlignmentControl(zol::zolAlignmentClient); },
       [&] { main->SetAlignmentControl(zol::zolAlignmentServer); },
       {"floating:false", ".on(\"show\","},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TDeskOtherForm* form = nullptr;
    if (c.Before)
      InSession(Session, c.Before);
    const String js = InRequest(main, [&] {
      form = NewOther();
      c.Show(form);
    });
    if (c.After)
      InSession(Session, c.After);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Web()->Showing());
    for (const String& part : c.Has)
      EXPECT_TRUE(Has(js, part));
    for (const String& part : c.HasNot)
      EXPECT_FALSE(Has(js, part));
    EXPECT_EQ(zoltest::NodeSyntaxErrors({{c.Label, js}}, false), "");
    // Each form is freed in a request before the next case, so later answers hold only the new
    // form's statements.
    InRequest(main, [&] { form->Free(); });
  }
}

TEST_F(DesktopFormTest, APageFormLaidOutByTheBrowserIsTheViewportsItem) {
  // The client-aligned main resource is in place only while OpenMain runs. It is restored right
  // after, like the display mode.
  testsupport::RegisterResourceText("TDESKMAINFORM", "object DeskMainForm: TDeskMainForm\n"
                                                     "  ClientHeight = 300\n  ClientWidth = 400\n"
                                                     "  AlignmentControl = zolAlignmentClient\n"
                                                     "  Caption = 'Main'\nend\n");
  Env.Server->SetMainFormDisplayMode(zol::mfPage);
  TDeskMainForm* main = OpenMain();
  Env.Server->SetMainFormDisplayMode(zol::mfWindow);
  testsupport::RegisterResourceText("TDESKMAINFORM", "object DeskMainForm: TDeskMainForm\n"
                                                     "  ClientHeight = 300\n  ClientWidth = 400\n"
                                                     "  Caption = 'Main'\nend\n");
  ASSERT_NE(main, nullptr);
  const String panel = Plain(main->Web()->GetContainer()->JSName());
  EXPECT_TRUE(Has(FirstPage, "layout:\"fit\""));
  EXPECT_TRUE(Has(FirstPage, "items:[" + panel + "]"));
  EXPECT_FALSE(Has(FirstPage, ".render(Ext.getBody());"));
  EXPECT_TRUE(Has(FirstPage, "_saf_(" + panel + ");"));
}

// ---- sizes and centring

TEST_F(DesktopFormTest, ClientSizesFollowTheBorderStyleAndTheTheme) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  const zol::TZolThemeSizes s = Sizes();
  struct Case {
    const char* Settings;
    int Width, Height;
  };
  // The expected outer size is the client size plus a border on both sides, the band and the
  // bottom border. For example, with BorderWidth 5, BandHeight 30 and BorderBottomWidth 5, a
  // sizeable form is 310 x 235. A menu adds MenuBandHeight to the height.
  const Case cases[] = {
      {"  BorderStyle = bsSizeable\n", 300 + 2 * s.BorderWidth, 200 + s.BandHeight + s.BorderBottomWidth},
      {"  BorderStyle = bsNone\n", 300 + 2 * s.NoBorderBorderWidth,
       200 + s.NoBorderBandHeight + s.NoBorderBorderBottomWidth},
      {"  BorderStyle = bsNoneSizeable\n", 300 + 2 * s.NoBorderBorderWidth,
       200 + s.NoBorderBandHeight + s.NoBorderBorderBottomWidth},
      {"  Menu = DeskMenu\n  object DeskMenu: TZolMainMenu\n  end\n", 300 + 2 * s.BorderWidth,
       200 + s.BandHeight + s.BorderBottomWidth + s.MenuBandHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Settings);
    TDeskOtherForm* form = nullptr;
    ShowOther(main, c.Settings, form);
    ASSERT_NE(form, nullptr);
    // The loader turned the client size into the outer size; the web form answers it back.
    EXPECT_EQ(form->Web()->Width(), c.Width);
    EXPECT_EQ(form->Web()->Height(), c.Height);
    EXPECT_EQ(form->Web()->GetClientWidth(), 300);
    EXPECT_EQ(form->Web()->GetClientHeight(), 200);
  }
}

TEST_F(DesktopFormTest, CentringNeedsAKnownScreen) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  struct Case {
    int ScreenW, ScreenH, Width, Height;
    int Left, Top;
  };
  // Centring uses half the free space, so (1024-320)/2 = 352 and (768-240)/2 = 264. A form wider
  // than the screen gets (1024-1100)/2 = -38, with no clamping. With no known screen, the position
  // stays at 7,9 from SetBounds.
  const Case cases[] = {
      {1024, 768, 320, 240, 352, 264},
      {1024, 768, 1100, 240, -38, 264},
      {0, 0, 320, 240, 7, 9}, // unknown screen: the position stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    InSession(Session, [&] {
      Session->ZolGUIApplication()->SetScreenWH(c.ScreenW, c.ScreenH);
      zol::TZolJSForm* web = main->Web();
      // Setting poDesigned first keeps SetBounds from being centred at once. Switching to
      // poScreenCenter afterwards is what centres the form.
      web->SetPosition(plat::poDesigned);
      main->SetBounds(7, 9, c.Width, c.Height);
      web->SetPosition(plat::poScreenCenter);
      EXPECT_EQ(web->Left(), c.Left);
      EXPECT_EQ(web->Top(), c.Top);
      EXPECT_EQ(web->RenderXY(plat::TPoint{0, 0}), c.ScreenW != 0 || !web->ConfigAvailable(web->JSWindow()));
    });
  }
}

// ---- window events as the browser posts them

TEST_F(DesktopFormTest, WindowEventsReachTheFormWithTheProxyAsSender) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  zol::TZolJSForm* web = main->Web();
  zol::TExtContainer* window = web->JSWindow();
  // The handlers are set on the web form but bound to the proxy, so each recorded Sender must be
  // main.
  InSession(Session, [&] {
    web->SetOnFormResize(plat::TNotifyEvent(main, &TDeskForm::Note));
    web->SetOnActivate(plat::TNotifyEvent(main, &TDeskForm::Note));
    web->SetOnDeactivate(plat::TNotifyEvent(main, &TDeskForm::Note));
    web->SetOnClose(plat::TCloseEvent(main, &TDeskForm::NoteClose));
    web->SetOnScreenResize(zol::TResizeEvent(main, &TDeskForm::NoteScreen));
  });
  struct Case {
    const char* Label;
    zol::TExtObject* Obj;
    const char* Evt;
    const char* Params;
    std::vector<String> Seen;
    std::function<void()> Check;
  };
  // The cases share one form and run in order. A resize without a height, with non-numeric values
  // or with a negative width changes nothing and notifies no one, so main keeps the 500 x 400 from
  // the first case. A move accepts negative coordinates. A viewport report of 0 x 0 reaches no
  // handler.
  const Case cases[] = {
      {"resize",
       window,
       "resize",
       "w=500&h=400",
       {"notify"},
       [&] {
         EXPECT_EQ(web->Width(), 500);
         EXPECT_EQ(main->Width(), 500);
         EXPECT_EQ(main->Height(), 400);
       }},
      {"resize without height", window, "resize", "w=600", {}, [&] { EXPECT_EQ(main->Width(), 500); }},
      {"resize, not numeric", window, "resize", "w=abc&h=300", {}, [&] { EXPECT_EQ(main->Height(), 400); }},
      {"resize, negative", window, "resize", "w=-20&h=300", {}, [&] { EXPECT_EQ(main->Height(), 400); }},
      {"move",
       window,
       "move",
       "x=-5&y=30",
       {},
       [&] {
         EXPECT_EQ(main->Left(), -5);
         EXPECT_EQ(main->Top(), 30);
       }},
      {"first activation", window, "activate", "", {"notify"}, nullptr},
      {"second activation", window, "activate", "", {"notify"}, nullptr},
      {"deactivation", window, "deactivate", "", {"notify"}, nullptr},
      {"viewport report",
       web->JSViewPort(),
       "resize",
       "w=1280&h=800",
       {"screen"},
       [&] {
         EXPECT_EQ(Session->ZolGUIApplication()->ScreenWidth(), 1280);
         EXPECT_EQ(main->Keys.back(), "1280x800");
       }},
      {"viewport report of nothing", web->JSViewPort(), "resize", "w=0&h=0", {}, nullptr},
      {"close tool", window, "beforeclose", "", {"close"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    main->Seen.clear();
    const String js = Post(c.Obj, c.Evt, c.Params);
    ASSERT_EQ(main->Seen.size(), c.Seen.size()) << js;
    for (size_t i = 0; i < c.Seen.size(); ++i) {
      EXPECT_EQ(main->Seen[i].first, c.Seen[i]);
      EXPECT_EQ(main->Seen[i].second, main);
    }
    if (c.Check)
      InSession(Session, c.Check);
  }
}

TEST_F(DesktopFormTest, OnlyTheFirstActivationOfTheMainFormAsksForThePageSize) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  zol::TExtContainer* window = main->Web()->JSWindow();
  // Only the first activation writes the statement that posts the page's size back. The second
  // answer leaves it out.
  const String first = Post(window, "activate");
  EXPECT_TRUE(Has(first, "\"resize\",[\"w=\"+"));
  EXPECT_TRUE(Has(first, ".getWidth(),\"h=\"+"));
  EXPECT_TRUE(Has(first, "if(Ext.Msg.isVisible())Ext.Msg.toFront();"));
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"activation", first}}, false), "");
  const String second = Post(window, "activate");
  EXPECT_FALSE(Has(second, ".getWidth()"));
}

TEST_F(DesktopFormTest, MaximizeAndRestoreRealignInEitherOrder) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  zol::TZolJSForm* web = main->Web();
  zol::TExtContainer* window = web->JSWindow();
  // The maximize comes after its resize: the new size is taken at once.
  Post(window, "resize", "w=800&h=600");
  Post(window, "maximize");
  EXPECT_TRUE(web->Maximized());
  EXPECT_FALSE(web->AlignPending());
  // PrevSize keeps the size taken from the resize that came before the maximize.
  EXPECT_EQ(web->PrevSize().X, 800);
  // The restore comes before its resize: the resize saves the size.
  Post(window, "restore");
  EXPECT_FALSE(web->Maximized());
  EXPECT_TRUE(web->AlignPending());
  Post(window, "resize", "w=640&h=480");
  EXPECT_FALSE(web->AlignPending());
  EXPECT_EQ(web->PrevSize().X, 640);
  EXPECT_EQ(web->PrevSize().Y, 480);
}

TEST_F(DesktopFormTest, KeysAndSubmitReachTheForm) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  zol::TZolJSForm* web = main->Web();
  // The handlers are set within a request, so its answer carries the listeners they add.
  String listeners = InRequest(main, [&] {
    web->SetOnKeyDown(plat::TKeyEvent(main, &TDeskForm::NoteKey));
    web->SetOnKeyPress(plat::TKeyPressEvent(main, &TDeskForm::NoteKeyPress));
    web->SetOnSubmit(plat::TNotifyEvent(main, &TDeskForm::Note));
    web->SetOnCancel(plat::TNotifyEvent(main, &TDeskForm::Note));
  });
  for (const char* evt : {"\"keydown\"", "\"keypress\"", "\"submit\"", "\"cancel\""})
    EXPECT_TRUE(Has(listeners, evt));
  zol::TExtContainer* panel = web->GetContainer();
  struct Case {
    const char* Evt;
    const char* Params;
    std::vector<String> Seen;
    String Key;
  };
  // A case with an empty Key checks only which handlers ran, not the recorded keys. An empty
  // keypress reaches no handler.
  const Case cases[] = {
      {"keydown", "key=65&shift=5", {"key"}, "65/5"},
      // The first character as posted (percent-encoded), not its first byte.
      {"keypress", "key=%C3%A9", {"keypress"}, "233"},
      {"keypress", "key=%F0%9F%98%80x", {"keypress"}, "128512"},
      {"keypress", "key=", {}, ""},
      {"submit", "", {"notify"}, ""},
      {"cancel", "", {"notify"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Evt) + " " + c.Params);
    main->Seen.clear();
    main->Keys.clear();
    Post(panel, c.Evt, c.Params);
    ASSERT_EQ(main->Seen.size(), c.Seen.size());
    for (size_t i = 0; i < c.Seen.size(); ++i) {
      EXPECT_EQ(main->Seen[i].first, c.Seen[i]);
      EXPECT_EQ(main->Seen[i].second, main);
    }
    if (!c.Key.empty()) {
      ASSERT_EQ(main->Keys.size(), 1u);
      EXPECT_EQ(main->Keys[0], c.Key);
    }
  }
  // A cleared handler takes its listener away.
  const String removed = InRequest(main, [&] { web->SetOnSubmit(plat::TNotifyEvent()); });
  EXPECT_TRUE(Has(removed, "\"submit\""));
}

TEST_F(DesktopFormTest, PostedTextsArriveDecoded) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  zol::TExtContainer* window = main->Web()->JSWindow();
  // The client report of the master form, percent-encoded as the page posts it.
  Post(window, "cinfo", "ci=br%3D33%3Bos%3D1%3Bbv%3D120%3Bww%3D1280%3Bwh%3D720");
  EXPECT_EQ(Session->ZolGUIApplication()->ScreenWidth(), 1280);
  EXPECT_EQ(Session->ZolGUIApplication()->ScreenHeight(), 720);
  // A prompt's answer reaches its callback as typed.
  int result = -1;
  String text;
  InRequest(main, [&] {
    main->Prompt("Name", "", plat::mtConfirmation, plat::TMsgDlgButtons{plat::mbOK},
                 [&](plat::TComponent*, int Res, const String& Text) {
                   result = Res;
                   text = Text;
                 });
  });
  // ButtonID ok reaches the callback as 1. The text is decoded exactly once, so %25 arrives as a
  // literal %.
  Post(window, "promptcallback", "ButtonID=ok&text=Zo%C3%AB%20%26%20Ann%25");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text, "Zo\xC3\xAB & Ann%");
}

// ---- message boxes

TEST_F(DesktopFormTest, MessageBoxesAsTheDesktopWritesThem) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  zol::TZolJSForm* web = main->Web();
  struct Case {
    const char* Label;
    std::function<void()> Work;
    std::vector<String> Has, HasNot;
  };
  const plat::TMsgDlgButtons yesNo{plat::mbYes, plat::mbNo};
  // Each case's Work runs inside its own request.
  const Case cases[] = {
      {"message",
       [&] { web->WebMsgShow("App", "Hello", "", "", false); },
       {"Ext.Msg.show({title:\"App\",msg:\"Hello\",buttons:Ext.MessageBox.OK});"},
       {}},
      {"progress",
       [&] { web->ShowProgress("Working"); },
       {",msg:\"Working\",progress: true,closable:false});"},
       {}},
      {"progress update and end",
       [&] {
         web->UpdateProgress(0.5, "Half");
         web->HideProgress();
       },
       {"Ext.Msg.updateProgress(0.5,\"Half\");", "Ext.Msg.hide();"},
       {}},
      {"yes/no with callback",
       [&] { main->MessageDlg("Sure?", plat::mtConfirmation, yesNo, [](auto*, int) {}); },
       {"var m=Ext.Msg.show({title:\"Confirm\",msg:\"Sure?\",buttons:Ext.MessageBox.YES+Ext.MessageBox.NO,fn:"
        "function(bid,t){ajaxRequest(",
        "\"callback\",{ButtonID:bid})},icon:Ext.Msg.QUESTION});"},
       {"buttonText"}},
      {"warning with OK",
       [&] { main->MessageDlgN("Careful", plat::mtWarning, plat::TMsgDlgButtons{plat::mbOK}); },
       {"title:\"Warning\",msg:\"Careful\",buttons:Ext.MessageBox.OK,icon:Ext.Msg.WARNING});"},
       {}},
      {"custom type keeps its answer",
       [&] { main->MessageDlg("Pick", plat::mtCustom, plat::TMsgDlgButtons{plat::mbOK}, [](auto*, int) {}); },
       {"var m=Ext.Msg.show({msg:\"Pick\",buttons:Ext.MessageBox.OK,fn:function(bid,t){"},
       {"title", "icon"}},
      {"prompt",
       [&] {
         main->Prompt(
             "Name", "Ann", plat::mtConfirmation, plat::TMsgDlgButtons{plat::mbOK, plat::mbCancel},
             [](auto*, int, const String&) {}, true);
       },
       {"buttons:Ext.MessageBox.OK+Ext.MessageBox.CANCEL", "\"promptcallback\",{ButtonID:bid, text:t})}",
        "prompt:true,multiline:true,value:\"Ann\"", "m.textField.inputEl.dom.type=\"text\";"},
       {}},
      {"password prompt",
       [&] {
         // The leading "@*" makes the prompt a password field, and it is cut from the message
         // shown.
         main->Prompt("@*Secret", "", plat::mtConfirmation, plat::TMsgDlgButtons{plat::mbOK},
                      [](auto*, int, const String&) {});
       },
       {"msg:\"Secret\"", "m.textField.inputEl.dom.type=\"password\";"},
       {"@*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    const String js = InRequest(main, c.Work);
    for (const String& part : c.Has)
      EXPECT_TRUE(Has(js, part));
    // Absent parts are checked only right after the opening "m=Ext.Msg.show({". A part may still
    // appear elsewhere in the answer.
    for (const String& part : c.HasNot)
      EXPECT_FALSE(Has(js, String("m=Ext.Msg.show({") + part));
    EXPECT_EQ(zoltest::NodeSyntaxErrors({{c.Label, js}}, false), "");
  }
}

TEST_F(DesktopFormTest, ARightToLeftApplicationUsesItsOwnBox) {
  OpenMain();
  ASSERT_NE(Session, nullptr);
  // RTL is switched on after the session opened, so only forms shown later use the right-to-left
  // box.
  Session->ZolMainModule()->SetRTL(true);
  TDeskMainForm* main = plat::ObjectAs<TDeskMainForm>(Session->ZolMainModule()->MainForm());
  TDeskOtherForm* other = nullptr;
  String js = ShowOther(main, "", other);
  ASSERT_NE(other, nullptr);
  js += InRequest(main, [&] { other->Web()->WebMsgShow("App", "Hello", "", "", false); });
  EXPECT_TRUE(Has(js, "Ext.RtlMsg.show({title:\"App\",msg:\"Hello\""));
}

// ---- leaving the browser

TEST_F(DesktopFormTest, DestroyedFormsLeaveTheBrowserUnlessTheBrowserClosedThem) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TDeskOtherForm* form = nullptr;
  ShowOther(main, "", form);
  ASSERT_NE(form, nullptr);
  const String window = Plain(form->Web()->JSWindow()->JSName());
  // Freeing a shown form in a request first turns off its beforeclose guard, then closes its
  // window.
  const String js = InRequest(main, [&] { form->Free(); });
  EXPECT_TRUE(Has(js, window + ".retfalse.beforeclose=0;"));
  EXPECT_TRUE(Has(js, window + ".close();"));

  // A window the browser hid itself (without FreeOnClose) is let go, not hidden again.
  ShowOther(main, "  FreeOnClose = False\n", form);
  ASSERT_NE(form, nullptr);
  const String name = Plain(form->Web()->JSWindow()->JSName());
  // A hide posted by the browser marks the form as not showing. The answer only drops the guard
  // and does not hide the window again.
  const String hidden = Post(form->Web()->JSWindow(), "hide");
  EXPECT_FALSE(form->Web()->Showing());
  EXPECT_TRUE(Has(hidden, name + ".retfalse.beforeclose=0;"));
  EXPECT_FALSE(Has(hidden, name + ".hide("));
  EXPECT_FALSE(Has(hidden, name + ".setVisible("));

  // The main form always goes when closed; closed by the browser, it writes nothing as it goes.
  const String unfreed = InRequest(main, [&] { main->Web()->SetFreeOnClose(false); });
  EXPECT_TRUE(Has(unfreed, ".closeAction=\"hide\";"));
  const String mainName = Plain(main->Web()->JSWindow()->JSName());
  String closed = Post(main->Web()->JSWindow(), "hide");
  // The session frees it with its clean-up, at the latest in the next request.
  closed += Post(form->Web()->JSWindow(), "deactivate");
  EXPECT_FALSE(webformtest::Listed(Session, main));
  EXPECT_FALSE(Has(closed, mainName + ".close("));
  EXPECT_FALSE(Has(closed, mainName + ".destroy("));
}

// A form made in an Ajax request whose resource fails once its controls are read: its answer ends
// every browser object it made, the controls too, which had not joined the window yet.
TEST_F(DesktopFormTest, AFailedReadInALaterRequestLeavesNoControlsInTheBrowser) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  // After the failed read the form list must be as long as before.
  const size_t before = Session->Forms().size();
  testsupport::RegisterResourceText("TDESKOTHERFORM", "object DeskOtherForm: TDeskOtherForm\n" +
                                                          webformtest::kReadThenFail + "end\n");
  // The exception is caught inside Work, so the request still completes and returns its answer.
  const String answer = InRequest(main, [&] { EXPECT_THROW(NewOther(), std::exception); });
  EXPECT_EQ(Session->Forms().size(), before);
  EXPECT_EQ(webformtest::NotEnded(answer), "") << answer;
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"failed read", answer}}, false), "");
}

TEST_F(DesktopFormTest, ABorderlessMainFormIsDestroyedPieceByPiece) {
  Env.Server->SetMainFormDisplayMode(zol::mfPage);
  TDeskMainForm* main = OpenMain();
  Env.Server->SetMainFormDisplayMode(zol::mfWindow);
  ASSERT_NE(main, nullptr);
  zol::TZolJSForm* web = main->Web();
  const String viewport = Plain(web->JSViewPort()->JSName());
  const String panel = Plain(web->GetContainer()->JSName());
  const String window = Plain(web->JSWindow()->JSName());
  String js;
  // The main form is freed outside any request. Take collects what the destruction wrote, which
  // must end the viewport, then the panel, then the window.
  InSession(Session, [&] {
    main->Free();
    js = Take(Session);
  });
  const size_t v = js.find(viewport + ".destroy();"), p = js.find(panel + ".destroy();"),
               w = js.find(window + ".destroy();");
  ASSERT_NE(v, String::npos) << js;
  ASSERT_NE(p, String::npos) << js;
  ASSERT_NE(w, String::npos) << js;
  EXPECT_LT(v, p);
  EXPECT_LT(p, w);
}

TEST_F(DesktopFormTest, AFormClosedInItsOnShowGoesAtTheEndOfTheRequest) {
  TDeskMainForm* main = OpenMain();
  ASSERT_NE(main, nullptr);
  TDeskOtherForm* form = nullptr;
  bool closed = false;
  // The callback closes the form from inside its own OnShow.
  TDeskForm::NextOnShow = [&](TDeskForm* F) {
    F->Close();
    closed = true;
  };
  InRequest(main, [&] {
    form = NewOther();
    form->Show();
  });
  // It was shown to the end and goes with the session's next clean-up.
  EXPECT_TRUE(closed);
  EXPECT_TRUE(form->Web()->FormShown());
  // An empty request is enough for the session's clean-up to drop the form closed in the earlier
  // request.
  InRequest(main, [] {});
  EXPECT_FALSE(webformtest::Listed(Session, form));
}

} // namespace deskformtest
