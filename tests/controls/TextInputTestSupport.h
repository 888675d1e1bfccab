#pragma once
// Text inputs on the desktop main form of a real session: the input under test is made with the
// form, and values are posted with the trigger's click the way the browser posts them.
#include "controls/ButtonTestSupport.h"
#include "controls/zolEdit.h"
#include "controls/zolHTMLMemo.h"
#include "controls/zolMemo.h"
#include "support/EventRequests.h"

#include <functional>

namespace textinputtest {

using zol::String;

// As the browser's encodeURIComponent writes a value.
using testsupport::EncodeComponent;

class TextInputTest : public buttontest::ButtonTest {
protected:
  // Opens a session whose desktop main form holds an input of class C, given to Setup while the
  // form is made.
  template <class C> C* OpenInput(const std::function<void(C*)>& Setup = nullptr) {
    return OpenWith<C>(false, Setup);
  }
  // The trigger's click posting Text as Field's value with submit number Submit, encoded as the
  // browser encodes it; Work runs in the request. Runs: whether the click's handler is to run.
  // The answer.
  String Post(zol::TZolControl* Field, const String& Text, int Submit = 1,
              const std::function<void()>& Work = nullptr, bool Runs = true);
  // How often Part is in Text.
  static size_t Count(const String& Text, const String& Part);
};

} // namespace textinputtest
