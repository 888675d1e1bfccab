#pragma once
// The single-line edits: a text field with case, length, password character, end-of-line key
// filter, input type and input mask; the same field in number mode (range, step, decimals) and in
// formatted number mode, where a browser-side format object shows the number's grouping and sign.
#include "components/zolGUIClasses.h"
#include "components/zolGUITypes.h"
#include "platform/vcl/Controls.h"

namespace zol {

class TZolBaseEdit;

// The browser-side input mask of an edit: the mask text and the character that stands for a
// position still to be typed, and what reading the edit's text takes out of it.
class TZolInputMask : public plat::TPersistent {
  PLAT_CLASS(TZolInputMask, plat::TPersistent)
public:
  virtual void Create() {}
  void Assign(plat::TPersistent* Source) override;

  const String& GetMask() const { return FMask; }
  void SetMask(const String& Value) { FMask = Value; }
  char32_t GetMaskChar() const { return FMaskChar; }
  void SetMaskChar(char32_t Value) { FMaskChar = Value; }
  bool GetUnmaskText() const { return FUnmaskText; }
  void SetUnmaskText(bool Value) { FUnmaskText = Value; }
  bool GetRemoveWhiteSpace() const { return FRemoveWhiteSpace; }
  void SetRemoveWhiteSpace(bool Value) { FRemoveWhiteSpace = Value; }
  bool GetRemoveMaskChar() const { return FRemoveMaskChar; }
  void SetRemoveMaskChar(bool Value) { FRemoveMaskChar = Value; }

private:
  String FMask;
  char32_t FMaskChar = U'_';
  bool FUnmaskText = false;
  bool FRemoveWhiteSpace = false;
  bool FRemoveMaskChar = true;
};

// How a formatted number edit shows its number: currency sign, its place and space, thousand
// grouping and the size of a group. Every change is sent to the browser at the end of the request.
class TZolFormattedInput : public plat::TPersistent {
  PLAT_CLASS(TZolFormattedInput, plat::TPersistent)
public:
  virtual void Create(TZolBaseEdit* AOwner) { FOwner = AOwner; }
  void Assign(plat::TPersistent* Source) override;

  bool GetShowCurrencySign() const { return FShowCurrencySign; }
  void SetShowCurrencySign(bool Value);
  TZolCurrencySignSpace GetCurrencySignSpace() const { return FCurrencySignSpace; }
  void SetCurrencySignSpace(TZolCurrencySignSpace Value);
  TZolCurrencySignPos GetCurrencySignPos() const { return FCurrencySignPos; }
  void SetCurrencySignPos(TZolCurrencySignPos Value);
  bool GetDefaultCurrencySign() const { return FDefaultCurrencySign; }
  void SetDefaultCurrencySign(bool Value);
  const String& GetCurrencySign() const { return FCurrencySign; }
  void SetCurrencySign(const String& Value);
  int32_t GetDecimalGroup() const { return FDecimalGroup; }
  void SetDecimalGroup(int32_t Value);
  bool GetShowThousandSeparator() const { return FShowThousandSeparator; }
  void SetShowThousandSeparator(bool Value);

private:
  void changed();

  bool FShowCurrencySign = false;
  TZolCurrencySignSpace FCurrencySignSpace = crsDefault;
  TZolCurrencySignPos FCurrencySignPos = cpsDefault;
  bool FDefaultCurrencySign = true;
  String FCurrencySign;
  int32_t FDecimalGroup = 3;
  bool FShowThousandSeparator = true;
  TZolBaseEdit* FOwner = nullptr; // not owned: the edit owns this object
};

// What the three kinds of edit share. Setters mark what changed; the value goes to the browser
// once, at the end of the request (AfterNotifyAjax), and a posted value is not sent back unless
// the range check changed it.
class TZolBaseEdit : public TZolFormControl {
  PLAT_CLASS(TZolBaseEdit, TZolFormControl)
public:
  void Create(plat::TComponent* AOwner) override;

  virtual bool IsNumberEdit() { return false; }
  virtual bool IsFormattedEdit() { return false; }
  virtual String VCLControlClassName() const { return "TVCLEdit"; }
  // Whether the edit can serve as a grid column's editor.
  virtual bool GridEmbeddable() { return true; }

  virtual TZolCharEOLEventType GetCharEOLEventType() { return FCharEOLEvType; }
  virtual void SetCharEOLEventType(TZolCharEOLEventType Value) { FCharEOLEvType = Value; }
  virtual char32_t GetCharEOL() { return FCharEOL; }
  virtual void SetCharEOL(char32_t Value) { FCharEOL = Value; }
  virtual char32_t GetPasswordChar() { return FPasswordChar; }
  virtual void SetPasswordChar(char32_t Value);
  virtual plat::TEditCharCase GetCharCase() { return FCharCase; }
  virtual void SetCharCase(plat::TEditCharCase Value);
  virtual int32_t GetMaxLength() { return FMaxLength; }
  virtual void SetMaxLength(int32_t Value);
  // Stores the value limited by the range; sent at the end of the request.
  virtual void SetValue(double Value);
  virtual void SetStep(double Value) { FStep = Value; }
  // Selects the field's text in the browser, once the focus has settled.
  virtual void SelectAll();

  String GetText() override;
  void SetText(const String& Value) override;
  plat::Variant GetVarValue() override;
  void SetVarValue(const plat::Variant& Value) override;
  // The end-of-line filter: the browser posts the key event only for CharEOL.
  String JSEventAuxStatement(const String& EventName, TExtObject* AJSComponent) override;

