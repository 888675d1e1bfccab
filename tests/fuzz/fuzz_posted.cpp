// Feeds any text to the readers of the values a browser posts for input fields and grids: a
// form's list of values, the text of a posted value, its compound form and a grid's row and column. Posted
// text keeps its marks for the fields to refuse, and events are kept apart, one per name; a compound value
// written out again reads back the same; a row or column written out again reads back the same; a malformed
// value raises only the format error; a number field's whole number reads as itself.
#include "components/zolGUIPostedValues.h"
#include "fuzz_check.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <string>

using namespace plat;
using zolfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string raw(reinterpret_cast<const char*>(Data), Size);

  // The raw text as a form's list of posted values.
  TAutoFree<TStringList> entries(NewObject<TStringList>()), events(NewObject<TStringList>());
  zol::zolSplitPostedValues(raw, entries.get(), events.get());
  for (TStringList* list : {entries.get(), events.get()}) {
    for (int i = 0; i < list->Count(); ++i) {
      const std::string entry = list->Strings(i);
      const size_t eq = entry.find('=');
      check(eq != std::string::npos && eq + 1 < entry.size());
      const std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
      check(name.find_first_of(std::string("\1\2\3\4\5", 5)) == std::string::npos);
      check(zol::zolIsEventValue(value) == (list == events.get()));
      if (list == events.get())
        check(zol::zolFindPostedEntry(list, name) == i);
    }
  }

  const std::string text = zol::zolPostedValueText(raw);
  check(text.find("\xE2\x80\x8B") == std::string::npos);
  // An event value may hold more marks than plain text, never fewer; text without marks passes.
  if (!zol::zolHasReservedMarks(text, false))
    check(!zol::zolHasReservedMarks(text, true));
  if (text.find_first_of(std::string("\1\2\3\4\5", 5)) == std::string::npos)
    check(!zol::zolHasReservedMarks(text, false));
  check(zol::zolPostedValueText(text) == text || text.find('%') != std::string::npos);

  for (const std::string& value : {raw, text}) {
    uint32_t state = 0;
    std::string stateValue = "kept", field = value;
    try {
      if (!zol::zolReadCompoundValue(value, state, stateValue, field)) {
        check(stateValue == "kept" && field == value);
        continue;
      }
    } catch (const Exception& e) {
      check(e.Message.rfind("Invalid Response Format: ", 0) == 0);
      continue;
    }
    check(stateValue.find('\2') == std::string::npos);
    const std::string again = "\2" + IntToHex(state, 1) + "\2" + stateValue + "\2" + field;
    uint32_t state2 = 0;
    std::string stateValue2, field2;
    check(zol::zolReadCompoundValue(again, state2, stateValue2, field2));
    check(state2 == state && stateValue2 == stateValue && field2 == field);
    (void)zol::zolIsEventValue(value);
  }

  const std::string trimmed = Trim(raw);
  if (const auto row = zol::zolReadPostedRow(trimmed)) {
    check(row->Row >= -1 && (row->Row != -1 || !row->Marked));
    const uint64_t written = row->Row < 0 ? 0 : uint64_t(row->Row) | (row->Marked ? 0x80000000u : 0);
    const auto again = zol::zolReadPostedRow(row->Row < 0 ? "-1" : std::to_string(written));
    check(again && again->Row == row->Row && again->Marked == row->Marked);
  }
  for (const bool keep : {false, true}) {
    if (const auto col = zol::zolReadPostedCol(trimmed, keep)) {
      check(*col >= -1 || (keep && *col == zol::kZolPostedCurrentCol));
      check(zol::zolReadPostedCol(std::to_string(*col), keep) == col);
    }
  }

  // A number field's posted text, read as the field reads it with either decimal separator: a
  // whole number of up to fifteen digits reads as itself.
  for (const char separator : {'.', ','}) {
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = separator;
    settings.ThousandSeparator = separator == '.' ? ',' : '.';
    double value = 0;
    const bool read = TryStrToFloat(raw, value, settings);
    if (!raw.empty() && raw.size() <= 15 && raw.find_first_not_of("0123456789") == std::string::npos)
      check(read && value == double(std::stoll(raw)));
  }
  return 0;
}
