// Mobile forms: the web form's sizes, its browser objects, the viewport reports, the message
// boxes, dialogs and toasts it writes, its removal from the browser, the mobile container panel
// and the class operations of the mobile form class.
#include "components/ControlTestSupport.h"
#include "forms/zolGUIStream.h"
#include "forms/zolGUImForm.h"
#include "forms/zolGUImJSForm.h"
#include "platform/rtti/ClassRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace controltest;
using zol::String;

constexpr int kBand = 47;  // the default theme's mobile title band
constexpr int kBorder = 6; // and its mobile border

class MobileFormTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    Form->Mobile = true;
  }
  // A mobile web form on the test form, named Name.
  zol::TZolmJSForm* NewMobile(const String& Name = "MForm") {
    auto* web = plat::NewComponent<zol::TZolmJSForm>(Form);
    web->SetName(Name);
    return web;
  }
};

// ---- sizes

struct SizeCase {
  const char* Label;
  bool FullScreen, Scrollable, TitleDocked, ShowTitle;
  int ExpectWidth, ExpectHeight;
};

TEST_F(MobileFormTest, ClientSizeBecomesOuterSizeByWindowKind) {
  const SizeCase cases[] = {
      {"full screen with title", true, false, false, true, 320, 480 + kBand},
      {"floating", false, false, false, true, 300 + 2 * kBorder, 200 + kBand + 2 * kBorder},
      {"floating without title", false, false, false, false, 300 + 2 * kBorder, 200 + 2 * kBorder},
      {"floating with docked title", false, false, true, true, 300, 200 + kBand},
      {"floating, scrollable", false, true, false, true, 300, 200 + kBand},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.Label);
    zol::TZolmJSForm* web = NewMobile(String("F") + std::to_string(&c - cases));
    web->SetFullScreen(c.FullScreen);
    web->SetScrollable(c.Scrollable);
    web->SetTitleDocked(c.TitleDocked);
    web->SetShowTitle(c.ShowTitle);
    const bool full = c.FullScreen;
    web->SetClientWidth(full ? 320 : 300);
    web->SetClientHeight(full ? 480 : 200);
    EXPECT_EQ(c.ExpectWidth, web->Width());
    EXPECT_EQ(c.ExpectHeight, web->Height());
    // The getters take the same allowances off again.
    EXPECT_EQ(full ? 320 : 300, web->GetClientWidth());
    EXPECT_EQ(full ? 480 : 200, web->GetClientHeight());
  }
}

TEST_F(MobileFormTest, ScrollHeightCountsOnlyWhenScrollableAndDockedTitleIsTakenOff) {
  zol::TZolmJSForm* web = NewMobile();
  web->SetBounds(0, 0, 320, 500);
  web->SetScrollHeight(900);
  EXPECT_EQ(500, web->FormScrollHeight());
  web->SetScrollable(true);
  EXPECT_EQ(900, web->FormScrollHeight());
  EXPECT_EQ(900, web->GetClientScrollHeight());
  web->SetTitleDocked(true);
  EXPECT_EQ(900 - kBand, web->GetClientScrollHeight());
}

// ---- browser objects

TEST_F(MobileFormTest, WebCreateDeclaresWindowFormPanelTitleBarAndCloseButton) {
  zol::TZolmJSForm* web = NewMobile();
  ASSERT_NE(nullptr, web->JSWindow());
  ASSERT_NE(nullptr, web->JSTitlebar());
  ASSERT_NE(nullptr, web->JSCloseButton());
  EXPECT_EQ("Ext.Container", web->JSWindow()->GetExtClassName());
  EXPECT_EQ("Ext.form.Panel", web->GetContainer()->GetExtClassName());
  EXPECT_EQ("Ext.Toolbar", web->JSTitlebar()->GetExtClassName());
  EXPECT_EQ("Ext.Button", web->JSCloseButton()->GetExtClassName());
  // The window is the main object; the form panel holds the controls.
  EXPECT_EQ(web->JSWindow(), web->GetJSControl());
  EXPECT_EQ(240, web->Width());
  EXPECT_EQ(320, web->Height());
  EXPECT_FALSE(web->GetVisible());
  const String js = Take("create");
  EXPECT_NE(String::npos, js.find("layout:\"vbox\"")) << js;
  EXPECT_NE(String::npos, js.find("titleAlign:\"center\"")) << js;
  // Only the master or main form registers itself and starts the viewport reports.
  EXPECT_EQ(String::npos, js.find("_mFrm_")) << js;
  EXPECT_EQ(String::npos, js.find("vpsize")) << js;
}

