/*
 * Implements the test input field: Create and Destroy keep Alive() counting live fields, and
 * DoSetRemoteValue logs each applied value, then frees the field, runs OnApply or raises as set;
 * ShowMarks and Marks convert control characters to tags and back.
 */
#include "InputFieldTestSupport.h"

#include "platform/rtl/Exceptions.h"

namespace controltest {

PLAT_IMPLEMENT_CLASS(TTestInputField, zol::TZolFormControl)

void TTestInputField::Create(plat::TComponent* AOwner) {
  ++Alive();
  inherited::Create(AOwner);
}

void TTestInputField::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.Component");
}

void TTestInputField::DoSetRemoteValue(int Index, const String& Value) {
  Log().push_back(Name() + (Index ? "[" + std::to_string(Index) + "]" : "") + " <- " + ShowMarks(Value) +
                  (RemoteUpdate() && SelfUpdating() ? "" : " (flags off)"));
  // Returns right after Free so the freed field is not read; OnApply and RaiseOn are then skipped.
  if (FreeOnApply) {
    Free();
    return;
  }
  if (OnApply)
    OnApply();
  if (!RaiseOn.empty() && Value == RaiseOn)
    throw plat::Exception(Name() + " refused");
}

void TTestInputField::Destroy() {
  --Alive();
  inherited::Destroy();
}

String ShowMarks(const String& Text) {
  String shown;
  for (const char c : Text) {
    if (c == '\x02')
      shown += "<2>";
    else if (c == '\x03')
      shown += "<3>";
    else
      shown += c;
  }
  return shown;
}

String Marks(const String& Text) {
  String text = Text;
  for (char c = 1; c <= 5; ++c) {
    const String shown = "<" + String(1, char('0' + c)) + ">";
    // Example: "a<2>b" becomes "a", character 2, "b"; the search resumes just past the replaced
    // character.
    for (size_t p = text.find(shown); p != String::npos; p = text.find(shown, p + 1))
      text.replace(p, shown.size(), 1, c);
  }
  return text;
}

} // namespace controltest
