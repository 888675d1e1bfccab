// The values the browser posts for input fields and grids, read from their text.
#include "components/zolGUIPostedValues.h"

#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "platform/http/UrlCoding.h"
#include "platform/http/WireText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <vector>

namespace zol {

namespace {

// The separators of a compound value: submit state, state value, field value.
constexpr char kCompoundMark = '\x02';
// The marks around an event value.
constexpr char kEventMark = '\x03';

String postedEntryName(const String& Entry) {
  return Entry.substr(0, Entry.find('='));
}

// The end of a leading compound prefix (just after its third character 2), or 0 without one.
size_t compoundPrefixEnd(const String& Value) {
  // Gives 0 when Value holds fewer than three character 2s, so the whole value is then read as the
  // field value. Example: character 2, "1a", character 2, "st", character 2, "v" has its marks at
  // 0, 3 and 6, so this returns 7, where "v" starts.
  if (Value.empty() || Value[0] != kCompoundMark)
    return 0;
  const size_t second = Value.find(kCompoundMark, 1);
  const size_t third = second == String::npos ? String::npos : Value.find(kCompoundMark, second + 1);
  return third == String::npos ? 0 : third + 1;
}

// A field value wrapped in character 3 at both ends: applied after all other values.
bool isEventText(const String& FieldValue) {
  // The size check means a lone character 3, which is both first and last, is not an event value.
  return FieldValue.size() >= 2 && FieldValue.front() == kEventMark && FieldValue.back() == kEventMark;
}

// Up to eight hexadecimal digits as an unsigned 32-bit number; false for anything else.
bool readSubmitState(const String& Digits, uint32_t& Value) {
  // More than eight digits could not fit in 32 bits. An empty run, as in two adjacent character
  // 2s, is refused.
  if (Digits.empty() || Digits.size() > 8)
    return false;
  uint32_t v = 0;
  for (const char c : Digits) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = unsigned(c - 'A' + 10);
    else
      return false;
    // Each digit adds four bits. Example: "1a" gives 0x1, then 0x1a, which is 26.
    v = (v << 4) | digit;
  }
  Value = v;
  return true;
}

// Digits only, at most MaxDigits of them, as an unsigned number.
std::optional<uint64_t> digits(const String& Text, size_t MaxDigits) {
  // With MaxDigits at 10 the largest value is 9999999999, far inside 64 bits. A sign or any other
  // non-digit is refused, so "-5" gives nothing.
  if (Text.empty() || Text.size() > MaxDigits)
    return std::nullopt;
  uint64_t v = 0;
  for (const char c : Text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  return v;
}

} // namespace

String zolPostedValueText(const String& Raw) {
  return DecodeParamText(Raw, String());
}

bool zolHasReservedMarks(const String& Text, bool EventValue) {
  // Example: with EventValue, character 3, "a", character 3, "b", character 3 passes, while a
  // character 1, 2, 4 or 5 anywhere still counts as a mark. Without EventValue, every character 3
  // counts too.
  const bool event = EventValue && isEventText(Text);
  return std::any_of(Text.begin(), Text.end(),
                     [event](char c) { return c >= '\x01' && c <= '\x05' && !(event && c == kEventMark); });
}

bool zolIsEventValue(const String& Value) {
  return isEventText(Value.substr(compoundPrefixEnd(Value)));
}

int zolFindPostedEntry(plat::TStrings* List, const String& Name) {
  for (int i = 0; i < List->Count(); ++i)
    if (plat::SameText(postedEntryName(List->Strings(i)), Name))
      return i;
  return -1;
}

void zolSplitPostedValues(const String& Values, plat::TStrings* Into, plat::TStrings* Events) {
  const std::vector<plat::TWirePair> entries = plat::splitPairs(Values);
  std::vector<String> kept;
  // The pairs are walked from last to first. For Events, a later entry is added first and is then
  // overwritten by Put when an earlier one of the same name comes, so the first in the text wins.
  // Kept is filled backward and reversed into Into at the end, so Into gets text order with every
  // duplicate kept.
  for (size_t i = entries.size(); i-- > 0;) {
    const String name = plat::stripReservedMarks(String(entries[i].Name));
    const String value = zolPostedValueText(String(entries[i].Value));
    // The test runs on the decoded text, so a value that decodes to nothing is dropped as well.
    if (value.empty())
      continue;
    const String entry = name + "=" + value;
    if (!zolIsEventValue(value)) {
      kept.push_back(entry);
      continue;
    }
    const int existing = zolFindPostedEntry(Events, name);
    if (existing >= 0)
      Events->Put(existing, entry);
    else
      Events->Add(entry);
  }
  for (size_t i = kept.size(); i-- > 0;)
    Into->Add(kept[i]);
}

bool zolReadCompoundValue(const String& Value, uint32_t& SubmitState, String& StateValue,
                          String& FieldValue) {
  // A lone character 2 counts as a plain value.
  if (Value.size() < 2 || Value[0] != kCompoundMark)
    return false;
  StateValue.clear();
  const size_t p1 = Value.find(kCompoundMark, 1);
  if (p1 == String::npos)
    throw plat::Exception("Invalid Response Format: 2");
  uint32_t submitState = 0;
  // The digits between the first two marks. Example: character 2, "1a", character 2, "st",
  // character 2, "v" gives SubmitState 26, StateValue "st" and FieldValue "v".
  if (!readSubmitState(Value.substr(1, p1 - 1), submitState))
    throw plat::Exception("Invalid Response Format: 0");
  SubmitState = submitState;
  const size_t p2 = Value.find(kCompoundMark, p1 + 1);
  if (p2 == String::npos)
    throw plat::Exception("Invalid Response Format: 1");
  StateValue = Value.substr(p1 + 1, p2 - p1 - 1);
  FieldValue = Value.substr(p2 + 1);
  return true;
}

std::optional<TZolPostedRow> zolReadPostedRow(const String& Text) {
  if (Text == "-1")
    return TZolPostedRow{-1, false};
  const std::optional<uint64_t> v = digits(Text, 10);
  if (!v || *v > 0xFFFFFFFFull)
    return std::nullopt;
  // Bit 31 is split off as the mark. Example: "2147483653" is 0x80000005, which gives Row 5 with
  // Marked true.
  return TZolPostedRow{int32_t(*v & 0x7FFFFFFFu), (*v & 0x80000000u) != 0};
}

std::optional<int32_t> zolReadPostedCol(const String& Text, bool KeepMark) {
  if (Text == "-1")
    return -1;
  if (KeepMark && Text == "-100")
    return kZolPostedCurrentCol;
  const std::optional<uint64_t> v = digits(Text, 10);
  // Numbers above INT32_MAX are refused, so the cast cannot go negative.
  if (!v || *v > uint64_t(INT32_MAX))
    return std::nullopt;
  return int32_t(*v);
}

} // namespace zol
