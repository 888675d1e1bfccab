#pragma once
// The framework's own constants: its exception classes, the versions of the framework and of
// the browser libraries it serves, and the fixed texts that pages and messages start from (the
// default page and message texts come from gui_texts, below the server).
#include "components/gui_texts.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <string>

namespace zol {

PLAT_EXCEPTION(EZolGUIException, ::plat::Exception)
PLAT_EXCEPTION(EZolSessionException, ::plat::Exception)
// An error reported by its message alone, without an exception of its own.
PLAT_EXCEPTION(ZolErrorException, ::plat::Exception)

// Set while the program starts (unit initialization, then the server module); read-only after
// the first thread has started.
extern std::string FrameWorkversion;
extern std::string ZolExtJSVersion;
extern std::string ZolTouchVersion;
extern std::string ZolThemeVersion;

// The name of the executable's resource that holds the framework's version.
inline constexpr const char* kBuildVersionResource = "UNIQUE_BUILD_VERSION";

// "VMajor.VMinor.VRelease.VBuild" from the lines "key=value" of the named resource of the
// module (0: the executable); a missing key leaves its part empty. EResNotFound when there is
// no such resource.
std::string ReadVersion(const std::string& ResName, uintptr_t Instance = 0);
// The same from the resource's text.
std::string VersionFromText(const std::string& Text);

extern const char* const kZolServerCaption;
extern const char* const kZolBrowserNotSupported;
extern const char* const kZolNoChildControls;

// The unit's start and end; only the first start and the matching last end do anything.
void initializeZolGUIConst();
void finalizeZolGUIConst();

} // namespace zol
