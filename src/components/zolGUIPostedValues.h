#pragma once
// The values the browser posts for input fields and grids, read from their text: a form's list
// of values, a field value to text, its compound form, an event value, a grid's posted row and column. They
// need no control, so that hostile text can be thrown at them on their own.
#include <cstdint>
#include <optional>
#include <string>

namespace plat {
class TStrings;
}

namespace zol {

using String = std::string;

// A form's posted values ("_fp_" as the request's decoded list holds it: a list whose values are
// encoded once more) as entries name=value in text order, each value as zolPostedValueText makes
// it; names lose the framework's marks. Empty values are dropped; event values go to Events,
// where the first of a name in the text wins.
void zolSplitPostedValues(const String& Values, plat::TStrings* Into, plat::TStrings* Events);
// The index of the first entry named Name (letter case aside), or -1.
int zolFindPostedEntry(plat::TStrings* List, const String& Name);

// One posted value to text: percent-decoded, read in the request's character set, without
// zero-width spaces. The framework's marks stay as they came: character 2 separates the parts of
// a compound value, character 3 wraps an event value, and a field refuses any other
// (zolHasReservedMarks).
String zolPostedValueText(const String& Raw);
// Whether a field's text (or a compound value's state) holds a mark of the framework (characters 1
// to 5) that has no meaning there. With EventValue, character 3 may stand inside an event value,
// whose parts it separates. Such text would change what the answer's script does, and silently
// dropping the marks would change the user's value, so the field refuses it.
bool zolHasReservedMarks(const String& Text, bool EventValue);
// What a field that refuses a value for its marks raises.
inline constexpr const char* kReservedMarkError = "Invalid Response Format: reserved character";
// A field value (behind any compound prefix) wrapped in character 3 at both ends: applied after
// all other values.
bool zolIsEventValue(const String& Value);
// A compound value (character 2, the submit state as up to eight hexadecimal digits, character 2,
// the state value, character 2, the field value) into its parts; false, with nothing changed, for
// a plain value. A malformed one raises "Invalid Response Format: 2", ": 0" or ": 1"; StateValue
// is emptied first and SubmitState taken as soon as it is read.
bool zolReadCompoundValue(const String& Value, uint32_t& SubmitState, String& StateValue, String& FieldValue);

// A posted column that stands for the current one.
constexpr int32_t kZolPostedCurrentCol = -100;

// A row or column as the browser posts it; nothing when the text is no such number.
struct TZolPostedRow {
  int32_t Row = -1;
  // The browser's mark (bit 31) was set.
  bool Marked = false;
};
// "-1" or a decimal 0 to 4294967295, whose bit 31 is cleared.
std::optional<TZolPostedRow> zolReadPostedRow(const String& Text);
// A decimal from -1 up (from -100 when KeepMark: -100 stands for the current column).
std::optional<int32_t> zolReadPostedCol(const String& Text, bool KeepMark = false);

} // namespace zol
