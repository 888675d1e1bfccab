#pragma once
// The multi-line text area. Its Lines report every change to it: lines added in a request reach
// the browser as one append statement, any other change as the whole text.
#include "components/zolGUIClasses.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"

namespace zol {

class TZolCustomMemo;

// The lines of a memo, which learns of each change.
class TZolMemoStringList : public plat::TStringList {
  PLAT_CLASS(TZolMemoStringList, plat::TStringList)
public:
  TZolCustomMemo* OwnerMemo() const { return FOwnerMemo; }
  void SetOwnerMemo(TZolCustomMemo* Value) { FOwnerMemo = Value; }

  int Add(const String& S) override;
  void Put(int Index, const String& S) override;
  void Insert(int Index, const String& S) override;
  void Delete(int Index) override;
  void Clear() override;

private:
  // Whether the memo is to resend its whole text after a change.
  bool reportsChanges() const;
  // The memo takes the list's text before a change, unless it is updating itself.
  void storeText();

  TZolCustomMemo* FOwnerMemo = nullptr; // not owned: the memo owns the list
};

class TZolCustomMemo : public TZolFormControl {
  PLAT_CLASS(TZolCustomMemo, TZolFormControl)
public:
  void Create(plat::TComponent* AOwner) override;

  virtual String VCLControlClassName() const { return "TVCLMemo"; }
  virtual bool GridEmbeddable() { return true; }

  String GetText() override;
  void SetText(const String& Value) override;

  TZolMemoStringList* GetLines() const { return FLines; }
  void SetLines(plat::TStrings* Value);
  plat::TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(plat::TScrollStyle Value) { FScrollBars = Value; }
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  const plat::TNotifyEvent& GetOnChangeValue() const { return FOnChangeValue; }

protected:
  friend class TZolMemoStringList;

  void Destroy() override;
  void ConfigJSClasses() override;
  void WebCreate() override;
  void LoadCompleted() override;
  void AfterNotifyAjax() override;
  void DoSetRemoteValue(int Index, const String& Value) override;

  // Appends S (already in the browser's line ends) to the browser's text.
  virtual void AppendWebText(const String& S);
  virtual void SetWebWrap(bool On);
  // The whole text: configuration while loading, the confirmed value afterwards.
  void SetWebText(const String& Value);
  // The list takes Value as its lines, without reporting the change back.
  void linesTakeText(const String& Value);

  plat::TScrollStyle FScrollBars = plat::ssNone;
  TZolMemoStringList* FLines = nullptr; // owned
  String FAppendedStr;
  bool FWordWrap = true;
  bool FRefresh = false;
};

// The desktop memo.
class TZolMemo : public TZolCustomMemo {
  PLAT_CLASS(TZolMemo, TZolCustomMemo)
};

// The statement that appends Lines (each ending in a line break) to the text of the browser
// element held in the variable Dom. A text the user left without a final line break gets one
// first: the first appended line stands on a line of its own, as it does among the memo's Lines.
String MemoAppendStatement(const String& Dom, const String& Lines);

void initializezolMemo();
void finalizezolMemo();

} // namespace zol
