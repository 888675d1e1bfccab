// Server-side alignment of a container's children: the platform's placing over the container's
// effective client rectangle, and the size and position statements the moved children send.
#include "ControlTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

#include <vector>

namespace controltest {

// A control whose request steps the tests run.
class TAlignChild : public TTestZolControl {
  // Makes the request's start and end steps public, so the tests can drive a request by hand.
  PLAT_CLASS(TAlignChild, TTestZolControl)
public:
  using zol::TZolControl::BeforeNotifyAjax;
  using zol::TZolControl::CheckSizeTasks;
};

PLAT_IMPLEMENT_CLASS(TAlignChild, TTestZolControl)

class TAlignBox : public TTestContainer {
  PLAT_CLASS(TAlignBox, TTestContainer)
public:
  using zol::TZolControl::BeforeNotifyAjax;
  using zol::TZolControl::FAlignDirty;
};

PLAT_IMPLEMENT_CLASS(TAlignBox, TTestContainer)

// A form that is a windowed control, as the platform's forms are: the controls on it are its
// platform children, and its web form places them.
class TWindowedForm : public plat::TScrollingWinControl, public testsupport::TTestFormSessionSide {
  PLAT_CLASS(TWindowedForm, plat::TScrollingWinControl)
public:
  zol::TZolContainer* GetWebForm() override { return WebForm; }
  zol::TZolFont* GetFormFont() override { return nullptr; }
  bool IsMobileForm() override { return false; }
  bool FormUpdateAction(plat::TBasicAction*) override { return false; }
  bool FormExecuteAction(plat::TBasicAction*) override { return false; }
  int GetCurrentLevel() override { return -1; }

  zol::TZolContainer* WebForm = nullptr; // owned as a component of the form

protected:
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    // Drops WebForm when that component is removed, so GetWebForm returns null instead of a freed
    // pointer.
    if (Operation == plat::opRemove && AComponent == WebForm)
      WebForm = nullptr;
  }
};

PLAT_IMPLEMENT_CLASS(TWindowedForm, plat::TScrollingWinControl)

namespace {

struct Place {
  const char* Name;
  int Left, Top, Width, Height;
};

} // namespace

class ContainerAlignTest : public ControlTest {
protected:
  // A rendered 400x300 box with one child of each kind of placing, aligned, with a request begun.
  void SetUp() override {
    ControlTest::SetUp();
    Box = New<TAlignBox>("Box", WebForm);
    Box->SetBounds(0, 0, 400, 300);
    // Alignment is held off while the children are added and then runs once at DoAlignControls.
    Box->DisableAlign();
    add("Top", plat::alTop, 0, 0, 400, 30);
    add("Bottom", plat::alBottom, 0, 0, 400, 20);
    add("Left", plat::alLeft, 0, 0, 50, 10);
    add("Client", plat::alClient, 0, 0, 10, 10);
    add("Fixed", plat::alNone, 5, 40, 10, 10);
    // Anchored right and bottom, it keeps a 10-pixel gap on both sides, because 400−350−40 = 10
    // and 300−250−40 = 10. In a 500x400 box its position becomes 450,350.
    add("Anchored", plat::alNone, 350, 250, 40, 40)->SetAnchors({plat::akRight, plat::akBottom});
    Box->EnableAlign();
    Box->DoAlignControls();
    // Marked rendered, so any change from now on has to reach the browser as statements.
    Box->MarkRendered();
    for (TAlignChild* c : Children)
      c->MarkRendered();
    // Begins a request and runs BeforeNotifyAjax on the box and on each child before any test
    // moves anything.
    Request();
  }
  void Request() {
    NextRequest();
    Take("before");
    Box->BeforeNotifyAjax();
    for (TAlignChild* c : Children)
      c->BeforeNotifyAjax();
  }
  TAlignChild* Child(const char* Name) { return static_cast<TAlignChild*>(Form->FindComponent(Name)); }
  void ExpectPlaces(const std::vector<Place>& Want, const char* Label) {
    for (const Place& p : Want) {
      TAlignChild* c = Child(p.Name);
      EXPECT_EQ(c->BoundsRect(), plat::Bounds(p.Left, p.Top, p.Width, p.Height)) << Label << " " << p.Name;
    }
  }
  // What each child sends at the end of the request, by name.
  String Sent(const char* Name) {
    Child(Name)->CheckSizeTasks();
    // Replaces the child's browser name with "~", so the expected text doesn't depend on generated
    // names.
    return plat::StringReplace(Take(Name), Child(Name)->GetThisJSName(), "~",
                               {plat::TReplaceFlag::rfReplaceAll});
  }

  TAlignBox* Box = nullptr;
  std::vector<TAlignChild*> Children;

private:
  TAlignChild* add(const char* Name, plat::TAlign Align, int Left, int Top, int Width, int Height) {
    auto* c = New<TAlignChild>(Name, Box);
    c->SetBounds(Left, Top, Width, Height);
    c->SetAlign(Align);
    Children.push_back(c);
    return c;
  }
};

TEST_F(ContainerAlignTest, ChildrenArePlacedByThePlatformsRules) {
  // Top takes the first 30 rows and Bottom the last 20, at 300−20 = 280. Left fills the 250 rows
  // between them, and Client gets the rest: left 50, width 400−50 = 350.
  ExpectPlaces({{"Top", 0, 0, 400, 30},
                {"Bottom", 0, 280, 400, 20},
                {"Left", 0, 30, 50, 250},
                {"Client", 50, 30, 350, 250},
                {"Fixed", 5, 40, 10, 10},
                {"Anchored", 350, 250, 40, 40}},
               "aligned");
}

