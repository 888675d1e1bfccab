#pragma once
// The memo as an HTML editor: a toolbar that can be hidden, and appended text that goes into the
// editor's text area and scrolls its frame.
#include "controls/zolMemo.h"

namespace zol {

class TZolCustomHTMLMemo;

// The browser statements of an HTML memo that reach into the editor's parts.
class TZolHTMLMemoHelper : public plat::TObject {
  PLAT_CLASS(TZolHTMLMemoHelper, plat::TObject)
public:
  virtual void Create(TZolCustomHTMLMemo* AMemo) { FCustomMemo = AMemo; }
  void ShowWebToolbar(bool On);
  void AppendMemoHTMLText(const String& S);

private:
  TZolCustomHTMLMemo* FCustomMemo = nullptr; // not owned: the memo owns the helper
};

class TZolCustomHTMLMemo : public TZolCustomMemo {
  PLAT_CLASS(TZolCustomHTMLMemo, TZolCustomMemo)
public:
  void Create(plat::TComponent* AOwner) override;
  bool GridEmbeddable() override { return false; }

  bool GetShowToolbar() const { return FShowToolbar; }
  void SetShowToolbar(bool Value);

protected:
  void Destroy() override;
  void ConfigJSClasses() override;
  void WebCreate() override;
  void WebDestroy() override;
  void LoadCompleted() override;
  void AppendWebText(const String& S) override;

private:
  bool FShowToolbar = true;
  TZolHTMLMemoHelper* FHelper = nullptr; // owned; made in web mode
};

// The desktop HTML memo.
class TZolHTMLMemo : public TZolCustomHTMLMemo {
  PLAT_CLASS(TZolHTMLMemo, TZolCustomHTMLMemo)
};

void initializezolHTMLMemo();
void finalizezolHTMLMemo();

} // namespace zol
