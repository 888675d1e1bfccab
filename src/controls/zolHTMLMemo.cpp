// The HTML memo: its toolbar, its border and the text appended to the editor.
#include "controls/zolHTMLMemo.h"

#include "bridge/ExtWendUtils.h"
#include "controls/zolMemoProps.h"
#include "platform/rtti/ClassRegistry.h"

namespace zol {

// ---- helper

PLAT_IMPLEMENT_CLASS(TZolHTMLMemoHelper, plat::TObject)

void TZolHTMLMemoHelper::ShowWebToolbar(bool On) {
  FCustomMemo->JSCall(On ? "toolbar.show" : "toolbar.hide", plat::TVarArray{});
}

void TZolHTMLMemoHelper::AppendMemoHTMLText(const String& S) {
  const String self(1, TargetNameMark);
  FCustomMemo->JSCode("var _dom=" + self + ".textareaEl.dom;");
  // The lines go into the editor's source on lines of their own, as the memo's Lines hold them
  // and as the editor posts them back; no markup is added, so on the page a line break between
  // them shows as HTML shows one (a blank) unless a line brings its own.
  FCustomMemo->JSCode(MemoAppendStatement("_dom", S) + "_dom.scrollTop=_dom.scrollHeight;" + self +
                      ".pushValue();");
  FCustomMemo->JSCode("var _ifrb=" + self +
                      ".iframeEl.dom.contentWindow.document.body;_ifrb.scrollTop=_ifrb.scrollHeight;");
}

// ---- HTML memo

PLAT_IMPLEMENT_CLASS(TZolCustomHTMLMemo, TZolCustomMemo)

void TZolCustomHTMLMemo::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FShowToolbar = true;
}

void TZolCustomHTMLMemo::Destroy() {
  inherited::Destroy();
  plat::FreeAndNil(FHelper);
}

void TZolCustomHTMLMemo::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.form.field.HtmlEditor");
}

void TZolCustomHTMLMemo::WebCreate() {
  inherited::WebCreate();
  FHelper = plat::NewObject<TZolHTMLMemoHelper>(this);
}

void TZolCustomHTMLMemo::WebDestroy() {
  inherited::WebDestroy();
  plat::FreeAndNil(FHelper);
}

void TZolCustomHTMLMemo::LoadCompleted() {
  inherited::LoadCompleted();
  if (!FShowToolbar && FHelper)
    FHelper->ShowWebToolbar(false);
  // A Boolean: the text "false" would be true to the browser and leave the border.
  if (GetBorderStyle() == zbsNone)
    JSCall("inputCmp.setBorder", {false});
}

void TZolCustomHTMLMemo::SetShowToolbar(bool Value) {
  if (Value == FShowToolbar)
    return;
  FShowToolbar = Value;
  if (WebMode() && !GetIsLoading() && FHelper)
    FHelper->ShowWebToolbar(Value);
}

void TZolCustomHTMLMemo::AppendWebText(const String& S) {
  if (FHelper)
    FHelper->AppendMemoHTMLText(S);
}

PLAT_IMPLEMENT_PUBLISHED(TZolHTMLMemo, TZolCustomHTMLMemo) {
  publishMemo(P, plat::clWhite);
  P.Property("ShowToolbar", &TZolHTMLMemo::GetShowToolbar, &TZolHTMLMemo::SetShowToolbar).Default(true);
}

void initializezolHTMLMemo() {
  if (!plat::GetClass(TZolHTMLMemo::StaticClass()->Name))
    plat::RegisterClass(TZolHTMLMemo::StaticClass());
}

void finalizezolHTMLMemo() {}

} // namespace zol
