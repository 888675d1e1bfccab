/*
 * Runs the web monitor form. The published table binds the handlers and components that its
 * resource names. ZolFormCreate fills the caption, labels and figures once, and each StatTimer
 * tick refreshes the figures through UpdateStats until the form is closed or no server module is
 * in scope. Every figure comes from the request scope's current server module and its stats,
 * limits, resources and options objects. The four DrawCell handlers only style label cells, and
 * the main module's create and update hooks run after each fill.
 */
#include "forms/zolGUIServerCP.h"

#include "forms/zolMainMenu.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace zol {

// Handler and component names as the form resource writes them; renaming a component or handler in
// the resource means renaming it here too.
PLAT_IMPLEMENT_PUBLISHED(TServerControlPanelForm, TZolForm) {
  using T = TServerControlPanelForm;
  P.Method("ZolFormCreate", &T::ZolFormCreate);
  P.Method("StatTimerTimer", &T::StatTimerTimer);
  P.Method("ZolFormClose", &T::ZolFormClose);
  P.Method("Shutdown1Click", &T::Shutdown1Click);
  P.Method("ZolStringGrid1DrawCell", &T::ZolStringGrid1DrawCell);
  P.Method("ZolStringGrid2DrawCell", &T::ZolStringGrid2DrawCell);
  P.Method("ZolStringGrid3DrawCell", &T::ZolStringGrid3DrawCell);
  P.Method("ZolStringGrid4DrawCell", &T::ZolStringGrid4DrawCell);
  P.Field("ZolPageControl", &T::ZolPageControl);
  P.Field("ZolTabSheetA", &T::ZolTabSheetA);
  P.Field("ZolTabSheetB", &T::ZolTabSheetB);
  P.Field("ZolTabSheetC", &T::ZolTabSheetC);
  P.Field("ZolTabSheetD", &T::ZolTabSheetD);
  P.Field("ZolGroupBox1", &T::ZolGroupBox1);
  P.Field("ZolGroupBox2", &T::ZolGroupBox2);
  P.Field("ZolGroupBox3", &T::ZolGroupBox3);
  P.Field("ZolGroupBox4", &T::ZolGroupBox4);
  P.Field("ZolStringGrid1", &T::ZolStringGrid1);
  P.Field("ZolStringGrid2", &T::ZolStringGrid2);
  P.Field("ZolStringGrid3", &T::ZolStringGrid3);
  P.Field("ZolStringGrid4", &T::ZolStringGrid4);
  P.Field("ZolMainMenu", &T::ZolMainMenu);
  P.Field("File1", &T::File1);
  P.Field("Shutdown1", &T::Shutdown1);
  P.Field("StatTimer", &T::StatTimer);
  P.Field("ClientTimer", &T::ClientTimer);
}

namespace {

// Thousands separated, no decimals.
String numberText(long double Value) {
  // ffNumber with 0 digits rounds to a whole number and groups thousands with the format settings'
  // separator, so 1234567.4 shows as "1,234,567" with a comma separator.
  return plat::FloatToStrF(Value, plat::TFloatFormat::ffNumber, 12, 0);
}

String kiloText(long double Value) {
  return numberText(Value) + " K";
}

String intText(int64_t Value) {
  return std::to_string(Value);
}

// When the server started, in milliseconds since 1970 UTC: as long before now as the server's
// uptime.
int64_t startInstant(TZolGUIServerModule* Server) {
  // Example: 90 seconds of uptime gives the current Unix time in milliseconds minus 90000.
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  return now - plat::MilliSecondsBetween(plat::Now(), Server->StartTime());
}

String monitorCaption(TZolGUIServerModule* Server) {
  return Server->Title() + " - " + kZolServerCaption;
}

// The label cells: column 0 and the rows that head a block.
bool isLabelCell(int32_t ACol, int32_t ARow, std::initializer_list<int32_t> Rows) {
  // Column 0 is always a label; other cells are labels only on the listed rows. Grid 1 passes {0,
  // 4, 6}, so cell (2, 4) "Received" is a label while (2, 5) is a figure.
  if (ACol == 0)
    return true;
  for (int32_t row : Rows)
    if (row == ARow)
      return true;
  return false;
}

void paintLabel(TZolCellAttribs* Attribs) {
  // Light grey fill and bold font, set on each cell's attributes as it is drawn.
  Attribs->SetColor(plat::TColor(0xE0E0E0));
  Attribs->Font()->SetStyle(plat::TFontStyles{plat::fsBold});
}

} // namespace

