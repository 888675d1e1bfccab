#pragma once
// The server module's settings. Its own values, what its published properties read and write,
// are kept in one plain struct; the groups it publishes as objects of their own (limits, TLS,
// logging, the listener's connections and the others) are the option classes below, which the
// module owns and copies into on assignment. Nothing the module works out from these is here.
#include "components/zolGUITypes.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {
class TIdSSLOptions;
} // namespace plat

namespace zol {

class TZolGUIServerModule;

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

PLAT_ENUM(TZolLoggerOption, logIndyExceptions, logSessionExceptions)
using TZolLoggerOptions = plat::TSet<TZolLoggerOption>;

PLAT_ENUM(TZolSessionRestrict, srNone, srOnePerIP, srOnePerPC)

// HTTPS of the listener. The key's password never appears in a log line or a message; a
// deployment may keep it out of the executable in an environment variable or a file.
class TZolSSL : public plat::TPersistent {
  PLAT_CLASS(TZolSSL, plat::TPersistent)
public:
  virtual void Create();

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  // Owned; the setter copies. File names are relative to the start folder.
  plat::TIdSSLOptions* SSLOptions() const { return FSSLOptions; }
  void SetSSLOptions(plat::TIdSSLOptions* Value);
  const std::string& SSLPassword() const { return FSSLPassword; }
  void SetSSLPassword(const std::string& Value) { FSSLPassword = Value; }
  // The name of an environment variable that holds the password.
  const std::string& SSLPasswordEnv() const { return FSSLPasswordEnv; }
  void SetSSLPasswordEnv(const std::string& Value) { FSSLPasswordEnv = Value; }
  // A file whose first line is the password, relative to the start folder.
  const std::string& SSLPasswordFile() const { return FSSLPasswordFile; }
  void SetSSLPasswordFile(const std::string& Value) { FSSLPasswordFile = Value; }
  // 0: every listening port speaks TLS; else only this one, added when it is not the port.
  uint16_t SSLPort() const { return FSSLPort; }
  void SetSSLPort(uint16_t Value) { FSSLPort = Value; }

  // The password for the key: from the named environment variable when it is set and not empty,
  // else from the first line of the named file when it can be read and is not empty, else
  // SSLPassword. Relative file names are read against StartPath. A source that is named but
  // cannot be used is passed over, and PassedOver (when given) gets a line that names it and says
  // why.
  std::string KeyPassword(const std::string& StartPath, std::vector<std::string>* PassedOver = nullptr) const;

  void Assign(plat::TPersistent* Source) override;

protected:
  void Destroy() override;

private:
  bool FEnabled = false;
  plat::TIdSSLOptions* FSSLOptions = nullptr; // owned
  std::string FSSLPassword;
  std::string FSSLPasswordEnv;
  std::string FSSLPasswordFile;
  uint16_t FSSLPort = 0;
};

// How the browser recovers Ajax answers lost on the way.
class TZolConnectionFailureRecovery : public plat::TPersistent {
  PLAT_CLASS(TZolConnectionFailureRecovery, plat::TPersistent)
public:
  virtual void Create() {}

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool DetailedLog() const { return FDetailedLog; }
  void SetDetailedLog(bool Value) { FDetailedLog = Value; }
  bool FullSequenceLog() const { return FFullSequenceLog; }
  void SetFullSequenceLog(bool Value) { FFullSequenceLog = Value; }
  bool LogEnabled() const { return FLogEnabled; }
  void SetLogEnabled(bool Value) { FLogEnabled = Value; }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  void SetErrorMessage(const std::string& Value) { FErrorMessage = Value; }
  const std::string& RetryMessage() const { return FRetryMessage; }
  void SetRetryMessage(const std::string& Value) { FRetryMessage = Value; }
  bool ShowMessage() const { return FShowMessage; }
  void SetShowMessage(bool Value) { FShowMessage = Value; }
  plat::TColor TextColor() const { return FTextColor; }
  void SetTextColor(plat::TColor Value) { FTextColor = Value; }
  // Negative values become 0.
  int32_t ShowMaskAfterErrorCount() const { return FShowMaskAfterErrorCount; }
  void SetShowMaskAfterErrorCount(int32_t Value) { FShowMaskAfterErrorCount = Value < 0 ? 0 : Value; }

