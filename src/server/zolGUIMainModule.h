#pragma once
// The main data module of one browser session: the hosted application subclasses it and the
// session reads it from its form resource when it starts. Its per-session settings and the
// ties to its session come with the session layer.
#include "components/zolGUITypes.h"
#include "platform/vcl/DataModule.h"

#include <string>

namespace zol {

class TZolGUIMainModule : public plat::TDataModule {
  PLAT_CLASS(TZolGUIMainModule, plat::TDataModule)
public:
  // The client address of the module's session; "" while it has none.
  virtual std::string GetRemoteAddress() const { return ""; }

  // How posted field values are taken over while synchronous operations are on.
  TZolSynchronousOptions SynchronousOptions() const { return FSynchronousOptions; }
  void SetSynchronousOptions(TZolSynchronousOptions Value) { FSynchronousOptions = Value; }
  // Set when the closing of a main, login or master form ends the session.
  bool Terminated() const { return FTerminated; }
  void SetTerminated(bool Value) { FTerminated = Value; }

private:
  TZolSynchronousOptions FSynchronousOptions = syncDefault;
  bool FTerminated = false;
};

} // namespace zol
