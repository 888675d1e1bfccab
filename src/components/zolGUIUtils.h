#pragma once
// General helpers of the framework.

namespace plat {
class TStrings;
}

namespace zol {

// The program's "/name=value" parameters as "name=value" lines, each lower-cased as a whole;
// parameters without the leading "/" or without "=" are left out. Nothing for a null list.
void ResolveCommandLines(plat::TStrings* OutS);

} // namespace zol
