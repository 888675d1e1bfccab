// The server module's option objects: their published properties, their copies and the key
// password of its TLS settings.
#include "server/zolGUIServerOptions.h"

#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/http/SSLOpenSSL.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zol {

// Each Property call binds a published name to its getter and setter; Default records that
// property's default value.
PLAT_IMPLEMENT_PUBLISHED(TZolSSL, plat::TPersistent) {
  using T = TZolSSL;
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(false);
  P.Property("SSLOptions", &T::SSLOptions, &T::SetSSLOptions);
  P.Property("SSLPassword", &T::SSLPassword, &T::SetSSLPassword);
  P.Property("SSLPasswordEnv", &T::SSLPasswordEnv, &T::SetSSLPasswordEnv);
  P.Property("SSLPasswordFile", &T::SSLPasswordFile, &T::SetSSLPasswordFile);
  P.Property("SSLPort", &T::SSLPort, &T::SetSSLPort).Default(0);
}

PLAT_IMPLEMENT_PUBLISHED(TZolConnectionFailureRecovery, plat::TPersistent) {
  using T = TZolConnectionFailureRecovery;
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
  P.Property("DetailedLog", &T::DetailedLog, &T::SetDetailedLog).Default(false);
  P.Property("FullSequenceLog", &T::FullSequenceLog, &T::SetFullSequenceLog).Default(false);
  P.Property("LogEnabled", &T::LogEnabled, &T::SetLogEnabled).Default(true);
  P.Property("ErrorMessage", &T::ErrorMessage, &T::SetErrorMessage);
  P.Property("RetryMessage", &T::RetryMessage, &T::SetRetryMessage);
  P.Property("ShowMessage", &T::ShowMessage, &T::SetShowMessage).Default(true);
  P.Property("TextColor", &T::TextColor, &T::SetTextColor).Type(plat::TColorTypeInfo()).Default(11162880);
  P.Property("ShowMaskAfterErrorCount", &T::ShowMaskAfterErrorCount, &T::SetShowMaskAfterErrorCount)
      .Default(1);
}

PLAT_IMPLEMENT_PUBLISHED(TZolServerLogger, plat::TPersistent) {
  using T = TZolServerLogger;
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
  P.Property("Options", &T::Options, &T::SetOptions)
      .Default(TZolLoggerOptions{logIndyExceptions, logSessionExceptions});
}

PLAT_IMPLEMENT_PUBLISHED(TZolHTTPServerOptions, plat::TPersistent) {
  using T = TZolHTTPServerOptions;
  P.Property("DisableKeepAliveInDebugMode", &T::DisableKeepAliveInDebugMode,
             &T::SetDisableKeepAliveInDebugMode)
      .Default(true);
  P.Property("KeepAlive", &T::KeepAlive, &T::SetKeepAlive).Default(true);
  P.Property("MaxAliveSecs", &T::MaxAliveSecs, &T::SetMaxAliveSecs).Default(120);
  P.Property("MaxPoolSize", &T::MaxPoolSize, &T::SetMaxPoolSize).Default(200);
}

PLAT_IMPLEMENT_PUBLISHED(TZolISAPI, plat::TPersistent) {
  using T = TZolISAPI;
  P.Property("AsyncMode", &T::AsyncMode, &T::SetAsyncMode).Default(false);
  P.Property("LegacyOmniHttpd", &T::LegacyOmniHttpd, &T::SetLegacyOmniHttpd).Default(false);
  P.Property("ThreadPoolEnabled", &T::ThreadPoolEnabled, &T::SetThreadPoolEnabled).Default(true);
  P.Property("ThreadPoolsize", &T::ThreadPoolsize, &T::SetThreadPoolsize).Default(100);
  P.Property("ThreadRecycleCount", &T::ThreadRecycleCount, &T::SetThreadRecycleCount).Default(100);
  P.Property("ThreadStackSize", &T::ThreadStackSize, &T::SetThreadStackSize).Default(0);
}

