#pragma once
// An input field that writes down the posted values it is given, and a fixture that sends events
// with posted values the way the browser does.
#include "ControlTestSupport.h"
#include "support/EventRequests.h"

#include <functional>
#include <utility>
#include <vector>

namespace controltest {

// A form control whose application of a posted value writes "<name> <- <value>" into Log() (for
// the second field "<name>[1] <- <value>"), with
// characters 2 and 3 shown as "<2>" and "<3>" and " (flags off)" when applying runs outside
// RemoteUpdate/SelfUpdating.
class TTestInputField : public zol::TZolFormControl {
  PLAT_CLASS(TTestInputField, zol::TZolFormControl)
public:
  void Create(plat::TComponent* AOwner) override;
  void MarkRendered() { SetIsLoading(false); }

  // A second browser field when set (not owned; the session's).
  zol::TExtObject* SecondField = nullptr;
  int GetFormControlCount() override { return SecondField ? 2 : 1; }
  zol::TExtObject* GetFormControl(int Index) override {
    return Index == 1 ? SecondField : zol::TZolFormControl::GetFormControl(Index);
  }

  // Applying a value frees the field.
  bool FreeOnApply = false;
  // Applying this value raises "<name> refused".
  String RaiseOn;
  // Runs while a value is applied.
  std::function<void()> OnApply;
  // Whether the field reads event values, as a grid's current cell does.
  bool EventValues = true;

protected:
  bool TakesEventValues() const override { return EventValues; }
  void ConfigJSClasses() override;
  void DoSetRemoteValue(int Index, const String& Value) override;
  void Destroy() override;
};

// Characters 2 and 3 of Text as "<2>" and "<3>".
String ShowMarks(const String& Text);
// Text with "<1>" to "<5>" turned into the characters 1 to 5.
String Marks(const String& Text);
// As the browser encodes a URI component, and the "_fp_" parameter as the browser posts it.
using testsupport::EncodeComponent;
using testsupport::PostedValues;

class InputFieldTest : public ControlTest {
protected:
  TTestInputField* Field(const String& Name, plat::TWinControl* Parent = nullptr) {
    auto* f = New<TTestInputField>(Name, Parent ? Parent : WebForm);
    f->MarkRendered();
    return f;
  }
  // The key of field F's posted value.
  static String Key(TTestInputField* F) { return F->GetFormControlJSName(0); }
  // A click on C with the given "_fp_" text, through the session's event road.
  void Click(zol::TZolControl* C, const String& Posted) {
    PostEvent(C->GetThisJSName(), "click", "_fp_=" + Posted);
  }
};

} // namespace controltest
