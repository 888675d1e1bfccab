// The look of a control in the browser: style lists, element property calls, colour, border,
// cursor, hint, icon classes, right-to-left and text alignment, before and after the first render.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

#include <functional>

namespace controltest {

namespace {

String Named(const String& Text, zol::TZolControl* Control) {
  return plat::StringReplace(Text, "#", Control->GetThisJSName(), {plat::TReplaceFlag::rfReplaceAll});
}

// The browser name of an object without its marks.
String NameOf(zol::TExtObject* Obj) {
  String name = Obj->JSName();
  std::erase(name, '\x04');
  return name;
}

} // namespace

// A control whose colour and style switches the tests set.
class TStyledControl : public TTestZolControl {
  PLAT_CLASS(TStyledControl, TTestZolControl)
public:
  using zol::TZolControl::InternalApplyStyles;
  using zol::TZolControl::FApplyColorToBody;
  using zol::TZolControl::FApplyColorToElement;
  using zol::TZolControl::FApplyStyleToField;
  using zol::TZolControl::FCursorEl;
  using zol::TZolControl::FInnerElement;
  using zol::TZolControl::FNoBodyColor;
};

PLAT_IMPLEMENT_CLASS(TStyledControl, TTestZolControl)

// ---- style lists

TEST_F(ControlTest, StyleListsGoIntoTheCreationOfTheirObjectsAndAreWrittenOnce) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  c->AddStyle("color", "red");
  c->AddStyle("", "ignored");
  c->AddStyle("width:3px;");
  c->AddStyle("color", "blue"); // replaces the value
  c->AddStyle("margin", "0");
  c->AddFieldStyle("text-align", "right");
  c->ApplyStyles();
  EXPECT_EQ(Take("first render"),
            Named("#=new Ext.Component({id:\"#_id\",style:\"color:blue;width:3px;margin:0;\","
                  "fieldStyle:\"text-align:right;\"});#.nm=\"#\";",
                  c));
  c->ApplyStyles();
  EXPECT_EQ(Take("again"), "");
}

TEST_F(ControlTest, FurtherObjectsThatRenderStyleTakeTheirStyleEvenWhenEmpty) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  zol::TJSObjectList* list = c->GetJSObjects();
  list->Add("styled=");
  zol::TExtComponent* styled = list->JSCreateControl("styled");
  list->SetControlOptions("styled", {zol::jsRenderStyle});
  list->Add("plain=");
  zol::TExtComponent* plain = list->JSCreateControl("plain");
  c->AddStyle("color", "red", plain);
  c->AddStyle("top", "1px", styled);
  c->AddStyle("left", "2px");
  c->ApplyStyles();
  auto creation = [](const String& Name, const String& Config) {
    return Name + "=new Ext.Component({id:\"" + Name + "_id\"" + Config + "});" + Name + ".nm=\"" + Name + "\";";
  };
  EXPECT_EQ(Take("first render"), creation(c->GetThisJSName(), ",style:\"left:2px;\"") + " " +
                                      creation(NameOf(styled), ",style:\"top:1px;\",fieldStyle:\"\"") + " " +
                                      creation(NameOf(plain), ""));
}

// ---- element properties

TEST_F(ControlTest, ElementPropertyFormsGiveTheirArgumentLists) {
  struct Case {
    const char* Label;
    std::function<void(TStyledControl*)> Call;
    String Statement; // "#" is the browser name
  };
  const std::vector<Case> cases = {
      {"DOM property", [](auto* c) { c->SetDomProperty("title", "a\"b"); }, "#.setElProp(\"title\",\"a\\\"b\",2);"},
      {"DOM property, number", [](auto* c) { c->SetDomProperty("tabIndex", 3); }, "#.setElProp(\"tabIndex\",3,2);"},
      {"DOM property of an element", [](auto* c) { c->SetDomProperty("title", "x", "body", nullptr); },
       "#.setElProp(\"title\",\"x\",2,null,false,\"body\");"},
      {"DOM property, text quoted", [](auto* c) { c->SetDomProperty("title", true, nullptr, "x"); },
       "#.setElProp(\"title\",\"x\",2);"},
      {"DOM property, text as is", [](auto* c) { c->SetDomProperty("title", false, nullptr, "a+b"); },
       "#.setElProp(\"title\",a+b,2);"},
      {"style property of an element", [](auto* c) { c->SetDomStyleProperty("color", "red", "body", nullptr); },
       "#.setElProp(\"color\",\"red\",3,null,false,\"body\");"},
      {"style property, text quoted", [](auto* c) { c->SetDomStyleProperty("color", true, nullptr, "red"); },
       "#.setElProp(\"color\",\"red\",3);"},
      {"style property, text as is", [](auto* c) { c->SetDomStyleProperty("color", false, nullptr, "v"); },
       "#.setElProp(\"color\",v,3);"},
      {"style property, short", [](auto* c) { c->SetDomStyleProperty("color", "red"); },
       "#.setElProp(\"color\",\"red\",3);"},
      {"field style property", [](auto* c) { c->SetFieldStyleProperty("border", true, nullptr, "none"); },
       "#.setElProp(\"border\",\"none\",4);"},
      {"field style property, as is", [](auto* c) { c->SetFieldStyleProperty("border", false, nullptr, "b"); },
       "#.setElProp(\"border\",b,4);"},
      {"CSS property", [](auto* c) { c->SetDomStyleCSSProperty("border", "none", nullptr, ".x-form-text-wrap"); },
       "#.setElProp(\"border\",\"none\",1,\".x-form-text-wrap\");"},
  };
  auto* c = New<TStyledControl>("Btn", WebForm);
  c->MarkRendered();
  Take("creation");
  for (const Case& k : cases) {
    k.Call(c);
    EXPECT_EQ(Take(k.Label), Named(k.Statement, c)) << k.Label;
  }
}

TEST_F(ControlTest, ElementPropertiesGoToTheGivenObject) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  zol::TJSObjectList* list = c->GetJSObjects();
  list->Add("other=");
  zol::TExtComponent* other = list->JSCreateControl("other");
  c->MarkRendered();
  Take("creation");
  c->SetDomProperty("title", "x", other);
  c->SetDomStyleProperty("color", "red", other);
  EXPECT_EQ(Take("other"),
            NameOf(other) + ".setElProp(\"title\",\"x\",2);" + NameOf(other) + ".setElProp(\"color\",\"red\",3);");
}

} // namespace controltest
