// The secure source behind session ids and cache-file names.
#include "platform/sys/SecureRandom.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

TEST(SecureRandom, StringsUseOnlyTheAlphabetAtTheAskedLength) {
  for (const std::string alphabet : {"A", "AB", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "qwe123"}) {
    for (size_t length : {size_t(0), size_t(1), size_t(6), size_t(500)}) {
      const std::string s = plat::secureRandomString(length, alphabet);
      ASSERT_EQ(s.size(), length);
      for (char c : s)
        ASSERT_NE(alphabet.find(c), std::string::npos) << alphabet;
    }
  }
}

// With an alphabet of 255 characters a plain byte modulo would draw the first one twice as
// often as any other; every count must stay near the even share.
TEST(SecureRandom, EveryCharacterIsEquallyLikely) {
  std::string alphabet;
  for (int c = 0; c < 255; ++c)
    alphabet += char(c);
  const size_t share = 400;
  const std::string s = plat::secureRandomString(alphabet.size() * share, alphabet);
  std::array<size_t, 256> counts{};
  for (unsigned char c : s)
    ++counts[c];
  for (int c = 0; c < 255; ++c) {
    EXPECT_GT(counts[c], share / 2) << c;
    EXPECT_LT(counts[c], share * 3 / 2) << c;
  }
}

TEST(SecureRandom, DrawsDoNotRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i)
    seen.insert(plat::secureRandomString(12, "abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(SecureRandom, AnAlphabetMustHaveOneTo256Characters) {
  EXPECT_THROW(plat::secureRandomString(3, ""), plat::EArgumentException);
  EXPECT_THROW(plat::secureRandomString(3, std::string(257, 'x')), plat::EArgumentException);
  EXPECT_EQ(plat::secureRandomString(3, std::string(256, 'x')), "xxx");
}

} // namespace