  double GetValue() const { return FValue; }
  double GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value);
  double GetMinValue() const { return FMinValue; }
  void SetMinValue(double Value);
  double GetStep() const { return FStep; }
  bool GetAllowBlank() const { return FAllowBlank; }
  void SetAllowBlank(bool Value) { FAllowBlank = Value; }
  int32_t GetBlankValue() const { return FBlankValue; }
  void SetBlankValue(int32_t Value) { FBlankValue = Value; }
  bool GetIsBlankValue() const { return FIsBlankValue; }
  bool GetShowTrigger() const { return FShowTrigger; }
  void SetShowTrigger(bool Value) { FShowTrigger = Value; }
  bool GetDecimalUseOSDefault() const { return FDecimalUseOSDefault; }
  void SetDecimalUseOSDefault(bool Value);
  int32_t GetDecimalPrecision() const { return FDecimalPrecision; }
  void SetDecimalPrecision(int32_t Value);
  // The session's separators with DecimalUseOSDefault, else the edit's own.
  char32_t GetDecimalSeparator();
  void SetDecimalSeparator(char32_t Value);
  char32_t GetThousandSeparator();
  void SetThousandSeparator(char32_t Value);
  TZolFormattedInput* GetFormattedInput() const { return FFormattedInput; }
  void SetFormattedInput(TZolFormattedInput* Value);
  bool GetUseJSCharCase() const { return FUseJSCharCase; }
  // Only switches on: the browser script's case cannot be taken back.
  void SetUseJSCharCase(bool) { FUseJSCharCase = true; }
  const String& GetDomParam() const { return FDomParam; }
  void SetDomParam(const String& Value) { FDomParam = Value; }
  TZolInputMask* GetInputMask() const { return FInputMask; }
  void SetInputMask(TZolInputMask* Value) { FInputMask->Assign(Value); }
  const String& GetInputType() const { return FInputType; }
  void SetInputType(const String& Value);
  const plat::TNotifyEvent& GetOnChangeValue() const { return FOnChangeValue; }
  // A setting of the number format changed: the format object goes again at the end of the request.
  void FormatChanged() { FFormatChanged = true; }
  // The format object of a formatted number edit, as a JavaScript object literal. Raises when the
  // decimal and thousand separators are equal.
  String GetJSFormatObject();

protected:
  void Destroy() override;
  void WebCreate() override;
  void LoadCompleted() override;
  void AfterNotifyAjax() override;
  void DoSetRemoteValue(int Index, const String& Value) override;

  virtual void JSConfigNumberEdit();
  // Writes the field style of the case: configuration while loading, calls afterwards.
  virtual void JSAdjustCase();
  // Sets the input element's type (password or text) in the browser.
  virtual void SetJSInputType(const String& Value);

  // The text in the edit's case.
  String AdjustCase(const String& Value);
  // Whether Value means a blank number field; remembers it in FIsBlankValue.
  bool CheckBlank(const String& Value);
  // Value limited by the range, when there is one.
  double CheckRanges(double Value);

  bool FChanged = false;
  bool FPasswordPrompt = false;
  plat::TEditCharCase FCharCase = plat::ecNormal;
  int32_t FMaxLength = 0;
  char32_t FPasswordChar = 0;
  char32_t FCharEOL = 0;
  double FStep = 1.0;
  double FValue = 0.0;
  double FMaxValue = 0.0;
  double FMinValue = 0.0;
  TZolCharEOLEventType FCharEOLEvType = ceKeyPress;
  bool FFormatChanged = false;
  bool FShowTrigger = false;
  bool FAllowBlank = false;
  int32_t FDecimalPrecision = 2;
  char32_t FDecimalSeparator = U'.';
  char32_t FThousandSeparator = U',';
  String FDomParam;
  TZolInputMask* FInputMask = nullptr;           // owned
  TZolFormattedInput* FFormattedInput = nullptr; // owned; formatted number mode only
  bool FDecimalUseOSDefault = false;
  bool FUseJSCharCase = false;
  bool FIsBlankValue = false;
  String FInputType;
  int32_t FBlankValue = -1;

private:
  // The number of a text, read with the session's format settings; raises the platform's
  // conversion error for a text that is no finite number.
  static double readNumber(const String& Text);
  // A changed bound: sent at once after the first render.
  void boundChanged(double Bound, bool IsMax);
};

class TZolCustomEdit : public TZolBaseEdit {
  PLAT_CLASS(TZolCustomEdit, TZolBaseEdit)

protected:
  void ConfigJSClasses() override;
};

// The desktop text edit.
class TZolEdit : public TZolCustomEdit {
  PLAT_CLASS(TZolEdit, TZolCustomEdit)
};

class TZolCustomNumberEdit : public TZolCustomEdit {
  PLAT_CLASS(TZolCustomNumberEdit, TZolCustomEdit)
};

// The number edit: a number field with range, step and decimals.
class TZolNumberEdit : public TZolCustomNumberEdit {
  PLAT_CLASS(TZolNumberEdit, TZolCustomNumberEdit)
public:
  bool IsNumberEdit() override { return true; }
};

// A number shown in the browser through a format object: grouped digits and a currency sign.
class TZolFormattedNumberEdit : public TZolCustomNumberEdit {
  PLAT_CLASS(TZolFormattedNumberEdit, TZolCustomNumberEdit)
public:
  bool IsNumberEdit() override { return true; }
  bool IsFormattedEdit() override { return true; }
};

void initializezolEdit();
void finalizezolEdit();

} // namespace zol
