/*
 * Reads form resources into components after rewriting them for the web. Each resource is turned
 * into text, and a first pass collects the root's properties, replaces clBtnFace with -1 and, with
 * zlfEraseProps, erases root properties missing from the class's property list. Height and Width
 * are then derived from the client size and theme sizes, and with zlfFramePanel the root's
 * children are wrapped in a FramePanel. The text goes back to binary and is cached process-wide,
 * keyed by resource, flags, list and sizes. ZolInitInheritedComponent reads each class level with
 * a TZolReader, which resolves names in other modules through the session registry.
 */
#include "forms/zolGUIStream.h"

#include "components/zolGUIClasses.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUIRTTI.h"
#include "forms/zolGUIJSForm.h"
#include "forms/zolGUIModuleReg.h"
#include "forms/zolGUIParser.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/Filer.h"
#include "platform/streaming/GlobalNames.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Resources.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIModuleSession.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"
#include "server/zolGUITheme.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolReader, plat::TReader)

std::atomic<bool> FirstCall{true};

namespace {

// Lines to drop are overwritten with this marker during the first pass, so indexes stay fixed;
// eraseProperties later deletes every line equal to it.
const String kErased = "/***/";
// A leading UTF-8 byte-order mark is stripped before the text is split into lines and put back in
// front of the result.
const String kBOM = "\xEF\xBB\xBF";

// Built by initializeZolGUIStream and freed by finalizeZolGUIStream: gFormPropList from
// TZolJSForm's settings, gmFormPropList from TZolContainer's plus a fixed set of names.
plat::TStringList* gFormPropList = nullptr;
plat::TStringList* gmFormPropList = nullptr;

// The root object's property lines of one conversion: names looked up without regard to case,
// a later value of a name replacing the earlier one.
class TRootProps {
public:
  bool Has(const String& Name) const { return find(Name) != nullptr; }
  String Get(const String& Name) const {
    const String* v = find(Name);
    return v ? *v : String();
  }
  // Set keeps the first spelling and position of a name and replaces only its value: "Color =
  // clRed" followed by "color = -1" leaves one entry, Color = -1.
  void Set(const String& Name, const String& Value) {
    for (auto& [n, v] : FItems)
      if (plat::SameText(n, Name)) {
        v = Value;
        return;
      }
    FItems.emplace_back(Name, Value);
  }

private:
  const String* find(const String& Name) const {
    for (const auto& [n, v] : FItems)
      if (plat::SameText(n, Name))
        return &v;
    return nullptr;
  }
  std::vector<std::pair<String, String>> FItems;
};

bool inList(const plat::TStrings* List, const String& Name) {
  for (int i = 0; i < List->Count(); ++i)
    if (plat::SameText(List->Strings(i), Name))
      return true;
  return false;
}

bool isObjectLine(const String& Line) {
  return IsObject(GetAttrib(Line));
}

bool endsWith(const String& s, char c) {
  return !s.empty() && s.back() == c;
}

// Matches a trimmed line ending in "end>" in any case, which closes a collection value opened by
// "<".
bool endsCollection(const String& Trimmed) {
  return Trimmed.size() >= 4 && plat::SameText(Trimmed.substr(Trimmed.size() - 4), "end>");
}

// The index of the root's closing line: the last line that reads "end"; -1 when none does.
int rootEndLine(const plat::TStrings* Lines) {
  // The root is the outermost object, so its closing "end" is the last one; trailing blank lines
  // are passed over by the trim.
  for (int i = Lines->Count() - 1; i >= 0; --i)
    if (plat::SameText(plat::Trim(Lines->Strings(i)), "end"))
      return i;
  return -1;
}

// The root's first child object line after RootLine; else the root's closing line.
int firstChildOrEnd(const plat::TStrings* Lines, int RootLine) {
  // The first object line after the root is its first direct child; root properties stop there,
  // and new root lines are inserted there.
  for (int i = RootLine + 1; i < Lines->Count(); ++i)
    if (isObjectLine(Lines->Strings(i)))
      return i;
  return rootEndLine(Lines);
}

// Marks the lines after Index erased that belong to the value begun at Index: a list "(" up to
// the first line ending in ")", binary data "{" up to the first ending in "}", a collection
// "<" up to its matching "end>", or the continuation lines of a long string. Answers the last
// line marked.
int eraseValueTail(plat::TStrings* Lines, int Index, const String& Value) {
  int n = Lines->Count();
  int i = Index + 1;
  if (Value == "(" || Value == "{") {
    char close = Value == "(" ? ')' : '}';
    for (; i < n; ++i) {
      String t = plat::Trim(Lines->Strings(i));
      Lines->Put(i, kErased);
      if (!t.empty() && endsWith(t, close))
        return i;
    }
    return n - 1;
  }
  if (Value == "<") {
    for (int depth = 1; i < n; ++i) {
      String t = plat::Trim(Lines->Strings(i));
      Lines->Put(i, kErased);
      if (GetPropertyValue(t) == "<")
        ++depth;
      else if (endsCollection(t) && --depth == 0)
        return i;
    }
    return n - 1;
  }
  // Other values: following lines starting with ' or # continue a long string; the first other
  // line stops, and with none Index itself is returned.
  for (; i < n; ++i) {
    String t = plat::Trim(Lines->Strings(i));
    if (t.empty() || (t[0] != '\'' && t[0] != '#'))
      break;
    Lines->Put(i, kErased);
  }
  return i - 1;
}

// The root's property values after erasure and replacement, whether any later object's class name
// contains MainMenu, and the root's line index, which erasure later shifts.
struct TFirstPass {
  TRootProps Props;
  bool HasMainMenu = false;
  int RootLine = -1;
};

// The first object line is the root; any later object line ends root collection for good, so root
// lines after its first child are not gathered. clBtnFace is replaced in child objects too. Lines
// inside a kept root collection only track nesting and are neither gathered nor erased. With
// zlfEraseProps a property stays when the part of its name before the first dot is listed
// ("Font.Color" checks "Font"), or when there is no list.
void firstPass(plat::TStrings* Lines, uint8_t Flags, const plat::TStrings* PropList, String& RootName,
               TFirstPass& R) {
  bool inRoot = false;
  int keptDepth = 0; // nesting of an open collection of the root that stays in the text
  for (int i = 0; i < Lines->Count(); ++i) {
    String t = plat::Trim(Lines->Strings(i));
    if (isObjectLine(t)) {
      if (R.RootLine < 0) {
        R.RootLine = i;
        RootName = GetObjectName(t);
        inRoot = true;
      } else {
        inRoot = false;
        if (GetObjectClass(t).find("MainMenu") != String::npos)
          R.HasMainMenu = true;
      }
      continue;
    }
    if (inRoot && keptDepth > 0 && endsCollection(t)) {
      --keptDepth;
      continue;
    }
    String name = GetPropertyName(t);
    if (name.empty())
      continue;
    String value = GetPropertyValue(t);
    if (value == "clBtnFace") {
      Lines->Put(i, SetPropertyValue(t, "-1"));
      value = "-1";
    }
    if (!inRoot)
      continue;
    if (keptDepth > 0) {
      if (value == "<")
        ++keptDepth;
      continue;
    }
    bool keep = true;
    if (Flags & zlfEraseProps) {
      String base = name.substr(0, name.find('.'));
      keep = !PropList || inList(PropList, base);
    }
    if (!keep) {
      Lines->Put(i, kErased);
      i = eraseValueTail(Lines, i, value);
      continue;
    }
    // A kept collection is passed over until its end>; other kept values, including a "(" or "{"
    // opening a multi-line one, are stored as written.
    if (value == "<")
      keptDepth = 1;
    else
      R.Props.Set(name, value);
  }
}

void eraseProperties(plat::TStrings* Lines) {
  for (int i = Lines->Count() - 1; i >= 0; --i)
    if (Lines->Strings(i) == kErased)
      Lines->Delete(i);
}

// Absent settings read as empty, so ShowTitle and FullScreen count as on unless they say false,
// while TitleDocked and Scrollable need true. Desktop example: BandHeight 30, BorderBottomWidth 5,
// ClientHeight 400, HeaderHeight 0 and a main menu of MenuBandHeight 25 give Height 460;
// ClientWidth 600 with BorderWidth 4 gives Width 608.
void adjustClientArea(plat::TStrings* Lines, TFirstPass& R, uint8_t Flags, const TZolThemeSizes& S) {
  TRootProps& P = R.Props;
  String borderStyle = P.Get("BorderStyle");
  bool noBorder = borderStyle == "bsNone" || borderStyle == "bsNoneSizeable" || (Flags & zlfNoBorder);
  int band = noBorder ? S.NoBorderBandHeight : S.BandHeight;
  int border = noBorder ? S.NoBorderBorderWidth : S.BorderWidth;
  int bottom = noBorder ? S.NoBorderBorderBottomWidth : S.BorderBottomWidth;

  bool showTitle = !plat::SameText(P.Get("ShowTitle"), "false");
  bool fullScreen = !plat::SameText(P.Get("FullScreen"), "false");
  bool titleDocked = plat::SameText(P.Get("TitleDocked"), "true");
  bool scrollable = plat::SameText(P.Get("Scrollable"), "true");
  int headerHeight = plat::StrToIntDef(P.Get("HeaderHeight"), 0);
  int scrollHeight = scrollable ? plat::StrToIntDef(P.Get("ScrollHeight"), -1) : -1;
  bool mobile = Flags & zlfMobile;
  bool framed = !fullScreen && !scrollable && !(titleDocked && showTitle);

  if (P.Has("ClientHeight")) {
    int h0 = plat::StrToIntDef(P.Get("ClientHeight"), 100) - headerHeight;
    int h;
    // Mobile: one band, plus a second when the title shows. A full-screen form shorter than
    // ScrollHeight grows to it, which needs Scrollable true since ScrollHeight is otherwise -1.
    // Only a framed form (not full screen, not scrollable, no shown docked title) gets two border
    // widths.
    if (mobile) {
      h = h0 + S.MobileBandHeight + (showTitle ? S.MobileBandHeight : 0);
      if (fullScreen && h < scrollHeight)
        h = scrollHeight;
      else if (framed)
        h += 2 * S.MobileBorderWidth;
    } else {
      h = band + bottom + h0 + (R.HasMainMenu ? S.MenuBandHeight : 0);
    }
    P.Set("Height", plat::IntToStr(h));
  }
  if (P.Has("ClientWidth")) {
    int w0 = plat::StrToIntDef(P.Get("ClientWidth"), 100);
    int w = mobile ? w0 + (framed ? 2 * S.MobileBorderWidth : 0) : w0 + 2 * border;
    P.Set("Width", plat::IntToStr(w));
  }

  if (R.RootLine < 0)
    return;
  bool ownHeight = false, ownWidth = false;
  int end = firstChildOrEnd(Lines, R.RootLine);
  int depth = 0;
  // The root's own Height and Width lines are overwritten in place; collection items are passed
  // over by depth, so an item's Height is left alone.
  for (int i = R.RootLine + 1; i < end; ++i) {
    String t = plat::Trim(Lines->Strings(i));
    String name = GetPropertyName(t);
    if (plat::SameText(GetPropertyValue(t), "<")) {
      ++depth;
      continue;
    }
    if (depth > 0) {
      if (endsCollection(t))
        --depth;
      continue;
    }
    if (plat::SameText(name, "Height") && P.Has("Height")) {
      Lines->Put(i, "Height = " + P.Get("Height"));
      ownHeight = true;
    } else if (plat::SameText(name, "Width") && P.Has("Width")) {
      Lines->Put(i, "Width = " + P.Get("Width"));
      ownWidth = true;
    }
  }
  if (end < 0)
    return;
  // Missing lines go before the first child or the root's end; inserting Width at the same index
  // after Height puts Width first.
  if (!ownHeight && P.Has("Height"))
    Lines->Insert(end, "Height = " + P.Get("Height"));
  if (!ownWidth && P.Has("Width"))
    Lines->Insert(end, "Width = " + P.Get("Width"));
}

// The header (object, or inherited for an inherited level, with the root's Color, Height and
// Width) goes in at Pos, and an extra "end" goes before the root's last "end", so every child
// between becomes FramePanel's child. Height and Width are re-read as numbers, a non-number giving
// 100.
void insertRegion(plat::TStrings* Lines, int Pos, uint8_t Flags, bool Inherited, const TRootProps& P) {
  std::vector<String> head;
  head.push_back(String(Inherited ? "inherited" : "object") +
                 " FramePanel : " + ((Flags & zlfMobile) ? "TZolmContainerPanel" : "TZolSimplePanel"));
  if (P.Has("Color"))
    head.push_back("Color = " + P.Get("Color"));
  if (P.Has("Height"))
    head.push_back("Height = " + plat::IntToStr(plat::StrToIntDef(P.Get("Height"), 100)));
  if (P.Has("Width"))
    head.push_back("Width = " + plat::IntToStr(plat::StrToIntDef(P.Get("Width"), 100)));
  for (size_t k = 0; k < head.size(); ++k)
    Lines->Insert(Pos + int(k), head[k]);
  int end = rootEndLine(Lines);
  if (end >= 0)
    Lines->Insert(end, "end");
}

// The server module whose general lock guards the first conversion.
TZolGUIServerModule* lockServer() {
  return TZolRequestScope::CurrentModule();
}

} // namespace

