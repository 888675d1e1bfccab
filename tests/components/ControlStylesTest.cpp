// The look of a control in the browser: style lists, element property calls, colour, border,
// cursor, hint, icon classes, right-to-left and text alignment, before and after the first render.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "components/zolGUIFont.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

#include <functional>
#include <utility>

namespace controltest {

namespace {

// Text with every "~" replaced by the control's browser name.
String Named(const String& Text, zol::TZolControl* Control) {
  // Every "~" is replaced, not just the first, so one expected statement that names the control
  // several times (the assignment, the id and the ".nm" tail) gets the real name in each place.
  return plat::StringReplace(Text, "~", Control->GetThisJSName(), {plat::TReplaceFlag::rfReplaceAll});
}

// The browser name of an object without its marks.
String NameOf(zol::TExtObject* Obj) {
  // JSName can return text that contains '\x04' characters, which the taken output does not
  // contain. Removing every one of them (std::erase, C++20) gives a name that can be joined into
  // expected statements for objects other than the main one.
  String name = Obj->JSName();
  std::erase(name, '\x04');
  return name;
}

// Adds two further objects to the control: one that renders style ("styled"), one that does not.
std::pair<zol::TExtComponent*, zol::TExtComponent*> AddObjects(zol::TZolControl* Control) {
  // Each object is registered with an assignment target ("styled=", "plain=") before
  // JSCreateControl creates it. Only "styled" gets jsRenderStyle. The pair is returned in the
  // order {styled, plain}, and callers rely on .first being the styled object.
  zol::TJSObjectList* list = Control->GetJSObjects();
  list->Add("styled=");
  zol::TExtComponent* styled = list->JSCreateControl("styled");
  list->SetControlOptions("styled", {zol::jsRenderStyle});
  list->Add("plain=");
  return {styled, list->JSCreateControl("plain")};
}

} // namespace

// A control whose colour and style switches the tests set.
class TStyledControl : public TTestZolControl {
  // The using-declarations below make protected members of TZolControl public. Tests can then set
  // the colour, field, body, cursor-element and font-method switches directly, and call the
  // internal apply methods, before a render.
  PLAT_CLASS(TStyledControl, TTestZolControl)
public:
  using zol::TZolControl::FApplyColorToBody;
  using zol::TZolControl::FApplyColorToElement;
  using zol::TZolControl::FApplyStyleToField;
  using zol::TZolControl::FCSSSelector;
  using zol::TZolControl::FCursorEl;
  using zol::TZolControl::FFontRenderMethod;
  using zol::TZolControl::FInnerElement;
  using zol::TZolControl::FNoBodyColor;
  using zol::TZolControl::InternalApplyFont;
  using zol::TZolControl::InternalApplyStyles;
};

PLAT_IMPLEMENT_CLASS(TStyledControl, TTestZolControl)

// A control whose main object is a panel.
class TPanelControl : public TStyledControl {
  PLAT_CLASS(TPanelControl, TStyledControl)
protected:
  // Making Ext.panel.Panel the default class is what makes the cursor test expect extra calls for
  // the panel's "header" and "header.body" elements.
  void ConfigJSClasses() override { GetJSObjects()->SetDefaultJSClassName("Ext.panel.Panel"); }
};

PLAT_IMPLEMENT_CLASS(TPanelControl, TStyledControl)

namespace {

// The creation statement of a control's main object of class Ext.Component, with Config behind
// its id ("~" is the browser name).
String Creation(const String& Config) {
  // Creation(",style:\"a;\"") gives ~=new Ext.Component({id:"~_id",style:"a;"});~.nm="~"; and
  // Creation("") gives only the id. Named must still be applied to fill in the name.
  return "~=new Ext.Component({id:\"~_id\"" + Config + "});~.nm=\"~\";";
}

} // namespace

// ---- style lists

TEST_F(ControlTest, StyleListsGoIntoTheCreationOfTheirObjectsAndAreWrittenOnce) {
  // The calls below check how style entries are merged. An empty name with a value adds nothing.
  // Raw text is kept as given, and gets a ";" appended if it lacks one. A repeated name replaces
  // the value in its first position, so "color" stays first with "blue". The field style is
  // written separately as fieldStyle.
  auto* c = New<TStyledControl>("Btn", WebForm);
  c->AddStyle("color", "red");
  c->AddStyle("", "ignored");
  c->AddStyle("width:3px;");
  c->AddStyle("height:4px");    // raw text gets its separator
  c->AddStyle("color", "blue"); // replaces the value
  c->AddStyle("margin", "0");
  c->AddFieldStyle("text-align", "right");
  c->ApplyStyles();
  EXPECT_EQ(Take("first render"),
            Named("~=new Ext.Component({id:\"~_id\",style:\"color:blue;width:3px;height:4px;margin:0;\","
                  "fieldStyle:\"text-align:right;\"});~.nm=\"~\";",
                  c));
  // A second ApplyStyles after the creation statement writes nothing. The style lists are written
  // only once.
  c->ApplyStyles();
  EXPECT_EQ(Take("again"), "");
}

// The main object and "styled" both render style, so they take a style entry. "styled" also gets
// an empty fieldStyle. "plain" does not render style, so its "color:red" is dropped and its
// creation has only the id. The three creations are separated by single spaces.
TEST_F(ControlTest, FurtherObjectsThatRenderStyleTakeTheirStyleEvenWhenEmpty) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  auto [styled, plain] = AddObjects(c);
  c->AddStyle("color", "red", plain);
  c->AddStyle("top", "1px", styled);
  c->AddStyle("left", "2px");
  c->ApplyStyles();
  auto creation = [](const String& Name, const String& Config) {
    return Name + "=new Ext.Component({id:\"" + Name + "_id\"" + Config + "});" + Name + ".nm=\"" + Name +
           "\";";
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
    String Statement; // "~" is the browser name
  };
  // In every case the third argument of setElProp tells the kinds apart, as the expectations show:
  // 2 for DOM properties, 3 for style properties, 4 for field style and 1 for the CSS form with a
  // selector. Naming an element appends null,false,"element". With a bool first, true quotes and
  // escapes the text and false passes it unquoted.
  const std::vector<Case> cases = {
      {"DOM property", [](auto* c) { c->SetDomProperty("title", "a\"b"); },
       "~.setElProp(\"title\",\"a\\\"b\",2);"},
      {"DOM property, number", [](auto* c) { c->SetDomProperty("tabIndex", 3); },
       "~.setElProp(\"tabIndex\",3,2);"},
      {"DOM property of an element", [](auto* c) { c->SetDomProperty("title", "x", "body", nullptr); },
       "~.setElProp(\"title\",\"x\",2,null,false,\"body\");"},
      {"DOM property, text quoted", [](auto* c) { c->SetDomProperty("title", true, nullptr, "x"); },
       "~.setElProp(\"title\",\"x\",2);"},
      {"DOM property, text as is", [](auto* c) { c->SetDomProperty("title", false, nullptr, "a+b"); },
       "~.setElProp(\"title\",a+b,2);"},
      {"style property of an element",
       [](auto* c) { c->SetDomStyleProperty("color", "red", "body", nullptr); },
       "~.setElProp(\"color\",\"red\",3,null,false,\"body\");"},
      {"style property, text quoted", [](auto* c) { c->SetDomStyleProperty("color", true, nullptr, "red"); },
       "~.setElProp(\"color\",\"red\",3);"},
      {"style property, text as is", [](auto* c) { c->SetDomStyleProperty("color", false, nullptr, "v"); },
       "~.setElProp(\"color\",v,3);"},
      {"style property, short", [](auto* c) { c->SetDomStyleProperty("color", "red"); },
       "~.setElProp(\"color\",\"red\",3);"},
      {"field style property", [](auto* c) { c->SetFieldStyleProperty("border", true, nullptr, "none"); },
       "~.setElProp(\"border\",\"none\",4);"},
      {"field style property, as is",
       [](auto* c) { c->SetFieldStyleProperty("border", false, nullptr, "b"); },
       "~.setElProp(\"border\",b,4);"},
      {"CSS property",
       [](auto* c) { c->SetDomStyleCSSProperty("border", "none", nullptr, ".x-form-text-wrap"); },
       "~.setElProp(\"border\",\"none\",1,\".x-form-text-wrap\");"},
  };
  auto* c = New<TStyledControl>("Btn", WebForm);
  // The control is marked rendered and its creation output is taken away, so each case's Take
  // holds only the one statement its call produced.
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
  // Passing an object as the last argument sends the call under that object's name instead of the
  // control's.
  c->SetDomProperty("title", "x", other);
  c->SetDomStyleProperty("color", "red", other);
  EXPECT_EQ(Take("other"), NameOf(other) + ".setElProp(\"title\",\"x\",2);" + NameOf(other) +
                               ".setElProp(\"color\",\"red\",3);");
}

