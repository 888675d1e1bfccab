#pragma once
// Sessions for the registry tests: each has its forms, data modules, main module and theme, and
// the calling thread serves at most one of them at a time (SessionScope). The road that the
// registry finds them by is installed for as long as a FakeSessionRoad lives.
#include "server/zolGUIMainModule.h"
#include "server/zolGUIModuleSession.h"
#include "server/zolGUITheme.h"

#include <vector>

namespace formtest {

class TFakeSession : public zol::IZolModuleSession {
public:
  // Makes its main module while it is the calling thread's session, so the module joins it.
  TFakeSession();
  ~TFakeSession();
  TFakeSession(const TFakeSession&) = delete;
  TFakeSession& operator=(const TFakeSession&) = delete;

  std::vector<plat::TComponent*>& ModuleSessionForms() override { return Forms; }
  std::vector<plat::TComponent*>& ModuleSessionDataModules() override { return DataModules; }
  zol::TZolGUIMainModule* ModuleSessionMainModule() override { return Main; }
  const zol::TZolThemeProps* ModuleSessionTheme() override { return Theme; }

  // Frees the main module (and the data modules it owns) on the calling thread, as it is.
  void FreeMainModule();

  std::vector<plat::TComponent*> Forms; // not owned: tests free their forms
  std::vector<plat::TComponent*> DataModules;
  zol::TZolGUIMainModule* Main = nullptr; // owned
  zol::TZolThemeProps* Theme = nullptr;   // not owned
};

// The calling thread serves Session for the scope.
class SessionScope {
public:
  explicit SessionScope(TFakeSession* Session);
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

private:
  TFakeSession* FPrevious;
};

class FakeSessionRoad {
public:
  FakeSessionRoad();
  ~FakeSessionRoad();
  FakeSessionRoad(const FakeSessionRoad&) = delete;
  FakeSessionRoad& operator=(const FakeSessionRoad&) = delete;

private:
  zol::TZolModuleSessionRoad FPrevious;
};

} // namespace formtest
