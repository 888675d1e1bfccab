#pragma once
// What the reading of form resources needs of a session: its forms and data modules (the names
// that resources refer to), its main module and its theme. The session class answers for
// itself; the road says which session the calling thread serves and which session a main
// module belongs to.
#include "platform/rtl/Component.h"

#include <vector>

namespace zol {

class TZolGUIMainModule;
class TZolThemeProps;

class IZolModuleSession {
public:
  // The session's forms and data modules, in the order they came.
  virtual std::vector<plat::TComponent*>& ModuleSessionForms() = 0;
  virtual std::vector<plat::TComponent*>& ModuleSessionDataModules() = 0;
  // Null while the session has none.
  virtual TZolGUIMainModule* ModuleSessionMainModule() = 0;
  // The session's current theme; null for the theme defaults.
  virtual const TZolThemeProps* ModuleSessionTheme() = 0;

protected:
  ~IZolModuleSession() = default;
};

struct TZolModuleSessionRoad {
  // The calling thread's session; null outside a request.
  IZolModuleSession* (*Current)() = nullptr;
  // The session whose main module MainModule is; null when it is none.
  IZolModuleSession* (*OfMainModule)(plat::TComponent* MainModule) = nullptr;
};

// Installs the road (an empty one finds no session) and answers the previous one.
TZolModuleSessionRoad SetZolModuleSessionRoad(const TZolModuleSessionRoad& Road);
// The calling thread's session through the road; null without one.
IZolModuleSession* CurrentModuleSession();
// The session of a main module through the road; null without one.
IZolModuleSession* ModuleSessionOf(plat::TComponent* MainModule);

} // namespace zol
