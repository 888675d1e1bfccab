#pragma once
// The session's side of a test form, for tests whose forms need none of it.
#include "components/zolGUICoreInterfaces.h"

namespace testsupport {

// The session's side of a test form: render phases that do nothing, no modes, no modal result.
class TTestFormSessionSide : public zol::IZolForm {
public:
  void DoBeforeHandle() override {}
  void DoHandle() override {}
  void DoAfterHandle() override {}
  void DoFinalHandle() override {}
  void ClearSealed() override {}
  plat::TComponent* GetZolApplication() override { return nullptr; }
  void ShowForm() override {}
  zol::TZolFormModes GetFormModes() override { return {}; }
  int GetModalResult() override { return 0; }
  void SetModalResult(int) override {}

protected:
  ~TTestFormSessionSide() = default;
};

} // namespace testsupport