// ---- viewport reports

TEST_F(MobileFormTest, FirstViewportReportUnhidesAndSizesFullScreenForm) {
  zol::TZolmJSForm* web = NewMobile();
  NextRequest(true);
  web->HandleResize(360, 640);
  EXPECT_TRUE(web->Shown());
  EXPECT_EQ(360, web->Width());
  EXPECT_EQ(640, web->Height());
  EXPECT_EQ(360, web->PWidth());
  EXPECT_EQ(640, web->PHeight());
  const String js = Take("first report");
  EXPECT_NE(String::npos, js.find(".setHidden(false)")) << js;
  EXPECT_NE(String::npos, js.find("_hdmask_(")) << js;

  // Later reports: only a grown height or a change of both sizes the form again; the form
  // panel is not unhidden twice.
  struct Step {
    int W, H, ExpectW, ExpectH;
  } steps[] = {{360, 500, 360, 640}, {360, 700, 360, 700}, {700, 360, 700, 360}};
  for (const Step& s : steps) {
    web->HandleResize(s.W, s.H);
    EXPECT_EQ(s.ExpectW, web->Width());
    EXPECT_EQ(s.ExpectH, web->Height());
  }
  EXPECT_EQ(String::npos, Take("later reports").find("setHidden")) ;
}

TEST_F(MobileFormTest, FloatingFormKeepsItsSizeAndIsNotCentredWhileLoading) {
  zol::TZolmJSForm* web = NewMobile();
  web->SetFullScreen(false);
  web->SetBounds(0, 0, 312, 259);
  NextRequest(true);
  web->HandleResize(360, 640);
  web->HandleResize(640, 360);
  EXPECT_EQ(312, web->Width());
  EXPECT_EQ(259, web->Height());
  EXPECT_EQ(String::npos, Take("while loading").find("setCentered"));
}

// ---- messages, dialogs and toasts

TEST_F(MobileFormTest, ToastAndMessageBoxTexts) {
  zol::TZolmJSForm* web = NewMobile();
  NextRequest(true);
  web->ShowToast("Saved");
  EXPECT_NE(String::npos, Take("toast").find("Ext.toast(\"&nbsp;&nbsp;&nbsp;Saved&nbsp;&nbsp;&nbsp;\")"));

  web->WebMsgShow("App", "Hi \"you\"", String(), String(), false);
  EXPECT_NE(String::npos,
            Take("no button").find(
                "Ext.Msg.show({showAnimation:false,hideAnimation:false,title:\"App\",message:\"Hi \\\"you\\\"\"});"));
  web->WebMsgShow("App", "Hi", "\"Okay\"", ",fn:function(bid){ajaxRequest(O1,\"callback\",{ButtonID:bid})}", false);
  EXPECT_NE(String::npos,
            Take("button").find("message:\"Hi\",buttons:[{text:\"Okay\",itemId:\"ok\"}],fn:function(bid){"));
}

struct DlgCase {
  const char* Label;
  plat::TMsgDlgType Type;
  plat::TMsgDlgButtons Buttons;
  bool Prompt;
  const char* Msg;
  const char* Value;
  const char* Expect; // empty: nothing is written
};

