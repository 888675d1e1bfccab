#pragma once
// The framework's font. In web mode every value lives in a TZolJSFont, which also remembers what
// was last sent to the browser, so that only changes are written and a removed attribute is reset
// explicitly. Outside web mode the font is the platform font it derives from.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/Font.h"

#include <cstdint>

namespace plat {
class TControl;
} // namespace plat

namespace zol {

using plat::String;

class TZolFont;

// ovFontName: the font family is always sent; ovFontHeight: the font size is always sent.
PLAT_ENUM(TZolFontOverrideDefaults, ovFontName, ovFontHeight)
using TZolFontOverrideDefaultsSet = plat::TSet<TZolFontOverrideDefaults>;

inline constexpr const char* kZolDefaultFontName = "Tahoma";
inline constexpr int32_t kZolDefaultFontHeight = -11;

// The values of a web-mode font, and (in FPrevFont) the state last sent to the browser.
class TZolJSFont : public plat::TPersistent {
  PLAT_CLASS(TZolJSFont, plat::TPersistent)
public:
  // A holder of a previous state: no owner font and no previous state of its own.
  virtual void Create();
  // The holder of AOwnerFont's values, with a previous-state holder.
  virtual void Create(TZolFont* AOwnerFont);

  // Pitch default, the default height, "Tahoma", clWindowText, character set 1, no style;
  // notifies nobody.
  void Clear();
  // The values the browser now has: copied into the previous state; both changed flags cleared.
  void ResetChanged();
  // The owner font's default height when it has one, else -11.
  int32_t GetDefaultHeight() const;

  // "color:" and the colour; with AJson the colour is quoted, with both flags the whole is braced.
  String ToColor(bool AJson, bool ACurlyBrackets) const;
  // The font as CSS declarations or as JSON members (with ACurlyBrackets, a JSON object).
  String ToStyleString(bool AColor, bool AJson, bool ACurlyBrackets) const;

  int32_t Size() const;
  void SetSize(int32_t Value);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);
  plat::TFontPitch Pitch() const { return FPitch; }
  void SetPitch(plat::TFontPitch Value);
  plat::TFontCharset Charset() const { return FCharset; }
  void SetCharset(plat::TFontCharset Value);
  plat::TFontStyles Style() const { return FStyle; }
  void SetStyle(plat::TFontStyles Value);
  plat::TColor Color() const { return FColor; }
  void SetColor(plat::TColor Value);
  const String& Name() const { return FName; }
  void SetName(const String& Value);
  int32_t Orientation() const { return FOrientation; }
  void SetOrientation(int32_t Value);
  plat::TFontQuality Quality() const { return FQuality; }
  void SetQuality(plat::TFontQuality Value);

  bool FontChanged() const { return FFontChanged; }
  void SetFontChanged(bool Value) { FFontChanged = Value; }
  bool ColorChanged() const { return FColorChanged; }
  void SetColorChanged(bool Value) { FColorChanged = Value; }
  // Null for a previous-state holder.
  TZolJSFont* PrevFont() const { return FPrevFont; }
  TZolFont* OwnerFont() const { return FOwnerFont; }

protected:
  void Destroy() override;
  void AssignTo(plat::TPersistent* Dest) override;
  // Sets the colour or the font changed flag, then tells the owner font.
  virtual void Changed(bool AColor);

private:
  TZolJSFont* FPrevFont = nullptr; // owned
  TZolFont* FOwnerFont = nullptr;
  int32_t FHeight = kZolDefaultFontHeight;
  plat::TFontPitch FPitch = plat::fpDefault;
  plat::TFontCharset FCharset = plat::DEFAULT_CHARSET;
  plat::TFontStyles FStyle;
  plat::TColor FColor = 0;
  String FName = kZolDefaultFontName;
  bool FColorChanged = false;
  bool FFontChanged = false;
  // Set by the first ResetChanged: from then on a value sent and now back at its default is reset.
  bool FSent = false;
  int32_t FOrientation = 0;
  plat::TFontQuality FQuality = plat::fqDefault;
};

class TZolFont : public plat::TFont {
  PLAT_CLASS(TZolFont, plat::TFont)
public:
  // A font without an owner control (of a form, frame or cell).
  void Create() override;
  // A font that belongs to AOwnerControl (null for a font of a form, frame or cell).
  virtual void Create(plat::TControl* AOwnerControl);

  plat::TControl* OwnerControl() const { return FVCLOwner; }
  bool WebMode() const { return FWebMode; }
  // Web mode: the value holder; null otherwise.
  TZolJSFont* JSFont() const { return FJSFont; }
  // The object every value is read from and written to: the value holder in web mode, else this
  // platform font itself.
  plat::TPersistent* GetFontObject() const { return FFontObject; }
  void SetFont(plat::TPersistent* Value) { FFontObject = Value; }

  const String& Name() const override;
  void SetName(const String& Value) override;
  int32_t Size() const override;
  void SetSize(int32_t Value) override;
  int32_t Height() const override;
  void SetHeight(int32_t Value) override;
  plat::TColor Color() const override;
  void SetColor(plat::TColor Value) override;
  plat::TFontStyles Style() const override;
  void SetStyle(plat::TFontStyles Value) override;
  plat::TFontCharset Charset() const override;
  void SetCharset(plat::TFontCharset Value) override;
  plat::TFontPitch Pitch() const override;
  void SetPitch(plat::TFontPitch Value) override;
  int32_t Orientation() const override;
  void SetOrientation(int32_t Value) override;
  plat::TFontQuality Quality() const override;
  void SetQuality(plat::TFontQuality Value) override;

  TZolFontOverrideDefaultsSet OverrideDefaults() const { return FOverrideDefaults; }
  void SetOverrideDefaults(TZolFontOverrideDefaultsSet Value);
  int32_t DefaultHeight() const { return FDefaultHeight; }
  // The height a control of its kind starts with; 0 is ignored. The font takes it as its height.
  void SetDefaultHeight(int32_t Value);

  void Assign(plat::TPersistent* Source) override;

  // Web mode: the holder's texts; empty otherwise.
  String ToStyleString(bool AColor, bool AJson, bool ACurlyBrackets) const;
  String ToColor(bool AJson, bool ACurlyBrackets) const;

  // A change not yet applied, or override flags that always send something.
  bool GetIsChanged() const;
  // Cleared by whoever applies the font.
  void SetIsChanged(bool Value) { FChanged = Value; }
  // Web mode: the browser now has the current values.
  void ResetChanged();
  // Back to the cleared state (web mode: the holder's; otherwise the platform defaults).
  void Clear();
  bool GetIsFontDefault() const;
  bool GetIsDefault() const;
  int32_t GetPixelHeight() const;

  // The holder's flags; outside web mode both answer true.
  bool GetFontChanged() const;
  void SetFontChanged(bool Value);
  bool GetColorChanged() const;
  void SetColorChanged(bool Value);

  // After every change, with the font as sender.
  plat::TNotifyEvent OnFontChanged;
  // Free for the owner.
  void* Data = nullptr;

  void Changed() override;

  // Written to a form resource only when not at the default.
  bool isHeightStored() const;
  bool isNameStored() const;

protected:
  void Destroy() override;
  void AssignTo(plat::TPersistent* Dest) override;

private:

  TZolJSFont* FJSFont = nullptr; // owned, web mode only
  plat::TPersistent* FFontObject = nullptr;
  bool FWebMode = false;
  bool FChanged = false;
  plat::TControl* FVCLOwner = nullptr;
  int32_t FDefaultHeight = 0;
  TZolFontOverrideDefaultsSet FOverrideDefaults;
};

} // namespace zol
