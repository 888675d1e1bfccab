// Bounds of web controls: a change on the server is clamped and recorded, realignment runs once
// per phase, and at the end of a request what differs from the browser's bounds is sent with one
// size and one position statement. Under a client-aligned container the browser's layout owns
// some of the sizes instead.
#include "bridge/Ext.h"
#include "bridge/ExtWendUtils.h"
#include "components/zolGUIClasses.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

#include <string>

namespace zol {

namespace {

// Only the four edge alignments count as side alignments; alClient and the rest do not.
bool isSideAlign(plat::TAlign Value) {
  return Value == plat::alTop || Value == plat::alBottom || Value == plat::alLeft || Value == plat::alRight;
}

// Callers pass only side alignments. The default arm stands for alRight.
const char* sideName(plat::TAlign Value) {
  switch (Value) {
  case plat::alTop:
    return "top";
  case plat::alBottom:
    return "bottom";
  case plat::alLeft:
    return "left";
  default:
    return "right";
  }
}

// The object a position is relative to: a form's form panel, a frame's panel, a control's main
// object, a browser object itself.
TExtObject* relativeObject(plat::TObject* RelativeTo) {
  // Interfaces are checked before the class casts, so a form or frame resolves to its panel and
  // not to any browser object it is. A form without a web form gives null.
  if (!RelativeTo)
    return nullptr;
  if (auto* form = plat::Supports<IZolForm>(RelativeTo)) {
    auto* webForm = plat::Supports<IZolWebForm>(form->GetWebForm());
    return webForm ? webForm->GetFormPanel() : nullptr;
  }
  if (auto* frame = plat::Supports<IZolFrame>(RelativeTo)) {
    TZolContainer* panel = frame->GetFramePanel();
    return panel ? panel->GetJSControl() : nullptr;
  }
  if (auto* control = plat::ObjectAs<TZolControl>(RelativeTo))
    return control->GetJSControl();
  return plat::ObjectAs<TExtObject>(RelativeTo);
}

} // namespace

// ---- the control

void TZolControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // In web mode, bounds go through ZolSetBounds so they are clamped and recorded for sending.
  // Otherwise only the platform's own bounds change.
  if (FWebMode)
    ZolSetBounds(ALeft, ATop, AWidth, AHeight);
  else
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZolControl::ZolSetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // This is computed from the requested size before clamping. With MaxWidth 100, a current width
  // of 100 and a request of 150, the width stays 100 but the control is still marked for
  // realignment.
  const bool sizeChanged = AWidth != Width() || AHeight != Height();
  if (plat::TSizeConstraints* c = Constraints()) {
    // A zero constraint means no limit. Each axis clamps to either the maximum or the minimum:
    // with MinWidth 50, a request of 30 becomes 50.
    if (c->MaxWidth() != 0 && c->MaxWidth() < AWidth)
      AWidth = c->MaxWidth();
    else if (c->MinWidth() != 0 && c->MinWidth() > AWidth)
      AWidth = c->MinWidth();
    if (c->MaxHeight() != 0 && c->MaxHeight() < AHeight)
      AHeight = c->MaxHeight();
    else if (c->MinHeight() != 0 && c->MinHeight() > AHeight)
      AHeight = c->MinHeight();
  }
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (sizeChanged)
    FAlignDirty = true;
  // The parent is marked whenever the control's flag is set, including a flag left set from
  // earlier. The parent then realigns at its next align check.
  if (FAlignDirty)
    if (TZolContainer* container = GetZolParent())
      container->FAlignDirty = true;
  // A change the browser made is what the browser shows already.
  if (GetIsLoading() || !FSizeCallBack)
    FBoundsChanged = true;
}

// Outside loading, the parent recalculates its alignment at once. During loading, the change is
// only marked dirty and waits for CheckAlignTasks.
void TZolControl::SetAlign(plat::TAlign Value) {
  inherited::SetAlign(Value);
  if (!FWebMode || FControlOptions.Contains(zoHidden))
    return;
  TZolContainer* container = GetZolParent();
  if (!GetIsLoading()) {
    if (container)
      container->ReCalculateAligns();
  } else if (container) {
    FAlignDirty = true;
  }
}

