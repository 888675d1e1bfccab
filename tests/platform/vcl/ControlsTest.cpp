/*
 * Tests how controls lay out, inherit settings from their parent, own and parent one another,
 * stream to and from resources, and cope with extreme sizes. The fixture makes a fresh 200 x 100
 * TAlignTestPanel for each test, and addChild puts new controls into it. TAlignTestPanel appends
 * every rectangle it aligns into, so a test can count alignment runs by the size of that list.
 * TSnappingControl rounds every width it is given down to a multiple of ten. That shows whether
 * alignment goes through each child's own SetBounds. Tables of cases are compared through show, so
 * a failure prints readable geometry.
 */
#include "platform/vcl/Controls.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Colors.h"

#include "platform/streaming/test_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// A container that publishes what a resource of these tests sets.
class TAlignTestPanel : public TScrollingWinControl {
  PLAT_CLASS(TAlignTestPanel, TScrollingWinControl)
public:
  std::vector<TRect> AlignRects; // the rectangle each alignment started from
  // The rectangle is recorded before the base class changes it, and each call adds one entry;
  // NothingAlignsWhileDisabledOrLoading counts alignment runs by comparing the list's size before
  // and after.
  void AlignControls(TControl* AControl, TRect& Rect) override {
    AlignRects.push_back(Rect);
    inherited::AlignControls(AControl, Rect);
  }
};

// A child that keeps its width a multiple of ten, whatever it is asked: alignment must ask the
// child itself.
class TSnappingControl : public TControl {
  PLAT_CLASS(TSnappingControl, TControl)
public:
  // Integer division drops the remainder, so a requested 35 becomes 30 and 225 becomes 220. Calls
  // counts every request, whether it comes from a test or from alignment.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
    ++Calls;
    inherited::SetBounds(ALeft, ATop, AWidth / 10 * 10, AHeight);
  }
  int Calls = 0;
};

// NewFont returning nullptr leaves this control with no font; the parent-settings test checks that
// Font() is null and that toggling ParentFont and changing the parent's font still go through.
class TFontlessControl : public TControl {
  PLAT_CLASS(TFontlessControl, TControl)
protected:
  TFont* NewFont() override { return nullptr; }
};
PLAT_IMPLEMENT_CLASS(TFontlessControl, TControl)

class TAlignTestForm : public TAlignTestPanel {
  PLAT_CLASS(TAlignTestForm, TAlignTestPanel)
protected:
  // Only forwards to the base; this class is the root type in the resource-reading test.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    inherited::GetChildren(Proc, Root);
  }
};

// Registers the properties shared by the panel and the snapping control, so both can be read from
// and written to object text. Anchors are written only when IsAnchorsStored says so, which the
// align test shows is false while they match the alignment. Font is written only when ParentFont
// is off.
template <class T> void publishCommon(TPublisher<T>& P) {
  P.Property("Align", &T::Align, &T::SetAlign).Default(alNone);
  P.Property("AlignWithMargins", &T::AlignWithMargins, &T::SetAlignWithMargins).Default(false);
  P.Property("Anchors", &T::Anchors, &T::SetAnchors).Stored(&T::IsAnchorsStored);
  P.Property("Caption", &T::Caption, &T::SetCaption);
  P.Property("Color", &T::Color, &T::SetColor).Type(TColorTypeInfo()).NoDefault();
  P.Property("Constraints", &T::Constraints, &T::SetConstraints);
  P.Property("Font", &T::Font, &T::SetFont).Stored([](T& C) { return !C.ParentFont(); });
  P.Property("ParentColor", &T::ParentColor, &T::SetParentColor).Default(true);
  P.Property("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true);
  P.Property("Visible", &T::Visible, &T::SetVisible).Default(true);
}

} // namespace

