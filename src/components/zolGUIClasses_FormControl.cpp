// Input fields: their browser form fields and the values the browser posts for them.
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIClasses.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolFormControl, TZolControl)

TExtObject* TZolFormControl::GetFormControl(int Index) {
  return Index == 0 ? GetJSMainControl() : nullptr;
}

String TZolFormControl::GetFormControlJSName(int Index) {
  TExtObject* field = GetFormControl(Index);
  return field ? RemoveJSDelimeter(field->JSName()) : String();
}

bool TZolFormControl::CanSetRemoteValue(int) {
  return !GetReadOnly() && IsEnabled();
}

} // namespace zol
