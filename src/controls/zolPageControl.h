#pragma once
// The page control: an outer browser panel holding a tab panel whose items are the tab sheets. The
// active page stays in step both ways: the server sends "setActiveTab", the browser reports
// "tabchange". Tabs can be hidden, closed from the browser, and their activation can wait for the
// server's answer.
#include "controls/zolPanel.h"

#include <vector>

namespace zol {

class TZolCustomTabSheet;
class TZolTabSheet;

// Sender and whether the close or the activation may go ahead.
using TZolTabSheetAllowEvent = plat::TEvent<void(plat::TObject* Sender, bool& Allow)>;

// The browser object of a tab sheet; it points back to its sheet.
class TJSPanel : public TExtContainer {
  PLAT_CLASS(TJSPanel, TExtContainer)
public:
  TZolCustomTabSheet* Sheet() const { return FOwner; }
  void SetSheet(TZolCustomTabSheet* Value) { FOwner = Value; }

private:
  TZolCustomTabSheet* FOwner = nullptr; // not owned: the sheet owns this object
};

class TZolCustomPageControl : public TZolContainer {
  PLAT_CLASS(TZolCustomPageControl, TZolContainer)
public:
  void Create(plat::TComponent* AOwner) override;
  virtual String VCLControlClassName() const { return "TVCLPageControl"; }

  // Called by the sheets when they join or leave.
  void InsertPage(TZolCustomTabSheet* Page);
  void RemovePage(TZolCustomTabSheet* Page);
  TZolCustomTabSheet* GetPage(int Index) const;
  int GetPageCount() const { return int(FPages.size()); }
  int IndexOfPage(const TZolCustomTabSheet* Page) const;
  TZolCustomTabSheet* GetActivePage() const;
  // Nothing for a page of another page control.
  void SetActivePage(TZolCustomTabSheet* Page);
  int GetActivePageIndex() const;
  // Nothing for an index past the last page.
  void SetActivePageIndex(int Index);
  int GetTabIndex() const { return FTabIndex; }
  // The server's own change: sent to the browser after the first render, then OnChangeValue.
  void SetTabIndex(int Value);
  // Moves the selection away from the page at Index: to the next page, or the previous for the last.
  void AdjustInvisibleIndex(int Index);
  bool HasVisibleTabs() const;
  bool GetTabBarVisible() const { return FTabBarVisible; }
  void SetTabBarVisible(bool Value);
  void SetJSTabBarVisible(bool Value);
  int GetNextId() { return ++FNextId; }
  bool GetPlain() const { return FPlain; }
  void SetPlain(bool Value) { FPlain = Value; }
  bool GetDeferredRender() const { return FDeferredRender; }
  void SetDeferredRender(bool Value) { FDeferredRender = Value; }
  TZolCustomImageList* GetImages() const { return FImages.Get(); }
  void SetImages(TZolCustomImageList* Value);
  const plat::TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const plat::TNotifyEvent& Value) { FOnChange = Value; }
  const plat::TNotifyEvent& GetOnChangeValue() const { return FOnChangeValue; }
  void SetOnChangeValue(const plat::TNotifyEvent& Value) { FOnChangeValue = Value; }
  TExtContainer* TabPanel() const { return FJSTabPanel.Get(); }
  void H_OnTabChange(TExtObject* This, const String& EventName, TZolStrings* Params);

  // The children go into the tab panel.
  TExtContainer* GetContainer() override;

protected:
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  // A tab index read from a resource waits for the sheets read after it.
  void Loaded() override;
  void ConfigJSClasses() override;
  void WebCreate() override;
  void BeforeLoadCompleted() override;
  void RenderCompleted() override;
  void NotifyAjax() override;
  void SetChildOrder(plat::TComponent* Child, int Order) override;
  // The sheets go in page order.
  void GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) override;
  virtual void ChangeJSTab();
  virtual void ConfigRenderCompleted();
  virtual void ConfigCreate();

  plat::TNotifyEvent FOnChange;
  bool FDeferredRender = false;
  TExtRef<TExtContainer> FJSPageControl;
  TExtRef<TExtContainer> FJSTabPanel;
  std::vector<TZolCustomTabSheet*> FPages; // not owned: each sheet leaves the list as it goes
  int FNextId = 0;
  int FTabIndex = -1;
  bool FPageAdded = false;
  TZolCustomTabSheet* FLastActivePage = nullptr; // not owned; one of FPages or null
  TZolImageListLink<TZolCustomImageList> FImages;
  bool FTabBarVisible = true;
  bool FPlain = false;
  plat::TNotifyEvent FOnChangeValue;
  int FReadTabIndex = -1;

