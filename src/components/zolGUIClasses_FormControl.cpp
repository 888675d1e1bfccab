// Input fields: their browser form fields and the values the browser posts for them.
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIFont.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"
#include "platform/rtti/Published.h"

#include <cstdint>

namespace zol {

// Registers the streamed properties. Each Default or Stored test is compared with the value Create
// starts from: CheckChangeDelay 50, ClearButton on only for mobile, and a label separator of ":".
// A value equal to its start value is not written. The label width test uses 30 for mobile and 100
// for desktop.
PLAT_IMPLEMENT_PUBLISHED(TZolFormControl, TZolControl) {
  P.Property("ReadOnly", &TZolFormControl::GetReadOnly, &TZolFormControl::SetReadOnly).Default(false);
  P.Property("EmptyText", &TZolFormControl::GetEmptyText, &TZolFormControl::SetEmptyText);
  P.Property("FieldCls", &TZolFormControl::GetFieldCls, &TZolFormControl::SetFieldCls);
  P.Property("CheckChangeDelay", &TZolFormControl::GetCheckChangeDelay, &TZolFormControl::SetCheckChangeDelay)
      .Default(50);
  // Stored where it differs from what the control kind starts with.
  P.Property("ClearButton", &TZolFormControl::GetClearButton, &TZolFormControl::SetClearButton)
      .Stored([](TZolFormControl& C) { return C.GetClearButton() != C.GetIsMobile(); });
  P.Property("FieldLabel", &TZolFormControl::GetLabel, &TZolFormControl::SetLabel);
  P.Property("FieldLabelWidth", &TZolFormControl::GetLabelWidth, &TZolFormControl::SetLabelWidth)
      .NoDefault()
      .Stored([](TZolFormControl& C) { return C.GetLabelWidth() != (C.GetIsMobile() ? 30 : 100); });
  P.Property("FieldLabelAlign", &TZolFormControl::GetLabelAlign, &TZolFormControl::SetLabelAlign)
      .Default(laLeft);
  P.Property("FieldLabelSeparator", &TZolFormControl::GetFieldLabelSeparator,
             &TZolFormControl::SetFieldLabelSeparator)
      .Stored([](TZolFormControl& C) { return C.GetFieldLabelSeparator() != ":"; });
  P.Property("FieldLabelFont", &TZolFormControl::GetFieldLabelFont, &TZolFormControl::SetFieldLabelFont);
  P.Property("SelectOnFocus", &TZolFormControl::GetSelectOnFocus, &TZolFormControl::SetSelectOnFocus)
      .Default(false);
  P.Property("AllowTextDrop", &TZolFormControl::GetAllowTextDrop, &TZolFormControl::SetAllowTextDrop)
      .Default(false);
}

// Only index 0 has a browser field, the main control. Any other index gives null, and
// LoadCompleted, NotifyAjax and ResetOriginalValue skip null fields.
TExtObject* TZolFormControl::GetFormControl(int Index) {
  return Index == 0 ? GetJSMainControl() : nullptr;
}

// Gives an empty name when the index has no field. applyToFormControl skips such an index and
// leaves the posted entries untouched.
String TZolFormControl::GetFormControlJSName(int Index) {
  TExtObject* field = GetFormControl(Index);
  return field ? RemoveJSDelimeter(field->JSName()) : String();
}

// A read-only or disabled field still uses up its posted entry in applyToFormControl, because the
// entry is deleted before this test. The value is dropped.
bool TZolFormControl::CanSetRemoteValue(int) {
  return !GetReadOnly() && IsEnabled();
}

} // namespace zol

// ---- settings, configuration, field events, edited state ----

