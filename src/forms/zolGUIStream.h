#pragma once
// Reading a form or frame from its form resources: every class level's resource is turned into
// text, rewritten for the web form that shows it (unpublished root properties erased, the
// designed client size made the outer size the browser window needs, a frame's children
// wrapped in a panel, the desktop default colour replaced), turned back into the binary form and
// read into the instance by the framework's reader.
#include "platform/rtl/Component.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/streaming/Reader.h"

#include <atomic>
#include <cstdint>

namespace zol {

using String = plat::String;
class TZolThemeProps;

// Load flags, handed down unchanged to every class level.
inline constexpr uint8_t zlfFramePanel = 0x01;  // wrap the root's children in "FramePanel"
inline constexpr uint8_t zlfAllLevels = 0x02;   // read every class level, the deepest first
inline constexpr uint8_t zlfNoBorder = 0x04;    // the theme's sizes of borderless windows
inline constexpr uint8_t zlfEraseProps = 0x08;  // erase the root properties the web form lacks
inline constexpr uint8_t zlfFrame = 0x10;       // set by frames; no effect on reading
inline constexpr uint8_t zlfMobile = 0x20;      // mobile sizing; the panel is a mobile one

// The sizes of a theme that turn a designed client size into a window's outer size.
struct TZolThemeSizes {
  int32_t BandHeight = 0;
  int32_t BorderWidth = 0;
  int32_t BorderBottomWidth = 0;
  int32_t NoBorderBandHeight = 0;
  int32_t NoBorderBorderWidth = 0;
  int32_t NoBorderBorderBottomWidth = 0;
  int32_t MenuBandHeight = 0;
  int32_t MobileBandHeight = 0;
  int32_t MobileBorderWidth = 0;
};
// The sizes of Theme; of a theme at its defaults when Theme is null.
TZolThemeSizes ZolThemeSizesOf(const TZolThemeProps* Theme);

// Rewrites the text form of one class level's resource in place (the stream's whole content,
// left positioned at its start). RootName receives the root's object name; PropList, when
// given, names the root properties that the web form publishes.
void ZolConvertResource(plat::TStream* TextStream, uint8_t Flags, bool Inherited, String& RootName,
                        const plat::TStrings* PropList, const TZolThemeSizes& Sizes);

// Reads the resource of exactly ClassType (named after the class) into Instance with the
// current session's theme sizes; false when the class has none.
bool ZolInternalReadComponent(plat::TClass ClassType, plat::TComponent* Instance, uint8_t Flags, bool Inherited);

// Reads the resources of the class levels of Instance below RootAncestor under the global
// name-space lock; true when any level had one. A reading error raises the reader's message.
bool ZolInitInheritedComponent(plat::TComponent* Instance, uint8_t Flags, plat::TClass RootAncestor);

// The framework's reader: reading errors stay unhandled, and references to components of other
// modules are looked for among the current session's forms and data modules.
class TZolReader : public plat::TReader {
  PLAT_CLASS(TZolReader, plat::TReader)
public:
  void Create(plat::TStream* Stream, int BufSize) override;
};

// The reader's error handler: handles nothing, so the reader raises every error.
void zOnReaderError(plat::TReader* Reader, const String& Message, bool& Handled);
// The reader's instance finder: "Module.Component" (or "Module-Component") through the session
// registry.
void zFindComponentInstance(plat::TReader* Reader, const String& Name, plat::TComponent*& Instance);
// The naming step of every reader of the process: the reader's own handler, the name, the
// main module's OnNewComponent of the calling thread's session, and the instance finder.
void ZolSetName(plat::TReader* Reader, plat::TComponent* Component, String& Name);

// Set at unit start-up; the first binary-to-text conversion clears it.
extern std::atomic<bool> FirstCall;

// The root properties that the desktop and the mobile web forms publish; they live from unit
// start-up to its end.
const plat::TStrings* ZolJSForm_FormPropList();
const plat::TStrings* ZolmJSForm_FormPropList();

void initializeZolGUIStream();
void finalizeZolGUIStream();

} // namespace zol
