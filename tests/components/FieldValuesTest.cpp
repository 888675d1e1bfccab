// The posted field values of an event ("_fp_"), encoded as the browser sends them, reaching the
// input fields of the form through the session's event road.
#include "InputFieldTestSupport.h"

#include "components/zolGUIPostedValues.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace controltest {

using Lines = std::vector<String>;
using Entries = std::vector<std::pair<String, String>>;

namespace {

class FieldValuesTest : public InputFieldTest {
protected:
  // Fields A, then a panel P holding C, then B, on the web form; all rendered.
  void SetUpForm() {
    A = Field("A");
    P = New<TTestContainer>("P", WebForm);
    P->MarkRendered();
    C = Field("C", P);
    B = Field("B");
    Take("fields");
    Log().clear();
  }
  // Entries keyed by field: "A", "B", "C" stand for the fields' keys; other names stay.
  String Post(const Entries& ByField) {
    Entries entries;
    for (const auto& [name, value] : ByField) {
      String key = name;
      for (TTestInputField* f : {A, B, C})
        if (name == f->Name())
          key = Key(f);
      entries.emplace_back(key, Marks(value));
    }
    return PostedValues(entries);
  }
  // What the fields were given when A is clicked with these entries.
  Lines Given(const Entries& ByField) {
    Log().clear();
    Click(A, Post(ByField));
    Lines given = Log();
    Log().clear();
    Take("after the event");
    return given;
  }

  TTestInputField* A = nullptr;
  TTestInputField* B = nullptr;
  TTestInputField* C = nullptr;
  TTestContainer* P = nullptr;
};

} // namespace

TEST_F(FieldValuesTest, PostedValuesReachTheFieldsInChildOrderOnceEachWithEventValuesLast) {
  SetUpForm();
  struct Case {
    const char* What;
    Entries Posted;
    Lines Expected;
  } const cases[] = {
      {"plain values, nested container depth first",
       {{"B", "b"}, {"C", "c"}, {"A", "a"}},
       {"A <- a", "C <- c", "B <- b"}},
      {"only the session id", {{"_S_ID", "S1"}}, {}},
      {"the session id besides values", {{"_S_ID", "S1"}, {"B", "b"}}, {"B <- b"}},
      {"an empty value is dropped", {{"A", ""}, {"B", "b"}}, {"B <- b"}},
      {"the first of two entries wins", {{"A", "1"}, {"A", "2"}}, {"A <- 1"}},
      {"names match without letter case", {{"upper", "u"}}, {"A <- u"}},
      {"unknown names are ignored", {{"nobody", "x"}, {"C", "c"}}, {"C <- c"}},
      {"text that needs encoding", {{"A", "\xC3\xA4&=%+ x"}}, {"A <- \xC3\xA4&=%+ x"}},
      {"an event value comes last", {{"A", "<3>5<3>2<3>"}, {"B", "b"}}, {"B <- b", "A <- <3>5<3>2<3>"}},
      {"an event value behind a compound prefix",
       {{"C", "<2>1<2>s<2><3>e<3>"}, {"A", "a"}},
       {"A <- a", "C <- <3>e<3>"}},
      {"of two event values the first in the text wins",
       {{"B", "<3>1<3>"}, {"B", "<3>2<3>"}},
       {"B <- <3>1<3>"}},
      {"a compound value with an empty text is applied", {{"B", "<2>7<2><2>"}}, {"B <- "}},
  };
  for (const auto& k : cases) {
    Entries posted = k.Posted;
    for (auto& [name, value] : posted)
      if (name == "upper")
        name = plat::LowerCase(Key(A));
    EXPECT_EQ(Given(posted), k.Expected) << k.What;
  }
}

TEST_F(FieldValuesTest, AnEmptyPostedTextAppliesNothing) {
  SetUpForm();
  Click(A, "");
  EXPECT_EQ(Log(), Lines{});
  // Called directly the container takes an empty text as no entries.
  WebForm->AssignFieldValues("");
  EXPECT_EQ(Log(), Lines{});
  EXPECT_EQ(ZolSession()->BlockingDisabled, 0);
}

