#pragma once
// The session of a mobile browser: served under the URL prefix "m", with the touch toolkit.
#include "server/zolGUIApplication.h"

namespace zol {

class TZolGUImSession : public TZolGUISession {
  PLAT_CLASS(TZolGUImSession, TZolGUISession)
public:
  static bool IsMobile() { return true; }
  bool IsMobileSession() const override { return IsMobile(); }
  // "m"
  String GetPlatformPath() override;
  // The base's path info without leading "/" and without the session's "m/" prefix; "m" alone
  // (the start page) gives "".
  String GetPathInfo() override;
};

// Registers the mobile session under "m"; the end takes it off again.
void initializeZolGUImApplication();
void finalizeZolGUImApplication();

} // namespace zol
