// The label on a real session's form: its caption in both text conversions at creation and
// after, one update per request, its alignment before and after the first render, and what
// transparency and automatic size leave out.
#include "controls/TimerLabelTestSupport.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace timerlabeltest;
using buttontest::Has;
using zol::String;

// Fixture over TimerLabelTest. Each test opens its form through OpenLabel, so the label exists
// before the first page is rendered, and its JS name can be matched in that page and in later
// answers.
class LabelTest : public TimerLabelTest {
protected:
  // Opens the form with a label named "Label1" set up by Setup.
  zol::TZolLabel* OpenLabel(const std::function<void(zol::TZolLabel*)>& Setup = nullptr) {
    // Captured by reference in the form callback. It stays null if OpenForm never runs the
    // callback, which is why later tests check it with ASSERT_NE before reading the page.
    zol::TZolLabel* made = nullptr;
    OpenForm([&](webformtest::TTestWebForm* F) {
      made = plat::NewComponent<zol::TZolLabel>(F);
      made->SetName("Label1");
      made->SetParent(F);
      // Setup runs after the name and parent are set, so whatever it changes is already part of
      // the label when the first page is written.
      if (Setup)
        Setup(made);
    });
    return made;
  }
};

// The defaults a bare label keeps: 65 by 17, transparent, auto-sized and with regular text
// conversion. The first page must construct an Ext.form.Label under the label's JS name.
TEST_F(LabelTest, ALabelIsAStaticTextOfItsOwnSize) {
  zol::TZolLabel* label = OpenLabel();
  EXPECT_EQ(label->Width(), 65);
  EXPECT_EQ(label->Height(), 17);
  EXPECT_TRUE(label->GetTransparent());
  EXPECT_TRUE(label->GetAutoSize());
  EXPECT_EQ(label->GetTextConversion(), zol::txtRegular);
  EXPECT_EQ(label->VCLControlClassName(), "TVCLLabel");
  EXPECT_TRUE(label->ControlStyle().Contains(plat::csParentBackground));
  EXPECT_TRUE(Has(Checked("first page", FirstPage), JSName(label) + "=new Ext.form.Label({"));
}

TEST_F(LabelTest, AcceleratorMarksGoInPlainTextAndStayInHTML) {
  // Both conversions run in one test. Each pass opens a fresh form through OpenLabel, and
  // SCOPED_TRACE names the pass that failed.
  for (zol::TZolTextConversion conversion : {zol::txtRegular, zol::txtHTML}) {
    const bool html = conversion == zol::txtHTML;
    SCOPED_TRACE(html ? "HTML" : "plain");
    zol::TZolLabel* label = OpenLabel([&](zol::TZolLabel* L) {
      L->SetTextConversion(conversion);
      L->SetCaption("<b>&Save</b>");
    });
    const String name = JSName(label);
    const String page = Checked("first page", FirstPage);
    // In plain text, "<b>&Save</b>" loses its accelerator ampersand and goes out as a text config.
    // In HTML it goes out unchanged as an html config.
    EXPECT_TRUE(
        Has(page, html ? "html:" + zol::StrToJS("<b>&Save</b>") : "text:" + zol::StrToJS("<b>Save</b>")));
    // The other key must be absent: HTML mode writes no text config right after the id, and plain
    // mode writes no html config.
    EXPECT_FALSE(Has(page, html ? "_id\",text:" : "html:"));
    // A doubled mark is a plain ampersand.
    const String answer = Checked("changed", InRequest([&] { label->SetCaption("Sa&ve && go"); }));
    // "Sa&ve && go" in plain text becomes "Save & go", because the single mark is dropped and the
    // doubled one becomes one ampersand. HTML mode sends the raw caption with false as setText's
    // second argument.
    EXPECT_TRUE(
        Has(answer, html ? name + ".setText(\"Sa&ve && go\",false);" : name + ".setText(\"Save & go\");"));
    // Caption and Text both keep the marks; only what is sent to the browser is converted.
    EXPECT_EQ(label->GetCaption(), "Sa&ve && go");
    EXPECT_EQ(label->GetText(), "Sa&ve && go");
  }
}

TEST_F(LabelTest, SeveralCaptionChangesInOneRequestWriteOneUpdate) {
  zol::TZolLabel* label = OpenLabel([](zol::TZolLabel* L) { L->SetCaption("zero"); });
  const String name = JSName(label);
  // SetCaption and then SetText in one request must produce exactly one setText, carrying the last
  // value "two". Caption and Text therefore share one value and one pending update.
  const String answer = Checked("two changes", InRequest([&] {
                                  label->SetCaption("one");
                                  label->SetText("two");
                                }));
  EXPECT_EQ(Count(answer, ".setText("), 1u) << answer;
  EXPECT_TRUE(Has(answer, name + ".setText(\"two\");"));
  EXPECT_EQ(label->GetCaption(), "two");
  // Nothing changed: nothing is written.
  const String quiet = Checked("no change", InRequest([] {}));
  // An empty request after the update writes no setText, so the pending change is cleared once it
  // has been sent.
  EXPECT_FALSE(Has(quiet, ".setText("));
}

// Before the render, right alignment is a text-align style in the config. After it, centring is
// sent as a setElProp call on textAlign with "center" and 3.
TEST_F(LabelTest, AlignmentIsAStyleBeforeTheRenderAndADomStyleAfter) {
  zol::TZolLabel* label = OpenLabel([](zol::TZolLabel* L) { L->SetAlignment(plat::taRightJustify); });
  const String name = JSName(label);
  EXPECT_TRUE(Has(Checked("first page", FirstPage), "text-align:right"));
  const String answer = Checked("centred", InRequest([&] { label->SetAlignment(plat::taCenter); }));
  EXPECT_TRUE(Has(answer, name + ".setElProp(\"textAlign\",\"center\",3);"));
}

// An opaque label with its own red must send the web colour, while a transparent one must not.
// ParentColor is switched off so that the explicit red is the colour in question.
TEST_F(LabelTest, ATransparentLabelWritesNoBackground) {
  const String colour = zol::zolColor2Web(plat::clRed);
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    zol::TZolLabel* label = OpenLabel([&](zol::TZolLabel* L) {
      L->SetTransparent(transparent);
      L->SetParentColor(false);
      L->SetColor(plat::clRed);
    });
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Has(Checked("first page", FirstPage), colour), !transparent) << colour;
  }
}

// With AutoSize on, neither width:123 nor height:45 from SetBounds may reach the first page. With
// it off, both must.
TEST_F(LabelTest, AnAutoSizedLabelSendsNoSize) {
  for (bool autoSize : {true, false}) {
    SCOPED_TRACE(autoSize ? "auto size" : "fixed size");
    zol::TZolLabel* label = OpenLabel([&](zol::TZolLabel* L) {
      L->SetAutoSize(autoSize);
      L->SetBounds(8, 8, 123, 45);
    });
    ASSERT_NE(label, nullptr);
    const String page = Checked("first page", FirstPage);
    EXPECT_EQ(Has(page, "width:123"), !autoSize);
    EXPECT_EQ(Has(page, "height:45"), !autoSize);
  }
}

} // namespace
