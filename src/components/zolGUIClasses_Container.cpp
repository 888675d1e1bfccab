// Containers: the render-phase walks over a form's components, and the browser objects of the
// children.
#include "components/zolGUIClasses.h"

namespace zol {

void TZolContainer::InsertItems() {}

} // namespace zol
