/*
 * Exercises the class registry and the published-property layer on the test classes from
 * test_classes.h. The Published fixture registers those classes once for the suite and gives each
 * test a new TTestControl. TRedeclared redeclares inherited properties to show how a redeclaration
 * replaces the earlier one in place. TImpostor takes a registered class's name to provoke a
 * registration error. The tests cover lookup by name, property order, reading and writing by name
 * and by kind, the errors raised by wrong input, the stored and default rules, and enumeration and
 * set names.
 */
#include "platform/streaming/test_classes.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/PropAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace plat;
using namespace stest;

namespace {

// A class that redeclares an inherited property with another default.
class TRedeclared : public TTestControl {
  PLAT_CLASS(TRedeclared, TTestControl)
};
// Count is redeclared with default 5. Caption keeps the inherited getter but wraps assigned text
// in angle brackets. ReadOnly gets another getter returning 7 and no setter, and Own is a new
// property. Later tests compare each of these with the TTestControl declaration.
PLAT_IMPLEMENT_PUBLISHED(TRedeclared, TTestControl) {
  P.Property("Own", &TRedeclared::Caption, &TRedeclared::Caption);
  P.Property("Count", &TRedeclared::Count, &TRedeclared::Count).Default(5);
  P.Property("Caption", &TRedeclared::Caption, [](TRedeclared& C, String V) { C.Caption = "<" + V + ">"; });
  P.Property("ReadOnly", [](TRedeclared&) { return int32_t(7); });
}

// Another class that calls itself TTestControl.
class TImpostor : public TComponent {
public:
  static TClass StaticClass() {
    // The function-local static gives one info object at one address for every call. It uses the
    // name TTestControl with TComponent as parent.
    static const TClassInfo info{"TTestControl", TComponent::StaticClass(), nullptr};
    return &info;
  }
};

std::vector<std::string> names(const std::vector<PPropInfo>& list) {
  std::vector<std::string> out;
  for (PPropInfo p : list)
    out.push_back(p->Name);
  return out;
}

class Published : public ::testing::Test {
protected:
  static void SetUpTestSuite() { RegisterTestClasses(); }
  // Each test gets a new control, so values set by one test never reach another.
  void SetUp() override { control.reset(NewComponent<TTestControl>(nullptr)); }
  TAutoFree<TTestControl> control;
};

} // namespace

TEST_F(Published, RegistryFindsClassesAndTheirAncestorsWithoutRegardToCase) {
  // Lookup ignores case. GetClass answers nullptr for an unknown name, where FindClass raises
  // EClassNotFound.
  EXPECT_EQ(FindClass("ttestform"), TTestForm::StaticClass());
  EXPECT_EQ(GetClass("TTESTCONTROL"), TTestControl::StaticClass());
  EXPECT_EQ(GetClass("TComponent"), TComponent::StaticClass()); // registered as an ancestor
  EXPECT_EQ(GetClass("TNope"), nullptr);
  try {
    FindClass("TNope");
    ADD_FAILURE();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message, "Class TNope not found");
  }
  try {
    // A different class under a name already taken raises EFilerError.
    RegisterClass(TImpostor::StaticClass());
    ADD_FAILURE();
  } catch (const EFilerError& e) {
    EXPECT_EQ(e.Message, "A class named TTestControl already exists");
  }
  RegisterClass(TRedeclared::StaticClass());
  EXPECT_EQ(GetClass("TRedeclared"), TRedeclared::StaticClass());
  // Unregistering takes the name back out, so the same lookup then answers nullptr.
  UnRegisterClass(TRedeclared::StaticClass());
  EXPECT_EQ(GetClass("TRedeclared"), nullptr);
  EXPECT_TRUE(TTestForm::StaticClass()->InheritsFrom(TComponent::StaticClass()));
  EXPECT_EQ(TTestForm::StaticClass()->Parent, TTestControl::StaticClass());
}

