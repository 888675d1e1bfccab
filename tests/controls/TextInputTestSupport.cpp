/*
 * Builds a post of a field's value as the browser sends it with the trigger's click, and counts
 * how often a part occurs in an answer.
 */
#include "controls/TextInputTestSupport.h"

#include "bridge/zolGUIJSUtils.h"
#include "server/RoutingTestSupport.h"

#include <cstdio>

namespace textinputtest {

String TextInputTest::Post(zol::TZolControl* Field, const String& Text, int Submit,
                           const std::function<void()>& Work, bool Runs) {
  char submit[16];
  std::snprintf(submit, sizeof submit, "%x", unsigned(Submit));
  // The hex submit number sits between \x02 separators ahead of the text, so Submit 26 gives \x02,
  // then 1a, then \x02\x02, then Text.
  const String compound = String("\x02") + submit + "\x02\x02" + Text;
  return InRequest(Work, "_fp_=" + testsupport::PostedValues({{JSName(Field), compound}}), false, Runs);
}

size_t TextInputTest::Count(const String& Text, const String& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != String::npos; at = Text.find(Part, at + 1))
    ++n;
  return n;
}

} // namespace textinputtest