// ---- colour

TEST_F(ControlTest, TheColourGoesToItsTargetAsStyleAtTheFirstRenderAndAsACallAfterIt) {
  struct Case {
    const char* Label;
    std::function<void(TStyledControl*)> Setup;
    String Before; // the first render: creation and what follows it ("~" is the browser name)
    String After;
  };
  // Each case takes a different colour path. The default goes into style. With
  // FApplyColorToElement and an inner element, it becomes a setElProp after creation whose fourth
  // argument is "" rather than null. With FApplyStyleToField it becomes fieldStyle with
  // background-image:none. With FApplyColorToBody it becomes bodyStyle with no trailing ";".
  // FNoBodyColor sends nothing at all.
  const std::vector<Case> cases = {
      {"the element style", [](auto*) {}, Creation(",style:\"background-color:#FF0000;\""),
       "~.setElProp(\"background-color\",\"#FF0000\",0);"},
      {"an inner element",
       [](auto* c) {
         c->FApplyColorToElement = true;
         c->FInnerElement = "inner";
       },
       Creation("") + "~.setElProp(\"background-color\",\"#FF0000\",0,\"\",false,\"inner\");",
       "~.setElProp(\"background-color\",\"#FF0000\",0,\"\",false,\"inner\");"},
      {"the field", [](auto* c) { c->FApplyStyleToField = true; },
       Creation(",fieldStyle:\"background-color:#FF0000;background-image:none;\""),
       "~.setFieldStyle(\"background-color:#FF0000;background-image:none\");"},
      {"the body", [](auto* c) { c->FApplyColorToBody = true; },
       Creation(",bodyStyle:\"background-color:#FF0000\""),
       "~.setBodyProp(\"background-color\",\"#FF0000\");"},
      {"no body colour", [](auto* c) { c->FNoBodyColor = true; }, Creation(""), ""},
  };
  for (const Case& k : cases) {
    auto* c = New<TStyledControl>("Btn", WebForm);
    k.Setup(c);
    c->SetColor(plat::clRed);
    // SetColor marks the colour as changed, and ApplyStyles clears that mark while writing the
    // colour into the first render.
    EXPECT_TRUE(c->ColorChanged()) << k.Label;
    c->ApplyStyles();
    EXPECT_FALSE(c->ColorChanged()) << k.Label;
    EXPECT_EQ(Take(String(k.Label) + ", before"), Named(k.Before, c)) << k.Label;
    c->MarkRendered();
    // After the render each change is sent at once. Blue, then red, gives two statements, and the
    // third call with the same red adds none. That is why the expected text is the After statement
    // with #0000FF followed by the one with #FF0000.
    c->SetColor(plat::clBlue);
    c->SetColor(plat::clRed);
    c->SetColor(plat::clRed); // unchanged
    const String blue =
        plat::StringReplace(k.After, "#FF0000", "#0000FF", {plat::TReplaceFlag::rfReplaceAll});
    EXPECT_EQ(Take(String(k.Label) + ", after"), Named(blue + k.After, c)) << k.Label;
    // Each case frees its control and starts a new request, so the next case starts from a fresh
    // control and empty output.
    c->Free();
    NextRequest();
  }
}

