// The single-line edits: text, number and formatted number mode, the input mask and the format
// object, and the value that goes to the browser once per request.
#include "controls/zolEdit.h"

#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "controls/zolControlKit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIConst.h"

#include <cmath>
#include <cstdio>

namespace zol {

namespace {

// Returns an empty text for code point 0 and the UTF-8 bytes of C otherwise. A zero mask or
// separator character therefore becomes "" and never a NUL byte. For example, U',' gives ",".
String charText(char32_t C) {
  String text;
  if (C != 0)
    plat::AppendUtf8(text, C);
  return text;
}

// Goes through unsigned char so that a format-settings byte above 0x7F maps to U+0080..U+00FF
// instead of a sign-extended value. For example, a char holding 0xA0 becomes U+00A0.
char32_t sessionChar(char C) {
  return char32_t(static_cast<unsigned char>(C));
}

// Text with every Find replaced by Replacement, code point by code point.
String replaceCodePoint(const String& Text, char32_t Find, const String& Replacement) {
  String result;
  size_t pos = 0;
  while (pos < Text.size()) {
    // start keeps the byte offset from before NextCodePoint moves pos. An unmatched code point of
    // several bytes is then copied whole, in its original bytes. An empty Text gives an empty
    // result.
    const size_t start = pos;
    const char32_t c = plat::NextCodePoint(Text, pos);
    if (c == Find)
      result += Replacement;
    else
      result.append(Text, start, pos - start);
  }
  return result;
}

} // namespace

// ---- input mask

PLAT_IMPLEMENT_PUBLISHED(TZolInputMask, plat::TPersistent) {
  using T = TZolInputMask;
  P.Property("Mask", &T::GetMask, &T::SetMask);
  // The field is char32_t but is published with 16-bit character type info. The default '_'
  // matches the field initializer and the test in LoadCompleted that leaves out the placeholder
  // for '_'.
  P.Property("MaskChar", &T::GetMaskChar, &T::SetMaskChar).Type(plat::TypeInfo<char16_t>()).Default(U'_');
  P.Property("UnmaskText", &T::GetUnmaskText, &T::SetUnmaskText).Default(false);
  P.Property("RemoveWhiteSpace", &T::GetRemoveWhiteSpace, &T::SetRemoveWhiteSpace).Default(false);
  P.Property("RemoveMaskChar", &T::GetRemoveMaskChar, &T::SetRemoveMaskChar).Default(true);
}

// Copies all five settings from another input mask and hands any other source to the base class.
// Unlike the formatted-input Assign, it notifies nothing, because the mask holds no owner.
void TZolInputMask::Assign(plat::TPersistent* Source) {
  auto* source = plat::ObjectAs<TZolInputMask>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FMask = source->FMask;
  FMaskChar = source->FMaskChar;
  FUnmaskText = source->FUnmaskText;
  FRemoveWhiteSpace = source->FRemoveWhiteSpace;
  FRemoveMaskChar = source->FRemoveMaskChar;
}

// ---- formatted input

PLAT_IMPLEMENT_PUBLISHED(TZolFormattedInput, plat::TPersistent) {
  using T = TZolFormattedInput;
  P.Property("ShowCurrencySign", &T::GetShowCurrencySign, &T::SetShowCurrencySign).Default(false);
  P.Property("ShowThousandSeparator", &T::GetShowThousandSeparator, &T::SetShowThousandSeparator)
      .Default(true);
  P.Property("CurrencySignPos", &T::GetCurrencySignPos, &T::SetCurrencySignPos).Default(cpsDefault);
  P.Property("DefaultCurrencySign", &T::GetDefaultCurrencySign, &T::SetDefaultCurrencySign).Default(true);
  P.Property("CurrencySign", &T::GetCurrencySign, &T::SetCurrencySign);
  P.Property("DecimalGroup", &T::GetDecimalGroup, &T::SetDecimalGroup).Default(3);
  P.Property("CurrencySignSpace", &T::GetCurrencySignSpace, &T::SetCurrencySignSpace).Default(crsDefault);
}

// Copies the fields directly instead of through the setters, so a whole assignment raises the
// owner's FormatChanged only once, at the end.
void TZolFormattedInput::Assign(plat::TPersistent* Source) {
  auto* source = plat::ObjectAs<TZolFormattedInput>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FShowCurrencySign = source->FShowCurrencySign;
  FCurrencySignSpace = source->FCurrencySignSpace;
  FCurrencySignPos = source->FCurrencySignPos;
  FDefaultCurrencySign = source->FDefaultCurrencySign;
  FCurrencySign = source->FCurrencySign;
  FDecimalGroup = source->FDecimalGroup;
  FShowThousandSeparator = source->FShowThousandSeparator;
  changed();
}

// Only sets the owner's flag. The format object is rebuilt and sent in AfterNotifyAjax, and only
// for a formatted edit. With no owner the change is just stored.
void TZolFormattedInput::changed() {
  if (FOwner)
    FOwner->FormatChanged();
}

// Like every setter below, this marks a change even when the value is equal. That only sends the
// same format object again.
void TZolFormattedInput::SetShowCurrencySign(bool Value) {
  FShowCurrencySign = Value;
  changed();
}

void TZolFormattedInput::SetCurrencySignSpace(TZolCurrencySignSpace Value) {
  FCurrencySignSpace = Value;
  changed();
}

void TZolFormattedInput::SetCurrencySignPos(TZolCurrencySignPos Value) {
  FCurrencySignPos = Value;
  changed();
}

void TZolFormattedInput::SetDefaultCurrencySign(bool Value) {
  FDefaultCurrencySign = Value;
  changed();
}

void TZolFormattedInput::SetCurrencySign(const String& Value) {
  FCurrencySign = Value;
  changed();
}

void TZolFormattedInput::SetDecimalGroup(int32_t Value) {
  FDecimalGroup = Value;
  changed();
}

void TZolFormattedInput::SetShowThousandSeparator(bool Value) {
  FShowThousandSeparator = Value;
  changed();
}

// ---- base edit: construction

PLAT_IMPLEMENT_CLASS(TZolBaseEdit, TZolFormControl)
PLAT_IMPLEMENT_CLASS(TZolCustomEdit, TZolBaseEdit)
PLAT_IMPLEMENT_CLASS(TZolCustomNumberEdit, TZolCustomEdit)

void TZolBaseEdit::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  SetParentColor(false);
  FBorderStyle = zbsDefault;
  FBlankValue = -1;
  // Keeps the current position and gives the default size of 121 by 22.
  SetBounds(Left(), Top(), 121, 22);
  FStep = 1.0;
  // This is the DOM path that SetJSInputType assigns ".type" on.
  FDomParam = "inputEl.dom";
  if (IsNumberEdit()) {
    FTrackChangeValue = false;
    // FValue is set to -1 first so that SetValue(0.0) is not skipped by its equality check. With
    // no range yet (both bounds 0), CheckRanges returns 0 unchanged. SetValue also clears
    // FIsBlankValue and sets FChanged.
    FValue = -1.0;
    SetValue(0.0);
    FAllowBlank = true;
  }
  // Only a formatted edit gets a format object, and it is given this edit as owner so that its
  // setters reach FormatChanged. Every edit gets an input mask.
  if (IsFormattedEdit())
    FFormattedInput = plat::NewObject<TZolFormattedInput>(this);
  FInputMask = plat::NewObject<TZolInputMask>();
  FDecimalPrecision = 2;
  // The separators are seeded from the session's format settings when the edit is created. Later
  // changes to the session show only while DecimalUseOSDefault is on.
  const plat::TFormatSettings fs = FmtSettings();
  FDecimalSeparator = sessionChar(fs.DecimalSeparator);
  FThousandSeparator = sessionChar(fs.ThousandSeparator);
}