void TZolControl::SetAutoSize(bool Value) {
  // The value is kept in the control's own field before the platform handles it.
  FAutoSize = Value;
  inherited::SetAutoSize(Value);
}

TZolCustomLayoutConfig* TZolControl::GetLayoutConfig() {
  // Created on first access. The mobile or desktop class is fixed at that moment, so GetIsMobile
  // must already be settled.
  if (!FLayoutConfig) {
    auto* owner = static_cast<plat::TControl*>(this);
    if (GetIsMobile())
      FLayoutConfig = plat::NewObject<TZolmLayoutConfig>(owner);
    else
      FLayoutConfig = plat::NewObject<TZolLayoutConfig>(owner);
    // Default settings send nothing; applying them only lets later changes reach the browser
    // objects as they would have from the first render on.
    if (FLayoutApplied)
      FLayoutConfig->ApplyTo(this, GetJSControl());
  }
  return FLayoutConfig;
}

// Read-only access that never creates a config. Without one, a shared default instance answers, so
// ApplyClientLayout's reads allocate nothing per control.
const TZolCustomLayoutConfig& TZolControl::LayoutSettings() const {
  // Never changed, so any thread may read it.
  static const TZolCustomLayoutConfig* const defaults =
      plat::NewObject<TZolLayoutConfig>(static_cast<plat::TControl*>(nullptr));
  return FLayoutConfig ? *FLayoutConfig : *defaults;
}

void TZolControl::SetLayoutConfig(TZolCustomLayoutConfig* Value) {
  GetLayoutConfig()->Assign(Value);
}

bool TZolControl::IsDocked() {
  TZolContainer* container = GetZolParent();
  return container && container->GetAlignmentControl() == zolAlignmentClient && isSideAlign(Align());
}

void TZolControl::DoPaddingChange(plat::TObject*) {
  Realign();
}

void TZolControl::CheckAlignTasks() {
  // The flag is cleared before the work runs, so a realignment that marks this control again stays
  // pending for the next check.
  if (!FAlignDirty)
    return;
  FAlignDirty = false;
  PerformAlignTasks();
}

void TZolControl::PerformAlignTasks() {
  if (TZolContainer* container = GetZolParent())
    container->ReCalculateAligns();
}

void TZolControl::CheckSizeTasks() {
  if (!FBoundsChanged)
    return;
  FBoundsChanged = false;
  // Right and Bottom carry the width and height, as SetJSBounds expects. The comparison base is
  // FFirstRect.
  SetJSBounds(FFirstRect, plat::TRect{Left(), Top(), Width(), Height()});
}

void TZolControl::SetJSBounds(const plat::TRect& Old, const plat::TRect& New) {
  // While loading, the bounds are only remembered in FJSRect and nothing is sent.
  if (GetIsLoading()) {
    FJSRect = New;
    return;
  }
  TExtComponent* main = GetJSControl();
  if (!main)
    return;
  TZolContainer* container = GetZolParent();
  if (container && container->ControlOptions().Contains(zoHidden))
    return;
  // Padding moves only the position. DoBeforeJSSize may still change the rect, which is why p is
  // read again afterwards.
  plat::TRect final = New;
  plat::TPoint p{final.Left, final.Top};
  AdjustJSPadding(p);
  final.Left = p.X;
  final.Top = p.Y;
  DoBeforeJSSize(final);
  p = plat::TPoint{final.Left, final.Top};
  if (container && Old != final)
    container->DoChildBoundsChange(this, Old, final);
  // Right and Bottom hold the width and the height.
  if (New.Right != Old.Right || New.Bottom != Old.Bottom) {
    const bool wSent = !FIgnoreWidth && SetJSWidth(final.Right);
    const bool hSent = !FIgnoreHeight && SetJSHeight(final.Bottom);
    // When the main object's configuration is closed, one call carries both sizes, and the one not
    // sent is passed as undefined. For example, with width 200 sent and height ignored, the values
    // are 200 and undefined.
    if (!ConfigAvailable(main) && (wSent || hSent)) {
      const String w = wSent ? std::to_string(final.Right) : String("undefined");
      const String h = hSent ? std::to_string(final.Bottom) : String("undefined");
      JSCode("_ssz_(" + String(1, TargetNameMark) + "," + w + "," + h + ");", main);
    }
  }
  // The padded position is sent only when it changed and RenderXY allows it.
  if ((Old.Left != final.Left || Old.Top != final.Top) && RenderXY(p))
    SetJSPosition(p, nullptr, nullptr);
}