TEST_F(ControlTest, ButtonFaceIsNeverSentButTakesBackAColourSentBefore) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  // clBtnFace set before the render never reaches the creation statement, and SetJSColor(-1,
  // nullptr) adds nothing either.
  c->SetColor(plat::clBtnFace);
  c->ApplyStyles();
  c->SetJSColor(-1, nullptr);
  EXPECT_EQ(Take("first render"), Named(Creation(""), c));
  c->MarkRendered();
  // Right after the render no colour has been sent, so the button face has nothing to take back
  // and nothing is written.
  c->SetJSColor(plat::clBtnFace, nullptr);
  EXPECT_EQ(Take("never sent"), "");
  // Red is sent. Then the button face sends an empty background-color that takes the red back.
  // Across these four calls exactly those two statements appear; the repeated button face and the
  // -1 add nothing more.
  c->SetColor(plat::clRed);
  c->SetColor(plat::clBtnFace);
  c->SetJSColor(plat::clBtnFace, nullptr);
  c->SetJSColor(-1, nullptr);
  EXPECT_EQ(
      Take("sent, then button face"),
      Named("~.setElProp(\"background-color\",\"#FF0000\",0);~.setElProp(\"background-color\",\"\",0);", c));
}

TEST_F(ControlTest, TheColourGoesToFurtherObjectsThatRenderStyleFirst) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  zol::TExtComponent* styled = AddObjects(c).first;
  zol::TJSObjectList* list = c->GetJSObjects();
  c->MarkRendered();
  NextRequest();
  // The main object was created without jsRenderStyle, so after the render only the further object
  // that renders style gets the colour.
  c->SetColor(plat::clRed); // the main object does not render style
  EXPECT_EQ(Take("after"), NameOf(styled) + ".setElProp(\"background-color\",\"#FF0000\",0);");
  // Index 0 of the object list is the main object here. Once it renders style, both objects get
  // the colour, with the further object first and the main object after it.
  list->SetControlOptionsFromIndex(0, {zol::jsRenderStyle});
  c->SetColor(plat::clBlue);
  EXPECT_EQ(Take("main renders style"), NameOf(styled) + ".setElProp(\"background-color\",\"#0000FF\",0);" +
                                            Named("~.setElProp(\"background-color\",\"#0000FF\",0);", c));
  // Naming an object in SetJSColor sends the colour to that object alone. clLime appears as
  // #00FF00.
  c->SetJSColor(plat::clLime, styled);
  EXPECT_EQ(Take("one object"), NameOf(styled) + ".setElProp(\"background-color\",\"#00FF00\",0);");
}

