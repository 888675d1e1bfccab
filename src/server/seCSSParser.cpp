/*
 * Reads a sheet's text (set directly or loaded from a file) into rules and declarations.
 * GetCSSLines strips comments and cuts the text into one line per rule; Parse turns each line into
 * a TseCSSElement holding TseCSSAttribute objects. The string lists do not own their attached
 * objects, so the element and the parser free them by hand before clearing or destroying the
 * lists.
 */
#include "server/seCSSParser.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TseCSSAttribute, plat::TObject)
PLAT_IMPLEMENT_CLASS(TseCSSAttributes, plat::TStringList)
PLAT_IMPLEMENT_CLASS(TseCSSElement, plat::TObject)
PLAT_IMPLEMENT_CLASS(TseCSSElements, plat::TStringList)

PLAT_IMPLEMENT_PUBLISHED(TseCSSParser, plat::TComponent) {
  using T = TseCSSParser;
  // The published properties let the reader be set up through the framework's property streaming.
  P.Property("AutoLoadFilename", &T::AutoLoadFilename, &T::SetAutoLoadFilename);
  P.Property("Filename", &T::Filename, &T::SetFilename);
  P.Property("CSSText", &T::CSSText, &T::SetCSSText);
}

namespace {

// Positions are 0-based here; every mark the reader looks for is ASCII.
constexpr auto npos = std::string::npos;

std::string withoutLineBreaks(const std::string& S) {
  std::string result;
  result.reserve(S.size());
  for (char c : S)
    if (c != '\r' && c != '\n')
      result += c;
  return result;
}

// The file's bytes as they are: the sheets are 8-bit text and every mark the reader needs is
// ASCII, so no decoding takes place.
std::string readFileBytes(const std::string& FileName) {
  plat::TAutoFree<plat::TFileStream> file(
      plat::NewObject<plat::TFileStream>(FileName, uint16_t(plat::fmOpenRead | plat::fmShareDenyNone)));
  std::string bytes(size_t(file->Size()), '\0');
  file->ReadBuffer(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Declarations and rules

void TseCSSAttribute::Create(const std::string& AName, const std::string& AValue) {
  Name = AName;
  Value = AValue;
}

TseCSSAttribute* TseCSSAttributes::GetName(int Index) const {
  // Callers such as TseCSSElement::GetCSSAttribute get null rather than a range error.
  if (Index < 0 || Index >= Count())
    return nullptr;
  return static_cast<TseCSSAttribute*>(Objects(Index));
}

std::string TseCSSAttributes::GetValue(const std::string& AName) const {
  const std::string name = plat::LowerCase(AName);
  // Duplicates are kept in the list; the first one wins.
  for (int i = 0, n = Count(); i < n; ++i)
    if (plat::LowerCase(Strings(i)) == name)
      return GetName(i)->Value;
  return "";
}

void TseCSSElement::Create() {
  fAttributtes = plat::NewObject<TseCSSAttributes>();
}

void TseCSSElement::Destroy() {
  if (fAttributtes) {
    // The attached declarations are freed here, because the list only points at them.
    for (int i = 0, n = fAttributtes->Count(); i < n; ++i)
      if (plat::TObject* attribute = fAttributtes->Objects(i))
        attribute->Free();
    plat::FreeAndNil(fAttributtes);
  }
  inherited::Destroy();
}

TseCSSElement* TseCSSElements::GetElement(const std::string& AName) const {
  const std::string name = plat::LowerCase(AName);
  for (int i = 0, n = Count(); i < n; ++i) {
    const std::string selector = plat::LowerCase(Strings(i));
    bool matches;
    if (selector.find(',') != npos) {
      plat::TAutoFree<plat::TStringList> items(plat::NewObject<plat::TStringList>());
      // The grouped selector is split by the string list's comma text, and each item is compared
      // with the lowercased name.
      items->SetCommaText(selector);
      matches = false;
      for (int k = 0; k < items->Count() && !matches; ++k)
        matches = items->Strings(k) == name;
    } else {
      matches = selector == name;
    }
    if (matches)
      return static_cast<TseCSSElement*>(Objects(i));
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The reader

void TseCSSParser::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  fCSSText = plat::NewObject<plat::TStringList>();
  fCSSLines = plat::NewObject<plat::TStringList>();
  fCSSElements = plat::NewObject<TseCSSElements>();
}

void TseCSSParser::Destroy() {
  plat::FreeAndNil(fCSSText);
  if (fCSSElements) {
    clearElements();
    plat::FreeAndNil(fCSSElements);
  }
  plat::FreeAndNil(fCSSLines);
  inherited::Destroy();
}

void TseCSSParser::clearElements() {
  // Each rule object is freed before the list is cleared, because the list does not own them.
  for (int i = 0, n = fCSSElements->Count(); i < n; ++i)
    if (plat::TObject* element = fCSSElements->Objects(i))
      element->Free();
  fCSSElements->Clear();
}

void TseCSSParser::SetCSSText(plat::TStrings* Value) {
  if (Value)
    fCSSText->Assign(Value);
}

void TseCSSParser::SetFilename(const std::string& Value) {
  // Returning early means setting the same name again neither reloads the file nor empties the
  // text.
  if (Value == fFilename)
    return;
  // The name is stored before the file is read, so a failed open leaves the new name with the old
  // text.
  fFilename = Value;
  if (fAutoLoad && !plat::Trim(Value).empty())
    fCSSText->SetText(readFileBytes(Value));
  else
    fCSSText->Clear();
}

int TseCSSParser::GetCSSLines(std::string Text, plat::TStrings* Lines) {
  Lines->Clear();
  // Each pass searches from the start again, because the text has shrunk. An unterminated comment
  // ends the stripping, and any later comments stay too.
  for (size_t open = Text.find("/*"); open != npos; open = Text.find("/*")) {
    const size_t close = Text.find("*/", open + 2);
    if (close == npos)
      break; // an unterminated comment stays in the text
    Text.erase(open, close + 2 - open);
  }
  int count = 0;
  // Each line runs from the text's start through the first "}": "a{x:1}b{y:2}" gives "a{x:1}" and
  // "b{y:2}". Trailing text with no "{" is dropped.
  while (Text.find('{') != npos) {
    const size_t end = Text.find('}');
    if (end == npos)
      break;
    Lines->Add(withoutLineBreaks(plat::Trim(Text.substr(0, end + 1))));
    ++count;
    Text.erase(0, end + 1);
  }
  return count;
}

void TseCSSParser::Parse() {
  clearElements();
  fCSSLines->Clear();
  if (GetCSSLines(fCSSText->Text(), fCSSLines) == 0)
    return;
  for (int i = 0, n = fCSSLines->Count(); i < n; ++i) {
    std::string rule = fCSSLines->Strings(i);
    // A rule without "{" gets an empty selector and is skipped below, so brace is never npos past
    // that check.
    if (plat::Trim(rule).empty())
      continue;
    const size_t brace = rule.find('{');
    const std::string selector = brace == npos ? std::string() : plat::Trim(rule.substr(0, brace));
    if (selector.empty())
      continue;
    TseCSSElement* element = plat::NewObject<TseCSSElement>();
    element->RawText = rule;
    element->Name = selector;
    // A rule is kept even when it holds no declarations.
    fCSSElements->AddObject(selector, element);
    rule.erase(0, brace + 1);

    // Only declarations ended by ";" count; one without ":" ends the rule's declarations.
    for (size_t semicolon = rule.find(';'); semicolon != npos; semicolon = rule.find(';')) {
      // For "color: red; x}" the first pass stores color=red and leaves " x}". Having no ";", that
      // remainder ends the loop, so a final declaration without ";" is lost.
      if (rule.find(':') == npos)
        break;
      const std::string declaration = plat::Trim(rule.substr(0, semicolon));
      const size_t colon = declaration.find(':');
      if (colon == npos)
        break;
      const std::string name = plat::Trim(declaration.substr(0, colon));
      const std::string value = plat::Trim(declaration.substr(colon + 1));
      rule.erase(0, semicolon + 1);
      // Each declaration's name becomes the line and the attribute the attached object. A repeated
      // name adds a second entry, which GetValue never reaches.
      element->fAttributtes->AddObject(name, plat::NewObject<TseCSSAttribute>(name, value));
    }
  }
}

TseCSSElement* TseCSSParser::GetElement(int Index) const {
  if (!fCSSElements || Index < 0 || Index >= fCSSElements->Count())
    return nullptr;
  return static_cast<TseCSSElement*>(fCSSElements->Objects(Index));
}

std::string TseCSSParser::GetValue(const std::string& Element, const std::string& Attribute) const {
  const TseCSSElement* element = fCSSElements->GetElement(Element);
  return element ? element->Attributes()->GetValue(Attribute) : std::string();
}

std::string TseCSSParser::GetExactValue(const std::string& Element, const std::string& Attribute) const {
  std::string result;
  for (int i = 0, n = GetElementsCount(); i < n; ++i)
    if (plat::SameText(fCSSElements->Strings(i), Element))
      result = GetElement(i)->Attributes()->GetValue(Attribute);
  return result;
}

void TseCSSParser::AssignTo(plat::TPersistent* Dest) {
  // The rule objects stay owned here; the next Parse or this reader's destruction frees them.
  Dest->Assign(fCSSElements);
}

} // namespace zol
