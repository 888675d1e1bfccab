/*
 * Defines the test form, frame and data module classes and their resource texts, and registers all
 * of them once through RegisterFormTestClasses, together with the property list handed to
 * TFormTestForm's class operations. Forms are filled from the registered texts by
 * ZolInitInheritedComponent, either in ReadForm or, for frames, in the frame's own Create. The
 * texts cover plain and inherited levels, frames, an inline frame, links between components and
 * into data modules, collections, binary data and an event link.
 */
#include "FormTestClasses.h"

#include "components/zolGUICoreInterfaces.h"
#include "platform/rtl/Stream.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/rtl/Exceptions.h"
#include "forms/zolGUIStream.h"

#include "support/ResourceTextSupport.h"

namespace formtest {

using namespace plat;

// Each property is bound to the same member for reading and writing, so a resource line such as
// ClientWidth = 400 lands in that member.
PLAT_IMPLEMENT_PUBLISHED(TFormTestPart, stest::TTestControl) {
  P.Property("Left", &TFormTestPart::Left, &TFormTestPart::Left);
  P.Property("Top", &TFormTestPart::Top, &TFormTestPart::Top);
  P.Property("Width", &TFormTestPart::Width, &TFormTestPart::Width);
  P.Property("Height", &TFormTestPart::Height, &TFormTestPart::Height);
  P.Property("ClientWidth", &TFormTestPart::ClientWidth, &TFormTestPart::ClientWidth);
  P.Property("ClientHeight", &TFormTestPart::ClientHeight, &TFormTestPart::ClientHeight);
}

// Hands each owned component to Proc in index order, so the part's components are streamed as its
// children; the root argument is not used.
void TFormTestPart::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (int i = 0; i < ComponentCount(); ++i)
    Proc(Components(i));
}

// Publishes ButtonClick so that an OnClick = ButtonClick line in a resource text can be bound to
// this method by name.
PLAT_IMPLEMENT_PUBLISHED(TFormTestForm, TFormTestPart) {
  P.Method("ButtonClick", &TFormTestForm::ButtonClick);
}

// Counts calls, so a test can tell whether an event bound from the text reached the form.
void TFormTestForm::ButtonClick(TObject*) {
  ++Clicks;
}

PLAT_IMPLEMENT_CLASS(TFormTestLevel1, TFormTestForm)
PLAT_IMPLEMENT_CLASS(TFormTestLevel2, TFormTestLevel1)
PLAT_IMPLEMENT_CLASS(TFormTestLevel3, TFormTestLevel2)
PLAT_IMPLEMENT_CLASS(TFormTestNoRes, TFormTestForm)
PLAT_IMPLEMENT_CLASS(TFormTestFrame, TFormTestPart)
PLAT_IMPLEMENT_CLASS(TFormTestBareFrame, TFormTestFrame)
PLAT_IMPLEMENT_CLASS(TFormTestBareFrame1, TFormTestBareFrame)
PLAT_IMPLEMENT_CLASS(TFormTestRef, TFormTestForm)
PLAT_IMPLEMENT_CLASS(TFormTestWithFrame, TFormTestForm)
PLAT_IMPLEMENT_CLASS(TDataModule2, TDataModule)

void TFormTestFrame::Create(TComponent* AOwner) {
  // The base constructor runs first, then the frame is filled from its class's resource with
  // kFrameFlags and TFormTestPart as the base class; a false result means no text was found.
  inherited::Create(AOwner);
  if (!zol::ZolInitInheritedComponent(this, kFrameFlags, TFormTestPart::StaticClass()))
    throw EResNotFound("Resource " + ClassName() + " not found");
}

