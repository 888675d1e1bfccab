#pragma once
// Components that form resources are read into: a part with one property of each kind the
// reading must handle, forms at several class levels (with and without resources of their
// own), frames, the panels a frame's children are wrapped in, and a data module that other
// modules refer to.
#include "platform/rtl/Collection.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/DataModule.h"

#include "platform/streaming/test_classes.h"

#include <string>
#include <vector>

namespace formtest {

using plat::String;

// The platform tests' control with the sizes a form's root carries.
class TFormTestPart : public stest::TTestControl {
  PLAT_CLASS(TFormTestPart, stest::TTestControl)
public:
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t ClientWidth = 0, ClientHeight = 0;

protected:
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
// A form whose resource refers to components of other modules.
class TFormTestRef : public TFormTestForm {
  PLAT_CLASS(TFormTestRef, TFormTestForm)
};
// A form whose resource holds a frame inline.
class TFormTestWithFrame : public TFormTestForm {
  PLAT_CLASS(TFormTestWithFrame, TFormTestForm)
};

// Frames read their resources when they are made, as the framework's frames do: alone, or
// inline while the form resource that holds them is read. The base has an empty resource, the
// derived levels add children; TFormTestBareFrame1 derives from a frame class without one.
class TFormTestFrame : public TFormTestPart {
  PLAT_CLASS(TFormTestFrame, TFormTestPart)
public:
  void Create(plat::TComponent* AOwner) override;
};
class TFormTestBareFrame : public TFormTestFrame {
  PLAT_CLASS(TFormTestBareFrame, TFormTestFrame)
};
class TFormTestBareFrame1 : public TFormTestBareFrame {
  PLAT_CLASS(TFormTestBareFrame1, TFormTestBareFrame)
};
class TFormTestFrame1 : public TFormTestFrame {
  PLAT_CLASS(TFormTestFrame1, TFormTestFrame)
};
class TFormTestFrame2 : public TFormTestFrame1 {
  PLAT_CLASS(TFormTestFrame2, TFormTestFrame1)
};

// The mobile panel a frame's children go into, under the name the rewrite writes; registered
// only while the framework has no class of that name.
class TZolmContainerPanel : public TFormTestPart {
  PLAT_CLASS(TZolmContainerPanel, TFormTestPart)
};

// The data module that resources refer to as DataModule1; its resource holds Table1.
class TDataModule1 : public plat::TDataModule {
  PLAT_CLASS(TDataModule1, plat::TDataModule)
};
// A data module that the server module does not list: references to it wait until it is made.
class TDataModule2 : public plat::TDataModule {
  PLAT_CLASS(TDataModule2, plat::TDataModule)
};

// The flags forms and frames read with.
inline constexpr uint8_t kFormFlags = 0x0A;
inline constexpr uint8_t kFrameFlags = 0x13;

// A new form of class T read from its resources; the form is freed when the read fails.
plat::TComponent* ReadForm(plat::TClass FormClass, uint8_t Flags = kFormFlags);

// Registers the classes, their resources and the test forms' property list (once).
void RegisterFormTestClasses();
// The property list of TFormTestForm and its descendants.
plat::TStringList* FormTestPropList();

// Text with "\n" line ends as the rewrite writes it: "\r\n".
std::string Crlf(const std::string& Text);

} // namespace formtest
