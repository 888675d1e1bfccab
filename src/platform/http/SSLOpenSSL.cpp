#include "platform/http/SSLOpenSSL.h"

#include "platform/http/IdExceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace plat {

PLAT_IMPLEMENT_PUBLISHED(TIdSSLOptions, TPersistent) {
  P.Property("RootCertFile", &TIdSSLOptions::RootCertFile, &TIdSSLOptions::SetRootCertFile);
  P.Property("CertFile", &TIdSSLOptions::CertFile, &TIdSSLOptions::SetCertFile);
  P.Property("KeyFile", &TIdSSLOptions::KeyFile, &TIdSSLOptions::SetKeyFile);
  P.Property("Method", &TIdSSLOptions::Method, &TIdSSLOptions::SetMethod).Default(sslvTLSv1);
  P.Property("SSLVersions", &TIdSSLOptions::SSLVersions, &TIdSSLOptions::SetSSLVersions)
      .Default(TIdSSLVersions{sslvTLSv1});
  P.Property("Mode", &TIdSSLOptions::Mode, &TIdSSLOptions::SetMode).Default(sslmUnassigned);
  P.Property("VerifyMode", &TIdSSLOptions::VerifyMode, &TIdSSLOptions::SetVerifyMode)
      .Default(TIdSSLVerifyModeSet{});
  P.Property("VerifyDepth", &TIdSSLOptions::VerifyDepth, &TIdSSLOptions::SetVerifyDepth).Default(0);
}
PLAT_IMPLEMENT_CLASS(TIdServerIOHandlerSSLOpenSSL, TComponent)

namespace ssl = boost::asio::ssl;

namespace {

int protocolVersionOf(TIdSSLVersion v) {
  switch (v) {
  case sslvTLSv1:
    return TLS1_VERSION;
  case sslvTLSv1_1:
    return TLS1_1_VERSION;
  case sslvTLSv1_2:
    return TLS1_2_VERSION;
  default:
    // SSL 2 and 3 are not in OpenSSL any more; their lowest is the lowest it has.
    return SSL3_VERSION;
  }
}

// Why File cannot be read, in the system's words ("No such file or directory", "Permission
// denied", "Is a directory"); empty when it can be.
std::string unreadable(const String& File) {
  const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return SysErrorMessage(errno);
  struct stat st {};
  const int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  ::close(fd);
  return err != 0 ? SysErrorMessage(err) : "";
}

// Raises for a failed load, naming what and which file with the reason: the system's when the
// file cannot be read (OpenSSL's own says no more than that a system call failed), else OpenSSL's.
void check(const boost::system::error_code& ec, const char* what, const String& file) {
  if (!ec)
    return;
  std::string reason = unreadable(file);
  if (reason.empty()) {
    reason = ec.message();
    if (ec.category() == boost::asio::error::get_ssl_category() && !ERR_reason_error_string(ec.value())) {
      char text[256];
      ERR_error_string_n(static_cast<unsigned long>(ec.value()), text, sizeof text);
      reason = text;
    }
  }
  throw EIdOSSLError("Could not load " + String(what) + " " + file + ": " + reason);
}

// OpenSSL's verify flags for the set.
int verifyFlagsOf(const TIdSSLVerifyModeSet& Mode) {
  int flags = SSL_VERIFY_NONE;
  if (Mode.Contains(sslvrfPeer))
    flags |= SSL_VERIFY_PEER;
  if (Mode.Contains(sslvrfFailIfNoPeerCert))
    flags |= SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
  if (Mode.Contains(sslvrfClientOnce))
    flags |= SSL_VERIFY_CLIENT_ONCE;
  return flags;
}

} // namespace

void TIdSSLOptions::SetMethod(TIdSSLVersion Value) {
  FMethod = Value;
  FSSLVersions = TIdSSLVersions{Value};
}

void TIdSSLOptions::SetSSLVersions(const TIdSSLVersions& Value) {
  FSSLVersions = Value;
  int count = 0;
  TIdSSLVersion only = sslvSSLv23;
  for (int i = int(sslvSSLv2); i <= int(sslvTLSv1_2); ++i)
    if (Value.Contains(TIdSSLVersion(i))) {
      ++count;
      only = TIdSSLVersion(i);
    }
  FMethod = count == 1 ? only : sslvSSLv23;
}

int TIdSSLOptions::lowestProtocolVersion() const {
  if (FSSLVersions.Empty() || FSSLVersions.Contains(sslvSSLv23))
    return 0;
  int lowest = TLS1_2_VERSION;
  for (int i = int(sslvSSLv2); i <= int(sslvTLSv1_2); ++i)
    if (FSSLVersions.Contains(TIdSSLVersion(i)))
      lowest = std::min(lowest, protocolVersionOf(TIdSSLVersion(i)));
  return lowest;
}

