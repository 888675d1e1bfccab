#include "platform/http/SSLOpenSSL.h"

#include "platform/http/IdExceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

#include <algorithm>

#include <boost/asio/ssl/context.hpp>
#include <openssl/ssl.h>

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

// Raises for a failed load, naming what and which file with OpenSSL's reason.
void check(const boost::system::error_code& ec, const char* what, const String& file) {
  if (ec)
    throw EIdOSSLError("Could not load " + String(what) + " " + file + ": " + ec.message());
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
  check(ec, "key", FSSLOptions->KeyFile());
  if (SSL_CTX_check_private_key(handle) != 1)
    throw EIdOSSLError("The key " + FSSLOptions->KeyFile() + " does not match the certificate " +
                       FSSLOptions->CertFile());
  if (!FSSLOptions->RootCertFile().empty() && FileExists(FSSLOptions->RootCertFile())) {
    ctx->load_verify_file(FSSLOptions->RootCertFile(), ec);
    check(ec, "root certificates", FSSLOptions->RootCertFile());
  }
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
