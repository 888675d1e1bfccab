#pragma once
// Draws from the kernel's cryptographically secure source, for names a client must not be able
// to guess: session ids and the names under which cached files are served.
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Fills Buffer; EOSError when the kernel has no source to offer.
void secureRandomBytes(void* Buffer, size_t Size);

// Length characters of Alphabet (1 to 256 characters), each exactly as likely as any other.
std::string secureRandomString(size_t Length, std::string_view Alphabet);

} // namespace plat