  void Assign(plat::TPersistent* Source) override;

private:
  bool FEnabled = true;
  bool FDetailedLog = false;
  bool FFullSequenceLog = false;
  bool FLogEnabled = true;
  std::string FErrorMessage = "Connection Error";
  std::string FRetryMessage = "Retrying...";
  bool FShowMessage = true;
  plat::TColor FTextColor = 11162880;
  int32_t FShowMaskAfterErrorCount = 1;
};

// Whether the server writes its log, and which exceptions it leaves out of it.
class TZolServerLogger : public plat::TPersistent {
  PLAT_CLASS(TZolServerLogger, plat::TPersistent)
public:
  virtual void Create() {}

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  TZolLoggerOptions Options() const { return FOptions; }
  void SetOptions(TZolLoggerOptions Value) { FOptions = Value; }

  void Assign(plat::TPersistent* Source) override;

private:
  bool FEnabled = true;
  TZolLoggerOptions FOptions{logIndyExceptions, logSessionExceptions};
};

// Connection settings of the listener.
class TZolHTTPServerOptions : public plat::TPersistent {
  PLAT_CLASS(TZolHTTPServerOptions, plat::TPersistent)
public:
  virtual void Create() {}

  bool DisableKeepAliveInDebugMode() const { return FDisableKeepAliveInDebugMode; }
  void SetDisableKeepAliveInDebugMode(bool Value) { FDisableKeepAliveInDebugMode = Value; }
  bool KeepAlive() const { return FKeepAlive; }
  void SetKeepAlive(bool Value) { FKeepAlive = Value; }
  int32_t MaxAliveSecs() const { return FMaxAliveSecs; }
  void SetMaxAliveSecs(int32_t Value) { FMaxAliveSecs = Value; }
  int32_t MaxPoolSize() const { return FMaxPoolSize; }
  void SetMaxPoolSize(int32_t Value) { FMaxPoolSize = Value; }

  void Assign(plat::TPersistent* Source) override;

private:
  bool FDisableKeepAliveInDebugMode = true;
  bool FKeepAlive = true;
  int32_t FMaxAliveSecs = 120;
  int32_t FMaxPoolSize = 200;
};

// Settings of a server hosted as a web-server extension. The stand-alone server keeps them
// only so that resources written for such a server still read.
class TZolISAPI : public plat::TPersistent {
  PLAT_CLASS(TZolISAPI, plat::TPersistent)
public:
  virtual void Create() {}

  bool AsyncMode() const { return FAsyncMode; }
  void SetAsyncMode(bool Value) { FAsyncMode = Value; }
  bool LegacyOmniHttpd() const { return FLegacyOmniHttpd; }
  void SetLegacyOmniHttpd(bool Value) { FLegacyOmniHttpd = Value; }
  bool ThreadPoolEnabled() const { return FThreadPoolEnabled; }
  void SetThreadPoolEnabled(bool Value) { FThreadPoolEnabled = Value; }
  int32_t ThreadPoolsize() const { return FThreadPoolsize; }
  void SetThreadPoolsize(int32_t Value) { FThreadPoolsize = Value; }
  int32_t ThreadRecycleCount() const { return FThreadRecycleCount; }
  void SetThreadRecycleCount(int32_t Value) { FThreadRecycleCount = Value; }
  // A non-zero value below 32768 becomes 32768.
  uint32_t ThreadStackSize() const { return FThreadStackSize; }
  void SetThreadStackSize(uint32_t Value) {
    FThreadStackSize = (Value != 0 && Value < 32768) ? 32768 : Value;
  }

  void Assign(plat::TPersistent* Source) override;

private:
  bool FAsyncMode = false;
  bool FLegacyOmniHttpd = false;
  bool FThreadPoolEnabled = true;
  int32_t FThreadPoolsize = 100;
  int32_t FThreadRecycleCount = 100;
  uint32_t FThreadStackSize = 0;
};

// The server's limits on sessions, requests and connections.
class TZolGUIServerLimits : public plat::TPersistent {
  PLAT_CLASS(TZolGUIServerLimits, plat::TPersistent)
public:
  virtual void Create(TZolGUIServerModule* AServer);

