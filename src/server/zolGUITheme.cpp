/*
 * Finds and reads theme style sheets and lists the installed themes. GetThemeProps looks for a
 * cached TZolThemeProps by name, kind and size under FCS. On a miss it creates one, sets
 * IsThemeBig, then calls LoadThemeProps. LoadThemeProps builds the sheet path from the server
 * module's folders, resolves its spelling with existingSheet, parses the sheet with TseCSSParser
 * and fills each field from the selector that IsThemeBig chooses. GetAllThemes scans the framework
 * css folder and the packaged themes folder, then keeps the result in FAllThemes.
 */
#include "server/zolGUITheme.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "server/seCSSParser.h"
#include "server/zolGUIServer.h"
#include "server/zolLogger.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolThemeProps, plat::TPersistent)
PLAT_IMPLEMENT_CLASS(TZolThemeManager, plat::TObject)

namespace {


// Every "px" is removed before parsing, so "25px" gives 25. Any text TryStrToInt rejects, such as
// "auto", gives Absent.
int32_t readInteger(const std::string& Value, int32_t Absent) {
  int result;
  return plat::TryStrToInt(plat::StringReplace(Value, "px", "", {plat::TReplaceFlag::rfReplaceAll}), result)
             ? result
             : Absent;
}

// An empty value is replaced by the Empty text, so each caller picks its own default; any other
// text goes to StrToBool unchanged.
bool readBoolean(const std::string& Value, const char* Empty) {
  return plat::StrToBool(Value.empty() ? std::string(Empty) : Value);
}

// Logs only when both the module and its logger exist, so callers may pass a null server.
void logLine(TZolGUIServerModule* Server, const std::string& Message) {
  if (Server && Server->Logger())
    Server->Logger()->AddLog(Message);
}

// The sheet that FileName names, its name compared without regard to ASCII case as the theme
// names are; "" when there is none. Among names that differ in case only, the first by byte
// order is taken, so the answer never depends on which spelling was asked for first.
std::string existingSheet(const std::string& FileName) {
  // An exact match needs no folder scan.
  if (plat::FileExists(FileName))
    return FileName;
  const std::filesystem::path path(plat::ToNativePath(FileName));
  const std::string wanted = path.filename().string();
  std::string found;
  std::error_code ec;
  // A missing or unreadable parent folder sets ec, which ends the loop at once and leaves found
  // empty.
  std::filesystem::directory_iterator it(path.parent_path(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // With kindError, is_regular_file does not throw; an entry whose kind cannot be read counts as
    // not a regular file.
    std::error_code kindError;
    if (plat::SameText(name, wanted) && it->is_regular_file(kindError) && (found.empty() || name < found))
      found = name;
  }
  // The matched spelling is joined to the native parent path, so the result can differ from
  // FileName in case and separators.
  return found.empty() ? found : (path.parent_path() / found).string();
}

// The entries of Folder whose names begin with Prefix (directories only with DirectoriesOnly);
// none when the folder cannot be read.
std::vector<std::string> folderEntries(const std::string& Folder, const std::string& Prefix,
                                       bool DirectoriesOnly) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(plat::ToNativePath(Folder), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Comparing Prefix.size() characters from the start tests only the leading part, and the match
    // is case-sensitive, unlike existingSheet.
    if (name.compare(0, Prefix.size(), Prefix) != 0)
      continue;
    std::error_code kindError;
    // An entry whose kind cannot be read counts as not a directory and is dropped.
    if (DirectoriesOnly && !it->is_directory(kindError))
      continue;
    names.push_back(name);
  }
  return names;
}

// The file system lists a folder in no particular order; the list is by name, ignoring ASCII
// case, the exact text deciding between names that differ in case only.
void sortByName(TZolStringArray::iterator First, TZolStringArray::iterator Last) {
  std::sort(First, Last, [](const std::string& a, const std::string& b) {
    const int byText = plat::CompareText(a, b);
    // Example: "Blue", "apple", "blue" sort as "apple", "Blue", "blue". CompareText ties the last
    // two, and byte order then puts 'B' before 'b'.
    return byText != 0 ? byText < 0 : a < b;
  });
}

} // namespace

bool IsPlainThemeName(const std::string& Name) {
  // Rejects any "..", either slash, ASCII control characters and DEL. An empty name passes, and
  // LoadThemeProps uses the empty name for the default theme.
  return Name.find("..") == std::string::npos && std::none_of(Name.begin(), Name.end(), [](char c) {
           const auto u = static_cast<unsigned char>(c);
           return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
         });
}

// ---------------------------------------------------------------------------------------------
// One theme's properties

