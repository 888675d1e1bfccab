#pragma once
// The framework's units that have a start and an end, started in unit order and ended in the
// reverse order. The program's entry and every test program of the framework run them once,
// before anything else of the framework.

namespace zol {

void initializeFrameworkUnits();
void finalizeFrameworkUnits();

} // namespace zol