void TIdSSLOptions::Assign(TPersistent* Source) {
  auto* other = ObjectAs<TIdSSLOptions>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  FRootCertFile = other->FRootCertFile;
  FCertFile = other->FCertFile;
  FKeyFile = other->FKeyFile;
  FMethod = other->FMethod;
  FSSLVersions = other->FSSLVersions;
  FMode = other->FMode;
  FVerifyMode = other->FVerifyMode;
  FVerifyDepth = other->FVerifyDepth;
}

void TIdServerIOHandlerSSLOpenSSL::Create(TComponent* AOwner) {
  inherited::Create(AOwner);
  FSSLOptions = NewObject<TIdSSLOptions>();
}

TIdServerIOHandlerSSLOpenSSL::TIdServerIOHandlerSSLOpenSSL() = default;
TIdServerIOHandlerSSLOpenSSL::~TIdServerIOHandlerSSLOpenSSL() = default;

// The context itself goes with the C++ destructor, after the Destroy chain has told the servers
// that use it, so that none of them still holds it.
void TIdServerIOHandlerSSLOpenSSL::Destroy() {
  FreeAndNil(FSSLOptions);
  inherited::Destroy();
}

void TIdServerIOHandlerSSLOpenSSL::Init() {
  auto ctx = std::make_unique<ssl::context>(ssl::context::tls_server);
  SSL_CTX* handle = ctx->native_handle();
  SSL_CTX_set_min_proto_version(handle, FSSLOptions->lowestProtocolVersion());
  SSL_CTX_set_max_proto_version(handle, 0);
  ctx->set_options(ssl::context::default_workarounds | ssl::context::no_compression);
  ctx->set_password_callback([this](std::size_t, ssl::context::password_purpose) {
    String password;
    if (FOnGetPassword)
      FOnGetPassword(password);
    return password;
  });

  boost::system::error_code ec;
  ctx->use_certificate_chain_file(FSSLOptions->CertFile(), ec);
  check(ec, "certificate", FSSLOptions->CertFile());
  ctx->use_private_key_file(FSSLOptions->KeyFile(), ssl::context::pem, ec);
  // OpenSSL checks the key against the certificate as it takes it.
  const bool mismatch = ec && ec.category() == boost::asio::error::get_ssl_category() &&
                        ERR_GET_LIB(static_cast<unsigned long>(ec.value())) == ERR_LIB_X509 &&
                        ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == X509_R_KEY_VALUES_MISMATCH;
  if (!mismatch)
    check(ec, "key", FSSLOptions->KeyFile());
  if (mismatch || SSL_CTX_check_private_key(handle) != 1)
    throw EIdOSSLError("The key " + FSSLOptions->KeyFile() + " does not match the certificate " +
                       FSSLOptions->CertFile());
  // Clients are asked for a certificate only when the settings say so; one they send is checked
  // against the root certificates, whose names go to the client as the authorities it may
  // choose from. Without verification the root file is loaded when it is there.
  const String& rootFile = FSSLOptions->RootCertFile();
  const int verify = verifyFlagsOf(FSSLOptions->VerifyMode());
  if ((verify & SSL_VERIFY_PEER) || (!rootFile.empty() && FileExists(rootFile))) {
    if (rootFile.empty())
      throw EIdOSSLError("Client certificates are to be verified, but no root certificate file is set");
    ctx->load_verify_file(rootFile, ec);
    check(ec, "root certificates", rootFile);
  }
  if (verify & SSL_VERIFY_PEER) {
    STACK_OF(X509_NAME)* authorities = SSL_load_client_CA_file(rootFile.c_str());
    if (!authorities)
      throw EIdOSSLError("Could not load root certificates " + rootFile + ": no certificate in it");
    SSL_CTX_set_client_CA_list(handle, authorities);
    // A session resumed from the cache keeps its client's verified certificate only under a
    // context id; OpenSSL refuses the resumption without one.
    static const unsigned char kSessionContext[] = "zolgui";
    SSL_CTX_set_session_id_context(handle, kSessionContext, sizeof kSessionContext - 1);
  }
  SSL_CTX_set_verify(handle, verify, nullptr);
  // 0 keeps OpenSSL's own limit.
  if (FSSLOptions->VerifyDepth() > 0)
    SSL_CTX_set_verify_depth(handle, FSSLOptions->VerifyDepth());
  FContext = std::move(ctx);
}

void TIdServerIOHandlerSSLOpenSSL::Shutdown() {
  FContext.reset();
}

ssl::context& TIdServerIOHandlerSSLOpenSSL::nativeContext() const {
  if (!FContext)
    throw EIdOSSLError("The TLS handler is not initialised");
  return *FContext;
}

} // namespace plat
