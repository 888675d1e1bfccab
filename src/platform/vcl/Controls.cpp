/*
 * Gives controls their streaming names, their size limits and margins, and their layout. Size
 * constraints, margins and padding are owned sub-objects that report edits through OnChange to
 * handlers on their control. TControl keeps bounds, anchors and alignment, takes colour, font and
 * show-hint from its parent when told to, and follows a linked action. TWinControl keeps children
 * in a child list and a tab list, and places them in groups by alignment and then by anchors.
 * While it is being read, or while DisableAlign calls outnumber EnableAlign calls, a TWinControl
 * only notes that it must align and does so when the last hold is released. TScrollingWinControl
 * adds a horizontal and a vertical scroll bar.
 */
#include "platform/vcl/Controls.h"

#include "platform/rtti/Published.h"
#include "platform/streaming/Reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <strings.h>

namespace plat {

namespace {

// One row of the cursor name table; both lookups below search the whole table in order.
struct TCursorName {
  TCursor Value;
  const char* Name;
};
// crSize shares its number with crSizeAll, so only the latter is a name to write.
constexpr std::array<TCursorName, 22> kCursorNames{{
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
}};

} // namespace

// The first row whose number matches wins; for a number with no row, Ident is left as it was and
// the result is false.
bool CursorToIdent(int64_t Cursor, String& Ident) {
  for (const auto& entry : kCursorNames)
    if (entry.Value == Cursor) {
      Ident = entry.Name;
      return true;
    }
  return false;
}

// Names are compared without regard to case. "crSize" is not in the table but is still accepted
// when read, and gives crSize's number.
bool IdentToCursor(const String& Ident, int64_t& Cursor) {
  for (const auto& entry : kCursorNames)
    if (strcasecmp(entry.Name, Ident.c_str()) == 0) {
      Cursor = entry.Value;
      return true;
    }
  if (strcasecmp(Ident.c_str(), "crSize") == 0) {
    Cursor = crSize;
    return true;
  }
  return false;
}

// Function-local statics are built once, on the first call, and C++ makes that initialisation
// thread-safe.
PTypeInfo TCursorTypeInfo() {
  // The names are registered with the type, so no property of it is read before they exist.
  static const TTypeInfo info = IntegerTypeInfo("TCursor", INT16_MIN, INT16_MAX);
  // The comma expression runs the registration as the side effect of initialising a static bool,
  // so it happens exactly once, straight after info exists.
  static const bool registered = (RegisterIntegerConsts(&info, IdentToCursor, CursorToIdent), true);
  (void)registered;
  return &info;
}

// --- alignment helpers, constraints, margins ---

namespace {
// Narrows a 64-bit result through SaturatedInt; callers widen to int64_t before adding or
// subtracting so that the sum itself cannot overflow int.
int saturate(int64_t Value) {
  return SaturatedInt(Value);
}
} // namespace

// The edges a control keeps its distance to when it sits against one side. alNone and alCustom get
// the left/top set of a free control, which is the set the layout code compares against to tell
// whether anchors differ from the default.
TAnchors AnchorAlign(TAlign Value) {
  switch (Value) {
  case alTop:
    return {akLeft, akTop, akRight};
  case alBottom:
    return {akLeft, akRight, akBottom};
  case alLeft:
    return {akLeft, akTop, akBottom};
  case alRight:
    return {akRight, akTop, akBottom};
  case alClient:
    return {akLeft, akTop, akRight, akBottom};
  case alNone:
  case alCustom:
    break;
  }
  return {akLeft, akTop};
}

// Zero is the value that means no limit, so only limits that are actually set get written.
PLAT_IMPLEMENT_PUBLISHED(TSizeConstraints, TPersistent) {
  P.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  P.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  P.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  P.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// Only records the control; the four limits keep their initial values.
void TSizeConstraints::Create(TControl* AControl) {
  FControl = AControl;
}

TPersistent* TSizeConstraints::GetOwner() const {
  return FControl;
}

// A limit below zero means none; a new minimum above the maximum (or the reverse) moves the
// other limit along, so the pair never contradicts itself.
void TSizeConstraints::SetMaxHeight(int Value) {
  // Example: min 50, SetMaxHeight(30) gives max 30 and min 30. SetMaxHeight(-5) stores 0, and min
  // is left alone because Value > 0 fails.
  Value = Value < 0 ? 0 : Value;
  if (Value == FMaxHeight)
    return;
  FMaxHeight = Value;
  if (Value > 0 && Value < FMinHeight)
    FMinHeight = Value;
  Change();
}

void TSizeConstraints::SetMaxWidth(int Value) {
  Value = Value < 0 ? 0 : Value;
  if (Value == FMaxWidth)
    return;
  FMaxWidth = Value;
  if (Value > 0 && Value < FMinWidth)
    FMinWidth = Value;
  Change();
}

void TSizeConstraints::SetMinHeight(int Value) {
  Value = Value < 0 ? 0 : Value;
  if (Value == FMinHeight)
    return;
  FMinHeight = Value;
  // Example: max 40, SetMinHeight(60) raises max to 60; with max 0 (no limit) max is left at 0.
  if (FMaxHeight > 0 && Value > FMaxHeight)
    FMaxHeight = Value;
  Change();
}

void TSizeConstraints::SetMinWidth(int Value) {
  Value = Value < 0 ? 0 : Value;
  if (Value == FMinWidth)
    return;
  FMinWidth = Value;
  if (FMaxWidth > 0 && Value > FMaxWidth)
    FMaxWidth = Value;
  Change();
}

// TControl hooks this to constraintsChangedHandler, which re-applies its bounds.
void TSizeConstraints::Change() {
  if (OnChange.Assigned())
    OnChange(this);
}

// Copies the four fields directly, bypassing the setters' min/max adjustment, and fires Change
// once even when nothing differed.
void TSizeConstraints::Assign(TPersistent* Source) {
  auto* source = ObjectAs<TSizeConstraints>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FMinHeight = source->FMinHeight;
  FMaxHeight = source->FMaxHeight;
  FMinWidth = source->FMinWidth;
  FMaxWidth = source->FMaxWidth;
  Change();
}

PLAT_IMPLEMENT_PUBLISHED(TMargins, TPersistent) {
  // The default differs between margins (3) and padding (0), so it is decided per object.
  P.Property("Left", &TMargins::Left, &TMargins::SetLeft).Stored([](TMargins& M) {
    return M.Left() != M.DefaultValue();
  });
  P.Property("Top", &TMargins::Top, &TMargins::SetTop).Stored([](TMargins& M) {
    return M.Top() != M.DefaultValue();
  });
  P.Property("Right", &TMargins::Right, &TMargins::SetRight).Stored([](TMargins& M) {
    return M.Right() != M.DefaultValue();
  });
  P.Property("Bottom", &TMargins::Bottom, &TMargins::SetBottom).Stored([](TMargins& M) {
    return M.Bottom() != M.DefaultValue();
  });
}

// Each side starts at DefaultValue(), so a fresh object has no side that the Stored tests above
// would write.
void TMargins::Create(TControl* AControl) {
  FControl = AControl;
  FLeft = FTop = FRight = FBottom = DefaultValue();
}

TPersistent* TMargins::GetOwner() const {
  return FControl;
}

// Sets one side and notifies only when the value actually differs.
void TMargins::change(int& Field, int Value) {
  if (Field == Value)
    return;
  Field = Value;
  Change();
}

// Sets all four sides with a single Change, rather than the up to four that the one-side setters
// would fire.
void TMargins::SetBounds(int ALeft, int ATop, int ARight, int ABottom) {
  if (FLeft == ALeft && FTop == ATop && FRight == ARight && FBottom == ABottom)
    return;
  FLeft = ALeft;
  FTop = ATop;
  FRight = ARight;
  FBottom = ABottom;
  Change();
}

void TMargins::Change() {
  if (OnChange.Assigned())
    OnChange(this);
}

void TMargins::Assign(TPersistent* Source) {
  auto* source = ObjectAs<TMargins>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Goes through SetBounds, so copying equal margins fires no Change; TSizeConstraints::Assign
  // fires one either way.
  SetBounds(source->FLeft, source->FTop, source->FRight, source->FBottom);
}

PLAT_IMPLEMENT_CLASS(TPadding, TMargins)

// --- TControl ---

PLAT_IMPLEMENT_PUBLISHED(TControl, TComponent) {
  // NoDefault on the four bounds makes them be written whatever their values.
  P.Property("Left", &TControl::Left, &TControl::SetLeft).NoDefault();
  P.Property("Top", &TControl::Top, &TControl::SetTop).NoDefault();
  P.Property("Width", &TControl::Width, &TControl::SetWidth).NoDefault();
  P.Property("Height", &TControl::Height, &TControl::SetHeight).NoDefault();
  // Uses the TCursor type info registered above, so the cursor is read and written by its name.
  P.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TCursorTypeInfo()).Default(crDefault);
  P.Property("Hint", &TControl::Hint, &TControl::SetHint);
  P.Property("HelpType", &TControl::HelpType, &TControl::SetHelpType).Default(htContext);
  P.Property("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword);
  P.Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
  // SetMargins copies into the control's own margins object and never replaces it.
  P.Property("Margins", &TControl::Margins, &TControl::SetMargins);
}

// The base is created first. The font may be null, which is why it is tested; constraints and
// margins are used without a test. Each OnChange is tied to a handler on this control.
void TControl::Create(TComponent* AOwner) {
  inherited::Create(AOwner);
  FFont = NewFont();
  if (FFont)
    FFont->OnChange = TNotifyEvent(this, &TControl::fontChangedHandler);
  FConstraints = NewConstraints();
  FConstraints->OnChange = TNotifyEvent(this, &TControl::constraintsChangedHandler);
  FMargins = NewMargins();
  FMargins->OnChange = TNotifyEvent(this, &TControl::marginsChangedHandler);
}

// Hooks that make the sub-objects: constraints and margins are given this control, and the font is
// made without one.
TFont* TControl::NewFont() {
  return NewObject<TFont>();
}

TSizeConstraints* TControl::NewConstraints() {
  return NewObject<TSizeConstraints>(this);
}

TMargins* TControl::NewMargins() {
  return NewObject<TMargins>(this);
}

// Leaves the parent first so that the parent's lists no longer hold this control. Clearing the
// action also removes the free notification, and this happens before the sub-objects are freed.
void TControl::Destroy() {
  Destroying();
  if (FParent)
    FParent->RemoveControl(this);
  SetAction(nullptr);
  FreeAndNil(FFont);
  FreeAndNil(FConstraints);
  FreeAndNil(FMargins);
  inherited::Destroy();
}

// Drops the link when its action is being removed, so the link never keeps a removed action.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action())
    SetAction(nullptr);
}

TControlActionLink* TControl::NewActionLink() {
  return NewObject<TControlActionLink>(this);
}

// A null Value unregisters from the current action and frees the link. The same action is a no-op.
// Otherwise an existing link object is reused after it unregisters from the old action.
// CheckDefaults is true while the new action is still loading, and FreeNotification is registered
// last.
void TControl::SetAction(TBasicAction* Value) {
  if (!Value) {
    if (FActionLink && FActionLink->Action())
      FActionLink->Action()->RemoveFreeNotification(this);
    FreeAndNil(FActionLink);
    return;
  }
  if (FActionLink && FActionLink->Action() == Value)
    return;
  if (!FActionLink)
    FActionLink = NewActionLink();
  else if (FActionLink->Action())
    FActionLink->Action()->RemoveFreeNotification(this);
  FActionLink->SetAction(Value);
  ActionChange(Value, Value->ComponentState().Contains(csLoading));
  Value->FreeNotification(this);
}

// With CheckDefaults false, every property is copied. With it true, a property is copied only
// while the control still holds its default: an empty caption or one equal to Name, enabled, no
// hint, visible, help context 0, no OnClick.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* action = ObjectAs<TCustomAction>(Sender);
  if (!action)
    return;
  const String caption = Caption();
  if (!CheckDefaults || caption.empty() || caption == Name())
    SetCaption(action->Caption());
  if (!CheckDefaults || FEnabled)
    SetEnabled(action->Enabled());
  if (!CheckDefaults || FHint.empty())
    SetHint(action->Hint());
  if (!CheckDefaults || FVisible)
    SetVisible(action->Visible());
  if (!CheckDefaults || FHelpContext == 0)
    SetHelpContext(action->HelpContext());
  if (!CheckDefaults || !OnClick.Assigned())
    OnClick = action->OnExecute();
}

