#include "ServerFixture.h"

#include "platform/http/IdExceptions.h"
#include "platform/http/SSLOpenSSL.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

using namespace plat;
using namespace httptest;

namespace {

class PasswordSource : public TObject {
public:
  void Create() {}
  std::string password;
  int asked = 0;
  void Give(String& APassword) {
    ++asked;
    APassword = password;
  }
};

struct Handler {
  TIdServerIOHandlerSSLOpenSSL* tls = NewComponent<TIdServerIOHandlerSSLOpenSSL>(nullptr);
  PasswordSource* source = NewObject<PasswordSource>();
  Handler() { tls->SetOnGetPassword(TIdPasswordEvent(source, &PasswordSource::Give)); }
  ~Handler() {
    tls->Free();
    source->Free();
  }
};

} // namespace

TEST(SSLOptions, SettingsGiveTheLowestVersionWithTls12AlwaysOn) {
  struct Case {
    TIdSSLVersions versions;
    int lowest;
  };
  const Case cases[] = {
      {{sslvTLSv1_2}, TLS1_2_VERSION},
      {{sslvTLSv1_1}, TLS1_1_VERSION},
      {{sslvTLSv1}, TLS1_VERSION},
      {{sslvSSLv3}, SSL3_VERSION},
      {{sslvTLSv1_1, sslvTLSv1_2}, TLS1_1_VERSION},
      {{sslvSSLv23}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) {
    TIdSSLOptions* o = NewObject<TIdSSLOptions>();
    o->SetSSLVersions(c.versions);
    EXPECT_EQ(o->lowestProtocolVersion(), c.lowest) << c.versions.Bits();
    o->Free();
  }
  TIdSSLOptions* o = NewObject<TIdSSLOptions>();
  o->SetMethod(sslvTLSv1_1);
  EXPECT_TRUE(o->SSLVersions() == TIdSSLVersions{sslvTLSv1_1});
  o->SetSSLVersions({sslvTLSv1, sslvTLSv1_2});
  EXPECT_EQ(o->Method(), sslvSSLv23);
  o->SetRootCertFile("root.pem");
  TIdSSLOptions* copy = NewObject<TIdSSLOptions>();
  copy->Assign(o);
  EXPECT_EQ(copy->RootCertFile(), "root.pem");
  EXPECT_TRUE(copy->SSLVersions() == o->SSLVersions());
  copy->Free();
  o->Free();
}

TEST(SSLHandler, LoadsCertificateAndKey) {
  const TestCertificate& cert = testCertificate();
  Handler h;
  EXPECT_THROW(h.tls->nativeContext(), EIdOSSLError);
  h.tls->SSLOptions()->SetCertFile(cert.certFile);
  h.tls->SSLOptions()->SetKeyFile(cert.keyFile);
  h.tls->Init();
  EXPECT_TRUE(h.tls->Initialized());
  EXPECT_EQ(h.source->asked, 0);
  h.tls->Shutdown();
  EXPECT_FALSE(h.tls->Initialized());
}

TEST(SSLHandler, EncryptedKeysAskForTheirPassword) {
  const TestCertificate& cert = testCertificate();
  Handler h;
  h.tls->SSLOptions()->SetCertFile(cert.certFile);
  h.tls->SSLOptions()->SetKeyFile(cert.encryptedKeyFile);
  h.source->password = "wrong";
  EXPECT_THROW(h.tls->Init(), EIdOSSLError);
  EXPECT_FALSE(h.tls->Initialized());
  h.source->password = TestCertificate::kKeyPassword;
  h.tls->Init();
  EXPECT_TRUE(h.tls->Initialized());
  EXPECT_GE(h.source->asked, 2);
}

TEST(SSLHandler, UnusableFilesAreReportedWithTheirName) {
  const TestCertificate& cert = testCertificate();
  struct Case {
    std::string certFile, keyFile, rootFile, named;
  };
  const Case cases[] = {
      {cert.folder + "/missing.pem", cert.keyFile, "", "missing.pem"},
      {cert.certFile, cert.folder + "/missing-key.pem", "", "missing-key.pem"},
      {cert.keyFile, cert.keyFile, "", cert.keyFile},            // a key where the certificate belongs
      {cert.certFile, cert.keyFile, cert.keyFile, cert.keyFile}, // a root file with no certificate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    Handler h;
    h.tls->SSLOptions()->SetCertFile(c.certFile);
    h.tls->SSLOptions()->SetKeyFile(c.keyFile);
    h.tls->SSLOptions()->SetRootCertFile(c.rootFile);
    try {
      h.tls->Init();
      ADD_FAILURE() << "no exception";
    } catch (const EIdOSSLError& e) {
      EXPECT_NE(e.Message.find(c.named), std::string::npos) << e.Message;
    }
  }
}

TEST(SSLHandler, ServerWithoutUsableTlsDoesNotStart) {
  ServerFixture f;
  f.enableTLS(sslvTLSv1_2)->SSLOptions()->SetKeyFile("/nonexistent/key.pem");
  EXPECT_THROW(f.server()->SetActive(true), EIdOSSLError);
  EXPECT_FALSE(f.server()->Active());
}