void TZolBaseEdit::Destroy() {
  // Both owned objects are freed after the base class is destroyed. FreeAndNil leaves the pointers
  // null.
  inherited::Destroy();
  plat::FreeAndNil(FFormattedInput);
  plat::FreeAndNil(FInputMask);
}

void TZolBaseEdit::WebCreate() {
  inherited::WebCreate();
  SetIsLineEditor(true);
  FCursorEl = "inputEl";
}

void TZolCustomEdit::ConfigJSClasses() {
  // A plain number edit uses the Ext number field. The formatted edit and the text edit use the
  // text field, where a browser script formats the text.
  GetJSObjects()->SetDefaultJSClassName(IsNumberEdit() && !IsFormattedEdit() ? "Ext.form.field.Number"
                                                                             : "Ext.form.field.Text");
}

// ---- settings

void TZolBaseEdit::SetPasswordChar(char32_t Value) {
  FPasswordChar = Value;
  // The input type switches only when PasswordChar goes between zero and non-zero. For example,
  // '*' to '#' keeps "password" and sends nothing. Before the config is closed the type goes as
  // config; afterwards it is assigned to the DOM element.
  const bool prompt = Value != 0;
  if (prompt == FPasswordPrompt)
    return;
  FPasswordPrompt = prompt;
  const String type = prompt ? "password" : "text";
  if (ConfigAvailable())
    JSConfig("inputType", {type});
  else
    SetJSInputType(type);
}

