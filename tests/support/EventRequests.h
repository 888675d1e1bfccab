#pragma once
// An event as the page's scripts post it, for every road a test sends one down: the bridge's event
// handling, the server module's listener, a running program's port. The wire form lives here only.
#include "platform/http/WireText.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// "Obj=<Obj>&Evt=<Evt>", then "&<More>" when More ("name=value&...") is given: which browser
// object fired which event, and with what.
inline std::string EventQuery(const std::string& Obj, const std::string& Evt, const std::string& More = {}) {
  return "Obj=" + Obj + "&Evt=" + Evt + (More.empty() ? "" : "&" + More);
}

// An event's parameters: the mark that makes a request an event, then Query when there is one.
inline std::string EventParams(const std::string& Query = {}) {
  return "IsEvent=1" + (Query.empty() ? "" : "&" + Query);
}

// The target of an event request of session SessionId, Query among its parameters; Prefix is the
// path of the session's class ("/m" for a mobile page, empty for a desktop one).
inline std::string EventTarget(const std::string& SessionId, const std::string& Query = {},
                               const std::string& Prefix = {}) {
  return Prefix + "/HandleEvent?_S_ID=" + SessionId + "&" + EventParams(Query);
}

// Text as the browser's encodeURIComponent writes it: every byte but letters, digits and
// "-_.!~*'()" as %XX.
inline std::string EncodeComponent(const std::string& Text) {
  static const plat::TByteSet kKept = plat::TByteSet(plat::unreservedBytes()).add("!*'()");
  return plat::percentEncode(Text, kKept);
}

// The "_fp_" parameter's value as the page posts its fields' values: each value encoded, then the
// whole "name=value&..." list once more.
inline std::string PostedValues(const std::vector<std::pair<std::string, std::string>>& Entries) {
  std::string list;
  for (const auto& [name, value] : Entries)
    list += (list.empty() ? "" : "&") + name + "=" + EncodeComponent(value);
  return EncodeComponent(list);
}

} // namespace testsupport
