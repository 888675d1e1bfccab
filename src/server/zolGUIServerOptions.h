#pragma once
// The server module's own settings: what its published properties read and write, kept in one
// plain struct. The option objects of their own (limits, TLS, compression and the others) and the
// lists are not in it; nor is anything the module works out from these.
#include "components/zolGUITypes.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <string>

namespace zol {

PLAT_ENUM(TZolServerOption, soAutoPlatformSwitch, soDisableBrowserCompatibilityMessage,
          soRestartSessionOnTimeout, soAllowSessionRecording, soWipeShadowSessions, soControlNameAsId,
          soDontLoadJQueryLib)
using TZolServerOptions = plat::TSet<TZolServerOption>;

PLAT_ENUM(TZolSuppressError, errObjectNotFound, errAjax)
using TZolSuppressErrors = plat::TSet<TZolSuppressError>;

PLAT_ENUM(TZolImageCacheFormat, cfJpeg, cfPNG)

PLAT_ENUM(TZolMainFormDisplayMode, mfWindow, mfPage)

struct TZolServerSettings {
  bool Enabled = true;
  bool AutoCoInitialize = false;
  std::string CacheFolder;
  std::string FilesFolder;
  std::string TempFolder;
  std::string ExtRoot;
  std::string TouchRoot;
  std::string ZolRoot;
  std::string ZolMobileRoot;
  std::string ZolPackagesRoot;
  std::string ServerRoot;
  int32_t SessionTimeout = 600000;
  int32_t IdleTimeoutSecs = 0;
  uint16_t Port = 8077;
  std::string Title;
  plat::TColor BGColor = 8404992;
  plat::TColor BGColorLogin = 16777215;
  std::string CharSet;
  TZolFaviconOptions FaviconOptions;
  int32_t AjaxTimeout = 30000;
  bool AsyncRequest = true;
  TZolImageCacheFormat DefaultImageFormat = cfJpeg;
  bool UseGlobalImageCache = true;
  TZolSuppressErrors SuppressErrors;
  TZolMainFormDisplayMode MainFormDisplayMode = mfWindow;
  bool AllowMultiIP = true;
  // How many shadow sessions (made, their first event not yet answered) one address may hold: 0
  // for a tenth of MaxSessions (at least 2; 25 without a session limit), below 0 for no bound.
  int32_t MaxShadowSessionsPerIP = 0;
  // A shadow session idle for less than this many seconds is never ended to make room for a new
  // one: its browser may still be loading the page.
  int32_t ShadowSessionGraceSecs = 15;
  bool AllowWebMonitor = true;
  std::string ExtLocale;
  TZolServerOptions Options;
  std::string UrlPath;
  std::string UrlReferer;
};

} // namespace zol
