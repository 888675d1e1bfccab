// Where the desktop form proxy's published settings live: read from a form resource in web mode,
// set by name in desktop (designer) mode, and the loader's property list of desktop web forms.
#include "forms/WebFormTestSupport.h"

#include "bridge/BridgeTestSupport.h"
#include "forms/zolGUIStream.h"
#include "platform/rtti/PropAccess.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"
#include "server/RoutingTestSupport.h"
#include "support/ResourceTextSupport.h"

#include <functional>

namespace webformtest {

// A form whose resource sets the settings; its published handlers are what the resource binds.
class TTestSettingsForm : public TTestWebForm {
  PLAT_CLASS(TTestSettingsForm, TTestWebForm)
public:
  void FormEvent(plat::TObject*) {}
  void FormCloseEvent(plat::TObject*, plat::TCloseAction&) {}
};

PLAT_IMPLEMENT_PUBLISHED(TTestSettingsForm, TTestWebForm) {
  P.Method("FormEvent", &TTestSettingsForm::FormEvent);
  P.Method("FormCloseEvent", &TTestSettingsForm::FormCloseEvent);
}

} // namespace webformtest

namespace {

using namespace zol;
using namespace webformtest;

// The target of an event, for a setting that holds one.
plat::TObject* target(const plat::TMethod& M) {
  return M.code ? M.data : nullptr;
}

const char* const kSettingsResource = "object TestSettingsForm: TTestSettingsForm\n"
                                      "  Caption = 'Orders'\n"
                                      "  Color = clRed\n"
                                      "  Constraints.MaxWidth = 500\n"
                                      "  Constraints.MinHeight = 50\n"
                                      "  BorderStyle = bsDialog\n"
                                      "  Position = poDesigned\n"
                                      "  WindowState = wsMaximized\n"
                                      "  FormStyle = fsStayOnTop\n"
                                      "  KeyPreview = True\n"
                                      "  AutoScroll = True\n"
                                      "  Movable = False\n"
                                      "  RTL = True\n"
                                      "  PageMode = True\n"
                                      "  FreeOnClose = False\n"
                                      "  ImageIndex = 3\n"
                                      "  Layout = 'fit'\n"
                                      "  AlignmentControl = zolAlignmentClient\n"
                                      "  OnShow = FormEvent\n"
                                      "  OnResize = FormEvent\n"
                                      "  OnClick = FormEvent\n"
                                      "  OnMouseEnter = FormEvent\n"
                                      "  OnMouseLeave = FormEvent\n"
                                      "  OnActivate = FormEvent\n"
                                      "  OnDeactivate = FormEvent\n"
                                      "  OnClose = FormCloseEvent\n"
                                      "end\n";

TEST_F(WebFormTest, ResourceSettingsEndWhereTheFormKeepsThem) {
  testsupport::RegisterResourceText("TTESTSETTINGSFORM", kSettingsResource);
  TZolGUISession* session = Open();
  ASSERT_NE(session, nullptr);
  TTestSettingsForm* form = Make<TTestSettingsForm>(session);
  ASSERT_NE(form, nullptr);
  TZolBaseJSForm* web = form->WebForm();
  ASSERT_NE(web, nullptr);

  // Each setting as the web form holds it, or, for the settings the base web form does not
  // have, as the form holds it; and the same text read back through the form by name.
  struct Case {
    const char* Name;
    String Expected;
    std::function<String()> Held;
  };
  const auto onWeb = [&](const char* Name) {
    return [&, Name] { return plat::VarToStr(plat::GetPropValue(web, Name)); };
  };
  const auto flag = [](bool B) { return String(B ? "True" : "False"); };
  const Case cases[] = {
      {"Caption", "Orders", [&] { return web->GetCaption(); }},
      {"Color", std::to_string(plat::clRed), onWeb("Color")},
      {"Movable", "False", [&] { return flag(web->GetMovable()); }},
      {"RTL", "True", [&] { return flag(web->GetRTL()); }},
      {"PageMode", "True", [&] { return flag(web->GetPageMode()); }},
      {"FreeOnClose", "False", [&] { return flag(web->GetFreeOnClose()); }},
      {"ImageIndex", "3", [&] { return std::to_string(web->GetImageIndex()); }},
      {"Layout", "fit", [&] { return web->GetLayout(); }},
      {"AlignmentControl", "zolAlignmentClient", onWeb("AlignmentControl")},
      {"AutoScroll", "True", [&] { return flag(web->GetAutoScroll()); }},
      {"BorderStyle", "bsDialog",
       [&] {
         return plat::GetEnumName(plat::TypeInfo<zol::TFormBorderStyle>(), int64_t(form->GetFBorderStyle()));
       }},
      {"Position", "poDesigned",
       [&] { return plat::GetEnumName(plat::TypeInfo<plat::TPosition>(), int64_t(form->Position())); }},
      {"WindowState", "wsMaximized",
       [&] { return plat::GetEnumName(plat::TypeInfo<plat::TWindowState>(), int64_t(form->WindowState())); }},
      {"FormStyle", "fsStayOnTop",
       [&] { return plat::GetEnumName(plat::TypeInfo<plat::TFormStyle>(), int64_t(form->FormStyle())); }},
      {"KeyPreview", "True", [&] { return flag(form->GetKeyPreview()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Held(), c.Expected);
    EXPECT_EQ(plat::VarToStr(plat::GetPropValue(form, c.Name)), c.Expected);
  }
  EXPECT_EQ(web->GetConstraints()->MaxWidth(), 500);
  EXPECT_EQ(web->GetConstraints()->MinHeight(), 50);
  EXPECT_EQ(plat::GetObjectProp(form, "Constraints"), web->GetConstraints());

  // Events: on the web form where it has them, else on the form; the handler's object is the form.
  struct EventCase {
    const char* Name;
    plat::TObject* Held;
  };
  const EventCase events[] = {
      {"OnShow", target(web->GetOnShow().ToMethod())},
      {"OnResize", target(web->GetOnFormResize().ToMethod())},
      {"OnClick", target(web->GetOnClick().ToMethod())},
      {"OnMouseEnter", target(web->GetOnMouseEnter().ToMethod())},
      {"OnMouseLeave", target(web->GetOnMouseLeave().ToMethod())},
      {"OnClose", target(web->GetOnClose().ToMethod())},
      {"OnActivate", target(form->FOnActivate.ToMethod())},
      {"OnDeactivate", target(form->FOnDeactivate.ToMethod())},
  };
  for (const EventCase& e : events) {
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(e.Held, form);
    EXPECT_EQ(target(plat::GetMethodProp(form, e.Name)), form);
  }
  // The platform form's own fields stay empty in web mode; its caption reads the web form's.
  EXPECT_FALSE(form->OnShow);
  EXPECT_FALSE(form->OnClose);
  EXPECT_EQ(form->plat::TControl::Caption(), "");
  EXPECT_EQ(form->Caption(), "Orders");
}

// Outside a session the form keeps its settings itself.
TEST(FormSettingsDesktop, SettingsSetByNameStayOnTheForm) {
  auto* form = plat::ConstructBy(plat::NewInstanceOf<TZolForm>(TZolForm::StaticClass()), [](TZolForm* F) {
    F->SetDesigning(true);
    F->Create(nullptr);
  });
  plat::TAutoFree<TZolForm> owned(form);
  ASSERT_EQ(form->WebForm(), nullptr);
  ASSERT_TRUE(form->VCLMode());
  struct Case {
    const char* Name;
    const char* Value;
  };
  const Case cases[] = {
      {"Caption", "Orders"},
      {"Color", "255"},
      {"ClientWidth", "400"},
      {"ClientHeight", "300"},
      {"BorderStyle", "bsDialog"},
      {"Position", "poDesigned"},
      {"WindowState", "wsMaximized"},
      {"FormStyle", "fsStayOnTop"},
      {"Movable", "False"},
      {"RTL", "True"},
      {"PageMode", "True"},
      {"FreeOnClose", "False"},
      {"ImageIndex", "3"},
      {"Layout", "fit"},
      {"KeyPreview", "True"},
      {"AutoScroll", "True"},
      {"AlignmentControl", "zolAlignmentClient"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    plat::SetPropValue(form, c.Name, plat::Variant(c.Value));
    EXPECT_EQ(plat::VarToStr(plat::GetPropValue(form, c.Name)), c.Value);
  }
  EXPECT_EQ(form->Caption(), "Orders");
  EXPECT_EQ(form->Color(), plat::clRed);
  EXPECT_EQ(form->GetFBorderStyle(), zol::bsDialog);
  // Defaults of a new desktop form.
  auto* fresh = plat::ConstructBy(plat::NewInstanceOf<TZolForm>(TZolForm::StaticClass()), [](TZolForm* F) {
    F->SetDesigning(true);
    F->Create(nullptr);
  });
  plat::TAutoFree<TZolForm> ownedFresh(fresh);
  EXPECT_EQ(plat::VarToStr(plat::GetPropValue(fresh, "ImageIndex")), "-1");
  EXPECT_EQ(plat::VarToStr(plat::GetPropValue(fresh, "Layout")), "absolute");
  EXPECT_EQ(plat::VarToStr(plat::GetPropValue(fresh, "MonitorScreenResize")), "True");
  EXPECT_EQ(plat::VarToStr(plat::GetPropValue(fresh, "PixelsPerInch")), "96");
}

// The loader keeps the root settings of a desktop form that its web form takes: every name the
// list adds to the container's is one the form publishes, and every setting the form hands its
// web form is on the list.
TEST(FormSettingsList, TheDesktopWebFormListAgreesWithThePublishedSettings) {
  const plat::TStrings* list = ZolJSForm_FormPropList();
  ASSERT_NE(list, nullptr);
  const TZolFormClassOps* ops = ZolFormClassOps(TZolForm::StaticClass());
  ASSERT_NE(ops, nullptr);
  ASSERT_NE(ops->GetJSFormPropList, nullptr);
  EXPECT_EQ(ops->GetJSFormPropList(), list);
  for (int i = 0; i < list->Count(); ++i) {
    const String name = list->Strings(i);
    if (plat::IsPublishedProp(TZolContainer::StaticClass(), name))
      continue;
    EXPECT_TRUE(plat::IsPublishedProp(TZolForm::StaticClass(), name)) << name;
  }
  for (const char* name :
       {"Caption",       "Color",         "ClientWidth",    "ClientHeight",     "Icon",
        "OnShow",        "OnResize",      "Constraints",    "BorderStyle",      "Position",
        "WindowState",   "FormStyle",     "OnClick",        "OnClose",          "OnActivate",
        "OnDeactivate",  "OnMouseDown",   "OnMouseUp",      "OnMouseEnter",     "OnMouseLeave",
        "OnKeyDown",     "OnKeyUp",       "OnKeyPress",     "AlignmentControl", "Layout",
        "LayoutConfig",  "LayoutAttribs", "BorderIcons",    "ScreenMask",       "RTL",
        "FreeOnClose",   "ActiveControl", "Visible",        "Script",           "PageMode",
        "Images",        "ImageIndex",    "OnScreenResize", "OnSessionIdle",    "OnReady",
        "OnBeforeShow",  "OnAfterShow",   "OnDestroy",      "Movable",          "MonitorScreenResize",
        "MonitoredKeys", "NavigateKeys",  "KeyPreview",     "AutoScroll",       "Menu",
        "OnSubmit",      "OnCancel",      "Font",           "ClientEvents",     "OnAjaxEvent",
        "OnCreate"}) {
    EXPECT_GE(list->IndexOf(name), 0) << name;
    EXPECT_TRUE(plat::IsPublishedProp(TZolForm::StaticClass(), name)) << name;
  }
}

} // namespace

namespace webformtest {

// A panel that makes a child panel at its first render, as a frame makes its parts.
class TSpawningPanel : public zol::TZolCustomContainerPanel {
  PLAT_CLASS(TSpawningPanel, zol::TZolCustomContainerPanel)
public:
  zol::TZolCustomContainerPanel* Spawned = nullptr;

protected:
  void LoadCompleted() override {
    inherited::LoadCompleted();
    if (Spawned)
      return;
    Spawned = plat::NewComponent<zol::TZolCustomContainerPanel>(Owner());
    Spawned->SetName(Name() + "Part");
    Spawned->SetParent(this);
  }
};
PLAT_IMPLEMENT_CLASS(TSpawningPanel, zol::TZolCustomContainerPanel)

// Makes panels on the form it is given when a browser event reaches the form.
class TPanelMaker : public plat::TObject {
  PLAT_CLASS(TPanelMaker, plat::TObject)
public:
  void Create() {}
  zol::TZolForm* Form = nullptr;
  TSpawningPanel* Made = nullptr;
  void Make(plat::TObject*, const zol::String& EventName, zol::TZolStrings*) {
    if (EventName == "pad")
      Form->Padding()->SetBounds(10, 20, 0, 0);
    if (EventName != "make")
      return;
    Made = plat::NewComponent<TSpawningPanel>(Form);
    Made->SetName("MadeInHandler");
    Made->SetParent(Form);
  }
};
PLAT_IMPLEMENT_CLASS(TPanelMaker, plat::TObject)

} // namespace webformtest

namespace {

using namespace zol;
using namespace webformtest;

// An object name as the browser sees it, without the marks the answer's clean-up takes out.
String plain(String Name) {
  std::erase(Name, zol::CommandDelim);
  std::erase(Name, zol::IdentDelim);
  return Name;
}

class RenderLoopTest : public WebFormTest {
protected:
  String Request(const String& Query) { return PostEvent(Session, Query); }
  TZolGUISession* Session = nullptr;
};

// The statements that create a plain panel named Name with the given size and position.
String created(TZolControl* Panel, const String& Name, int W, int H, int X = 0, int Y = 0) {
  const String n = plain(Panel->GetThisJSName());
  return " " + n + "=new Ext.container.Container({id:\"" + n +
         "_id\",layout:\"absolute\",width:" + std::to_string(W) + ",height:" + std::to_string(H) +
         ",x:" + std::to_string(X) + ",y:" + std::to_string(Y) + "});" + n + ".nm=\"" + n + "\";_cdo_(\"" +
         Name + "\"," + n + ",null,TestMainForm);";
}

size_t count(const String& Text, const String& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != String::npos; at = Text.find(Part, at + 1))
    ++n;
  return n;
}

// A panel made in OnCreate and one made in an event handler are rendered in the answer of the
// request that made them; the part each makes at its first render (inside a render pass) is
// rendered by a further pass of the same answer, and the form's first-render set-up is not
// repeated by that pass.
TEST_F(RenderLoopTest, ComponentsMadeDuringARequestAreRenderedInItsAnswer) {
  plat::TAutoFree<TPanelMaker> maker(plat::NewObject<TPanelMaker>());
  TSpawningPanel* inCreate = nullptr;
  TTestWebForm::NextOnCreate = [&](TTestWebForm* Form) {
    inCreate = plat::NewComponent<TSpawningPanel>(Form);
    inCreate->SetName("MadeInCreate");
    inCreate->SetParent(Form);
    maker->Form = Form;
    Form->SetOnAjaxEvent(TZolAjaxEvent(maker.get(), &TPanelMaker::Make));
  };
  Session = Open();
  ASSERT_NE(Session, nullptr);
  ASSERT_NE(inCreate, nullptr);
  ASSERT_NE(inCreate->Spawned, nullptr);
  const String partAdded = created(inCreate->Spawned, "MadeInCreatePart", 256, 128) +
                           plain(inCreate->GetThisJSName()) + ".add(" +
                           plain(inCreate->Spawned->GetThisJSName()) + ");";
  EXPECT_EQ(count(FirstPage, created(inCreate, "MadeInCreate", 256, 128)), 1u) << FirstPage;
  EXPECT_EQ(count(FirstPage, partAdded), 1u) << FirstPage;
  EXPECT_EQ(count(FirstPage, "Ext.util.Format.decimalSeparator="), 1u) << FirstPage;
  EXPECT_EQ(count(FirstPage, "_cdo_(\"TestMainForm\");"), 1u) << FirstPage;

  const String answer = Request("Obj=" + plain(maker->Form->WebForm()->GetThisJSName()) + "&Evt=make");
  ASSERT_NE(maker->Made, nullptr);
  ASSERT_NE(maker->Made->Spawned, nullptr);
  const String made = plain(maker->Made->GetThisJSName());
  EXPECT_EQ(answer, created(maker->Made, "MadeInHandler", 256, 128) +
                        created(maker->Made->Spawned, "MadeInHandlerPart", 256, 128) + made + ".add(" +
                        plain(maker->Made->Spawned->GetThisJSName()) + ");");
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"answer", answer}}), "");
}