// Always returns true. A config is written only while it is open; otherwise SetJSBounds's combined
// call carries the value.
bool TZolControl::SetJSWidth(int Value) {
  if (ConfigAvailable())
    JSConfig("width", {Value}, GetJSControl());
  return true;
}

bool TZolControl::SetJSHeight(int Value) {
  if (ConfigAvailable())
    JSConfig("height", {Value}, GetJSControl());
  return true;
}

void TZolControl::SetJSPosition(plat::TPoint P, TExtObject* AObject, plat::TObject* RelativeTo) {
  TExtObject* obj = AObject ? AObject : GetJSControl();
  // The early returns run in this order: ignored position, then a hidden or no-position parent,
  // then loading (the position goes into FJSRect), then a missing object.
  if (FIgnorePosition)
    return;
  if (TZolContainer* container = GetZolParent();
      container && (container->ControlOptions().Contains(zoHidden) ||
                    container->ControlOptions().Contains(zoParentNoPosition)))
    return;
  if (GetIsLoading()) {
    FJSRect.Left = P.X;
    FJSRect.Top = P.Y;
    return;
  }
  if (!obj)
    return;
  if (obj->IsConfigAvailable()) {
    JSConfig("x", {P.X}, obj);
    JSConfig("y", {P.Y}, obj);
    return;
  }
  JSCallGlobal("_sps_", {obj, P.X, P.Y, obj->IsMobile(), relativeObject(RelativeTo)}, obj);
}

void TZolControl::AdjustJSPadding(plat::TPoint& P) {
  TZolContainer* container = GetZolParent();
  if (!container)
    return;
  // Child padding shifts the position and is clamped at 0. A padding of -10 with X at 4 gives 0.
  if (container->FChildPadding.X != 0)
    P.X = std::max(0, P.X + container->FChildPadding.X);
  if (container->FChildPadding.Y != 0)
    P.Y = std::max(0, P.Y + container->FChildPadding.Y);
}