// A null theme reads the defaults from a temporary TZolThemeProps, freed on return after its sizes
// are copied.
TZolThemeSizes ZolThemeSizesOf(const TZolThemeProps* Theme) {
  plat::TAutoFree<TZolThemeProps> defaults;
  if (!Theme) {
    defaults.reset(plat::NewObject<TZolThemeProps>());
    Theme = defaults.get();
  }
  TZolThemeSizes s;
  s.BandHeight = Theme->BandHeight;
  s.BorderWidth = Theme->BorderWidth;
  s.BorderBottomWidth = Theme->BorderBottomWidth;
  s.NoBorderBandHeight = Theme->NoBorderBandHeight;
  s.NoBorderBorderWidth = Theme->NoBorderBorderWidth;
  s.NoBorderBorderBottomWidth = Theme->NoBorderBorderBottomWidth;
  s.MenuBandHeight = Theme->MenuBandHeight;
  s.MobileBandHeight = Theme->MobileBandHeight;
  s.MobileBorderWidth = Theme->MobileBorderWidth;
  return s;
}

// TextStream is read whole from position 0, then truncated, rewritten and left at position 0;
// RootName receives the root's name from the first pass.
void ZolConvertResource(plat::TStream* TextStream, uint8_t Flags, bool Inherited, String& RootName,
                        const plat::TStrings* PropList, const TZolThemeSizes& Sizes) {
  String text;
  TextStream->SetPosition(0);
  text.resize(size_t(TextStream->Size()));
  if (!text.empty())
    TextStream->ReadBuffer(text.data(), int64_t(text.size()));
  bool bom = text.compare(0, 3, kBOM) == 0;
  if (bom)
    text.erase(0, 3);

  plat::TAutoFree<plat::TStringList> lines(plat::NewObject<plat::TStringList>());
  lines->SetText(text);

  TFirstPass pass;
  firstPass(lines.get(), Flags, PropList, RootName, pass);
  if (Flags & zlfEraseProps)
    eraseProperties(lines.get());
  // The erasure moved the lines: find the root again.
  pass.RootLine = -1;
  for (int i = 0; i < lines->Count(); ++i)
    if (isObjectLine(lines->Strings(i))) {
      pass.RootLine = i;
      break;
    }
  adjustClientArea(lines.get(), pass, Flags, Sizes);
  // The panel goes at the root's first child, else at its end line; with neither, at the last
  // line.
  int pos = pass.RootLine < 0 ? -1 : firstChildOrEnd(lines.get(), pass.RootLine);
  if (pos < 0)
    pos = lines->Count() - 1;
  if ((Flags & zlfFramePanel) && pos > 0)
    insertRegion(lines.get(), pos, Flags, Inherited, pass.Props);

  String out = (bom ? kBOM : String()) + lines->Text();
  TextStream->SetSize(0);
  TextStream->SetPosition(0);
  if (!out.empty())
    TextStream->WriteBuffer(out.data(), int64_t(out.size()));
  TextStream->SetPosition(0);
}

