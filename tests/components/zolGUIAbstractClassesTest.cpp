#include "components/zolGUIAbstractClasses.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/PropAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::String;

// A grid's title: keeps the values and records the order in which they arrive.
class TTestColumnTitle : public zol::TZolColumnTitle {
  PLAT_CLASS(TTestColumnTitle, zol::TZolColumnTitle)
public:
  virtual void Create() {
    FFont = plat::NewObject<zol::TZolFont>(static_cast<plat::TControl*>(nullptr));
    FFont->OnChange = plat::TNotifyEvent(this, &TTestColumnTitle::FontChanged);
  }
  plat::TAlignment GetAlignment() const override { return FAlignment; }
  void SetAlignment(plat::TAlignment Value) override {
    FAlignment = Value;
    Log.push_back("Alignment");
  }
  String GetCaption() const override { return FCaption; }
  void SetCaption(const String& Value) override {
    FCaption = Value;
    Log.push_back("Caption");
  }
  plat::TColor GetColor() const override { return FColor; }
  void SetColor(plat::TColor Value) override {
    FColor = Value;
    Log.push_back("Color");
  }
  zol::TZolFont* GetFont() const override { return FFont; }
  void SetFont(zol::TZolFont* Value) override { FFont->Assign(Value); }

  std::vector<String> Log;

protected:
  void Destroy() override {
    plat::FreeAndNil(FFont);
    inherited::Destroy();
  }

private:
  void FontChanged(plat::TObject*) { Log.push_back("Font"); }

  plat::TAlignment FAlignment = plat::taLeftJustify;
  String FCaption;
  plat::TColor FColor = plat::clBtnFace;
  zol::TZolFont* FFont = nullptr; // owned
};
PLAT_IMPLEMENT_CLASS(TTestColumnTitle, zol::TZolColumnTitle)

plat::TAutoFree<TTestColumnTitle> title() {
  return plat::TAutoFree<TTestColumnTitle>(plat::NewObject<TTestColumnTitle>());
}

} // namespace

TEST(ZolColumnTitle, AssignCopiesAlignmentCaptionColourThenTheFont) {
  auto from = title();
  auto to = title();
  from->SetAlignment(plat::taCenter);
  from->SetCaption("Amount");
  from->SetColor(plat::clRed);
  from->GetFont()->SetName("Arial");
  from->GetFont()->SetSize(12);
  from->GetFont()->SetColor(plat::clBlue);
  from->GetFont()->SetStyle(plat::TFontStyles{plat::fsBold});

  to->Assign(from.get());
  EXPECT_EQ(to->GetAlignment(), plat::taCenter);
  EXPECT_EQ(to->GetCaption(), "Amount");
  EXPECT_EQ(to->GetColor(), plat::clRed);
  EXPECT_NE(to->GetFont(), from->GetFont());
  EXPECT_EQ(to->GetFont()->Name(), "Arial");
  EXPECT_EQ(to->GetFont()->Size(), 12);
  EXPECT_EQ(to->GetFont()->Color(), plat::clBlue);
  EXPECT_EQ(to->GetFont()->Style(), plat::TFontStyles{plat::fsBold});
  ASSERT_GE(to->Log.size(), 4u);
  EXPECT_EQ(std::vector<String>(to->Log.begin(), to->Log.begin() + 4),
            (std::vector<String>{"Alignment", "Caption", "Color", "Font"}));
}

TEST(ZolColumnTitle, OntoAnotherKindOfObjectFallsBackToThePlatform) {
  auto from = title();
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  list->Add("kept");
  try {
    list->Assign(from.get());
    ADD_FAILURE() << "no error";
  } catch (const plat::EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TTestColumnTitle to a TStringList");
  }
  EXPECT_EQ(list->ToStringArray(), std::vector<String>{"kept"});
}

TEST(ZolColumnTitle, PublishesFourPropertiesThroughTheTitlesAccessorsWithTheirDefaults) {
  auto t = title();
  std::vector<String> names;
  for (plat::PPropInfo info : plat::GetPropInfos(TTestColumnTitle::StaticClass()))
    names.push_back(info->Name);
  EXPECT_EQ(names, (std::vector<String>{"Alignment", "Caption", "Color", "Font"}));
  auto isDefault = [&](const char* name) {
    return plat::IsDefaultPropertyValue(t.get(), plat::GetPropInfo(t.get(), name));
  };
  EXPECT_TRUE(isDefault("Alignment"));
  EXPECT_TRUE(isDefault("Color"));
  plat::SetPropValue(t.get(), "Alignment", "taRightJustify");
  plat::SetPropValue(t.get(), "Color", plat::Variant(plat::clWindow));
  plat::SetPropValue(t.get(), "Caption", "Name");
  EXPECT_FALSE(isDefault("Alignment"));
  EXPECT_FALSE(isDefault("Color"));
  EXPECT_EQ(t->GetAlignment(), plat::taRightJustify);
  EXPECT_EQ(t->GetColor(), plat::clWindow);
  EXPECT_EQ(plat::GetObjectProp(t.get(), "Font"), t->GetFont());
  EXPECT_EQ(t->Log, (std::vector<String>{"Alignment", "Color", "Caption"}));
}
