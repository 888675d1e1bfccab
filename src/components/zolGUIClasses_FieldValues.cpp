// The values of a form's input fields that the browser posts with every event.
#include "components/zolGUIClasses.h"

namespace zol {

void TZolContainer::AssignFieldValues(const String&, plat::TStrings*) {}

} // namespace zol
