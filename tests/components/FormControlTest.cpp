// Input fields: their settings, the configuration of the first render on desktop and mobile
// forms, the setters after it, the line editor's height, values and the change-of-value event.
#include "FormControlTestSupport.h"

#include "components/zolGUIFont.h"
#include "platform/rtl/Variant.h"
#include "platform/rtti/PropAccess.h"

#include <gmock/gmock.h>

#include <functional>

namespace controltest {

using ::testing::HasSubstr;
using ::testing::Not;
using Lines = std::vector<String>;

// Registers TFieldUnderTest with the platform class system as a subclass of zol::TZolFormControl.
PLAT_IMPLEMENT_CLASS(TFieldUnderTest, zol::TZolFormControl)

void TFieldUnderTest::Create(plat::TComponent* AOwner) {
  // Alive is raised before the inherited Create and lowered in Destroy, so its value is the number
  // of fields not yet destroyed.
  ++Alive();
  inherited::Create(AOwner);
}

void TFieldUnderTest::ConfigJSClasses() {
  // Every test field is created in the browser as a plain text field.
  GetJSObjects()->SetDefaultJSClassName("Ext.form.field.Text");
}

void TFieldUnderTest::Destroy() {
  --Alive();
  inherited::Destroy();
}

// A field class without a clear button.
class TNoClearField : public TFieldUnderTest {
  // Registers TNoClearField with the platform class system as a subclass of TFieldUnderTest.
  PLAT_CLASS(TNoClearField, TFieldUnderTest)
public:
  // Makes the field refuse a clear button, so a true ClearButton is neither configured at load nor
  // sent later.
  bool SupportsClearButton() override { return false; }
};

PLAT_IMPLEMENT_CLASS(TNoClearField, TFieldUnderTest)

namespace {

// True when the property would be written out, which for these properties means it differs from
// the form's default.
bool stored(plat::TObject* O, const char* Prop) {
  return plat::IsStoredProp(O, plat::GetPropInfo(O, Prop));
}

} // namespace

// ---- settings

TEST_F(FormControlTest, DesktopAndMobileFieldsStartWithTheirOwnDefaultsAndStoreOnlyDifferences) {
  // Desktop and mobile differ in two defaults: the clear button is on only on mobile, and the
  // label width is 30 there instead of 100.
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "desktop");
    UseForm(mobile);
    TFieldUnderTest* f = NewField();
    EXPECT_EQ(f->GetClearButton(), mobile);
    EXPECT_EQ(f->GetLabelWidth(), mobile ? 30 : 100);
    EXPECT_EQ(f->GetCheckChangeDelay(), 50);
    EXPECT_EQ(f->GetFieldLabelSeparator(), ":");
    EXPECT_EQ(f->GetLabelAlign(), zol::laLeft);
    EXPECT_EQ(f->GetTabControlCount(), 1);
    EXPECT_EQ(f->GetTabControl(0), f->GetJSControl());
    for (const char* prop : {"ClearButton", "FieldLabelWidth", "FieldLabelSeparator"})
      EXPECT_FALSE(stored(f, prop)) << prop;
    // Each setter moves its property away from the default, so all three become stored; the clear
    // button is flipped from whatever the form type started with.
    f->SetClearButton(!mobile);
    f->SetLabelWidth(60);
    f->SetFieldLabelSeparator("-");
    for (const char* prop : {"ClearButton", "FieldLabelWidth", "FieldLabelSeparator"})
      EXPECT_TRUE(stored(f, prop)) << prop;
  }
}

TEST_F(FormControlTest, TheLabelFontStartsAtTheDesignFontHeightAndIsOwned) {
  for (const bool mobile : {false, true}) {
    UseForm(mobile);
    TFieldUnderTest* f = NewField();
    zol::TZolFont* font = f->GetFieldLabelFont();
    ASSERT_NE(font, nullptr);
    // A second call returns the same object, so the font is made once and kept by the field.
    EXPECT_EQ(font, f->GetFieldLabelFont());
    EXPECT_EQ(font->DefaultHeight(), f->VclFontHeight()) << mobile;
  }
}

// ---- configuration at load