void TZolThemeProps::AssignTo(plat::TPersistent* Dest) {
  auto* dest = plat::ObjectAs<TZolThemeProps>(Dest);
  // Any other destination class falls back to the inherited AssignTo.
  if (!dest) {
    inherited::AssignTo(Dest);
    return;
  }
  // The destination's own IsThemeBig is saved first and written back last, so copying keeps the
  // size the destination stands for.
  const bool big = dest->IsThemeBig;
  dest->IsMobile = IsMobile;
  dest->IsDark = IsDark;
  dest->BandHeight = BandHeight;
  dest->BorderWidth = BorderWidth;
  dest->PanelBandHeight = PanelBandHeight;
  dest->PanelBandWidth = PanelBandWidth;
  dest->BorderBottomWidth = BorderBottomWidth;
  dest->TabControlHeaderHeight = TabControlHeaderHeight;
  dest->TabControlBorderWidth = TabControlBorderWidth;
  dest->MenuBandHeight = MenuBandHeight;
  dest->FieldsetPaddingRight = FieldsetPaddingRight;
  dest->FieldsetPaddingBottom = FieldsetPaddingBottom;
  dest->MobileBandHeight = MobileBandHeight;
  dest->MobileBorderWidth = MobileBorderWidth;
  dest->DefaultEditHeight = DefaultEditHeight;
  dest->NoBorderBandHeight = NoBorderBandHeight;
  dest->NoBorderBorderWidth = NoBorderBorderWidth;
  dest->NoBorderBorderBottomWidth = NoBorderBorderBottomWidth;
  dest->BorderlessTheme = BorderlessTheme;
  dest->FormShowIcon = FormShowIcon;
  dest->CalendarFWidth = CalendarFWidth;
  dest->CalendarFHeight = CalendarFHeight;
  dest->IsThemeBig = big;
}

void TZolThemeProps::LoadThemeProps(const std::string& Name, bool Mobile) {
  // IsMobile is set before any check, so props that fail to load still keep the kind they were
  // asked for.
  IsMobile = Mobile;
  // Any spelling of "default" becomes the empty name, which selects the sheet with no suffix.
  const std::string name = plat::SameText(Name, "default") ? std::string() : Name;
  TZolGUIServerModule* server = ZolServerInstance();
  // The name is checked before the server test; with no module, logLine does nothing and the
  // values stay as created.
  if (!IsPlainThemeName(name)) {
    logLine(server, "TZolThemeProps: Invalid theme name: " + name);
    return;
  }
  if (!server)
    return;

  std::string fileName;
  if (Mobile) {
    // Example: mobile "blue" gives ZolmFullPath + css\zol-blue.css.
    fileName = server->ZolmFullPath() + "css\\zol-" + name + ".css";
  } else {
    // Names starting "zol_" are looked for under the packaged themes folder, others under the
    // framework folder. Example: "gray" gives ZolFullPath + css\zol-xtheme-gray.css, and "" gives
    // css\zol-xtheme.css.
    const std::string base =
        plat::StartsStr("zol_", name) ? server->ZolPackagesFullPath() + "themes\\" : server->ZolFullPath();
    fileName = base + "css\\zol-xtheme" + (name.empty() ? std::string() : "-" + name) + ".css";
  }
  // The path is built with backslashes; existingSheet converts it to a native path and also finds
  // a sheet whose name differs in case.
  const std::string sheet = existingSheet(fileName);
  if (sheet.empty()) {
    logLine(server, "TZolThemeProps: File not found: " + fileName);
    return;
  }

  // TAutoFree frees the parser when the method returns or throws, including when readBoolean
  // throws.
  plat::TAutoFree<TseCSSParser> parser(plat::NewComponent<TseCSSParser>(nullptr));
  parser->SetAutoLoadFilename(true);
  parser->SetFilename(plat::ToNativePath(sheet));
  parser->Parse();

  // The order matters: three values default to one read before them.
  const std::string selector = IsThemeBig ? ".zolgui_theme_big" : ".zolgui_theme";
  auto value = [&](const char* Attribute) { return parser->GetExactValue(selector, Attribute); };
  // The fallback of 25 differs from the created 26, so a sheet without this declaration sets 25.
  BandHeight = readInteger(value("window-header-height"), 25);
  BorderWidth = readInteger(value("border-left-width"), 6);
  // Without its own declaration, the bottom border copies the left border just read; for example,
  // border-left-width 8 gives 8 here too.
  BorderBottomWidth = readInteger(value("border-bottom-width"), BorderWidth);
  TabControlHeaderHeight = readInteger(value("tab-header-height"), 25);
  FormShowIcon = readBoolean(value("form-show-icon"), "true");
  BorderlessTheme = readBoolean(value("theme-borderless"), "false");
  IsDark = readBoolean(value("theme_dark"), "false");
  PanelBandHeight = readInteger(value("panel-header-height"), 26);
  PanelBandWidth = readInteger(value("panel-header-width"), 27);
  MenuBandHeight = readInteger(value("menu-band-height"), 26);
  CalendarFWidth = readInteger(value("calendar-form-width"), 189);
  CalendarFHeight = readInteger(value("calendar-form-height"), 254);
  MobileBandHeight = readInteger(value("mobile-band-height"), 47);
  MobileBorderWidth = readInteger(value("mobile-border-width"), 6);
  NoBorderBorderWidth = readInteger(value("borderless-border-width"), 5);
  // Falls back to NoBorderBorderWidth, read one line above.
  NoBorderBandHeight = readInteger(value("borderless-band-height"), NoBorderBorderWidth);
  // The fallback is the field's current value, 22 as created, so an absent declaration leaves it
  // unchanged.
  DefaultEditHeight = readInteger(value("default-edit-height"), DefaultEditHeight);
  // Falls back to BorderBottomWidth, which may itself have come from border-left-width.
  NoBorderBorderBottomWidth = readInteger(value("borderless-bottom-width"), BorderBottomWidth);
  TabControlBorderWidth = readInteger(value("tab-border-width"), 1);
  FieldsetPaddingRight = readInteger(value("fieldset-padding-right"), 0);
  FieldsetPaddingBottom = readInteger(value("fieldset-padding-bottom"), 0);
}

