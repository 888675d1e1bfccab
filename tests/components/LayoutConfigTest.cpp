// The browser layout settings of controls and containers: what each class publishes and reads
// from form text, how values are normalised, copied and written into a browser object.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace controltest {

using zol::TZolCustomLayoutBase;

namespace {

// Keeps a desktop and a mobile layout config and layout attributes in its resource, as controls
// and containers do.
class TLayoutHolder : public plat::TComponent {
  PLAT_CLASS(TLayoutHolder, plat::TComponent)
public:
  // Makes the four layout objects without a control; they live as long as the holder and receive
  // every value read from form text.
  void Create(plat::TComponent* AOwner) override {
    inherited::Create(AOwner);
    FConfig = plat::NewObject<zol::TZolLayoutConfig>(static_cast<plat::TControl*>(nullptr));
    FMConfig = plat::NewObject<zol::TZolmLayoutConfig>(static_cast<plat::TControl*>(nullptr));
    FAttribs = plat::NewObject<zol::TZolLayoutAttribs>(static_cast<plat::TControl*>(nullptr));
    FMAttribs = plat::NewObject<zol::TZolmLayoutAttribs>(static_cast<plat::TControl*>(nullptr));
  }
  zol::TZolLayoutConfig* Config() const { return FConfig; }
  // Setters copy through Assign instead of swapping the pointer, so each object stays owned here
  // and Destroy frees it exactly once.
  void SetConfig(zol::TZolLayoutConfig* Value) { FConfig->Assign(Value); }
  zol::TZolmLayoutConfig* MConfig() const { return FMConfig; }
  void SetMConfig(zol::TZolmLayoutConfig* Value) { FMConfig->Assign(Value); }
  zol::TZolLayoutAttribs* Attribs() const { return FAttribs; }
  void SetAttribs(zol::TZolLayoutAttribs* Value) { FAttribs->Assign(Value); }
  zol::TZolmLayoutAttribs* MAttribs() const { return FMAttribs; }
  void SetMAttribs(zol::TZolmLayoutAttribs* Value) { FMAttribs->Assign(Value); }

protected:
  void Destroy() override {
    plat::FreeAndNil(FConfig);
    plat::FreeAndNil(FMConfig);
    plat::FreeAndNil(FAttribs);
    plat::FreeAndNil(FMAttribs);
    inherited::Destroy();
  }

private:
  zol::TZolLayoutConfig* FConfig = nullptr;     // owned
  zol::TZolmLayoutConfig* FMConfig = nullptr;   // owned
  zol::TZolLayoutAttribs* FAttribs = nullptr;   // owned
  zol::TZolmLayoutAttribs* FMAttribs = nullptr; // owned
};

// Registers the four objects under the names form text uses as the first part of a path such as
// LayoutConfig.Cls.
PLAT_IMPLEMENT_PUBLISHED(TLayoutHolder, plat::TComponent) {
  P.Property("LayoutConfig", &TLayoutHolder::Config, &TLayoutHolder::SetConfig);
  P.Property("MLayoutConfig", &TLayoutHolder::MConfig, &TLayoutHolder::SetMConfig);
  P.Property("LayoutAttribs", &TLayoutHolder::Attribs, &TLayoutHolder::SetAttribs);
  P.Property("MLayoutAttribs", &TLayoutHolder::MAttribs, &TLayoutHolder::SetMAttribs);
}

// Reads object text into Root the way a form resource is loaded: the text is converted to the
// binary form, then read, so the published setters and their normalisation run.
void readResource(plat::TComponent* Root, const String& Text) {
  plat::TAutoFree<plat::TStringStream> text(plat::NewObject<plat::TStringStream>(Text));
  plat::TAutoFree<plat::TStringStream> binary(plat::NewObject<plat::TStringStream>(String()));
  plat::ObjectTextToBinary(text.get(), binary.get());
  // Writing leaves the stream position after the converted bytes; rewinding lets ReadComponent
  // start at the beginning.
  binary->SetPosition(0);
  plat::ReadComponent(binary.get(), Root);
}

// Names come in the order GetPropInfos returns them; the test compares whole vectors, so order
// matters.
std::vector<String> publishedNames(plat::TClass AClass) {
  std::vector<String> names;
  for (plat::PPropInfo info : plat::GetPropInfos(AClass))
    names.push_back(info->Name);
  return names;
}

// A layout object with no control, freed when the returned TAutoFree goes out of scope.
template <class T> plat::TAutoFree<T> newLayout() {
  return plat::TAutoFree<T>(plat::NewObject<T>(static_cast<plat::TControl*>(nullptr)));
}

} // namespace

