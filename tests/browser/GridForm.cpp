// A desktop test form with two string grids: one of texts (a fixed row and column, editing on, a
// cell coloured by its draw-cell handler, a click that names its cell in the window title) and
// one that selects whole rows; a button that copies a cell into another and adds a row, and one
// that adds twenty rows to the second grid and removes them again. When the form closes,
// window.__gridClosedWith is set to the text of the first grid's cell 1,1.
#include "bridge/ExtWendUtils.h"
#include "controls/zolStringGrid.h"
#include "forms/zolGUIForm.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"

#include <string>

namespace browserapp {

using plat::String;

class TGridForm : public zol::TZolForm {
  PLAT_CLASS(TGridForm, zol::TZolForm)
public:
  void FormCreate() {
    zol::TZolStringGrid* strings = grid("Strings");
    for (int c = 1; c < 4; ++c)
      strings->SetCells(c, 0, "Col " + std::to_string(c));
    for (int r = 1; r < 4; ++r)
      strings->SetCells(0, r, "Row " + std::to_string(r));
    strings->SetCells(1, 1, "alpha");
    strings->SetCells(2, 1, "red");
    strings->SetCells(1, 2, "beta");
    zol::TZolStringGrid* rows = grid("Rows");
    for (int r = 0; r < 4; ++r)
      rows->SetCells(0, r, "Item " + std::to_string(r));
  }
  void Loaded() override {
    inherited::Loaded();
    FormCreate();
  }
  void StringsClick(plat::TObject*) { report("Strings", grid("Strings")); }
  void RowsClick(plat::TObject*) { report("Rows", grid("Rows")); }
  // The cell that reads "red" shows on a red background.
  void StringsDrawCell(plat::TObject*, int32_t, int32_t, String& Value, zol::TZolCellAttribs* Attribs) {
    if (Value == "red")
      Attribs->SetColor(plat::TColor(0x0000FF));
  }
  // The edited cell's text as the server holds it when the form closes, for the page to read.
  void FormClose(plat::TObject*, plat::TCloseAction&) {
    if (zol::TZolGUISession* session = zol::ZolSession())
      session->AddJS("window.__gridClosedWith=" + zol::StrToJS(grid("Strings")->GetCells(1, 1)) + ";");
  }
  void CopyButtonClick(plat::TObject*) {
    zol::TZolStringGrid* strings = grid("Strings");
    strings->SetCells(3, 1, strings->GetCells(1, 1));
    strings->SetRowCount(strings->GetRowCount() + 1);
    strings->SetCells(1, strings->GetRowCount() - 1, "added");
  }
  // Twenty rows with a text each, taken away again, as a program refreshing a list does.
  void RollButtonClick(plat::TObject*) {
    zol::TZolStringGrid* rows = grid("Rows");
    const int32_t count = rows->GetRowCount();
    rows->SetRowCount(count + 20);
    for (int32_t r = count; r < count + 20; ++r)
      rows->SetCells(1, r, "rolled " + std::to_string(++FRolled));
    rows->SetRowCount(count);
  }

private:
  int FRolled = 0;
  zol::TZolStringGrid* grid(const String& Name) {
    return plat::ObjectAs<zol::TZolStringGrid>(FindComponent(Name));
  }
  void report(const String& Name, zol::TZolStringGrid* G) {
    SetCaption(Name + " " + std::to_string(G->GetCol()) + "," + std::to_string(G->GetRow()));
  }
};
PLAT_IMPLEMENT_PUBLISHED(TGridForm, zol::TZolForm) {
  P.Method("StringsClick", &TGridForm::StringsClick);
  P.Method("RowsClick", &TGridForm::RowsClick);
  P.Method("StringsDrawCell", &TGridForm::StringsDrawCell);
  P.Method("CopyButtonClick", &TGridForm::CopyButtonClick);
  P.Method("RollButtonClick", &TGridForm::RollButtonClick);
  P.Method("FormClose", &TGridForm::FormClose);
}

// The echo object's "open" finds the form by its class name.
const bool gGridFormRegistered = [] {
  plat::RegisterClass(TGridForm::StaticClass());
  return true;
}();

} // namespace browserapp