// ---- Reading ----

void zOnReaderError(plat::TReader*, const String&, bool&) {}

// "DataModule1.Table1" looks up DataModule1 through the registry, which may create it for the
// session, then Table1 inside it; "Mod->Table1" skips both arrow characters. A name with no "." or
// "-" gives null even when the module exists.
void zFindComponentInstance(plat::TReader*, const String& Name, plat::TComponent*& Instance) {
  size_t sep = Name.find_first_of("-.");
  String moduleName = Name.substr(0, sep);
  Instance = nullptr;
  plat::TComponent* module = zol_FindRegisteredComponent(moduleName);
  if (!module || sep == String::npos)
    return;
  size_t rest = Name.compare(sep, 2, "->") == 0 ? sep + 2 : sep + 1;
  Instance = plat::FindNestedComponent(module, Name.substr(rest));
}

void TZolReader::Create(plat::TStream* Stream, int BufSize) {
  inherited::Create(Stream, BufSize);
  OnError = &zOnReaderError;
  OnFindComponentInstance = &zFindComponentInstance;
}

// OnSetName may change Name, passed by reference, before it is set; the session's main module then
// hears of each named component, and a reader whose resolver was cleared gets it back.
void ZolSetName(plat::TReader* Reader, plat::TComponent* Component, String& Name) {
  if (Reader->OnSetName)
    Reader->OnSetName(Reader, Component, Name);
  Component->SetName(Name);
  if (IZolModuleSession* session = CurrentModuleSession())
    if (TZolGUIMainModule* main = session->ModuleSessionMainModule(); main && main->OnNewComponent)
      main->OnNewComponent(Component);
  if (!Reader->OnFindComponentInstance)
    Reader->OnFindComponentInstance = &zFindComponentInstance;
}