// A control whose browser-owned sizes the tests read.
class TLayoutControl : public TTestZolControl {
  // Exposes the two flags that record whether the control leaves its width and height to the
  // browser.
  PLAT_CLASS(TLayoutControl, TTestZolControl)
public:
  using zol::TZolControl::FIgnoreHeight;
  using zol::TZolControl::FIgnoreWidth;
};

PLAT_IMPLEMENT_CLASS(TLayoutControl, TTestZolControl)

TEST(LayoutConfig, EachClassPublishesItsSettingsInOrder) {
  // Each class's published names, in order; the mobile classes publish a subset of the desktop
  // ones.
  const struct {
    plat::TClass Class;
    std::vector<String> Names;
  } cases[] = {
      {zol::TZolLayoutConfig::StaticClass(),
       {"Cls", "BodyCls", "ComponentCls", "Flex", "Padding", "BodyPadding", "IgnorePosition", "Anchor",
        "Height", "Width", "Split", "Region", "Margin", "RowSpan", "ColumnWidth", "ColSpan",
        "DockWhenAligned"}},
      {zol::TZolmLayoutConfig::StaticClass(), {"Cls", "Padding", "Height", "Width", "Margin"}},
      {zol::TZolLayoutAttribs::StaticClass(), {"Align", "Pack", "Padding", "Columns"}},
      {zol::TZolmLayoutAttribs::StaticClass(), {"Align", "Pack"}},
      {zol::TZolAnchorSize::StaticClass(), {"Width", "Height"}},
  };
  // ClassName names the failing class in the message.
  for (const auto& k : cases)
    EXPECT_EQ(publishedNames(k.Class), k.Names) << k.Class->ClassName();
}

TEST(LayoutConfig, SettingsAreReadFromFormText) {
  plat::TAutoFree<TLayoutHolder> h(plat::NewComponent<TLayoutHolder>(nullptr));
  // Form-text spellings are normalised on the way in: '%40' becomes "40%", ' West ' becomes "west"
  // and '5 AUTO' becomes "5 auto", while Anchor keeps its text.
  readResource(h.get(), "object H: TLayoutHolder\n"
                        "  LayoutConfig.Cls = 'c1'\n"
                        "  LayoutConfig.Flex = 2\n"
                        "  LayoutConfig.IgnorePosition = False\n"
                        "  LayoutConfig.Anchor = '100% 50%'\n"
                        "  LayoutConfig.Width = '%40'\n"
                        "  LayoutConfig.Split = True\n"
                        "  LayoutConfig.Region = ' West '\n"
                        "  LayoutConfig.Margin = '5 AUTO'\n"
                        "  LayoutConfig.ColumnWidth = 0.25\n"
                        "  LayoutConfig.ColSpan = 3\n"
                        "  LayoutConfig.DockWhenAligned = False\n"
                        "  MLayoutConfig.Height = '%10'\n"
                        "  LayoutAttribs.Align = 'stretch'\n"
                        "  LayoutAttribs.Columns = 4\n"
                        "  MLayoutAttribs.Pack = 'center'\n"
                        "end\n");
  zol::TZolLayoutConfig* c = h->Config();
  EXPECT_EQ(c->Cls(), "c1");
  EXPECT_EQ(c->Flex(), 2);
  EXPECT_FALSE(c->IgnorePosition());
  EXPECT_EQ(c->Anchor(), "100% 50%");
  EXPECT_EQ(c->Width(), "40%");
  EXPECT_TRUE(c->Split());
  EXPECT_EQ(c->Region(), "west");
  EXPECT_EQ(c->Margin(), "5 auto");
  EXPECT_DOUBLE_EQ(c->ColumnWidth(), 0.25);
  EXPECT_EQ(c->ColSpan(), 3);
  EXPECT_FALSE(c->DockWhenAligned());
  EXPECT_EQ(h->MConfig()->Height(), "10%");
  EXPECT_EQ(h->Attribs()->Align(), "stretch");
  EXPECT_EQ(h->Attribs()->Columns(), 4);
  EXPECT_EQ(h->MAttribs()->Pack(), "center");
}

TEST(LayoutConfig, NewSettingsDockAndLeavePositionsToTheBrowser) {
  auto c = newLayout<zol::TZolLayoutConfig>();
  // Defaults: positions are left to the browser and aligned controls dock; AnchorSize exists from
  // the start with both sides 0.
  EXPECT_TRUE(c->IgnorePosition());
  EXPECT_TRUE(c->DockWhenAligned());
  EXPECT_NE(c->AnchorSize(), nullptr);
  EXPECT_EQ(c->AnchorSize()->Width(), 0);
  EXPECT_EQ(c->AnchorSize()->Height(), 0);
}