// Creates a form of FormClass with no owner and fills it from its resource. The caller owns the
// result; on any failure, a missing resource included, the half-built form is freed before the
// exception goes on.
TComponent* ReadForm(TClass FormClass, uint8_t Flags) {
  auto* form = Construct(NewInstanceOf<TComponent>(FormClass), static_cast<TComponent*>(nullptr));
  try {
    if (!zol::ZolInitInheritedComponent(form, Flags, TFormTestForm::StaticClass()))
      throw EResNotFound("Resource " + String(FormClass->Name) + " not found");
  } catch (...) {
    form->Free();
    throw;
  }
  return form;
}
PLAT_IMPLEMENT_CLASS(TFormTestFrame1, TFormTestFrame)
PLAT_IMPLEMENT_CLASS(TFormTestFrame2, TFormTestFrame1)
PLAT_IMPLEMENT_CLASS(TZolmContainerPanel, TFormTestPart)
PLAT_IMPLEMENT_CLASS(TDataModule1, TDataModule)

plat::TStringList* FormTestPropList() {
  // Built on the first call and kept for the program's life; every later call returns the same
  // list.
  static TStringList* list = [] {
    TStringList* l = NewObject<TStringList>();
    // Names kept when a root is rewritten with erasure; the convert tests expect Font to keep
    // Font.Height and every unlisted root property to be dropped.
    for (const char* name : {"Left", "Top", "Width", "Height", "ClientWidth", "ClientHeight", "Color", "Caption",
                             "Font", "Items", "OnClick", "BorderStyle", "ShowTitle", "FullScreen", "TitleDocked",
                             "Scrollable", "ScrollHeight", "HeaderHeight"})
      l->Add(name);
    return l;
  }();
  return list;
}

namespace {
const TStrings* testPropList() {
  return FormTestPropList();
}
// Operations for TFormTestForm with only the property list supplied; every other member keeps its
// default-constructed value.
const zol::TZolFormClassOps kFormOps = [] {
  zol::TZolFormClassOps ops;
  ops.GetJSFormPropList = &testPropList;
  return ops;
}();
} // namespace