// ---- border

TEST_F(ControlTest, EveryBorderChangeAfterTheFirstRenderIsSentAndTheDefaultTakesTheBorderBack) {
  struct Case {
    zol::TZolBorderStyle Border;
    String Css; // empty: nothing is sent from the default border
  };
  // The last two entries have no CSS: zbsDefault, and a value two past zbsDefault that is outside
  // the listed styles. For both, GetBorderStyle reports zbsDefault and nothing is sent. zbsSingle
  // and zbsSolid give the same text.
  const std::vector<Case> cases = {
      {zol::zbsNone, "none"},
      {zol::zbsSingle, "thin solid gray"},
      {zol::zbsSolid, "thin solid gray"},
      {zol::zbsInset, "thin inset white"},
      {zol::zbsOutset, "thin outset white"},
      {zol::zbsFrameLowered, "2px groove white"},
      {zol::zbsFrameRaised, "2px ridge white"},
      {zol::zbsDefault, ""},
      {static_cast<zol::TZolBorderStyle>(int(zol::zbsDefault) + 2), ""},
  };
  for (const bool field : {false, true}) {
    // The border's kind argument is 3 when it goes to the element style and 4 when
    // FApplyStyleToField is set.
    const String kind = field ? "4" : "3";
    for (const Case& k : cases) {
      auto* c = New<TStyledControl>("Btn", WebForm);
      c->FApplyStyleToField = field;
      c->MarkRendered();
      NextRequest();
      c->SetBorderStyle(k.Border);
      EXPECT_EQ(c->GetBorderStyle(), k.Css.empty() ? zol::zbsDefault : k.Border);
      EXPECT_EQ(Take("set"),
                k.Css.empty() ? "" : Named("~.setElProp(\"border\",\"" + k.Css + "\"," + kind + ");", c))
          << k.Css;
      // Setting the same border again sends nothing. Setting zbsDefault afterwards sends an empty
      // border value that takes the border back, but only if a border was sent before.
      c->SetBorderStyle(k.Border);
      EXPECT_EQ(Take("unchanged"), "") << k.Css;
      c->SetBorderStyle(zol::zbsDefault);
      EXPECT_EQ(Take("back"), k.Css.empty() ? "" : Named("~.setElProp(\"border\",\"\"," + kind + ");", c))
          << k.Css;
      c->Free();
      NextRequest();
    }
  }
}

TEST_F(ControlTest, TheBorderOfTheFirstRenderIsKnownAfterIt) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  // Before the render, border changes write nothing beyond the creation statement, which itself
  // carries no border.
  c->SetBorderStyle(zol::zbsNone);
  c->SetBorderStyle(zol::zbsSingle);
  EXPECT_EQ(Take("before"), Named(Creation(""), c));
  c->MarkRendered();
  // The border known from the first render is zbsSingle. Setting it again and calling SetJSBorder
  // both send nothing; only a real change, to none, is sent.
  c->SetBorderStyle(zol::zbsSingle);
  c->SetJSBorder();
  EXPECT_EQ(Take("as rendered"), "");
  c->SetBorderStyle(zol::zbsNone);
  EXPECT_EQ(Take("changed"), Named("~.setElProp(\"border\",\"none\",3);", c));

  auto* d = New<TStyledControl>("Other", WebForm);
  d->MarkRendered();
  NextRequest();
  // A control rendered with the default border still sends the first non-default border it is
  // given.
  d->SetBorderStyle(zol::zbsNone); // rendered with the default border
  EXPECT_EQ(Take("default, then none"), Named("~.setElProp(\"border\",\"none\",3);", d));
}