// Decides which of width, height and position the browser's layout owns, by setting ignore flags
// that SetJSBounds and SetJSPosition then honour. The flags are only ever set here, never cleared,
// and only under a client-aligned container.
void TZolControl::ApplyClientLayout() {
  TZolContainer* container = GetZolParent();
  if (!container || container->GetAlignmentControl() != zolAlignmentClient ||
      FControlOptions.Contains(zoHidden))
    return;
  TExtComponent* main = GetJSControl();
  const String layout = container->GetLayout();
  const plat::TAlign align = Align();
  const bool side = isSideAlign(align);
  if (GetIsMobile()) {
    if (layout == "fit" && !side)
      FIgnoreWidth = FIgnoreHeight = FIgnorePosition = true;
    // A positive flex wins over the alignment. Without flex, the switch below still runs after the
    // fit check.
    if (FFlex > 0) {
      JSConfig("flex", {FFlex}, main);
      FIgnoreWidth = FIgnoreHeight = FIgnorePosition = true;
      return;
    }
    switch (align) {
    case plat::alTop:
    case plat::alBottom:
      JSConfig("docked", {String(sideName(align))}, main);
      FIgnoreWidth = true;
      FIgnorePosition = true;
      break;
    case plat::alLeft:
    case plat::alRight: {
      JSConfig("docked", {String(sideName(align))}, main);
      IZolWebSession* session = ZolWebSession();
      // For left or right docking, height belongs to the browser unless a session reports IE. With
      // no session at all, height is also left to the browser.
      if (!session || !session->IsIE())
        FIgnoreHeight = true;
      FIgnorePosition = true;
      break;
    }
    case plat::alClient:
      JSConfig("flex", {1}, main);
      FIgnoreWidth = FIgnoreHeight = FIgnorePosition = true;
      break;
    default:
      FIgnorePosition = true;
      break;
    }
    return;
  }
  if (layout.empty())
    return;
  if (layout != "absolute")
    FIgnorePosition = LayoutSettings().IgnorePosition();
  if (LayoutSettings().ColumnWidth() > 0)
    JSConfig("columnWidth", {LayoutSettings().ColumnWidth()}, main);
  if (LayoutSettings().DockWhenAligned() && side) {
    JSConfig("dock", {String(sideName(align))}, main);
    TExtComponent* containerMain = container->GetJSControl();
    const bool plainContainer =
        containerMain && plat::ContainsStr(containerMain->GetExtClassName(), "container.Container");
    // The object is moved from the container's items into its docked set. This is skipped for a
    // border layout with a region and for a plain container.
    if (!(layout == "border" && !LayoutSettings().Region().empty()) && !plainContainer) {
      TExtContainer* target = container->GetContainer();
      const TZolControlOptions options = container->ControlOptions();
      if (options.Contains(zoAddChildToItems) || options.Contains(zoAddChildAfter))
        container->RemoveItem(main);
      else if (target && main)
        target->Remove(main, false);
      // A top or bottom dock stretches the width, and a left or right dock stretches the height.
      if (align == plat::alTop || align == plat::alBottom)
        FIgnoreWidth = true;
      else
        FIgnoreHeight = true;
      if (target && main)
        JSCall("addDocked", {main}, target);
    }
  }
  if (layout == "fit") {
    if (!side)
      FIgnoreWidth = FIgnoreHeight = FIgnorePosition = true;
    return;
  }
  if (layout == "vbox" || layout == "hbox")
    return;
  if (layout == "anchor") {
    const String anchor = plat::Trim(LayoutSettings().Anchor());
    if (!anchor.empty()) {
      FIgnoreWidth = true;
      // One anchor value governs the width; two values separated by a space also govern the
      // height. So "100%" ignores only the width, while "100% -20" ignores both.
      if (anchor.find(' ') != String::npos)
        FIgnoreHeight = true;
    }
    return;
  }
  if (layout == "border") {
    const String& region = LayoutSettings().Region();
    if (region == "center")
      FIgnoreWidth = FIgnoreHeight = true;
    else if (region == "north" || region == "south")
      FIgnoreWidth = true;
    else if (region == "west" || region == "east")
      FIgnoreHeight = true;
  }
}

// ---- the container

TZolAlignmentControl TZolContainer::GetAlignmentControl() {
  plat::TWinControl* parent = Parent();
  // While inheritance is on, the answer comes from the nearest Zol container of the parent.
  if (!FParentAlignmentControl || !parent)
    return FAlignmentControl;
  TZolContainer* from = zolGetZolParent(parent);
  // A frame's panel follows what the frame follows: the frame's own parent.
  if (from == this)
    from = parent->Parent() ? zolGetZolParent(parent->Parent()) : nullptr;
  return from && from != this ? from->GetAlignmentControl() : FAlignmentControl;
}

// Setting a value that differs from the effective one turns inheritance off. Setting the inherited
// value keeps inheritance on and only stores the value.
void TZolContainer::SetAlignmentControl(TZolAlignmentControl Value) {
  if (Value != GetAlignmentControl())
    SetParentAlignmentControl(false);
  FAlignmentControl = Value;
}

void TZolContainer::PerformAlignTasks() {
  // The inherited step realigns the parent; the container then realigns its own children.
  inherited::PerformAlignTasks();
  ReCalculateAligns();
}

} // namespace zol