void TZolBaseEdit::SetJSInputType(const String& Value) {
  JSAssign(FDomParam + ".type", {Value});
}

void TZolBaseEdit::SetInputType(const String& Value) {
  if (Value == FInputType)
    return;
  FInputType = Value;
  // While loading the type is only stored, and LoadCompleted sends it as config.
  if (!GetIsLoading())
    JSCall("setInputType", {Value});
}

void TZolBaseEdit::SetCharCase(plat::TEditCharCase Value) {
  if (Value == FCharCase)
    return;
  FCharCase = Value;
  if (!GetIsLoading())
    JSAdjustCase();
}

void TZolBaseEdit::JSAdjustCase() {
  // For ecNormal nothing is written.
  if (FCharCase == plat::ecNormal)
    return;
  const bool upper = FCharCase == plat::ecUpperCase;
  const String transform = upper ? "uppercase" : "lowercase";
  const String jsCase = upper ? "up" : "low";
  if (GetIsLoading()) {
    AddFieldStyle("text-transform", transform);
    if (FUseJSCharCase)
      JSConfig("zolCase", {jsCase});
  } else {
    // After the first render the style goes as a call on the live field, not as config.
    JSCall("setFieldStyle", {"textTransform:" + transform});
    if (FUseJSCharCase)
      JSAssign("zolCase", {jsCase});
  }
}

void TZolBaseEdit::SetMaxLength(int32_t Value) {
  if (Value == FMaxLength)
    return;
  FMaxLength = Value;
  // While loading, LoadCompleted sends maxLength together with enforceMaxLength when it is above
  // 0.
  if (!GetIsLoading())
    SetDomProperty("maxLength", plat::IntToStr(Value), "inputEl", nullptr);
}

void TZolBaseEdit::SelectAll() {
  // The selection is deferred by 1 rather than run at once.
  JSCallDefer("selectText", plat::TVarArray{}, 1);
}

String TZolBaseEdit::JSEventAuxStatement(const String& EventName, TExtObject* AJSComponent) {
  String result = inherited::JSEventAuxStatement(EventName, AJSComponent);
  // Without CharEOL, no filter is added to any event.
  if (FCharEOL == 0)
    return result;
  const char* filtered = FCharEOLEvType == ceKeyDown ? "keydown" : "keypress";
  // Only the event chosen by CharEOLEventType gets the guard, so its handler returns unless the
  // key matches. For example, CharEOL 13 with ceKeyPress appends
  // "if(P1.getCharCode()!=0x000D)return;" to the keypress handler.
  if (plat::SameText(EventName, filtered)) {
    char code[16];
    // %04X pads to at least four hex digits. A code point above 0xFFFF takes five or six, which
    // the 16-byte buffer holds.
    std::snprintf(code, sizeof code, "%04X", unsigned(FCharEOL));
    result += String("if(P1.getCharCode()!=0x") + code + ")return;";
  }
  return result;
}

