/*
 * Keeps every live fake session in a locked global list and the calling thread's current session
 * in a thread-local, and lets the registry reach both through the two lookup functions a
 * FakeSessionRoad installs. A session makes its main module while it is current, and leaves the
 * list only after that module is freed.
 */
#include "FakeSessions.h"

#include <algorithm>
#include <mutex>

namespace formtest {

namespace {

thread_local TFakeSession* tCurrent = nullptr;
std::mutex gSessionsLock;
std::vector<TFakeSession*> gSessions;

zol::IZolModuleSession* current() {
  return tCurrent;
}

zol::IZolModuleSession* ofMainModule(plat::TComponent* MainModule) {
  std::lock_guard lock(gSessionsLock);
  for (TFakeSession* s : gSessions)
    if (s->Main && s->Main == MainModule)
      return s;
  return nullptr;
}

} // namespace

TFakeSession::TFakeSession() {
  {
    std::lock_guard lock(gSessionsLock);
    gSessions.push_back(this);
  }
  SessionScope scope(this);
  Main = plat::CreateNewDataModule<zol::TZolGUIMainModule>(nullptr);
}

TFakeSession::~TFakeSession() {
  FreeMainModule();
  std::lock_guard lock(gSessionsLock);
  std::erase(gSessions, this);
}

void TFakeSession::FreeMainModule() {
  if (!Main)
    return;
  zol::TZolGUIMainModule* main = Main;
  main->Free();
  Main = nullptr;
}

SessionScope::SessionScope(TFakeSession* Session) : FPrevious(tCurrent) {
  tCurrent = Session;
}

SessionScope::~SessionScope() {
  tCurrent = FPrevious;
}

// Saves the road it replaces, so the destructor can put it back.
FakeSessionRoad::FakeSessionRoad() : FPrevious(zol::SetZolModuleSessionRoad({&current, &ofMainModule})) {}

FakeSessionRoad::~FakeSessionRoad() {
  zol::SetZolModuleSessionRoad(FPrevious);
}

} // namespace formtest
