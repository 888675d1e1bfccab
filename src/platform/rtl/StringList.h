#pragma once
// String lists: ordered lines of text, each with an optional attached object. Much of the
// framework keeps its registries, parameters and style sheets in them, and reads them as
// name=value pairs, as delimited text and as text with line breaks.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"

#include <utility>
#include <vector>

namespace plat {

class TStream;

// The abstract list: everything that can be said in terms of the few primitives a concrete
// list provides (Count, Strings, Objects, Put, PutObject, Insert, Delete, Clear).
class TStrings : public TPersistent {
  PLAT_CLASS(TStrings, TPersistent)
public:
  virtual void Create() {}

  virtual int Count() const = 0;
  virtual String Strings(int Index) const = 0;
  virtual TObject* Objects(int Index) const;
  virtual void Put(int Index, const String& S);
  virtual void PutObject(int Index, TObject* AObject);

  virtual int Add(const String& S);
  virtual int AddObject(const String& S, TObject* AObject);
  void Append(const String& S) { Add(S); }
  virtual void AddStrings(TStrings* Source);
  virtual void Insert(int Index, const String& S) = 0;
  virtual void InsertObject(int Index, const String& S, TObject* AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);

  virtual int IndexOf(const String& S) const;
  virtual int IndexOfName(const String& Name) const;
  virtual int IndexOfObject(TObject* AObject) const;

  // Lines read as Name<separator>Value; a line without the separator has an empty name.
  String Names(int Index) const;
  String Values(const String& Name) const;
  // Sets the value of the line with that name, adding a line when there is none; an empty
  // value deletes the line.
  void SetValues(const String& Name, const String& Value);
  String ValueFromIndex(int Index) const;
  // A negative index adds a line; an empty value deletes the line.
  void SetValueFromIndex(int Index, const String& Value);

  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char Value) { FQuoteChar = Value; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
  const String& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const String& Value) { FLineBreak = Value; }

  String DelimitedText() const;
  void SetDelimitedText(const String& Value);
  // Delimited text with ',' and '"', blanks also separating, whatever the list's own settings.
  String CommaText() const;
  void SetCommaText(const String& Value);
  // Every line followed by LineBreak. Reading splits on CR, LF or CR LF while LineBreak is the
  // default, and on LineBreak itself otherwise.
  virtual String Text() const;
  virtual void SetText(const String& Value);

  // Loading reads the text from the stream's position to its end: UTF-8, after a UTF-8
  // byte-order mark, or UTF-16 after its byte-order mark. Saving writes Text as UTF-8 without
  // a mark at the stream's position.
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream) const;
  virtual void LoadFromFile(const String& FileName);
  virtual void SaveToFile(const String& FileName) const;

  // Change notification is held back between the outermost BeginUpdate and its EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  void Assign(TPersistent* Source) override;
  // Resources store the lines as the list "Strings".
  void DefineProperties(TFiler* Filer) override;
  // Same lines in the same order, compared exactly; objects are not compared.
  bool Equals(TStrings* Other) const;
  std::vector<String> ToStringArray() const;

  static constexpr const char* kDefaultLineBreak = "\r\n";

protected:
  // Zero when equal; the order the list searches and sorts by. Letter case is ignored here.
  virtual int CompareStrings(const String& S1, const String& S2) const;
  virtual void SetUpdateState(bool) {}
  // Runs Body between BeginUpdate and EndUpdate, ending the update also when Body raises.
  template <class F> void Updating(F&& Body) {
    BeginUpdate();
    try {
      Body();
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
  // Raises EStringListError with the index in the platform's message.
  [[noreturn]] static void IndexError(int Index);

private:
  void addThroughPut(const String& S);
  String delimitedText(char Delim, char Quote, bool Strict) const;
  void setDelimitedText(const String& Value, char Delim, char Quote, bool Strict);
  size_t separatorPos(const String& S) const { return S.find(FNameValueSeparator); }

  char FNameValueSeparator = '=';
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
  String FLineBreak = kDefaultLineBreak;
  int FUpdateCount = 0;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };
using enum TDuplicates;

class TStringList;
using TStringListSortCompare = int (*)(TStringList* List, int Index1, int Index2);

// The concrete list, optionally kept sorted, with change events and, when OwnsObjects is set,
// ownership of the attached objects: they are freed when their line is deleted, the list is
// cleared or the list is freed (not when PutObject replaces them).
class TStringList : public TStrings {
  PLAT_CLASS(TStringList, TStrings)
public:
  using TStrings::Create;
  void Create(bool OwnsObjects);

  int Count() const override { return int(FList.size()); }
  String Strings(int Index) const override;
  TObject* Objects(int Index) const override;
  void Put(int Index, const String& S) override;
  void PutObject(int Index, TObject* AObject) override;

  int Add(const String& S) override;
  int AddObject(const String& S, TObject* AObject) override;
  void Insert(int Index, const String& S) override;
  void InsertObject(int Index, const String& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  int IndexOf(const String& S) const override;

  // Binary search of a sorted list: true when S is there. Index is the first line equal to S,
  // or where S would be inserted.
  bool Find(const String& S, int& Index) const;
  // Both leave a list that is already Sorted as it is.
  virtual void Sort();
  virtual void CustomSort(TStringListSortCompare Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  // Applies to sorted lists only; an unsorted list keeps every line added.
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  const TNotifyEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(const TNotifyEvent& Value) { FOnChanging = Value; }

  void Assign(TPersistent* Source) override;

protected:
  void Destroy() override;
  int CompareStrings(const String& S1, const String& S2) const override;
  void SetUpdateState(bool Updating) override;
  virtual void Changing();
  virtual void Changed();
  // The one place where lines enter the list; no sorted or duplicate check here.
  virtual void InsertItem(int Index, const String& S, TObject* AObject);

private:
  struct TStringItem {
    String FString;
    TObject* FObject; // owned when FOwnsObjects
  };

  void checkIndex(int Index) const;
  void checkNotSorted() const;
  void exchangeItems(int Index1, int Index2) { std::swap(FList[size_t(Index1)], FList[size_t(Index2)]); }
  void quickSort(int L, int R, TStringListSortCompare Compare);
  static int compareItems(TStringList* List, int Index1, int Index2);
  void freeObjects(std::vector<TStringItem>& Items);

  std::vector<TStringItem> FList;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};

} // namespace plat