namespace zol {

namespace {

// The platform's default height of a single-line editor.
int defaultEditHeight(bool Mobile) {
  // BeforeLoadCompleted compares the height with this number to tell an untouched line editor from
  // one sized on purpose.
  return Mobile ? 47 : 22;
}

// Any value other than laTop or laRight gives "left", including laLeft itself.
String labelAlignText(TZolLabelAlign Value) {
  switch (Value) {
  case laTop:
    return "top";
  case laRight:
    return "right";
  default:
    return "left";
  }
}

// A decimal number as the browser posts it; anything else, or out of range, gives 0.
int32_t decimalOrZero(const String& Text) {
  // Skips one leading sign. A bare sign, an empty text, or more than 10 digits after the sign
  // gives 0. For example, "+" gives i == size and returns 0, and "12345678901" has 11 digits and
  // returns 0.
  size_t i = (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) ? 1 : 0;
  if (i == Text.size() || Text.size() - i > 10)
    return 0;
  // Ten digits at most fit easily in 64 bits, so the range check below sees the true value. For
  // example, "3000000000" is above INT32_MAX and gives 0.
  int64_t v = 0;
  for (size_t k = i; k < Text.size(); ++k) {
    if (Text[k] < '0' || Text[k] > '9')
      return 0;
    v = v * 10 + (Text[k] - '0');
  }
  // Text is known to be non-empty here, since an empty text returned above. Tracing "-123": i = 1,
  // the digits give v = 123, and negation gives -123.
  if (Text[0] == '-')
    v = -v;
  return (v < INT32_MIN || v > INT32_MAX) ? 0 : int32_t(v);
}

// Marks Text as a browser expression instead of a string, for the listener parameter lists below.
plat::TVarRec expr(const char* Text) {
  return JSExpressionValue(Text);
}

} // namespace

// These start values are what the Default and Stored tests and LoadCompleted compare against. A
// change here needs the same change there.
void TZolFormControl::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FClearButton = GetIsMobile();
  FCheckChangeDelay = 50;
  FFieldLabelSeparator = ":";
  FLabelWidth = defaultLabelWidth();
}

// Desktop fields get the control's style applied to the field itself; mobile ones do not.
void TZolFormControl::WebCreate() {
  inherited::WebCreate();
  FFontRenderMethod = frFieldStyle;
  if (!GetIsMobile())
    FApplyStyleToField = true;
  FTabSupported = true;
}

// The label font exists only if GetFieldLabelFont was called at least once.
void TZolFormControl::Destroy() {
  plat::FreeAndNil(FFieldLabelFont);
  inherited::Destroy();
}

// Made on first use with this control as its owner. As a result, RenderCompleted applies a label
// font only when something has read or set it.
TZolFont* TZolFormControl::GetFieldLabelFont() {
  if (!FFieldLabelFont) {
    FFieldLabelFont = plat::NewObject<TZolFont>(static_cast<plat::TControl*>(this));
    FFieldLabelFont->SetDefaultHeight(VclFontHeight());
  }
  return FFieldLabelFont;
}

// Copies Value into the control's own font. The control never takes ownership of Value.
void TZolFormControl::SetFieldLabelFont(TZolFont* Value) {
  GetFieldLabelFont()->Assign(Value);
}

// ---- values

plat::Variant TZolFormControl::GetVarValue() {
  // The text is the variant value; SetVarValue turns a null variant back into an empty text.
  return plat::Variant(GetText());
}

void TZolFormControl::SetVarValue(const plat::Variant& Value) {
  SetText(plat::VarIsNull(Value) ? String() : plat::VarToStr(Value));
}

// An unchanged text returns at once. OnChangeValue therefore fires only on a real change, and only
// when FTrackChangeValue is set.
void TZolFormControl::InternalSetText(const String& Value) {
  if (Value == FText)
    return;
  inherited::InternalSetText(Value);
  if (FTrackChangeValue)
    DoOnChangeValue();
}

void TZolFormControl::DoOnChangeValue() {
  if (FOnChangeValue)
    FOnChangeValue(this);
}

// ---- label, prompt, clear button, read-only

void TZolFormControl::SetLabel(const String& Value) {
  // While loading, the label is only stored. LoadCompleted sends a non-empty label once the
  // browser field exists.
  if (Value == FLabel)
    return;
  InternalSetLabel(Value);
  if (!GetIsLoading())
    SetJSLabel(Value);
}

// Mobile and desktop fields name the label property differently. AControl picks a browser object
// other than the default.
void TZolFormControl::SetJSLabel(const String& Value, TExtObject* AControl) {
  if (GetIsMobile())
    JSProperty("label", {Value}, "setLabel", AControl);
  else
    JSProperty("fieldLabel", {Value}, "setFieldLabel", AControl);
}

