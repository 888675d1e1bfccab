/*
 * Gives the test classes their published properties, streaming hooks and lifetimes, and wraps
 * string streams around the text/binary converters and the component reader and writer. Defaults
 * and Stored rules decide which values the writer leaves out. TTestControl makes its font, item
 * collection and string list in Create and frees them in Destroy, and the setters copy into those
 * owned objects. RegisterTestClasses must run before a stream that names these classes or colour
 * identifiers is read.
 */
#include "platform/streaming/test_classes.h"

#include "platform/rtti/ClassRegistry.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"

#include <cstring>

using namespace plat;

namespace stest {

namespace {

// Maps the three named colours to their values; any other name returns false and leaves Int
// unchanged.
bool colorToInt(const String& Ident, int64_t& Int) {
  if (Ident == "clBlack")
    Int = clBlack;
  else if (Ident == "clRed")
    Int = clRed;
  else if (Ident == "clBtnFace")
    Int = clBtnFace;
  else
    return false;
  return true;
}

// The reverse of colorToInt: any other number returns false and leaves Ident unchanged.
bool intToColor(int64_t Int, String& Ident) {
  if (Int == clBlack)
    Ident = "clBlack";
  else if (Int == clRed)
    Ident = "clRed";
  else if (Int == clBtnFace)
    Ident = "clBtnFace";
  else
    return false;
  return true;
}

} // namespace

PTypeInfo TestColorType() {
  // A function-local static, so every call returns the same pointer; the Color property and the
  // registration in RegisterTestClasses therefore refer to one type.
  static const TTypeInfo info = IntegerTypeInfo("TTestColor");
  return &info;
}

PLAT_IMPLEMENT_PUBLISHED(TTestFont, TPersistent) {
  // Name is written only when it differs from "Tahoma", its initial value in the header.
  P.Property("Name", &TTestFont::Name, &TTestFont::Name).Stored([](const TTestFont& f) {
    return f.Name != "Tahoma";
  });
  // Each default here equals the member's initializer, so a new font writes nothing.
  P.Property("Size", &TTestFont::Size, &TTestFont::Size).Default(8);
  P.Property("Style", &TTestFont::Style, &TTestFont::Style).Default(TTestStyles{});
}

void TTestFont::Assign(TPersistent* Source) {
  // Copies only from another TTestFont; any other source goes to the base Assign. SetFont relies
  // on this to keep the owned Font object.
  if (auto* font = ObjectAs<TTestFont>(Source)) {
    Name = font->Name;
    Size = font->Size;
    Style = font->Style;
  } else {
    inherited::Assign(Source);
  }
}

PLAT_IMPLEMENT_PUBLISHED(TTestItem, TCollectionItem) {
  P.Property("Caption", &TTestItem::Caption, &TTestItem::Caption);
  P.Property("Value", &TTestItem::Value, &TTestItem::Value).Default(0);
}

void TTestItem::Assign(TPersistent* Source) {
  if (auto* item = ObjectAs<TTestItem>(Source)) {
    Caption = item->Caption;
    Value = item->Value;
  } else {
    inherited::Assign(Source);
  }
}

PLAT_IMPLEMENT_PUBLISHED(TTestControl, TComponent) {
  P.Property("Count", &TTestControl::Count, &TTestControl::Count).Default(0);
  P.Property("Big", &TTestControl::Big, &TTestControl::Big);
  P.Property("Small", &TTestControl::Small, &TTestControl::Small).Default(0);
  P.Property("Align", &TTestControl::Align, &TTestControl::Align).Default(taNone);
  P.Property("Style", &TTestControl::Style, &TTestControl::Style).Default(TTestStyles{});
  P.Property("Visible", &TTestControl::Visible, &TTestControl::Visible).Default(true);
  // Stored(false): Flag is never written.
  P.Property("Flag", &TTestControl::Flag, &TTestControl::Flag).Stored(false);
  P.Property("Ratio", &TTestControl::Ratio, &TTestControl::Ratio);
  P.Property("Scale", &TTestControl::Scale, &TTestControl::Scale);
  P.Property("Price", &TTestControl::Price, &TTestControl::Price);
  // When is a plain double, but it is typed as a date-time.
  P.Property("When", &TTestControl::When, &TTestControl::When).Type(DateTimeTypeInfo());
  P.Property("Caption", &TTestControl::Caption, &TTestControl::Caption);
  P.Property("Accel", &TTestControl::Accel, &TTestControl::Accel).Default(0);
  P.Property("Mark", &TTestControl::Mark, &TTestControl::Mark).Default(0);
  // Color uses the named-integer type, so it can be written as a name such as clRed.
  P.Property("Color", &TTestControl::Color, &TTestControl::Color).Type(TestColorType()).Default(clBtnFace);
  // The Font, Items and Lines setters copy into the owned objects through Assign instead of
  // swapping pointers.
  P.Property("Font", &TTestControl::Font, &TTestControl::SetFont);
  P.Property("Link", &TTestControl::Link, &TTestControl::SetLink);
  P.Property("OnClick", &TTestControl::OnClick, &TTestControl::OnClick);
  P.Property("Items", &TTestControl::Items, &TTestControl::SetItems);
  P.Property("Lines", &TTestControl::Lines, &TTestControl::SetLines);
  // A getter with no setter; its value is always 7.
  P.Property("ReadOnly", &TTestControl::GetReadOnly);
}

void TTestControl::Create(TComponent* AOwner) {
  inherited::Create(AOwner);
  Font = NewObject<TTestFont>();
  // The collection is owned by this control and makes TTestItem items.
  Items = NewObject<TOwnedCollection>(this, TTestItem::StaticClass());
  Lines = NewObject<TStringList>();
}

void TTestControl::Destroy() {
  // Frees the owned objects in reverse order of creation, before the base Destroy.
  FreeAndNil(Lines);
  FreeAndNil(Items);
  FreeAndNil(Font);
  inherited::Destroy();
}

void TTestControl::SetLink(TTestControl* Value) {
  Link = Value;
  // Asks Value to notify this control when it is freed, so Notification can clear Link.
  if (Value)
    Value->FreeNotification(this);
}

void TTestControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == Link)
    Link = nullptr;
}

