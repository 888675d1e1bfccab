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

  // The page of the touch toolkit around the statements of a page request.
  String JSStartUp(const String& JS) override;
  // Registers the theme's touch style sheet when the framework has one.
  void SetZolThemeCSS(const String& ATheme) override;
  // Registers the framework's touch script.
  void AddFrameworkFiles() override;
};

// Registers the mobile session under "m"; the end takes it off again.
void initializeZolGUImApplication();
void finalizeZolGUImApplication();

} // namespace zol
