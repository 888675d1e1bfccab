#pragma once
// A small reader of style sheets: it cuts a sheet into rules at every closing brace and each
// rule into "name: value;" declarations, keeping selectors, names and values as 8-bit text. It
// knows nothing of nesting, at-rules, strings or escapes: the theme sheets it is made for hold
// plain rules only.
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <string>

namespace zol {

// One declaration of a rule.
class TseCSSAttribute : public plat::TObject {
  PLAT_CLASS(TseCSSAttribute, plat::TObject)
public:
  virtual void Create(const std::string& AName, const std::string& AValue);

  std::string Name;
  std::string Value;
};

// The declarations of one rule in the sheet's order, each line the declaration's name; the
// attached objects belong to the rule that holds the list.
class TseCSSAttributes : public plat::TStringList {
  PLAT_CLASS(TseCSSAttributes, plat::TStringList)
public:
  // The declaration at Index; null out of range.
  TseCSSAttribute* GetName(int Index) const;
  // The value of the first declaration of that name, ignoring ASCII case; "" when none.
  std::string GetValue(const std::string& AName) const;
};

// One rule: its selector, its declarations and its text as cut from the sheet.
class TseCSSElement : public plat::TObject {
  PLAT_CLASS(TseCSSElement, plat::TObject)
public:
  virtual void Create();

  TseCSSAttributes* Attributes() const { return fAttributtes; }
  int GetAttributesCount() const { return fAttributtes->Count(); }
  // The declaration at Index; null out of range.
  TseCSSAttribute* GetCSSAttribute(int Index) const { return fAttributtes->GetName(Index); }

  std::string Name;
  std::string RawText;

protected:
  void Destroy() override;

private:
  friend class TseCSSParser;
  TseCSSAttributes* fAttributtes = nullptr; // owned, and so are the declarations in it
};

// The rules of a sheet in order, each line the rule's selector; the attached objects belong to
// the reader that made them.
class TseCSSElements : public plat::TStringList {
  PLAT_CLASS(TseCSSElements, plat::TStringList)
public:
  // The first rule whose selector names Name, ignoring ASCII case: a grouped selector ("a, b")
  // names each of its items; null when none does.
  TseCSSElement* GetElement(const std::string& AName) const;
};

class TseCSSParser : public plat::TComponent {
  PLAT_CLASS(TseCSSParser, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override;

  bool AutoLoadFilename() const { return fAutoLoad; }
  void SetAutoLoadFilename(bool Value) { fAutoLoad = Value; }
  const std::string& Filename() const { return fFilename; }
  // A new name is kept; with AutoLoadFilename and a name that is not blank the sheet's bytes
  // become the text (EFOpenError when the file cannot be opened), otherwise the text is
  // emptied. The same name again does nothing.
  void SetFilename(const std::string& Value);
  plat::TStrings* CSSText() const { return fCSSText; }
  // Copies the lines of Value when given; nothing is parsed.
  void SetCSSText(plat::TStrings* Value);

  // Reads the text into rules; the rules of an earlier parse go.
  void Parse();

  int GetElementsCount() const { return fCSSElements ? fCSSElements->Count() : 0; }
  // The rule at Index; null out of range.
  TseCSSElement* GetElement(int Index) const;
  TseCSSElements* Elements() const { return fCSSElements; }
  // The rule texts cut by the last parse.
  plat::TStrings* CSSLines() const { return fCSSLines; }

  // The value of Attribute in the first rule whose selector names Element (as
  // TseCSSElements::GetElement finds it); "" when none.
  std::string GetValue(const std::string& Element, const std::string& Attribute) const;
  // The value of Attribute in the last rule whose selector is Element itself, ignoring ASCII
  // case; "" when there is no such rule or that rule lacks the attribute.
  std::string GetExactValue(const std::string& Element, const std::string& Attribute) const;

  // Cuts Text into rule texts (comments removed, each rule through its closing brace, trimmed
  // and without line breaks) into Lines; answers their number.
  static int GetCSSLines(std::string Text, plat::TStrings* Lines);

protected:
  void Destroy() override;
  // Dest takes the rules (selectors and the rule objects, which stay this reader's).
  void AssignTo(plat::TPersistent* Dest) override;

private:
  void clearElements();

  plat::TStringList* fCSSText = nullptr; // owned
  bool fAutoLoad = false;
  std::string fFilename;
  plat::TStringList* fCSSLines = nullptr; // owned
  TseCSSElements* fCSSElements = nullptr; // owned, and so are the rules in it
};

} // namespace zol