// During loading, LoadCompleted sends the alignment later, but only when it is not laLeft.
void TZolFormControl::SetLabelAlign(TZolLabelAlign Value) {
  if (Value == FLabelAlign)
    return;
  FLabelAlign = Value;
  if (!GetIsLoading())
    SetJSLabelAlign(Value);
}

void TZolFormControl::SetJSLabelAlign(TZolLabelAlign Value, TExtObject* AControl) {
  JSProperty("labelAlign", {labelAlignText(Value)}, "setLabelAlign", AControl);
}

// Same pattern as SetLabel: the value is stored, and sent only outside loading.
void TZolFormControl::SetLabelWidth(int32_t Value) {
  if (Value == FLabelWidth)
    return;
  FLabelWidth = Value;
  if (!GetIsLoading())
    SetJSLabelWidth(Value);
}

// The desktop field takes its label width at creation only; a mobile one takes a share in percent.
void TZolFormControl::SetJSLabelWidth(int32_t Value) {
  // Desktop widths are sent only while the configuration can still be written; afterwards the call
  // does nothing. On mobile, values outside 0..100 are ignored, and 30 becomes "30%".
  if (!GetIsMobile()) {
    if (ConfigAvailable())
      JSConfig("labelWidth", {Value});
    return;
  }
  if (Value >= 0 && Value <= 100)
    JSProperty("labelWidth", {plat::IntToStr(Value) + "%"}, "setLabelWidth");
}

// LoadCompleted sends a non-empty prompt that was stored while loading.
void TZolFormControl::SetEmptyText(const String& Value) {
  if (Value == FEmptyText)
    return;
  FEmptyText = Value;
  if (!GetIsLoading())
    SetJSEmptyText(Value);
}

void TZolFormControl::SetJSEmptyText(const String& Value) {
  if (GetIsMobile())
    JSProperty("placeholder", {Value}, "setPlaceholder");
  else
    JSProperty("emptyText", {Value}, "setEmptyText");
}

// The desktop field gets its clear button as a plugin at creation; a mobile one at every set.
void TZolFormControl::SetClearButton(bool Value) {
  // The flag is always stored. The browser is told at once only on mobile when the kind supports
  // it; a desktop field reads the flag once, in LoadCompleted.
  FClearButton = Value;
  if (GetIsMobile() && SupportsClearButton())
    JSProperty("clearable", {Value}, "setClearable");
}

void TZolFormControl::SetReadOnly(bool Value) {
  FReadOnly = Value;
  InternalSetReadOnly(Value);
}

// The effective state is the control's own flag OR FForceReadonly. The browser is called only when
// that state changes. For example, with FForceReadonly true, SetReadOnly(false) leaves the field
// read-only and sends nothing.
void TZolFormControl::InternalSetReadOnly(bool Value) {
  const bool effective = Value || FForceReadonly;
  if (effective == FInternalReadOnly)
    return;
  FInternalReadOnly = effective;
  SetJSReadOnly(effective);
}

void TZolFormControl::SetJSReadOnly(bool Value) {
  JSProperty("readOnly", {Value}, "setReadOnly");
}

// On mobile the font goes to the label element. On desktop it goes through a CSS rule on the label
// child.
void TZolFormControl::ApplyJSLabelFont() {
  TZolFont* font = GetFieldLabelFont();
  if (GetIsMobile())
    InternalApplyFont(GetJSMainControl(), frInnerElement, font, "labelElement", String(), false);
  else
    InternalApplyFont(GetJSMainControl(), frCSSChild, font, String(), ".x-form-item-label", false);
}

// ---- render phases

void TZolFormControl::BeforeLoadCompleted() {
  // A line editor whose height still equals the platform default takes the session theme's default
  // height instead. For example, a desktop field left at 22 gets the theme value; any other height
  // is kept.
  if (FIsLineEditor && Height() == defaultEditHeight(GetIsMobile()))
    if (IZolWebSession* session = ZolWebSession())
      SetBounds(Left(), Top(), Width(), session->ThemeDefaultEditHeight());
  inherited::BeforeLoadCompleted();
}

// While the configuration is open, a line editor's height equal to the theme default is reported
// as done without sending a height.
bool TZolFormControl::SetJSHeight(int Value) {
  if (FIsLineEditor && ConfigAvailable())
    if (IZolWebSession* session = ZolWebSession(); session && Value == session->ThemeDefaultEditHeight())
      return true;
  return inherited::SetJSHeight(Value);
}