void TZolBaseEdit::SetDecimalUseOSDefault(bool Value) {
  if (Value == FDecimalUseOSDefault)
    return;
  FDecimalUseOSDefault = Value;
  FormatChanged();
}

void TZolBaseEdit::SetDecimalPrecision(int32_t Value) {
  if (Value == FDecimalPrecision)
    return;
  FDecimalPrecision = Value;
  FormatChanged();
}

char32_t TZolBaseEdit::GetDecimalSeparator() {
  // With DecimalUseOSDefault the session settings are read on each call, and the stored
  // FDecimalSeparator is ignored but kept.
  return FDecimalUseOSDefault ? sessionChar(FmtSettings().DecimalSeparator) : FDecimalSeparator;
}

void TZolBaseEdit::SetDecimalSeparator(char32_t Value) {
  if (Value == FDecimalSeparator)
    return;
  FDecimalSeparator = Value;
  FormatChanged();
}

char32_t TZolBaseEdit::GetThousandSeparator() {
  return FDecimalUseOSDefault ? sessionChar(FmtSettings().ThousandSeparator) : FThousandSeparator;
}

void TZolBaseEdit::SetThousandSeparator(char32_t Value) {
  if (Value == FThousandSeparator)
    return;
  FThousandSeparator = Value;
  FormatChanged();
}

void TZolBaseEdit::SetFormattedInput(TZolFormattedInput* Value) {
  // The argument's settings are copied into the owned object. In an edit without a format object
  // (a text or plain number edit), the call does nothing.
  if (FFormattedInput)
    FFormattedInput->Assign(Value);
}

// ---- text and value

String TZolBaseEdit::AdjustCase(const String& Value) {
  switch (FCharCase) {
  case plat::ecUpperCase:
    return plat::AnsiUpperCase(Value);
  case plat::ecLowerCase:
    return plat::AnsiLowerCase(Value);
  default:
    return Value;
  }
}

String TZolBaseEdit::GetText() {
  // A number edit's text is derived from FValue with the session's settings, and a blank value
  // gives "".
  if (IsNumberEdit())
    return FIsBlankValue ? String() : plat::FloatToStr(FValue, FmtSettings());
  String text = inherited::GetText();
  // Mask processing runs only at run time, when the mask text is non-empty.
  if (!FInputMask || FInputMask->GetMask().empty() || IsDesigning())
    return text;
  const char32_t maskChar = FInputMask->GetMaskChar();
  if (FInputMask->GetUnmaskText())
    text = RemoveMask(text, FInputMask->GetMask(), maskChar, TCharSet{'9', 'a', '*'});
  if (FInputMask->GetRemoveMaskChar())
    text = replaceCodePoint(text, maskChar, " ");
  if (FInputMask->GetRemoveWhiteSpace())
    std::erase(text, ' ');
  return text;
}

double TZolBaseEdit::readNumber(const String& Text) {
  double value = 0;
  // The platform reader takes "NAN" and "INF"; neither is a number a field can hold, and a NaN
  // would pass every range check.
  if (!plat::TryStrToFloat(Text, value, FmtSettings()) || !std::isfinite(value))
    throw plat::EConvertError("'" + Text + "' is not a valid floating point value");
  return value;
}

bool TZolBaseEdit::CheckBlank(const String& Value) {
  // This is always false when AllowBlank is off, so an empty text then goes on to readNumber and
  // raises. "null" is matched without regard to case. FIsBlankValue is overwritten on every call.
  FIsBlankValue = FAllowBlank && (Value.empty() || plat::SameText(Value, "null"));
  return FIsBlankValue;
}

double TZolBaseEdit::CheckRanges(double Value) {
  // A range of 0 to 0 means no range. Min is applied last, so it wins when Min > Max. For example,
  // with Min 0 and Max 100, 150 becomes 100 and -5 becomes 0.
  if (FMaxValue == 0 && FMinValue == 0)
    return Value;
  if (Value > FMaxValue)
    Value = FMaxValue;
  if (Value < FMinValue)
    Value = FMinValue;
  return Value;
}