TEST(LayoutConfig, ValuesAreNormalisedWhenSet) {
  // Width and height move a leading % to the end ("%50" becomes "50%") and keep plain numbers;
  // margin and region are trimmed and lower-cased; anchor and padding keep their text, spaces and
  // case included.
  const struct {
    const char* Label;
    std::function<void(TZolCustomLayoutBase*, const String&)> Set;
    std::function<String(TZolCustomLayoutBase*)> Get;
    String Given, Stored;
  } cases[] = {
      {"width percent", &TZolCustomLayoutBase::SetWidth, &TZolCustomLayoutBase::Width, "%50", "50%"},
      {"width plain", &TZolCustomLayoutBase::SetWidth, &TZolCustomLayoutBase::Width, "50%", "50%"},
      {"width number", &TZolCustomLayoutBase::SetWidth, &TZolCustomLayoutBase::Width, "120", "120"},
      {"height percent", &TZolCustomLayoutBase::SetHeight, &TZolCustomLayoutBase::Height, "%5", "5%"},
      {"margin", &TZolCustomLayoutBase::SetMargin, &TZolCustomLayoutBase::Margin, "  0 5 AUTO ", "0 5 auto"},
      {"region", &TZolCustomLayoutBase::SetRegion, &TZolCustomLayoutBase::Region, " Center", "center"},
      {"anchor kept", &TZolCustomLayoutBase::SetAnchor, &TZolCustomLayoutBase::Anchor, " 100% ", " 100% "},
      {"padding kept", &TZolCustomLayoutBase::SetPadding, &TZolCustomLayoutBase::Padding, "5 A", "5 A"},
  };
  for (const auto& k : cases) {
    // A fresh config per case, so no setting carries over into the next.
    auto c = newLayout<zol::TZolLayoutConfig>();
    k.Set(c.get(), k.Given);
    EXPECT_EQ(k.Get(c.get()), k.Stored) << k.Label;
  }
}

TEST(LayoutConfig, AttribsToStrJoinsTheSetAttributes) {
  // Only non-empty strings and a non-zero Columns appear, comma-joined in the order align, pack,
  // padding, columns; string values are quoted and an inner quote is escaped with a backslash.
  const struct {
    String Align, Pack, Padding;
    int Columns;
    String Text;
  } cases[] = {
      {"", "", "", 0, ""},
      {"stretch", "", "", 0, "align:\"stretch\""},
      {"", "end", "", 0, "pack:\"end\""},
      {"", "", "5 10", 0, "padding:\"5 10\""},
      {"", "", "", 3, "columns:3"},
      {"middle", "center", "4", 2, "align:\"middle\",pack:\"center\",padding:\"4\",columns:2"},
      {"a\"b", "", "", 0, "align:\"a\\\"b\""},
  };
  for (const auto& k : cases) {
    auto a = newLayout<zol::TZolLayoutAttribs>();
    a->SetAlign(k.Align);
    a->SetPack(k.Pack);
    a->SetPadding(k.Padding);
    a->SetColumns(k.Columns);
    EXPECT_EQ(a->AttribsToStr(), k.Text);
  }
}