void TServerControlPanelForm::ZolFormCreate(plat::TObject*) {
  // Without a current server module the caption and the script stay as designed; the timer is
  // still enabled, and its first tick then disables it.
  TZolGUIServerModule* srv = TZolRequestScope::CurrentModule();
  if (srv) {
    SetCaption(monitorCaption(srv));
    // The start as an instant, milliseconds since 1970 UTC: the browser reads clock text in its own
    // time zone, which need not be the server's.
    GetScript()->Add("var startTime=new Date(" + std::to_string(startInstant(srv)) + ")");
  }
  StatTimer->SetEnabled(true);
  // With FIsISAPI false, the condition below is false, so the async-mode tab stays hidden and
  // UpdateStats skips grid 3.
  FIsISAPI = false;
  ZolTabSheetC->SetTabVisible(FIsISAPI && srv && srv->ISAPIOptions()->AsyncMode());
  UpdateStats();
  // Page A is shown first; the main module's hook runs last, after every grid is filled.
  ZolPageControl->SetActivePageSheet(ZolTabSheetA);
  writeLabels();
  if (TZolGUIMainModule* module = mainModule())
    module->DoServerMonitorCreate(this);
}

TZolGUIMainModule* TServerControlPanelForm::mainModule() {
  auto* app = plat::ObjectAs<TZolGUIApplication>(GetZolApplication());
  return app ? app->ZolMainModule() : nullptr;
}

void TServerControlPanelForm::writeLabels() {
  // Column 0 of all four grids is set 140 wide to fit the row names.
  for (TZolStringGrid* grid : {ZolStringGrid1, ZolStringGrid2, ZolStringGrid3, ZolStringGrid4})
    grid->SetColWidths(0, 140);
  // Grid 1 layout: row 0 heads rows 1 to 3, row 4 heads the byte row 5, and row 6 heads the uptime
  // row 7, which UpdateStats does not write.
  TZolStringGrid* g = ZolStringGrid1;
  g->SetCells(1, 0, "Current");
  g->SetCells(2, 0, "Peak");
  g->SetCells(3, 0, "Max");
  g->SetCells(0, 1, "Sessions");
  g->SetCells(0, 2, "Requests");
  g->SetCells(0, 3, "Purged Files/Folders");
  g->SetCells(1, 4, "Sent");
  g->SetCells(2, 4, "Received");
  g->SetCells(3, 4, "Compression");
  g->SetCells(0, 5, "Bytes");
  g->SetCells(1, 6, "Day(s)");
  g->SetCells(2, 6, "H : M : S");
  g->SetCells(0, 7, "Uptime");

  g = ZolStringGrid2;
  g->SetCells(1, 0, "Current");
  g->SetCells(2, 0, "Peak");
  g->SetCells(0, 1, "Memory (Internal)");
  g->SetCells(0, 2, "Memory (Process)");
  g->SetCells(0, 3, "CPU Load (System)");
  g->SetCells(1, 4, "Current");
  g->SetCells(2, 4, "Peak");
  g->SetCells(3, 4, "Max");
  g->SetCells(0, 5, "GDI Objects");
  g->SetCells(0, 6, "USER Objects");
  g->SetCells(0, 7, "Handles");
  // Row 8 is labelled only when not an extension library, as in UpdateStats; with keep-alive its
  // Max cell shows the pool size, hence the other label.
  if (!FIsISAPI) {
    TZolGUIServerModule* srv = TZolRequestScope::CurrentModule();
    const bool keepAlive = srv && srv->HTTPServerOptions()->KeepAlive();
    g->SetCells(0, 8, keepAlive ? "Connections (Pooled)" : "Connections");
  }

  g = ZolStringGrid3;
  g->SetCells(0, 1, "Total Threads");
  g->SetCells(0, 2, "Active Threads");
  g->SetCells(0, 3, "Active Requests");
  g->SetCells(0, 4, "Pooled Threads");
  g->SetCells(1, 0, "Current");
  g->SetCells(2, 0, "Peak");
  g->SetCells(3, 0, "Max");

  g = ZolStringGrid4;
  g->SetCells(0, 1, "Total Threads");
  g->SetCells(0, 2, "Active Threads");
  g->SetCells(0, 3, "Pooled Threads");
  g->SetCells(1, 0, "Current");
  g->SetCells(2, 0, "Peak");
  g->SetCells(3, 0, "Max");
}

