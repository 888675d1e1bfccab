// What the buttons write: their creation configuration at the first render, and the calls that
// later changes send.
#include "controls/ButtonTestSupport.h"

#include "bridge/BridgeTestSupport.h"
#include "components/zolGUIFont.h"

#include <gtest/gtest.h>

namespace {

using namespace buttontest;
using zol::String;

// kButton and kBitBtn open desktop buttons; kMobile opens a TZolmBitBtn on a mobile form.
enum TKind { kButton, kBitBtn, kMobile };

// Present is searched only in the creation statement, Absent in every statement naming the button,
// and After with "@" replaced by the button's name.
struct TCreationCase {
  const char* Label;
  TKind Kind;
  std::function<void(zol::TZolCustomButton*, TFakeImages*)> Setup;
  std::vector<String> Present; // in the button's creation statement
  std::vector<String> Absent;  // nowhere in what concerns the button
  std::vector<String> After = {}; // statements on the button after its creation, with its name for "@"
};

// The button's creation statement ("@=new ...;@.nm") and all statements naming it.
struct TRendered {
  // Creation runs from "name=new " up to "name.nm="; All joins, for each occurrence of the name,
  // the text up to the next ';', with the ';' added back.
  String Creation, All;
};

class ButtonRenderTest : public ButtonTest {
protected:
  // A TFakeImages list owned by the button's owner is made before the case's Setup, and its index
  // 2 gets an icon class; the button uses the list only if Setup calls SetImages.
  zol::TZolCustomButton* Open(TKind Kind, const std::function<void(zol::TZolCustomButton*, TFakeImages*)>& Setup) {
    auto setup = [&](zol::TZolCustomButton* B) {
      Images = plat::NewComponent<TFakeImages>(B->Owner());
      Images->IconCls[2] = "x-fa fa-home";
      if (Setup)
        Setup(B, Images);
    };
    switch (Kind) {
    case kButton:
      return OpenWith<zol::TZolButton>(false, setup);
    case kBitBtn:
      return OpenWith<zol::TZolBitBtn>(false, setup);
    // Every kind other than the two desktop ones opens the mobile button.
    default:
      return OpenWith<zol::TZolmBitBtn>(true, setup);
    }
  }
  TRendered Rendered(zol::TZolCustomButton* B) {
    const String name = JSName(B);
    TRendered r;
    // When start is npos the second search also returns npos, so Creation stays empty and the
    // test's assertion reports the whole page.
    const size_t start = FirstPage.find(name + "=new ");
    const size_t end = FirstPage.find(name + ".nm=", start);
    if (start != String::npos && end != String::npos)
      r.Creation = FirstPage.substr(start, end - start);
    for (size_t at = FirstPage.find(name); at != String::npos; at = FirstPage.find(name, at + 1)) {
      // If no ';' follows, stop is npos and substr takes the rest of the page.
      const size_t stop = FirstPage.find(';', at);
      r.All += FirstPage.substr(at, stop - at) + ";";
    }
    return r;
  }
  TFakeImages* Images = nullptr;
};

// Replaces "@" by Name.
String Named(String Text, const String& Name) {
  // The search resumes after the inserted name, so "@.setText" with name "b1" gives "b1.setText",
  // and a name that holds '@' is not replaced again.
  for (size_t at = Text.find('@'); at != String::npos; at = Text.find('@', at + Name.size()))
    Text.replace(at, 1, Name);
  return Text;
}

TEST_F(ButtonRenderTest, SettingsBecomeTheCreationConfiguration) {
  using B = zol::TZolCustomButton;
  using I = TFakeImages;
  // Each bounds case keeps the width at 75 and varies only the height.
  auto bounds = [](int H) { return [H](B* b, I*) { b->SetBounds(0, 0, 75, H); }; };
  // The list's Height is set before the list is attached, because several cases expect the scale
  // to follow the image's height.
  auto image = [](int Index, int Height) {
    return [Index, Height](B* b, I* images) {
      images->Height = Height;
      b->SetImages(images);
      b->SetImageIndex(Index);
    };
  };
  // F runs before G, so image and caption are set before edge, which needs both present.
  auto both = [](auto F, auto G) { return [F, G](B* b, I* i) { F(b, i); G(b, i); }; };
  auto scale = [](zol::TZolButtonScale S) { return [S](B* b, I*) { b->SetScale(S); }; };
  auto align = [](zol::TZolIconAlign A) { return [A](B* b, I*) { b->SetIconAlign(A); }; };
  auto caption = [](const char* C) { return [C](B* b, I*) { b->SetCaption(C); }; };
  auto edge = [](zol::TZolIconAlign A) {
    return [A](B* b, I*) {
      b->SetIconPosition(zol::ipButtonEdge);
      b->SetIconAlign(A);
    };
  };
  // The caption case shows that single '&' marks vanish and "&&" becomes one '&'; "25 high with a
  // 32 pixel image" expects "large" yet no 48x48 icon class, while an explicit bbs48x48 writes
  // that class.
  const TCreationCase cases[] = {
      {"desktop class", kButton, nullptr, {"new Ext.button.Button({"}, {"badgeText"}},
      {"desktop bit button class", kBitBtn, nullptr, {"new Ext.button.Button({"}, {}},
      {"mobile class", kMobile, nullptr, {"new Ext.Button({"}, {"scale"}},
      {"caption without accelerator marks", kButton, caption("&Save && E&xit"), {"text:\"Save & Exit\""}, {}},
      {"25 high without image: automatic small, not written", kButton, nullptr, {}, {"scale"}},
      {"40 high without image: automatic medium", kButton, bounds(40), {"scale:\"medium\""}, {}},
      {"40 high with a 16 pixel image: the image decides, small", kButton, both(bounds(40), image(1, 16)), {},
       {"scale"}},
      {"25 high with a 32 pixel image: the image's height and one step more, large", kButton, image(1, 32),
       {"scale:\"large\""}, {"x-zol-btn-icon-48x48"}},
      {"explicit medium on 25 high", kButton, scale(zol::bbsMedium), {"scale:\"medium\""}, {}},
      {"explicit small is left out", kButton, both(bounds(40), scale(zol::bbsSmall)), {}, {"scale"}},
      {"48 x 48 with image", kButton, both(scale(zol::bbs48x48), image(1, 16)),
       {"scale:\"large\"", "x-zol-btn-icon-48x48"}, {"x-zol-btn-icon-64x64"}},
      {"64 x 64 with image", kButton, both(scale(zol::bbs64x64), image(1, 16)),
       {"scale:\"large\"", "x-zol-btn-icon-64x64"}, {}},
      {"64 x 64 without image: no icon class", kButton, scale(zol::bbs64x64), {"scale:\"large\""},
       {"x-zol-btn-icon"}},
      {"no scale written without ScaleButton", kButton,
       both(bounds(40), [](B* b, I*) { b->SetScaleButton(false); }), {}, {"scale"}},
      {"an explicit scale turns ScaleButton on", kMobile, scale(zol::bbsMedium), {"scale:\"medium\""}, {}},
      {"image list icon class instead of a URL", kButton, image(2, 16), {"x-fa fa-home"}, {"icon:"}},
      {"image list URL", kButton, image(1, 16), {"icon:\"/cache/img1.png\""}, {}},
      {"no image index: no icon", kButton, image(-1, 16), {}, {"icon", "iconCls"}},
      {"icon on top", kButton, align(zol::iaTop), {}, {"iconAlign"}},
      {"icon on top with image", kButton, both(image(1, 16), align(zol::iaTop)), {"iconAlign:\"top\""}, {}},
      {"icon right with image", kButton, both(image(1, 16), align(zol::iaRight)), {"iconAlign:\"right\""}, {}},
      {"icon at the bottom with image", kButton, both(image(1, 16), align(zol::iaBottom)),
       {"iconAlign:\"bottom\""}, {}},
      {"icon left: nothing", kButton, both(image(1, 16), align(zol::iaLeft)), {}, {"iconAlign"}},
      {"icon centred: nothing", kButton, both(image(1, 16), align(zol::iaCenter)), {}, {"iconAlign"}},
      {"caption beside an image: the icon class", kButton, both(image(1, 16), caption("Save")),
       {"x-zol-btn-icon"}, {}},
      {"image without caption: no icon class", kButton, both(image(1, 16), caption("  ")), {}, {"x-zol-btn-icon"}},
      {"edge position, icon left", kButton, both(both(image(1, 16), caption("Save")), edge(zol::iaLeft)), {},
       {"x-zol-btn-icon"},
       {"@.setElProp(\"width\",\"100%\",1,\".x-btn-inner\")", "@.setElProp(\"text-align\",\"center\",1,\".x-btn-inner\")",
        "@.setElProp(\"margin-left\",\"3px\",1,\".x-btn-icon-el\")"}},
      {"edge position, icon right", kButton, both(both(image(1, 16), caption("Save")), edge(zol::iaRight)),
       {"iconAlign:\"right\""}, {"margin-left"}, {"@.setElProp(\"margin-right\",\"3px\",1,\".x-btn-icon-el\")"}},
      {"edge position, icon on top: the plain icon class", kButton,
       both(both(image(1, 16), caption("Save")), edge(zol::iaTop)), {"x-zol-btn-icon"}, {"setElProp"}},
      {"badge", kMobile, [](B* b, I*) { static_cast<zol::TZolmBitBtn*>(b)->SetBadgeText("3"); },
       {"badgeText:\"3\""}, {"setBadgeText"}},
      {"empty badge: none", kMobile, nullptr, {}, {"badgeText", "setBadgeText"}},
  };
  // The page scripts are collected with their case labels and checked in one NodeSyntaxErrors call
  // after the loop.
  std::vector<std::pair<String, String>> scripts;
  for (const TCreationCase& c : cases) {
    SCOPED_TRACE(c.Label);
    zol::TZolCustomButton* button = Open(c.Kind, c.Setup);
    ASSERT_NE(button, nullptr);
    const TRendered r = Rendered(button);
    ASSERT_FALSE(r.Creation.empty()) << FirstPage;
    for (const String& part : c.Present)
      EXPECT_TRUE(Has(r.Creation, part));
    for (const String& part : c.After)
      EXPECT_TRUE(Has(r.All, Named(part, JSName(button))));
    for (const String& part : c.Absent)
      EXPECT_FALSE(Has(r.All, part)) << "unexpected " << part;
    // Takes the text from "Ext.application" up to the next "</script>" as the case's script.
    const size_t script = FirstPage.find("Ext.application");
    scripts.emplace_back(c.Label, FirstPage.substr(script, FirstPage.find("</script>", script) - script));
  }
  EXPECT_EQ(zoltest::NodeSyntaxErrors(scripts), "");
}

struct TCallCase {
  const char* Label;
  TKind Kind;
  // Setup runs while the form is made, so its settings are part of the first render and only
  // Change shows up in the answer.
  std::function<void(zol::TZolCustomButton*, TFakeImages*)> Setup; // while the form is made
  std::function<void(zol::TZolCustomButton*, TFakeImages*)> Change; // in a later request
  std::vector<String> Present; // in the answer, "@" for the button's name
  std::vector<String> Absent;
};

TEST_F(ButtonRenderTest, ChangesAfterTheFirstRenderBecomeCalls) {
  using B = zol::TZolCustomButton;
  using I = TFakeImages;
  auto image = [](int Index) {
    return [Index](B* b, I* images) {
      b->SetImages(images);
      b->SetImageIndex(Index);
    };
  };
  auto scale = [](zol::TZolButtonScale S) { return [S](B* b, I*) { b->SetScale(S); }; };
  auto badge = [](const char* T) { return [T](B* b, I*) { static_cast<zol::TZolmBitBtn*>(b)->SetBadgeText(T); }; };
  // "same image index: nothing" must send neither setIcon nor the icon class, and "modal result
  // with a listener there" sets a modal result before the first render, so changing it must not
  // add a second listener.
  const TCallCase cases[] = {
      {"caption", kButton, nullptr, [](B* b, I*) { b->SetCaption("&Next"); }, {"@.setText(\"Next\")"}, {}},
      {"explicit scale", kButton, nullptr, scale(zol::bbsMedium), {"@.setScale(\"medium\")"}, {}},
      {"small is written too", kButton, nullptr, scale(zol::bbsSmall), {"@.setScale(\"small\")"}, {}},
      {"automatic scale by height", kButton, [](B* b, I*) { b->SetBounds(0, 0, 75, 40); }, scale(zol::bbsAuto),
       {"@.setScale(\"medium\")"}, {}},
      {"big scale with image: the icon class", kButton, image(1), scale(zol::bbs64x64),
       {"@.setScale(\"large\")", "x-zol-btn-icon-64x64"}, {}},
      {"no scale without ScaleButton", kMobile, nullptr, scale(zol::bbsAuto), {}, {"setScale"}},
      {"image index: the list's URL", kButton, image(1), [](B* b, I*) { b->SetImageIndex(3); },
       {"@.setIcon(\"/cache/img3.png\")"}, {}},
      {"image index with icon class: no URL", kButton, image(1), [](B* b, I*) { b->SetImageIndex(2); },
       {"x-fa fa-home"}, {"@.setIcon("}},
      {"same image index: nothing", kButton, image(1), [](B* b, I*) { b->SetImageIndex(1); }, {},
       {"@.setIcon(", "x-fa"}},
      {"icon alignment is not sent", kButton, image(1), [](B* b, I*) { b->SetIconAlign(zol::iaTop); }, {},
       {"iconAlign"}},
      {"badge", kMobile, nullptr, badge("5"), {"@.setBadgeText(\"5\")"}, {}},
      {"empty badge is sent too", kMobile, badge("3"), badge(""), {"@.setBadgeText(\"\")"}, {}},
      {"modal result adds the click listener", kButton, nullptr, [](B* b, I*) { b->SetModalResult(1); },
       {"@.on(\"click\""}, {}},
      {"modal result on mobile adds the tap listener", kMobile, nullptr, [](B* b, I*) { b->SetModalResult(2); },
       {"@.on(\"tap\""}, {}},
      {"modal result with a listener there: no second one", kButton, [](B* b, I*) { b->SetModalResult(1); },
       [](B* b, I*) { b->SetModalResult(2); }, {}, {"@.on("}},
  };
  // The answers are checked for syntax together once the loop ends, each under its case label.
  std::vector<std::pair<String, String>> answers;
  for (const TCallCase& c : cases) {
    SCOPED_TRACE(c.Label);
    zol::TZolCustomButton* button = Open(c.Kind, c.Setup);
    ASSERT_NE(button, nullptr);
    const String answer = InRequest([&] { c.Change(button, Images); });
    const String name = JSName(button);
    for (const String& part : c.Present)
      EXPECT_TRUE(Has(answer, Named(part, name)));
    for (const String& part : c.Absent)
      EXPECT_FALSE(Has(answer, Named(part, name))) << "unexpected " << part;
    answers.emplace_back(c.Label, answer);
  }
  EXPECT_EQ(zoltest::NodeSyntaxErrors(answers), "");
}

TEST_F(ButtonRenderTest, AFontChangeIsFollowedByALayoutUpdate) {
  for (TKind kind : {kButton, kMobile}) {
    SCOPED_TRACE(kind == kButton ? "desktop" : "mobile");
    zol::TZolCustomButton* button = Open(kind, nullptr);
    // The font size is changed in a later request so the answer holds only the style change and
    // the layout call that follows it.
    const String answer = InRequest([&] { button->Font()->SetSize(17); });
    const String name = JSName(button);
    const size_t font = answer.find("font-size");
    const size_t layout = answer.find(name + ".updateLayout()");
    // Both positions are asserted found first, so EXPECT_LT compares real positions and never
    // npos.
    ASSERT_NE(font, String::npos) << answer;
    ASSERT_NE(layout, String::npos) << answer;
    EXPECT_LT(font, layout) << answer;
    EXPECT_EQ(NodeErrors("font", answer), "");
  }
}

} // namespace