TEST_F(FormControlTest, APlainFieldIsNamedAndTakesKeyEventsAndNothingElse) {
  TFieldUnderTest* f = NewField();
  RenderFirst(f);
  const String text = Named("plain", f);
  EXPECT_THAT(text, HasSubstr("name:\"#\",enableKeyEvents:true"));
  // Without settings or handlers, none of these appear, not even a listener (.on() or a direction
  // style.
  for (const char* absent :
       {"emptyText", "fieldLabel", "labelAlign", "labelWidth", "labelSeparator", "Clearable",
        "checkChangeBuffer", "fieldCls", "selectOnFocus", "allowTextDrop", ".on(", "direction"})
    EXPECT_THAT(text, Not(HasSubstr(absent))) << absent;
}

TEST_F(FormControlTest, EverySettingGoesIntoTheCreationConfigInItsOrderOnTheDesktop) {
  TFieldUnderTest* f = NewField();
  f->SetWebName("user");
  f->SetEmptyText("Your name");
  f->SetAllowTextDrop(true);
  f->SetSelectOnFocus(true);
  f->SetCheckChangeDelay(300);
  f->SetLabel("Name");
  f->SetLabelAlign(zol::laTop);
  f->SetLabelWidth(120);
  f->SetFieldLabelSeparator(" -");
  f->SetClearButton(true);
  f->SetFieldCls("big");
  RenderFirst(f);
  const String text = Named("desktop", f);
  EXPECT_THAT(text, HasSubstr("name:\"user\",enableKeyEvents:true"));
  // On the desktop the clear button becomes the Clearable plugin, not a config flag.
  EXPECT_THAT(text, HasSubstr("plugins:[Ext.create(\"Ext.ux.field.plugin.Clearable\",{})]"));
  const char* ordered[] = {"name:\"user\"",      "emptyText:\"Your name\"", "allowTextDrop:true",
                           "selectOnFocus:true", "checkChangeBuffer:300",   "fieldLabel:\"Name\"",
                           "labelAlign:\"top\"", "labelWidth:120",          "labelSeparator:\" -\"",
                           "fieldCls:\"big\""};
  // Each part must be found after the one before it. Starting at 0 with EXPECT_GT also requires
  // the first part not to open the text.
  size_t at = 0;
  for (const char* part : ordered) {
    const size_t found = text.find(part);
    ASSERT_NE(found, String::npos) << part << " in " << text;
    EXPECT_GT(found, at) << part << " in " << text;
    at = found;
  }
}

// Mobile uses placeholder, label and a percent labelWidth. It sends clearable:false explicitly
// because its default is true, and it drops selectOnFocus and allowTextDrop.
TEST_F(FormControlTest, AMobileFieldTakesItsOwnConfigNames) {
  UseForm(true);
  TFieldUnderTest* f = NewField();
  f->SetEmptyText("Your name");
  f->SetLabel("Name");
  f->SetLabelWidth(40);
  f->SetAllowTextDrop(true);
  f->SetSelectOnFocus(true);
  f->SetClearButton(false);
  RenderFirst(f);
  const String text = Named("mobile", f);
  EXPECT_THAT(text, HasSubstr("clearable:false"));
  EXPECT_THAT(text, HasSubstr("placeholder:\"Your name\""));
  EXPECT_THAT(text, HasSubstr("label:\"Name\""));
  EXPECT_THAT(text, HasSubstr("labelWidth:\"40%\""));
  for (const char* absent : {"emptyText", "fieldLabel", "Clearable", "selectOnFocus", "allowTextDrop"})
    EXPECT_THAT(text, Not(HasSubstr(absent))) << absent;
}

TEST_F(FormControlTest, AMobileLabelWidthOutsideAPercentIsNotSent) {
  UseForm(true);
  TFieldUnderTest* f = NewField();
  // 150 cannot be a percent of the row, so no labelWidth is sent at all.
  f->SetLabelWidth(150);
  RenderFirst(f);
  EXPECT_THAT(Take("wide"), Not(HasSubstr("labelWidth")));
}

TEST_F(FormControlTest, AnInputDirectionOtherThanTheControlsIsStyledOnItsElements) {
  TFieldUnderTest* f = NewField();
  f->SetInputRTL(true);
  f->SetBodyRTL(true);
  RenderFirst(f);
  const String text = Take("rtl");
  EXPECT_THAT(text, HasSubstr("direction"));
  EXPECT_THAT(text, HasSubstr("inputEl"));
  EXPECT_THAT(text, HasSubstr("bodyEl"));
  EXPECT_THAT(text, HasSubstr("rtl"));
}

