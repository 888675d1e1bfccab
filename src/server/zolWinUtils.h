#pragma once
// The process helpers of the server: where the executable lives and which version it is,
// memory figures of the process and of its heap, file dates, the machine's processor load
// and folder creation. On Linux they read /proc and the build's own version.
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <string>

namespace zol {

// The folder of the module, with a trailing delimiter. Module 0 is the executable; any other
// value is an address inside a loaded library.
std::string GetModulePath(uintptr_t Module = 0);
// The module's full file name.
std::string GetLibraryName(uintptr_t Module = 0);
// "major.minor.release.build" of the file; empty for a file that carries no version. Only the
// executable carries one: the version it was built as.
std::string GetFileVersion(const std::string& FileName);
// The process's working set in bytes, its peak into Peak; all bits set (Peak untouched) when
// the figures cannot be read.
uint64_t GetProcessMemoryUsed(uint64_t& Peak);
// Bytes the heap has handed out and not taken back.
uint64_t GetMemoryUsed();
// Local time stamp of the file or folder; 0 when there is none of that name.
plat::TDateTime GetFileModDate(const std::string& FileName);
// The machine's processor load since the previous call, 0.0 to 1.0 (0.0 on the first call of
// the process); -1.0 when the processor times cannot be read. All callers share one window.
double GetCPUUsage();
// Creates the folder and every missing parent.
void CreatePath(const std::string& Folder);

} // namespace zol
