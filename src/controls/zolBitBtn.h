#pragma once
// The bit buttons: a push button whose icon is a glyph picture. The picture lives on the server
// only during a request that sends it: it becomes a cached image file whose URL is the icon, is
// kept in a swap file beside it and is freed when the render phase ends.
#include "controls/zolButton.h"

namespace zol {

class TZolCustomBitBtn : public TZolCustomButton {
  PLAT_CLASS(TZolCustomBitBtn, TZolCustomButton)
public:
  void Create(plat::TComponent* AOwner) override;

  String VCLControlClassName() const override { return "TVCLBitBtn"; }

  // The glyph; reloaded from the swap file when no picture is held. The picture belongs to the
  // button and lives until the end of the render phase.
  TZolBitmap* GetGlyph();
  void SetGlyph(plat::TBitmap* Value);
  TZolTransparentOption Transparency() const { return FTransparency; }
  void SetTransparency(TZolTransparentOption Value) { FTransparency = Value; }

  bool HasImage() override;
  int GetImageHeight() override;

  // The swap file of the glyph; empty while the glyph is empty.
  const String& TempFile() const { return FTempFile; }
  // Whether a picture is held now (only during a render phase that sends it).
  bool HoldsGlyph() const { return FGlyph != nullptr; }

protected:
  void Destroy() override;
  void WebCreate() override;
  void WebDestroy() override;
  void LoadCompleted() override;
  void AfterLoadCompleted() override;
  void NotifyAjax() override;
  void AfterNotifyAjax() override;
  // Sends the changed glyph as the icon and swaps it out to its file.
  void DoGlyphChanged();

private:
  void initGlyph();
  void freeGlyph();
  void H_GlyphChanged(plat::TObject* Sender);

  TZolBitmap* FGlyph = nullptr; // owned; null between requests
  bool FGlyphChanged = false;
  TZolTransparentOption FTransparency = toAuto;
  String FTempName;
  String FTempFile;
};

// The desktop bit button.
class TZolBitBtn : public TZolCustomBitBtn {
  PLAT_CLASS(TZolBitBtn, TZolCustomBitBtn)

protected:
  void ConfigJSClasses() override;
};

void initializezolBitBtn();
void finalizezolBitBtn();

} // namespace zol