// Walking up from AParent rejects any descendant, which would otherwise make a cycle in the parent
// chain. A null AParent only detaches. After insertion the control takes the new parent's colour,
// font and show-hint wherever its Parent... flags are set.
void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent)
    return;
  if (AParent == this)
    throw EInvalidOperation("A control cannot have itself as its parent");
  for (TWinControl* up = AParent; up; up = up->Parent())
    if (up == this)
      throw EInvalidOperation("A control cannot have one of its children as its parent");
  if (FParent)
    FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    ParentColorChanged();
    ParentFontChanged();
    ParentShowHintChanged();
  }
}

// The streaming parent is the control's parent; SetParentComponent ignores anything that is not a
// TWinControl.
TComponent* TControl::GetParentComponent() const {
  return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* parent = ObjectAs<TWinControl>(Value))
    SetParent(parent);
}

// The parent is set before the properties are read, so any values set during the read already see
// it. Afterwards, the Parent... flags as read decide whether the parent's colour, font and
// show-hint replace the values read.
void TControl::ReadState(TReader* Reader) {
  if (auto* parent = ObjectAs<TWinControl>(Reader->Parent()))
    SetParent(parent);
  inherited::ReadState(Reader);
  if (FParent) {
    ParentColorChanged();
    ParentFontChanged();
    ParentShowHintChanged();
  }
}

