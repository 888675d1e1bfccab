#pragma once
// Controls without windows: the tree of parents and children, bounds with constraints, the
// alignment and anchoring of children inside a parent's client area, the visual settings that
// children take from their parent, and the events that a framework above fires. Nothing here
// paints or talks to a screen; a framework control derives from these and renders itself.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/InputState.h"
#include "platform/vcl/Types.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

// Mouse pointer shapes: the platform's numbers, with names that resources read and write.
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = crSizeAll;

// The type of cursor properties, with the cursor names registered for it.
PTypeInfo TCursorTypeInfo();
bool CursorToIdent(int64_t Cursor, String& Ident);
bool IdentToCursor(const String& Ident, int64_t& Cursor);

PLAT_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
PLAT_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;
PLAT_ENUM(THelpType, htKeyword, htContext)
PLAT_ENUM(TScrollBarKind, sbHorizontal, sbVertical)
// Settings that controls above this layer publish.
PLAT_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
PLAT_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
PLAT_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
PLAT_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
PLAT_ENUM(TBevelKind, bkNone, bkTile, bkSoft, bkFlat)
PLAT_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
          goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
          goRowSelect, goAlwaysShowEditor, goThumbTracking)
using TGridOptions = TSet<TGridOption>;
PLAT_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
// A control's border: the first two form border styles.
using TBorderStyle = TFormBorderStyle;

enum class TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents,
  csNeedsBorderPaint,
  csParentBackground,
  csPannable,
  csAlignWithMargins,
  csGestures,
  csPaintBlackOpaqueOnGlass,
  csOverrideStylePaint,
};
using enum TControlStyleItem;
using TControlStyle = TSet<TControlStyleItem>;

// The anchors an Align value gives a control.
TAnchors AnchorAlign(TAlign Value);

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// The key is a whole character (a code point), not a byte of its UTF-8 form.
using TKeyPressEvent = TEvent<void(TObject* Sender, char32_t& Key)>;

class TControl;
class TWinControl;

// Limits a control's size; 0 is no limit. A change re-applies the limits to the control through
// Change, which a subclass may extend.
class TSizeConstraints : public TPersistent {
  PLAT_CLASS(TSizeConstraints, TPersistent)
public:
  virtual void Create(TControl* AControl);
  void Assign(TPersistent* Source) override;
  int MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(int Value);
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int Value);
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int Value);
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value);
  TControl* Control() const { return FControl; }
  TNotifyEvent OnChange;

protected:
  virtual void Change();
  TPersistent* GetOwner() const override;

private:
  TControl* FControl = nullptr; // not owned: the control owns us
  int FMaxHeight = 0;
  int FMaxWidth = 0;
  int FMinHeight = 0;
  int FMinWidth = 0;
};

// Space around a control (Margins, used with AlignWithMargins) or inside a container (Padding).
class TMargins : public TPersistent {
  PLAT_CLASS(TMargins, TPersistent)
public:
  virtual void Create(TControl* AControl);
  void Assign(TPersistent* Source) override;
  int Left() const { return FLeft; }
  void SetLeft(int Value) { change(FLeft, Value); }
  int Top() const { return FTop; }
  void SetTop(int Value) { change(FTop, Value); }
  int Right() const { return FRight; }
  void SetRight(int Value) { change(FRight, Value); }
  int Bottom() const { return FBottom; }
  void SetBottom(int Value) { change(FBottom, Value); }
  void SetBounds(int ALeft, int ATop, int ARight, int ABottom);
  TControl* Control() const { return FControl; }
  TNotifyEvent OnChange;

protected:
  virtual int DefaultValue() const { return 3; }
  virtual void Change();
  TPersistent* GetOwner() const override;

private:
  void change(int& Field, int Value);
  TControl* FControl = nullptr; // not owned: the control owns us
  int FLeft = 0;
  int FTop = 0;
  int FRight = 0;
  int FBottom = 0;
};

class TPadding : public TMargins {
  PLAT_CLASS(TPadding, TMargins)
protected:
  int DefaultValue() const override { return 0; }
};

// A control's link to its action: each property follows the action while the control's value is
// still the action's.
class TControlActionLink : public TActionLink {
  PLAT_CLASS(TControlActionLink, TActionLink)
public:
  TControl* Client() const { return FClient; }
  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;

protected:
  void AssignClient(TObject* AClient) override;
  void SetCaption(const String& Value) override;
  void SetEnabled(bool Value) override;
  void SetHelpContext(int Value) override;
  void SetHint(const String& Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

  TControl* FClient = nullptr; // not owned: the client owns this link
};

class TControl : public TComponent {
  PLAT_CLASS(TControl, TComponent)
  friend class TWinControl;
  friend class TSizeConstraints;

public:
  void Create(TComponent* AOwner) override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