// Each browser field gets its name first; a set FWebName replaces every per-field name. After the
// inherited step, only values that differ from their start values are sent. Listeners are switched
// on for persistent events and then for assigned handlers; JSHasEvent in switchFieldListener keeps
// an event that is both from being added twice.
void TZolFormControl::LoadCompleted() {
  const bool mobile = GetIsMobile();
  for (int i = 0; i < GetFormControlCount(); ++i) {
    TExtObject* field = GetFormControl(i);
    if (!field)
      continue;
    JSConfig("name", {FWebName.empty() ? GetFormControlWebName(i) : FWebName}, field);
    JSConfig("enableKeyEvents", {true}, field);
  }
  inherited::LoadCompleted();
  TExtComponent* main = GetJSMainControl();
  // A direction is set only where the input or body differs from the control's own direction.
  if (GetInputRTL() != GetRTL())
    SetDomStyleProperty("direction", GetInputRTL() ? "rtl" : "ltr", "inputEl", main);
  if (GetBodyRTL() != GetRTL())
    SetDomStyleProperty("direction", GetBodyRTL() ? "rtl" : "ltr", "bodyEl", main);
  if (!FEmptyText.empty())
    SetJSEmptyText(FEmptyText);
  if (!mobile) {
    if (FAllowTextDrop)
      JSConfig("allowTextDrop", {true}, main);
    if (FSelectOnFocus)
      JSConfig("selectOnFocus", {true}, main);
  }
  // 50 is the start value from Create, so only other delays are sent as the change buffer.
  if (FCheckChangeDelay != 50)
    JSConfig("checkChangeBuffer", {FCheckChangeDelay}, main);
  if (!FLabel.empty())
    SetJSLabel(FLabel);
  if (FLabelAlign != laLeft)
    SetJSLabelAlign(FLabelAlign);
  if (FLabelWidth != defaultLabelWidth())
    SetJSLabelWidth(FLabelWidth);
  if (FFieldLabelSeparator != ":")
    JSConfig("labelSeparator", {FFieldLabelSeparator}, main);
  // Desktop clear buttons exist only as this plugin, added once here. SetClearButton cannot add or
  // remove it later.
  if (!mobile && FClearButton && SupportsClearButton())
    JSConfigPlugin("Ext.ux.field.plugin.Clearable", plat::TVarArray{}, main);
  if (isPersistent(evKeyDown))
    InternalSetOnKeyDown(true);
  if (isPersistent(evKeyUp))
    InternalSetOnKeyUp(true);
  if (isPersistent(evKeyPress))
    InternalSetOnKeyPress(true);
  if (isPersistent(evEnter))
    InternalSetOnEnter(true);
  if (isPersistent(evExit))
    InternalSetOnExit(true);
  if (isPersistent(evEdited))
    InternalSetOnEdited(true);
  if (isPersistent(evChanged))
    InternalSetOnChange(true);
  if (!FFieldCls.empty())
    JSCode("fieldCls:" + StrToJS(FFieldCls), main);
  if (FOnEnter)
    InternalSetOnEnter(true);
  if (FOnExit)
    InternalSetOnExit(true);
  if (FOnChange)
    InternalSetOnChange(true);
  if (FOnKeyPress)
    InternalSetOnKeyPress(true);
  if (FOnKeyDown)
    InternalSetOnKeyDown(true);
  if (FOnKeyUp)
    InternalSetOnKeyUp(true);
  if (FOnInputClick)
    InternalSetOnInputClick(true);
}

void TZolFormControl::RenderCompleted() {
  inherited::RenderCompleted();
  if (FFieldLabelFont)
    ApplyJSLabelFont();
}

// The edited state moves in steps. DoOnEdited sets 1, the next notification makes it 2, and the
// one after that resets it to 0 and sends _rfes_ for each field. So the browser is told one
// notification after the one that follows the edit.
void TZolFormControl::NotifyAjax() {
  inherited::NotifyAjax();
  if (FEditedState == 1) {
    FEditedState = 2;
  } else if (FEditedState == 2) {
    FEditedState = 0;
    for (int i = 0; i < GetFormControlCount(); ++i)
      if (TExtObject* field = GetFormControl(i))
        JSCallGlobal("_rfes_", {field});
  }
}