// UpdateAnchorRules returns early while loading, so the rules are first computed here.
void TControl::Loaded() {
  inherited::Loaded();
  UpdateAnchorRules();
}

// Default hook leaves the limits as they are; a control can narrow or widen them for each resize.
void TControl::ConstrainedResize(int&, int&, int&, int&) {}

// Example: min 50, max 200: a width of 30 becomes 50 and a width of 300 becomes 200; a limit of
// zero is never applied.
void TControl::applyConstraints(int& AWidth, int& AHeight) {
  int minWidth = FConstraints ? FConstraints->MinWidth() : 0;
  int minHeight = FConstraints ? FConstraints->MinHeight() : 0;
  int maxWidth = FConstraints ? FConstraints->MaxWidth() : 0;
  int maxHeight = FConstraints ? FConstraints->MaxHeight() : 0;
  ConstrainedResize(minWidth, minHeight, maxWidth, maxHeight);
  if (minWidth > 0 && AWidth < minWidth)
    AWidth = minWidth;
  else if (maxWidth > 0 && AWidth > maxWidth)
    AWidth = maxWidth;
  if (minHeight > 0 && AHeight < minHeight)
    AHeight = minHeight;
  else if (maxHeight > 0 && AHeight > maxHeight)
    AHeight = maxHeight;
}

// Constraints are applied before the comparison, so a request that clamps back to the current
// bounds does nothing. A change records new anchor rules, asks the parent to realign, and calls
// Resize (even for a pure move) unless loading.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  applyConstraints(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
    return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  UpdateAnchorRules();
  RequestAlign();
  if (!ComponentState().Contains(csLoading))
    Resize();
}