  int Left() const { return FLeft; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  int Top() const { return FTop; }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  int Height() const { return FHeight; }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  // Stores the bounds after the constraints; the parent realigns, anchors are taken anew unless
  // the parent is placing this control.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  virtual TRect GetClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  TRect ClientRect() const { return GetClientRect(); }
  int ClientWidth() const { return GetClientRect().Width(); }
  int ClientHeight() const { return GetClientRect().Height(); }
  TSizeConstraints* Constraints() const { return FConstraints; }
  void SetConstraints(TSizeConstraints* Value);

  TAlign Align() const { return FAlign; }
  virtual void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  virtual void SetAnchors(TAnchors Value);
  bool IsAnchorsStored() const { return FAnchors != AnchorAlign(FAlign); }
  TMargins* Margins() const { return FMargins; }
  void SetMargins(TMargins* Value);
  bool AlignWithMargins() const { return FAlignWithMargins; }
  virtual void SetAlignWithMargins(bool Value);
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value) { FAutoSize = Value; }

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);

  TColor Color() const { return FColor; }
  virtual void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  virtual void SetParentColor(bool Value);
  // Null when a subclass left the font slot empty (NewFont).
  virtual TFont* GetFont() const { return FFont; }
  virtual void SetFont(TFont* Value);
  TFont* Font() const { return GetFont(); }
  bool ParentFont() const { return FParentFont; }
  virtual void SetParentFont(bool Value);

  const String& Hint() const { return FHint; }
  virtual void SetHint(const String& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }

  // Caption and Text are one value here. A control that keeps its caption or text elsewhere
  // overrides the readers as well as the writers, so that every road reads what was set.
  virtual String Caption() const { return FText; }
  virtual void SetCaption(const String& Value) { SetText(Value); }
  virtual String Text() const { return FText; }
  virtual void SetText(const String& Value) { FText = Value; }

  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  const String& HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const String& Value) { FHelpKeyword = Value; }
  THelpType HelpType() const { return FHelpType; }
  void SetHelpType(THelpType Value) { FHelpType = Value; }

  // The action this control follows; null when none.
  TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
  void SetAction(TBasicAction* Value);
  TControlActionLink* ActionLink() const { return FActionLink; }

  // Asks the parent to realign its children because of this control.
  void RequestAlign();

  void Loaded() override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // OnClick when it is a handler of the control's own, else the action, else OnClick.
  virtual void Click();

protected:
  void Destroy() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetParentComponent(TComponent* Value) override;
  void ReadState(TReader* Reader) override;
  // The font object of the slot; a subclass that keeps its own answers null.
  virtual TFont* NewFont();
  virtual TSizeConstraints* NewConstraints();
  virtual TMargins* NewMargins();
  // Called after Visible changed, before the parent realigns.
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  // The font changed by a direct change (ParentFont goes false) or from the parent.
  virtual void FontChanged() {}
  virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
  virtual void Resize();
  // The parent's colour, font or hint flag changed: take them when following the parent.
  virtual void ParentColorChanged();
  virtual void ParentFontChanged();
  virtual void ParentShowHintChanged();
  // Takes what the action supplies; with CheckDefaults only what the control still has at its
  // default, so that values a resource gave the control stay.
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  // The link made for a new action; a subclass that shows more of the action makes its own.
  virtual TControlActionLink* NewActionLink();
  // Records the distances that anchors keep, from the parent's current client size.
  void UpdateAnchorRules();

  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csGestures};

private:
  void applyConstraints(int& AWidth, int& AHeight);
  void fontChangedHandler(TObject* Sender);
  void constraintsChangedHandler(TObject* Sender);
  void marginsChangedHandler(TObject* Sender);

  TWinControl* FParent = nullptr; // not owned: the parent holds us in its list, the owner frees us
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TSizeConstraints* FConstraints = nullptr; // owned
  TMargins* FMargins = nullptr;             // owned
  TFont* FFont = nullptr;                   // owned; null when a subclass keeps its own
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TPoint FAnchorRules;
  TPoint FOriginalParentSize;
  bool FAnchorMove = false; // the parent is placing us: keep the anchor rules
  bool FAlignWithMargins = false;
  bool FAutoSize = false;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = 0;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FTakingParentFont = false;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  String FText;
  int FHelpContext = 0;
  String FHelpKeyword;
  THelpType FHelpType = htContext;
  TControlActionLink* FActionLink = nullptr; // owned
};