// ---------------------------------------------------------------------------------------------
// The manager

void TZolThemeManager::Create() {
  FDefThemeProps = plat::NewObject<TZolThemeProps>();
  FLoadedThemeList = plat::NewObject<plat::TStringList>();
}

void TZolThemeManager::Destroy() {
  if (FLoadedThemeList) {
    // The manager owns the props held in the list, so each one is freed before the list itself.
    for (int i = 0, n = FLoadedThemeList->Count(); i < n; ++i)
      if (plat::TObject* props = FLoadedThemeList->Objects(i))
        props->Free();
    plat::FreeAndNil(FLoadedThemeList);
  }
  plat::FreeAndNil(FDefThemeProps);
  inherited::Destroy();
}

TZolThemeProps* TZolThemeManager::GetThemeProps(const std::string& Key, bool Big) {
  // An empty key returns the default props without the lock; FDefThemeProps is set only in Create
  // and freed only in Destroy.
  if (Key.empty())
    return FDefThemeProps;
  ZolLockGuard guard(FCS);
  // Key is non-empty here, so Key[0] is valid. "@blue" selects the mobile "blue", and "blue" the
  // desktop one.
  const bool mobile = Key[0] == '@';
  const std::string name = mobile ? Key.substr(1) : Key;
  for (int i = 0, n = FLoadedThemeList->Count(); i < n; ++i) {
    auto* props = static_cast<TZolThemeProps*>(FLoadedThemeList->Objects(i));
    // A hit needs name (any case), size and kind all equal, so "Blue" normal and "blue" big are
    // separate entries.
    if (plat::SameText(FLoadedThemeList->Strings(i), name) && props->IsThemeBig == Big &&
        props->IsMobile == mobile)
      return props;
  }
  // TAutoFree frees the new props if LoadThemeProps or AddObject throws; release hands ownership
  // to the list only after the add succeeds.
  plat::TAutoFree<TZolThemeProps> props(plat::NewObject<TZolThemeProps>());
  props->IsThemeBig = Big;
  // Loading runs under the lock, so two threads asking for the same uncached theme read its sheet
  // once.
  props->LoadThemeProps(name, mobile);
  // Props whose sheet was missing are cached with their created values too, so the miss is logged
  // only once.
  FLoadedThemeList->AddObject(name, props.get());
  return props.release();
}

TZolStringArray TZolThemeManager::GetAllThemes() {
  ZolLockGuard guard(FCS);
  if (!FAllThemes.empty())
    return FAllThemes;
  TZolStringArray themes;
  if (TZolGUIServerModule* server = ZolServerInstance()) {
    const std::string sheets = server->ZolFullPath() + "css\\";
    if (plat::DirectoryExists(sheets))
      for (const std::string& file : folderEntries(sheets, "zol-xtheme", false)) {
        // Copy is 1-based; starting at 12 skips the 10 characters of "zol-xtheme" and the dash.
        // "zol-xtheme-gray.css" gives "gray", while "zol-xtheme.css" gives "" and so "default".
        std::string name = plat::Copy(plat::ChangeFileExt(file, ""), 12, int(file.size()));
        if (name.empty())
          name = "default";
        // zol-xtheme-common.css is not listed as a theme.
        if (name != "common")
          themes.push_back(name);
      }
    // sheetThemes marks where the packaged themes begin, so the two groups are sorted separately
    // and the sheet themes stay first.
    sortByName(themes.begin(), themes.end());
    const size_t sheetThemes = themes.size();
    const std::string packages = server->ZolPackagesFullPath() + "themes\\";
    if (plat::DirectoryExists(packages))
      for (const std::string& folder : folderEntries(packages, "ext-theme", true)) {
        // Starting at 11 skips "ext-theme" (9 characters) and the separator after it, so
        // "ext-theme-gray" gives "gray".
        const std::string name = plat::Copy(folder, 11, int(folder.size()));
        // The folder "ext-theme-zol_new" is not listed.
        if (folder[0] != '.' && name != "zol_new")
          themes.push_back(name);
      }
    sortByName(themes.begin() + std::ptrdiff_t(sheetThemes), themes.end());
  }
  // The cache is written under the lock; each caller gets its own copy by value.
  FAllThemes = themes;
  return themes;
}

void TZolThemeManager::InitThemeList() {
  // Fills FAllThemes ahead of use; the returned copy is dropped.
  GetAllThemes();
}

} // namespace zol