TEST_F(ContainerAlignTest, AResizeRealignsAndEachMovedChildSendsOneStatement) {
  Box->SetBounds(0, 0, 500, 400);
  ExpectPlaces({{"Top", 0, 0, 500, 30},
                {"Bottom", 0, 380, 500, 20},
                {"Left", 0, 30, 50, 350},
                {"Client", 50, 30, 450, 350},
                {"Fixed", 5, 40, 10, 10},
                {"Anchored", 450, 350, 40, 40}},
               "resized");
  // _ssz_ carries a new size and _sps_ a new position. Top keeps 0,0 and only grows. Bottom both
  // grows and moves from 280 to 380. Anchored only moves, and Fixed sends nothing.
  const struct {
    const char* Name;
    const char* Statements;
  } sent[] = {
      {"Top", "_ssz_(~,500,30);"},
      {"Bottom", "_ssz_(~,500,20);_sps_(~,0,380,false,null);"},
      {"Left", "_ssz_(~,50,350);"},
      {"Client", "_ssz_(~,450,350);"},
      {"Fixed", ""},
      {"Anchored", "_sps_(~,450,350,false,null);"},
  };
  for (const auto& k : sent)
    EXPECT_EQ(Sent(k.Name), k.Statements) << k.Name;
  // A second round sends nothing, so each change is sent once.
  for (const auto& k : sent)
    EXPECT_EQ(Sent(k.Name), "") << "once: " << k.Name;
}

TEST_F(ContainerAlignTest, AMoveAloneLeavesTheChildrenWhereTheyAre) {
  // Same size at a new place: nothing inside the box changes, so no child sends anything.
  Box->SetBounds(30, 40, 400, 300);
  for (const char* name : {"Top", "Bottom", "Left", "Client", "Fixed", "Anchored"})
    EXPECT_EQ(Sent(name), "") << name;
}

TEST_F(ContainerAlignTest, WhileAResourceIsReadThePlacingWaitsForTheEnd) {
  // Between Loading and Loaded, ReCalculateAligns leaves the children where they were. Loaded
  // applies the placing for the new 500x400 size.
  Box->Loading();
  Box->SetBounds(0, 0, 500, 400);
  Box->ReCalculateAligns();
  ExpectPlaces({{"Client", 50, 30, 350, 250}, {"Anchored", 350, 250, 40, 40}}, "loading");
  Box->Loaded();
  ExpectPlaces({{"Client", 50, 30, 450, 350}, {"Anchored", 450, 350, 40, 40}}, "loaded");
}

TEST_F(ContainerAlignTest, TheMenuBarTakesItsHeightOff) {
  const struct {
    bool HasMenu;
    int BandHeight;
    int WantHeight;
  } cases[] = {{false, 26, 300}, {true, 26, 274}, {true, 40, 260}};
  for (const auto& k : cases) {
    ZolSession()->MenuBandHeight = k.BandHeight;
    Box->SetHasMenu(k.HasMenu);
    EXPECT_EQ(Box->GetEffectiveWidth(), 400);
    EXPECT_EQ(Box->GetEffectiveHeight(), k.WantHeight);
    EXPECT_EQ(Box->GetClientRect(), plat::Rect(0, 0, 400, k.WantHeight));
  }
  // In the 400x274 client area Bottom sits at 274−20 = 254, and Left and Client get 274−30−20 =
  // 224 rows. Each child sends only what changed.
  ZolSession()->MenuBandHeight = 26;
  Box->SetHasMenu(true);
  Box->ReCalculateAligns();
  ExpectPlaces({{"Bottom", 0, 254, 400, 20}, {"Left", 0, 30, 50, 224}, {"Client", 50, 30, 350, 224}},
               "with a menu");
  EXPECT_EQ(Sent("Bottom"), "_sps_(~,0,254,false,null);");
  EXPECT_EQ(Sent("Client"), "_ssz_(~,350,224);");
}

TEST_F(ContainerAlignTest, NothingToPlaceIsNoFault) {
  // Aligning and resizing a box with no children must neither throw nor change anything.
  auto* empty = New<TAlignBox>("Empty", WebForm);
  empty->DoAlignControls();
  empty->SetBounds(0, 0, 10, 10);
  EXPECT_EQ(empty->ControlCount(), 0);
  // The web form's children belong to its form, which here is no windowed control.
  WebForm->DoAlignControls();
  EXPECT_EQ(Box->BoundsRect(), plat::Bounds(0, 0, 400, 300));
}

TEST_F(ControlTest, AWebFormPlacesTheControlsOfItsFormOverItsOwnClientArea) {
  // The form is 900x900, but its children are placed in the web form's 300x200 client area less
  // the menu band, which gives 174. The child keeps the form as its parent.
  auto* form = New<TWindowedForm>("WindowedForm", nullptr, Root);
  form->SetBounds(0, 0, 900, 900);
  auto* webForm = New<TControlTestWebForm>("WindowedWeb", nullptr, form);
  form->WebForm = webForm;
  webForm->SetBounds(0, 0, 300, 200);
  webForm->SetHasMenu(true);
  auto* client = New<TTestZolControl>("Client", form, form);
  client->SetAlign(plat::alClient);
  webForm->DoAlignControls();
  EXPECT_EQ(client->Parent(), form);
  EXPECT_EQ(client->BoundsRect(), plat::Bounds(0, 0, 300, 174));
}

} // namespace controltest
