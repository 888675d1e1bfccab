/*
 * Implements string lists. TStrings builds every operation (name=value access, delimited and
 * line-broken text, stream and file loading, resource streaming, assignment) from a few virtual
 * primitives, and TStringList supplies those primitives over a vector of string/object items.
 * Changes pass through Changing and Changed, which fire the events only while the update count is
 * zero. Updating brackets multi-step work, so listeners see one change pair from the outermost
 * BeginUpdate to its EndUpdate. A sorted list places new lines through Find and refuses Put,
 * Insert and Move.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"

#include <algorithm>

namespace plat {

PLAT_IMPLEMENT_CLASS(TStrings, TPersistent)
PLAT_IMPLEMENT_CLASS(TStringList, TStrings)

namespace {

bool isBlank(char c) {
  // Any byte up to 0x20 counts, control characters included. The unsigned cast keeps bytes of
  // UTF-8 sequences (0x80 and up) from going negative and counting as blank.
  return static_cast<unsigned char>(c) <= ' ';
}

// The text of file bytes: UTF-8 as it is, with its byte-order mark dropped; UTF-16 of either
// byte order, recognised by its mark, turned into UTF-8.
String decodeText(const String& Bytes) {
  if (Bytes.starts_with("\xEF\xBB\xBF"))
    return Bytes.substr(3);
  bool little = Bytes.starts_with("\xFF\xFE");
  // Without either UTF-16 mark the bytes are taken as UTF-8 and returned unchanged.
  if (!little && !Bytes.starts_with("\xFE\xFF"))
    return Bytes;
  std::u16string units;
  units.reserve(Bytes.size() / 2);
  // Starts after the two-byte mark and takes whole pairs only. For the 5 bytes FF FE 41 00 42, i=2
  // gives 0x0041, the loop stops at i=4, and the odd byte becomes a replacement character below.
  for (size_t i = 2; i + 1 < Bytes.size(); i += 2) {
    auto lo = static_cast<unsigned char>(Bytes[little ? i : i + 1]);
    auto hi = static_cast<unsigned char>(Bytes[little ? i + 1 : i]);
    units.push_back(char16_t(lo | hi << 8));
  }
  String text = Utf16ToUtf8(units);
  if (Bytes.size() % 2 != 0)
    AppendUtf8(text, kReplacementChar); // half a code unit at the end
  return text;
}

// Runs Body on the file and closes it, also when Body raises.
template <class F> void withFile(TFileStream* File, F&& Body) {
  // The stream is already open when it arrives, so a failed open has nothing to free here. The
  // rethrow keeps the original exception.
  try {
    Body(File);
  } catch (...) {
    File->Free();
    throw;
  }
  File->Free();
}

} // namespace

// --- TStrings ---

void TStrings::IndexError(int Index) {
  throw EStringListError(Format("List index out of bounds (%d)", {Index}));
}

// Lists without objects answer null, and PutObject ignores what it is given.
TObject* TStrings::Objects(int) const {
  return nullptr;
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::Put(int Index, const String& S) {
  // Put is written as delete-and-reinsert, so a list that overrides only the primitives still gets
  // it. The object is read before Delete so that it survives into the new line.
  TObject* obj = Objects(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

int TStrings::Add(const String& S) {
  int index = Count();
  Insert(index, S);
  return index;
}

int TStrings::AddObject(const String& S, TObject* AObject) {
  // Uses the index Add answers, which in a sorted list is the insert position, not necessarily the
  // end.
  int index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TStrings::AddStrings(TStrings* Source) {
  if (!Source)
    return;
  // Adding a list to itself must not chase its own new lines.
  std::vector<std::pair<String, TObject*>> items;
  int n = Source->Count();
  items.reserve(size_t(n));
  for (int i = 0; i < n; ++i)
    items.emplace_back(Source->Strings(i), Source->Objects(i));
  // One change pair for the whole batch rather than one per line.
  Updating([&] {
    for (auto& [s, obj] : items)
      AddObject(s, obj);
  });
}

void TStrings::InsertObject(int Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::Exchange(int Index1, int Index2) {
  // Swaps through Put and PutObject, inside one update so listeners see a single change.
  Updating([&] {
    String s = Strings(Index1);
    TObject* obj = Objects(Index1);
    Put(Index1, Strings(Index2));
    PutObject(Index1, Objects(Index2));
    Put(Index2, s);
    PutObject(Index2, obj);
  });
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return;
  // Checked before the line leaves, so a bad target loses nothing.
  if (NewIndex < 0 || NewIndex >= Count())
    IndexError(NewIndex);
  Updating([&] {
    String s = Strings(CurIndex);
    TObject* obj = Objects(CurIndex);
    PutObject(CurIndex, nullptr); // so that a list owning its objects does not free it
    Delete(CurIndex);
    InsertObject(NewIndex, s, obj);
  });
}

int TStrings::IndexOf(const String& S) const {
  // Linear scan answering the first match under CompareStrings, which ignores case unless a
  // subclass changes that.
  for (int i = 0, n = Count(); i < n; ++i)
    if (CompareStrings(Strings(i), S) == 0)
      return i;
  return -1;
}

int TStrings::IndexOfName(const String& Name) const {
  for (int i = 0, n = Count(); i < n; ++i) {
    String s = Strings(i);
    // The first separator splits the line, so "a=b=c" has name "a" and value "b=c". Lines without
    // a separator never match.
    size_t p = separatorPos(s);
    if (p != String::npos && CompareStrings(s.substr(0, p), Name) == 0)
      return i;
  }
  return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (Objects(i) == AObject)
      return i;
  return -1;
}

String TStrings::Names(int Index) const {
  String s = Strings(Index);
  size_t p = separatorPos(s);
  return p == String::npos ? String() : s.substr(0, p);
}

String TStrings::Values(const String& Name) const {
  // A missing name and a name with an empty value both answer an empty string.
  int i = IndexOfName(Name);
  return i < 0 ? String() : ValueFromIndex(i);
}

String TStrings::ValueFromIndex(int Index) const {
  if (Index < 0)
    return {};
  String s = Strings(Index);
  size_t p = separatorPos(s);
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValues(const String& Name, const String& Value) {
  // An empty value for a name that is not there changes nothing.
  int i = IndexOfName(Name);
  if (Value.empty()) {
    if (i >= 0)
      Delete(i);
    return;
  }
  if (i >= 0)
    Put(i, Name + FNameValueSeparator + Value);
  else
    addThroughPut(Name + FNameValueSeparator + Value);
}

void TStrings::SetValueFromIndex(int Index, const String& Value) {
  if (Value.empty()) {
    if (Index >= 0)
      Delete(Index);
    return;
  }
  if (Index >= 0)
    Put(Index, Names(Index) + FNameValueSeparator + Value);
  else
    addThroughPut(FNameValueSeparator + Value);
}

// A new name=value line is added empty and then written, so a list that watches Put sees it.
// When writing raises (a sorted list), the empty line goes again instead of staying behind.
void TStrings::addThroughPut(const String& S) {
  int before = Count();
  int index = Add("");
  try {
    Put(index, S);
  } catch (...) {
    // Count is checked because a sorted list with dupIgnore may answer an existing empty line from
    // Add without adding one. That line must not be deleted.
    if (Count() > before)
      Delete(index);
    throw;
  }
}

String TStrings::delimitedText(char Delim, char Quote, bool Strict) const {
  int n = Count();
  // A lone empty line must not read back as no line at all.
  if (n == 1 && Strings(0).empty())
    return String(2, Quote);
  String result;
  for (int i = 0; i < n; ++i) {
    String s = Strings(i);
    // Strict text quotes only lines holding the quote or the delimiter. Otherwise blanks force
    // quoting too, since reading splits on them. ["a b", "c"] gives "a b" in quotes followed by
    // ,c.
    bool quote = std::any_of(s.begin(), s.end(),
                             [&](char c) { return c == Quote || c == Delim || (!Strict && isBlank(c)); });
    if (i > 0)
      result += Delim;
    result += quote ? AnsiQuotedStr(s, Quote) : s;
  }
  return result;
}

void TStrings::setDelimitedText(const String& Value, char Delim, char Quote, bool Strict) {
  Updating([&] {
    Clear();
    size_t n = Value.size();
    size_t p = 0;
    auto skipBlanks = [&] {
      if (!Strict)
        while (p < n && isBlank(Value[p]))
          ++p;
    };
    skipBlanks();
    while (p < n) {
      String item;
      if (Value[p] == Quote) {
        item = AnsiExtractQuotedStr(Value, p, Quote);
      } else {
        size_t start = p;
        // An item starting at a delimiter is empty: ",a" reads as "" and "a", and "a,,b" as "a",
        // "", "b". Without Strict a blank also ends the item, so "a b,c" gives three items.
        while (p < n && Value[p] != Delim && (Strict || !isBlank(Value[p])))
          ++p;
        item = Value.substr(start, p - start);
      }
      Add(item);
      skipBlanks();
      if (p < n && Value[p] == Delim) {
        // A trailing delimiter stands for one more, empty item.
        if (p + 1 == n)
          Add("");
        ++p;
        skipBlanks();
      }
    }
  });
}

String TStrings::DelimitedText() const {
  return delimitedText(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const String& Value) {
  setDelimitedText(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

String TStrings::CommaText() const {
  return delimitedText(',', '"', false);
}

void TStrings::SetCommaText(const String& Value) {
  setDelimitedText(Value, ',', '"', false);
}

String TStrings::Text() const {
  // Every line is followed by the break, the last one too: ["a"] gives "a\r\n", and an empty list
  // gives "".
  String result;
  for (int i = 0, n = Count(); i < n; ++i) {
    result += Strings(i);
    result += FLineBreak;
  }
  return result;
}

void TStrings::SetText(const String& Value) {
  Updating([&] {
    Clear();
    size_t n = Value.size();
    size_t p = 0;
    // The comparison is by content, so a LineBreak set explicitly to CR LF still splits leniently.
    if (FLineBreak == kDefaultLineBreak) {
      while (p < n) {
        size_t end = Value.find_first_of("\r\n", p);
        if (end == String::npos)
          end = n;
        // A break at the very end adds no empty line: "a\r\n" reads as ["a"]. "\n\r" counts as two
        // breaks, because LF is only skipped after CR.
        Add(Value.substr(p, end - p));
        p = end;
        if (p < n && Value[p] == '\r')
          ++p;
        if (p < n && Value[p] == '\n')
          ++p;
      }
    } else {
      while (p < n) {
        // With an empty LineBreak the whole rest is one line.
        size_t end = FLineBreak.empty() ? String::npos : Value.find(FLineBreak, p);
        if (end == String::npos) {
          Add(Value.substr(p));
          break;
        }
        Add(Value.substr(p, end - p));
        p = end + FLineBreak.size();
      }
    }
  });
}

void TStrings::LoadFromStream(TStream* Stream) {
  // Clamped at zero for a position past the end. ReadBuffer raises when the stream delivers fewer
  // bytes.
  int64_t size = std::max<int64_t>(Stream->Size() - Stream->Position(), 0);
  String bytes(size_t(size), '\0');
  Stream->ReadBuffer(bytes.data(), size);
  SetText(decodeText(bytes));
}

void TStrings::SaveToStream(TStream* Stream) const {
  String text = Text();
  Stream->WriteBuffer(text.data(), int64_t(text.size()));
}

void TStrings::LoadFromFile(const String& FileName) {
  withFile(NewObject<TFileStream>(FileName, uint16_t(fmOpenRead | fmShareDenyWrite)),
           [this](TStream* File) { LoadFromStream(File); });
}

void TStrings::SaveToFile(const String& FileName) const {
  // fmCreate makes or empties the file before anything is written.
  withFile(NewObject<TFileStream>(FileName, fmCreate), [this](TStream* File) { SaveToStream(File); });
}

void TStrings::BeginUpdate() {
  // SetUpdateState runs before the count rises, so a Changing it triggers still sees zero and
  // fires.
  if (FUpdateCount == 0)
    SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An unmatched EndUpdate is ignored instead of making the count negative.
  if (FUpdateCount == 0)
    return;
  // Decrement first, so the Changed this triggers sees zero and fires.
  if (--FUpdateCount == 0)
    SetUpdateState(false);
}

void TStrings::DefineProperties(TFiler* Filer) {
  bool hasData = Count() > 0;
  // Against an ancestor, the lines are written only when they differ from its lines; without one,
  // only when there are any.
  if (auto* ancestor = ObjectAs<TStrings>(Filer->Ancestor()))
    hasData = !Equals(ancestor);
  Filer->DefineProperty(
      "Strings",
      [this](TReader* Reader) {
        Reader->ReadListBegin();
        Updating([&] {
          // Loading replaces the content rather than adding to it.
          Clear();
          while (!Reader->EndOfList())
            Add(Reader->ReadString());
        });
        Reader->ReadListEnd();
      },
      [this](TWriter* Writer) {
        Writer->WriteListBegin();
        for (int i = 0; i < Count(); ++i)
          Writer->WriteString(Strings(i));
        Writer->WriteListEnd();
      },
      hasData);
}

void TStrings::Assign(TPersistent* Source) {
  TStrings* src = ObjectAs<TStrings>(Source);
  if (!src) {
    inherited::Assign(Source);
    return;
  }
  // Self-assignment must stop here, since Clear would empty the source before it is copied.
  if (src == this)
    return;
  Updating([&] {
    Clear();
    FNameValueSeparator = src->FNameValueSeparator;
    FDelimiter = src->FDelimiter;
    FQuoteChar = src->FQuoteChar;
    FStrictDelimiter = src->FStrictDelimiter;
    FLineBreak = src->FLineBreak;
    AddStrings(src);
  });
}

bool TStrings::Equals(TStrings* Other) const {
  if (!Other)
    return false;
  int n = Count();
  if (n != Other->Count())
    return false;
  // Exact comparison, not CompareStrings, so "A" and "a" differ here.
  for (int i = 0; i < n; ++i)
    if (Strings(i) != Other->Strings(i))
      return false;
  return true;
}

std::vector<String> TStrings::ToStringArray() const {
  std::vector<String> result;
  int n = Count();
  result.reserve(size_t(n));
  for (int i = 0; i < n; ++i)
    result.push_back(Strings(i));
  return result;
}

int TStrings::CompareStrings(const String& S1, const String& S2) const {
  return AnsiCompareText(S1, S2);
}

// --- TStringList ---

void TStringList::Create(bool AOwnsObjects) {
  // The base Create runs before the flag is set.
  Create();
  FOwnsObjects = AOwnsObjects;
}

void TStringList::Destroy() {
  // Events are dropped first, so no handler is called while the list is torn down. Objects are
  // freed after the list is swapped out, as in Clear.
  FOnChange.Clear();
  FOnChanging.Clear();
  std::vector<TStringItem> items;
  items.swap(FList);
  freeObjects(items);
  inherited::Destroy();
}

void TStringList::freeObjects(std::vector<TStringItem>& Items) {
  if (!FOwnsObjects)
    return;
  for (TStringItem& item : Items)
    FreeAndNil(item.FObject);
}

void TStringList::checkIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    IndexError(Index);
}

void TStringList::checkNotSorted() const {
  if (FSorted)
    throw EStringListError("Operation not allowed on sorted list");
}

String TStringList::Strings(int Index) const {
  checkIndex(Index);
  return FList[size_t(Index)].FString;
}

TObject* TStringList::Objects(int Index) const {
  checkIndex(Index);
  return FList[size_t(Index)].FObject;
}

// A sorted list refuses, since a new string could break the order. PutObject stays allowed and
// does not free the object it replaces.
void TStringList::Put(int Index, const String& S) {
  checkNotSorted();
  checkIndex(Index);
  Changing();
  FList[size_t(Index)].FString = S;
  Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
  checkIndex(Index);
  Changing();
  FList[size_t(Index)].FObject = AObject;
  Changed();
}

int TStringList::Add(const String& S) {
  return AddObject(S, nullptr);
}

int TStringList::AddObject(const String& S, TObject* AObject) {
  int index = Count();
  // An unsorted list appends. In a sorted one, Find gives the first equal line or the insert
  // point: for [a,b,b,c], adding "b" with dupAccept inserts at 1, while dupIgnore answers 1 and
  // adds nothing.
  if (FSorted && Find(S, index)) {
    if (FDuplicates == dupIgnore)
      return index;
    if (FDuplicates == dupError)
      throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Insert(int Index, const String& S) {
  InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
  checkNotSorted();
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count())
    IndexError(Index);
  InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const String& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  checkIndex(Index);
  Changing();
  TObject* obj = FList[size_t(Index)].FObject;
  // The object is freed only after its line is gone, and before Changed runs.
  FList.erase(FList.begin() + Index);
  if (FOwnsObjects && obj)
    obj->Free();
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (FList.empty())
    return;
  Changing();
  // The objects go after the list is empty, so that their destructors see a consistent list.
  std::vector<TStringItem> items;
  items.swap(FList);
  freeObjects(items);
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  checkIndex(Index1);
  checkIndex(Index2);
  Changing();
  // The string and its object move together, under one change pair.
  exchangeItems(Index1, Index2);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return;
  // Both indices are checked before anything moves, so a bad index loses no line.
  checkIndex(CurIndex);
  checkIndex(NewIndex);
  checkNotSorted();
  Changing();
  TStringItem item = std::move(FList[size_t(CurIndex)]);
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, std::move(item));
  Changed();
}

int TStringList::IndexOf(const String& S) const {
  if (!FSorted)
    return inherited::IndexOf(S);
  int index;
  return Find(S, index) ? index : -1;
}

bool TStringList::Find(const String& S, int& Index) const {
  bool found = false;
  int lo = 0;
  int hi = Count() - 1;
  while (lo <= hi) {
    // Computed this way so that lo + hi cannot overflow.
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FList[size_t(mid)].FString, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      // On a match the search still goes left, so lo ends on the first equal line. For [a,b,b,c]
      // and "b": mid 1 matches, hi 0; mid 0 is less, lo 1. An empty list answers Index 0 and
      // false.
      found = found || c == 0;
    }
  }
  Index = lo;
  return found;
}

int TStringList::compareItems(TStringList* List, int Index1, int Index2) {
  // The default comparator goes through the list's CompareStrings, so CaseSensitive decides the
  // sort order.
  return List->CompareStrings(List->FList[size_t(Index1)].FString, List->FList[size_t(Index2)].FString);
}

void TStringList::Sort() {
  CustomSort(&TStringList::compareItems);
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
  // Lists with fewer than two lines fire no events.
  if (FSorted || Count() < 2)
    return;
  Changing();
  quickSort(0, Count() - 1, Compare);
  Changed();
}

// Sorts in place, so that Compare always sees the lines at the indices it is given. The scans
// are bounded, so a compare function that contradicts itself gives a wrong order, not a crash.
void TStringList::quickSort(int L, int R, TStringListSortCompare Compare) {
  while (L < R) {
    int i = L;
    int j = R;
    int pivot = L + (R - L) / 2;
    while (i <= j) {
      while (i < R && Compare(this, i, pivot) < 0)
        ++i;
      while (j > L && Compare(this, j, pivot) > 0)
        --j;
      if (i <= j) {
        if (i != j) {
          exchangeItems(i, j);
          // Compare takes indices, so when a swap moves the pivot line, the pivot index follows it
          // to its new slot.
          if (pivot == i)
            pivot = j;
          else if (pivot == j)
            pivot = i;
        }
        ++i;
        --j;
      }
    }
    // Recurse into the smaller part and loop over the larger one to keep the stack shallow.
    if (j - L < R - i) {
      quickSort(L, j, Compare);
      L = i;
    } else {
      quickSort(i, R, Compare);
      R = j;
    }
  }
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value)
    return;
  // Sort runs before the flag is set, because CustomSort returns at once on a list already marked
  // sorted. Turning sorting off keeps the current order.
  if (Value)
    Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value)
    return;
  FCaseSensitive = Value;
  if (FSorted) {
    // Clearing the flag first makes SetSorted re-sort under the new comparison. Lines that now
    // compare equal are all kept.
    FSorted = false;
    SetSorted(true);
  }
}

// Byte order is code-point order for UTF-8, and unlike a code-point walk it keeps two different
// invalid bytes apart.
int TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? CompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::SetUpdateState(bool Updating) {
  // Begin and end of an update map onto one Changing and one Changed.
  if (Updating)
    Changing();
  else
    Changed();
}

void TStringList::Changing() {
  // Events are suppressed while any update is open.
  if (UpdateCount() == 0 && FOnChanging)
    FOnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange)
    FOnChange(this);
}

void TStringList::Assign(TPersistent* Source) {
  TStringList* src = ObjectAs<TStringList>(Source);
  if (!src || src == this) {
    inherited::Assign(Source);
    return;
  }
  // The lines come over in the source's order under the source's rules, so a sorted source
  // with duplicates neither raises nor loses lines here.
  Updating([&] {
    Clear();
    // Unsorted during the copy, so AddObject appends in the source's order without duplicate
    // checks. The flag is restored afterwards. OwnsObjects and the events are not copied.
    FSorted = false;
    FCaseSensitive = src->FCaseSensitive;
    FDuplicates = src->FDuplicates;
    inherited::Assign(Source);
    FSorted = src->FSorted;
  });
}

} // namespace plat
