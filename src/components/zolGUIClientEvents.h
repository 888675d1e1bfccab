#pragma once
// The browser-side event code of a control, as the form designer writes it: lines of
// "[object key.]event name=function text", one list for the widget library's events and one for
// the framework's, sent with the control's first render.
#include "platform/rtl/StringList.h"

namespace zol {

// The lines of one kind of browser-side event code; a list with no behaviour of its own.
class TZolEventStrings : public plat::TStringList {
  PLAT_CLASS(TZolEventStrings, plat::TStringList)
};

class TZolClientEvents : public plat::TPersistent {
  PLAT_CLASS(TZolClientEvents, plat::TPersistent)
public:
  virtual void Create(plat::TComponent* Owner);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  // Owned, and made on first use: most controls have no code of their own. The setters copy
  // the given lines into the held list.
  TZolEventStrings* ExtEvents();
  void SetExtEvents(plat::TStrings* Value);
  TZolEventStrings* ZolEvents();
  void SetZolEvents(plat::TStrings* Value);
  // The lists for reading; an empty one while none was made.
  const plat::TStrings& ExtLines() const;
  const plat::TStrings& ZolLines() const;
  plat::TComponent* owner() const { return Fowner; }

  // Whether a resource needs to keep these settings: some code, or the events switched off.
  bool IsStored() const;

  // From other client events: both lists, not Enabled.
  void Assign(plat::TPersistent* Source) override;

protected:
  void Destroy() override;

private:
  bool FEnabled = true;
  TZolEventStrings* FExtEvents = nullptr; // owned; null until first used
  TZolEventStrings* FZolEvents = nullptr; // owned; null until first used
  plat::TComponent* Fowner = nullptr;
};

} // namespace zol
