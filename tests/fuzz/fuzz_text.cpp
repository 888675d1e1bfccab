// Feeds any text to the text-to-binary conversion. Text it accepts converts to a stream whose
// text converts back to the same bytes, and reading that stream ends in a component or an
// exception of the platform's family; text it refuses raises EParserError.
#include "platform/streaming/test_classes.h"

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Parser.h"

#include <cstdint>
#include <string>

using namespace plat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool registered = (stest::RegisterTestClasses(), true);
  (void)registered;
  std::string text(reinterpret_cast<const char*>(Data), Size);

  std::string binary;
  try {
    binary = stest::TextToBinary(text);
  } catch (const EParserError&) {
    return 0;
  }
  if (stest::TextToBinary(stest::BinaryToText(binary)) != binary)
    __builtin_trap();
  try {
    TAutoFree<TComponent> root(stest::ReadBinary(binary, nullptr));
  } catch (const Exception&) {
  }
  return 0;
}
