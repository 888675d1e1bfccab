// One posted value given to an input field: the compound form with submit state and state value,
// its three failures, the browser's notice that the value arrived, and the flags around it.
#include "InputFieldTestSupport.h"

#include "components/zolGUIPostedValues.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace controltest {

using Lines = std::vector<String>;

namespace {

class RemoteValueTest : public InputFieldTest {
protected:
  void SetUp() override {
    InputFieldTest::SetUp();
    F = Field("F");
    Take("field");
    Log().clear();
  }
  // The response with the field's browser name as "#".
  String Named(const String& Label) {
    return plat::StringReplace(Take(Label), Key(F), "#", {plat::TReplaceFlag::rfReplaceAll});
  }

  TTestInputField* F = nullptr;
};

} // namespace

TEST_F(RemoteValueTest, CompoundAndPlainValuesGiveTheFieldItsTextAndTheSubmitState) {
  struct Case {
    const char* Value;
    const char* Error;    // empty when none
    const char* Given;    // what the field got; null when nothing
    uint32_t SubmitState; // after the call (the earlier one when unchanged)
    const char* State;    // the state value after the call
  } const cases[] = {
      {"<2>1F<2>abc<2>hello", "", "hello", 31, "abc"},
      {"<2>", zol::kReservedMarkError, nullptr, 31, "abc"},
      {"plain", "", "plain", 31, "abc"},
      {"", "", "", 31, "abc"},
      {"<2>ff<2><2>", "", "", 255, ""},
      {"<2>1<2>s<2>a<2>b<2>", zol::kReservedMarkError, nullptr, 1, "s"},
      {"<2>2<2>s<3>t<2>v", zol::kReservedMarkError, nullptr, 2, "s<3>t"},
      {"<2>3<2>s<2><1>", zol::kReservedMarkError, nullptr, 3, "s"},
      {"<2>FFFFFFFF<2>top<2>v", "", "v", 0xFFFFFFFFu, "top"},
      {"<2>0000000a<2>x<2>v", "", "v", 10, "x"},
      {"<2>12", "Invalid Response Format: 2", nullptr, 10, ""},
      {"<2>1F<2>abc", "Invalid Response Format: 1", nullptr, 31, ""},
      {"<2>XYZ<2>abc<2>v", "Invalid Response Format: 0", nullptr, 31, ""},
      {"<2>XYZ<2>abc", "Invalid Response Format: 0", nullptr, 31, ""},
      {"<2><2>abc<2>v", "Invalid Response Format: 0", nullptr, 31, ""},
      {"<2>123456789<2>abc<2>v", "Invalid Response Format: 0", nullptr, 31, ""},
      {"<2>-1<2>abc<2>v", "Invalid Response Format: 0", nullptr, 31, ""},
      {"<2>$1F<2>abc<2>v", "Invalid Response Format: 0", nullptr, 31, ""},
  };
  for (const auto& k : cases) {
    Log().clear();
    EXPECT_EQ(zoltest::ErrorOf([&] { F->SetRemoteValue(0, Marks(k.Value)); }), k.Error) << k.Value;
    EXPECT_EQ(Log(), k.Given ? Lines{"F <- " + String(k.Given)} : Lines{}) << k.Value;
    EXPECT_EQ(F->SubmitState(), k.SubmitState) << k.Value;
    EXPECT_EQ(ShowMarks(F->GetStateValue()), k.State) << k.Value;
    EXPECT_FALSE(F->RemoteUpdate()) << k.Value;
    EXPECT_FALSE(F->SelfUpdating()) << k.Value;
    // The browser hears of the submission exactly when the value was read: applied, or refused
    // for its marks as a value the field cannot take.
    const String response = Named(k.Value);
    const String notice = "_rsov_(#," + std::to_string(k.SubmitState) + ")";
    EXPECT_EQ(response.find(notice) != String::npos,
              k.Given != nullptr || String(k.Error) == zol::kReservedMarkError)
        << k.Value << "\n"
        << response;
  }
}

TEST_F(RemoteValueTest, TheBrowserHearsOfTheSubmissionAlsoWhenApplyingRaises) {
  F->RaiseOn = "bad";
  EXPECT_EQ(zoltest::ErrorOf([&] { F->SetRemoteValue(0, Marks("<2>2A<2>s<2>bad")); }), "F refused");
  EXPECT_EQ(Log(), Lines{"F <- bad"});
  EXPECT_FALSE(F->RemoteUpdate());
  EXPECT_FALSE(F->SelfUpdating());
  EXPECT_NE(Named("raised").find("_rsov_(#,42)"), String::npos);
}

TEST_F(RemoteValueTest, AFieldFreedByApplyingItsValueIsNotTouchedAgain) {
  F->FreeOnApply = true;
  F->SetRemoteValue(0, Marks("<2>3<2>s<2>v"));
  EXPECT_EQ(Log(), (Lines{"F <- v", "WebForm removes F"}));
  EXPECT_EQ(Take("freed").find("_rsov_"), String::npos);
  // Through the posted values: the next field still takes its value.
  TTestInputField* first = Field("First");
  TTestInputField* second = Field("Second");
  first->FreeOnApply = true;
  Log().clear();
  Click(second, PostedValues({{Key(first), "1"}, {Key(second), "2"}}));
  EXPECT_EQ(Log(), (Lines{"First <- 1", "WebForm removes First", "Second <- 2"}));
  Take("freed on the road");
}

TEST_F(RemoteValueTest, APostedCompoundValueComesThroughTheEventRoadAndIsConfirmed) {
  Click(F, PostedValues({{Key(F), Marks("<2>1F<2>abc<2>hello world")}}));
  EXPECT_EQ(Log(), Lines{"F <- hello world"});
  EXPECT_EQ(F->SubmitState(), 31u);
  EXPECT_EQ(F->GetStateValue(), "abc");
  EXPECT_NE(Named("event").find("_rsov_(#,31)"), String::npos);
}

TEST_F(RemoteValueTest, TheOriginalValueGoesToTheBrowserWithTheSubmitState) {
  F->SetRemoteValue(0, Marks("<2>5<2><2>v"));
  Take("applied");
  F->SetOriginalValue(plat::Unassigned());
  EXPECT_EQ(Named("without value"), "_sfv_(#,5);");
  F->SetOriginalValue(plat::Variant(String("x'y")));
  EXPECT_EQ(Named("with value"), "_sfv_(#,5,\"x'y\");");
}

TEST_F(RemoteValueTest, SettingTheStateValueMarksItChanged) {
  EXPECT_FALSE(F->StateChanged());
  F->SetStateValue("s1");
  EXPECT_TRUE(F->StateChanged());
  EXPECT_EQ(F->GetStateValue(), "s1");
  // A posted state value is written directly.
  F->SetRemoteValue(0, Marks("<2>1<2>s2<2>v"));
  EXPECT_EQ(F->GetStateValue(), "s2");
  EXPECT_EQ(F->GetRemoteValue(0), "");
  Take("state");
}

} // namespace controltest
