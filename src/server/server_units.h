#pragma once
// The units of the framework up to its server (the components they stand on included), started in
// unit order and ended in the reverse order; the framework's own start runs them first.

namespace zol {

void initializeServerUnits();
void finalizeServerUnits();

} // namespace zol
