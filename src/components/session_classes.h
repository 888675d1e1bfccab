#pragma once
// The registry that names a session class for each URL prefix ("m" for the mobile session, the
// empty prefix for the desktop one). It sits below the server so that path helpers can strip
// session prefixes; the session units fill it and the router reads it.
#include "platform/rtl/Object.h"

#include <string>

namespace zol {

// Registered while the program starts, by the session units; the desktop class serves the
// empty prefix.
void AddSessionClassType(const std::string& Prefix, plat::TClass SessionClass, bool IsMobile);
template <class S> void AddSessionClassType(const std::string& Prefix) {
  AddSessionClassType(Prefix, S::StaticClass(), S::IsMobile());
}
void RemoveSessionClassType(const std::string& Prefix);
// Letter case ignored.
bool IsSessionClassType(const std::string& Prefix);
// The class for a document path: its first three characters, without one leading and one
// trailing "/" when they are two or more, looked up ignoring case. Null when none is registered.
plat::TClass GetSessionClassType(const std::string& Path);
// Whether a session class was registered as a mobile one.
bool IsMobileSessionClass(plat::TClass SessionClass);
plat::TClass DesktopSessionClass();
void SetDesktopSessionClass(plat::TClass SessionClass);

} // namespace zol
