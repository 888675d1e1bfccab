// The bit buttons and the road of their glyph: cached image file, swap file, and back.
#include "controls/zolBitBtn.h"

#include "components/zolGUIUtils.h"
#include "controls/zolButtonProps.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIServer.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolCustomBitBtn, TZolCustomButton)

void TZolCustomBitBtn::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FTransparency = toAuto;
}

void TZolCustomBitBtn::Destroy() {
  freeGlyph();
  inherited::Destroy();
}

void TZolCustomBitBtn::WebCreate() {
  inherited::WebCreate();
  if (TZolGUIServerModule* server = ZolServerInstance())
    FTempName = server->NewCacheFile("", "", "");
}

void TZolCustomBitBtn::WebDestroy() {
  inherited::WebDestroy();
  freeGlyph();
  // A session that ends erases its whole cache folder.
  IZolWebSession* session = ZolWebSession();
  if (session && session->GetTerminated())
    return;
  if (TZolGUIServerModule* server = ZolServerInstance())
    server->AddFileEraseJob(FTempFile);
}

void TZolCustomBitBtn::freeGlyph() {
  plat::FreeAndNil(FGlyph);
}

void TZolCustomBitBtn::initGlyph() {
  if (!FGlyph) {
    FGlyph = plat::NewObject<TZolBitmap>();
    // Loaded before the change handler is set: the reload is no change.
    if (!FTempFile.empty() && plat::FileExists(FTempFile))
      FGlyph->LoadFromFile(FTempFile);
  }
  if (!FGlyph->OnChange)
    FGlyph->OnChange = plat::TNotifyEvent(this, &TZolCustomBitBtn::H_GlyphChanged);
}

TZolBitmap* TZolCustomBitBtn::GetGlyph() {
  initGlyph();
  return FGlyph;
}

void TZolCustomBitBtn::SetGlyph(plat::TBitmap* Value) {
  initGlyph();
  FGlyph->Assign(Value);
  // An assignment that changes no pixel still counts: the caller set the glyph.
  FGlyphChanged = true;
}

void TZolCustomBitBtn::H_GlyphChanged(plat::TObject*) {
  FGlyphChanged = true;
}

bool TZolCustomBitBtn::HasImage() {
  return inherited::HasImage() || !GetGlyph()->Empty();
}

int TZolCustomBitBtn::GetImageHeight() {
  TZolBitmap* glyph = GetGlyph();
  return glyph->Empty() ? inherited::GetImageHeight() : glyph->Height();
}

void TZolCustomBitBtn::DoGlyphChanged() {
  if (!FGlyphChanged)
    return;
  // Cleared also when sending fails: a failed picture is not tried again until it changes.
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{FGlyphChanged};
  if (!FGlyph)
    return;
  JSProperty("icon", {String(zolImageToURL(FGlyph, false, false, FTransparency))}, "setIcon");
  if (FGlyph->Empty()) {
    FTempFile.clear();
    return;
  }
  FTempFile = FTempName + ".bmp";
  plat::TAutoFree<plat::TMemoryStream> bytes(plat::NewObject<plat::TMemoryStream>());
  FGlyph->SaveToStream(bytes.get());
  // The session's own copy, read back when the glyph is needed again.
  zolPublishFile(FTempFile, bytes.get(), true, false);
}

void TZolCustomBitBtn::LoadCompleted() {
  inherited::LoadCompleted();
  if (!GetGlyph()->Empty()) {
    DoGlyphChanged();
    ApplyBtnStyles();
  }
}

void TZolCustomBitBtn::AfterLoadCompleted() {
  inherited::AfterLoadCompleted();
  freeGlyph();
}

void TZolCustomBitBtn::NotifyAjax() {
  inherited::NotifyAjax();
  DoGlyphChanged();
}

void TZolCustomBitBtn::AfterNotifyAjax() {
  inherited::AfterNotifyAjax();
  freeGlyph();
}

// ---- desktop bit button

PLAT_IMPLEMENT_PUBLISHED(TZolBitBtn, TZolCustomBitBtn) {
  using T = TZolBitBtn;
  publishDesktopButton(P);
  P.Property("Glyph", &T::GetGlyph, &T::SetGlyph);
  P.Property("Transparency", &T::Transparency, &T::SetTransparency).Default(toAuto);
}

void TZolBitBtn::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.button.Button");
}

void initializezolBitBtn() {
  if (!plat::GetClass(TZolBitBtn::StaticClass()->Name))
    plat::RegisterClass(TZolBitBtn::StaticClass());
}

void finalizezolBitBtn() {}

} // namespace zol