void TControl::Resize() {
  if (OnResize.Assigned())
    OnResize(this);
}

// FAnchorMove is set while the parent itself places this control, so moves made by layout never
// rewrite the rules. The rules are also left alone with no parent or while loading.
void TControl::UpdateAnchorRules() {
  if (FAnchorMove || !FParent || ComponentState().Contains(csLoading))
    return;
  // A parent still loading may already have been resized by its own parent; the distances
  // that a resource means are those to the parent's size as the resource gave it.
  if (FParent->ComponentState().Contains(csLoading) && FParent->FHasDesignSize) {
    FOriginalParentSize = FParent->FDesignSize;
  } else {
    TRect client = FParent->GetClientRect();
    FOriginalParentSize = TPoint{client.Width(), client.Height()};
  }
  // Example with parent width 400: left and right anchors store the width. Right only, left 300,
  // stores 100, the gap to the parent's right edge. Neither anchor, left 100 and width 50, stores
  // the centre 125.
  if (FAnchors.Contains(akRight))
    FAnchorRules.X = FAnchors.Contains(akLeft) ? FWidth : saturate(int64_t(FOriginalParentSize.X) - FLeft);
  else
    FAnchorRules.X = FAnchors.Contains(akLeft) ? FLeft : saturate(int64_t(FLeft) + FWidth / 2);
  if (FAnchors.Contains(akBottom))
    FAnchorRules.Y = FAnchors.Contains(akTop) ? FHeight : saturate(int64_t(FOriginalParentSize.Y) - FTop);
  else
    FAnchorRules.Y = FAnchors.Contains(akTop) ? FTop : saturate(int64_t(FTop) + FHeight / 2);
}

// The parent gets this control as the one to favour; a control with no parent asks nothing.
void TControl::RequestAlign() {
  if (FParent)
    FParent->AlignControl(this);
}

// Copies into the control's own object, whose OnChange then re-applies the bounds.
void TControl::SetConstraints(TSizeConstraints* Value) {
  FConstraints->Assign(Value);
}

// Re-applying the current bounds pushes them through the new limits at once.
void TControl::constraintsChangedHandler(TObject*) {
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetMargins(TMargins* Value) {
  FMargins->Assign(Value);
}

// Margins affect placement only when the control aligns with them.
void TControl::marginsChangedHandler(TObject*) {
  if (FAlignWithMargins)
    RequestAlign();
}

// Replaces any custom anchors with the set for the new alignment. Example: an alTop bar of 400×30
// set to alLeft becomes 30×400 before the parent stretches its height. Bounds read from a resource
// are not swapped while loading.
void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value)
    return;
  TAlign oldAlign = FAlign;
  FAlign = Value;
  FAnchors = AnchorAlign(Value);
  auto horizontal = [](TAlign a) { return a == alTop || a == alBottom; };
  auto vertical = [](TAlign a) { return a == alLeft || a == alRight; };
  // Turning a top or bottom bar into a side bar (or back) swaps its extent.
  if (!ComponentState().Contains(csLoading) &&
      ((horizontal(oldAlign) && vertical(Value)) || (vertical(oldAlign) && horizontal(Value))))
    SetBounds(FLeft, FTop, FHeight, FWidth);
  UpdateAnchorRules();
  RequestAlign();
}

// Changing anchors records new rules but does not move the control.
void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value)
    return;
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool Value) {
  if (FAlignWithMargins == Value)
    return;
  FAlignWithMargins = Value;
  RequestAlign();
}

// Hidden controls are skipped by alignGroup, so the parent's layout must be redone.
void TControl::SetVisible(bool Value) {
  if (FVisible == Value)
    return;
  FVisible = Value;
  VisibleChanged();
  RequestAlign();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value)
    return;
  FEnabled = Value;
  EnabledChanged();
}

// An explicit colour stops the control following its parent's colour; ParentColorChanged sets the
// flag back after using this setter.
void TControl::SetColor(TColor Value) {
  if (FColor == Value)
    return;
  FColor = Value;
  FParentColor = false;
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value)
    return;
  FParentColor = Value;
  ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (FParentColor && FParent) {
    SetColor(FParent->Color());
    FParentColor = true;
  }
}

// Copies into the control's own font, and does nothing if the control has none.
void TControl::SetFont(TFont* Value) {
  if (TFont* font = GetFont())
    font->Assign(Value);
}

// A font change not made by ParentFontChanged counts as the control's own and stops it following
// the parent's font.
void TControl::fontChangedHandler(TObject*) {
  if (!FTakingParentFont)
    FParentFont = false;
  FontChanged();
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value)
    return;
  FParentFont = Value;
  ParentFontChanged();
}

// FTakingParentFont is set around the Assign so that fontChangedHandler keeps FParentFont; it is
// cleared on both the normal path and the exception path.
void TControl::ParentFontChanged() {
  TFont* font = GetFont();
  TFont* parentFont = FParent ? FParent->GetFont() : nullptr;
  if (!FParentFont || !font || !parentFont)
    return;
  FTakingParentFont = true;
  try {
    font->Assign(parentFont);
  } catch (...) {
    FTakingParentFont = false;
    throw;
  }
  FTakingParentFont = false;
  FParentFont = true;
}

