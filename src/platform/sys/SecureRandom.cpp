/*
 * Fills buffers from the kernel's getrandom and builds strings over an alphabet from 64-byte
 * batches, dropping the bytes that would skew the choice.
 */
#include "platform/sys/SecureRandom.h"

#include "platform/rtl/Exceptions.h"

#include <cerrno>
#include <sys/random.h>

namespace plat {

void secureRandomBytes(void* Buffer, size_t Size) {
  auto* out = static_cast<unsigned char*>(Buffer);
  size_t done = 0;
  while (done < Size) {
    // getrandom may return fewer bytes than asked, or fail with EINTR when a signal arrives, so
    // the loop asks again for the rest.
    const ssize_t n = getrandom(out + done, Size - done, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw EOSError("No random source: OS Error " + std::to_string(errno));
    }
    done += size_t(n);
  }
}

std::string secureRandomString(size_t Length, std::string_view Alphabet) {
  if (Alphabet.empty() || Alphabet.size() > 256)
    throw EArgumentException("An alphabet of 1 to 256 characters is needed");
  // Bytes from this value up are drawn again: taking them modulo the size would favour the
  // first characters.
  const unsigned limit = 256 - 256 % unsigned(Alphabet.size());
  std::string result;
  result.reserve(Length);
  unsigned char random[64];
  size_t used = sizeof random;
  while (result.size() < Length) {
    if (used == sizeof random) {
      secureRandomBytes(random, sizeof random);
      used = 0;
    }
    const unsigned byte = random[used++];
    if (byte < limit)
      result += Alphabet[byte % Alphabet.size()];
  }
  return result;
}

} // namespace plat