TEST_F(Published, PropertiesComeInDeclarationOrderAncestorsFirst) {
  std::vector<std::string> expected = {"Name",  "Tag",     "Count", "Big",   "Small",   "Align",
                                       "Style", "Visible", "Flag",  "Ratio", "Scale",   "Price",
                                       "When",  "Caption", "Accel", "Mark",  "Color",   "Font",
                                       "Link",  "OnClick", "Items", "Lines", "ReadOnly"};
  EXPECT_EQ(names(GetPropInfos(TTestForm::StaticClass())), expected);
  // A redeclared property keeps its place and takes the new declaration.
  std::vector<std::string> redeclared = expected;
  // Own, the only new name, goes last, while Count, Caption and ReadOnly keep their inherited
  // places.
  redeclared.push_back("Own");
  EXPECT_EQ(names(GetPropInfos(TRedeclared::StaticClass())), redeclared);
  // The new default belongs to the descendant only; the ancestor's Count keeps 0. Names are
  // matched without regard to case.
  EXPECT_EQ(GetPropInfo(TRedeclared::StaticClass(), "count")->Default, 5);
  EXPECT_EQ(GetPropInfo(TTestControl::StaticClass(), "COUNT")->Default, 0);
  EXPECT_EQ(names(GetPropList(TTestFont::StaticClass())),
            (std::vector<std::string>{"Name", "Size", "Style"}));
  // GetPropList orders differently from GetPropInfos, which places Accel after Name and Tag; here
  // it comes first.
  EXPECT_EQ(GetPropList(TTestControl::StaticClass()).front()->Name, "Accel");
  EXPECT_TRUE(IsPublishedProp(control.get(), "caption"));
  EXPECT_FALSE(IsPublishedProp(control.get(), "Data")); // defined data is no property
}

TEST_F(Published, RedeclarationsTellWhetherTheyKeepTheAncestorsAccessors) {
  auto own = [](const char* name) { return GetPropInfo(TRedeclared::StaticClass(), name); };
  auto ancestors = [](const char* name) { return GetPropInfo(TTestControl::StaticClass(), name); };
  // Same members: alike, though declared twice.
  EXPECT_EQ(own("Count")->Declarer, TRedeclared::StaticClass());
  EXPECT_TRUE(own("Count")->GetterId == ancestors("Count")->GetterId);
  EXPECT_TRUE(own("Count")->SetterId == ancestors("Count")->SetterId);
  // A new setter, getter kept.
  EXPECT_TRUE(own("Caption")->GetterId == ancestors("Caption")->GetterId);
  EXPECT_FALSE(own("Caption")->SetterId == ancestors("Caption")->SetterId);
  // Another callable, and two missing setters.
  EXPECT_FALSE(own("ReadOnly")->GetterId == ancestors("ReadOnly")->GetterId);
  EXPECT_TRUE(own("ReadOnly")->SetterId == ancestors("ReadOnly")->SetterId);
  // Other members, even of the same type, differ.
  EXPECT_FALSE(ancestors("Count")->SetterId == ancestors("Color")->SetterId);
  EXPECT_FALSE(own("Count")->SetterId == own("ReadOnly")->SetterId);
  TAutoFree<TRedeclared> redeclared(NewComponent<TRedeclared>(nullptr));
  SetStrProp(redeclared.get(), "Caption", "x");
  // Setting through the property calls the redeclared setter, not the inherited one.
  EXPECT_EQ(redeclared->Caption, "<x>");
}