namespace {

std::string convertResource(plat::TClass ClassType, uint8_t Flags, bool Inherited,
                            const plat::TStrings* propList, const TZolThemeSizes& Sizes);

// The binary form of a class's resource as the conversion below leaves it, by everything the
// conversion reads: every session that opens a form would otherwise convert its resource to text,
// adjust it and convert it back, the larger part of a session start.
class TConvertedForms {
public:
  // Callers get shared ownership of the bytes, so an entry stays valid for them even after Add
  // clears the map.
  std::shared_ptr<const std::string> Find(const std::string& Key) {
    std::lock_guard g(FLock);
    auto it = FForms.find(Key);
    return it == FForms.end() ? nullptr : it->second;
  }
  void Add(const std::string& Key, std::shared_ptr<const std::string> Binary) {
    // Forms times themes and flags: a few hundred in a large application.
    constexpr size_t kMaxForms = 2048;
    std::lock_guard g(FLock);
    // At the limit the whole cache is dropped rather than single entries; later reads convert
    // again. Two threads missing one key both convert, and the later Add wins.
    if (FForms.size() >= kMaxForms)
      FForms.clear();
    FForms[Key] = std::move(Binary);
  }

private:
  std::mutex FLock;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> FForms;
};

TConvertedForms& convertedForms() {
  static TConvertedForms* forms = new TConvertedForms; // forms are read until the very end
  return *forms;
}

// The resource's own bytes (an embedded array, fixed for the program's life, found again by its
// address), the flags, the form class's property list and the theme's sizes.
std::string convertedFormKey(const plat::TResourceData& Resource, uint8_t Flags, bool Inherited,
                             const plat::TStrings* PropList, const TZolThemeSizes& Sizes) {
  // Example: a resource at address A of 5120 bytes, Flags 3, not inherited, gives "A:5120:3:0",
  // then the nine theme sizes after colons, then a newline and the property list's text.
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(Resource.Data)) + ':' +
                    std::to_string(Resource.Size) + ':' + std::to_string(Flags) + ':' +
                    std::to_string(int(Inherited));
  for (int32_t size : {Sizes.BandHeight, Sizes.BorderWidth, Sizes.BorderBottomWidth, Sizes.NoBorderBandHeight,
                       Sizes.NoBorderBorderWidth, Sizes.NoBorderBorderBottomWidth, Sizes.MenuBandHeight,
                       Sizes.MobileBandHeight, Sizes.MobileBorderWidth})
    key += ':' + std::to_string(size);
  if (PropList)
    key += '\n' + PropList->Text();
  return key;
}

} // namespace