void TServerControlPanelForm::UpdateStats() {
  TZolGUIServerModule* srv = TZolRequestScope::CurrentModule();
  // Nothing is written without a server module or its stats object.
  if (!srv || !srv->ServerStats())
    return;
  TZolGUIServerStats* stats = srv->ServerStats();
  TZolGUIServerLimits* limits = srv->ServerLimits();

  TZolStringGrid* g = ZolStringGrid1;
  g->SetCells(1, 1, intText(stats->ActiveSessions()));
  g->SetCells(2, 1, intText(stats->PeakSessions()));
  g->SetCells(3, 1, numberText(limits->MaxSessions()));
  g->SetCells(1, 2, intText(stats->ActiveRequests()));
  g->SetCells(2, 2, intText(stats->PeakRequests()));
  g->SetCells(3, 2, numberText(limits->MaxRequests()));
  g->SetCells(1, 3, intText(stats->FoldersInGarbage()));
  g->SetCells(2, 3, intText(stats->PeakFoldersInGarbage()));
  // Thousands of bytes, rounded to the nearest: 999 bytes show "1 K".
  g->SetCells(1, 5, kiloText(stats->BytesSent() / 1000.0L));
  g->SetCells(2, 5, kiloText(stats->BytesReceived() / 1000.0L));
  // The rate is a fraction: 0.634 shows as "63.4%".
  g->SetCells(3, 5, plat::Format("%2.1f%%", {stats->CompressRate() * 100}));

  g = ZolStringGrid2;
  // Each current figure first: reading it raises its peak.
  if (TZolGUIServerResources* res = srv->ServerResources()) {
    // Memory is shown in units of 1024 bytes, whereas the byte counts of grid 1 use 1000.
    g->SetCells(1, 1, kiloText(res->MemoryUsed() / 1024));
    g->SetCells(2, 1, kiloText(res->PeakMemoryUsed() / 1024));
    g->SetCells(1, 2, kiloText(res->ProcessMemoryUsed() / 1024));
    g->SetCells(2, 2, kiloText(res->PeakProcessMemoryUsed() / 1024));
    // CPU use is a fraction as well: 0.125 shows as "12.5 %".
    g->SetCells(1, 3, plat::Format("%0.1f %%", {res->CPUUsage() * 100}));
    g->SetCells(2, 3, plat::Format("%0.1f %%", {res->PeakCPUUsage() * 100}));
    g->SetCells(1, 5, numberText(res->GDIObjects()));
    g->SetCells(2, 5, numberText(res->PeakGDIObjects()));
    g->SetCells(1, 6, numberText(res->USERObjects()));
    g->SetCells(2, 6, numberText(res->PeakUSERObjects()));
    g->SetCells(1, 7, numberText(res->Handles()));
    g->SetCells(2, 7, numberText(res->PeakHandles()));
  }
  // The GDI limit is written even when there is no resources object.
  g->SetCells(3, 5, numberText(limits->MaxGDIObjects()));
  if (!FIsISAPI) {
    g->SetCells(1, 8, intText(stats->Connections()));
    g->SetCells(2, 8, intText(stats->PeakConnections()));
    if (srv->HTTPServerOptions()->KeepAlive())
      g->SetCells(3, 8, numberText(srv->HTTPServerOptions()->MaxPoolSize()));
  }

  // An extension library's own counters: none are kept in a process of its own.
  if (ZolTabSheetC->GetTabVisible()) {
    g = ZolStringGrid3;
    // Zeros for the current and peak cells of grid 3; its Max cell is the configured extension
    // thread pool size.
    for (auto [col, row] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}})
      g->SetCells(col, row, intText(0));
    g->SetCells(3, 1, numberText(srv->ISAPIOptions()->ThreadPoolsize()));
  }

  if (ZolTabSheetD->GetTabVisible()) {
    g = ZolStringGrid4;
    // Session thread counters; row 3's Max repeats the limits' ThreadPoolSize shown in row 1.
    g->SetCells(1, 1, intText(stats->SessionsTotalThreads()));
    g->SetCells(2, 1, intText(stats->PeakSessionsTotalThreads()));
    g->SetCells(3, 1, numberText(limits->ThreadPoolSize()));
    g->SetCells(1, 2, intText(stats->SessionsActiveThreads()));
    g->SetCells(2, 2, intText(stats->PeakSessionsActiveThreads()));
    g->SetCells(1, 3, intText(stats->SessionsPooledThreads()));
    g->SetCells(2, 3, intText(stats->PeakSessionsPooledThreads()));
    g->SetCells(3, 3, numberText(limits->ThreadPoolSize()));
  }
}