// Focuses field 0 only, and nothing when it has no browser field.
void TZolFormControl::WebFocus() {
  if (TExtObject* field = GetFormControl(0))
    JSCallGlobal("_ffc_", {field});
}

// ---- field events

void TZolFormControl::switchFieldListener(bool Add, bool Kept, const char* EventName, plat::TVarArray Params,
                                          const TZolJSEvent& Handler) {
  // Adding skips a listener already attached. Removing is skipped when Kept is set. For example,
  // clearing OnKeyDown while evKeyDown is persistent leaves the keydown listener in place.
  TExtComponent* main = GetJSMainControl();
  if (!main)
    return;
  if (Add) {
    if (!JSHasEvent(EventName, Handler, main))
      JSAddEvent(EventName, Params, Handler, main);
  } else if (!Kept) {
    JSRemoveEvent(EventName, Handler, main);
  }
}

void TZolFormControl::InternalSetOnKeyPress(bool Add) {
  switchFieldListener(Add, isPersistent(evKeyPress), "keypress",
                      {"this", expr("%0.nm"), "char", expr("_gkp_(%0, %1)")},
                      TZolJSEvent(this, &TZolFormControl::H_JSOnKeyPress));
}

void TZolFormControl::InternalSetOnKeyDown(bool Add) {
  switchFieldListener(Add, isPersistent(evKeyDown), "keydown",
                      {"this", expr("%0.nm"), "key", expr("_gkc_(%0, %1)"), "ss", expr("_pss_(%0, %1)")},
                      TZolJSEvent(this, &TZolFormControl::H_JSOnKeyDown));
}

void TZolFormControl::InternalSetOnKeyUp(bool Add) {
  switchFieldListener(Add, isPersistent(evKeyUp), "keyup",
                      {"this", expr("%0.nm"), "key", expr("_gkc_(%0, %1)"), "ss", expr("_pss_(%0, %1)")},
                      TZolJSEvent(this, &TZolFormControl::H_JSOnKeyUp));
}

void TZolFormControl::InternalSetOnEnter(bool Add) {
  switchFieldListener(Add, isPersistent(evEnter), "focus", {"this", expr("%0.nm")},
                      TZolJSEvent(this, &TZolFormControl::H_JSOnFocus));
}

void TZolFormControl::InternalSetOnExit(bool Add) {
  switchFieldListener(Add, isPersistent(evExit), "blur", {"this", expr("%0.nm")},
                      TZolJSEvent(this, &TZolFormControl::H_JSOnBlur));
}

void TZolFormControl::InternalSetOnChange(bool Add) {
  // Change and edited listeners are never kept, so clearing the handler always removes them, even
  // when the event is persistent.
  switchFieldListener(Add, false, "change",
                      {"This", expr("%0.nm"), "newValue", expr("_xl_(%1)"), "oldValue", expr("_xl_(%2)")},
                      TZolJSEvent(this, &TZolFormControl::H_JSOnChange));
}

void TZolFormControl::InternalSetOnEdited(bool Add) {
  switchFieldListener(Add, false, "edited", {"This", expr("%0.nm")},
                      TZolJSEvent(this, &TZolFormControl::H_JSOnEdited));
}

// The input-click listener is never taken off again.
void TZolFormControl::InternalSetOnInputClick(bool Add) {
  TExtComponent* main = GetJSMainControl();
  if (!main || !Add)
    return;
  const TZolJSEvent handler(this, &TZolFormControl::H_JSOnInputClick);
  if (!JSHasEvent("click", handler, main))
    JSAddElEvent("click", "inputEl", {"this", expr("%0.nm"), "el_name", "inputEl"}, handler, main);
}

// During loading the handler is only stored; LoadCompleted attaches the listener for an assigned
// handler.
void TZolFormControl::SetOnChange(const plat::TNotifyEvent& Value) {
  FOnChange = Value;
  if (!GetIsLoading())
    InternalSetOnChange(Value.Assigned());
}

void TZolFormControl::SetOnEnter(const plat::TNotifyEvent& Value) {
  FOnEnter = Value;
  if (!GetIsLoading())
    SetOnEnterJS(Value.Assigned());
}

void TZolFormControl::SetOnExit(const plat::TNotifyEvent& Value) {
  FOnExit = Value;
  if (!GetIsLoading())
    SetOnExitJS(Value.Assigned());
}

