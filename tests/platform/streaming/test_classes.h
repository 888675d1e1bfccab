#pragma once
// Test-only classes that publish one property of every kind, a root that owns children and
// publishes handlers and fields, and helpers that move text and bytes through the converters.
#include "platform/rtl/Collection.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/Published.h"

#include <string>
#include <vector>

namespace stest {

using plat::String;

PLAT_ENUM(TTestAlign, taNone, taTop, taBottom, taClient)
PLAT_ENUM(TTestStyle, tsBold, tsItalic, tsUnderline)
using TTestStyles = plat::TSet<TTestStyle>;

// An integer type whose values have names, as colours do.
plat::PTypeInfo TestColorType();
constexpr int32_t clBlack = 0;
constexpr int32_t clRed = 255;
constexpr int32_t clBtnFace = -16777201;

class TTestFont : public plat::TPersistent {
  PLAT_CLASS(TTestFont, plat::TPersistent)
public:
  virtual void Create() {}
  void Assign(plat::TPersistent* Source) override;
  String Name = "Tahoma";
  int32_t Size = 8;
  TTestStyles Style;
};

class TTestItem : public plat::TCollectionItem {
  PLAT_CLASS(TTestItem, plat::TCollectionItem)
public:
  void Assign(plat::TPersistent* Source) override;
  String Caption;
  int32_t Value = 0;
};

class TTestControl : public plat::TComponent {
  PLAT_CLASS(TTestControl, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override;
  void DefineProperties(plat::TFiler* Filer) override;
  void SetLink(TTestControl* Value);
  void SetFont(TTestFont* Value) { Font->Assign(Value); }
  void SetItems(plat::TOwnedCollection* Value) { Items->Assign(Value); }
  void SetLines(plat::TStringList* Value) { Lines->Assign(Value); }
  int32_t GetReadOnly() const { return 7; }
  void Loaded() override;

  int32_t Count = 0;
  int64_t Big = 0;
  uint8_t Small = 0;
  TTestAlign Align = taNone;
  TTestStyles Style;
  bool Visible = true;
  bool Flag = false;
  double Ratio = 0;
  float Scale = 0;
  plat::Currency Price;
  double When = 0;
  String Caption;
  char Accel = 0;
  char16_t Mark = 0;
  int32_t Color = clBtnFace;
  TTestFont* Font = nullptr;    // owned
  TTestControl* Link = nullptr; // not owned; cleared when it goes
  plat::TNotifyEvent OnClick;
  plat::TOwnedCollection* Items = nullptr; // owned
  plat::TStringList* Lines = nullptr;      // owned
  std::vector<uint8_t> Data;               // streamed as defined binary data
  int LoadedCalls = 0;

protected:
  void Destroy() override;
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
};

// A root: writes its owned components as children, publishes handlers and two fields.
class TTestForm : public TTestControl {
  PLAT_CLASS(TTestForm, TTestControl)
public:
  void ButtonClick(plat::TObject* Sender) {
    ++Clicks;
    LastSender = Sender;
  }
  void WrongHandler(int) {}

  TTestControl* Button1 = nullptr; // published fields: set when components of these names join
  TTestControl* Panel1 = nullptr;
  int Clicks = 0;
  plat::TObject* LastSender = nullptr;

protected:
  void GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) override;
};

// A second level of the form, read from a resource of its own over the first one's.
class TTestDerivedForm : public TTestForm {
  PLAT_CLASS(TTestDerivedForm, TTestForm)
};

void RegisterTestClasses();

// Text -> binary -> text through the converters; bytes kept in a string.
std::string TextToBinary(const std::string& Text);
std::string BinaryToText(const std::string& Binary);
// Reads Binary into Root (a new instance of its class when null).
plat::TComponent* ReadBinary(const std::string& Binary, plat::TComponent* Root);
std::string WriteBinary(plat::TComponent* Root);

} // namespace stest
