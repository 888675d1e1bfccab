/*
 * Helpers for the grid tests. TTestGrid's hooks each write one line in a fixed format to Log, and
 * the tests compare those lines. TGridHooks notes a grid's events the same way. GridTest finds a
 * grid's browser objects by their answer names and posts browser events for them. Marks, Count and
 * InOrder build posted text and check answers.
 */
#include "controls/GridTestSupport.h"

#include "bridge/zolGUIJSUtils.h"
#include "platform/rtl/Variant.h"
#include "server/RoutingTestSupport.h"

namespace gridtest {

// Registers TTestGrid with the platform class system under its base class.
PLAT_IMPLEMENT_CLASS(TTestGrid, zol::TZolBasicGrid)

namespace {

// A Null old value is shown as "null", so a row-value edit ("null -> b") can be told apart from an
// empty old value ("  -> x").
String varText(const plat::Variant& V) {
  return plat::VarIsNull(V) ? String("null") : plat::VarToStr(V);
}

} // namespace

// Records the extras before passing the call on, so a test can read what followed the row and
// column even though the base class does the move.
void TTestGrid::SetCurrentRowCol(int32_t ARow, int32_t ACol, const std::vector<String>& SuppParams) {
  LastSupp = SuppParams;
  inherited::SetCurrentRowCol(ARow, ACol, SuppParams);
}

void TTestGrid::SetCellValue(int32_t ACol, int32_t ARow, const plat::Variant& OldValue,
                             const plat::Variant& NewValue, const String& AuxParam) {
  Log.push_back("set " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + varText(OldValue) +
                " -> " + varText(NewValue) + " (" + AuxParam + ")");
}

void TTestGrid::BeforeCellEdit(int32_t ACol, int32_t ARow, const String& Value, const String& AuxParam) {
  Log.push_back("before " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + Value + " (" +
                AuxParam + ")");
}

void TTestGrid::CancelEdit(int32_t ACol, int32_t ARow) {
  Log.push_back("cancel " + std::to_string(ACol) + "," + std::to_string(ARow));
}

// Logs the grid's current cell at the time of the click, not the clicked cell. Grid must be set
// first, which OpenGrid does.
void TGridHooks::Click(plat::TObject*) {
  Log.push_back("click " + std::to_string(Grid->CurrCol()) + "," + std::to_string(Grid->CurrRow()));
}

void TGridHooks::SelectCell(plat::TObject*, int32_t ACol, int32_t ARow, bool& CanSelect) {
  Log.push_back("select " + std::to_string(ACol) + "," + std::to_string(ARow));
  // Lets a test refuse the selection by clearing AllowSelect.
  CanSelect = AllowSelect;
}

// An unknown entry leaves obj null and gives an empty name.
String GridTest::ObjName(zol::TZolBasicGrid* Grid, const String& Entry) {
  zol::TExtObject* obj = nullptr;
  if (Entry == "store")
    obj = Grid->DataStore();
  else if (Entry == "cellModel")
    obj = Grid->CellSelectionModel();
  else if (Entry == "rowModel")
    obj = Grid->RowSelectionModel();
  else if (Entry == "checkboxModel")
    obj = Grid->CheckboxSelectionModel();
  else if (Entry == "hidden")
    obj = Grid->HiddenFormValue();
  String name = obj ? obj->JSName() : String();
  // The delimiters are removed so the name matches the object's name as it appears in the answer
  // text.
  std::erase(name, zol::CommandDelim);
  std::erase(name, zol::IdentDelim);
  return name;
}

String GridTest::HidName(zol::TZolBasicGrid* Grid) {
  return ObjName(Grid, "hidden");
}

String GridTest::Post(zol::TZolBasicGrid* Grid, const String& Obj, const String& Evt, const Params& Values,
                      const char* Cell) {
  String more;
  // Values are joined as name=value pairs with "&" and percent-encoded as the browser's listener
  // would send them.
  for (const auto& [name, value] : Values)
    more += (more.empty() ? "" : "&") + name + "=" + EncodeComponent(value);
  // The hidden field travels as a single _fp_ parameter holding the posted form values, keyed by
  // the field's name.
  if (Cell)
    more += (more.empty() ? "" : "&") + String("_fp_=") + testsupport::PostedValues({{HidName(Grid), Cell}});
  return routetest::PostEvent(Env.Server, Session->SessionId(), testsupport::EventQuery(Obj, Evt, more)).body;
}

// Counts matches that do not overlap, because each search resumes after the previous match: "aa"
// occurs once in "aaa".
size_t Count(const String& Text, const String& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != String::npos; at = Text.find(Part, at + Part.size()))
    ++n;
  return n;
}

::testing::AssertionResult InOrder(const String& Text, const Lines& Parts) {
  // Each part is searched from the end of the one before, so two parts never match the same text.
  size_t at = 0;
  for (const String& part : Parts) {
    const size_t found = Text.find(part, at);
    if (found == String::npos)
      return ::testing::AssertionFailure() << "no " << part << " (in order) in " << Text;
    at = found + part.size();
  }
  return ::testing::AssertionSuccess();
}

// Lets tests write control characters 1 to 5 as "<1>" to "<5>": for example "<3>1<3>" becomes
// character 3, "1", character 3.
String Marks(const String& Text) {
  String text = Text;
  for (char c = 1; c <= 5; ++c) {
    const String shown = "<" + String(1, char('0' + c)) + ">";
    for (size_t p = text.find(shown); p != String::npos; p = text.find(shown, p + 1))
      text.replace(p, shown.size(), 1, c);
  }
  return text;
}

} // namespace gridtest