// A mark that means nothing where it stands is neither dropped (that would change the user's
// value: "5", mark 1, "5" would read 55) nor applied (it would change the answer's script): the
// field refuses the value, as it refuses one it cannot convert, and the later values wait.
TEST_F(FieldValuesTest, StrayMarksInPostedValuesAreRefused) {
  SetUpForm();
  struct Case {
    const char* Value;
    bool EventValues;  // whether field A reads event values
    const char* Given; // what A was given; null when it refused the value
    const char* Error = zol::kReservedMarkError;
  } const cases[] = {
      {"5<1>5", true, nullptr},
      {"a<4>b", true, nullptr},
      {"a<5>", true, nullptr},
      {"x<2>y", true, nullptr},
      {"<3>z", true, nullptr},
      {"<3>", true, nullptr}, // a lone mark 3 is no event value
      {"a<3>b<3>", true, nullptr},
      {"<2>1F<2>s<3>t<2>v", true, nullptr},
      {"<2>1F<2>s<2>v<1>", true, nullptr},
      {"<3>e<1><3>", true, nullptr},
      {"<3>e<3>", false, nullptr},
      {"<2>1<2>v", true, nullptr, "Invalid Response Format: 1"},
      {"<3>5<3>2<3>", true, "<3>5<3>2<3>", ""},
      {"<2>1F<2>s<2><3>w<3>", true, "<3>w<3>", ""},
      {"plain text", false, "plain text", ""},
  };
  for (const auto& k : cases) {
    A->EventValues = k.EventValues;
    Log().clear();
    const String error = zoltest::ErrorOf([&] { Click(A, Post({{"A", k.Value}, {"C", "c"}})); });
    const Lines given = Log();
    Take(k.Value);
    EXPECT_EQ(error, k.Error) << k.Value;
    const bool applied =
        std::any_of(given.begin(), given.end(), [](const String& L) { return L.rfind("A <- ", 0) == 0; });
    EXPECT_EQ(applied, k.Given != nullptr) << k.Value;
    if (k.Given) {
      EXPECT_NE(std::find(given.begin(), given.end(), "A <- " + String(k.Given)), given.end()) << k.Value;
    }
  }
  A->EventValues = true;
  // Marks in a name go: the name is the field's key.
  EXPECT_EQ(Given({{Marks("<1>") + Key(B) + Marks("<5>"), "b"}}), Lines{"B <- b"});
}

TEST_F(FieldValuesTest, AnyBytesInTheOuterEncodingAreReadWithoutFailing) {
  SetUpForm();
  // Bytes outside ASCII, undefined Windows-1252 bytes and stray percent signs in the list itself.
  const String posted = "%80%81%FF=1%26%25ZZ%26" + EncodeComponent(Key(A)) + "%3Da%26%E4=2%25";
  Click(A, posted);
  EXPECT_EQ(Log(), Lines{"A <- a"});
}

TEST_F(FieldValuesTest, ReadOnlyAndDisabledFieldsTakeNothingAndUseTheirEntryUp) {
  SetUpForm();
  A->SetReadOnly(true);
  C->SetEnabled(false);
  Take("states");
  EXPECT_EQ(Given({{"A", "a"}, {"B", "b"}, {"C", "c"}}), Lines{"B <- b"});
  // The entry of a field that takes nothing is used up: a later one of the name is not taken.
  A->SetReadOnly(false);
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  list->Add(Key(C) + "=first");
  list->Add(Key(C) + "=second");
  WebForm->AssignFieldValues(String(), list.get());
  EXPECT_EQ(Log(), Lines{});
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Strings(0), Key(C) + "=second");
}

TEST_F(FieldValuesTest, BlockingIsOffWhileValuesApplyUnlessTheSessionRunsLessSafe) {
  SetUpForm();
  for (const auto options : {zol::syncDefault, zol::syncLessSafe}) {
    ZolSession()->SyncOptions = options;
    std::vector<int> seen;
    A->OnApply = [&] { seen.push_back(ZolSession()->BlockingDisabled); };
    Given({{"A", "a"}, {"B", "<3>e<3>"}});
    EXPECT_EQ(seen, std::vector<int>{options == zol::syncLessSafe ? 0 : 1});
    EXPECT_EQ(ZolSession()->BlockingDisabled, 0);
  }
}