// Setting the same value while following the parent still detaches it from the parent. Children of
// a TWinControl are then told, and each one that follows it picks up the new value.
void TControl::SetShowHint(bool Value) {
  if (FShowHint == Value && !FParentShowHint)
    return;
  FShowHint = Value;
  FParentShowHint = false;
  if (auto* win = ObjectAs<TWinControl>(this))
    win->notifyChildren(&TControl::ParentShowHintChanged);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value)
    return;
  FParentShowHint = Value;
  ParentShowHintChanged();
}

// Stops when the value already matches, which also ends the walk down through the children.
void TControl::ParentShowHintChanged() {
  if (!FParentShowHint || !FParent || FShowHint == FParent->ShowHint())
    return;
  FShowHint = FParent->ShowHint();
  if (auto* win = ObjectAs<TWinControl>(this))
    win->notifyChildren(&TControl::ParentShowHintChanged);
}

// An OnClick that differs from the action's OnExecute is treated as the control's own and runs
// instead of the action. Otherwise a linked action executes, except at design time, and failing
// that a plain OnClick runs.
void TControl::Click() {
  TBasicAction* action = Action();
  if (OnClick.Assigned() && action && !(OnClick == action->OnExecute()))
    OnClick(this);
  else if (FActionLink && action && !ComponentState().Contains(csDesigning))
    FActionLink->Execute(this);
  else if (OnClick.Assigned())
    OnClick(this);
}

// --- TControlActionLink ---

PLAT_IMPLEMENT_CLASS(TControlActionLink, TActionLink)

void TControlActionLink::AssignClient(TObject* AClient) {
  // FClient is null for a client that is not a TControl; the Is...Linked tests dereference it.
  FClient = ObjectAs<TControl>(AClient);
}

// A property follows the action only while the base says it is linked and the control still holds
// the action's value; once the control's value differs, the action's later values no longer reach
// it.
bool TControlActionLink::IsCaptionLinked() {
  return inherited::IsCaptionLinked() && FClient->Caption() == customAction()->Caption();
}

bool TControlActionLink::IsEnabledLinked() {
  return inherited::IsEnabledLinked() && FClient->Enabled() == customAction()->Enabled();
}

bool TControlActionLink::IsHelpContextLinked() {
  return inherited::IsHelpContextLinked() && FClient->HelpContext() == customAction()->HelpContext();
}

bool TControlActionLink::IsHintLinked() {
  return inherited::IsHintLinked() && FClient->Hint() == customAction()->Hint();
}

bool TControlActionLink::IsVisibleLinked() {
  return inherited::IsVisibleLinked() && FClient->Visible() == customAction()->Visible();
}

bool TControlActionLink::IsOnExecuteLinked() {
  return inherited::IsOnExecuteLinked() && FClient->OnClick == FAction->OnExecute();
}

// Each setter passes the action's new value to the control only while that property is still
// linked.
void TControlActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked())
    FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked())
    FClient->SetEnabled(Value);
}

void TControlActionLink::SetHelpContext(int Value) {
  if (IsHelpContextLinked())
    FClient->SetHelpContext(Value);
}

void TControlActionLink::SetHint(const String& Value) {
  if (IsHintLinked())
    FClient->SetHint(Value);
}

void TControlActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked())
    FClient->SetVisible(Value);
}

void TControlActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked())
    FClient->OnClick = Value;
}

// --- TWinControl ---

PLAT_IMPLEMENT_CLASS(TWinControl, TControl)

void TWinControl::Create(TComponent* AOwner) {
  // Padding is made after TControl::Create, so font, constraints and margins already exist.
  inherited::Create(AOwner);
  FPadding = NewPadding();
  FPadding->OnChange = TNotifyEvent(this, &TWinControl::paddingChangedHandler);
}

TPadding* TWinControl::NewPadding() {
  return NewObject<TPadding>(this);
}

// Taking children from the back means each RemoveControl erases the last element.
// TControl::Destroy, reached through inherited, then detaches this control from its own parent.
void TWinControl::Destroy() {
  Destroying();
  // Children go with their parent, whoever owns them; each leaves its owner as it goes.
  while (!FControls.empty()) {
    TControl* child = FControls.back();
    RemoveControl(child);
    child->Free();
  }
  FreeAndNil(FPadding);
  inherited::Destroy();
}

// Throws EListError carrying the bad index for anything outside 0..ControlCount()-1.
TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FControls[size_t(Index)];
}

// True for this control itself and for any control below it, found by walking parents upward.
bool TWinControl::ContainsControl(const TControl* Control) const {
  for (; Control; Control = Control->Parent())
    if (Control == this)
      return true;
  return false;
}

// The control is appended to both lists; only TWinControl children enter the tab list. Its anchor
// rules are recorded against this parent, and a realign happens only when it is aligned or has
// non-default anchors, since layout never moves a plain left/top control.
void TWinControl::InsertControl(TControl* AControl) {
  if (AControl->FParent)
    AControl->FParent->RemoveControl(AControl);
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (auto* win = ObjectAs<TWinControl>(AControl))
    FTabList.push_back(win);
  AControl->UpdateAnchorRules();
  if (AControl->Align() != alNone || AControl->Anchors() != AnchorAlign(alNone))
    Realign();
}

