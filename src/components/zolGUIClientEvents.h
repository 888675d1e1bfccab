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
  // Owned; the setters copy the given lines into the held list.
  TZolEventStrings* ExtEvents() const { return FExtEvents; }
  void SetExtEvents(plat::TStrings* Value);
  TZolEventStrings* ZolEvents() const { return FZolEvents; }
  void SetZolEvents(plat::TStrings* Value);
  plat::TComponent* owner() const { return Fowner; }

  // Whether a resource needs to keep these settings: some code, or the events switched off.
  bool IsStored() const;

  // From other client events: both lists, not Enabled.
  void Assign(plat::TPersistent* Source) override;

protected:
  void Destroy() override;

private:
  bool FEnabled = true;
  TZolEventStrings* FExtEvents = nullptr; // owned
  TZolEventStrings* FZolEvents = nullptr; // owned
  plat::TComponent* Fowner = nullptr;
};

} // namespace zol