PLAT_IMPLEMENT_PUBLISHED(TZolGUIServerLimits, plat::TPersistent) {
  using T = TZolGUIServerLimits;
  P.Property("ThreadPoolSize", &T::ThreadPoolSize, &T::SetThreadPoolSize).Default(250);
  P.Property("MaxNestedWaits", &T::MaxNestedWaits, &T::SetMaxNestedWaits).Default(T::kDefaultMaxNestedWaits);
  P.Property("MaxSessions", &T::MaxSessions, &T::SetMaxSessions).Default(T::kDefaultMaxSessions);
  P.Property("MaxRequests", &T::MaxRequests, &T::SetMaxRequests).Default(50);
  P.Property("MaxConnections", &T::MaxConnections, &T::SetMaxConnections).Default(500);
  P.Property("MaxGDIObjects", &T::MaxGDIObjects, &T::SetMaxGDIObjects).Default(10000);
  P.Property("SessionRestrict", &T::SessionRestrict, &T::SetSessionRestrict).Default(srNone);
  P.Property("AntiFloodPerIP", &T::AntiFloodPerIP, &T::SetAntiFloodPerIP).Default(0);
}

PLAT_IMPLEMENT_PUBLISHED(TZolExServerOptions, plat::TPersistent) {
  using T = TZolExServerOptions;
  P.Property("PatchVCL", &T::PatchVCL, &T::SetPatchVCL).Default(true);
  P.Property("AllowUIChangeInDataRequest", &T::AllowUIChangeInDataRequest, &T::SetAllowUIChangeInDataRequest)
      .Default(true);
  P.Property("XFrameOptions", &T::XFrameOptions, &T::SetXFrameOptions).Default(zxoDefault);
}

// These names are the ones a front server may set by text through "node_params", such as
// "RecycleAfterSecs=60".
PLAT_IMPLEMENT_PUBLISHED(TZolNodeRecycling, plat::TPersistent) {
  using T = TZolNodeRecycling;
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
  P.Property("RecycleAfterSecs", &T::RecycleAfterSecs, &T::SetRecycleAfterSecs).Default(3600);
  P.Property("RecycleAfterSessions", &T::RecycleAfterSessions, &T::SetRecycleAfterSessions).Default(0);
  P.Property("RecycleAfterIdleSecs", &T::RecycleAfterIdleSecs, &T::SetRecycleAfterIdleSecs).Default(300);
  P.Property("RecycleWhenEmpty", &T::RecycleWhenEmpty, &T::SetRecycleWhenEmpty).Default(true);
}

PLAT_IMPLEMENT_PUBLISHED(TZolBrindleNode, plat::TPersistent) {
  // Published as a nested object, so its settings are reached through the owner.
  P.Property("NodeRecycling", &TZolBrindleNode::NodeRecycling, &TZolBrindleNode::SetNodeRecycling);
}