void TZolBaseEdit::SetText(const String& Value) {
  if (!IsNumberEdit()) {
    // A text edit stores the text in its case and marks a change only when the text differs, so
    // setting the same text sends nothing.
    const String text = AdjustCase(Value);
    if (text != inherited::GetText()) {
      inherited::SetText(text);
      FChanged = true;
    }
    return;
  }
  // A number edit trims the text first. For example, " 12.5 " gives 12.5 with a '.' separator. A
  // non-number raises EConvertError from readNumber, and FValue is left unchanged.
  const String text = plat::Trim(Value);
  if (!CheckBlank(text)) {
    SetValue(readNumber(text));
    return;
  }
  // A blank that the browser's edited event brought is what the browser already shows.
  if (EditedState() != 1)
    FChanged = true;
  // OnChangeValue fires only when the stored number actually moves to BlankValue.
  if (FValue != FBlankValue) {
    FValue = FBlankValue;
    DoOnChangeValue();
  }
}

void TZolBaseEdit::SetValue(double Value) {
  // The test runs before the range limit. With Max 100, SetValue(150) stores 100, and a second
  // SetValue(150) passes the test again and fires OnChangeValue again.
  if (Value == FValue)
    return;
  FValue = CheckRanges(Value);
  FIsBlankValue = false;
  DoOnChangeValue();
  FChanged = true;
}

plat::Variant TZolBaseEdit::GetVarValue() {
  return IsNumberEdit() ? plat::Variant(FValue) : inherited::GetVarValue();
}

void TZolBaseEdit::SetVarValue(const plat::Variant& Value) {
  if (!IsNumberEdit()) {
    inherited::SetVarValue(Value);
    return;
  }
  // Null takes the blank path of SetText. With AllowBlank off, that raises on the empty text.
  if (plat::VarIsNull(Value))
    SetText(String());
  else
    SetValue(Value.AsDouble());
}

void TZolBaseEdit::DoSetRemoteValue(int Index, const String& Value) {
  inherited::DoSetRemoteValue(Index, Value);
  // The posted text is stored in the edit's case for every kind of edit.
  InternalSetText(AdjustCase(Value));
  if (!IsNumberEdit())
    return;
  // The browser posts "." whatever the session's separator.
  String text = plat::StringReplace(Value, ".", charText(sessionChar(FmtSettings().DecimalSeparator)),
                                    {plat::TReplaceFlag::rfReplaceAll});
  // For example, with a session separator ',', the posted "1234.5" becomes "1234,5" and reads as
  // 1234.5.
  if (CheckBlank(text)) {
    FValue = FBlankValue;
  } else {
    // A lone minus sign, typed before any digit, reads as zero instead of raising.
    if (text == "-")
      text = "-0";
    const double posted = readNumber(text);
    const double limited = CheckRanges(posted);
    // The browser shows the posted number: only a corrected one goes back.
    if (limited != posted)
      FChanged = true;
    FValue = limited;
  }
  // OnChangeValue fires on every posted value, even when the number is unchanged.
  DoOnChangeValue();
}

// ---- range

void TZolBaseEdit::SetMaxValue(double Value) {
  if (Value == FMaxValue)
    return;
  FMaxValue = Value;
  // While loading only the field changes, and JSConfigNumberEdit sends the range.
  if (!GetIsLoading())
    boundChanged(Value, true);
}

void TZolBaseEdit::SetMinValue(double Value) {
  if (Value == FMinValue)
    return;
  FMinValue = Value;
  if (!GetIsLoading())
    boundChanged(Value, false);
}

void TZolBaseEdit::boundChanged(double Bound, bool IsMax) {
  // A plain number field is given the bound through the Ext setter.
  if (!IsFormattedEdit()) {
    JSCall(IsMax ? "setMaxValue" : "setMinValue", {Bound});
    return;
  }
  // A formatted edit pulls its own value to the bound and sends it as the original value. For
  // example, FValue 150 with a new Max 100 becomes 100. OnChangeValue is not fired.
  if (IsMax ? FValue > Bound : FValue < Bound) {
    FValue = Bound;
    SetOriginalValue(plat::Variant(FValue));
  }
  JSAssign(IsMax ? "maxValue" : "minValue", {Bound});
}