// A control that is not a child is ignored; otherwise it also leaves the tab list, and a realign
// hands out the space it held.
void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end())
    return;
  FControls.erase(it);
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), AControl), FTabList.end());
  AControl->FParent = nullptr;
  Realign();
}

// Only children owned by Root are passed on, in child-list order.
void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TControl* child : FControls)
    if (child->Owner() == Root)
      Proc(child);
}

// Order is clamped to the list: with three children, -1 puts the child first and 10 puts it last.
// The tab list is not touched.
void TWinControl::SetChildOrder(TComponent* Child, int Order) {
  auto it = std::find(FControls.begin(), FControls.end(), Child);
  if (it == FControls.end())
    return;
  TControl* control = *it;
  FControls.erase(it);
  size_t at = Order < 0 ? 0 : std::min(size_t(Order), FControls.size());
  FControls.insert(FControls.begin() + std::ptrdiff_t(at), control);
}

// Alignment is held for the whole read, and the exception path still releases the hold so the
// level stays balanced. The client size after reading becomes the design size that children use
// for their anchor rules while this control is loading.
void TWinControl::ReadState(TReader* Reader) {
  DisableAlign();
  try {
    inherited::ReadState(Reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
  fixupTabList();
  TRect client = GetClientRect();
  FDesignSize = TPoint{client.Width(), client.Height()};
  FHasDesignSize = true;
}

// Sorts the parent's tab list again so that an order read for this control takes effect there.
// While the parent is loading, realigning is left to the parent's own Loaded.
void TWinControl::Loaded() {
  inherited::Loaded();
  if (FParent)
    FParent->fixupTabList();
  if (!FParent || !FParent->ComponentState().Contains(csLoading))
    Realign();
}

// Only a change of size changes the client area; a pure move needs no realign.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  int oldWidth = Width();
  int oldHeight = Height();
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Width() != oldWidth || Height() != oldHeight)
    Realign();
}

void TWinControl::SetPadding(TPadding* Value) {
  FPadding->Assign(Value);
}

void TWinControl::paddingChangedHandler(TObject*) {
  Realign();
}

// An EnableAlign with no hold is ignored. Releasing the last hold realigns only if a request
// arrived while alignment was held.
void TWinControl::EnableAlign() {
  if (FAlignLevel == 0)
    return;
  if (--FAlignLevel == 0 && FAlignmentNeeded)
    Realign();
}

// Requests made while held or loading are recorded rather than lost. Placing runs under alignHeld,
// so the children's own RequestAlign calls just set a flag that is then cleared.
void TWinControl::AlignControl(TControl* AControl) {
  if (ComponentState().Contains(csDestroying))
    return;
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading)) {
    FAlignmentNeeded = true;
    return;
  }
  alignHeld(GetClientRect(), [&](TRect& Rect) { AlignControls(AControl, Rect); });
}

// Rect is a copy that Place may shrink; the caller's rectangle is not changed.
void TWinControl::alignHeld(TRect Rect, const std::function<void(TRect&)>& Place) {
  DisableAlign();
  try {
    Place(Rect);
  } catch (...) {
    FAlignmentNeeded = false;
    EnableAlign();
    throw;
  }
  // The children's own bounds changes while placing them asked again; that is done.
  FAlignmentNeeded = false;
  EnableAlign();
}

// Same layout as AlignControl, but within the given rectangle instead of the client area, and with
// no control favoured.
void TWinControl::WinControlAlignControlsWithin(TRect Rect) {
  alignHeld(Rect, [this](TRect& R) { WinControlAlignControls(nullptr, R); });
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  WinControlAlignControls(AControl, Rect);
}

void TWinControl::AdjustClientRect(TRect& Rect) {
  WinControlAdjustClientRect(Rect);
}

// Example: a client of 0,0,400,300 with padding 5 on each side gives 5,5,395,295.
void TWinControl::WinControlAdjustClientRect(TRect& Rect) {
  if (!FPadding)
    return;
  Rect.Left = saturate(int64_t(Rect.Left) + FPadding->Left());
  Rect.Top = saturate(int64_t(Rect.Top) + FPadding->Top());
  Rect.Right = saturate(int64_t(Rect.Right) - FPadding->Right());
  Rect.Bottom = saturate(int64_t(Rect.Bottom) - FPadding->Bottom());
}