// ---- cursor

TEST_F(ControlTest, CursorsHaveTheirCSSNamesAndOthersNone) {
  // Several cursors share a CSS name: the three move-like cursors give "move", and the two waits
  // give "wait". crArrow, crNone and crDefault all give "default". crNo, crMultiDrag and numbers
  // with no entry give an empty name, and SetJSCursor then sends nothing.
  const std::vector<std::pair<plat::TCursor, String>> cases = {
      {plat::crSizeAll, "move"},
      {plat::crDrag, "move"},
      {plat::crSizeNESW, "move"},
      {plat::crHandPoint, "pointer"},
      {plat::crHelp, "help"},
      {plat::crAppStart, "progress"},
      {plat::crSQLWait, "wait"},
      {plat::crHourGlass, "wait"},
      {plat::crVSplit, "row-resize"},
      {plat::crHSplit, "col-resize"},
      {plat::crNoDrop, "no-drop"},
      {plat::crUpArrow, "n-resize"},
      {plat::crSizeWE, "w-resize"},
      {plat::crSizeNWSE, "nwse-resize"},
      {plat::crSizeNS, "s-resize"},
      {plat::crIBeam, "text"},
      {plat::crCross, "crosshair"},
      {plat::crArrow, "default"},
      {plat::crNone, "default"},
      {plat::crDefault, "default"},
      {plat::crNo, ""},
      {plat::crMultiDrag, ""},
      {-5, ""},
      {1, ""},
      {-23, ""},
  };
  auto* c = New<TStyledControl>("Btn", WebForm);
  c->MarkRendered();
  NextRequest();
  for (const auto& [cursor, css] : cases) {
    EXPECT_EQ(zol::TZolControl::Cursor2Web(cursor), css) << cursor;
    c->SetJSCursor(cursor);
    // A cursor call always names an element, here "", after null,false.
    EXPECT_EQ(Take("sent"),
              css.empty() ? "" : Named("~.setElProp(\"cursor\",\"" + css + "\",3,null,false,\"\");", c))
        << cursor;
  }
}

TEST_F(ControlTest, ACursorChangeIsKeptForTheRenderAndGoesToTheCursorElementAndAPanelsHeader) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  // With FCursorEl set, the cursor of the first render comes after the creation statement as a
  // setElProp on "el", not inside the creation config.
  c->FCursorEl = "el";
  c->SetCursor(plat::crHandPoint);
  EXPECT_TRUE(c->CursorChanged());
  EXPECT_EQ(c->Cursor(), plat::crHandPoint);
  c->ApplyStyles();
  EXPECT_FALSE(c->CursorChanged());
  EXPECT_EQ(Take("first render"),
            Named(Creation("") + "~.setElProp(\"cursor\",\"pointer\",3,null,false,\"el\");", c));
  c->MarkRendered();
  // After the render, setting the same cursor leaves CursorChanged false. A new one sets the flag,
  // but nothing is written during the request.
  c->SetCursor(plat::crHandPoint);
  EXPECT_FALSE(c->CursorChanged());
  c->SetCursor(plat::crNo);
  EXPECT_TRUE(c->CursorChanged());
  EXPECT_EQ(Take("kept for the request's end"), "");

  auto* panel = New<TPanelControl>("Panel", WebForm);
  panel->MarkRendered();
  NextRequest();
  // For the panel class the same cursor goes to three elements in order: the element itself (""),
  // "header" and "header.body".
  panel->SetJSCursor(plat::crHelp);
  EXPECT_EQ(Take("panel"), Named("~.setElProp(\"cursor\",\"help\",3,null,false,\"\");"
                                 "~.setElProp(\"cursor\",\"help\",3,null,false,\"header\");"
                                 "~.setElProp(\"cursor\",\"help\",3,null,false,\"header.body\");",
                                 panel));
}

// ---- hint

