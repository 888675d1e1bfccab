/*
 * Makes the tests' certificate authority on first use by running the openssl command into a fresh
 * temporary folder, and removes the folder when the program ends. makeAuthority sets every path
 * first. It then makes the root, two certificates the root signs, a self-signed one, a lone key
 * and an encrypted copy of the server key. testAuthority keeps the result in a function-local
 * static, so this work is done at most once.
 */
#include "TestAuthority.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace httptest {

namespace {

// The command's output is discarded; any nonzero exit status throws with the command in the
// message.
void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

// Shared start of each key-and-request command: a new unencrypted key on the prime256v1 curve,
// valid for two days.
const std::string kNewKey = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";

TestAuthority makeAuthority() {
  // mkdtemp rewrites the six X's in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/zol-authority-XXXXXX";
  if (!mkdtemp(pattern))
    throw std::runtime_error("no temporary folder");
  TestAuthority a;
  const std::string f = a.folder = std::string(pattern) + "/";
  a.rootFile = f + "root.pem";
  a.certFile = f + "cert.pem";
  a.keyFile = f + "key.pem";
  a.encryptedKeyFile = f + "key-encrypted.pem";
  a.otherKeyFile = f + "other-key.pem";
  a.clientCertFile = f + "client.pem";
  a.clientKeyFile = f + "client-key.pem";
  a.strangerCertFile = f + "stranger.pem";
  a.strangerKeyFile = f + "stranger-key.pem";
  run(kNewKey + " -x509 -subj /CN=ZolTestRoot -keyout " + f + "root-key.pem -out " + a.rootFile);
  // Each signed certificate takes the next serial: 1 for localhost and 2 for client.
  int serial = 1;
  auto signedByRoot = [&](const std::string& Name, const std::string& Cert, const std::string& Key) {
    run(kNewKey + " -subj /CN=" + Name + " -keyout " + Key + " -out " + f + Name + ".csr");
    run("openssl x509 -req -days 2 -in " + f + Name + ".csr -CA " + a.rootFile + " -CAkey " + f +
        "root-key.pem -set_serial " + std::to_string(serial++) + " -out " + Cert);
  };
  signedByRoot("localhost", a.certFile, a.keyFile);
  signedByRoot("client", a.clientCertFile, a.clientKeyFile);
  // Same subject as the client certificate but self-signed, so only the signature tells the two
  // apart.
  run(kNewKey + " -x509 -subj /CN=client -keyout " + a.strangerKeyFile + " -out " + a.strangerCertFile);
  run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + a.otherKeyFile);
  run("openssl pkey -in " + a.keyFile + " -aes256 -passout pass:" + TestAuthority::kKeyPassword + " -out " +
      a.encryptedKeyFile);
  return a;
}

struct AuthorityHolder {
  TestAuthority authority = makeAuthority();
  ~AuthorityHolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal at exit from throwing out of a destructor.
    std::filesystem::remove_all(authority.folder, ec);
  }
};

} // namespace

const TestAuthority& testAuthority() {
  // Built on the first call, at most once even across threads, and destroyed at program end, which
  // removes the folder.
  static AuthorityHolder holder;
  return holder.authority;
}

} // namespace httptest