TEST_F(MobileFormTest, DialogTexts) {
  using namespace plat;
  const DlgCase cases[] = {
      {"yes before no, whatever the order", mtConfirmation, TMsgDlgButtons{mbNo, mbYes}, false, "Sure?", "",
       "Ext.Msg.show({showAnimation:false,hideAnimation:false,title:\"Confirm\",message:\"Sure?\","
       "buttons:[{text:\"Yes\",itemId:\"yes\"},{text:\"No\",itemId:\"no\"}],fn:function(bid,t){CB},"
       "icon:Ext.MessageBox.QUESTION});"},
      {"warning with ok and cancel", mtWarning, TMsgDlgButtons{mbCancel, mbOK}, false, "Careful", "",
       "title:\"Warning\",message:\"Careful\",buttons:[{text:\"OK\",itemId:\"ok\"},{text:\"Cancel\",itemId:\"cancel\"}],"
       "fn:function(bid,t){CB},icon:Ext.MessageBox.WARNING});"},
      {"password prompt loses its mark", mtInformation, TMsgDlgButtons{mbOK}, true, "@*Password", "x",
       "title:\"Information\",message:\"Password\",buttons:[{text:\"OK\",itemId:\"ok\"}],fn:function(bid,t){CB},"
       "prompt:{xtype:\"textfield\",inputType:\"password\"},value:\"x\",icon:Ext.MessageBox.INFO});"},
      {"plain prompt", mtError, TMsgDlgButtons{}, true, "Name", "",
       "title:\"Error\",message:\"Name\",fn:function(bid,t){CB},prompt:{xtype:\"textfield\"},"
       "icon:Ext.MessageBox.ERROR});"},
      {"custom type writes nothing", mtCustom, TMsgDlgButtons{mbOK}, false, "x", "", ""},
  };
  zol::TZolmJSForm* web = NewMobile();
  for (const DlgCase& c : cases) {
    SCOPED_TRACE(c.Label);
    NextRequest(true);
    web->WebMsgDlg(c.Msg, "CB", c.Value, c.Type, c.Buttons, c.Prompt, false);
    const String js = Take(c.Label);
    if (String(c.Expect).empty())
      EXPECT_EQ(String::npos, js.find("Ext.Msg")) << js;
    else
      EXPECT_NE(String::npos, js.find(c.Expect)) << js;
  }
}

// ---- removal

TEST_F(MobileFormTest, CloseButtonSettingsAreCopied) {
  zol::TZolmJSForm* web = NewMobile();
  plat::TAutoFree<zol::TZolmFormCloseButton> b(plat::NewObject<zol::TZolmFormCloseButton>());
  EXPECT_TRUE(b->Visible());
  EXPECT_TRUE(b->ShowIcon());
  EXPECT_TRUE(b->DefaultIcon());
  b->SetText("Back");
  b->SetUI("back");
  b->SetWidth(40);
  b->SetDefaultIcon(false);
  web->SetCloseButton(b.get());
  EXPECT_EQ("Back", web->GetCloseButton()->Text());
  EXPECT_EQ("back", web->GetCloseButton()->UI());
  EXPECT_EQ(40, web->GetCloseButton()->Width());
  EXPECT_FALSE(web->GetCloseButton()->DefaultIcon());
}

// ---- mobile container panel

TEST_F(MobileFormTest, MobileContainerPanelScrollsByConfigurationThenByCall) {
  auto* panel = New<zol::TZolmContainerPanel>("Panel1", WebForm);
  EXPECT_EQ(240, panel->Width());
  EXPECT_EQ(240, panel->Height());
  EXPECT_EQ("vbox", panel->GetLayout());
  EXPECT_EQ("Ext.Container", panel->GetJSControl()->GetExtClassName());
  EXPECT_TRUE(plat::ObjectAs<zol::TZolmLayoutAttribs>(panel->GetLayoutAttribs()) != nullptr);
  panel->SetWebScrollable(false);
  NextRequest(true);
  panel->SetWebScrollable(true);
  EXPECT_NE(String::npos, Take("after creation").find(".setScrollable(true)"));
}

// ---- class operations

TEST(MobileFormClassTest, MobileFormClassAnswersMobileWebFormAndList) {
  const zol::TZolFormClassOps* ops = zol::ZolFormClassOps(zol::TZolmForm::StaticClass());
  ASSERT_NE(nullptr, ops);
  EXPECT_TRUE(ops->IsMobileForm());
  EXPECT_FALSE(ops->IsLoginForm());
  EXPECT_EQ(zol::TZolmJSForm::StaticClass(), ops->JSFormClass());
  EXPECT_EQ(zol::ZolmJSForm_FormPropList(), ops->GetJSFormPropList());
  EXPECT_EQ(zol::TZolmContainerPanel::StaticClass(), plat::GetClass("TZolmContainerPanel"));
}

} // namespace