bool ZolInternalReadComponent(plat::TClass ClassType, plat::TComponent* Instance, uint8_t Flags,
                              bool Inherited) {
  // False when the class is null or has no resource under its name; that level then counts as not
  // read.
  const plat::TResourceData* found = ClassType ? plat::FindResource(ClassType->Name) : nullptr;
  if (!found)
    return false;
  // The list comes from the instance's class, not ClassType, so every level of one form is
  // filtered by the same list.
  const plat::TStrings* propList = nullptr;
  if (const TZolFormClassOps* ops = ZolFormClassOps(Instance->ClassType()); ops && ops->GetJSFormPropList)
    propList = ops->GetJSFormPropList();
  const TZolThemeProps* theme = nullptr;
  if (IZolModuleSession* session = CurrentModuleSession())
    theme = session->ModuleSessionTheme();
  // Sizes come from the calling thread's session theme, or from the default theme props without a
  // session.
  const TZolThemeSizes sizes = ZolThemeSizesOf(theme);
  const std::string key = convertedFormKey(*found, Flags, Inherited, propList, sizes);
  std::shared_ptr<const std::string> converted = convertedForms().Find(key);
  if (!converted) {
    converted =
        std::make_shared<const std::string>(convertResource(ClassType, Flags, Inherited, propList, sizes));
    convertedForms().Add(key, converted);
  }
  plat::TAutoFree<plat::TMemoryStream> binary(plat::NewObject<plat::TMemoryStream>());
  binary->WriteBuffer(converted->data(), int64_t(converted->size()));
  binary->SetPosition(0);
  plat::TAutoFree<TZolReader> reader(plat::NewObject<TZolReader>(binary.get(), 4096));
  reader->ReadRootComponent(Instance);
  return true;
}

