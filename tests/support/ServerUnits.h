#pragma once
// The program's version record, which the server units read the framework's version from: it
// comes before the units start.
#include "platform/streaming/Resources.h"
#include "server/zolGUIConst.h"

namespace testsupport {

inline void RegisterVersionResource() {
  static const char kVersion[] = "VMajor=0\r\nVMinor=1\r\nVRelease=0\r\nVBuild=0\r\n";
  if (!plat::FindResource(zol::kBuildVersionResource))
    plat::RegisterResource(zol::kBuildVersionResource, reinterpret_cast<const uint8_t*>(kVersion),
                           sizeof kVersion - 1);
}

} // namespace testsupport
