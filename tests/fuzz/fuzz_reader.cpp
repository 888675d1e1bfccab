// Feeds any bytes to the binary component reader and to the binary-to-text conversion. Each
// input ends in a component or an exception of the platform's family, and every text that the
// conversion writes converts back into a stream that gives the same text again.
#include "platform/streaming/test_classes.h"

#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <string>

using namespace plat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool registered = (stest::RegisterTestClasses(), true);
  (void)registered;
  std::string bytes(reinterpret_cast<const char*>(Data), Size);

  try {
    TAutoFree<TComponent> root(stest::ReadBinary(bytes, nullptr));
    stest::WriteBinary(root.get());
  } catch (const Exception&) {
  }
  try {
    TAutoFree<stest::TTestForm> form(NewComponent<stest::TTestForm>(nullptr));
    stest::ReadBinary(bytes, form.get());
  } catch (const Exception&) {
  }

  std::string text;
  try {
    text = stest::BinaryToText(bytes);
  } catch (const EReadError&) {
    return 0;
  }
  if (stest::BinaryToText(stest::TextToBinary(text)) != text)
    __builtin_trap();
  return 0;
}