namespace {

// The class's resource, converted as ZolConvertResource does, in its binary form.
std::string convertResource(plat::TClass ClassType, uint8_t Flags, bool Inherited,
                            const plat::TStrings* propList, const TZolThemeSizes& Sizes) {
  plat::TAutoFree<plat::TResourceStream> resource(plat::NewObject<plat::TResourceStream>(ClassType->Name));
  plat::TAutoFree<plat::TMemoryStream> text(plat::NewObject<plat::TMemoryStream>());
  // Only the process's first conversion, until FirstCall clears, runs the binary-to-text step
  // under the current server module's lock; an exception releases the lock and is rethrown.
  if (FirstCall.load()) {
    TZolGUIServerModule* server = lockServer();
    if (server)
      server->Lock();
    try {
      plat::ObjectBinaryToText(resource.get(), text.get());
    } catch (...) {
      if (server)
        server->Unlock();
      throw;
    }
    if (server)
      server->Unlock();
    FirstCall = false;
  } else {
    plat::ObjectBinaryToText(resource.get(), text.get());
  }

  String rootName;
  ZolConvertResource(text.get(), Flags, Inherited, rootName, propList, Sizes);

  plat::TAutoFree<plat::TMemoryStream> binary(plat::NewObject<plat::TMemoryStream>());
  plat::ObjectTextToBinary(text.get(), binary.get());
  return std::string(reinterpret_cast<const char*>(binary->Memory()), size_t(binary->Size()));
}

} // namespace

namespace {

// One class level and, first, those above it; Read counts the levels read so far so that only
// the first read is not an inherited one.
bool initComponent(plat::TComponent* Instance, plat::TClass ClassType, uint8_t Flags,
                   plat::TClass RootAncestor, int& Levels) {
  // Stops at TComponent and at RootAncestor, neither of which is read. With zlfAllLevels and a
  // RootAncestor, ancestors are read first: for TB derived from TA derived from RootAncestor, TA
  // is read as not inherited, then TB as inherited. Without zlfAllLevels only ClassType is read;
  // true when any level had a resource.
  if (!ClassType || ClassType == plat::TComponent::StaticClass() || ClassType == RootAncestor)
    return false;
  bool result = false;
  if ((Flags & zlfAllLevels) && RootAncestor)
    result = initComponent(Instance, ClassType->Parent, Flags, RootAncestor, Levels);
  bool inherited = Levels++ > 0;
  return ZolInternalReadComponent(ClassType, Instance, Flags, inherited) || result;
}

} // namespace