  TZolGUIServerModule* Server() const { return FServer; }
  int32_t ThreadPoolSize() const { return FThreadPoolSize; }
  void SetThreadPoolSize(int32_t Value) { FThreadPoolSize = Value; }
  // Blocking waits (dialogs, modal forms) one session may have open at once, one inside the
  // other; a further one is refused as one that cannot block. Every wait keeps its handler's
  // frames on the session's worker stack, so a client that clicks again and again behind a
  // dialog it never answers would otherwise run that stack out and end the process. People
  // nest a few at most (a modal form that asks a question that opens another); 32 leaves wide
  // room for that while the stack the workers get for it stays small.
  int32_t MaxNestedWaits() const { return FMaxNestedWaits; }
  void SetMaxNestedWaits(int32_t Value) { FMaxNestedWaits = Value; }
  int32_t MaxSessions() const { return FMaxSessions; }
  void SetMaxSessions(int32_t Value) { FMaxSessions = Value; }
  bool IsMaxSessionsStored() const { return FMaxSessions != kDefaultMaxSessions; }
  int32_t MaxRequests() const { return FMaxRequests; }
  void SetMaxRequests(int32_t Value) { FMaxRequests = Value; }
  int32_t MaxConnections() const { return FMaxConnections; }
  void SetMaxConnections(int32_t Value) { FMaxConnections = Value; }
  int32_t MaxGDIObjects() const { return FMaxGDIObjects; }
  void SetMaxGDIObjects(int32_t Value) { FMaxGDIObjects = Value; }
  TZolSessionRestrict SessionRestrict() const { return FSessionRestrict; }
  void SetSessionRestrict(TZolSessionRestrict Value) { FSessionRestrict = Value; }
  // Milliseconds between two new sessions of one address; 0: no limit.
  int32_t AntiFloodPerIP() const { return FAntiFloodPerIP; }
  void SetAntiFloodPerIP(int32_t Value) { FAntiFloodPerIP = Value; }

  void Assign(plat::TPersistent* Source) override;

  static constexpr int32_t kDefaultMaxSessions = 250;
  static constexpr int32_t kDefaultMaxNestedWaits = 32;

private:
  TZolGUIServerModule* FServer = nullptr; // not owned: the module owns this object
  int32_t FThreadPoolSize = 250;
  int32_t FMaxNestedWaits = kDefaultMaxNestedWaits;
  int32_t FMaxSessions = kDefaultMaxSessions;
  int32_t FMaxRequests = 50;
  int32_t FMaxConnections = 500;
  int32_t FMaxGDIObjects = 10000;
  TZolSessionRestrict FSessionRestrict = srNone;
  int32_t FAntiFloodPerIP = 0;
};

// Switches that change how the server and its sessions behave beyond the main options.
class TZolExServerOptions : public plat::TPersistent {
  PLAT_CLASS(TZolExServerOptions, plat::TPersistent)
public:
  virtual void Create() {}

  bool PatchVCL() const { return FPatchVCL; }
  void SetPatchVCL(bool Value) { FPatchVCL = Value; }
  bool AllowUIChangeInDataRequest() const { return FAllowUIChangeInDataRequest; }
  void SetAllowUIChangeInDataRequest(bool Value) { FAllowUIChangeInDataRequest = Value; }
  TZolXFrameOptions XFrameOptions() const { return FXFrameOptions; }
  void SetXFrameOptions(TZolXFrameOptions Value) { FXFrameOptions = Value; }

  void Assign(plat::TPersistent* Source) override;

private:
  bool FPatchVCL = true;
  bool FAllowUIChangeInDataRequest = true;
  TZolXFrameOptions FXFrameOptions = zxoDefault;
};

// When a node behind a front server asks to be replaced by a fresh process.
class TZolNodeRecycling : public plat::TPersistent {
  PLAT_CLASS(TZolNodeRecycling, plat::TPersistent)
public:
  virtual void Create() {}

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  int32_t RecycleAfterSecs() const { return FRecycleAfterSecs; }
  void SetRecycleAfterSecs(int32_t Value) { FRecycleAfterSecs = Value; }
  int32_t RecycleAfterSessions() const { return FRecycleAfterSessions; }
  void SetRecycleAfterSessions(int32_t Value) { FRecycleAfterSessions = Value; }
  int32_t RecycleAfterIdleSecs() const { return FRecycleAfterIdleSecs; }
  void SetRecycleAfterIdleSecs(int32_t Value) { FRecycleAfterIdleSecs = Value; }
  bool RecycleWhenEmpty() const { return FRecycleWhenEmpty; }
  void SetRecycleWhenEmpty(bool Value) { FRecycleWhenEmpty = Value; }

  void Assign(plat::TPersistent* Source) override;

private:
  bool FEnabled = true;
  int32_t FRecycleAfterSecs = 3600;
  int32_t FRecycleAfterSessions = 0;
  int32_t FRecycleAfterIdleSecs = 300;
  bool FRecycleWhenEmpty = true;
};

// The node's own settings, which the front server sends it.
class TZolBrindleNode : public plat::TPersistent {
  PLAT_CLASS(TZolBrindleNode, plat::TPersistent)
public:
  virtual void Create();

  TZolNodeRecycling* NodeRecycling() const { return FNodeRecycling; }
  void SetNodeRecycling(TZolNodeRecycling* Value) { FNodeRecycling->Assign(Value); }

  void Assign(plat::TPersistent* Source) override;

protected:
  void Destroy() override;

private:
  TZolNodeRecycling* FNodeRecycling = nullptr; // owned
};

} // namespace zol
