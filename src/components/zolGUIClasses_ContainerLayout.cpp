// Containers: layout of the children, server-side alignment, scrolling and tab numbers.
#include "components/zolGUIClasses.h"

namespace zol {

void TZolContainer::DoAlignControls() {
  ReCalculateAligns();
}

} // namespace zol
