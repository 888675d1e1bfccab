/*
 * Tests the OpenSSL server handler and its options against the certificates that testAuthority()
 * makes once per test program. The option test only checks the values the options report back. The
 * handler tests call Init on a standalone handler and expect EIdOSSLError for unusable files or a
 * wrong password. The last two tests put a handler on a ServerFixture and drive it with
 * TestClient. A Handler pairs each handler with a PasswordSource, so a test can see whether, and
 * how often, the handler asked for a key password.
 */
#include "ServerFixture.h"
#include "TestAuthority.h"
#include "TestClient.h"

#include "platform/http/IdExceptions.h"
#include "platform/http/SSLOpenSSL.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

using namespace plat;
using namespace httptest;

namespace {

// The handler's password event is bound to this object; it answers whatever password the test
// stored last and counts each request.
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

// Owns one handler and one password source for a single test. The constructor binds the password
// event before any Init, and the destructor frees the handler before the source its event points
// to.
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

// The table expects lowestProtocolVersion to be the smallest OpenSSL version number in the set, so
// {TLSv1_1, TLSv1_2} gives TLS1_1_VERSION. It expects 0 for sslvSSLv23 or an empty set.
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
    // The rows have no names, so the set's Bits() goes into the failure message to tell which row
    // failed.
    EXPECT_EQ(o->lowestProtocolVersion(), c.lowest) << c.versions.Bits();
    o->Free();
  }
  // SetMethod with one version is expected to leave a set of just that version, and a set of two
  // versions to report sslvSSLv23 as its method. Assign is expected to copy both the root file and
  // the version set.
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

// nativeContext must throw before Init. An unencrypted key must load without asking the password
// source, and Shutdown must clear Initialized.
TEST(SSLHandler, LoadsCertificateAndKey) {
  const TestAuthority& cert = testAuthority();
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

// The wrong password must make Init fail and leave the handler uninitialized; the right one must
// then succeed. Each Init has to ask at least once, so two attempts give asked of at least 2.
TEST(SSLHandler, EncryptedKeysAskForTheirPassword) {
  const TestAuthority& cert = testAuthority();
  Handler h;
  h.tls->SSLOptions()->SetCertFile(cert.certFile);
  h.tls->SSLOptions()->SetKeyFile(cert.encryptedKeyFile);
  h.source->password = "wrong";
  EXPECT_THROW(h.tls->Init(), EIdOSSLError);
  EXPECT_FALSE(h.tls->Initialized());
  h.source->password = TestAuthority::kKeyPassword;
  h.tls->Init();
  EXPECT_TRUE(h.tls->Initialized());
  EXPECT_GE(h.source->asked, 2);
}

// Each row is one unusable file, and the error message must contain the last column. The rows are
// a missing certificate, a missing key, a key file given as the certificate, and a key file given
// as the root. The missing rows search for the file name only; the other two search for the full
// path.
TEST(SSLHandler, UnusableFilesAreReportedWithTheirName) {
  const TestAuthority& cert = testAuthority();
  struct Case {
    std::string certFile, keyFile, rootFile, named;
  };
  const Case cases[] = {
      {cert.folder + "missing.pem", cert.keyFile, "", "missing.pem"},
      {cert.certFile, cert.folder + "missing-key.pem", "", "missing-key.pem"},
      {cert.keyFile, cert.keyFile, "", cert.keyFile},            // a key where the certificate belongs
      {cert.certFile, cert.keyFile, cert.keyFile, cert.keyFile}, // a root file with no certificate
  };
  for (const Case& c : cases) {
    // Tags every failure in this iteration with the name being searched for.
    SCOPED_TRACE(c.named);
    Handler h;
    h.tls->SSLOptions()->SetCertFile(c.certFile);
    h.tls->SSLOptions()->SetKeyFile(c.keyFile);
    h.tls->SSLOptions()->SetRootCertFile(c.rootFile);
    try {
      h.tls->Init();
      // Reached only when Init did not throw; any exception other than EIdOSSLError escapes the
      // loop and fails the test.
      ADD_FAILURE() << "no exception";
    } catch (const EIdOSSLError& e) {
      EXPECT_NE(e.Message.find(c.named), std::string::npos) << e.Message;
    }
  }
}

// A bad key path on the fixture's handler must make SetActive(true) throw and leave the server
// inactive.
TEST(SSLHandler, ServerWithoutUsableTlsDoesNotStart) {
  ServerFixture f;
  f.enableTLS(sslvTLSv1_2)->SSLOptions()->SetKeyFile("/nonexistent/key.pem");
  EXPECT_THROW(f.server()->SetActive(true), EIdOSSLError);
  EXPECT_FALSE(f.server()->Active());
}

// With VerifyMode set, a client is asked for a certificate, told the root's name, and let in only
// with a certificate the root signed; without one, or with one the root did not sign, the
// handshake fails (with TLS 1.3 the server's alert comes after the client's side of it, so the
// client sees it at its first read). The empty default asks for none.
TEST(SSLHandler, VerifyModeLetsInOnlyClientsWithACertificateTheRootSigned) {
  const TestAuthority& a = testAuthority();
  const TIdSSLVerifyModeSet required{sslvrfPeer, sslvrfFailIfNoPeerCert};
  // page says whether GET / must return the body. asked says whether a connected client must have
  // received a list of authorities.
  const struct {
    const char* name;
    TIdSSLVerifyModeSet mode;
    std::string cert, key;
    bool page, asked;
  } cases[] = {
      {"signed by the root", required, a.clientCertFile, a.clientKeyFile, true, true},
      {"none", required, "", "", false, true},
      {"self-signed", required, a.strangerCertFile, a.strangerKeyFile, false, true},
      {"none, peer only", {sslvrfPeer}, "", "", true, true},
      {"self-signed, peer only", {sslvrfPeer}, a.strangerCertFile, a.strangerKeyFile, false, true},
      {"none, no verification", {}, "", "", true, false},
      {"signed, no verification", {}, a.clientCertFile, a.clientKeyFile, true, false},
  };
  for (const auto& c : cases) {
    // Each row runs twice, with the client's highest version capped first at 1.2 and then at 1.3.
    for (int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(version));
      ServerFixture f;
      TIdSSLOptions* options = f.enableTLS(sslvTLSv1_2)->SSLOptions();
      options->SetCertFile(a.certFile);
      options->SetKeyFile(a.keyFile);
      // enableTLS points the root at an absent file; this replaces it with the authority's root,
      // which the server checks client certificates against.
      options->SetRootCertFile(a.rootFile);
      options->SetVerifyMode(c.mode);
      f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) {
        rs->SetContentText("page");
      };
      // start() activates the server and returns its port; the client connects with the row's
      // certificate, or with none when the strings are empty.
      TestClient client(f.start(), c.cert, c.key, version);
      // Only under TLS 1.2 is acceptance settled when the handshake ends. Under 1.3 a refused
      // client can still count as connected, so only the request below decides.
      if (version == TLS1_2_VERSION) {
        EXPECT_EQ(client.connected(), c.page) << "decided in the handshake";
      }
      // A client that never connected gets no answer, which must agree with page being false.
      const auto answer = client.connected() ? client.request("GET", "/") : std::nullopt;
      EXPECT_EQ(answer && answer->body == "page", c.page);
      // certificateAsked reads the authority list the server sent, which only a connected client
      // can have.
      if (client.connected()) {
        EXPECT_EQ(client.certificateAsked(), c.asked);
      }
    }
  }
}