private:
  // The page index of Page moves to Index.
  friend class TZolCustomTabSheet;
  void movePage(TZolCustomTabSheet* Page, int Index);
};

class TZolPageControl : public TZolCustomPageControl {
  PLAT_CLASS(TZolPageControl, TZolCustomPageControl)
public:
  virtual plat::TClass GetTabSheetClass();
  TZolTabSheet* GetActivePageSheet() const;
  void SetActivePageSheet(TZolTabSheet* Value);
};

class TZolCustomTabSheet : public TZolCustomPanel, public IZolHasSpecialId {
  PLAT_CLASS(TZolCustomTabSheet, TZolCustomPanel)
public:
  void Create(plat::TComponent* AOwner) override;
  String VCLControlClassName() const override { return "TVCLTabSheet"; }

  TZolCustomPageControl* GetPageControl() const { return FPageControl; }
  void SetPageControl(TZolCustomPageControl* APageControl);
  // The index in the page control's list; -1 without one.
  int GetPageIndex() const;
  void SetPageIndex(int Value);
  bool GetTabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  bool GetClosable() const { return FClosable; }
  void SetClosable(bool Value);
  // An index into the page control's images.
  int32_t GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t Value);
  bool GetShowMaskBeforeActivate() const { return FShowMaskBeforeActivate; }
  void SetShowMaskBeforeActivate(bool Value) { FShowMaskBeforeActivate = Value; }
  const TZolTabSheetAllowEvent& GetOnClose() const { return FOnClose; }
  void SetOnClose(const TZolTabSheetAllowEvent& Value) { FOnClose = Value; }
  const TZolTabSheetAllowEvent& GetOnBeforeActivate() const { return FOnBeforeActivate; }
  void SetOnBeforeActivate(const TZolTabSheetAllowEvent& Value);
  const TZolTabSheetAllowEvent& GetOnBeforeFirstActivate() const { return FOnBeforeFirstActivate; }
  void SetOnBeforeFirstActivate(const TZolTabSheetAllowEvent& Value);
  int TabNo() const { return FTabNo; }

  // Asks OnClose; when allowed the sheet frees itself.
  void Close();
  void H_OnBeforeClose(TExtObject* This, const String& EventName, TZolStrings* Params);
  void H_OnBeforeActivate(TExtObject* This, const String& EventName, TZolStrings* Params);
  // Held is whether the browser held the activation for the server's answer.
  void DoOnBeforeActivate(bool Held);
  void DoSetTabVisible(bool Value);

  // IZolHasSpecialId: the tab panel's and the sheet's ids.
  bool GetSpecialId(String& Id1, String& Id2) override;

  void SetParent(plat::TWinControl* AParent) override;
  bool CanHandleEvent(const String& EventName) override;
  int GetAuxSortId() override { return GetPageIndex(); }
  bool GetVisible() override;
  int GetEffectiveWidth() const override;
  int GetEffectiveHeight() const override;

protected:
  void Destroy() override;
  void ReadState(plat::TReader* Reader) override;
  void WebCreate() override;
  void BeforeLoadCompleted() override;
  void LoadCompleted() override;
  void RenderCompleted() override;
  plat::TClass JSControlBaseClass() override;
  void InternalSetCaption(const String& Value) override;
  virtual void InitIcon();
  virtual void ALoadCompleted();
  virtual void BLoadCompleted();
  virtual void ConfigCreate();
  // The "beforeclose" listener and the browser's hold of the close.
  void addCloseListener();
  friend class TZolCustomPageControl;

  TZolCustomPageControl* FPageControl = nullptr; // not owned: the parent
  bool FTabVisible = true;
  bool FActivated = false;
  bool FFirstShow = false;
  bool FClosable = false;
  bool FHasActivateEvent = false;
  int FTabNo = -1;
  TZolTabSheetAllowEvent FOnClose;
  int32_t FImageIndex = -1;
  TZolTabSheetAllowEvent FOnBeforeActivate;
  TZolTabSheetAllowEvent FOnBeforeFirstActivate;
  bool FShowMaskBeforeActivate = false;
  bool FDoResize = false;
};

class TZolTabSheet : public TZolCustomTabSheet {
  PLAT_CLASS(TZolTabSheet, TZolCustomTabSheet)
};

void initializezolPageControl();
void finalizezolPageControl();

} // namespace zol