// ---- number format

String TZolBaseEdit::GetJSFormatObject() {
  const plat::TFormatSettings fs = FmtSettings();
  TZolFormattedInput* format = FFormattedInput;
  String sign = format ? plat::Trim(format->GetCurrencySign()) : String();
  // A custom sign is used only when DefaultCurrencySign is off and the trimmed sign is non-empty.
  // Otherwise the session's CurrencyString is used.
  if (!format || format->GetDefaultCurrencySign() || sign.empty())
    sign = fs.CurrencyString;
  const TZolCurrencySignPos pos = format ? format->GetCurrencySignPos() : cpsDefault;
  const bool suffix =
      pos == cpsDefault ? (fs.CurrencyFormat == 1 || fs.CurrencyFormat == 3) : pos == cpsRight;
  const TZolCurrencySignSpace space = format ? format->GetCurrencySignSpace() : crsDefault;
  const bool spaced =
      space == crsDefault ? (fs.CurrencyFormat == 2 || fs.CurrencyFormat == 3) : space == crsAvailable;
  if (spaced)
    sign = suffix ? " " + sign : sign + " ";
  const char32_t dec = GetDecimalSeparator();
  const char32_t sep = GetThousandSeparator();
  // This is checked before any text is built. It also runs from AfterNotifyAjax, so a separator
  // setter can raise at the end of the request.
  if (dec == sep)
    throw EZolGUIException("DecimalSeparator should be different than ThousandSeparator");
  String result = "{aDec:" + StrToJS(charText(dec));
  // With no format object, the thousand separator is always included.
  result += ",aSep:" + StrToJS(!format || format->GetShowThousandSeparator() ? charText(sep) : String());
  result += ",mDec:" + plat::IntToStr(FDecimalPrecision);
  // dGroup and aSign are sent only when they differ from their defaults. pSign is set only when
  // the sign is placed after the number.
  if (format && format->GetDecimalGroup() != 3)
    result += ",dGroup:" + plat::IntToStr(format->GetDecimalGroup());
  if (format && format->GetShowCurrencySign()) {
    result += ",aSign:" + StrToJS(sign);
    if (suffix)
      result += ",pSign:\"s\"";
  }
  return result + "}";
}

void TZolBaseEdit::JSConfigNumberEdit() {
  // A formatted edit sends only its format object. A plain number edit sends Ext settings, with
  // exponents and arrow-key stepping turned off.
  if (IsFormattedEdit()) {
    if (FFormattedInput)
      JSConfig("zolFmtObj", GetJSFormatObject());
  } else {
    JSConfig("allowExponential", {false});
    JSConfig("decimalPrecision", {FDecimalPrecision});
    JSConfig("decimalSeparator", {charText(GetDecimalSeparator())});
    JSConfig("hideTrigger", {!FShowTrigger});
    JSConfig("keyNavEnabled", {false});
    JSConfig("step", {FStep});
  }
  // A blank value sends no original value.
  if (!FIsBlankValue)
    SetOriginalValue(plat::Variant(FValue));
  // The range is sent under the same rule CheckRanges keeps: not when both bounds are 0.
  if (FMaxValue != 0 || FMinValue != 0) {
    JSConfig("maxValue", {FMaxValue});
    JSConfig("minValue", {FMinValue});
  }
}

// ---- render