TEST_F(FieldValuesTest, ABadCompoundValueStopsTheLaterValuesButNotTheEventValues) {
  SetUpForm();
  // Only the submit state can be malformed in a posted value: a compound prefix without its
  // three separators is no prefix.
  struct Case {
    const char* What;
    const char* RaiseOnB; // B's event value raises too when set
    Entries Posted;
    const char* Error;
    Lines Expected;
  } const cases[] = {
      {"letters as submit state",
       nullptr,
       {{"B", "late"}, {"C", "<2>XYZ<2>s<2>v"}, {"A", "a"}, {"D", "<3>x<3>"}, {"A", "x"}, {"B", "<3>e<3>"}},
       "Invalid Response Format: 0",
       {"A <- a", "B <- <3>e<3>"}},
      {"an empty submit state",
       nullptr,
       {{"C", "<2><2>s<2>v"}, {"B", "<3>e<3>"}, {"A", "a"}},
       "Invalid Response Format: 0",
       {"A <- a", "B <- <3>e<3>"}},
      {"nine digits, and the event value raises too",
       "<3>e<3>",
       {{"C", "<2>123456789<2>s<2>v"}, {"B", "<3>e<3>"}},
       "Invalid Response Format: 0",
       {"B <- <3>e<3>"}},
      {"only the event value raises",
       "<3>e<3>",
       {{"B", "<3>e<3>"}, {"A", "a"}},
       "B refused",
       {"A <- a", "B <- <3>e<3>"}},
  };
  for (const auto& k : cases) {
    B->RaiseOn = k.RaiseOnB ? Marks(k.RaiseOnB) : String();
    Log().clear();
    const String error = zoltest::ErrorOf([&] { Click(A, Post(k.Posted)); });
    EXPECT_EQ(error, k.Error) << k.What;
    EXPECT_EQ(Log(), k.Expected) << k.What;
    EXPECT_EQ(ZolSession()->BlockingDisabled, 0) << k.What;
    EXPECT_FALSE(C->RemoteUpdate() || C->SelfUpdating()) << k.What;
    Take(k.What);
  }
}

TEST_F(FieldValuesTest, AFieldWithSeveralBrowserFieldsTakesAnEntryForEach) {
  SetUpForm();
  auto* second = zol::NewExt<zoltest::TTestProxy>(&zoltest::TTestProxy::CreateAs, "Ext.Component", false);
  B->SecondField = second;
  Take("second field");
  const String secondKey = B->GetFormControlJSName(1);
  ASSERT_FALSE(secondKey.empty());
  EXPECT_EQ(Given({{secondKey, "two"}, {"", "nameless"}, {"B", "one"}}), (Lines{"B <- one", "B[1] <- two"}));
  // A field without a browser object has no key and takes nothing.
  B->SecondField = nullptr;
  EXPECT_EQ(B->GetFormControlJSName(1), "");
  EXPECT_EQ(Given({{"", "nameless"}}), Lines{});
}

TEST_F(FieldValuesTest, AHandlerThatFreesFieldsLeavesTheOthersApplied) {
  SetUpForm();
  // Applying A's value frees the panel with C; B, the next child now, still takes its value.
  A->OnApply = [&] {
    A->OnApply = nullptr;
    plat::FreeAndNil(P);
    C = nullptr;
  };
  Log().clear();
  Click(A, PostedValues({{Key(A), "a"}, {"O999", "c"}, {Key(B), "b"}, {Key(A), Marks("<3>e<3>")}}));
  EXPECT_EQ(Log(), (Lines{"A <- a", "WebForm removes P", "end P", "B <- b", "A <- <3>e<3>"}));
  Take("after freeing");
}

TEST_F(FieldValuesTest, AGivenListIsUsedAsItIsAndKeptForTheCaller) {
  SetUpForm();
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  list->Add(Key(C) + "=" + Marks("<3>plain<3>"));
  list->Add(Key(B) + "=");
  list->Add("other=x");
  WebForm->AssignFieldValues("ignored", list.get());
  // No decoding, no event pass: the entries go to the fields as they are, and are used up.
  EXPECT_EQ(Log(), (Lines{"C <- <3>plain<3>", "B <- "}));
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Strings(0), "other=x");
}

} // namespace controltest
