#include "components/zolGUIClasses.h"

namespace zol {

// The web container of a parent comes with the control classes; until they are here no parent
// offers one.
TExtContainer* TZolComponent::ParentContainerObject(plat::TComponent*) {
  return nullptr;
}

} // namespace zol