TEST_F(Published, ValuesGoInAndOutByName) {
  struct Case {
    const char* name;
    Variant in;
    std::string text; // VarToStr of GetPropValue with PreferStrings
  };
  // Align takes names in any case, or an index, and gives the declared name back, so 2 is
  // taBottom. Style takes bracketed names or a bit mask, and 2 sets only bit 1, tsItalic. Accel
  // and Mark take one character and read back its code, so "x" gives 120. Count set from 3.9 holds
  // 3, where Variant(3.9).AsInteger would give 4.
  const std::vector<Case> cases = {
      {"Count", Variant(42), "42"},
      {"Count", Variant("17"), "17"},
      {"Count", Variant(3.9), "3"},
      {"Big", Variant(int64_t(1) << 40), "1099511627776"},
      {"Small", Variant(255), "255"},
      {"Align", Variant("taclient"), "taClient"},
      {"Align", Variant(2), "taBottom"},
      {"Style", Variant("[tsBold,tsUnderline]"), "tsBold,tsUnderline"},
      {"Style", Variant(2), "tsItalic"},
      {"Visible", Variant(false), "False"},
      {"Visible", Variant("True"), "True"},
      {"Ratio", Variant(0.25), "0.25"},
      {"Caption", Variant("héllo"), "héllo"},
      {"Caption", Variant(12), "12"},
      {"Accel", Variant("x"), "120"},
      {"Mark", Variant("€"), "8364"},
      {"Tag", Variant(-5), "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " <- " + VarToStr(c.in));
    SetPropValue(control.get(), c.name, c.in);
    EXPECT_EQ(VarToStr(GetPropValue(control.get(), c.name)), c.text);
  }
  SetPropValue(control.get(), "Align", "taTop");
  // Without string preference, an enumeration reads as its index and a Boolean keeps its Boolean
  // kind.
  EXPECT_EQ(GetPropValue(control.get(), "Align", false).AsInteger(), 1);
  EXPECT_EQ(VarType(GetPropValue(control.get(), "Visible", false)), varBoolean);
  EXPECT_EQ(GetPropValue(control.get(), "OnClick").AsString(), "method");
  // An object property read as an ordinal gives the object's address.
  EXPECT_EQ(GetOrdProp(control.get(), "Font"), int64_t(reinterpret_cast<intptr_t>(control->Font)));
}

TEST_F(Published, AccessInEachKindsOwnDomain) {
  SetEnumProp(control.get(), "Align", "taBottom");
  EXPECT_EQ(control->Align, taBottom);
  EXPECT_EQ(GetEnumProp(control.get(), "align"), "taBottom");
  // Set text may list elements in any order with spaces after commas. Passing true asks for
  // brackets in the result.
  SetSetProp(control.get(), "Style", "tsItalic, tsBold");
  EXPECT_EQ(control->Style, (TTestStyles{tsBold, tsItalic}));
  EXPECT_EQ(GetSetProp(control.get(), "Style", true), "[tsBold,tsItalic]");
  SetFloatProp(control.get(), "Price", 1.5L);
  // Price is a Currency scaled by 10000, so 1.5 is stored as 15000.
  EXPECT_EQ(control->Price.Scaled, 15000);
  SetStrProp(control.get(), "Caption", "c");
  EXPECT_EQ(GetStrProp(control.get(), "Caption"), "c");
  SetInt64Prop(control.get(), "Big", -7);
  EXPECT_EQ(GetInt64Prop(control.get(), "Big"), -7);

  TAutoFree<TTestControl> other(NewComponent<TTestControl>(nullptr));
  SetObjectProp(control.get(), "Link", other.get());
  EXPECT_EQ(GetObjectProp(control.get(), "Link"), other.get());
  // Link refuses an object whose class does not fit it, so passing the font raises EInvalidCast.
  EXPECT_THROW(SetObjectProp(control.get(), "Link", control->Font), EInvalidCast);

  TAutoFree<TTestForm> form(NewComponent<TTestForm>(nullptr));
  // MethodAddress matches the name without regard to case. The handler pairs that code with the
  // form, so calling OnClick runs the form's ButtonClick and counts one click.
  TMethod handler{MethodAddress(TTestForm::StaticClass(), "buttonclick"), form.get()};
  ASSERT_NE(handler.code, nullptr);
  SetMethodProp(control.get(), "OnClick", handler);
  control->OnClick(control.get());
  EXPECT_EQ(form->Clicks, 1);
  EXPECT_EQ(GetMethodProp(control.get(), "OnClick"), handler);
  // MethodName gives the declared spelling, and an empty string for a class that does not publish
  // that code.
  EXPECT_EQ(MethodName(TTestForm::StaticClass(), handler.code), "ButtonClick");
  EXPECT_EQ(MethodAddress(TTestForm::StaticClass(), "Nope"), nullptr);
  EXPECT_EQ(MethodName(TTestControl::StaticClass(), handler.code), "");
}

TEST_F(Published, WrongNamesKindsAndValuesRaise) {
  struct Case {
    std::function<void()> action;
    const char* message;
  };
  // Small accepts 255 but not 256, and Align has four names, so 9 is out of range. 64 is no valid
  // Style mask, and "ab" is more than one character for Accel. An integer cannot go into the
  // object property Font, and 1e300 is outside Scale's range.
  const std::vector<Case> cases = {
      {[&] { GetPropValue(control.get(), "Nope"); }, "Property Nope does not exist"},
      {[&] { SetPropValue(control.get(), "Align", "taNowhere"); }, "Invalid property element: taNowhere"},
      {[&] { SetPropValue(control.get(), "Style", "[tsBold,tsNone]"); }, "Invalid property element: tsNone"},
      {[&] { SetPropValue(control.get(), "Small", 256); }, "Invalid property value"},
      {[&] { SetPropValue(control.get(), "Align", 9); }, "Invalid property value"},
      {[&] { SetPropValue(control.get(), "Style", 64); }, "Invalid property value"},
      {[&] { SetPropValue(control.get(), "Accel", "ab"); }, "Invalid property value"},
      {[&] { SetPropValue(control.get(), "ReadOnly", 1); }, "Property is read-only"},
      {[&] { SetPropValue(control.get(), "Font", 1); }, "Invalid property type: TTestFont"},
      {[&] { GetStrProp(control.get(), "Count"); }, "Invalid property type: Integer"},
      {[&] { SetFloatProp(control.get(), "Scale", 1e300L); }, "Invalid property value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.action();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
}

TEST_F(Published, StoredRuleAndDefaults) {
  struct Case {
    const char* name;
    bool stored;
    bool isDefault;
  };
  // Name and Flag are not stored on a fresh control, while Font and Items are stored but not at
  // their default. IsDefaultPropertyValue is asked only of stored properties.
  const std::vector<Case> fresh = {
      {"Name", false, false},  {"Tag", true, true},    {"Count", true, true}, {"Big", true, true},
      {"Visible", true, true}, {"Flag", false, false}, {"Ratio", true, true}, {"Caption", true, true},
      {"Color", true, true},   {"Font", true, false},  {"Link", true, true},  {"OnClick", true, true},
      {"Items", true, false},  {"Style", true, true},  {"Accel", true, true},
  };
  for (const Case& c : fresh) {
    SCOPED_TRACE(c.name);
    PPropInfo info = GetPropInfo(control.get(), c.name);
    EXPECT_EQ(IsStoredProp(control.get(), info), c.stored);
    if (c.stored) {
      EXPECT_EQ(IsDefaultPropertyValue(control.get(), info), c.isDefault);
    }
  }
  control->Visible = false;
  control->Color = clRed;
  control->Big = 1;
  EXPECT_FALSE(IsDefaultPropertyValue(control.get(), GetPropInfo(control.get(), "Visible")));
  EXPECT_FALSE(IsDefaultPropertyValue(control.get(), GetPropInfo(control.get(), "Color")));
  EXPECT_FALSE(IsDefaultPropertyValue(control.get(), GetPropInfo(control.get(), "Big")));
  PPropInfo fontName = GetPropInfo(TTestFont::StaticClass(), "Name");
  EXPECT_FALSE(IsStoredProp(control->Font, fontName));
  control->Font->Name = "Arial";
  // The font's Name becomes stored only once a value is assigned, so its stored rule depends on
  // the instance.
  EXPECT_TRUE(IsStoredProp(control->Font, fontName));
}

TEST_F(Published, EnumerationAndSetNames) {
  PTypeInfo align = TypeInfo<TTestAlign>();
  EXPECT_EQ(align->Name, "TTestAlign");
  EXPECT_EQ(align->EnumNames, (std::vector<std::string>{"taNone", "taTop", "taBottom", "taClient"}));
  // GetEnumName gives an empty string for indexes outside the names. GetEnumValue matches without
  // regard to case and gives -1 for an unknown name.
  EXPECT_EQ(GetEnumName(align, 3), "taClient");
  EXPECT_EQ(GetEnumName(align, 4), "");
  EXPECT_EQ(GetEnumName(align, -1), "");
  EXPECT_EQ(GetEnumValue(align, "TACLIENT"), 3);
  EXPECT_EQ(GetEnumValue(align, "x"), -1);
  EXPECT_EQ(GetEnumName(BooleanTypeInfo(), 1), "True");
  PTypeInfo styles = TypeInfo<TTestStyles>();
  EXPECT_EQ(styles->Kind, tkSet);
  // 5 is bits 0 and 2, tsBold and tsUnderline, and the true flag adds the brackets. An empty set
  // gives an empty text without them.
  EXPECT_EQ(SetToString(styles, 5, true), "[tsBold,tsUnderline]");
  EXPECT_EQ(SetToString(styles, 0), "");
  // StringToSet ignores spaces around brackets and names, and an opening bracket without its close
  // raises EPropertyConvertError.
  EXPECT_EQ(StringToSet(styles, " [ tsUnderline , tsBold ] "), 5);
  EXPECT_EQ(StringToSet(styles, "[]"), 0);
  EXPECT_THROW(StringToSet(styles, "[tsBold"), EPropertyConvertError);
  // Built-in types get type information too: uint16_t's range ends at 65535, float is single
  // precision, and a class pointer names its class.
  EXPECT_EQ(TypeInfo<uint16_t>()->MaxValue, 65535);
  EXPECT_EQ(TypeInfo<float>()->FloatType, ftSingle);
  EXPECT_EQ(TypeInfo<TTestForm*>()->ClassType, TTestForm::StaticClass());
}
