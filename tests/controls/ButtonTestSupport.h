#pragma once
// Buttons on the forms of a real session: a main form (desktop or mobile) that holds the button
// under test and a trigger button whose click runs test code inside a real event request.
#include "controls/zolBitBtn.h"
#include "controls/zolButton.h"
#include "controls/zolmBitBtn.h"
#include "forms/WebFormTestSupport.h"

#include <functional>
#include <map>

namespace buttontest {

using zol::String;

// An image list answering only what buttons ask: height, icon classes and URLs by index.
class TFakeImages : public zol::TZolComponent, public zol::IZolImageList {
  PLAT_CLASS(TFakeImages, zol::TZolComponent)
public:
  int32_t GetWidth() override { return Height; }
  void SetWidth(int32_t) override {}
  int32_t GetHeight() override { return Height; }
  void SetHeight(int32_t Value) override { Height = Value; }
  bool GetBitmap(int32_t, plat::TBitmap*, plat::TColor) override { return false; }
  bool GetIcon(int32_t, plat::TIcon*) override { return false; }
  int32_t GetCount() override { return 8; }
  void Draw(plat::TCanvas*, int32_t, int32_t, int32_t, bool) override {}
  plat::TDrawingStyle GetDrawingStyle() override { return plat::dsNormal; }
  void SetDrawingStyle(plat::TDrawingStyle) override {}
  String GetImageDefaultUrl(int32_t Index) override { return "/cache/img" + std::to_string(Index) + ".png"; }
  String GetImageIconCls(int32_t Index) override { return IconCls.count(Index) ? IconCls[Index] : String(); }

  int32_t Height = 16;
  std::map<int32_t, String> IconCls;
};

// Receives the events a test gives a button.
struct THook : plat::TObject {
  std::function<void(plat::TObject*)> Work;
  void Run(plat::TObject* Sender) {
    if (Work)
      Work(Sender);
  }
  plat::TNotifyEvent Event() { return plat::TNotifyEvent(this, &THook::Run); }
};

class ButtonTest : public webformtest::WebFormTest {
protected:
  using webformtest::WebFormTest::WebFormTest;
  void TearDown() override;

  // Opens a session whose main form (a mobile one with Mobile) holds a button of class B named
  // "Btn", given to Setup while the form is made, and the trigger button; the first page is in
  // FirstPage.
  template <class B> B* OpenWith(bool Mobile, const std::function<void(B*)>& Setup = nullptr) {
    B* made = nullptr;
    auto make = [&](plat::TWinControl* Form) {
      made = plat::NewComponent<B>(Form);
      made->SetName("Btn");
      made->SetParent(Form);
      if (Setup)
        Setup(made);
      makeTrigger(Form, Mobile);
    };
    if (Mobile)
      webformtest::TTestMobileForm::NextOnCreate = [&](webformtest::TTestMobileForm* F) { make(F); };
    else
      webformtest::TTestWebForm::NextOnCreate = [&](webformtest::TTestWebForm* F) { make(F); };
    Session = Open(false, Mobile);
    FMobile = Mobile;
    return made;
  }
  // A click ("tap" on mobile) of Button from the browser, through the router; the answer.
  String Click(zol::TZolControl* Button);
  // Runs Work inside a real event request (the trigger's click, with More among its parameters:
  // "name=value&..."); the answer. With InBody the click's parameters travel in a form-encoded
  // body. Runs: whether the click is to reach its handler (a refused one does not); Work may be
  // empty.
  String InRequest(const std::function<void()>& Work, const String& More = String(), bool InBody = false,
                   bool Runs = true);
  // The answer's statements compiled by node: empty when they compile.
  static String NodeErrors(const String& Label, const String& Answer);
  // The name of Control's browser object as the answer shows it.
  static String JSName(zol::TZolControl* Control);

  zol::TZolGUISession* Session = nullptr;
  zol::TZolCustomButton* Trigger = nullptr;
  THook TriggerHook;

private:
  void makeTrigger(plat::TWinControl* Form, bool Mobile);
  String click(zol::TZolControl* Button, const String& More, bool InBody);
  bool FMobile = false;
};

// Whether Text holds Part, with the text shown when it does not.
::testing::AssertionResult Has(const String& Text, const String& Part);
// A 64 x 64 picture: Back everywhere, a Fore square in the middle.
plat::TBitmap* NewPicture(plat::TColor Back, plat::TColor Fore, int Size = 64);

} // namespace buttontest