// Fields f and g are rendered side by side: f refuses the clear button, and g shows that the
// plugin appears only on the desktop, because mobile uses the clearable flag instead.
TEST_F(FormControlTest, AClearButtonThatTheFieldDoesNotSupportIsNeitherConfiguredNorSet) {
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "desktop");
    UseForm(mobile);
    TNoClearField* f = New<TNoClearField>("NoClear", WebForm);
    f->SetClearButton(true);
    RenderFirst(f);
    EXPECT_THAT(Take("unsupported"), Not(HasSubstr("Clearable")));
    TFieldUnderTest* g = NewField("Clear");
    g->SetClearButton(true);
    RenderFirst(g);
    EXPECT_EQ(Take("supported").find("Ext.ux.field.plugin.Clearable") == String::npos, mobile);
    // After the render, the unsupported field ignores the setter and sends nothing.
    f->SetClearButton(false);
    EXPECT_EQ(Take("set"), "");
  }
}

// ---- setters after the first render

TEST_F(FormControlTest, SettersAfterTheFirstRenderCallTheFieldOnDesktopAndMobile) {
  // After the first render, the desktop sends nothing for label width, clear button or an
  // unchanged empty label. Mobile sends the width as a percent, but only when the width fits one.
  struct Case {
    bool Mobile;
    std::function<void(TFieldUnderTest*)> Set;
    const char* Expected;
  } const cases[] = {
      {false, [](TFieldUnderTest* f) { f->SetLabel("Town"); }, "#.setFieldLabel(\"Town\");"},
      {true, [](TFieldUnderTest* f) { f->SetLabel("Town"); }, "#.setLabel(\"Town\");"},
      {false, [](TFieldUnderTest* f) { f->SetLabelAlign(zol::laRight); }, "#.setLabelAlign(\"right\");"},
      {true, [](TFieldUnderTest* f) { f->SetLabelAlign(zol::laTop); }, "#.setLabelAlign(\"top\");"},
      {false, [](TFieldUnderTest* f) { f->SetLabelWidth(80); }, ""},
      {true, [](TFieldUnderTest* f) { f->SetLabelWidth(80); }, "#.setLabelWidth(\"80%\");"},
      {true, [](TFieldUnderTest* f) { f->SetLabelWidth(150); }, ""},
      {false, [](TFieldUnderTest* f) { f->SetEmptyText("?"); }, "#.setEmptyText(\"?\");"},
      {true, [](TFieldUnderTest* f) { f->SetEmptyText("?"); }, "#.setPlaceholder(\"?\");"},
      {false, [](TFieldUnderTest* f) { f->SetClearButton(true); }, ""},
      {true, [](TFieldUnderTest* f) { f->SetClearButton(false); }, "#.setClearable(false);"},
      {false, [](TFieldUnderTest* f) { f->SetReadOnly(true); }, "#.setReadOnly(true);"},
      {true, [](TFieldUnderTest* f) { f->SetReadOnly(true); }, "#.setReadOnly(true);"},
      {false, [](TFieldUnderTest* f) { f->SetLabel(String()); }, ""},
  };
  int n = 0;
  for (const auto& k : cases) {
    // The running number tells apart the cases whose expected text is the same, such as the
    // several empty ones.
    SCOPED_TRACE(String(k.Mobile ? "mobile " : "desktop ") + k.Expected + " #" + std::to_string(n++));
    UseForm(k.Mobile);
    TFieldUnderTest* f = Rendered();
    k.Set(f);
    EXPECT_EQ(Named("set", f), k.Expected);
  }
}

// The browser is told only when the effective read-only state changes. While forced,
// SetReadOnly(false) keeps the field read-only in the browser and sends nothing, although
// GetReadOnly already reports false. After the force is lifted, the same call sends false.
TEST_F(FormControlTest, ReadOnlyIsSentOnAChangeOfTheEffectiveStateOnly) {
  TFieldUnderTest* f = Rendered();
  f->SetReadOnly(true);
  EXPECT_EQ(Named("on", f), "#.setReadOnly(true);");
  f->SetReadOnly(true);
  EXPECT_EQ(Take("again"), "");
  f->SetForceReadonly(true);
  f->SetReadOnly(false);
  EXPECT_EQ(Take("forced"), "") << "still read-only in the browser";
  EXPECT_FALSE(f->GetReadOnly());
  f->SetForceReadonly(false);
  f->SetReadOnly(false);
  EXPECT_EQ(Named("off", f), "#.setReadOnly(false);");
}

