/*
 * TZolCellStyle keeps a cell's padding, inline style and CSS class, each trimmed, and marks its
 * owning TZolCellAttribs modified on every change. TZolCellAttribs owns that style and a font, and
 * tracks changes differently by mode. Outside web mode, the font's OnChange sets FModified. In web
 * mode, the font's own change flag is added in by Modified. Clear restores the default colour and
 * empty texts. GetAsString then renders the non-default parts as a browser object literal, in web
 * mode only.
 */
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/zolGUIFont.h"
#include "components/zolGUITypes.h"
#include "components/zolGUIUtils.h"
#include "platform/http/WireText.h"
#include "platform/rtl/SysUtils.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolCellStyle, plat::TObject)
PLAT_IMPLEMENT_CLASS(TZolCellAttribs, plat::TObject)

void TZolCellStyle::Create(TZolCellAttribs* AOwner) {
  FOwner = AOwner;
}

// A style made without an owner only stores the text.
void TZolCellStyle::setText(String& Field, const String& Value) {
  Field = plat::Trim(Value);
  if (FOwner)
    FOwner->FModified = true;
}

void TZolCellStyle::SetPadding(const String& Value) {
  setText(FPadding, Value);
}

void TZolCellStyle::SetStyle(const String& Value) {
  setText(FStyle, Value);
}

void TZolCellStyle::SetCls(const String& Value) {
  setText(FCls, Value);
}

void TZolCellAttribs::Create(bool AWebMode, bool AUseJson) {
  FWebMode = AWebMode;
  FStyle = plat::NewObject<TZolCellStyle>(this);
  FUseJson = AUseJson;
  FFont = plat::NewObject<TZolFont>(static_cast<plat::TControl*>(nullptr));
  // In web mode no handler is hooked. Font changes show through GetIsChanged instead, which Clear
  // resets.
  if (!FWebMode)
    FFont->OnChange = plat::TNotifyEvent(this, &TZolCellAttribs::fontChanged);
  FDefColor = kNoColor;
  Clear();
}

void TZolCellAttribs::Destroy() {
  plat::FreeAndNil(FFont);
  plat::FreeAndNil(FStyle);
  inherited::Destroy();
}

void TZolCellAttribs::fontChanged(plat::TObject*) {
  FModified = true;
}

void TZolCellAttribs::Clear() {
  FColor = FDefColor;
  if (FWebMode) {
    FFont->Clear();
    FFont->SetIsChanged(false);
  }
  // The fields are cleared directly, not through the setters, so Clear does not mark the
  // attributes modified again.
  FStyle->FStyle.clear();
  FStyle->FPadding.clear();
  FStyle->FCls.clear();
  FModified = false;
}

bool TZolCellAttribs::Modified() const {
  return FModified || (FWebMode && FFont->GetIsChanged());
}

void TZolCellAttribs::SetColor(plat::TColor Value) {
  FColor = Value;
  FModified = true;
}

String TZolCellAttribs::GetAsString() const {
  if (!FWebMode)
    return String();
  // Every value sits in single quotes, so each is escaped for them.
  auto member = [](const char* Name, const String& Value) {
    return String(Name) + ":'" + plat::jsEscape(Value, '\'') + "',";
  };
  String r = "{";
  if (ZolRenderColor(FColor, FDefColor))
    r += member("b", zolColor2Web(FColor));
  if (FFont->GetIsChanged()) {
    if (ZolRenderColor(FFont->Color(), -1))
      r += member("fc", zolColor2Web(FFont->Color()));
    if (!FFont->GetIsFontDefault()) {
      const String s = FFont->ToStyleString(false, FUseJson, false);
      if (!s.empty())
        r += member("fts", s);
    }
  }
  // Padding "4px" with style "color:red" gives "padding:4px;color:red", and AddTrailingChar then
  // ends it with ";".
  String p = FStyle->Padding().empty() ? String() : "padding:" + FStyle->Padding() + ";";
  if (!FStyle->Style().empty())
    p += FStyle->Style();
  if (!p.empty())
    r += member("fs", AddTrailingChar(p, ';'));
  if (!FStyle->Cls().empty())
    r += member("fcls", FStyle->Cls());
  // With no member written this gives "{}".
  return RemoveTrailingChar(r, ',') + "}";
}

} // namespace zol
