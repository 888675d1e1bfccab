/*
 * Provides two helpers for the walk tests. TWalkContainer is a bare framework container whose
 * client class is Ext.container.Container on a TExtContainer base, and it makes BeforeRender and
 * some protected fields public. TPhaseProbe overrides each load and request phase and the insert
 * and remove hooks. Each override appends "<Name> <phase>" to the shared Log() and then runs the
 * inherited step, so a test can compare the exact order in which a walk reaches components.
 * DoLoadCompleted also runs the test's OnLoad last.
 */
#pragma once
// A container that runs the real insert and remove steps, and a control that writes down the
// phases and insert steps it receives and can run a test's code during its load phase.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"

#include <functional>

namespace controltest {

class TWalkContainer : public zol::TZolContainer {
  PLAT_CLASS(TWalkContainer, zol::TZolContainer)
public:
  void MarkRendered() { SetIsLoading(false); }
  using zol::TZolContainer::BeforeRender;
  using zol::TZolControl::FControlOptions;
  using zol::TZolControl::FIsBeforeRender;

protected:
  // These two overrides choose the client class and the control base for the container; without
  // them it would have no client counterpart to create.
  void ConfigJSClasses() override { GetJSObjects()->SetDefaultJSClassName("Ext.container.Container"); }
  plat::TClass JSControlBaseClass() override { return zol::TExtContainer::StaticClass(); }
};

class TPhaseProbe : public TTestZolControl {
  PLAT_CLASS(TPhaseProbe, TTestZolControl)
public:
  void DoBeforeLoadCompleted() override {
    note("before", [this] { inherited::DoBeforeLoadCompleted(); });
  }
  void DoBeforeRender() override {
    note("render", [this] { inherited::DoBeforeRender(); });
  }
  void DoLoadCompleted(bool NoAjax) override {
    // The entry is written before the inherited step, as note does for the other phases, so the
    // probe's line comes before anything its own step logs.
    Log().push_back(Name() + " load " + (NoAjax ? "1" : "0"));
    inherited::DoLoadCompleted(NoAjax);
    if (OnLoad)
      OnLoad(); // may free this probe: nothing follows
  }
  void DoRenderCompleted() override {
    note("rendered", [this] { inherited::DoRenderCompleted(); });
  }
  void DoAfterLoadCompleted(bool NoAjax) override {
    // The lambda captures by reference so it can read NoAjax; that is sound because note calls it
    // before returning.
    note(String("after ") + (NoAjax ? "1" : "0"), [&] { inherited::DoAfterLoadCompleted(NoAjax); });
  }
  void DoFinalLoadCompleted(bool NoAjax) override {
    note(String("final ") + (NoAjax ? "1" : "0"), [&] { inherited::DoFinalLoadCompleted(NoAjax); });
  }
  void DoBeforeAjaxHandle() override {
    note("handle", [this] { inherited::DoBeforeAjaxHandle(); });
  }
  void Heard(plat::TObject* Sender) {
    Log().push_back("heard " + static_cast<plat::TComponent*>(Sender)->Name());
  }
  using zol::TZolControl::FDontInsertJSControl;

  // Stays empty unless a test sets it, so a probe with no OnLoad only logs.
  std::function<void()> OnLoad;

protected:
  void DoOnBeforeInsert() override { Log().push_back(Name() + " before insert"); }
  void DoOnInsert() override { Log().push_back(Name() + " inserted"); }
  void DoOnRemove() override { Log().push_back(Name() + " removed"); }

private:
  // One place for the entry-then-inherited order that the walk tests compare line by line.
  void note(const String& Phase, const std::function<void()>& Inherited) {
    Log().push_back(Name() + " " + Phase);
    Inherited();
  }
};

} // namespace controltest