bool ZolInitInheritedComponent(plat::TComponent* Instance, uint8_t Flags, plat::TClass RootAncestor) {
  plat::TGlobalNameSpaceWriteGuard nameSpace;
  // Only a top-level load, neither inline nor already loading, opens the global-loading bracket; a
  // nested load runs inside its caller's.
  bool localLoading = !Instance->ComponentState().Contains(plat::csInline) &&
                      !Instance->ComponentState().Contains(plat::csLoading);
  int levels = 0;
  if (!localLoading)
    return initComponent(Instance, Instance->ClassType(), Flags, RootAncestor, levels);
  plat::BeginGlobalLoading();
  try {
    bool result = initComponent(Instance, Instance->ClassType(), Flags, RootAncestor, levels);
    // Notification comes after every level is read; an exception ends the loading without
    // notifying and is rethrown.
    plat::NotifyGlobalLoading();
    plat::EndGlobalLoading();
    return result;
  } catch (...) {
    plat::EndGlobalLoading();
    throw;
  }
}

// ---- Property lists ----

const plat::TStrings* ZolJSForm_FormPropList() {
  return gFormPropList;
}

const plat::TStrings* ZolmJSForm_FormPropList() {
  return gmFormPropList;
}

namespace {

// Every published property of a web form's control base, and Names.
plat::TStringList* makePropList(std::initializer_list<const char*> Names) {
  plat::TStringList* list = nullptr;
  // GetExtFormProps fills the list passed by reference; a name is added only when IndexOf finds
  // none, so none appears twice.
  GetExtFormProps(TZolContainer::StaticClass(), list);
  for (const char* name : Names)
    if (list->IndexOf(name) < 0)
      list->Add(name);
  return list;
}

} // namespace

// Generated from src/resources by zolres.
void RegisterFrameworkFormResources();

void initializeZolGUIStream() {
  RegisterFrameworkFormResources();
  // FirstCall is reset so the first conversion after each start runs under the server lock again;
  // the lists are built only when absent, so a repeated start keeps them.
  FirstCall = true;
  if (!gmFormPropList)
    gmFormPropList = makePropList({"ActiveControl",
                                   "ScrollPosition",
                                   "FullScreen",
                                   "Scrollable",
                                   "AutoHeight",
                                   "ShowTitle",
                                   "ScrollHeight",
                                   "ClientScrollHeight",
                                   "TitleDocked",
                                   "TitleButtons",
                                   "Images",
                                   "DisplayCaption",
                                   "CloseButton",
                                   "TitleColor",
                                   "TitleFontColor",
                                   "HideKeyboardOnEnter",
                                   "OnTitleButtonClick",
                                   "AlignmentControl",
                                   "Layout",
                                   "LayoutConfig",
                                   "LayoutAttribs",
                                   "ShowAnimation",
                                   "HideAnimation",
                                   "BorderIcons",
                                   "Caption",
                                   "FreeOnClose",
                                   "Color",
                                   "ClientWidth",
                                   "ClientHeight",
                                   "ClientEvents",
                                   "ScreenMask",
                                   "OnScreenResize",
                                   "OnCreate",
                                   "OnDestroy",
                                   "OnShow",
                                   "OnBeforeShow",
                                   "OnClose",
                                   "OnAjaxEvent",
                                   "OnReady",
                                   "OnResize"});
  if (!gFormPropList) {
    // Every setting the desktop web form publishes: its own, the web form base's, the
    // container's and each one the desktop form proxy forwards to it.
    GetExtFormProps(TZolJSForm::StaticClass(), gFormPropList);
    // The scroll bar settings are left out of the desktop list, so with zlfEraseProps they are
    // erased from the root.
    RemoveFormProps(gFormPropList, "HorzScrollBar");
    RemoveFormProps(gFormPropList, "VertScrollBar");
  }
  TZolGUIServerModule::SetModuleRegHooks({&zolGUI_InitModuleReg, &zolGUI_DoneModuleReg, &ZolSetName});
}

void finalizeZolGUIStream() {
  // Hooks are cleared before the lists are freed; FreeAndNil leaves null, so a later start builds
  // both lists again.
  TZolGUIServerModule::SetModuleRegHooks({});
  plat::FreeAndNil(gFormPropList);
  plat::FreeAndNil(gmFormPropList);
}

} // namespace zol
