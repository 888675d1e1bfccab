#pragma once
// Text attributes as controls and resources hold them: a face name, a size that is kept as a
// pixel height at a fixed 96 dots per inch (there is no screen to ask), colour, style, character
// set and pitch. OnChange tells the owner once per real change, so it can drop ParentFont.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>

namespace plat {

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is 0 or the result
// leaves the 32-bit range.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

PLAT_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
PLAT_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
PLAT_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType,
          fqClearTypeNatural)

using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;
inline constexpr TFontCharset OEM_CHARSET = 255;
// The type of character-set properties; resources name its values ("DEFAULT_CHARSET").
PTypeInfo TFontCharsetTypeInfo();

inline constexpr int kScreenPixelsPerInch = 96;

class TFont : public TPersistent {
  PLAT_CLASS(TFont, TPersistent)
public:
  virtual void Create();
  void Assign(TPersistent* Source) override;

  // The accessors are virtual so that a font holding its values elsewhere (the framework's web
  // font) is read and written the same way through a plain font pointer.
  virtual const String& Name() const { return FName; }
  virtual void SetName(const String& Value);
  // Points; a positive Height (a cell height) gives a negative Size, as the platform reports it.
  virtual int32_t Size() const { return -MulDiv(Height(), 72, kScreenPixelsPerInch); }
  virtual void SetSize(int32_t Value) { SetHeight(-MulDiv(Value, kScreenPixelsPerInch, 72)); }
  virtual int32_t Height() const { return FHeight; }
  virtual void SetHeight(int32_t Value);
  virtual TColor Color() const { return FColor; }
  virtual void SetColor(TColor Value);
  virtual TFontStyles Style() const { return FStyle; }
  virtual void SetStyle(TFontStyles Value);
  virtual TFontCharset Charset() const { return FCharset; }
  virtual void SetCharset(TFontCharset Value);
  virtual TFontPitch Pitch() const { return FPitch; }
  virtual void SetPitch(TFontPitch Value);
  // Tenths of a degree.
  virtual int32_t Orientation() const { return FOrientation; }
  virtual void SetOrientation(int32_t Value);
  virtual TFontQuality Quality() const { return FQuality; }
  virtual void SetQuality(TFontQuality Value);

  TNotifyEvent OnChange;

protected:
  virtual void Changed();

private:
  template <class V> void change(V& Field, const V& Value);

  String FName = "Tahoma";
  int32_t FHeight = -11; // 8 points
  TColor FColor = 0;
  TFontStyles FStyle;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  int32_t FOrientation = 0;
  TFontQuality FQuality = fqDefault;
};

} // namespace plat
