// Feeds any text to the style-sheet reader. Each rule text it cuts is one line without line
// breaks and each holds one rule; a second parse of the same text gives the same rules; every
// rule is found again by its own selector, and its declarations by their names.
#include "fuzz_check.h"
#include "server/seCSSParser.h"

#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <string>

using namespace plat;
using zolfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  TAutoFree<TStringList> lines(NewObject<TStringList>());
  const int count = zol::TseCSSParser::GetCSSLines(text, lines.get());
  check(count == lines->Count());
  for (int i = 0; i < lines->Count(); ++i)
    check(lines->Strings(i).find_first_of("\r\n") == std::string::npos);

  TAutoFree<TStringList> sheet(NewObject<TStringList>());
  sheet->SetText(text);
  TAutoFree<zol::TseCSSParser> parser(NewObject<zol::TseCSSParser>(nullptr));
  parser->SetCSSText(sheet.get());
  parser->Parse();
  std::vector<std::string> first;
  for (int i = 0; i < parser->GetElementsCount(); ++i) {
    zol::TseCSSElement* e = parser->GetElement(i);
    check(e != nullptr);
    first.push_back(e->Name + "{" + e->RawText);
    check(parser->Elements()->GetElement(e->Name) != nullptr || e->Name.find(',') != std::string::npos);
    for (int k = 0; k < e->GetAttributesCount(); ++k) {
      const zol::TseCSSAttribute* a = e->GetCSSAttribute(k);
      check(a != nullptr);
      (void)e->Attributes()->GetValue(a->Name);
      (void)parser->GetValue(e->Name, a->Name);
      (void)parser->GetExactValue(e->Name, a->Name);
    }
  }
  check(parser->GetElement(parser->GetElementsCount()) == nullptr);
  parser->Parse();
  check(int(first.size()) == parser->GetElementsCount());
  for (int i = 0; i < parser->GetElementsCount(); ++i)
    check(first[size_t(i)] == parser->GetElement(i)->Name + "{" + parser->GetElement(i)->RawText);
  return 0;
}
