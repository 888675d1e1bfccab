#pragma once
// The web monitor: a framework form that a browser opens with the document "server". It shows
// the server's counters and the process's resources in four grids, refreshed by a chained server
// timer, while a browser-side timer keeps the uptime ticking between refreshes. Closing it ends
// only the monitor's session, never the server.
#include "controls/zolGroupBox.h"
#include "controls/zolPageControl.h"
#include "controls/zolStringGrid.h"
#include "controls/zolTimer.h"
#include "forms/zolGUIForm.h"

#include <cstdint>

namespace zol {

class TZolGUIMainModule;
class TZolMainMenu;
class TZolMenuItem;

class TServerControlPanelForm : public TZolForm {
  PLAT_CLASS(TServerControlPanelForm, TZolForm)
public:
  void ZolFormCreate(plat::TObject* Sender);
  // Writes the current figures into the grids.
  void UpdateStats();
  void StatTimerTimer(plat::TObject* Sender);
  void ZolFormClose(plat::TObject* Sender, plat::TCloseAction& Action);
  void Shutdown1Click(plat::TObject* Sender);
  void ZolStringGrid1DrawCell(plat::TObject* Sender, int32_t ACol, int32_t ARow, String& Value,
                              TZolCellAttribs* Attribs);
  void ZolStringGrid2DrawCell(plat::TObject* Sender, int32_t ACol, int32_t ARow, String& Value,
                              TZolCellAttribs* Attribs);
  void ZolStringGrid3DrawCell(plat::TObject* Sender, int32_t ACol, int32_t ARow, String& Value,
                              TZolCellAttribs* Attribs);
  void ZolStringGrid4DrawCell(plat::TObject* Sender, int32_t ACol, int32_t ARow, String& Value,
                              TZolCellAttribs* Attribs);

  bool Stopped() const { return FStopped; }

  // Bound when the form's resource is read; owned by the form.
  TZolPageControl* ZolPageControl = nullptr;
  TZolTabSheet* ZolTabSheetA = nullptr;
  TZolTabSheet* ZolTabSheetB = nullptr;
  TZolTabSheet* ZolTabSheetC = nullptr;
  TZolTabSheet* ZolTabSheetD = nullptr;
  TZolGroupBox* ZolGroupBox1 = nullptr;
  TZolGroupBox* ZolGroupBox2 = nullptr;
  TZolGroupBox* ZolGroupBox3 = nullptr;
  TZolGroupBox* ZolGroupBox4 = nullptr;
  TZolStringGrid* ZolStringGrid1 = nullptr;
  TZolStringGrid* ZolStringGrid2 = nullptr;
  TZolStringGrid* ZolStringGrid3 = nullptr;
  TZolStringGrid* ZolStringGrid4 = nullptr;
  TZolMainMenu* ZolMainMenu = nullptr;
  TZolMenuItem* File1 = nullptr;
  TZolMenuItem* Shutdown1 = nullptr;
  TZolTimer* StatTimer = nullptr;
  TZolTimer* ClientTimer = nullptr;

private:
  void writeLabels();
  // The main module of the form's application object.
  TZolGUIMainModule* mainModule();

  bool FStopped = false;
  // The process is an extension library of another web server; never here.
  bool FIsISAPI = false;
};

void initializezolGUIServerCP();
void finalizezolGUIServerCP();

} // namespace zol
