/*
 * Keeps a control's font either in the platform font itself or, in web mode, in a TZolJSFont
 * holder, and turns the holder's values into CSS or JSON style text for the browser. TZolFont
 * picks the holder once at creation, and each of its getters and setters goes to that one. Every
 * holder setter that changes a value marks a font or colour change and tells the owning font,
 * which raises OnFontChanged. Once the text is sent, ResetChanged copies the current values into a
 * previous-state holder, so the next style text can reset values that went back to their defaults.
 */
#include "components/zolGUIFont.h"

#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIRTTI.h"
#include "platform/http/WireText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Colors.h"

namespace zol {

// ---- TZolJSFont ----

PLAT_IMPLEMENT_CLASS(TZolJSFont, plat::TPersistent)

void TZolJSFont::Create() {
  // With no owner font set, Clear takes kZolDefaultFontHeight as the height.
  FColorChanged = false;
  FFontChanged = false;
  Clear();
}

// The owner is set before the plain Create, so Clear already reads the owner's default height. The
// previous-state holder is made with no owner.
void TZolJSFont::Create(TZolFont* AOwnerFont) {
  FOwnerFont = AOwnerFont;
  FPrevFont = plat::NewObject<TZolJSFont>();
  Create();
}

void TZolJSFont::Destroy() {
  plat::FreeAndNil(FPrevFont);
  inherited::Destroy();
}

void TZolJSFont::Clear() {
  FPitch = plat::fpDefault;
  FHeight = GetDefaultHeight();
  FName = kZolDefaultFontName;
  FColor = plat::clWindowText;
  FCharset = plat::DEFAULT_CHARSET;
  FStyle = plat::TFontStyles();
}

// A nonzero default height on the owning font wins over the fixed default.
int32_t TZolJSFont::GetDefaultHeight() const {
  if (FOwnerFont && FOwnerFont->DefaultHeight() != 0)
    return FOwnerFont->DefaultHeight();
  return kZolDefaultFontHeight;
}

// AssignTo copies the current values into FPrevFont; after that, FSent lets ToStyleString write
// empty values for things that went back to their defaults.
void TZolJSFont::ResetChanged() {
  FFontChanged = false;
  FColorChanged = false;
  if (FPrevFont)
    AssignTo(FPrevFont);
  FSent = true;
}

// A negative height is a pixel height. If kScreenPixelsPerInch is 96, height -16 gives
// -MulDiv(-16, 72, 96) = 12 points.
int32_t TZolJSFont::Size() const {
  return -plat::MulDiv(FHeight, 72, plat::kScreenPixelsPerInch);
}

// The inverse: size 12 at 96 per inch gives height -16. It goes through SetHeight, so a change is
// flagged.
void TZolJSFont::SetSize(int32_t Value) {
  SetHeight(-plat::MulDiv(Value, plat::kScreenPixelsPerInch, 72));
}

// Writes Value only when it differs and reports whether it did, so setting an equal value raises
// no change.
template <class V> static bool assignChanged(V& Field, const V& Value) {
  if (Field == Value)
    return false;
  Field = Value;
  return true;
}

void TZolJSFont::SetHeight(int32_t Value) {
  if (assignChanged(FHeight, Value))
    Changed(false);
}

void TZolJSFont::SetPitch(plat::TFontPitch Value) {
  if (assignChanged(FPitch, Value))
    Changed(false);
}

void TZolJSFont::SetCharset(plat::TFontCharset Value) {
  if (assignChanged(FCharset, Value))
    Changed(false);
}

void TZolJSFont::SetStyle(plat::TFontStyles Value) {
  if (assignChanged(FStyle, Value))
    Changed(false);
}

void TZolJSFont::SetColor(plat::TColor Value) {
  if (assignChanged(FColor, Value))
    Changed(true);
}

void TZolJSFont::SetName(const String& Value) {
  if (assignChanged(FName, Value))
    Changed(false);
}

void TZolJSFont::SetOrientation(int32_t Value) {
  if (assignChanged(FOrientation, Value))
    Changed(false);
}

void TZolJSFont::SetQuality(plat::TFontQuality Value) {
  if (assignChanged(FQuality, Value))
    Changed(false);
}

// Colour changes are tracked apart from all other values; the owner font is told in both cases.
void TZolJSFont::Changed(bool AColor) {
  if (AColor)
    FColorChanged = true;
  else
    FFontChanged = true;
  if (FOwnerFont)
    FOwnerFont->Changed();
}

void TZolJSFont::AssignTo(plat::TPersistent* Dest) {
  auto* dest = plat::ObjectAs<TZolJSFont>(Dest);
  if (!dest) {
    inherited::AssignTo(Dest);
    return;
  }
  // SetSize comes before SetHeight, so the exact height written last replaces any rounding from
  // the size conversion. Orientation and quality are not copied.
  dest->SetSize(Size());
  dest->SetCharset(FCharset);
  dest->SetColor(FColor);
  dest->SetHeight(FHeight);
  dest->SetPitch(FPitch);
  dest->SetStyle(FStyle);
  dest->SetName(FName);
}

namespace {

// The pairs of a font text: CSS declarations or JSON members with each name and value quoted.
class TStylePairs {
public:
  explicit TStylePairs(bool AJson) : FJson(AJson) {}