namespace {

// Copies every field of a settings object of the same class; anything else goes to the
// platform's Assign, which raises for classes that do not know each other.
template <class T, class F> bool assignSame(plat::TPersistent* Source, F&& CopyFields) {
  // When Source is not a T, ObjectAs gives null, and the caller falls back to the inherited
  // Assign.
  auto* s = plat::ObjectAs<T>(Source);
  if (!s)
    return false;
  CopyFields(*s);
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Option objects

void TZolSSL::Create() {
  // The certificate, key and root file names are relative; KeyPassword resolves its own file
  // against a start path.
  FSSLOptions = plat::NewObject<plat::TIdSSLOptions>();
  FSSLOptions->SetRootCertFile("root.pem");
  FSSLOptions->SetCertFile("cert.pem");
  FSSLOptions->SetKeyFile("key.pem");
  FSSLOptions->SetMethod(plat::sslvTLSv1_1);
}

void TZolSSL::Destroy() {
  plat::FreeAndNil(FSSLOptions);
  inherited::Destroy();
}

void TZolSSL::SetSSLOptions(plat::TIdSSLOptions* Value) {
  // Value is copied into the owned object rather than taken, so FSSLOptions stays owned and freed
  // by this object.
  FSSLOptions->Assign(Value);
}

namespace {

// The first line of the file, without its line end, into Line. Answers 0 or the system's error
// number (EISDIR for a folder); ENODATA for a file without a byte.
int readFirstLine(const std::string& Name, std::string& Line) {
  const int fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  struct stat st {};
  // A failed fstat gives its errno; a folder gives EISDIR without any read; only otherwise does
  // reading begin.
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  std::string text;
  char buf[4096];
  // Reading stops at the first newline, at end of file, or once 65536 bytes are held; a file with
  // no newline that early gives all the bytes read as the line.
  while (err == 0 && text.find('\n') == std::string::npos && text.size() < 65536) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      err = errno;
    // A zero read is end of file; a failed one has already set err.
    if (n <= 0)
      break;
    text.append(buf, size_t(n));
  }
  ::close(fd);
  // Only a file with no byte at all is ENODATA; a file that starts with a newline gives an empty
  // line and success.
  if (err == 0 && text.empty())
    err = ENODATA;
  if (err != 0)
    return err;
  // "secret\r\nmore" gives "secret": the text is cut at the first newline and one trailing
  // carriage return is dropped.
  Line = text.substr(0, text.find('\n'));
  if (!Line.empty() && Line.back() == '\r')
    Line.pop_back();
  return 0;
}

} // namespace

std::string TZolSSL::KeyPassword(const std::string& StartPath, std::vector<std::string>* PassedOver) const {
  // Sources are tried in order, variable, then file, then the inline password; each one passed
  // over adds a reason to PassedOver when it is given.
  if (!FSSLPasswordEnv.empty()) {
    // An empty value is no password, as an empty file is none: taken, it would only end in an
    // unexplained "bad decrypt".
    const char* v = std::getenv(FSSLPasswordEnv.c_str());
    if (v && *v)
      return v;
    if (PassedOver)
      PassedOver->push_back("The key password variable SSL.SSLPasswordEnv \"" + FSSLPasswordEnv + "\" " +
                            (v ? "is empty" : "is not set") + "; it is passed over.");
  }
  if (!FSSLPasswordFile.empty()) {
    // The name is resolved against StartPath, then put in the platform's native form.
    const std::string name = plat::ToNativePath(TranslateFullPath(StartPath, FSSLPasswordFile, false));
    std::string line;
    const int err = readFirstLine(name, line);
    if (err == 0)
      return line;
    if (PassedOver)
      PassedOver->push_back("The key password file SSL.SSLPasswordFile \"" + name + "\" " +
                            (err == ENODATA ? "is empty" : "cannot be read: " + plat::SysErrorMessage(err)) +
                            "; it is passed over.");
  }
  // Returned as it stands, possibly empty, when neither source above gave a password.
  return FSSLPassword;
}

void TZolSSL::Assign(plat::TPersistent* Source) {
  // Each field is copied; the TLS options are copied into this object's own instance, so no
  // pointer is shared with Source.
  if (!assignSame<TZolSSL>(Source, [this](TZolSSL& s) {
        FEnabled = s.FEnabled;
        FSSLOptions->Assign(s.FSSLOptions);
        FSSLPassword = s.FSSLPassword;
        FSSLPasswordEnv = s.FSSLPasswordEnv;
        FSSLPasswordFile = s.FSSLPasswordFile;
        FSSLPort = s.FSSLPort;
      }))
    inherited::Assign(Source);
}

void TZolConnectionFailureRecovery::Assign(plat::TPersistent* Source) {
  // Same pattern: all nine published fields are copied when Source is the same class.
  if (!assignSame<TZolConnectionFailureRecovery>(Source, [this](TZolConnectionFailureRecovery& s) {
        FEnabled = s.FEnabled;
        FDetailedLog = s.FDetailedLog;
        FFullSequenceLog = s.FFullSequenceLog;
        FLogEnabled = s.FLogEnabled;
        FErrorMessage = s.FErrorMessage;
        FRetryMessage = s.FRetryMessage;
        FShowMessage = s.FShowMessage;
        FTextColor = s.FTextColor;
        FShowMaskAfterErrorCount = s.FShowMaskAfterErrorCount;
      }))
    inherited::Assign(Source);
}

void TZolServerLogger::Assign(plat::TPersistent* Source) {
  if (!assignSame<TZolServerLogger>(Source, [this](TZolServerLogger& s) {
        FEnabled = s.FEnabled;
        FOptions = s.FOptions;
      }))
    inherited::Assign(Source);
}

void TZolHTTPServerOptions::Assign(plat::TPersistent* Source) {
  if (!assignSame<TZolHTTPServerOptions>(Source, [this](TZolHTTPServerOptions& s) {
        FDisableKeepAliveInDebugMode = s.FDisableKeepAliveInDebugMode;
        FKeepAlive = s.FKeepAlive;
        FMaxAliveSecs = s.FMaxAliveSecs;
        FMaxPoolSize = s.FMaxPoolSize;
      }))
    inherited::Assign(Source);
}

void TZolISAPI::Assign(plat::TPersistent* Source) {
  if (!assignSame<TZolISAPI>(Source, [this](TZolISAPI& s) {
        FAsyncMode = s.FAsyncMode;
        FLegacyOmniHttpd = s.FLegacyOmniHttpd;
        FThreadPoolEnabled = s.FThreadPoolEnabled;
        FThreadPoolsize = s.FThreadPoolsize;
        FThreadRecycleCount = s.FThreadRecycleCount;
        FThreadStackSize = s.FThreadStackSize;
      }))
    inherited::Assign(Source);
}

void TZolGUIServerLimits::Create(TZolGUIServerModule* AServer) {
  // The module is kept as given; nothing here frees it.
  FServer = AServer;
}

void TZolGUIServerLimits::Assign(plat::TPersistent* Source) {
  if (!assignSame<TZolGUIServerLimits>(Source, [this](TZolGUIServerLimits& s) {
        FThreadPoolSize = s.FThreadPoolSize;
        FMaxNestedWaits = s.FMaxNestedWaits;
        FMaxSessions = s.FMaxSessions;
        FMaxRequests = s.FMaxRequests;
        FMaxConnections = s.FMaxConnections;
        FMaxGDIObjects = s.FMaxGDIObjects;
        FSessionRestrict = s.FSessionRestrict;
        FAntiFloodPerIP = s.FAntiFloodPerIP;
      }))
    inherited::Assign(Source);
}

void TZolExServerOptions::Assign(plat::TPersistent* Source) {
  if (!assignSame<TZolExServerOptions>(Source, [this](TZolExServerOptions& s) {
        FPatchVCL = s.FPatchVCL;
        FAllowUIChangeInDataRequest = s.FAllowUIChangeInDataRequest;
        FXFrameOptions = s.FXFrameOptions;
      }))
    inherited::Assign(Source);
}

void TZolNodeRecycling::Assign(plat::TPersistent* Source) {
  // This copy is what lets applyNodeParams fill a draft and then move it into the live settings in
  // one step.
  if (!assignSame<TZolNodeRecycling>(Source, [this](TZolNodeRecycling& s) {
        FEnabled = s.FEnabled;
        FRecycleAfterSecs = s.FRecycleAfterSecs;
        FRecycleAfterSessions = s.FRecycleAfterSessions;
        FRecycleAfterIdleSecs = s.FRecycleAfterIdleSecs;
        FRecycleWhenEmpty = s.FRecycleWhenEmpty;
      }))
    inherited::Assign(Source);
}

void TZolBrindleNode::Create() {
  // Owned: made here and freed in Destroy.
  FNodeRecycling = plat::NewObject<TZolNodeRecycling>();
}

void TZolBrindleNode::Destroy() {
  plat::FreeAndNil(FNodeRecycling);
  inherited::Destroy();
}

void TZolBrindleNode::Assign(plat::TPersistent* Source) {
  // The nested settings are copied into this object's own instance, not shared with Source.
  if (!assignSame<TZolBrindleNode>(Source,
                                   [this](TZolBrindleNode& s) { FNodeRecycling->Assign(s.FNodeRecycling); }))
    inherited::Assign(Source);
}

} // namespace zol