void TZolBaseEdit::LoadCompleted() {
  // Everything set before this point goes out as config here, so FChanged is cleared and the value
  // is not sent again in AfterNotifyAjax.
  FChanged = false;
  JSAdjustCase();
  if (!FInputType.empty())
    JSConfig("inputType", {FInputType});
  if (FMaxLength > 0) {
    JSConfig("maxLength", {FMaxLength});
    JSConfig("enforceMaxLength", {true});
  }
  const bool masked = FInputMask && !FInputMask->GetMask().empty();
  if (masked) {
    String mask = "{mask:" + StrToJS(FInputMask->GetMask());
    // The placeholder is sent only when it is not '_'.
    if (FInputMask->GetMaskChar() != U'_')
      mask += ",placeholder:" + StrToJS(charText(FInputMask->GetMaskChar()));
    JSConfig("zolInpMaskObj", mask + "}");
  }
  if (IsNumberEdit()) {
    JSConfigNumberEdit();
  } else if (const String text = GetText(); !text.empty()) {
    if (masked)
      SetOriginalValue(plat::Variant(text));
    else
      JSConfig("value", {text});
  }
  // The format object was just sent inside the config, so a format change made while loading is
  // not sent a second time.
  FFormatChanged = false;
  inherited::LoadCompleted();
}

void TZolBaseEdit::AfterNotifyAjax() {
  inherited::AfterNotifyAjax();
  // Both flags are cleared before use. The format call comes before the value, so the browser's
  // number format is updated first.
  if (FFormatChanged) {
    FFormatChanged = false;
    if (IsFormattedEdit())
      JSCall("updateNumericFormat", GetJSFormatObject());
  }
  if (FChanged) {
    FChanged = false;
    // A blank number edit sends "" instead of BlankValue, so the browser shows an empty field.
    if (!IsNumberEdit())
      SetOriginalValue(plat::Variant(GetText()));
    else if (FIsBlankValue)
      SetOriginalValue(plat::Variant(String()));
    else
      SetOriginalValue(plat::Variant(FValue));
  }
}

// ---- published

