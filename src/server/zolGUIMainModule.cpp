#include "server/zolGUIMainModule.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolGUIMainModule, plat::TDataModule)

} // namespace zol