TEST(LayoutConfig, AssignCopiesTheLayoutSettingsOnly) {
  // Every setting is moved away from its default so the test can tell copied ones from skipped
  // ones.
  auto from = newLayout<zol::TZolLayoutConfig>();
  from->SetAlign("stretch");
  from->SetPack("start");
  from->SetPadding("1");
  from->SetAnchor("100%");
  from->SetWidth("%20");
  from->SetHeight("30");
  from->SetFlex(2);
  from->AnchorSize()->SetWidth(400);
  from->AnchorSize()->SetHeight(300);
  from->SetSplit(true);
  from->SetMargin("2");
  from->SetRegion("north");
  from->SetBodyPadding("3");
  from->SetCls("c");
  from->SetBodyCls("bc");
  from->SetComponentCls("cc");
  from->SetColSpan(2);
  from->SetRowSpan(2);
  from->SetColumns(5);
  from->SetColumnWidth(0.5);
  from->SetIgnorePosition(false);
  from->SetDockWhenAligned(false);

  auto to = newLayout<zol::TZolLayoutAttribs>();
  // Assign copies from a config into an attribs object: alignment, packing, padding, anchor,
  // sizes, flex, anchor size, split, margin, region and body padding.
  to->Assign(from.get());
  EXPECT_EQ(to->Align(), "stretch");
  EXPECT_EQ(to->Pack(), "start");
  EXPECT_EQ(to->Padding(), "1");
  EXPECT_EQ(to->Anchor(), "100%");
  EXPECT_EQ(to->Width(), "20%");
  EXPECT_EQ(to->Height(), "30");
  EXPECT_EQ(to->Flex(), 2);
  EXPECT_EQ(to->AnchorSize()->Width(), 400);
  EXPECT_EQ(to->AnchorSize()->Height(), 300);
  // The anchor size is copied into the target's own object, not shared with the source.
  EXPECT_NE(to->AnchorSize(), from->AnchorSize());
  EXPECT_TRUE(to->Split());
  EXPECT_EQ(to->Margin(), "2");
  EXPECT_EQ(to->Region(), "north");
  EXPECT_EQ(to->BodyPadding(), "3");
  // not copied
  EXPECT_EQ(to->Cls(), "");
  EXPECT_EQ(to->BodyCls(), "");
  EXPECT_EQ(to->ComponentCls(), "");
  EXPECT_EQ(to->ColSpan(), 0);
  EXPECT_EQ(to->RowSpan(), 0);
  EXPECT_EQ(to->Columns(), 0);
  EXPECT_EQ(to->ColumnWidth(), 0);
  // The two flags keep the target's default of true rather than taking the source's false.
  EXPECT_TRUE(to->IgnorePosition());
  EXPECT_TRUE(to->DockWhenAligned());
}

// ---- writing into browser objects

TEST_F(ControlTest, ApplyToWritesTheSetSettingsInOrderAndLeavesGivenSizesToTheBrowser) {
  // Every setting is set so the order of the written config can be checked key by key.
  auto* c = New<TLayoutControl>("C", WebForm);
  // GetLayoutConfig gives the control its own config, so the settings made here belong to C alone.
  zol::TZolCustomLayoutConfig* l = c->GetLayoutConfig();
  l->SetHeight("%30");
  l->SetWidth("50%");
  l->SetColSpan(2);
  l->SetRowSpan(3);
  l->SetSplit(true);
  l->SetMargin("5 Auto");
  l->SetRegion("West");
  l->SetFlex(1);
  l->SetAnchor("-10");
  l->SetComponentCls("cc");
  l->SetBodyCls("bc");
  l->SetCls("c");
  l->SetPadding("7");
  l->SetBodyPadding("8");
  // Both calls write into the creation config not yet sent, so their keys join the same object
  // literal that Take returns.
  l->ApplyTo(c, c->GetJSControl());
  l->ApplyToContainer(c, c->GetJSControl());
  // Width and height in the layout make the control leave its own size to the browser.
  EXPECT_TRUE(c->FIgnoreWidth);
  EXPECT_TRUE(c->FIgnoreHeight);
  EXPECT_EQ(l->AControl(), c);
  EXPECT_EQ(l->AJSControl(), c->GetJSControl());
  const String n = c->GetThisJSName();
  // Region and margin are written lower-cased and the height with its % moved to the end, as
  // stored.
  EXPECT_EQ(Take("creation"), n + "=new Ext.Component({id:\"" + n +
                                  "_id\",cls:\"c\",bodyCls:\"bc\",componentCls:\"cc\",anchor:\"-10\",flex:1,"
                                  "region:\"west\",margin:\"5 auto\",split:true,rowspan:3,colspan:2,"
                                  "width:\"50%\",height:\"30%\",padding:\"7\",bodyPadding:\"8\"});" +
                                  n + ".nm=\"" + n + "\";");
}

TEST_F(ControlTest, ApplyToWritesNothingForEmptySettings) {
  auto* c = New<TLayoutControl>("C", WebForm);
  // With nothing set, none of the three calls writes a key and the ignore flags stay false.
  c->GetLayoutConfig()->ApplyTo(c, c->GetJSControl());
  c->GetLayoutConfig()->ApplyToContainer(c, c->GetJSControl());
  c->GetLayoutConfig()->AnchorSizeApplyTo(c, c->GetJSControl());
  EXPECT_FALSE(c->FIgnoreWidth);
  EXPECT_FALSE(c->FIgnoreHeight);
  const String n = c->GetThisJSName();
  EXPECT_EQ(Take("creation"), n + "=new Ext.Component({id:\"" + n + "_id\"});" + n + ".nm=\"" + n + "\";");
}

