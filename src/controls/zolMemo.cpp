// The memo: its lines, the text that goes to the browser once per request (appended lines or the
// whole text), and word wrap.
#include "controls/zolMemo.h"

#include "controls/zolMemoProps.h"

#include "bridge/ExtWendUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/rtti/ClassRegistry.h"

#include <utility>

namespace zol {

namespace {

// Sets a flag for a scope and puts its former value back, also when the scope raises.
class TFlagSet {
public:
  explicit TFlagSet(bool& Flag) : FFlag(Flag), FSaved(std::exchange(Flag, true)) {}
  ~TFlagSet() { FFlag = FSaved; }
  TFlagSet(const TFlagSet&) = delete;
  TFlagSet& operator=(const TFlagSet&) = delete;

private:
  bool& FFlag;
  bool FSaved;
};

// The end of a line in the text the memo appends: the escaping turns the pair into a carriage
// return, which the browser's text area reads as its own line break.
const char* const kWebLineEnd = "\x01r";

} // namespace

String MemoAppendStatement(const String& Dom, const String& Lines) {
  const String value = Dom + ".value";
  return value + "+=(" + value + "&&\"\\r\\n\".indexOf(" + value + ".slice(-1))<0?" + StrToJS(kWebLineEnd) +
         ":\"\")+" + StrToJS(Lines) + ";";
}

// ---- lines

PLAT_IMPLEMENT_CLASS(TZolMemoStringList, plat::TStringList)

bool TZolMemoStringList::reportsChanges() const {
  return FOwnerMemo && !FOwnerMemo->IsDesigning() && !FOwnerMemo->GetIsLoading() &&
         !FOwnerMemo->FSelfUpdating;
}

void TZolMemoStringList::storeText() {
  if (FOwnerMemo && !FOwnerMemo->FSelfUpdating)
    FOwnerMemo->InternalSetText(Text());
}

int TZolMemoStringList::Add(const String& S) {
  const int index = inherited::Add(S);
  storeText();
  // A line the memo gives itself (a posted value, a whole new text) is in the browser already or
  // goes with the whole text.
  if (reportsChanges())
    FOwnerMemo->FAppendedStr += S + kWebLineEnd;
  return index;
}

void TZolMemoStringList::Put(int Index, const String& S) {
  inherited::Put(Index, S);
  if (reportsChanges())
    FOwnerMemo->FRefresh = true;
}

void TZolMemoStringList::Insert(int Index, const String& S) {
  inherited::Insert(Index, S);
  storeText();
  if (reportsChanges())
    FOwnerMemo->FRefresh = true;
}

void TZolMemoStringList::Delete(int Index) {
  inherited::Delete(Index);
  storeText();
  if (reportsChanges())
    FOwnerMemo->FRefresh = true;
}

void TZolMemoStringList::Clear() {
  inherited::Clear();
  if (reportsChanges())
    FOwnerMemo->FRefresh = true;
}

// ---- memo

PLAT_IMPLEMENT_CLASS(TZolCustomMemo, TZolFormControl)

void TZolCustomMemo::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FControlOptions += TZolControlOptions{zoFitParent};
  SetParentColor(false);
  FBorderStyle = zbsDefault;
  FLines = plat::NewObject<TZolMemoStringList>();
  FLines->SetOwnerMemo(this);
  FWordWrap = true;
  FScrollBars = plat::ssNone;
  SetBounds(Left(), Top(), 185, 89);
}

void TZolCustomMemo::Destroy() {
  inherited::Destroy();
  FLines->SetOwnerMemo(nullptr);
  plat::FreeAndNil(FLines);
}

void TZolCustomMemo::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.form.field.TextArea");
}

void TZolCustomMemo::WebCreate() {
  inherited::WebCreate();
  FCursorEl = "inputEl";
}

void TZolCustomMemo::linesTakeText(const String& Value) {
  const TFlagSet selfUpdating(FSelfUpdating);
  FLines->SetText(Value);
}

String TZolCustomMemo::GetText() {
  return FLines->Text();
}

void TZolCustomMemo::SetText(const String& Value) {
  if (Value == inherited::GetText())
    return;
  inherited::SetText(Value);
  linesTakeText(Value);
  FRefresh = true;
}

void TZolCustomMemo::SetLines(plat::TStrings* Value) {
  {
    const TFlagSet selfUpdating(FSelfUpdating);
    FLines->Assign(Value);
  }
  FRefresh = true;
}

void TZolCustomMemo::DoSetRemoteValue(int Index, const String& Value) {
  inherited::DoSetRemoteValue(Index, Value);
  InternalSetText(Value);
  linesTakeText(Value);
}

void TZolCustomMemo::SetWebText(const String& Value) {
  if (GetIsLoading())
    JSConfig("value", {Value});
  else
    SetOriginalValue(plat::Variant(Value));
}

void TZolCustomMemo::SetWordWrap(bool Value) {
  if (Value == FWordWrap)
    return;
  FWordWrap = Value;
  if (!GetIsLoading())
    SetWebWrap(Value);
}

void TZolCustomMemo::SetWebWrap(bool On) {
  SetDomProperty("wrap", String(On ? "SOFT" : "OFF"), "inputEl", nullptr);
}

void TZolCustomMemo::AppendWebText(const String& S) {
  JSCode("var _d=" + String(1, TargetNameMark) + ".inputEl.dom;");
  JSCode(MemoAppendStatement("_d", S) + "_d.scrollTop=_d.scrollHeight;");
}

void TZolCustomMemo::LoadCompleted() {
  FRefresh = false;
  SetWebText(FLines->Text());
  SetWebWrap(FWordWrap);
  inherited::LoadCompleted();
}

void TZolCustomMemo::AfterNotifyAjax() {
  // What a request changed lives for that request only, also when sending it failed.
  struct TRequestEnd {
    TZolCustomMemo* Memo;
    ~TRequestEnd() {
      Memo->FAppendedStr.clear();
      Memo->FRefresh = false;
    }
  } requestEnd{this};
  inherited::AfterNotifyAjax();
  if (FRefresh) {
    SetWebText(FLines->Text());
  } else if (!FAppendedStr.empty()) {
    AppendWebText(FAppendedStr);
    // The browser takes what its field now holds as the confirmed value.
    SetOriginalValue(plat::Variant());
  }
}

// ---- published

PLAT_IMPLEMENT_PUBLISHED(TZolMemo, TZolCustomMemo) {
  publishMemo(P, plat::clWindow);
}

void initializezolMemo() {
  if (!plat::GetClass(TZolMemo::StaticClass()->Name))
    plat::RegisterClass(TZolMemo::StaticClass());
}

void finalizezolMemo() {}

} // namespace zol