void TTestControl::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The last argument is true only when Data is non-empty, so empty Data is not written. On read,
  // Data is sized to the whole stream and then filled from it.
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream* s) {
        Data.resize(size_t(s->Size()));
        s->ReadBuffer(Data.data(), int64_t(Data.size()));
      },
      [this](TStream* s) { s->WriteBuffer(Data.data(), int64_t(Data.size())); }, !Data.empty());
}

void TTestControl::Loaded() {
  inherited::Loaded();
  ++LoadedCalls;
}

PLAT_IMPLEMENT_PUBLISHED(TTestForm, TTestControl) {
  P.Method("ButtonClick", &TTestForm::ButtonClick);
  // Its signature does not match TNotifyEvent.
  P.Method("WrongHandler", &TTestForm::WrongHandler);
  P.Field("Button1", &TTestForm::Button1);
  P.Field("Panel1", &TTestForm::Panel1);
}

void TTestForm::GetChildren(const TGetChildProc& Proc, TComponent*) {
  // Passes every owned component, in ownership order, and ignores the Root argument.
  for (int i = 0; i < ComponentCount(); ++i)
    Proc(Components(i));
}

PLAT_IMPLEMENT_CLASS(TTestDerivedForm, TTestForm)

void RegisterTestClasses() {
  RegisterClasses({TTestControl::StaticClass(), TTestForm::StaticClass(), TTestDerivedForm::StaticClass()});
  RegisterIntegerConsts(TestColorType(), colorToInt, intToColor);
}

std::string TextToBinary(const std::string& Text) {
  // TAutoFree frees both streams when the function returns.
  TAutoFree<TStringStream> in(NewObject<TStringStream>(Text));
  TAutoFree<TStringStream> out(NewObject<TStringStream>(String()));
  ObjectTextToBinary(in.get(), out.get());
  return out->DataString();
}

std::string BinaryToText(const std::string& Binary) {
  TAutoFree<TStringStream> in(NewObject<TStringStream>(Binary));
  TAutoFree<TStringStream> out(NewObject<TStringStream>(String()));
  ObjectBinaryToText(in.get(), out.get());
  return out->DataString();
}

TComponent* ReadBinary(const std::string& Binary, TComponent* Root) {
  TAutoFree<TStringStream> in(NewObject<TStringStream>(Binary));
  return ReadComponent(in.get(), Root);
}

std::string WriteBinary(TComponent* Root) {
  TAutoFree<TStringStream> out(NewObject<TStringStream>(String()));
  WriteComponent(out.get(), Root);
  return out->DataString();
}

} // namespace stest
