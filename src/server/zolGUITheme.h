#pragma once
// Themes on the server: the list of installed themes, and for one theme the few sizes and flags
// that the server-side layout needs to turn client sizes into outer sizes and back. They come
// from the ".zolgui_theme" rule (".zolgui_theme_big" for the big variant) of the theme's own
// style sheet, are read once per theme, kind and size for the life of the server, and are
// shared read-only by every session, which takes a copy of its own.
#include "bridge/zolStrUtils.h"
#include "platform/rtl/Component.h"
#include "server/zolGUIServerUtils.h"

#include <cstdint>
#include <string>

namespace plat {
class TStringList;
}

namespace zol {

// A theme name becomes part of a file name; one that could reach another folder, or carry
// characters no file name should, names no file at all.
bool IsPlainThemeName(const std::string& Name);

class TZolThemeProps : public plat::TPersistent {
  PLAT_CLASS(TZolThemeProps, plat::TPersistent)
public:
  virtual void Create() {}

  // Reads the theme's style sheet from the folders of the calling thread's server module. A
  // missing sheet, or a name that is not a plain file name, is logged and leaves the values
  // as created. EConvertError for a Boolean declaration that does not read as one.
  void LoadThemeProps(const std::string& Name, bool Mobile);

  bool IsThemeBig = false;
  bool IsMobile = false;
  bool IsDark = false;
  int32_t BandHeight = 26;
  int32_t BorderWidth = 6;
  int32_t PanelBandHeight = 26;
  int32_t PanelBandWidth = 27;
  int32_t BorderBottomWidth = 6;
  int32_t TabControlHeaderHeight = 25;
  int32_t TabControlBorderWidth = 1;
  int32_t MenuBandHeight = 26;
  int32_t FieldsetPaddingRight = 0;
  int32_t FieldsetPaddingBottom = 0;
  int32_t MobileBandHeight = 47;
  int32_t MobileBorderWidth = 6;
  int32_t DefaultEditHeight = 22;
  int32_t NoBorderBandHeight = 5;
  int32_t NoBorderBorderWidth = 5;
  int32_t NoBorderBorderBottomWidth = 5;
  bool BorderlessTheme = false;
  bool FormShowIcon = true;
  int32_t CalendarFWidth = 189;
  int32_t CalendarFHeight = 254;

protected:
  // Another TZolThemeProps takes every value but IsThemeBig.
  void AssignTo(plat::TPersistent* Dest) override;
};

// The server module's one theme manager. Any thread may ask it; what it returns stays valid
// and unchanged until the manager goes.
class TZolThemeManager : public plat::TObject {
  PLAT_CLASS(TZolThemeManager, plat::TObject)
public:
  virtual void Create();

  // The properties of a theme ("@" in front for a mobile one) in its normal or big size, read
  // on first demand; the created values for an empty key. Never null; owned by the manager.
  TZolThemeProps* GetThemeProps(const std::string& Key, bool Big);
  TZolThemeProps* ThemeProps(const std::string& Key, bool Big) { return GetThemeProps(Key, Big); }

  // The installed themes: the framework's style-sheet themes, then the packaged ones, each
  // group sorted by name. Kept once found; an empty list is looked for again next time.
  TZolStringArray GetAllThemes();
  TZolStringArray AllThemes() { return GetAllThemes(); }
  void InitThemeList();

protected:
  void Destroy() override;

private:
  plat::TStringList* FLoadedThemeList = nullptr; // owned, and so are the properties in it
  TZolThemeProps* FDefThemeProps = nullptr;      // owned; never read from a file
  TZolCriticalSection FCS;
  TZolStringArray FAllThemes;
};

} // namespace zol