TEST_F(ControlTest, AfterTheFirstRenderTheHintIsTheTitleWhenHintsShow) {
  struct Case {
    const char* Label;
    String Hint;
    bool Own;    // the control's own show-hint flag (ParentShowHint off)
    bool Parent; // the parent's flag (ParentShowHint on)
    bool UseParent;
    String Title;
  };
  // UseParent picks which flag counts. When it is on, the parent's flag decides and the control's
  // own flag is ignored, as GetShowHint confirms. The title is the hint only when the flag that
  // counts is on, and an empty hint gives an empty title.
  const std::vector<Case> cases = {
      {"own flag on", "Tip", true, false, false, "Tip"},
      {"own flag off", "Tip", false, true, false, ""},
      {"parent's flag on", "Tip", false, true, true, "Tip"},
      {"parent's flag off", "Tip", true, false, true, ""},
      {"empty hint", "", true, true, false, ""},
  };
  for (const Case& k : cases) {
    auto* panel = New<TTestContainer>("Panel", WebForm);
    auto* c = New<TStyledControl>("Btn", panel);
    panel->SetShowHint(k.Parent);
    c->SetShowHint(k.Own);
    c->SetParentShowHint(k.UseParent);
    EXPECT_EQ(c->GetShowHint(), k.UseParent ? k.Parent : k.Own) << k.Label;
    NextRequest();
    // Before the render SetHint writes nothing. The same hint set again after the render still
    // produces exactly one title call.
    c->SetHint(k.Hint);
    EXPECT_EQ(Take("before"), "") << k.Label;
    c->MarkRendered();
    c->SetHint(k.Hint);
    EXPECT_EQ(c->Hint(), k.Hint);
    EXPECT_EQ(Take("after"), Named("~.setElProp(\"title\",\"" + k.Title + "\",2);", c)) << k.Label;
    panel->Free();
    NextRequest();
  }
}

// ---- icon classes

TEST_F(ControlTest, IconClassesAreSentWhenChangedOrForced) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  // The own class is trimmed of spaces. CalcIconCls joins the extension classes in the order they
  // were added, skips the empty "b" and puts the own class last: "first third own".
  c->SetIconCls(" own ");
  c->SetExtIconCls("a", "first");
  c->SetExtIconCls("b", "");
  c->SetExtIconCls("c", "third");
  EXPECT_EQ(c->GetIconCls(), "own");
  EXPECT_EQ(c->CalcIconCls(), "first third own");
  // A forced apply before the render puts the joined classes into the creation config as iconCls
  // and clears the changed mark.
  c->ApplyIconCls(true);
  EXPECT_FALSE(c->IconClsChanged());
  EXPECT_EQ(Take("first render"), Named(Creation(",iconCls:\"first third own\""), c));
  c->MarkRendered();
  c->ApplyIconCls(false);
  // Setting "a" to the value it already has leaves nothing to send. Setting it to "other" marks a
  // change, and the two applies that follow send it only once.
  c->SetExtIconCls("a", "first");
  c->ApplyIconCls(false);
  EXPECT_EQ(Take("unchanged"), "");
  c->SetExtIconCls("a", "other");
  EXPECT_TRUE(c->IconClsChanged());
  c->ApplyIconCls(false);
  c->ApplyIconCls(false);
  // SetIconCls after the render sends the new own class alone, "next", and the repeated call adds
  // nothing.
  c->SetIconCls("next");
  c->SetIconCls("next");
  EXPECT_EQ(Take("changed"), Named("~.setIconCls(\"other third own\");~.setIconCls(\"next\");", c));
}

TEST_F(ControlTest, NoIconClassesSendNothingEvenWhenForced) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  c->MarkRendered();
  NextRequest();
  // With no class at all, not even a forced apply sends anything.
  c->SetExtIconCls("a", "");
  c->ApplyIconCls(true);
  EXPECT_EQ(Take("nothing"), "");
}

// ---- right-to-left

TEST_F(ControlTest, RightToLeftFollowsTheParentUntilSetAndBodyAndInputFollowTheControlUntilSet) {
  auto* panel = New<TTestContainer>("Panel", WebForm);
  auto* c = New<TStyledControl>("Btn", panel);
  EXPECT_FALSE(c->GetRTL());
  // Until the control's own value is set, GetRTL, GetBodyRTL and GetInputRTL all follow the
  // parent.
  panel->SetRTL(true);
  EXPECT_TRUE(c->GetRTL());
  EXPECT_TRUE(c->GetBodyRTL());
  EXPECT_TRUE(c->GetInputRTL());
  // A value equal to the parent's keeps the control following its parent. Only a different value,
  // false here, breaks the link.
  c->SetRTL(true); // the same as the parent's: still follows it
  EXPECT_TRUE(c->GetParentRTL());
  c->SetRTL(false);
  EXPECT_FALSE(c->GetParentRTL());
  EXPECT_FALSE(c->GetRTL());
  // Body and input values set explicitly are kept when the control's own value changes afterwards,
  // and BodyRTLSet reports the body one.
  c->SetBodyRTL(true);
  c->SetInputRTL(false);
  c->SetRTL(true);
  EXPECT_TRUE(c->GetBodyRTL());
  EXPECT_FALSE(c->GetInputRTL());
  EXPECT_TRUE(c->BodyRTLSet());
  c->MarkRendered();
  NextRequest();
  // After the first render, changing right-to-left writes nothing.
  c->SetRTL(false);
  EXPECT_EQ(Take("after the first render"), "");
}