// The panel adds Padding, TabOrder and HorzScrollBar to the common set; the resource test sets
// Padding.Left and TabOrder through these.
PLAT_IMPLEMENT_PUBLISHED(TAlignTestPanel, TScrollingWinControl) {
  publishCommon(P);
  P.Property("Padding", &TAlignTestPanel::Padding, &TAlignTestPanel::SetPadding);
  P.Property("TabOrder", &TAlignTestPanel::TabOrder, &TAlignTestPanel::SetTabOrder).Default(-1);
  P.Property("HorzScrollBar", &TAlignTestPanel::HorzScrollBar, &TAlignTestPanel::SetHorzScrollBar);
}
PLAT_IMPLEMENT_PUBLISHED(TSnappingControl, TControl) {
  publishCommon(P);
}
PLAT_IMPLEMENT_CLASS(TAlignTestForm, TAlignTestPanel)

namespace {

// One child of a layout case: Bounds is where it starts and Expected is where alignment must leave
// it. Margins apply only when WithMargins is set. A zero constraint puts no limit on that size, as
// the all-zero client child that fills 150 x 85 shows.
struct ChildSpec {
  TAlign Align;
  TRect Bounds; // left, top, width, height as Bounds() builds them
  TRect Expected;
  bool Visible = true;
  bool WithMargins = false;
  TRect Margins{3, 3, 3, 3};
  int MinWidth = 0, MaxWidth = 0, MinHeight = 0, MaxHeight = 0;
};

// Padding uses the rectangle's four fields as left, top, right and bottom insets, not as a
// position and size.
struct LayoutCase {
  const char* Name;
  TRect Padding;
  std::vector<ChildSpec> Children;
};

// Builds the rectangle from a position and a size, so b(0, 30, 200, 20) spans x 0..200 and y
// 30..50.
TRect b(int l, int t, int w, int h) {
  return Bounds(l, t, w, h);
}

std::string show(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
         std::to_string(r.Height()) + ")";
}

class Controls : public ::testing::Test {
protected:
  void SetUp() override {
    parent = NewComponent<TAlignTestPanel>(nullptr);
    parent->SetBounds(0, 0, 200, 100);
  }
  void TearDown() override { FreeAndNil(parent); }

  // The class is created with the fixture panel as its owner. Align is set before SetParent, so
  // the child is placed as soon as it joins the panel.
  TControl* addChild(TAlign Align, const TRect& Bounds, TClass Class = TControl::StaticClass()) {
    auto* child = static_cast<TControl*>(CreateComponent(Class, parent));
    child->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    child->SetAlign(Align);
    child->SetParent(parent);
    return child;
  }

  TAlignTestPanel* parent = nullptr;
};

} // namespace

