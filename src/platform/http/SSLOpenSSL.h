#pragma once
// The server's TLS handler on OpenSSL: the certificate, key and root files, the lowest protocol
// version the settings allow and the key password, turned into the TLS context that every
// TLS connection of the server shares. TLS 1.2 and 1.3 stay on whatever the settings say, since
// browsers and OpenSSL refuse anything older; an older setting only lets older clients in too.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"

#include <memory>

namespace boost::asio::ssl {
class context;
}

namespace plat {

PLAT_ENUM(TIdSSLVersion, sslvSSLv2, sslvSSLv23, sslvSSLv3, sslvTLSv1, sslvTLSv1_1, sslvTLSv1_2)
using TIdSSLVersions = TSet<TIdSSLVersion>;
// The side a TLS end plays, and what it asks of its peer's certificate: OpenSSL's verify flags
// (SSL_VERIFY_PEER, SSL_VERIFY_FAIL_IF_NO_PEER_CERT, SSL_VERIFY_CLIENT_ONCE). A server acts as a
// server; with an empty VerifyMode it asks clients for no certificate.
PLAT_ENUM(TIdSSLMode, sslmUnassigned, sslmClient, sslmServer, sslmBoth)
PLAT_ENUM(TIdSSLVerifyMode, sslvrfPeer, sslvrfFailIfNoPeerCert, sslvrfClientOnce)
using TIdSSLVerifyModeSet = TSet<TIdSSLVerifyMode>;

class TIdSSLOptions : public TPersistent {
  PLAT_CLASS(TIdSSLOptions, TPersistent)
public:
  virtual void Create() {}

  const String& RootCertFile() const { return FRootCertFile; }
  void SetRootCertFile(const String& Value) { FRootCertFile = Value; }
  const String& CertFile() const { return FCertFile; }
  void SetCertFile(const String& Value) { FCertFile = Value; }
  const String& KeyFile() const { return FKeyFile; }
  void SetKeyFile(const String& Value) { FKeyFile = Value; }

  // Setting Method makes it the only member of SSLVersions; setting several versions makes
  // Method sslvSSLv23 ("any").
  TIdSSLVersion Method() const { return FMethod; }
  void SetMethod(TIdSSLVersion Value);
  const TIdSSLVersions& SSLVersions() const { return FSSLVersions; }
  void SetSSLVersions(const TIdSSLVersions& Value);

  TIdSSLMode Mode() const { return FMode; }
  void SetMode(TIdSSLMode Value) { FMode = Value; }
  const TIdSSLVerifyModeSet& VerifyMode() const { return FVerifyMode; }
  void SetVerifyMode(const TIdSSLVerifyModeSet& Value) { FVerifyMode = Value; }
  int VerifyDepth() const { return FVerifyDepth; }
  void SetVerifyDepth(int Value) { FVerifyDepth = Value; }

  // The lowest protocol version a server with these options accepts, as OpenSSL numbers it
  // (TLS1_2_VERSION at most); 0 lets OpenSSL choose.
  int lowestProtocolVersion() const;

  void Assign(TPersistent* Source) override;

private:
  String FRootCertFile;
  String FCertFile;
  String FKeyFile;
  TIdSSLVersion FMethod = sslvTLSv1;
  TIdSSLVersions FSSLVersions{sslvTLSv1};
  TIdSSLMode FMode = sslmUnassigned;
  TIdSSLVerifyModeSet FVerifyMode;
  int FVerifyDepth = 0;
};

using TIdPasswordEvent = TEvent<void(String& APassword)>;

class TIdServerIOHandlerSSLOpenSSL : public TComponent {
  PLAT_CLASS(TIdServerIOHandlerSSLOpenSSL, TComponent)
public:
  TIdServerIOHandlerSSLOpenSSL(); // out of line, where the context type is complete
  void Create(TComponent* AOwner) override;

  // Owned; SetSSLOptions copies the values.
  TIdSSLOptions* SSLOptions() const { return FSSLOptions; }
  void SetSSLOptions(TIdSSLOptions* Value) { FSSLOptions->Assign(Value); }
  // Asked for the password of an encrypted key file.
  const TIdPasswordEvent& OnGetPassword() const { return FOnGetPassword; }
  void SetOnGetPassword(const TIdPasswordEvent& Value) { FOnGetPassword = Value; }

  // Builds the TLS context from the options: certificate chain, key (checked against the
  // certificate), the root certificates (when the file exists; always when clients are
  // verified) and the verification of clients (VerifyMode and VerifyDepth, as OpenSSL reads
  // them). EIdOSSLError with the file and the reason when one cannot be used: the system's when
  // it cannot be read, else OpenSSL's.
  void Init();
  // Lets the context go; connections that still use it keep it until they end.
  void Shutdown();
  bool Initialized() const { return FContext != nullptr; }

  // The context for the server's TLS streams; EIdOSSLError before Init.
  boost::asio::ssl::context& nativeContext() const;

protected:
  ~TIdServerIOHandlerSSLOpenSSL() override;
  void Destroy() override;

private:
  TIdSSLOptions* FSSLOptions = nullptr; // owned
  TIdPasswordEvent FOnGetPassword;
  std::unique_ptr<boost::asio::ssl::context> FContext;
};

} // namespace plat