void TServerControlPanelForm::StatTimerTimer(plat::TObject*) {
  // No module in scope disables the timer for good; a stopped form keeps its timer running but
  // skips the refresh and the hook.
  if (!TZolRequestScope::CurrentModule()) {
    StatTimer->SetEnabled(false);
    return;
  }
  if (FStopped)
    return;
  UpdateStats();
  if (TZolGUIMainModule* module = mainModule())
    module->DoServerMonitorUpdate(this);
}

void TServerControlPanelForm::ZolFormClose(plat::TObject*, plat::TCloseAction&) {
  // FStopped is set first so that any tick still arriving does nothing; the modal result reports a
  // cancel.
  FStopped = true;
  SetModalResult(plat::mrCancel);
}

void TServerControlPanelForm::Shutdown1Click(plat::TObject*) {
  Close();
}

void TServerControlPanelForm::ZolStringGrid1DrawCell(plat::TObject*, int32_t ACol, int32_t ARow, String&,
                                                     TZolCellAttribs* Attribs) {
  // Value is left as it is; only the cell's attributes change.
  if (isLabelCell(ACol, ARow, {0, 4, 6}))
    paintLabel(Attribs);
}

void TServerControlPanelForm::ZolStringGrid2DrawCell(plat::TObject*, int32_t ACol, int32_t ARow, String&,
                                                     TZolCellAttribs* Attribs) {
  if (isLabelCell(ACol, ARow, {0, 4}))
    paintLabel(Attribs);
}

void TServerControlPanelForm::ZolStringGrid3DrawCell(plat::TObject*, int32_t ACol, int32_t ARow, String&,
                                                     TZolCellAttribs* Attribs) {
  if (isLabelCell(ACol, ARow, {0}))
    paintLabel(Attribs);
}

void TServerControlPanelForm::ZolStringGrid4DrawCell(plat::TObject*, int32_t ACol, int32_t ARow, String&,
                                                     TZolCellAttribs* Attribs) {
  if (isLabelCell(ACol, ARow, {0}))
    paintLabel(Attribs);
}

void initializezolGUIServerCP() {
  // Registered only when no class of that name is known yet, so a repeated initialization does not
  // register it twice.
  if (!plat::GetClass(TServerControlPanelForm::StaticClass()->Name))
    plat::RegisterClass(TServerControlPanelForm::StaticClass());
}

void finalizezolGUIServerCP() {}

} // namespace zol