  // JSON pairs become "name":"value", with both parts escaped; CSS pairs become name:value;. Each
  // pair ends with a separator.
  void Add(const char* Name, const String& Value) {
    if (FJson)
      FText += '"' + plat::jsEscape(Name, '"') + "\":\"" + plat::jsEscape(Value, '"') + "\",";
    else
      FText += String(Name) + ':' + Value + ';';
  }

  // Drops the last separator. Braces are added only for JSON, and only when asked.
  String Finish(bool ACurlyBrackets) {
    if (!FText.empty())
      FText.pop_back();
    if (FJson && ACurlyBrackets)
      return '{' + FText + '}';
    return FText;
  }

private:
  bool FJson;
  String FText;
};

// Font-size text of a height: positive (cell) heights are pixels at 1.2 lines; 0 writes nothing.
String fontSizeOf(int32_t AHeight) {
  // A positive height 24 gives -Round(24 / 1.2) = -20, then "20px"; a height of -13 gives "13px";
  // 0 gives empty text.
  int64_t h = AHeight;
  if (h > 0)
    h = -plat::Round(double(h) / 1.2);
  return h != 0 ? std::to_string(-h) + "px" : String();
}

bool isDecorated(plat::TFontStyles AStyle) {
  return AStyle.Contains(plat::fsUnderline) || AStyle.Contains(plat::fsStrikeOut);
}

} // namespace

String TZolJSFont::ToStyleString(bool AColor, bool AJson, bool ACurlyBrackets) const {
  TStylePairs pairs(AJson);
  const TZolJSFont* prev = FPrevFont;
  // Before anything was sent the previous state is the cleared one and resets nothing but the
  // style flags; afterwards a value that went back to its default is reset explicitly as well.
  const bool sent = prev && FSent;
  const TZolFontOverrideDefaultsSet overrides =
      FOwnerFont ? FOwnerFont->OverrideDefaults() : TZolFontOverrideDefaultsSet();
  const int32_t defaultHeight = GetDefaultHeight();

  if (FStyle.Contains(plat::fsItalic))
    pairs.Add("font-style", "italic");
  else if (prev && prev->FStyle.Contains(plat::fsItalic))
    pairs.Add("font-style", "");

  if (FStyle.Contains(plat::fsBold))
    pairs.Add("font-weight", "bold");
  else if (prev && prev->FStyle.Contains(plat::fsBold))
    pairs.Add("font-weight", "");

  String size;
  // A height equal to the default is written only when ovFontHeight is in the owner's overrides.
  // Otherwise the size is reset to empty, but only after a send and only if the previous height
  // produced a size.
  if (FHeight != defaultHeight || overrides.Contains(ovFontHeight))
    size = fontSizeOf(FHeight);
  if (!size.empty())
    pairs.Add("font-size", size);
  else if (sent && prev->FHeight != defaultHeight && !fontSizeOf(prev->FHeight).empty())
    pairs.Add("font-size", "");

  // The same rule as the height, with ovFontName and the default font name.
  if (FName != kZolDefaultFontName || overrides.Contains(ovFontName))
    pairs.Add("font-family", FName);
  else if (sent && prev->FName != kZolDefaultFontName)
    pairs.Add("font-family", "");

  // Strike-through goes first and the trailing space is trimmed, so both flags give "line-through
  // underline".
  if (isDecorated(FStyle)) {
    String decoration;
    if (FStyle.Contains(plat::fsStrikeOut))
      decoration += "line-through ";
    if (FStyle.Contains(plat::fsUnderline))
      decoration += "underline ";
    pairs.Add("text-decoration", plat::Trim(decoration));
  } else if (sent && isDecorated(prev->FStyle)) {
    pairs.Add("text-decoration", "");
  }

  // Colour is written whenever it is asked for, even at its default, and it has no reset case.
  if (AColor)
    pairs.Add("color", zolColor2Web(FColor));
  return pairs.Finish(ACurlyBrackets);
}

String TZolJSFont::ToColor(bool AJson, bool ACurlyBrackets) const {
  const String color = zolColor2Web(FColor);
  // JSON quotes and escapes the colour text; CSS writes it bare, and braces come only with JSON.
  String r = "color:" + (AJson ? '"' + plat::jsEscape(color, '"') + '"' : color);
  if (AJson && ACurlyBrackets)
    r = '{' + r + '}';
  return r;
}

// ---- TZolFont ----

PLAT_IMPLEMENT_PUBLISHED(TZolFont, plat::TFont) {
  P.Property("Charset", &TZolFont::Charset, &TZolFont::SetCharset)
      .Type(plat::TFontCharsetTypeInfo())
      .Default(plat::DEFAULT_CHARSET);
  P.Property("Color", &TZolFont::Color, &TZolFont::SetColor)
      .Type(plat::TColorTypeInfo())
      .Default(plat::clWindowText);
  // Height and Name are stored only when they differ from their defaults; Size is never stored,
  // because Height carries the same value.
  P.Property("Height", &TZolFont::Height, &TZolFont::SetHeight).NoDefault().Stored(&TZolFont::isHeightStored);
  P.Property("Name", &TZolFont::Name, &TZolFont::SetName).Stored(&TZolFont::isNameStored);
  P.Property("Orientation", &TZolFont::Orientation, &TZolFont::SetOrientation).Default(0);
  P.Property("Pitch", &TZolFont::Pitch, &TZolFont::SetPitch).Default(plat::fpDefault);
  P.Property("Size", &TZolFont::Size, &TZolFont::SetSize).Stored(false);
  P.Property("Style", &TZolFont::Style, &TZolFont::SetStyle).Default(plat::TFontStyles());
  P.Property("Quality", &TZolFont::Quality, &TZolFont::SetQuality).Default(plat::fqDefault);
  P.Property("OverrideDefaults", &TZolFont::OverrideDefaults, &TZolFont::SetOverrideDefaults)
      .Default(TZolFontOverrideDefaultsSet());
}

void TZolFont::Create() {
  // FJSFont is still null during inherited::Create, so any value set there goes to the platform
  // font. After that, FFontObject points at whichever object holds the values.
  FWebMode = ZolWebMode();
  inherited::Create();
  if (FWebMode) {
    // The holder gets this font as its owner, so holder changes reach Changed and OnFontChanged.
    FJSFont = plat::NewObject<TZolJSFont>(this);
    FFontObject = FJSFont;
  } else {
    FFontObject = this;
  }
}

// Records the owning control first, then runs the plain Create.
void TZolFont::Create(plat::TControl* AOwnerControl) {
  FVCLOwner = AOwnerControl;
  Create();
}

void TZolFont::Destroy() {
  // FFontObject pointed either at the freed holder or at this font, so it is cleared too.
  plat::FreeAndNil(FJSFont);
  FFontObject = nullptr;
  inherited::Destroy();
}

// In web mode every value is the holder's; otherwise the platform font's own.
#define ZOL_FONT_ACCESS(Type, Getter, Setter)                                                                \
  Type TZolFont::Getter() const { return FJSFont ? FJSFont->Getter() : inherited::Getter(); }                \
  void TZolFont::Setter(Type Value) {                                                                        \
    if (FJSFont)                                                                                             \
      FJSFont->Setter(Value);                                                                                \
    else                                                                                                     \
      inherited::Setter(Value);                                                                              \
  }

ZOL_FONT_ACCESS(int32_t, Size, SetSize)
ZOL_FONT_ACCESS(int32_t, Height, SetHeight)
ZOL_FONT_ACCESS(plat::TColor, Color, SetColor)
ZOL_FONT_ACCESS(plat::TFontStyles, Style, SetStyle)
ZOL_FONT_ACCESS(plat::TFontCharset, Charset, SetCharset)
ZOL_FONT_ACCESS(plat::TFontPitch, Pitch, SetPitch)
ZOL_FONT_ACCESS(int32_t, Orientation, SetOrientation)
ZOL_FONT_ACCESS(plat::TFontQuality, Quality, SetQuality)
#undef ZOL_FONT_ACCESS

const String& TZolFont::Name() const {
  return FJSFont ? FJSFont->Name() : inherited::Name();
}

void TZolFont::SetName(const String& Value) {
  if (FJSFont)
    FJSFont->SetName(Value);
  else
    inherited::SetName(Value);
}

// An equal set changes nothing; a new set raises Changed, and any non-empty set also makes
// GetIsChanged true.
void TZolFont::SetOverrideDefaults(TZolFontOverrideDefaultsSet Value) {
  if (FOverrideDefaults == Value)
    return;
  FOverrideDefaults = Value;
  Changed();
}

// Zero is ignored and keeps the earlier default. A nonzero default also becomes the current
// height, through SetHeight.
void TZolFont::SetDefaultHeight(int32_t Value) {
  if (Value == 0)
    return;
  FDefaultHeight = Value;
  SetHeight(Value);
}

// FChanged feeds GetIsChanged; ResetChanged resets only the holder's own flags.
void TZolFont::Changed() {
  inherited::Changed();
  FChanged = true;
  if (OnFontChanged.Assigned())
    OnFontChanged(this);
}

// Works for any pair of objects with these accessors. Size goes before Height, so the exact height
// is written last.
template <class D, class S> static void copyFontValues(D* Dest, const S* Source) {
  Dest->SetSize(Source->Size());
  Dest->SetCharset(Source->Charset());
  Dest->SetColor(Source->Color());
  Dest->SetHeight(Source->Height());
  Dest->SetPitch(Source->Pitch());
  Dest->SetStyle(Source->Style());
  Dest->SetName(Source->Name());
}

// From another TZolFont, the overrides and default height go first; the height that
// SetDefaultHeight sets is then overwritten by the copied one. A plain platform font gives only
// these seven values.
void TZolFont::Assign(plat::TPersistent* Source) {
  if (Source == this)
    return;
  if (auto* source = plat::ObjectAs<TZolFont>(Source)) {
    SetOverrideDefaults(source->OverrideDefaults());
    SetDefaultHeight(source->DefaultHeight());
    copyFontValues(this, source);
    return;
  }
  if (auto* source = plat::ObjectAs<plat::TFont>(Source)) {
    copyFontValues(this, source);
    return;
  }
  inherited::Assign(Source);
}

void TZolFont::AssignTo(plat::TPersistent* Dest) {
  if (auto* dest = plat::ObjectAs<TZolFont>(Dest)) {
    // The default height goes first, so the copied height that follows replaces the one it sets;
    // overrides are applied last.
    dest->SetDefaultHeight(FDefaultHeight);
    copyFontValues(dest, this);
    dest->SetOverrideDefaults(FOverrideDefaults);
    return;
  }
  if (auto* dest = plat::ObjectAs<plat::TFont>(Dest)) {
    copyFontValues(dest, this);
    return;
  }
  inherited::AssignTo(Dest);
}

String TZolFont::ToStyleString(bool AColor, bool AJson, bool ACurlyBrackets) const {
  return FJSFont ? FJSFont->ToStyleString(AColor, AJson, ACurlyBrackets) : String();
}

String TZolFont::ToColor(bool AJson, bool ACurlyBrackets) const {
  return FJSFont ? FJSFont->ToColor(AJson, ACurlyBrackets) : String();
}

// Any override counts as a change, even when no value changed.
bool TZolFont::GetIsChanged() const {
  return FChanged || !FOverrideDefaults.Empty();
}

void TZolFont::ResetChanged() {
  if (FJSFont)
    FJSFont->ResetChanged();
}

void TZolFont::Clear() {
  if (FJSFont) {
    FJSFont->Clear();
    return;
  }
  // Without the holder, the platform font is reset through the base setters, with the same
  // default-height rule as GetDefaultHeight.
  inherited::SetPitch(plat::fpDefault);
  inherited::SetHeight(FDefaultHeight != 0 ? FDefaultHeight : kZolDefaultFontHeight);
  inherited::SetName(kZolDefaultFontName);
  inherited::SetColor(plat::clWindowText);
  inherited::SetCharset(plat::DEFAULT_CHARSET);
  inherited::SetStyle(plat::TFontStyles());
}

bool TZolFont::GetIsFontDefault() const {
  // The name is compared here without regard to case, but with case in isNameStored. Colour is
  // left out, and GetIsDefault adds it.
  return FOverrideDefaults.Empty() && plat::SameText(Name(), kZolDefaultFontName) && Pitch() == plat::fpDefault &&
         Height() == (FDefaultHeight != 0 ? FDefaultHeight : kZolDefaultFontHeight) && Orientation() == 0 &&
         Style().Empty();
}

bool TZolFont::GetIsDefault() const {
  return GetIsFontDefault() && Color() == plat::clWindowText;
}

// A height below 1 is a negated pixel height: -13 gives 13, and 0 gives 0. A positive height 24
// gives Round(24 / 1.2) = 20.
int32_t TZolFont::GetPixelHeight() const {
  const int32_t h = Height();
  if (h < 1)
    return -h;
  return int32_t(plat::Round(double(h) / 1.2));
}

bool TZolFont::GetFontChanged() const {
  // Without the holder, both change flags read as true.
  return FJSFont ? FJSFont->FontChanged() : true;
}

void TZolFont::SetFontChanged(bool Value) {
  if (FJSFont)
    FJSFont->SetFontChanged(Value);
}

bool TZolFont::GetColorChanged() const {
  return FJSFont ? FJSFont->ColorChanged() : true;
}

void TZolFont::SetColorChanged(bool Value) {
  if (FJSFont)
    FJSFont->SetColorChanged(Value);
}

bool TZolFont::isHeightStored() const {
  // The same default-height rule as Clear and GetIsFontDefault.
  return Height() != (FDefaultHeight != 0 ? FDefaultHeight : kZolDefaultFontHeight);
}

bool TZolFont::isNameStored() const {
  return Name() != kZolDefaultFontName;
}

} // namespace zol
