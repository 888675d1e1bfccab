/*
 * Tests TStringList: sorted and unsorted adding, duplicate modes, case-sensitive and
 * case-insensitive lookups, name=value access, comma-, delimited- and line-break text in both
 * directions, ownership of attached objects, change events, sorting, Assign, and loading and
 * saving through streams and files. Lists come from makeList, which sets case sensitivity and
 * sorting before adding lines, so a sorted list places each line as it arrives. TCounted counts
 * frees in a shared static counter that each test resets or reads as a total, and TListener
 * records change events as "<" for OnChanging and ">" for OnChange. Errors are checked by their
 * exact message through expectListError.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace plat;

namespace {

using Lines = std::vector<std::string>;

// Ends a list with Free instead of delete, since lists come from NewObject.
struct FreeObject {
  void operator()(TObject* obj) const { obj->Free(); }
};
using ListPtr = std::unique_ptr<TStringList, FreeObject>;

// Sorting is switched on before adding, so each Add inserts in order and honours the duplicates
// mode, which is left at the list's default.
ListPtr makeList(const Lines& lines = {}, bool sorted = false, bool caseSensitive = false) {
  ListPtr list(NewObject<TStringList>());
  list->SetCaseSensitive(caseSensitive);
  list->SetSorted(sorted);
  for (const auto& s : lines)
    list->Add(s);
  return list;
}

// Counts its frees, to see which objects a list ends.
class TCounted : public TObject {
  PLAT_CLASS(TCounted, TObject)
public:
  void Create() {}
  // Shared by every TCounted, so a test sets it to zero before counting and compares totals
  // afterwards.
  static inline int Frees = 0;

protected:
  // Counts the free before handing on to the base class's cleanup.
  void Destroy() override {
    ++Frees;
    inherited::Destroy();
  }
};
PLAT_IMPLEMENT_CLASS(TCounted, TObject)

// Records the change events of the lists it listens to.
class TListener : public TObject {
  PLAT_CLASS(TListener, TObject)
public:
  void Create() {}
  // Replaces both handlers of the list, so one listener can be moved from list to list and logs
  // only the one it last listened to.
  void Listen(TStringList* list) {
    list->SetOnChanging(TNotifyEvent(this, &TListener::ListChanging));
    list->SetOnChange(TNotifyEvent(this, &TListener::ListChange));
  }
  std::string Log;

private:
  void ListChanging(TObject*) { Log += "<"; }
  void ListChange(TObject*) { Log += ">"; }
};
PLAT_IMPLEMENT_CLASS(TListener, TObject)

template <class F> void expectListError(F&& f, const std::string& message) {
  try {
    f();
    // Records the failure and goes on; an exception of another type is not caught here and escapes
    // to the test.
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message, message);
  }
}

} // namespace

TEST(StringList, AddKeepsOrderOrSorts) {
  struct Case {
    bool sorted;
    bool caseSensitive;
    Lines added;
    Lines expected;
  };
  const Case cases[] = {
      {false, false, {"b", "A", "a", "c"}, {"b", "A", "a", "c"}},
      {true, false, {"b", "C", "a", "10", "9", "_x"}, {"10", "9", "_x", "a", "b", "C"}},
      {true, true, {"b", "C", "a", "B"}, {"B", "C", "a", "b"}},
      {true, false, {"b", "", "a"}, {"", "a", "b"}},
      {true, false, {"ab", "a", "abc", "Ab"}, {"a", "ab", "abc"}}, // "Ab" equals "ab": ignored
  };
  for (const Case& c : cases) {
    ListPtr list = makeList(c.added, c.sorted, c.caseSensitive);
    EXPECT_EQ(list->ToStringArray(), c.expected) << "sorted " << c.sorted << " case " << c.caseSensitive;
  }
}

TEST(StringList, AddReturnsIndexOfTheLine) {
  ListPtr list = makeList({}, true);
  EXPECT_EQ(list->Add("m"), 0);
  EXPECT_EQ(list->Add("z"), 1);
  // Inserting "a" at 0 moves "m" to index 1, which is why the equal "M" below reports 1.
  EXPECT_EQ(list->Add("a"), 0);
  EXPECT_EQ(list->Add("M"), 1); // present already: the index of the line that is there
  EXPECT_EQ(list->Count(), 3);
}

TEST(StringList, FindGivesMatchOrInsertionPlace) {
  struct Probe {
    std::string s;
    bool found;
    int index;
  };
  struct Case {
    bool caseSensitive;
    TDuplicates duplicates;
    Lines lines;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {false, dupIgnore, {}, {{"a", false, 0}}},
      {false,
       dupIgnore,
       {"b", "d", "f"},
       {{"a", false, 0}, {"B", true, 0}, {"c", false, 1}, {"F", true, 2}, {"g", false, 3}}},
      {true, dupIgnore, {"B", "a", "b"}, {{"b", true, 2}, {"A", false, 0}, {"C", false, 1}}},
      // With duplicates the first of the equal lines is found, and that is where a new one goes.
      {false, dupAccept, {"a", "b", "B", "b", "c"}, {{"b", true, 1}, {"bb", false, 4}, {"c", true, 4}}},
  };
  for (const Case& c : cases) {
    ListPtr list = makeList({}, true, c.caseSensitive);
    list->SetDuplicates(c.duplicates);
    for (const auto& s : c.lines)
      list->Add(s);
    for (const Probe& p : c.probes) {
      int index = -1;
      EXPECT_EQ(list->Find(p.s, index), p.found) << p.s;
      EXPECT_EQ(index, p.index) << p.s;
      // IndexOf gives the found index and -1 otherwise.
      EXPECT_EQ(list->IndexOf(p.s), p.found ? p.index : -1) << p.s;
    }
  }
}

TEST(StringList, DuplicatesModes) {
  struct Case {
    bool sorted;
    TDuplicates mode;
    Lines expected; // after adding b, a, B, a; empty when the list must raise
  };
  const Case cases[] = {
      {true, dupIgnore, {"a", "b"}},
      {true, dupAccept, {"a", "a", "B", "b"}}, // a new equal line goes before the first one
      {true, dupError, {}},
      {false, dupIgnore, {"b", "a", "B", "a"}}, // an unsorted list keeps every line
      {false, dupError, {"b", "a", "B", "a"}},
  };
  for (const Case& c : cases) {
    ListPtr list = makeList({}, c.sorted);
    list->SetDuplicates(c.mode);
    auto addAll = [&] {
      for (const char* s : {"b", "a", "B", "a"})
        list->Add(s);
    };
    if (c.expected.empty()) {
      expectListError(addAll, "String list does not allow duplicates");
      // "B" is the first duplicate, so the list stops after b and a, and the second "a" is never
      // added.
      EXPECT_EQ(list->ToStringArray(), (Lines{"a", "b"}));
    } else {
      addAll();
      EXPECT_EQ(list->ToStringArray(), c.expected);
    }
  }
}

TEST(StringList, CaseSensitivityOfLookups) {
  struct Case {
    bool sorted;
    bool caseSensitive;
    int indexOfApple;  // IndexOf("APPLE")
    int indexOfName;   // IndexOfName("KEY")
    std::string value; // Values("KEY")
  };
  const Case cases[] = {
      {false, false, 1, 0, "v"},
      {false, true, -1, -1, ""},
      {true, false, 0, 1, "v"},
      {true, true, -1, -1, ""},
  };
  for (const Case& c : cases) {
    ListPtr list = makeList({"key=v", "apple", "pear"}, c.sorted, c.caseSensitive);
    EXPECT_EQ(list->IndexOf("APPLE"), c.indexOfApple);
    EXPECT_EQ(list->IndexOfName("KEY"), c.indexOfName);
    EXPECT_EQ(list->Values("KEY"), c.value);
  }
}

TEST(StringList, LettersBeyondAsciiFoldAndOrderByCodePoint) {
  ListPtr list = makeList({"Äpfel", "äPFEL", "Zebra", "über=1"}, true);
  // Ignoring case, "äPFEL" equals "Äpfel" and is dropped; letters beyond ASCII sort after ASCII
  // ones, so "Zebra" comes first.
  EXPECT_EQ(list->ToStringArray(), (Lines{"Zebra", "Äpfel", "über=1"}));
  EXPECT_EQ(list->Values("ÜBER"), "1");
  list->SetCaseSensitive(true);
  // With case significant, "äPFEL" no longer matches "Äpfel" and is added, after it.
  list->Add("äPFEL");
  // Bytes that are not UTF-8 stay apart from each other when case matters.
  list->Add("\x80");
  list->Add("\x81");
  EXPECT_EQ(list->ToStringArray(), (Lines{"Zebra", "\x80", "\x81", "Äpfel", "äPFEL", "über=1"}));
}

TEST(StringList, ChangingCaseSensitivityResortsASortedList) {
  ListPtr list = makeList({"b", "B", "a", "A"}, true, true);
  EXPECT_EQ(list->ToStringArray(), (Lines{"A", "B", "a", "b"}));
  // Switching off case sensitivity re-sorts the list but keeps all four lines; the order among
  // equal lines is not fixed, so the check folds case before comparing.
  list->SetCaseSensitive(false);
  Lines folded;
  for (std::string s : list->ToStringArray())
    folded.push_back(s == "A" ? "a" : s == "B" ? "b" : s);
  EXPECT_EQ(folded, (Lines{"a", "a", "b", "b"}));
  EXPECT_TRUE(list->Sorted());
  int index;
  EXPECT_TRUE(list->Find("B", index));
  // The b lines are at 2 and 3 after re-sorting; Find reports the first.
  EXPECT_EQ(index, 2);
}

TEST(StringList, SortedListRefusesPositionalWritesAndKeepsItsLines) {
  const std::pair<const char*, std::function<void(TStringList*)>> ops[] = {
      {"Insert", [](TStringList* l) { l->Insert(0, "x"); }},
      {"InsertObject", [](TStringList* l) { l->InsertObject(1, "x", nullptr); }},
      {"Put", [](TStringList* l) { l->Put(0, "x"); }},
      {"Move", [](TStringList* l) { l->Move(0, 2); }},
      {"SetValues new", [](TStringList* l) { l->SetValues("n", "v"); }},
      {"SetValues existing", [](TStringList* l) { l->SetValues("k", "w"); }},
      {"SetValueFromIndex new", [](TStringList* l) { l->SetValueFromIndex(-1, "v"); }},
      {"SetValueFromIndex existing", [](TStringList* l) { l->SetValueFromIndex(0, "v"); }},
  };
  for (const auto& [name, op] : ops) {
    ListPtr list = makeList({"c", "k=v", "a"}, true);
    // Every positional write is refused, even changing the value of an existing name, and the list
    // keeps its sorted lines a, c, k=v.
    expectListError([&] { op(list.get()); }, "Operation not allowed on sorted list");
    EXPECT_EQ(list->ToStringArray(), (Lines{"a", "c", "k=v"})) << name;
  }
}

TEST(StringList, IndexErrorsNameTheIndex) {
  const std::pair<std::function<void(TStringList*)>, const char*> ops[] = {
      {[](TStringList* l) { l->Strings(2); }, "List index out of bounds (2)"},
      {[](TStringList* l) { l->Strings(-1); }, "List index out of bounds (-1)"},
      {[](TStringList* l) { l->Objects(2); }, "List index out of bounds (2)"},
      {[](TStringList* l) { l->Put(2, "x"); }, "List index out of bounds (2)"},
      {[](TStringList* l) { l->PutObject(-1, nullptr); }, "List index out of bounds (-1)"},
      {[](TStringList* l) { l->Delete(2); }, "List index out of bounds (2)"},
      {[](TStringList* l) { l->Insert(3, "x"); }, "List index out of bounds (3)"},
      {[](TStringList* l) { l->Insert(-1, "x"); }, "List index out of bounds (-1)"},
      {[](TStringList* l) { l->Exchange(0, 2); }, "List index out of bounds (2)"},
      {[](TStringList* l) { l->Exchange(5, 0); }, "List index out of bounds (5)"},
      {[](TStringList* l) { l->Move(0, 2); }, "List index out of bounds (2)"},
      {[](TStringList* l) { l->Move(3, 0); }, "List index out of bounds (3)"},
      {[](TStringList* l) { l->Names(2); }, "List index out of bounds (2)"},
      {[](TStringList* l) { l->ValueFromIndex(2); }, "List index out of bounds (2)"},
      {[](TStringList* l) { l->SetValueFromIndex(2, "x"); }, "List index out of bounds (2)"},
  };
  for (const auto& [op, message] : ops) {
    ListPtr list = makeList({"a", "b"});
    expectListError([&] { op(list.get()); }, message);
    EXPECT_EQ(list->ToStringArray(), (Lines{"a", "b"})) << message;
  }
}

TEST(StringList, NamesAndValuesWithCustomSeparator) {
  ListPtr list = makeList({"host:example.org", "port:8080", "plain", ":empty name", "url:http://x:1"});
  list->SetNameValueSeparator(':');
  const Lines names{"host", "port", "", "", "url"};
  const Lines values{"example.org", "8080", "", "empty name", "http://x:1"};
  for (int i = 0; i < list->Count(); ++i) {
    EXPECT_EQ(list->Names(i), names[size_t(i)]);
    EXPECT_EQ(list->ValueFromIndex(i), values[size_t(i)]);
  }
  EXPECT_EQ(list->ValueFromIndex(-1), "");
  // Name lookups ignore case here because the list ignores case.
  EXPECT_EQ(list->Values("URL"), "http://x:1");
  EXPECT_EQ(list->Values("plain"), ""); // a line without separator has no name
  EXPECT_EQ(list->IndexOfName("plain"), -1);
  // ":empty name" has an empty name, so looking up "" finds it.
  EXPECT_EQ(list->Values(""), "empty name");
  EXPECT_EQ(list->Values("missing"), "");
  EXPECT_EQ(list->IndexOfName("PORT"), 1);
}

TEST(StringList, WritingValues) {
  struct Case {
    const char* what;
    std::function<void(TStringList*)> op;
    Lines expected;
  };
  const Case cases[] = {
      {"replace", [](TStringList* l) { l->SetValues("port", "9090"); }, {"host:h", "port:9090", "plain"}},
      {"name as given", [](TStringList* l) { l->SetValues("PORT", "1"); }, {"host:h", "PORT:1", "plain"}},
      {"append", [](TStringList* l) { l->SetValues("new", "x"); }, {"host:h", "port:80", "plain", "new:x"}},
      {"delete", [](TStringList* l) { l->SetValues("host", ""); }, {"port:80", "plain"}},
      {"delete missing", [](TStringList* l) { l->SetValues("nope", ""); }, {"host:h", "port:80", "plain"}},
      {"by index", [](TStringList* l) { l->SetValueFromIndex(1, "x"); }, {"host:h", "port:x", "plain"}},
      {"by index, no name",
       [](TStringList* l) { l->SetValueFromIndex(2, "x"); },
       {"host:h", "port:80", ":x"}},
      {"by index, append",
       [](TStringList* l) { l->SetValueFromIndex(-1, "x"); },
       {"host:h", "port:80", "plain", ":x"}},
      {"by index, delete", [](TStringList* l) { l->SetValueFromIndex(0, ""); }, {"port:80", "plain"}},
  };
  for (const Case& c : cases) {
    ListPtr list = makeList({"host:h", "port:80", "plain"});
    list->SetNameValueSeparator(':');
    c.op(list.get());
    EXPECT_EQ(list->ToStringArray(), c.expected) << c.what;
  }
}

TEST(StringList, WritingCommaAndDelimitedText) {
  struct Case {
    Lines lines;
    std::string comma;
    std::string strictSemicolon; // Delimiter ';', StrictDelimiter
  };
  const Case cases[] = {
      {{}, "", ""},
      {{""}, "\"\"", "\"\""},
      {{"a", "b"}, "a,b", "a;b"},
      {{"a b", "c"}, "\"a b\",c", "a b;c"},
      {{"a,b", "c;d"}, "\"a,b\",c;d", "a,b;\"c;d\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {{"a", "", "b"}, "a,,b", "a;;b"},
      {{"", ""}, ",", ";"},
      {{"tab\there", "new\nline"}, "\"tab\there\",\"new\nline\"", "tab\there;new\nline"},
      {{"ü-€"}, "ü-€", "ü-€"},
  };
  for (const Case& c : cases) {
    ListPtr list = makeList(c.lines);
    EXPECT_EQ(list->CommaText(), c.comma);
    EXPECT_EQ(list->DelimitedText(), c.comma); // the defaults are those of CommaText
    list->SetDelimiter(';');
    list->SetStrictDelimiter(true);
    EXPECT_EQ(list->DelimitedText(), c.strictSemicolon);
    EXPECT_EQ(list->CommaText(), c.comma); // whatever the list's own settings
  }
}

TEST(StringList, ReadingCommaText) {
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"\"\"", {""}},
      {"a,b", {"a", "b"}},
      {"a b", {"a", "b"}},
      {" a , b ", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {",a", {"", "a"}},
      {"a, ", {"a"}}, // blanks after the last delimiter end the text
      {"\"a b\",c", {"a b", "c"}},
      {"\"x \"\"y\"\" z\"", {"x \"y\" z"}},
      {"\"a\"b,c", {"a", "b", "c"}}, // text right after a closing quote is an item of its own
      {"\"open", {"open"}},          // an unterminated quote runs to the end
      {"a\"b,c", {"a\"b", "c"}},     // a quote inside an item is an ordinary character
      {"a\tb\r\nc", {"a", "b", "c"}},
  };
  for (const auto& [text, expected] : cases) {
    ListPtr list = makeList({"old"});
    // Setting comma text replaces every line, so "old" must be gone afterwards.
    list->SetCommaText(text);
    EXPECT_EQ(list->ToStringArray(), expected) << text;
  }
}

TEST(StringList, ReadingStrictDelimitedText) {
  const std::pair<std::string, Lines> cases[] = {
      {"a=1&b=2 3&&c=", {"a=1", "b=2 3", "", "c="}},
      {" x &y", {" x ", "y"}},
      {"a&", {"a", ""}},
      {"\"q&r\"&s", {"q&r", "s"}},
      {"a,b&c", {"a,b", "c"}},
  };
  for (const auto& [text, expected] : cases) {
    ListPtr list = makeList();
    list->SetDelimiter('&');
    list->SetStrictDelimiter(true);
    list->SetDelimitedText(text);
    EXPECT_EQ(list->ToStringArray(), expected) << text;
  }
}

TEST(StringList, DelimitedTextRoundTrips) {
  const Lines cases[] = {
      {""},
      {"", ""},
      {"a", ""},
      {"", "a"},
      {"a", "", "b"},
      {"  lead", "trail  ", "mid dle"},
      {"\"quoted\"", "it's", "\""},
      {"a,b", "c;d", "e f"},
      {"\t", " ", "\r\n"},
      {"üé", "x"},
  };
  for (const Lines& lines : cases) {
    ListPtr source = makeList(lines);
    for (bool strict : {false, true}) {
      // The source's settings are set again on each pass, so DelimitedText follows the current
      // mode while CommaText stays fixed.
      source->SetDelimiter(';');
      source->SetStrictDelimiter(strict);
      ListPtr copy = makeList();
      copy->SetDelimiter(';');
      copy->SetStrictDelimiter(strict);
      copy->SetDelimitedText(source->DelimitedText());
      // Reading a list's own text back in the same mode must give the same lines, including empty
      // lines, blanks, quotes and line breaks.
      EXPECT_EQ(copy->ToStringArray(), lines) << source->DelimitedText();
      copy->SetCommaText(source->CommaText());
      EXPECT_EQ(copy->ToStringArray(), lines) << source->CommaText();
    }
  }
}

TEST(StringList, ReadingTextSplitsOnAnyLineBreak) {
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"\r\n", {""}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {" x \t", {" x \t"}},
  };
  for (const auto& [text, expected] : cases) {
    ListPtr list = makeList({"old"});
    list->SetText(text);
    EXPECT_EQ(list->ToStringArray(), expected);
  }
}

TEST(StringList, WritingTextEndsEveryLine) {
  EXPECT_EQ(makeList()->Text(), "");
  // Every line is followed by \r\n, so a single empty line writes as "\r\n" rather than "".
  EXPECT_EQ(makeList({""})->Text(), "\r\n");
  EXPECT_EQ(makeList({"a", "b"})->Text(), "a\r\nb\r\n");
}

TEST(StringList, CustomLineBreak) {
  ListPtr list = makeList({"a", "b"});
  list->SetLineBreak("\n");
  EXPECT_EQ(list->Text(), "a\nb\n");
  list->SetText("x\r\ny\n"); // only the list's own line break separates now
  // With "\n" as the break, the \r before it stays in the first line.
  EXPECT_EQ(list->ToStringArray(), (Lines{"x\r", "y"}));
  list->SetLineBreak("||");
  list->SetText("p||q||||r|");
  // "||||" holds two breaks with an empty line between; the lone trailing "|" is no break and
  // stays in "r|".
  EXPECT_EQ(list->ToStringArray(), (Lines{"p", "q", "", "r|"}));
  // Writing appends "||" after every line: "p||", "q||", "||", "r|||".
  EXPECT_EQ(list->Text(), "p||q||||r|||");
}

TEST(StringList, OwnedObjectsAreFreedWithTheirLines) {
  for (bool owns : {false, true}) {
    TCounted::Frees = 0;
    std::vector<TCounted*> objects;
    // The constructor's argument decides whether the list owns the objects attached to its lines.
    ListPtr list(NewObject<TStringList>(owns));
    auto add = [&](const char* s) {
      objects.push_back(NewObject<TCounted>());
      list->AddObject(s, objects.back());
    };
    for (const char* s : {"a", "b", "c", "d", "e", "f"})
      add(s);
    auto expectFrees = [&](int whenOwning, const char* step) {
      EXPECT_EQ(TCounted::Frees, owns ? whenOwning : 0) << step << " owns " << owns;
    };
    list->Delete(0); // a
    expectFrees(1, "Delete");
    // b's object is objects[1]; replacing it with nullptr takes it out of the list without freeing
    // it.
    list->PutObject(0, nullptr); // b is taken out, not freed
    list->Exchange(1, 2);
    list->Move(0, 3);
    expectFrees(1, "PutObject, Exchange, Move");
    // SetText clears the five remaining lines; four still hold objects, bringing the count to 1 +
    // 4 = 5.
    list->SetText("x\r\ny"); // clears c, d, e, f
    expectFrees(5, "SetText");
    add("g");
    add("h");
    // Freeing the list ends g and h, giving 7 frees when it owns them.
    list.reset();
    expectFrees(7, "Free");
    for (size_t i = 0; i < objects.size(); ++i)
      if (!owns || i == 1)
        objects[i]->Free();
    EXPECT_EQ(TCounted::Frees, 8);
  }
}

TEST(StringList, ChangeEventsOncePerChangeOrUpdate) {
  ListPtr other = makeList({"p", "q", "r"});
  struct Case {
    const char* what;
    std::function<void(TStringList*)> op;
    std::string log;
  };
  const Case cases[] = {
      {"Add", [](TStringList* l) { l->Add("c"); }, "<>"},
      {"Insert", [](TStringList* l) { l->Insert(0, "x"); }, "<>"},
      {"Put", [](TStringList* l) { l->Put(0, "x"); }, "<>"},
      {"PutObject", [](TStringList* l) { l->PutObject(0, nullptr); }, "<>"},
      {"Delete", [](TStringList* l) { l->Delete(0); }, "<>"},
      {"Exchange", [](TStringList* l) { l->Exchange(0, 1); }, "<>"},
      {"Move", [](TStringList* l) { l->Move(0, 1); }, "<>"},
      {"Clear", [](TStringList* l) { l->Clear(); }, "<>"},
      {"Clear twice", [](TStringList* l) { l->Clear(), l->Clear(); }, "<>"},
      {"Sort", [](TStringList* l) { l->Sort(); }, "<>"},
      {"SetText", [](TStringList* l) { l->SetText("x\r\ny\r\nz"); }, "<>"},
      {"SetCommaText", [](TStringList* l) { l->SetCommaText("x,y,z"); }, "<>"},
      {"AddStrings", [&](TStringList* l) { l->AddStrings(other.get()); }, "<>"},
      {"Assign", [&](TStringList* l) { l->Assign(other.get()); }, "<>"},
      {"failed Delete", [](TStringList* l) { EXPECT_THROW(l->Delete(9), EStringListError); }, ""},
      {"empty update", [](TStringList* l) { l->BeginUpdate(), l->EndUpdate(); }, "<>"},
      {"nested update",
       [](TStringList* l) {
         l->BeginUpdate();
         l->BeginUpdate();
         // UpdateCount is the nesting depth; events come once, when the outermost EndUpdate brings
         // it back to 0.
         EXPECT_EQ(l->UpdateCount(), 2);
         l->Add("x");
         l->EndUpdate();
         l->Delete(0);
         l->EndUpdate();
         EXPECT_EQ(l->UpdateCount(), 0);
       },
       "<>"},
  };
  TListener* listener = NewObject<TListener>();
  for (const Case& c : cases) {
    ListPtr list = makeList({"b", "a"});
    // Each case gets a fresh list ["b", "a"]; Listen rebinds the one listener to it and the log is
    // cleared before the operation.
    listener->Listen(list.get());
    listener->Log.clear();
    c.op(list.get());
    EXPECT_EQ(listener->Log, c.log) << c.what;
  }
  ListPtr sorted = makeList({"a"}, true);
  listener->Listen(sorted.get());
  listener->Log.clear();
  sorted->Add("A"); // ignored duplicate: nothing changes
  sorted->Sort();   // already sorted
  // Neither an ignored duplicate, sorting an already sorted list, nor freeing the list fires an
  // event.
  sorted.reset();   // no events while the list goes
  EXPECT_EQ(listener->Log, "");
  listener->Free();
}

TEST(StringList, SortAndCustomSort) {
  ListPtr list = makeList({"ccc", "a", "Bb", "bb", "dddd", "e"});
  std::vector<TCounted*> objects;
  for (int i = 0; i < list->Count(); ++i) {
    objects.push_back(NewObject<TCounted>());
    list->PutObject(i, objects.back());
  }
  TObject* ofCcc = list->Objects(0);
  // Longest first, equal lengths in text order.
  list->CustomSort([](TStringList* l, int i, int j) {
    // A negative result puts line i first; length of j minus length of i puts longer lines before
    // shorter ones.
    int byLength = int(l->Strings(j).size()) - int(l->Strings(i).size());
    // Equal lengths fall back to byte comparison, which puts "Bb" before "bb".
    return byLength != 0 ? byLength : l->Strings(i).compare(l->Strings(j));
  });
  EXPECT_EQ(list->ToStringArray(), (Lines{"dddd", "ccc", "Bb", "bb", "a", "e"}));
  EXPECT_EQ(list->Objects(1), ofCcc); // objects travel with their lines
  list->Sort();
  // The default Sort ignores case here: "a" is first and "e", the last letter, is last.
  EXPECT_EQ(list->ToStringArray()[0], "a");
  EXPECT_EQ(list->ToStringArray()[5], "e");
  list->SetSorted(true);
  // CustomSort does nothing on a sorted list, even with a compare that claims every pair is out of
  // order.
  list->CustomSort([](TStringList*, int, int) { return 1; }); // a sorted list stays as it is
  EXPECT_EQ(list->ToStringArray()[0], "a");
  // The list does not own the objects, so it is freed first and the objects by hand afterwards.
  list.reset();
  for (TCounted* obj : objects)
    obj->Free();
}

TEST(StringList, SortingManyLinesAgreesWithFind) {
  ListPtr list = makeList();
  unsigned seed = 12345;
  for (int i = 0; i < 500; ++i) {
    // A fixed seed makes the 500 lines the same on every run.
    seed = seed * 1103515245u + 12345u;
    std::string s;
    for (unsigned n = 1 + (seed >> 20) % 6, k = 0; k < n; ++k)
      s += "aAbB_1"[(seed >> (k * 3 + 2)) % 6];
    list->Add(s);
  }
  // Lines are added unsorted and sorted in one step.
  list->SetSorted(true);
  for (int i = 0; i < list->Count(); ++i) {
    int index;
    ASSERT_TRUE(list->Find(list->Strings(i), index));
    // Find must report the first of a run of equal lines, which lies at or before i.
    ASSERT_LE(index, i); // the first of equal lines
    ASSERT_EQ(list->Strings(index).size(), list->Strings(i).size());
  }
}

TEST(StringList, CustomSortSurvivesAnInconsistentCompare) {
  using Compare = int (*)(TStringList*, int, int);
  // Kept static so the capture-less lambdas below still convert to a plain function pointer.
  static unsigned state = 1;
  const Compare compares[] = {
      [](TStringList*, int, int) { return -1; },
      [](TStringList*, int, int) { return 1; },
      [](TStringList*, int, int) { return int((state = state * 1103515245u + 12345u) >> 16) % 3 - 1; },
  };
  for (Compare compare : compares) {
    Lines lines;
    for (int i = 0; i < 64; ++i)
      lines.push_back(std::to_string(i));
    ListPtr list = makeList(lines);
    list->CustomSort(compare);
    Lines got = list->ToStringArray();
    std::sort(got.begin(), got.end());
    std::sort(lines.begin(), lines.end());
    // Compares that always say less, always say greater, or answer at random must still end the
    // sort, keeping each line exactly once.
    EXPECT_EQ(got, lines); // some order, but every line kept once
  }
}

TEST(StringList, ExchangeAndMoveCarryObjects) {
  ListPtr list = makeList({"a", "b", "c", "d"});
  TCounted* obj = NewObject<TCounted>();
  list->PutObject(0, obj);
  list->Exchange(0, 2);
  // Exchange swaps a and c together with their objects, so obj moves to index 2.
  EXPECT_EQ(list->ToStringArray(), (Lines{"c", "b", "a", "d"}));
  EXPECT_EQ(list->IndexOfObject(obj), 2);
  list->Move(2, 0);
  list->Move(1, 3);
  // Move(2, 0) gives a, c, b, d; Move(1, 3) then gives a, b, d, c.
  EXPECT_EQ(list->ToStringArray(), (Lines{"a", "b", "d", "c"}));
  EXPECT_EQ(list->IndexOfObject(obj), 0);
  // Looking up nullptr finds the first line without an object.
  EXPECT_EQ(list->IndexOfObject(nullptr), 1);
  list.reset();
  obj->Free();
}

TEST(StringList, AssignCopiesLinesObjectsAndSettings) {
  TCounted* obj = NewObject<TCounted>();
  ListPtr source = makeList({}, true, true);
  source->SetDuplicates(dupAccept);
  // Case-sensitive with duplicates accepted, the lines sort to B, a, b, b, and obj goes onto "B"
  // at index 0.
  for (const char* s : {"b", "a", "b", "B"})
    source->Add(s);
  source->PutObject(0, obj);
  source->SetDelimiter(';');
  source->SetQuoteChar('\'');
  source->SetStrictDelimiter(true);
  source->SetNameValueSeparator(':');
  source->SetLineBreak("\n");

  // The destination starts sorted, ignoring case and duplicates, so each checked setting must come
  // from the source.
  ListPtr dest = makeList({"old"}, true); // sorted, ignoring case and duplicates
  dest->Assign(source.get());
  EXPECT_TRUE(dest->Equals(source.get()));
  EXPECT_EQ(dest->Objects(0), obj);
  EXPECT_TRUE(dest->Sorted());
  EXPECT_TRUE(dest->CaseSensitive());
  EXPECT_EQ(dest->Duplicates(), dupAccept);
  EXPECT_EQ(dest->Delimiter(), ';');
  EXPECT_EQ(dest->QuoteChar(), '\'');
  EXPECT_TRUE(dest->StrictDelimiter());
  EXPECT_EQ(dest->NameValueSeparator(), ':');
  EXPECT_EQ(dest->LineBreak(), "\n");
  // Ownership is not copied; the destination keeps the setting it was created with.
  EXPECT_FALSE(dest->OwnsObjects());

  // Assigning a list to itself leaves its lines in place.
  dest->Assign(dest.get());
  EXPECT_EQ(dest->ToStringArray(), (Lines{"B", "a", "b", "b"}));
  TComponent* notAList = NewComponent<TComponent>(nullptr);
  // A component that is not a string list cannot be assigned and raises EConvertError.
  EXPECT_THROW(dest->Assign(notAList), EConvertError);
  notAList->Free();
  // Both lists are freed before obj, since neither owns it.
  source.reset();
  dest.reset();
  obj->Free();
}

TEST(StringList, EqualsAddStringsAndArrays) {
  ListPtr ab = makeList({"a", "b"});
  const std::pair<Lines, bool> others[] = {
      {{"a", "b"}, true}, {{"a", "B"}, false}, {{"a"}, false}, {{"a", "b", ""}, false}};
  for (const auto& [lines, equal] : others)
    EXPECT_EQ(ab->Equals(makeList(lines).get()), equal);
  EXPECT_FALSE(ab->Equals(nullptr));

  // Appends the two lines as they were, once.
  ab->AddStrings(ab.get()); // the list's lines once more, not endlessly
  EXPECT_EQ(ab->ToStringArray(), (Lines{"a", "b", "a", "b"}));
  ab->Append("c");
  // "c" is the fifth line, found at 4 ignoring case.
  EXPECT_EQ(ab->IndexOf("C"), 4);
  EXPECT_EQ(ab->Count(), 5);
}

TEST(StringList, LoadingFromAStreamDecodesTheText) {
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"a\r\nb", {"a", "b"}},
      {"ü\n", {"ü"}},
      {"\xEF\xBB\xBF"
       "a\nb",
       {"a", "b"}},
      {std::string("\xFF\xFEh\0i\0\r\0\n\0\xE4\0", 12), {"hi", "ä"}},
      {std::string("\xFE\xFF\0h\0i\0\n\x20\xAC", 10), {"hi", "€"}},
      {std::string("\xFF\xFEh\0i", 5), {"h\xEF\xBF\xBD"}}, // half a code unit at the end
  };
  TListener* listener = NewObject<TListener>();
  for (const auto& [bytes, expected] : cases) {
    ListPtr list = makeList({"old"});
    listener->Listen(list.get());
    listener->Log.clear();
    TStringStream* stream = NewObject<TStringStream>("skip" + bytes);
    // Loading starts at the stream's position, so the four bytes of "skip" are never read.
    stream->SetPosition(4); // from the position on
    // A leading byte-order mark, UTF-8 or UTF-16 in either byte order, selects the decoding and is
    // not kept; without one the text is read as UTF-8.
    list->LoadFromStream(stream);
    stream->Free();
    EXPECT_EQ(list->ToStringArray(), expected);
    // The lines are replaced as one change, logged as a single pair.
    EXPECT_EQ(listener->Log, "<>");
  }
  listener->Free();
}

TEST(StringList, SavingAndLoadingFiles) {
  ListPtr list = makeList({"ä", "", "b=c"});
  TStringStream* stream = NewObject<TStringStream>("head:");
  stream->Seek(0, soEnd);
  // Writes at the stream's position, after "head:", ending every line with \r\n.
  list->SaveToStream(stream);
  EXPECT_EQ(stream->DataString(), "head:ä\r\n\r\nb=c\r\n"); // UTF-8, no byte-order mark
  stream->Free();

  // The process id keeps the file apart from that of any other test run at the same time.
  const std::string path = ::testing::TempDir() + "stringlist_" + std::to_string(::getpid()) + ".txt";
  list->SaveToFile(path);
  ListPtr loaded = makeList({"old"});
  loaded->LoadFromFile(path);
  EXPECT_TRUE(loaded->Equals(list.get()));
  std::filesystem::remove(path);

  // The file was removed just before, so loading it raises EFOpenError.
  EXPECT_THROW(loaded->LoadFromFile(path), EFOpenError);
  EXPECT_EQ(loaded->Count(), 3); // a file that cannot be read changes nothing
}