// The aligned groups each take space from Rect in this order. Anchored controls are then sized
// against the unpadded client size; controls that are aligned or keep default anchors are skipped.
// Example with parent 400→500, width 300 anchored left and right: 500-(400-300) gives 400. Right
// only, rule 100: left becomes 400. Neither, centre 125 and width 50, parent 400→800: 250-25 gives
// 225.
void TWinControl::WinControlAlignControls(TControl* AControl, TRect& Rect) {
  if (FControls.empty())
    return;
  // Anchors keep their distances to the unpadded client area.
  TRect client = GetClientRect();
  WinControlAdjustClientRect(Rect);
  for (TAlign group : {alTop, alBottom, alLeft, alRight, alClient, alCustom})
    alignGroup(AControl, group, Rect);
  TPoint parentSize{client.Width(), client.Height()};
  for (size_t i = 0; i < FControls.size(); ++i) {
    TControl* control = FControls[i];
    if (control->Align() != alNone || control->Anchors() == AnchorAlign(alNone))
      continue;
    const TPoint& rules = control->FAnchorRules;
    const TPoint& original = control->FOriginalParentSize;
    int left = control->Left(), top = control->Top();
    int width = control->Width(), height = control->Height();
    TAnchors anchors = control->Anchors();
    if (anchors.Contains(akRight)) {
      if (anchors.Contains(akLeft))
        width = saturate(int64_t(parentSize.X) - (int64_t(original.X) - rules.X));
      else
        left = saturate(int64_t(parentSize.X) - rules.X);
    } else if (!anchors.Contains(akLeft) && original.X != 0) {
      left = saturate(int64_t(MulDiv(rules.X, parentSize.X, original.X)) - width / 2);
    }
    if (anchors.Contains(akBottom)) {
      if (anchors.Contains(akTop))
        height = saturate(int64_t(parentSize.Y) - (int64_t(original.Y) - rules.Y));
      else
        top = saturate(int64_t(parentSize.Y) - rules.Y);
    } else if (!anchors.Contains(akTop) && original.Y != 0) {
      top = saturate(int64_t(MulDiv(rules.Y, parentSize.Y, original.Y)) - height / 2);
    }
    // FAnchorMove keeps this SetBounds from rewriting the rules, so distances stay measured
    // against the original parent size; the flag is reset if it throws.
    control->FAnchorMove = true;
    try {
      control->SetBounds(left, top, width < 0 ? 0 : width, height < 0 ? 0 : height);
    } catch (...) {
      control->FAnchorMove = false;
      throw;
    }
    control->FAnchorMove = false;
  }
  ControlsAligned();
}

// Insertion sort: each control goes before the first entry it should precede. For alTop, tops 0
// and 40 place the top-0 control first. For alBottom, bottoms 300 and 260 place the 300 one first,
// against the bottom edge. The requesting control joins only if visible, of this group and a child
// of this control.
void TWinControl::alignGroup(TControl* AControl, TAlign AAlign, TRect& Rect) {
  auto insertBefore = [this, AAlign](TControl* c1, TControl* c2) {
    switch (AAlign) {
    case alTop:
      return c1->Top() < c2->Top();
    case alBottom:
      return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft:
      return c1->Left() < c2->Left();
    case alRight:
      return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    case alCustom:
      return CustomAlignInsertBefore(c1, c2);
    default:
      return false;
    }
  };
  std::vector<TControl*> list;
  // The control that asked comes first among equals: it is where it was just put.
  if (AControl && AControl->Align() == AAlign && AControl->Visible() && AControl->Parent() == this)
    list.push_back(AControl);
  for (TControl* control : FControls) {
    if (control == AControl || control->Align() != AAlign || !control->Visible())
      continue;
    size_t j = 0;
    while (j < list.size() && !insertBefore(control, list[j]))
      ++j;
    list.insert(list.begin() + std::ptrdiff_t(j), control);
  }
  for (TControl* control : list)
    placeControl(control, AAlign, Rect);
}

// Example, alTop in 0,0,400,300, height 30, all margins 3: the outer height is 36, the control is
// set at 3,3 with size 394×30, and Rect becomes 0,36,400,300.
void TWinControl::placeControl(TControl* Control, TAlign AAlign, TRect& Rect) {
  // Sizes here include the margins when the control aligns with them; sums are taken in 64 bits,
  // as sizes may come from a browser.
  int64_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  if (Control->AlignWithMargins() && Control->Margins()) {
    marginLeft = Control->Margins()->Left();
    marginTop = Control->Margins()->Top();
    marginRight = Control->Margins()->Right();
    marginBottom = Control->Margins()->Bottom();
  }
  int64_t left = Rect.Left, top = Rect.Top, right = Rect.Right, bottom = Rect.Bottom;
  int64_t newLeft = left, newTop = top;
  int64_t newWidth = int64_t(Control->Width()) + marginLeft + marginRight;
  int64_t newHeight = int64_t(Control->Height()) + marginTop + marginBottom;
  switch (AAlign) {
  case alTop:
    newWidth = right - left;
    top += newHeight;
    break;
  case alBottom:
    newWidth = right - left;
    bottom -= newHeight;
    newTop = bottom;
    break;
  case alLeft:
    newHeight = bottom - top;
    left += newWidth;
    break;
  case alRight:
    newHeight = bottom - top;
    right -= newWidth;
    newLeft = right;
    break;
  case alClient:
    newWidth = right - left;
    newHeight = bottom - top;
    break;
  case alCustom: {
    // Converts to the outer position including margins; the margins are added back when the bounds
    // are set, so an unchanged hook result leaves the control where it was.
    int customLeft = saturate(Control->Left() - marginLeft), customTop = saturate(Control->Top() - marginTop);
    int customWidth = saturate(newWidth), customHeight = saturate(newHeight);
    CustomAlignPosition(Control, customLeft, customTop, customWidth, customHeight, Rect);
    newLeft = customLeft;
    newTop = customTop;
    newWidth = customWidth;
    newHeight = customHeight;
    // The hook may have changed Rect, so the remaining space is reread from it.
    left = Rect.Left, top = Rect.Top, right = Rect.Right, bottom = Rect.Bottom;
    break;
  }
  default:
    return;
  }
  // Margins are taken off again, with the size floored at zero.
  int width = saturate(std::max<int64_t>(0, newWidth - marginLeft - marginRight));
  int height = saturate(std::max<int64_t>(0, newHeight - marginTop - marginBottom));
  Control->FAnchorMove = true;
  try {
    Control->SetBounds(saturate(newLeft + marginLeft), saturate(newTop + marginTop), width, height);
  } catch (...) {
    Control->FAnchorMove = false;
    throw;
  }
  Control->FAnchorMove = false;
  // A control that kept another size (constraints, its own SetBounds) takes the space it has.
  int64_t widthDiff = int64_t(width) - Control->Width();
  int64_t heightDiff = int64_t(height) - Control->Height();
  switch (AAlign) {
  case alTop:
    top -= heightDiff;
    break;
  case alBottom:
    bottom += heightDiff;
    break;
  case alLeft:
    left -= widthDiff;
    break;
  case alRight:
    right += widthDiff;
    break;
  default:
    break;
  }
  Rect = TRect{saturate(left), saturate(top), saturate(right), saturate(bottom)};
}

