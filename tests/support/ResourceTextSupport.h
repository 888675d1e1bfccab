#pragma once
// Form resources in their text form, for tests: a component written out as text, and a text
// registered as the resource of a class.
#include "platform/rtl/Component.h"
#include "platform/rtl/Stream.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Resources.h"
#include "platform/streaming/Writer.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace testsupport {

// The text form of what Root writes as its resource.
inline std::string ComponentResourceText(plat::TComponent* Root) {
  plat::TAutoFree<plat::TStringStream> binary(plat::NewObject<plat::TStringStream>(std::string()));
  plat::WriteComponent(binary.get(), Root);
  binary->SetPosition(0);
  plat::TAutoFree<plat::TStringStream> text(plat::NewObject<plat::TStringStream>(std::string()));
  plat::ObjectBinaryToText(binary.get(), text.get());
  return text->DataString();
}

// Text, converted to the binary form, becomes the resource named ResName from now on.
inline void RegisterResourceText(const std::string& ResName, const std::string& Text) {
  // Resources must outlive every reader; the old ones are kept.
  static std::deque<std::vector<uint8_t>> store;
  plat::TAutoFree<plat::TStringStream> in(plat::NewObject<plat::TStringStream>(Text));
  plat::TAutoFree<plat::TMemoryStream> out(plat::NewObject<plat::TMemoryStream>());
  plat::ObjectTextToBinary(in.get(), out.get());
  store.emplace_back(out->Memory(), out->Memory() + out->Size());
  plat::RegisterResource(ResName, store.back().data(), store.back().size());
}

} // namespace testsupport
