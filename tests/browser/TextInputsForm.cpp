// A desktop test form with the text inputs: an upper-case edit whose changes rename the form to
// the text the server holds, a number edit limited to 0..10, a masked edit, a formatted number
// edit, a memo with a button that adds a line to it, a plain edit, and an HTML memo without
// toolbar with a button that adds a line to it. The button "Send" posts the fields' values; each
// of its clicks counts up window.__textInputsSent and sets window.__textInputsHeld to what the
// server then holds: the plain edit's text and the memo's lines, each as the hexadecimal digits of
// its UTF-8 bytes, so that a suite compares them byte for byte whatever the answer's own escaping
// does; window.__textInputsHtmlHeld gets the HTML memo's lines the same way.
#include "controls/zolEdit.h"
#include "controls/zolHTMLMemo.h"
#include "controls/zolMemo.h"
#include "forms/zolGUIForm.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"

#include <string>

namespace browserapp {

using plat::String;

class TTextInputsForm : public zol::TZolForm {
  PLAT_CLASS(TTextInputsForm, zol::TZolForm)
public:
  void UpperEditChange(plat::TObject* Sender) {
    if (auto* edit = plat::ObjectAs<zol::TZolEdit>(Sender))
      SetCaption(edit->GetText());
  }
  void AddButtonClick(plat::TObject*) {
    if (auto* memo = plat::ObjectAs<zol::TZolMemo>(FindComponent("Memo")))
      memo->GetLines()->Add("line " + std::to_string(++FAdded));
  }
  void AddHtmlButtonClick(plat::TObject*) {
    if (auto* memo = plat::ObjectAs<zol::TZolHTMLMemo>(FindComponent("HTMLMemo")))
      memo->GetLines()->Add("line " + std::to_string(++FHtmlAdded));
  }
  void SendButtonClick(plat::TObject*) {
    zol::TZolGUISession* session = zol::ZolSession();
    if (!session)
      return;
    auto* edit = plat::ObjectAs<zol::TZolEdit>(FindComponent("PlainEdit"));
    String held =
        "window.__textInputsHeld={plain:" + (edit ? quotedHex(edit->GetText()) : "null") + ",memo:[";
    if (auto* memo = plat::ObjectAs<zol::TZolMemo>(FindComponent("Memo")))
      for (int i = 0; i < memo->GetLines()->Count(); ++i)
        held += (i ? "," : "") + quotedHex(memo->GetLines()->Strings(i));
    String html = "window.__textInputsHtmlHeld=[";
    if (auto* memo = plat::ObjectAs<zol::TZolHTMLMemo>(FindComponent("HTMLMemo")))
      for (int i = 0; i < memo->GetLines()->Count(); ++i)
        html += (i ? "," : "") + quotedHex(memo->GetLines()->Strings(i));
    session->AddJS(html + "];window.__textInputsSent=(window.__textInputsSent||0)+1;" + held + "]};");
  }

private:
  static String quotedHex(const String& Text) {
    String hex = "\"";
    for (unsigned char c : Text)
      hex += plat::IntToHex(c, 2);
    return hex + "\"";
  }

  int FAdded = 0;
  int FHtmlAdded = 0;
};
PLAT_IMPLEMENT_PUBLISHED(TTextInputsForm, zol::TZolForm) {
  P.Method("UpperEditChange", &TTextInputsForm::UpperEditChange);
  P.Method("AddButtonClick", &TTextInputsForm::AddButtonClick);
  P.Method("AddHtmlButtonClick", &TTextInputsForm::AddHtmlButtonClick);
  P.Method("SendButtonClick", &TTextInputsForm::SendButtonClick);
}

// The program's start-up names only its own forms: this one makes itself known by name, for the
// echo object's "open", when the program loads.
const bool registered = [] {
  plat::RegisterClass(TTextInputsForm::StaticClass());
  return true;
}();

} // namespace browserapp