// The form's padding places its aligned controls: at their first render, and again, with a
// position statement, when it changes later.
TEST_F(RenderLoopTest, PaddingChangesRealignTheFormsControls) {
  plat::TAutoFree<TPanelMaker> maker(plat::NewObject<TPanelMaker>());
  TZolCustomContainerPanel* top = nullptr;
  TTestWebForm::NextOnCreate = [&](TTestWebForm* Form) {
    Form->SetBounds(0, 0, 400, 300);
    Form->Padding()->SetBounds(4, 6, 0, 0);
    top = plat::NewComponent<TZolCustomContainerPanel>(Form);
    top->SetName("Top");
    top->SetParent(Form);
    top->SetAlign(plat::alTop);
    maker->Form = Form;
    Form->SetOnAjaxEvent(TZolAjaxEvent(maker.get(), &TPanelMaker::Make));
  };
  Session = Open();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(count(FirstPage, created(top, "Top", 396, 128, 4, 6)), 1u) << FirstPage;
  const String answer = Request("Obj=" + plain(maker->Form->WebForm()->GetThisJSName()) + "&Evt=pad");
  const String n = plain(top->GetThisJSName());
  EXPECT_EQ(answer, "_ssz_(" + n + ",390,128);_sps_(" + n + ",10,20,false,null);");
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"answer", answer}}), "");
  EXPECT_EQ(top->Left(), 10);
  EXPECT_EQ(top->Top(), 20);
}

} // namespace
