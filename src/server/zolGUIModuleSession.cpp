/*
 * Keeps one process-wide road behind a mutex; each lookup copies it under the lock and calls its
 * function after the lock is released, so installing a road never waits on a running lookup.
 */
#include "server/zolGUIModuleSession.h"

#include <mutex>

namespace zol {

namespace {
std::mutex gRoadLock;
TZolModuleSessionRoad gRoad;

TZolModuleSessionRoad road() {
  std::lock_guard lock(gRoadLock);
  return gRoad;
}
} // namespace

TZolModuleSessionRoad SetZolModuleSessionRoad(const TZolModuleSessionRoad& Road) {
  std::lock_guard lock(gRoadLock);
  TZolModuleSessionRoad previous = gRoad;
  gRoad = Road;
  return previous;
}

IZolModuleSession* CurrentModuleSession() {
  TZolModuleSessionRoad r = road();
  return r.Current ? r.Current() : nullptr;
}

IZolModuleSession* ModuleSessionOf(plat::TComponent* MainModule) {
  // A null main module is answered here, so OfMainModule never receives null.
  if (!MainModule)
    return nullptr;
  TZolModuleSessionRoad r = road();
  return r.OfMainModule ? r.OfMainModule(MainModule) : nullptr;
}

} // namespace zol