// The default leaves position, size and Rect unchanged, so an alCustom control keeps its own
// bounds.
void TWinControl::CustomAlignPosition(TControl*, int&, int&, int&, int&, TRect&) {}

// changed is taken before the base call, which updates Color(); children are told only on a real
// change.
void TWinControl::SetColor(TColor Value) {
  bool changed = Value != Color();
  inherited::SetColor(Value);
  if (changed)
    notifyChildren(&TControl::ParentColorChanged);
}

void TWinControl::FontChanged() {
  inherited::FontChanged();
  notifyChildren(&TControl::ParentFontChanged);
}

// Calls the given member on each direct child in child-list order.
void TWinControl::notifyChildren(void (TControl::*Change)()) {
  for (size_t i = 0; i < FControls.size(); ++i)
    (FControls[i]->*Change)();
}

// The index in the parent's tab list, or -1 with no parent or when not listed.
int TWinControl::TabOrder() const {
  if (!Parent())
    return -1;
  const auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

// A negative or too-large Value moves the control to the end: in a list of three, 5 puts it last.
// Outside loading, a control with no parent or not in the list is left as it is.
void TWinControl::SetTabOrder(int Value) {
  if (ComponentState().Contains(csLoading)) {
    // The parent sorts its children by the numbers read once all of them are there.
    FLoadedTabOrder = Value;
    return;
  }
  if (!Parent())
    return;
  auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end())
    return;
  list.erase(it);
  size_t at = Value < 0 || size_t(Value) >= list.size() ? list.size() : size_t(Value);
  list.insert(list.begin() + std::ptrdiff_t(at), this);
}

// Depth first: each child is followed by its own descendants. List is appended to, not cleared.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (size_t i = 0; i < FTabList.size(); ++i) {
    TWinControl* control = FTabList[i];
    List.push_back(control);
    control->GetTabOrderList(List);
  }
}

// Stable sort keeps the current order for equal numbers, and reinserting lowest first keeps later
// inserts from shifting earlier ones. Example: A,B,C with A=2, B=0: B gives B,A,C; then A gives
// B,C,A. Resetting to -1 keeps later fixups from moving them again.
void TWinControl::fixupTabList() {
  std::vector<TWinControl*> pending;
  for (TWinControl* child : FTabList)
    if (child->FLoadedTabOrder >= 0)
      pending.push_back(child);
  std::stable_sort(pending.begin(), pending.end(),
                   [](TWinControl* a, TWinControl* b) { return a->FLoadedTabOrder < b->FLoadedTabOrder; });
  for (TWinControl* child : pending) {
    int order = child->FLoadedTabOrder;
    child->FLoadedTabOrder = -1;
    auto it = std::find(FTabList.begin(), FTabList.end(), child);
    FTabList.erase(it);
    size_t at = size_t(order) >= FTabList.size() ? FTabList.size() : size_t(order);
    FTabList.insert(FTabList.begin() + std::ptrdiff_t(at), child);
  }
}

// --- TScrollingWinControl ---

PLAT_IMPLEMENT_PUBLISHED(TControlScrollBar, TPersistent) {
  P.Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
  P.Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
  P.Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

// Copies the three fields directly; no change is signalled.
void TControlScrollBar::Assign(TPersistent* Source) {
  auto* source = ObjectAs<TControlScrollBar>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FRange = source->FRange;
  FPosition = source->FPosition;
  FVisible = source->FVisible;
}

PLAT_IMPLEMENT_CLASS(TScrollingWinControl, TWinControl)

void TScrollingWinControl::Create(TComponent* AOwner) {
  inherited::Create(AOwner);
  FHorzScrollBar = NewObject<TControlScrollBar>(sbHorizontal);
  FVertScrollBar = NewObject<TControlScrollBar>(sbVertical);
}

// Both bars are freed before the base destroys the children.
void TScrollingWinControl::Destroy() {
  FreeAndNil(FHorzScrollBar);
  FreeAndNil(FVertScrollBar);
  inherited::Destroy();
}

} // namespace plat