namespace {

// What every edit publishes; a number edit's text follows its value and is not stored.
template <class T> void publishEdit(plat::TPublisher<T>& P) {
  // Character properties are published with 16-bit type info. Each Default matches the field's
  // initializer or what Create sets, such as ParentColor false.
  P.Property("PasswordChar", &T::GetPasswordChar, &T::SetPasswordChar)
      .Type(plat::TypeInfo<char16_t>())
      .Default(0);
  P.Property("CharCase", &T::GetCharCase, &T::SetCharCase).Default(plat::ecNormal);
  P.Property("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Default(0);
  P.Property("CharEOL", &T::GetCharEOL, &T::SetCharEOL).Type(plat::TypeInfo<char16_t>()).Default(0);
  P.Property("CharEOLEventType", &T::GetCharEOLEventType, &T::SetCharEOLEventType).Default(ceKeyPress);
  P.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(zbsDefault);
  P.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(plat::taLeftJustify);
  // ParentColor, Color, Anchors, Align and Font go through lambdas that call the edit's own
  // accessors.
  P.Property("ParentColor", &T::GetParentColor, [](T& E, bool V) { E.SetParentColor(V); }).Default(false);
  P.Property(
       "Color", [](T& E) { return E.GetColor(); }, [](T& E, plat::TColor V) { E.SetColor(V); })
      .Type(plat::TColorTypeInfo())
      .Default(plat::clWindow);
  P.Property("InputMask", &T::GetInputMask, &T::SetInputMask);
  P.Property("InputType", &T::GetInputType, &T::SetInputType);
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  // Anchors are stored as IsAnchorsStored decides. Font is stored only when the edit does not take
  // its parent's font.
  P.Property(
       "Anchors", [](T& E) { return E.Anchors(); }, [](T& E, plat::TAnchors V) { E.SetAnchors(V); })
      .Stored([](T& E) { return E.IsAnchorsStored(); });
  P.Property(
       "Align", [](T& E) { return E.Align(); }, [](T& E, plat::TAlign V) { E.SetAlign(V); })
      .Default(plat::alNone);
  P.Property(
       "Font", [](T& E) { return E.GetFont(); }, [](T& E, plat::TFont* V) { E.SetFont(V); })
      .Stored([](T& E) { return !E.ParentFont(); });
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  publishMouseEvents(P);
  P.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  P.Property("OnChangeValue", &T::GetOnChangeValue, &T::SetOnChangeValue);
  P.Property("OnEnter", &T::GetOnEnter, &T::SetOnEnter);
  P.Property("OnExit", &T::GetOnExit, &T::SetOnExit);
  P.Property("OnKeyDown", &T::GetOnKeyDown, &T::SetOnKeyDown);
  P.Property("OnKeyUp", &T::GetOnKeyUp, &T::SetOnKeyUp);
  P.Property("OnKeyPress", &T::GetOnKeyPress, &T::SetOnKeyPress);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
  P.Property("OnResize", &T::GetOnResize, &T::SetOnResize);
  P.Property("OnEndDrag", &T::GetOnEndDrag, &T::SetOnEndDrag);
}

// Number edits publish no Text, since their text follows Value. IsBlankValue has only a getter,
// and the separators have no default because Create seeds them from the session.
template <class T> void publishNumberEdit(plat::TPublisher<T>& P) {
  publishEdit(P);
  P.Property("Value", &T::GetValue, &T::SetValue);
  P.Property("MaxValue", &T::GetMaxValue, &T::SetMaxValue);
  P.Property("MinValue", &T::GetMinValue, &T::SetMinValue);
  P.Property("Step", &T::GetStep, &T::SetStep);
  P.Property("AllowBlank", &T::GetAllowBlank, &T::SetAllowBlank).Default(true);
  P.Property("BlankValue", &T::GetBlankValue, &T::SetBlankValue).Default(-1);
  P.Property("ShowTrigger", &T::GetShowTrigger, &T::SetShowTrigger).Default(false);
  P.Property("DecimalUseOSDefault", &T::GetDecimalUseOSDefault, &T::SetDecimalUseOSDefault).Default(false);
  P.Property("DecimalPrecision", &T::GetDecimalPrecision, &T::SetDecimalPrecision).Default(2);
  P.Property("DecimalSeparator", &T::GetDecimalSeparator, &T::SetDecimalSeparator)
      .Type(plat::TypeInfo<char16_t>());
  P.Property("ThousandSeparator", &T::GetThousandSeparator, &T::SetThousandSeparator)
      .Type(plat::TypeInfo<char16_t>());
  P.Property("UseJSCharCase", &T::GetUseJSCharCase, &T::SetUseJSCharCase).Default(false);
  P.Property("DomParam", &T::GetDomParam, &T::SetDomParam);
  P.Property("IsBlankValue", &T::GetIsBlankValue);
}

} // namespace

PLAT_IMPLEMENT_PUBLISHED(TZolEdit, TZolCustomEdit) {
  publishEdit(P);
  // Only the text edit publishes Text.
  P.Property("Text", &TZolEdit::GetText, &TZolEdit::SetText);
}

PLAT_IMPLEMENT_PUBLISHED(TZolNumberEdit, TZolCustomNumberEdit) {
  publishNumberEdit(P);
}

PLAT_IMPLEMENT_PUBLISHED(TZolFormattedNumberEdit, TZolCustomNumberEdit) {
  publishNumberEdit(P);
  // FormattedInput is published only here, for the one kind of edit that creates the object.
  P.Property("FormattedInput", &TZolFormattedNumberEdit::GetFormattedInput,
             &TZolFormattedNumberEdit::SetFormattedInput);
}

void initializezolEdit() {
  // Registers each class only when its name is not yet registered. A second call therefore
  // registers nothing again.
  for (plat::TClass c :
       {TZolEdit::StaticClass(), TZolNumberEdit::StaticClass(), TZolFormattedNumberEdit::StaticClass()})
    if (!plat::GetClass(c->Name))
      plat::RegisterClass(c);
  // Both plug-ins stand on jQuery, which the server module puts on every page.
  ZolAddJSLibrary("jQuery/MaskedInput/jquery.inputmask.min.js", false, {zpoFolderZol, zpoPlatformDesktop});
  // Both scripts are added without the flag that the text edit's libraries would take as false.
  // They are listed for the zol folder and the desktop platform.
  ZolAddJSLibrary("jQuery/autoNumeric/autoNumeric-1.9.35.js", false, {zpoFolderZol, zpoPlatformDesktop});
}

// Has nothing to undo, because initialization only registers classes and libraries.
void finalizezolEdit() {}

} // namespace zol