// ---- text alignment

TEST_F(ControlTest, TextAlignmentIsAStyleBeforeTheFirstRenderAndOnlyTheFieldsAfterIt) {
  for (const bool field : {false, true}) {
    auto* c = New<TStyledControl>("Btn", WebForm);
    c->FApplyStyleToField = field;
    // Before the render, alignment becomes text-align:right in fieldStyle when FApplyStyleToField
    // is set, and in style otherwise.
    c->SetAlignment(plat::taRightJustify);
    c->ApplyStyles();
    EXPECT_EQ(
        Take("before"),
        Named(Creation(field ? ",fieldStyle:\"text-align:right;\"" : ",style:\"text-align:right;\""), c));
    c->MarkRendered();
    // After the render, only the field form sends the change, once, through setFieldStyle; the
    // plain form sends nothing. GetAlignment still reports the new value.
    c->SetAlignment(plat::taCenter);
    c->SetAlignment(plat::taCenter);
    EXPECT_EQ(c->GetAlignment(), plat::taCenter);
    EXPECT_EQ(Take("after"), field ? Named("~.setFieldStyle(\"text-align:center\");", c) : "");
    c->Free();
    NextRequest();
  }
}

// ---- mirror mode

TEST_F(ControlTest, AMirrorControlKeepsItsLookAndWritesNothing) {
  // Earlier output is taken first, so the final Take holds only what this scope produced.
  Take("before");
  // Inside the scope every setter keeps its value, such as the colour and the border, yet
  // ColorChanged and CursorChanged stay false and nothing is written.
  zol::TZolWebModeScope design(true, 0);
  auto* c = New<TStyledControl>("Btn", WebForm);
  c->SetColor(plat::clRed);
  c->SetCursor(plat::crHandPoint);
  c->SetBorderStyle(zol::zbsSingle);
  c->SetHint("Tip");
  c->SetIconCls("ic");
  c->SetAlignment(plat::taCenter);
  c->ApplyStyles();
  EXPECT_EQ(c->GetColor(), plat::clRed);
  EXPECT_FALSE(c->ColorChanged());
  EXPECT_FALSE(c->CursorChanged());
  EXPECT_EQ(c->GetBorderStyle(), zol::zbsSingle);
  EXPECT_EQ(Take("mirror"), "");
}

// ---- font

