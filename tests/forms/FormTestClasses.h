#pragma once
// Components that form resources are read into: a part with one property of each kind the
// reading must handle, forms at several class levels (with and without resources of their
// own), frames, the panels a frame's children are wrapped in, and a data module that other
// modules refer to.
#include "platform/rtl/Collection.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/DataModule.h"

#include <string>
#include <vector>

namespace formtest {

using plat::String;

class TFormTestFont : public plat::TPersistent {
  PLAT_CLASS(TFormTestFont, plat::TPersistent)
public:
  virtual void Create() {}
  void Assign(plat::TPersistent* Source) override;
  String Name;
  int32_t Height = 0;
};

class TFormTestItem : public plat::TCollectionItem {
  PLAT_CLASS(TFormTestItem, plat::TCollectionItem)
public:
  String Caption;
};

class TFormTestPart : public plat::TComponent {
  PLAT_CLASS(TFormTestPart, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override;
  void DefineProperties(plat::TFiler* Filer) override;
  void SetFont(TFormTestFont* Value) { Font->Assign(Value); }
  void SetItems(plat::TOwnedCollection* Value) { Items->Assign(Value); }
  void SetLines(plat::TStringList* Value) { Lines->Assign(Value); }
  void SetLink(plat::TComponent* Value);

  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t ClientWidth = 0, ClientHeight = 0;
  int32_t Color = 0;
  String Caption;
  TFormTestFont* Font = nullptr;           // owned
  plat::TOwnedCollection* Items = nullptr; // owned
  plat::TStringList* Lines = nullptr;      // owned
  plat::TComponent* Link = nullptr;        // not owned; cleared when it goes
  plat::TNotifyEvent OnClick;
  std::vector<uint8_t> Data; // defined binary data

protected:
  void Destroy() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) override;
};

// The root of the test forms: publishes a handler and answers the test property list.
class TFormTestForm : public TFormTestPart {
  PLAT_CLASS(TFormTestForm, TFormTestPart)
public:
  void ButtonClick(plat::TObject* Sender);
  int Clicks = 0;
};

// Levels: 1 has a resource, 2 none, 3 one; TFormTestNoRes none at any level below the root.
class TFormTestLevel1 : public TFormTestForm {
  PLAT_CLASS(TFormTestLevel1, TFormTestForm)
};
class TFormTestLevel2 : public TFormTestLevel1 {
  PLAT_CLASS(TFormTestLevel2, TFormTestLevel1)
};
class TFormTestLevel3 : public TFormTestLevel2 {
  PLAT_CLASS(TFormTestLevel3, TFormTestLevel2)
};
class TFormTestNoRes : public TFormTestForm {
  PLAT_CLASS(TFormTestNoRes, TFormTestForm)
};

// Frames: the base has the empty resource of the framework's frames, the derived levels add
// children.
class TFormTestFrame : public TFormTestPart {
  PLAT_CLASS(TFormTestFrame, TFormTestPart)
};
class TFormTestFrame1 : public TFormTestFrame {
  PLAT_CLASS(TFormTestFrame1, TFormTestFrame)
};
class TFormTestFrame2 : public TFormTestFrame1 {
  PLAT_CLASS(TFormTestFrame2, TFormTestFrame1)
};

// The panels a frame's children go into, under the names the rewrite writes; registered only
// while the framework has no classes of these names.
class TZolSimplePanel : public TFormTestPart {
  PLAT_CLASS(TZolSimplePanel, TFormTestPart)
};
class TZolmContainerPanel : public TFormTestPart {
  PLAT_CLASS(TZolmContainerPanel, TFormTestPart)
};

// The data module that resources refer to as DataModule1; its resource holds Table1.
class TDataModule1 : public plat::TDataModule {
  PLAT_CLASS(TDataModule1, plat::TDataModule)
};

// Registers the classes and the test forms' property list (once).
void RegisterFormTestClasses();
// The property list of TFormTestForm and its descendants.
plat::TStringList* FormTestPropList();

// Text -> binary and back through the platform's converters.
std::string TextToBinary(const std::string& Text);
// Text with "\n" line ends as the rewrite writes it: "\r\n".
std::string Crlf(const std::string& Text);

} // namespace formtest
