/*
 * Implements the framework's root component and root control. Each constructor reads the web-mode
 * flag once and stores its inverse as mirror mode. The control also makes and owns a framework
 * font whose change handler stops parent-font following, and in web mode it runs BeforeWebCreate
 * before the platform constructor. Every twin-property accessor reports failure. A counted pair of
 * unit hooks frees the name-keyed design-class registry under the global name-space write lock.
 */
#include "components/zolGUIBaseClasses.h"

#include "components/zolGUIFont.h"
#include "components/zolGUIRTTI.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/GlobalNames.h"

namespace zol {

// ---- Components ----

PLAT_IMPLEMENT_CLASS(TZolGUIBaseComponent, plat::TComponent)

void TZolGUIBaseComponent::Create(plat::TComponent* AOwner) {
  FWebMode = ZolWebMode();
  // The two flags are always opposites, and nothing in this class changes them after construction.
  FVCLMode = !FWebMode;
  inherited::Create(AOwner);
}

bool TZolGUIBaseComponent::SetVCLProperty(const String&, const plat::Variant&, bool) {
  return false;
}
bool TZolGUIBaseComponent::GetVCLProperty(const String&, plat::Variant&, bool) {
  return false;
}
bool TZolGUIBaseComponent::SetVCLClassProperty(const String&, plat::TObject*, bool) {
  return false;
}
bool TZolGUIBaseComponent::GetVCLClassProperty(const String&, plat::TObject*&, bool) {
  return false;
}
bool TZolGUIBaseComponent::SetVCLSetProperty(const String&, int, const void*) {
  return false;
}
bool TZolGUIBaseComponent::GetVCLSetProperty(const String&, int, void*) {
  return false;
}
bool TZolGUIBaseComponent::SetVCLSubClassProperty(const String&, const String&, bool, const plat::Variant&) {
  return false;
}
bool TZolGUIBaseComponent::GetVCLSubClassProperty(const String&, const String&, bool, plat::Variant&) {
  return false;
}

plat::TStringList* _zolRegClasses = nullptr;

namespace {

// Starts at zero. Each initialize call lowers it and each finalize call raises it, so only the
// finalize that balances the last initialize frees the registry. Example: two initializes give -2;
// the first finalize reaches -1 and returns, and the second reaches 0 and frees.
int gUnitCounter = 0;

// Holds the platform's name space for reading, as class look-ups do.
class TNameSpaceReadGuard {
public:
  TNameSpaceReadGuard() { plat::GlobalNameSpace().BeginRead(); }
  ~TNameSpaceReadGuard() { plat::GlobalNameSpace().EndRead(); }
  TNameSpaceReadGuard(const TNameSpaceReadGuard&) = delete;
  TNameSpaceReadGuard& operator=(const TNameSpaceReadGuard&) = delete;
};

} // namespace

plat::TClass zolGetClass(const String& Name) {
  // The read lock is taken before the null check, so the pointer is not read while a finalizer
  // frees it under the write lock.
  const TNameSpaceReadGuard guard;
  if (!_zolRegClasses)
    return nullptr;
  const int index = _zolRegClasses->IndexOf(Name);
  // Each line's object slot holds a class record stored as an object pointer, which is cast back
  // here.
  return index < 0 ? nullptr : reinterpret_cast<plat::TClass>(_zolRegClasses->Objects(index));
}

void initializeZolGUIBaseClasses() {
  --gUnitCounter;
}

void finalizeZolGUIBaseClasses() {
  if (++gUnitCounter != 0)
    return;
  const plat::TGlobalNameSpaceWriteGuard guard;
  // FreeAndNil leaves the pointer null, so later zolGetClass calls return null.
  plat::FreeAndNil(_zolRegClasses);
}

// ---- Controls ----

PLAT_IMPLEMENT_CLASS(TZolSizeConstraints, plat::TSizeConstraints)

PLAT_IMPLEMENT_PUBLISHED(TZolGUIBaseControl, plat::TScrollingWinControl) {
  P.Property("AlignWithMargins", &TZolGUIBaseControl::AlignWithMargins,
             &TZolGUIBaseControl::SetAlignWithMargins)
      .Default(false);
  P.Property("HorzScrollBar", &TZolGUIBaseControl::HorzScrollBar, &TZolGUIBaseControl::SetHorzScrollBar)
      .Stored(false);
  P.Property("VertScrollBar", &TZolGUIBaseControl::VertScrollBar, &TZolGUIBaseControl::SetVertScrollBar)
      .Stored(false);
}

void TZolGUIBaseControl::Create(plat::TComponent* AOwner) {
  FWebMode = ZolWebMode();
  FVCLMode = !FWebMode;
  // Owned by this control and freed in Destroy. Its OnChange calls FontChanged(Sender), so any
  // change to the font stops the control from following its parent's font.
  FFont = plat::NewObject<TZolFont>(static_cast<plat::TControl*>(this));
  FFont->OnChange = plat::TNotifyEvent(
      this, static_cast<void (TZolGUIBaseControl::*)(plat::TObject*)>(&TZolGUIBaseControl::FontChanged));
  FVclFontHeight = -11;
  // Runs before inherited::Create, so a descendant can throw and end construction before the
  // platform control exists.
  if (FWebMode)
    BeforeWebCreate();
  inherited::Create(AOwner);
  // Borrowed from the platform's constraints slot, which NewConstraints fills with a
  // TZolSizeConstraints; it is never freed here.
  FSizeConstraints = plat::ObjectAs<TZolSizeConstraints>(Constraints());
  if (FVCLMode) {
    // A mirror control created under an owner that is still loading stops following its parent's
    // font.
    if (AOwner && AOwner->ComponentState().Contains(plat::csLoading))
      SetParentFont(false);
    FIsDesigning = ComponentState().Contains(plat::csDesigning);
    FControlOptions = {zoInsertOwner, zoAlignClient, zoDesignMarkers};
  }
}

void TZolGUIBaseControl::Destroy() {
  plat::FreeAndNil(FFont);
  // The constraints pointer is only cleared, because the platform's slot owns that object.
  FSizeConstraints = nullptr;
  inherited::Destroy();
}

plat::TFont* TZolGUIBaseControl::NewFont() {
  // In web mode the platform's font slot stays empty, and GetFont hands out the framework font
  // instead.
  return FWebMode ? nullptr : inherited::NewFont();
}

plat::TSizeConstraints* TZolGUIBaseControl::NewConstraints() {
  return plat::NewObject<TZolSizeConstraints>(static_cast<plat::TControl*>(this));
}

plat::TFont* TZolGUIBaseControl::GetFont() const {
  return FFont;
}

void TZolGUIBaseControl::FontChanged(plat::TObject*) {
  SetParentFont(false);
  // The platform's own font-change step follows, and the twin hook runs only in mirror mode.
  FontChanged();
  if (FVCLMode)
    VCLFontChanged();
}

void TZolGUIBaseControl::SetConstraints(TZolSizeConstraints* Value) {
  // Copies into the existing object, so the single constraints instance is kept. Does nothing when
  // the slot is empty.
  if (FSizeConstraints)
    FSizeConstraints->Assign(Value);
}

void TZolGUIBaseControl::SetVclFontHeight(int32_t Value) {
  FVclFontHeight = Value;
  if (FFont)
    FFont->SetDefaultHeight(Value);
}

bool TZolGUIBaseControl::GetParentColor() const {
  // Only the immediate parent is checked, and only when it is a framework control.
  if (auto* parent = plat::ObjectAs<TZolGUIBaseControl>(Parent());
      parent && parent->FControlOptions.Contains(zoHidden))
    return false;
  return ParentColor();
}

// A web control's enabled state is the framework's own; the platform keeps its default.
void TZolGUIBaseControl::SetEnabled(bool Value) {
  if (FVCLMode)
    inherited::SetEnabled(Value);
}

// The platform's own placing of children, whatever a framework class makes of these two.
void TZolGUIBaseControl::AlignControls(plat::TControl* AControl, plat::TRect& Rect) {
  WinControlAlignControls(AControl, Rect);
}

void TZolGUIBaseControl::AdjustClientRect(plat::TRect& Rect) {
  WinControlAdjustClientRect(Rect);
}

} // namespace zol