TEST_F(ControlTest, EachRenderMethodSendsTheChangedFontItsOwnWay) {
  struct Case {
    const char* Label;
    zol::TFontRenderMethod Method;
    String Inner, Selector;
    String Before; // the first render ("~" is the browser name)
    String After;  // bold, then the colour alone
  };
  const String bold = "{\"font-weight\":\"bold\"}";
  const String color = "{color:\"#FF0000\"}";
  // In each case the first render gets bold, and the later request gets bold and then the colour
  // alone. The third argument of setElProp is 0 for the element, 5 when an inner element or all
  // children are reached by selector, and 1 for a CSS child. An inner-element method with no
  // element, a CSS child with no selector, and frNone send nothing.
  const std::vector<Case> cases = {
      {"style", zol::frStyle, "", "", Creation(",style:\"font-weight:bold;\""),
       "~.setElProp(" + bold + ",null,0);~.setElProp(" + color + ",null,0);"},
      {"field style", zol::frFieldStyle, "", "", Creation(",fieldStyle:\"font-weight:bold;\""),
       "~.setFieldStyle(" + bold + ");~.setFieldStyle(" + color + ");"},
      {"inner element", zol::frInnerElement, "el", "",
       Creation("") + "~.setElProp(" + bold + ",null,0,\"\",false,\"el\");",
       "~.setElProp(" + bold + ",null,0,\"\",false,\"el\");~.setElProp(" + color +
           ",null,0,\"\",false,\"el\");"},
      {"inner element by selector", zol::frInnerElement, "el", ".s",
       Creation("") + "~.setElProp(" + bold + ",null,5,\".s\",false,\"el\");",
       "~.setElProp(" + bold + ",null,5,\".s\",false,\"el\");~.setElProp(" + color +
           ",null,5,\".s\",false,\"el\");"},
      {"no inner element", zol::frInnerElement, "", ".s", Creation(""), ""},
      {"CSS child", zol::frCSSChild, "", ".s", Creation("") + "~.setElProp(" + bold + ",null,1,\".s\");",
       "~.setElProp(" + bold + ",null,1,\".s\");~.setElProp(" + color + ",null,1,\".s\");"},
      {"CSS child without selector", zol::frCSSChild, "el", "", Creation(""), ""},
      {"CSS all children", zol::frCSSAllChildren, "", ".s",
       Creation("") + "~.setElProp(" + bold + ",null,5,\".s\");",
       "~.setElProp(" + bold + ",null,5,\".s\");~.setElProp(" + color + ",null,5,\".s\");"},
      {"none", zol::frNone, "el", ".s", Creation(""), ""},
  };
  for (const Case& k : cases) {
    auto* c = New<TStyledControl>("Btn", WebForm);
    c->FFontRenderMethod = k.Method;
    c->FInnerElement = k.Inner;
    c->FCSSSelector = k.Selector;
    zol::TZolFont* font = c->ZolFont();
    font->SetStyle({plat::fsBold});
    // While the control is still loading, a font change does not raise FontChangedFlag.
    // ApplyStyles still writes the font into the first render and clears the font's changed mark.
    EXPECT_FALSE(c->FontChangedFlag()) << k.Label; // still loading
    c->ApplyStyles();
    EXPECT_FALSE(font->GetIsChanged()) << k.Label;
    EXPECT_EQ(Take(String(k.Label) + ", before"), Named(k.Before, c)) << k.Label;
    font->ResetChanged();
    c->MarkRendered();
    // With no change since ResetChanged, ApplyFont sends nothing.
    c->ApplyFont();
    EXPECT_EQ(Take(String(k.Label) + ", unchanged"), "") << k.Label;
    // Going to italic and back to bold still raises the flag. A change is recorded even when the
    // final value matches.
    font->SetStyle({plat::fsBold, plat::fsItalic});
    font->SetStyle({plat::fsBold});
    EXPECT_TRUE(c->FontChangedFlag()) << k.Label;
    font->ResetChanged();
    // After ResetChanged, clearing the style and setting bold again sends bold. The later colour
    // change sends only {color:"#FF0000"}, so only the properties touched since the last reset are
    // sent.
    font->SetStyle({});
    font->SetStyle({plat::fsBold});
    c->ApplyFont();
    font->ResetChanged();
    font->SetColor(plat::clRed);
    c->ApplyFont();
    font->ResetChanged();
    EXPECT_EQ(Take(String(k.Label) + ", after"), Named(k.After, c)) << k.Label;
    c->Free();
    NextRequest();
  }
}

TEST_F(ControlTest, AForcedFontIsSentWholeAndAFontOfSizeZeroNotAtAll) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  zol::TZolFont* font = c->ZolFont();
  font->SetName("Arial");
  font->ResetChanged();
  c->MarkRendered();
  NextRequest();
  // Forced with frNone, the whole font goes to the element style (kind 0): the family and the
  // colour, #000000.
  c->InternalApplyFont(nullptr, zol::frNone, nullptr, "", "", true);
  EXPECT_EQ(Take("forced"),
            Named("~.setElProp({\"font-family\":\"Arial\",\"color\":\"#000000\"},null,0);", c));
  // A height of 0 makes even a forced apply send nothing.
  font->SetHeight(0);
  c->InternalApplyFont(nullptr, zol::frNone, nullptr, "", "", true);
  EXPECT_EQ(Take("size 0"), "");
}

TEST_F(ControlTest, TheFontGoesToFurtherObjectsThatRenderTheFont) {
  auto* c = New<TStyledControl>("Btn", WebForm);
  zol::TJSObjectList* list = c->GetJSObjects();
  list->Add("fonted=");
  zol::TExtComponent* fonted = list->JSCreateControl("fonted");
  list->SetControlOptions("fonted", {zol::jsRenderFont});
  list->Add("plain=");
  list->JSCreateControl("plain");
  c->MarkRendered();
  NextRequest();
  zol::TZolFont* font = c->ZolFont();
  font->SetStyle({plat::fsItalic});
  // As with colour, the main object lacks jsRenderFont, so at first only the further object that
  // renders the font gets the italic change.
  c->ApplyFont(); // the main object does not render the font
  const String italic = ".setElProp({\"font-style\":\"italic\"},null,0);";
  EXPECT_EQ(Take("further only"), NameOf(fonted) + italic);
  // Once index 0, the main object, renders the font, both get the same statement, with the further
  // object first.
  list->SetControlOptionsFromIndex(0, {zol::jsRenderFont});
  c->ApplyFont();
  EXPECT_EQ(Take("both"), NameOf(fonted) + italic + Named("~", c) + italic);
}

} // namespace controltest