TEST_F(FormControlTest, ReadOnlySetBeforeTheRenderGoesIntoTheCreationConfig) {
  TFieldUnderTest* f = NewField();
  f->SetReadOnly(true);
  RenderFirst(f);
  EXPECT_THAT(Take("read-only"), HasSubstr("readOnly:true"));
}

TEST_F(FormControlTest, TheLabelFontIsAppliedAtTheEndOfTheFirstRenderOnlyWhenMade) {
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "desktop");
    UseForm(mobile);
    TFieldUnderTest* plain = NewField("Plain");
    RenderFirst(plain);
    EXPECT_THAT(Take("plain"), Not(HasSubstr(mobile ? "labelElement" : ".x-form-item-label")));
    TFieldUnderTest* f = NewField("Fancy");
    // Changing the size makes the label font, so its style is sent at the end of the render. A
    // field whose font was never made gets no label style.
    f->GetFieldLabelFont()->SetSize(14);
    RenderFirst(f);
    const String text = Take("font");
    EXPECT_THAT(text, HasSubstr(mobile ? "labelElement" : ".x-form-item-label"));
    EXPECT_THAT(text, HasSubstr("setElProp"));
  }
}

// ---- the line editor's height

TEST_F(FormControlTest, ALineEditorAtThePlatformHeightTakesTheThemeHeightAndSendsNoHeightForIt) {
  // DefaultEditHeight is set to 30 in every case. A line editor at 22 on the desktop or 47 on
  // mobile takes 30 and sends no height. At 25, or when it is not a line editor, or at 22 on
  // mobile, the field keeps its height and sends it.
  struct Case {
    bool Mobile;
    bool LineEditor;
    int Height;
    int Expected;
  } const cases[] = {
      {false, true, 22, 30},  {true, true, 47, 30}, {false, true, 25, 25},
      {false, false, 22, 22}, {true, true, 22, 22},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.Height) + (k.Mobile ? " mobile" : " desktop") +
                 (k.LineEditor ? " line" : ""));
    UseForm(k.Mobile);
    ZolSession()->DefaultEditHeight = 30;
    TFieldUnderTest* f = NewField();
    f->SetIsLineEditor(k.LineEditor);
    f->SetBounds(0, 0, 100, k.Height);
    RenderFirst(f);
    EXPECT_EQ(f->Height(), k.Expected);
    const String text = Take("render");
    if (k.LineEditor && k.Expected == 30)
      EXPECT_THAT(text, Not(HasSubstr("height:"))) << text;
    else
      EXPECT_THAT(text, HasSubstr("height:" + std::to_string(k.Expected))) << text;
  }
}

// ---- values

TEST_F(FormControlTest, TheVariantValueIsTheText) {
  TFieldUnderTest* f = Rendered();
  // The variant is stored as text: the integer 42 reads back as "42", and Null gives an empty
  // text.
  f->SetVarValue(plat::Variant(String("abc")));
  EXPECT_EQ(f->GetText(), "abc");
  EXPECT_EQ(plat::VarToStr(f->GetVarValue()), "abc");
  f->SetVarValue(plat::Variant(42));
  EXPECT_EQ(f->GetText(), "42");
  f->SetVarValue(plat::Null());
  EXPECT_EQ(f->GetText(), "");
}

TEST_F(FormControlTest, AChangedTextFiresTheChangeOfValueEventWhenTracked) {
  TFieldUnderTest* f = Rendered();
  f->SetOnChangeValue(f->On(&TFieldUnderTest::ValueChanged));
  // Setting the same text twice fires the event once. After tracking is switched off, the text
  // still changes but no event fires.
  f->SetText("a");
  f->SetText("a");
  f->SetText("b");
  EXPECT_EQ(Log(), (Lines{"value a", "value b"}));
  Log().clear();
  f->FTrackChangeValue = false;
  f->SetText("c");
  EXPECT_EQ(f->GetText(), "c");
  EXPECT_EQ(Log(), Lines{});
}

TEST_F(FormControlTest, FocusGoesToTheFirstField) {
  TFieldUnderTest* f = Rendered();
  // Focusing a field sends a single _ffc_ call for it.
  f->WebFocus();
  EXPECT_EQ(Named("focus", f), "_ffc_(#);");
}

} // namespace controltest
