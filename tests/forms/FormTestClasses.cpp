#include "FormTestClasses.h"

#include "components/zolGUICoreInterfaces.h"
#include "platform/rtl/Stream.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"

#include "support/ResourceTextSupport.h"

namespace formtest {

using namespace plat;

PLAT_IMPLEMENT_PUBLISHED(TFormTestFont, TPersistent) {
  P.Property("Name", &TFormTestFont::Name, &TFormTestFont::Name);
  P.Property("Height", &TFormTestFont::Height, &TFormTestFont::Height);
}

void TFormTestFont::Assign(TPersistent* Source) {
  if (auto* font = ObjectAs<TFormTestFont>(Source)) {
    Name = font->Name;
    Height = font->Height;
  } else {
    inherited::Assign(Source);
  }
}

PLAT_IMPLEMENT_PUBLISHED(TFormTestItem, TCollectionItem) {
  P.Property("Caption", &TFormTestItem::Caption, &TFormTestItem::Caption);
}

PLAT_IMPLEMENT_PUBLISHED(TFormTestPart, TComponent) {
  P.Property("Left", &TFormTestPart::Left, &TFormTestPart::Left);
  P.Property("Top", &TFormTestPart::Top, &TFormTestPart::Top);
  P.Property("Width", &TFormTestPart::Width, &TFormTestPart::Width);
  P.Property("Height", &TFormTestPart::Height, &TFormTestPart::Height);
  P.Property("ClientWidth", &TFormTestPart::ClientWidth, &TFormTestPart::ClientWidth);
  P.Property("ClientHeight", &TFormTestPart::ClientHeight, &TFormTestPart::ClientHeight);
  P.Property("Color", &TFormTestPart::Color, &TFormTestPart::Color);
  P.Property("Caption", &TFormTestPart::Caption, &TFormTestPart::Caption);
  P.Property("Font", &TFormTestPart::Font, &TFormTestPart::SetFont);
  P.Property("Items", &TFormTestPart::Items, &TFormTestPart::SetItems);
  P.Property("Lines", &TFormTestPart::Lines, &TFormTestPart::SetLines);
  P.Property("Link", &TFormTestPart::Link, &TFormTestPart::SetLink);
  P.Property("OnClick", &TFormTestPart::OnClick, &TFormTestPart::OnClick);
}

void TFormTestPart::Create(TComponent* AOwner) {
  inherited::Create(AOwner);
  Font = NewObject<TFormTestFont>();
  Items = NewObject<TOwnedCollection>(this, TFormTestItem::StaticClass());
  Lines = NewObject<TStringList>();
}

void TFormTestPart::Destroy() {
  FreeAndNil(Lines);
  FreeAndNil(Items);
  FreeAndNil(Font);
  inherited::Destroy();
}

void TFormTestPart::SetLink(TComponent* Value) {
  Link = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TFormTestPart::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == Link)
    Link = nullptr;
}

void TFormTestPart::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (int i = 0; i < ComponentCount(); ++i)
    Proc(Components(i));
}

void TFormTestPart::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream* s) {
        Data.resize(size_t(s->Size()));
        s->ReadBuffer(Data.data(), int64_t(Data.size()));
      },
      [this](TStream* s) { s->WriteBuffer(Data.data(), int64_t(Data.size())); }, !Data.empty());
}

PLAT_IMPLEMENT_PUBLISHED(TFormTestForm, TFormTestPart) {
  P.Method("ButtonClick", &TFormTestForm::ButtonClick);
}

void TFormTestForm::ButtonClick(TObject*) {
  ++Clicks;
}

PLAT_IMPLEMENT_CLASS(TFormTestLevel1, TFormTestForm)
PLAT_IMPLEMENT_CLASS(TFormTestLevel2, TFormTestLevel1)
PLAT_IMPLEMENT_CLASS(TFormTestLevel3, TFormTestLevel2)
PLAT_IMPLEMENT_CLASS(TFormTestNoRes, TFormTestForm)
PLAT_IMPLEMENT_CLASS(TFormTestFrame, TFormTestPart)
PLAT_IMPLEMENT_CLASS(TFormTestFrame1, TFormTestFrame)
PLAT_IMPLEMENT_CLASS(TFormTestFrame2, TFormTestFrame1)
PLAT_IMPLEMENT_CLASS(TZolSimplePanel, TFormTestPart)
PLAT_IMPLEMENT_CLASS(TZolmContainerPanel, TFormTestPart)
PLAT_IMPLEMENT_CLASS(TDataModule1, TDataModule)

plat::TStringList* FormTestPropList() {
  static TStringList* list = [] {
    TStringList* l = NewObject<TStringList>();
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
const zol::TZolFormClassOps kFormOps = [] {
  zol::TZolFormClassOps ops;
  ops.GetJSFormPropList = &testPropList;
  return ops;
}();
} // namespace

void RegisterFormTestClasses() {
  static bool done = [] {
    RegisterClasses({TFormTestPart::StaticClass(), TFormTestForm::StaticClass(), TFormTestLevel1::StaticClass(),
                     TFormTestLevel2::StaticClass(), TFormTestLevel3::StaticClass(), TFormTestNoRes::StaticClass(),
                     TFormTestFrame::StaticClass(), TFormTestFrame1::StaticClass(), TFormTestFrame2::StaticClass(),
                     TDataModule1::StaticClass()});
    for (TClass panel : {TZolSimplePanel::StaticClass(), TZolmContainerPanel::StaticClass()})
      if (!GetClass(panel->Name))
        RegisterClass(panel);
    zol::SetZolFormClassOps(TFormTestForm::StaticClass(), &kFormOps);
    return true;
  }();
  (void)done;
}

std::string TextToBinary(const std::string& Text) {
  TAutoFree<TStringStream> in(NewObject<TStringStream>(Text));
  TAutoFree<TStringStream> out(NewObject<TStringStream>(String()));
  ObjectTextToBinary(in.get(), out.get());
  return out->DataString();
}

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