namespace {

// Each text is registered under its class name in capitals. This function registers none for
// TFormTestLevel2, TFormTestNoRes, TFormTestBareFrame or TZolmContainerPanel.
void registerResources() {
  using testsupport::RegisterResourceText;
  // The first level: client sizes, a Color of clBtnFace, a Link to the sibling Panel1 that comes
  // before Panel1 in the text, an event bound to ButtonClick, a two-item collection and binary
  // data.
  RegisterResourceText("TFORMTESTLEVEL1", "object FormLevel1: TFormTestLevel1\n"
                                          "  ClientHeight = 300\n"
                                          "  ClientWidth = 400\n"
                                          "  PixelsPerInch = 96\n"
                                          "  Color = clBtnFace\n"
                                          "  Caption = 'Level one'\n"
                                          "  object Button1: TFormTestPart\n"
                                          "    Color = clBtnFace\n"
                                          "    Caption = 'B1'\n"
                                          "    Font.Name = 'Arial'\n"
                                          "    Link = Panel1\n"
                                          "    OnClick = ButtonClick\n"
                                          "    Items = <\n"
                                          "      item\n"
                                          "        Caption = 'first'\n"
                                          "      end\n"
                                          "      item\n"
                                          "        Caption = 'second'\n"
                                          "      end>\n"
                                          "    Data = {0102030405}\n"
                                          "  end\n"
                                          "  object Panel1: TFormTestPart\n"
                                          "  end\n"
                                          "end\n");
  // Holds only differences: a new caption, an override of Button1's caption and one new child,
  // Button3.
  RegisterResourceText("TFORMTESTLEVEL3", "inherited FormLevel3: TFormTestLevel3\n"
                                          "  Caption = 'Level three'\n"
                                          "  inherited Button1: TFormTestPart\n"
                                          "    Caption = 'B1 again'\n"
                                          "  end\n"
                                          "  object Button3: TFormTestPart\n"
                                          "  end\n"
                                          "end\n");
  RegisterResourceText("TFORMTESTFRAME", "object FormTestFrame: TFormTestFrame\nend\n");
  RegisterResourceText("TFORMTESTFRAME1", "inherited Frame1: TFormTestFrame1\n"
                                          "  Color = clBtnFace\n"
                                          "  Height = 200\n"
                                          "  Width = 300\n"
                                          "  object Button1: TFormTestPart\n"
                                          "    Caption = 'one'\n"
                                          "  end\n"
                                          "  object Button2: TFormTestPart\n"
                                          "  end\n"
                                          "end\n");
  // The second inherited frame level over Frame1: it overrides Button1's caption and adds Button3.
  RegisterResourceText("TFORMTESTFRAME2", "inherited Frame2: TFormTestFrame2\n"
                                          "  inherited Button1: TFormTestPart\n"
                                          "    Caption = 'one again'\n"
                                          "  end\n"
                                          "  object Button3: TFormTestPart\n"
                                          "  end\n"
                                          "end\n");
  RegisterResourceText("TFORMTESTBAREFRAME1", "inherited BareFrame1: TFormTestBareFrame1\n"
                                              "  object Button1: TFormTestPart\n"
                                              "  end\n"
                                              "end\n");
  // Links into data modules by module and component name; both modules have a Table1, so only the
  // module part tells the two targets apart.
  RegisterResourceText("TFORMTESTREF", "object FormRef: TFormTestRef\n"
                                       "  object Button1: TFormTestPart\n"
                                       "    Link = DataModule1.Table1\n"
                                       "  end\n"
                                       "  object Button2: TFormTestPart\n"
                                       "    Link = DataModule2.Table1\n"
                                       "  end\n"
                                       "end\n");
  // An inline frame of class TFormTestFrame2 inside a form, with no lines of its own.
  RegisterResourceText("TFORMTESTWITHFRAME", "object FormWithFrame: TFormTestWithFrame\n"
                                             "  Caption = 'holds a frame'\n"
                                             "  inline Frame: TFormTestFrame2\n"
                                             "  end\n"
                                             "end\n");
  RegisterResourceText("TDATAMODULE1", "object DataModule1: TDataModule1\n"
                                       "  object Table1: TFormTestPart\n"
                                       "  end\n"
                                       "end\n");
  RegisterResourceText("TDATAMODULE2", "object DataModule2: TDataModule2\n"
                                       "  object Table1: TFormTestPart\n"
                                       "  end\n"
                                       "end\n");
}

} // namespace

// Runs the registration once per process: the static's initializer runs on the first call only,
// and every later call does nothing.
void RegisterFormTestClasses() {
  static bool done = [] {
    stest::RegisterTestClasses();
    RegisterClasses({TFormTestPart::StaticClass(), TFormTestForm::StaticClass(), TFormTestLevel1::StaticClass(),
                     TFormTestLevel2::StaticClass(), TFormTestLevel3::StaticClass(), TFormTestNoRes::StaticClass(),
                     TFormTestFrame::StaticClass(), TFormTestFrame1::StaticClass(), TFormTestFrame2::StaticClass(),
                     TDataModule1::StaticClass(), TDataModule2::StaticClass(), TFormTestRef::StaticClass(),
                     TFormTestWithFrame::StaticClass(), TFormTestBareFrame::StaticClass(),
                     TFormTestBareFrame1::StaticClass()});
    registerResources();
    // TZolmContainerPanel is registered only when no class of that name is registered yet, so a
    // second registration cannot clash.
    if (!GetClass(TZolmContainerPanel::StaticClass()->Name))
      RegisterClass(TZolmContainerPanel::StaticClass());
    // Attaches kFormOps, and with it FormTestPropList, to TFormTestForm.
    zol::SetZolFormClassOps(TFormTestForm::StaticClass(), &kFormOps);
    return true;
  }();
  (void)done;
}

// Puts \r in front of every \n; a \r that is already there is kept, so expected texts are written
// with bare \n line ends.
std::string Crlf(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

} // namespace formtest
