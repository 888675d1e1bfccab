#pragma once
// A certificate authority of the tests' own and what it signed, made once per test program with
// the openssl command in a temporary folder: its root certificate; a server certificate for
// localhost with its key, also under a password; a key that belongs to no certificate; a client
// certificate it signed and one it did not (self-signed), each with its key.
#include <string>

namespace httptest {

struct TestAuthority {
  std::string folder; // ends with "/"
  std::string rootFile;
  std::string certFile, keyFile, encryptedKeyFile, otherKeyFile;
  std::string clientCertFile, clientKeyFile;
  std::string strangerCertFile, strangerKeyFile;
  static constexpr const char* kKeyPassword = "authority-test-passphrase";
};
const TestAuthority& testAuthority();

} // namespace httptest
