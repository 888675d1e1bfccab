#pragma once
// An input field for the tests of the form-control base: a text field whose handlers write down
// what they get, and a fixture that renders it as the web form would.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/SysUtils.h"

namespace controltest {

class TFieldUnderTest : public zol::TZolFormControl {
  PLAT_CLASS(TFieldUnderTest, zol::TZolFormControl)
public:
  void Create(plat::TComponent* AOwner) override;
  using zol::TZolFormControl::FTrackChangeValue;
  using zol::TZolFormControl::SetJSHeight;

  void Changed(plat::TObject*) { Log().push_back("change"); }
  void Entered(plat::TObject*) { Log().push_back("enter"); }
  void Left(plat::TObject*) { Log().push_back("exit"); }
  void Edited(plat::TObject*) { Log().push_back("edited"); }
  void InputClicked(plat::TObject*) { Log().push_back("input click"); }
  void ValueChanged(plat::TObject*) { Log().push_back("value " + GetText()); }
  void KeyPressed(plat::TObject*, char32_t& Key) {
    Log().push_back("keypress " + std::to_string(int(Key)));
    Key = U'x';
  }
  void KeyDown(plat::TObject*, uint16_t& Key, plat::TShiftState Shift) { keyLog("keydown", Key, Shift); }
  void KeyUp(plat::TObject*, uint16_t& Key, plat::TShiftState Shift) { keyLog("keyup", Key, Shift); }

  plat::TNotifyEvent On(void (TFieldUnderTest::*M)(plat::TObject*)) { return plat::TNotifyEvent(this, M); }

protected:
  void ConfigJSClasses() override;
  void Destroy() override;

private:
  void keyLog(const char* Name, uint16_t& Key, plat::TShiftState Shift) {
    String s = String(Name) + " " + std::to_string(Key);
    if (Shift.Contains(plat::ssShift))
      s += " shift";
    if (Shift.Contains(plat::ssCtrl))
      s += " ctrl";
    if (Shift.Contains(plat::ssAlt))
      s += " alt";
    Log().push_back(s);
    Key = 0;
  }
};

class FormControlTest : public ControlTest {
protected:
  // A form made mobile or not, whose controls the test makes.
  void UseForm(bool Mobile) {
    Form = NewForm((Mobile ? "MobileForm" : "DeskForm") + std::to_string(++FForms));
    Form->Mobile = Mobile;
    WebForm = static_cast<TControlTestWebForm*>(Form->WebForm);
    Take("form");
  }
  TFieldUnderTest* NewField(const String& Name = "Edit") { return New<TFieldUnderTest>(Name, WebForm); }
  // The phases of the first render, as the web form runs them.
  static void RenderFirst(zol::IZolCoreNotify* C) {
    C->DoBeforeLoadCompleted();
    C->DoBeforeRender();
    C->DoLoadCompleted(true);
    C->DoRenderCompleted();
    C->DoAfterLoadCompleted(true);
    C->DoFinalLoadCompleted(true);
  }
  // The per-request phases after an event.
  static void RenderRequest(zol::IZolCoreNotify* C) {
    C->DoBeforeAjaxHandle();
    C->DoBeforeLoadCompleted();
    C->DoLoadCompleted(false);
    C->DoAfterLoadCompleted(false);
    C->DoFinalLoadCompleted(false);
  }
  TFieldUnderTest* Rendered(const String& Name = "Edit") {
    TFieldUnderTest* f = NewField(Name);
    RenderFirst(f);
    Take("render " + Name);
    Log().clear();
    return f;
  }
  int FForms = 0;
  // The response with the field's browser name as "#".
  String Named(const String& Label, zol::TZolControl* C) {
    return plat::StringReplace(Take(Label), C->GetThisJSName(), "#", {plat::TReplaceFlag::rfReplaceAll});
  }
};

} // namespace controltest