TEST_F(ControlTest, AnchorSizeWritesTheSidesThatAreSet) {
  // A side of 0 is left out, so only the sides that are set appear under anchorSize.
  const struct {
    int Width, Height;
    String Config;
  } cases[] = {{5, 0, ",anchorSize:{width:5}"},
               {0, 6, ",anchorSize:{height:6}"},
               {5, 6, ",anchorSize:{width:5,height:6}"}};
  for (const auto& k : cases) {
    auto* c = New<TLayoutControl>("C", WebForm);
    c->GetLayoutConfig()->AnchorSize()->SetWidth(k.Width);
    c->GetLayoutConfig()->AnchorSize()->SetHeight(k.Height);
    c->GetLayoutConfig()->AnchorSizeApplyTo(c, c->GetJSControl());
    c->GetJSHelper()->LoadCompleted();
    const String n = c->GetThisJSName();
    EXPECT_EQ(Take("creation"),
              n + "=new Ext.Component({id:\"" + n + "_id\"" + k.Config + "});" + n + ".nm=\"" + n + "\";");
    // Freeing the control and starting the next request gives each case its own object and an
    // empty response.
    c->Free();
    NextRequest();
  }
}

TEST_F(ControlTest, WidthGoesAgainWhileTheObjectTakesConfigurationAndMarginAfterTheRender) {
  auto* c = New<TLayoutControl>("C", WebForm);
  zol::TZolCustomLayoutConfig* l = c->GetLayoutConfig();
  // Before the render, a width set after ApplyTo is sent as a second width key in the same config,
  // while a margin set then sends nothing.
  l->SetWidth("10");
  l->ApplyTo(c, c->GetJSControl());
  l->SetWidth("%20");
  l->SetMargin(" 4 ");
  const String n = c->GetThisJSName();
  EXPECT_EQ(Take("creation"), n + "=new Ext.Component({id:\"" + n + "_id\",width:\"10\",width:\"20%\"});" +
                                  n + ".nm=\"" + n + "\";");
  c->MarkRendered();
  NextRequest();
  // Once rendered, size changes are stored but no longer sent.
  l->SetWidth("30");
  l->SetHeight("40");
  EXPECT_EQ(Take("no configuration any more"), "");
  EXPECT_EQ(l->Width(), "30");
  // Margin changes send nothing until DoRenderCompleted has run.
  l->SetMargin(" 1 2 ");
  EXPECT_EQ(Take("margin before the render is done"), "");
  c->DoRenderCompleted();
  Take("render");
  l->SetMargin(" 1 2 ");
  // setMargin carries the text as given while the stored Margin is trimmed.
  EXPECT_EQ(Take("margin"), n + ".setMargin(\" 1 2 \");");
  EXPECT_EQ(l->Margin(), "1 2");
}

TEST_F(ControlTest, SettingsAreMadeOnFirstUseAndThoseMadeAfterTheRenderKnowTheRenderedObjects) {
  // Until GetLayoutConfig is first called, a control reads shared defaults, so both controls see
  // one object.
  auto* early = New<TLayoutControl>("Early", WebForm);
  auto* late = New<TLayoutControl>("Late", WebForm);
  EXPECT_EQ(&early->LayoutSettings(), &late->LayoutSettings()) << "both read the shared defaults";
  EXPECT_TRUE(late->LayoutSettings().IgnorePosition());
  EXPECT_TRUE(late->LayoutSettings().DockWhenAligned());

  // GetLayoutConfig makes the control's own config, which LayoutSettings returns from then on.
  zol::TZolCustomLayoutConfig* own = early->GetLayoutConfig();
  EXPECT_EQ(&early->LayoutSettings(), own);
  // Rendering binds early's own config to the control and its browser object.
  for (TLayoutControl* c : {early, late}) {
    c->DoBeforeLoadCompleted();
    c->DoLoadCompleted(true);
  }
  Take("render");
  EXPECT_EQ(own->AControl(), early);
  EXPECT_EQ(own->AJSControl(), early->GetJSControl());

  // A config made after the render is bound at once to the control and its rendered object, and
  // its defaults send nothing.
  zol::TZolCustomLayoutConfig* made = late->GetLayoutConfig();
  EXPECT_NE(&late->LayoutSettings(), &early->LayoutSettings());
  EXPECT_EQ(made->AControl(), late) << "as if they had been there at the render";
  EXPECT_EQ(made->AJSControl(), late->GetJSControl());
  EXPECT_EQ(Take("defaults send nothing"), "");
}

} // namespace controltest