// A control that holds children. They go with it, whoever owns them, and leave their owner then.
// Children are aligned inside the client rectangle whenever their bounds, alignment, visibility
// or this control's size change, except while loading or between DisableAlign and EnableAlign.
class TWinControl : public TControl {
  PLAT_CLASS(TWinControl, TControl)
  friend class TControl;

public:
  void Create(TComponent* AOwner) override;

  int ControlCount() const { return int(FControls.size()); }
  TControl* Controls(int Index) const;
  bool ContainsControl(const TControl* Control) const;
  virtual void InsertControl(TControl* AControl);
  virtual void RemoveControl(TControl* AControl);

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TPadding* Padding() const { return FPadding; }
  void SetPadding(TPadding* Value);

  // Placing of the children: AlignControl aligns now (or later, when disabled or loading),
  // Realign aligns everything.
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  bool AlignDisabled() const { return FAlignLevel > 0; }
  void AlignControl(TControl* AControl);
  void Realign() { AlignControl(nullptr); }
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect);
  // The windowed control's own routines, never an override: a subclass that lays out by other
  // means may still place children by the platform's rules.
  void WinControlAlignControls(TControl* AControl, TRect& Rect);
  // Places all children now over Rect by those rules, with alignment held meanwhile; what the
  // children's own bounds changes ask for is taken as done, so no later pass over the client
  // rectangle undoes it.
  void WinControlAlignControlsWithin(TRect Rect);
  void WinControlAdjustClientRect(TRect& Rect);

  int TabOrder() const;
  void SetTabOrder(int Value);
  // Appends the windowed children in tab order, each followed by its own list.
  virtual void GetTabOrderList(std::vector<TWinControl*>& List);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }

  void SetColor(TColor Value) override;
  void Loaded() override;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

protected:
  void Destroy() override;
  void ReadState(TReader* Reader) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  virtual TPadding* NewPadding();
  void FontChanged() override;
  // alCustom children: their order and their place, for a subclass to decide.
  virtual bool CustomAlignInsertBefore(TControl*, TControl*) { return false; }
  virtual void CustomAlignPosition(TControl* Control, int& NewLeft, int& NewTop, int& NewWidth,
                                   int& NewHeight, TRect& AlignRect);
  virtual void ControlsAligned() {}

private:
  void paddingChangedHandler(TObject* Sender);
  void notifyChildren(void (TControl::*Change)());
  // Runs Place over Rect with alignment held; the requests it causes count as done.
  void alignHeld(TRect Rect, const std::function<void(TRect&)>& Place);
  void alignGroup(TControl* AControl, TAlign AAlign, TRect& Rect);
  void placeControl(TControl* Control, TAlign AAlign, TRect& Rect);
  void fixupTabList();

  std::vector<TControl*> FControls;   // children in joining order; freed with this control, whoever owns them
  std::vector<TWinControl*> FTabList; // not owned: windowed children in tab order
  TPadding* FPadding = nullptr;       // owned
  int FAlignLevel = 0;
  bool FAlignmentNeeded = false;
  bool FTabStop = false;
  int FLoadedTabOrder = -1;
  TPoint FDesignSize; // the client size that the resource gave
  bool FHasDesignSize = false;
};

// What a scrolling container reports of one scroll bar; nothing scrolls on a server.
class TControlScrollBar : public TPersistent {
  PLAT_CLASS(TControlScrollBar, TPersistent)
public:
  virtual void Create(TScrollBarKind AKind) { FKind = AKind; }
  void Assign(TPersistent* Source) override;
  TScrollBarKind Kind() const { return FKind; }
  int Range() const { return FRange; }
  void SetRange(int Value) { FRange = Value < 0 ? 0 : Value; }
  int Position() const { return FPosition; }
  void SetPosition(int Value) { FPosition = Value < 0 ? 0 : Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

private:
  TScrollBarKind FKind = sbHorizontal;
  int FRange = 0;
  int FPosition = 0;
  bool FVisible = true;
};

class TScrollingWinControl : public TWinControl {
  PLAT_CLASS(TScrollingWinControl, TWinControl)
public:
  void Create(TComponent* AOwner) override;
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
  void SetHorzScrollBar(TControlScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar; }
  void SetVertScrollBar(TControlScrollBar* Value) { FVertScrollBar->Assign(Value); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value) { FAutoScroll = Value; }

protected:
  void Destroy() override;

private:
  TControlScrollBar* FHorzScrollBar = nullptr; // owned
  TControlScrollBar* FVertScrollBar = nullptr; // owned
  bool FAutoScroll = true;
};

} // namespace plat