void TZolFormControl::SetOnKeyPress(const plat::TKeyPressEvent& Value) {
  FOnKeyPress = Value;
  if (!GetIsLoading())
    InternalSetOnKeyPress(Value.Assigned());
}

void TZolFormControl::SetOnKeyDown(const plat::TKeyEvent& Value) {
  FOnKeyDown = Value;
  if (!GetIsLoading())
    InternalSetOnKeyDown(Value.Assigned());
}

void TZolFormControl::SetOnKeyUp(const plat::TKeyEvent& Value) {
  FOnKeyUp = Value;
  if (!GetIsLoading())
    InternalSetOnKeyUp(Value.Assigned());
}

// Key data is read from the query into fields before the base handling, because the key handlers
// read those fields rather than their parameters. Event names are matched as case-insensitive
// substrings. An empty char gives 0, and a malformed key or shift state gives 0 through
// decimalOrZero.
bool TZolFormControl::HandleEventIntercept(TExtObject* Sender, const String& EventName) {
  TZolStrings* query = GetQueryParams();
  auto param = [query](const char* Name) { return query ? query->GetParam(Name)->AsString() : String(); };
  const String lower = plat::LowerCase(EventName);
  if (plat::ContainsStr(lower, "keypress")) {
    const String ch = param("char");
    size_t pos = 0;
    FLastChar = ch.empty() ? U'\0' : plat::NextCodePoint(ch, pos);
  }
  if (plat::ContainsStr(lower, "keydown") || plat::ContainsStr(lower, "keyup")) {
    FLastKey = decimalOrZero(param("key"));
    FLastShiftState = GetShiftState(decimalOrZero(param("ss")));
  }
  return inherited::HandleEventIntercept(Sender, EventName);
}

bool TZolFormControl::CanHandleEvent(const String& EventName) {
  // Unlike the base control, the field must also be visible. Data and load events always pass.
  return IsDataEvent(EventName) || (GetVisible() && IsEnabled());
}

void TZolFormControl::H_JSOnKeyPress(TExtObject*, const String&, TZolStrings*) {
  // A handler that changes the key changes only this local copy; FLastChar keeps the posted
  // character.
  char32_t key = FLastChar;
  if (FOnKeyPress)
    FOnKeyPress(this, key);
}

void TZolFormControl::H_JSOnKeyDown(TExtObject*, const String&, TZolStrings*) {
  // The key code is cut to 16 bits. For example, 65601 becomes 65 (65601 - 65536).
  uint16_t key = uint16_t(FLastKey);
  if (FOnKeyDown)
    FOnKeyDown(this, key, FLastShiftState);
}

void TZolFormControl::H_JSOnKeyUp(TExtObject*, const String&, TZolStrings*) {
  uint16_t key = uint16_t(FLastKey);
  if (FOnKeyUp)
    FOnKeyUp(this, key, FLastShiftState);
}

void TZolFormControl::H_JSOnFocus(TExtObject*, const String&, TZolStrings*) {
  DoOnEnter();
}

void TZolFormControl::H_JSOnBlur(TExtObject*, const String&, TZolStrings*) {
  DoOnExit();
}

void TZolFormControl::H_JSOnEdited(TExtObject*, const String&, TZolStrings*) {
  DoOnEdited();
}

void TZolFormControl::H_JSOnChange(TExtObject*, const String&, TZolStrings*) {
  DoOnChange();
}

void TZolFormControl::H_JSOnInputClick(TExtObject*, const String&, TZolStrings*) {
  if (FOnInputClick)
    FOnInputClick(this);
}

void TZolFormControl::DoOnChange() {
  if (FOnChange)
    FOnChange(this);
}

// The platform's enter and exit notifications act at design time only, which a server never is.
void TZolFormControl::DoOnEnter() {
  if (FOnEnter)
    FOnEnter(this);
}

void TZolFormControl::DoOnExit() {
  if (FOnExit)
    FOnExit(this);
}

void TZolFormControl::DoOnEdited() {
  // The state is set before the handler runs, so NotifyAjax starts the reset cycle even when no
  // handler is assigned.
  FEditedState = 1;
  if (FOnEdited)
    FOnEdited(this);
}

} // namespace zol