// Each child is a plain control (width kept as set); the parent is 200 x 100.
TEST_F(Controls, AlignmentPlacesChildrenAsThePlatformDoes) {
  // Worked examples. Top stack: the child with Top 10 sorts first and takes 0..30, so the other
  // lands at 30. Bottom ties: the later child, height 10, goes to 90, and the earlier one sits
  // above it at 70. Margins: the top bar uses 3 + 20 + 3 = 26 rows. The left bar then starts at 26
  // + 2 = 28 and is 100 - 28 = 72 high. It uses 5 + 30 + 1 = 36 columns, so the client is 164 x 74
  // at (36, 26). Negative space: padding of 150 and 100 leaves -50 width, which becomes 0.
  const LayoutCase cases[] = {
      {"top stack in position order",
       {},
       {{alTop, b(0, 50, 10, 20), b(0, 30, 200, 20)}, {alTop, b(0, 10, 10, 30), b(0, 0, 200, 30)}}},
      {"top ties keep creation order",
       {},
       {{alTop, b(0, 0, 10, 20), b(0, 0, 200, 20)}, {alTop, b(0, 0, 10, 10), b(0, 20, 200, 10)}}},
      {"bottom stack: the lowest goes to the bottom",
       {},
       {{alBottom, b(0, 80, 10, 20), b(0, 80, 200, 20)}, {alBottom, b(0, 40, 10, 30), b(0, 50, 200, 30)}}},
      {"bottom ties: the later one goes to the bottom",
       {},
       {{alBottom, b(0, 0, 10, 20), b(0, 70, 200, 20)}, {alBottom, b(0, 10, 10, 10), b(0, 90, 200, 10)}}},
      {"left and right stacks between top and bottom",
       {},
       {{alLeft, b(50, 0, 30, 5), b(40, 10, 30, 70)},
        {alLeft, b(0, 0, 40, 5), b(0, 10, 40, 70)},
        {alRight, b(150, 0, 20, 5), b(180, 10, 20, 70)},
        {alTop, b(0, 0, 5, 10), b(0, 0, 200, 10)},
        {alBottom, b(0, 0, 5, 20), b(0, 80, 200, 20)},
        {alRight, b(100, 0, 25, 5), b(155, 10, 25, 70)}}},
      {"client fills what is left, after every other group",
       {},
       {{alClient, b(0, 0, 1, 1), b(30, 10, 170, 90)},
        {alLeft, b(0, 0, 30, 1), b(0, 10, 30, 90)},
        {alTop, b(0, 0, 1, 10), b(0, 0, 200, 10)}}},
      {"hidden children take no space",
       {},
       {{alTop, b(0, 0, 10, 20), b(0, 0, 10, 20), false}, {alTop, b(0, 5, 10, 30), b(0, 0, 200, 30)}}},
      {"margins when aligning with them",
       {},
       {{alTop, b(0, 0, 10, 20), b(3, 3, 194, 20), true, true},
        {alLeft, b(0, 0, 30, 10), b(5, 28, 30, 72), true, true, Rect(5, 2, 1, 0)},
        {alClient, b(0, 0, 10, 10), b(36, 26, 164, 74)}}},
      {"padding shrinks the client rectangle",
       Rect(10, 5, 20, 15),
       {{alTop, b(0, 0, 10, 20), b(10, 5, 170, 20)}, {alClient, b(0, 0, 10, 10), b(10, 25, 170, 60)}}},
      {"constraints keep a size; the next one takes the space left",
       {},
       {{alTop, b(0, 0, 10, 20), b(0, 0, 200, 15), true, false, {}, 0, 0, 0, 15},
        {alLeft, b(0, 0, 80, 10), b(0, 15, 50, 85), true, false, {}, 0, 50},
        {alClient, b(0, 0, 10, 10), b(50, 15, 150, 85), true, false, {}, 0, 0, 0, 0}}},
      {"a client child too big for its maximum leaves space",
       {},
       {{alClient, b(0, 0, 10, 10), b(0, 0, 120, 60), true, false, {}, 0, 120, 0, 60}}},
      {"negative space gives empty sizes",
       Rect(150, 0, 100, 0),
       {{alClient, b(0, 0, 10, 10), b(150, 0, 0, 100)}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAutoFree<TAlignTestPanel> panel(NewComponent<TAlignTestPanel>(nullptr));
    panel->SetBounds(0, 0, 200, 100);
    panel->Padding()->SetBounds(c.Padding.Left, c.Padding.Top, c.Padding.Right, c.Padding.Bottom);
    // Keeps alignment off while the children are added, so it runs once at EnableAlign with every
    // child present and configured.
    panel->DisableAlign();
    std::vector<TControl*> children;
    for (const ChildSpec& s : c.Children) {
      // Each child is owned by this case's panel, which TAutoFree frees at the end of the
      // iteration.
      auto* child = NewComponent<TControl>(panel.get());
      child->SetBounds(s.Bounds.Left, s.Bounds.Top, s.Bounds.Width(), s.Bounds.Height());
      child->SetVisible(s.Visible);
      child->SetAlignWithMargins(s.WithMargins);
      child->Margins()->SetBounds(s.Margins.Left, s.Margins.Top, s.Margins.Right, s.Margins.Bottom);
      child->Constraints()->SetMinWidth(s.MinWidth);
      child->Constraints()->SetMaxWidth(s.MaxWidth);
      child->Constraints()->SetMinHeight(s.MinHeight);
      child->Constraints()->SetMaxHeight(s.MaxHeight);
      child->SetAlign(s.Align);
      child->SetParent(panel.get());
      children.push_back(child);
    }
    panel->EnableAlign();
    for (size_t i = 0; i < children.size(); ++i)
      EXPECT_EQ(show(children[i]->BoundsRect()), show(c.Children[i].Expected)) << "child " << i;
  }
}

TEST_F(Controls, AnchorsKeepTheirDistancesWhenTheParentResizes) {
  struct Case {
    TAnchors Anchors;
    TRect Expected; // after 200x100 -> 300x160
  };
  // Worked examples. The child spans 20..70 and 10..40 in 200 x 100, so it sits 130 from the right
  // edge and 60 from the bottom. In 300 x 160 a right anchor gives a right edge of 170 and a left
  // of 120. Left plus right gives a width of 300 - 20 - 130 = 150. A bottom anchor gives a bottom
  // of 100 and a top of 70.
  const Case cases[] = {
      {{akLeft, akTop}, b(20, 10, 50, 30)},
      {{akRight, akTop}, b(120, 10, 50, 30)},
      {{akLeft, akRight, akTop}, b(20, 10, 150, 30)},
      {{akLeft, akTop, akBottom}, b(20, 10, 50, 90)},
      {{akRight, akBottom}, b(120, 70, 50, 30)},
      {{akLeft, akTop, akRight, akBottom}, b(20, 10, 150, 90)},
      {{akTop}, b(43, 10, 50, 30)}, // centre kept in proportion: 45 * 300 / 200 - 25
  };
  for (const Case& c : cases) {
    TControl* child = addChild(alNone, b(20, 10, 50, 30));
    child->SetAnchors(c.Anchors);
    parent->SetBounds(0, 0, 300, 160);
    EXPECT_EQ(show(child->BoundsRect()), show(c.Expected))
        << SetToString(TypeInfo<TAnchors>(), c.Anchors.Bits());
    // Shrinking back must restore the exact original rectangle, so the kept distances do not drift
    // over a round trip.
    parent->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(show(child->BoundsRect()), show(b(20, 10, 50, 30)));
    // Each case frees its child, so the next case starts from one child again.
    child->Free();
  }
}

TEST_F(Controls, AlignmentRunsEachChildsOwnSetBounds) {
  auto* left =
      static_cast<TSnappingControl*>(addChild(alLeft, b(0, 0, 35, 10), TSnappingControl::StaticClass()));
  auto* client =
      static_cast<TSnappingControl*>(addChild(alClient, b(0, 0, 10, 10), TSnappingControl::StaticClass()));
  // The left bar snapped to 30 wide; the client area starts where it really ends.
  EXPECT_EQ(show(left->BoundsRect()), show(b(0, 0, 30, 100)));
  EXPECT_EQ(show(client->BoundsRect()), show(b(30, 0, 170, 100)));
  int before = client->Calls;
  // The client is asked for 255 - 30 = 225 and snaps to 220; the Calls check shows the resize went
  // through the client's own SetBounds.
  parent->SetBounds(0, 0, 255, 100);
  EXPECT_GT(client->Calls, before);
  EXPECT_EQ(show(client->BoundsRect()), show(b(30, 0, 220, 100)));
}

TEST_F(Controls, NothingAlignsWhileDisabledOrLoading) {
  TControl* top = addChild(alTop, b(0, 0, 10, 20));
  size_t runs = parent->AlignRects.size();
  // Disabling nests: two disables need two enables before anything aligns.
  parent->DisableAlign();
  parent->DisableAlign();
  // While disabled, neither the height change nor the parent's resize realigns, so the width stays
  // at 200.
  top->SetHeight(40);
  parent->SetBounds(0, 0, 300, 100);
  EXPECT_EQ(parent->AlignRects.size(), runs);
  EXPECT_EQ(top->Width(), 200);
  parent->EnableAlign();
  EXPECT_EQ(parent->AlignRects.size(), runs);
  parent->EnableAlign(); // the last one realigns, once
  EXPECT_EQ(parent->AlignRects.size(), runs + 1);
  EXPECT_EQ(show(top->BoundsRect()), show(b(0, 0, 300, 40)));
  parent->EnableAlign(); // unbalanced: ignored
  EXPECT_FALSE(parent->AlignDisabled());

  // While loading, alignment is held back as well, and Loaded realigns to the 150-wide parent.
  parent->Loading();
  parent->SetBounds(0, 0, 150, 100);
  EXPECT_EQ(top->Width(), 300);
  parent->Loaded();
  EXPECT_EQ(top->Width(), 150);
}

TEST_F(Controls, AlignAnchorsAndConstraintsFollowThePlatformRules) {
  struct Case {
    TAlign Align;
    TAnchors Anchors;
  };
  const Case cases[] = {{alNone, {akLeft, akTop}},
                        {alTop, {akLeft, akTop, akRight}},
                        {alBottom, {akLeft, akRight, akBottom}},
                        {alLeft, {akLeft, akTop, akBottom}},
                        {alRight, {akRight, akTop, akBottom}},
                        {alClient, {akLeft, akTop, akRight, akBottom}},
                        {alCustom, {akLeft, akTop}}};
  TControl* child = addChild(alNone, b(5, 5, 40, 10));
  // Each alignment sets matching anchors, and anchors that match the alignment count as not
  // stored.
  for (const Case& c : cases) {
    child->SetAlign(c.Align);
    EXPECT_EQ(child->Anchors(), c.Anchors) << GetEnumName(TypeInfo<TAlign>(), int64_t(c.Align));
    EXPECT_FALSE(child->IsAnchorsStored());
  }
  child->SetAlign(alNone);
  child->SetAnchors({akRight});
  EXPECT_TRUE(child->IsAnchorsStored());

  // A top bar turned into a side bar swaps its extent.
  TControl* bar = addChild(alTop, b(0, 0, 10, 25));
  // The top bar's height of 25 becomes the side bar's width, and it takes the full height of 100.
  bar->SetAlign(alLeft);
  EXPECT_EQ(show(bar->BoundsRect()), show(b(0, 0, 25, 100)));

  // Constraints apply to every bounds change and again when they change.
  child->SetBounds(0, 0, 40, 10);
  child->Constraints()->SetMinWidth(60);
  EXPECT_EQ(child->Width(), 60);
  // The maximum wins over an earlier minimum: the minimum is lowered to 50, and the width follows.
  child->Constraints()->SetMaxWidth(50); // below the minimum: the minimum follows
  EXPECT_EQ(child->Constraints()->MinWidth(), 50);
  EXPECT_EQ(child->Width(), 50);
  child->SetWidth(500);
  EXPECT_EQ(child->Width(), 50);
  // A negative maximum is stored as 0, meaning no limit.
  child->Constraints()->SetMaxHeight(-5);
  EXPECT_EQ(child->Constraints()->MaxHeight(), 0);
}

TEST_F(Controls, ParentSettingsFlowToChildrenUntilTheyChooseTheirOwn) {
  parent->SetColor(clRed);
  parent->Font()->SetName("Verdana");
  parent->SetShowHint(true);
  // A child added after the parent changes picks up its color, font and hint setting, with the
  // Parent flags still on.
  TControl* child = addChild(alNone, b(0, 0, 10, 10));
  EXPECT_EQ(child->Color(), clRed);
  EXPECT_EQ(child->Font()->Name(), "Verdana");
  EXPECT_TRUE(child->ShowHint());
  EXPECT_TRUE(child->ParentColor());
  EXPECT_TRUE(child->ParentFont());

  parent->Font()->SetSize(12);
  EXPECT_EQ(child->Font()->Size(), 12);
  // Changing the child's own font turns ParentFont off, so the later change of the parent's size
  // does not reach it.
  child->Font()->SetName("Arial"); // its own choice now
  EXPECT_FALSE(child->ParentFont());
  parent->Font()->SetSize(14);
  EXPECT_EQ(child->Font()->Size(), 12);
  // Turning ParentFont back on copies the parent's current font, both its name and its size of 14.
  child->SetParentFont(true);
  EXPECT_EQ(child->Font()->Name(), "Verdana");
  EXPECT_EQ(child->Font()->Size(), 14);

  // The hint switch flows down through containers until a child sets its own.
  auto* inner = static_cast<TWinControl*>(CreateComponent(TAlignTestPanel::StaticClass(), parent));
  inner->SetParent(parent);
  // Created with the fixture panel as owner, then moved under inner, so the hint setting reaches
  // it through two levels.
  TControl* grandchild = addChild(alNone, b(0, 0, 5, 5));
  grandchild->SetParent(inner);
  EXPECT_TRUE(grandchild->ShowHint());
  parent->SetShowHint(false);
  EXPECT_FALSE(child->ShowHint());
  EXPECT_FALSE(grandchild->ShowHint());
  // After the child sets its own value, the parent's toggles leave it alone, and ParentShowHint
  // stays off.
  child->SetShowHint(true);
  parent->SetShowHint(true);
  parent->SetShowHint(false);
  EXPECT_TRUE(child->ShowHint());
  EXPECT_FALSE(child->ParentShowHint());

  child->SetColor(clBlue);
  EXPECT_FALSE(child->ParentColor());
  parent->SetColor(clLime);
  EXPECT_EQ(child->Color(), clBlue);

  // A control without a font of its own works without one.
  auto* fontless = static_cast<TControl*>(CreateComponent(TFontlessControl::StaticClass(), parent));
  fontless->SetParent(parent);
  EXPECT_EQ(fontless->Font(), nullptr);
  fontless->SetParentFont(false);
  fontless->SetParentFont(true);
  parent->Font()->SetSize(9);
}

TEST_F(Controls, TreeAndOwnershipStayConsistent) {
  TControl* a = addChild(alNone, b(0, 0, 10, 10));
  auto* inner = static_cast<TWinControl*>(CreateComponent(TAlignTestPanel::StaticClass(), parent));
  inner->SetParent(parent);
  TControl* c = addChild(alNone, b(0, 0, 10, 10));
  c->SetParent(inner);
  // Counts only direct children: a and inner. c moved under inner, yet ContainsControl still finds
  // it.
  EXPECT_EQ(parent->ControlCount(), 2);
  EXPECT_TRUE(parent->ContainsControl(c));
  // A control cannot be parented to itself or to one of its own descendants.
  EXPECT_THROW(parent->SetParent(inner), EInvalidOperation);
  EXPECT_THROW(parent->SetParent(static_cast<TWinControl*>(parent)), EInvalidOperation);
  EXPECT_THROW(parent->Controls(2), EListError);

  // A child freed alone leaves its parent; a parent freed takes its children with it.
  a->Free();
  EXPECT_EQ(parent->ControlCount(), 1);
  // ComponentCount tracks ownership, not parenting: inner and c are still owned by the panel after
  // a is freed.
  EXPECT_EQ(parent->ComponentCount(), 2);
  inner->Free();
  EXPECT_EQ(parent->ControlCount(), 0);
  // Freeing inner also frees c, which it parents, so the panel loses both the control and the
  // owned component.
  EXPECT_EQ(parent->ComponentCount(), 0);

  // Children of another owner go with the parent too, and leave their owner.
  TAutoFree<TComponent> owner(NewComponent<TComponent>(nullptr));
  auto* other = NewComponent<TAlignTestPanel>(owner.get());
  other->SetParent(parent);
  // The parent frees other even though another component owns it, and other leaves that owner's
  // list.
  FreeAndNil(parent);
  EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST_F(Controls, ResourcesReadChildrenIntoTheirParentsAndAlignAfterLoading) {
  RegisterClasses(
      {TAlignTestForm::StaticClass(), TAlignTestPanel::StaticClass(), TSnappingControl::StaticClass()});
  const std::string text = "object Form: TAlignTestForm\n"
                           "  Left = 0\n"
                           "  Top = 0\n"
                           "  Width = 300\n"
                           "  Height = 200\n"
                           "  Color = 255\n"
                           "  Padding.Left = 4\n"
                           "  object Bar: TAlignTestPanel\n"
                           "    Left = 0\n"
                           "    Top = 0\n"
                           "    Width = 10\n"
                           "    Height = 30\n"
                           "    Cursor = crHandPoint\n"
                           "    Align = alTop\n"
                           "    TabOrder = 1\n"
                           "    object Button: TSnappingControl\n"
                           "      Left = 100\n"
                           "      Top = 5\n"
                           "      Width = 40\n"
                           "      Height = 20\n"
                           "      Anchors = [akTop, akRight]\n"
                           "    end\n"
                           "  end\n"
                           "  object Body: TAlignTestPanel\n"
                           "    Left = 0\n"
                           "    Top = 0\n"
                           "    Width = 10\n"
                           "    Height = 10\n"
                           "    Align = alClient\n"
                           "    TabOrder = 0\n"
                           "  end\n"
                           "end\n";
  // The root is read with no owner, and TAutoFree frees it along with everything it owns.
  TAutoFree<TComponent> root(stest::ReadBinary(stest::TextToBinary(text), nullptr));
  auto* form = ObjectAs<TAlignTestForm>(root.get());
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->ControlCount(), 2);
  auto* bar = ObjectAs<TAlignTestPanel>(form->Controls(0));
  auto* body = ObjectAs<TAlignTestPanel>(form->Controls(1));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(bar->ControlCount(), 1);
  TControl* button = bar->Controls(0);
  // The nested button's owner is the form at the root, not the bar that parents it.
  EXPECT_EQ(button->Owner(), form);
  EXPECT_EQ(bar->Cursor(), crHandPoint);
  // Color is not set on the bar, so ParentColor keeps it equal to the form's value.
  EXPECT_EQ(bar->Color(), 255); // from the parent
  // Padding.Left = 4 moves both aligned panels in and narrows them to 300 - 4 = 296. The body
  // fills 200 - 30 = 170 rows under the bar.
  EXPECT_EQ(show(bar->BoundsRect()), show(b(4, 0, 296, 30)));
  EXPECT_EQ(show(body->BoundsRect()), show(b(4, 30, 296, 170)));
  EXPECT_EQ(body->TabOrder(), 0);
  // Controls keeps reading order while TabOrder keeps the values read, so the two orders differ.
  EXPECT_EQ(bar->TabOrder(), 1);
  // The button kept its distance to the right edge of the bar as the bar grew.
  EXPECT_EQ(show(button->BoundsRect()), show(b(386, 5, 40, 20)));

  std::string written = stest::BinaryToText(stest::WriteBinary(form));
  EXPECT_NE(written.find("    object Button: TSnappingControl\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Anchors = [akTop, akRight]"), std::string::npos) << written;
  EXPECT_EQ(written.find("    Anchors = [akLeft, akTop, akRight]"), std::string::npos) << written;
}

TEST_F(Controls, ExtremeSizesFromOutsideSaturateInsteadOfOverflowing) {
  parent->Padding()->SetBounds(INT32_MAX, 5, INT32_MAX, 5);
  TControl* top = addChild(alTop, b(0, 0, 10, INT32_MAX));
  top->SetAlignWithMargins(true);
  top->Margins()->SetBounds(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  TControl* client = addChild(alClient, b(0, 0, 10, 10));
  TControl* anchored = addChild(alNone, b(INT32_MAX - 5, INT32_MIN + 5, INT32_MAX, INT32_MAX));
  anchored->SetAnchors({akLeft, akTop, akRight, akBottom});
  struct Size {
    int Width, Height;
  };
  // Each size, including negative ones, must leave every child with non-negative width and height;
  // the last size, 300 x 200, makes a normal layout possible again.
  for (Size size : {Size{INT32_MAX, INT32_MAX}, Size{0, 0}, Size{INT32_MIN, INT32_MIN}, Size{300, 200}}) {
    parent->SetBounds(INT32_MIN, INT32_MAX, size.Width, size.Height);
    for (TControl* child : {top, client, anchored}) {
      EXPECT_GE(child->Width(), 0);
      EXPECT_GE(child->Height(), 0);
    }
  }
  // With padding and margins cleared, an ordinary layout must come back, showing the extreme
  // values left no lasting damage.
  parent->Padding()->SetBounds(0, 0, 0, 0);
  top->SetAlignWithMargins(false);
  top->SetHeight(20);
  EXPECT_EQ(show(top->BoundsRect()), show(b(0, 0, 300, 20)));
  EXPECT_EQ(show(client->BoundsRect()), show(b(0, 20, 300, 180)));
}
