#pragma once
// Settings objects and value types that many units share.
#include "bridge/ExtWend.h"
#include "bridge/shared_types.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat {
class TStrings;
class TStringList;
} // namespace plat

namespace zol {

class TZolFont;

PLAT_ENUM(TZolFaviconOption, foVisible, foLocalCache)
using TZolFaviconOptions = plat::TSet<TZolFaviconOption>;

PLAT_ENUM(TZolXFrameOptions, zxoDefault, zxoDeny, zxoSameOrigin)

// What a browser runs on, as its user agent tells.
PLAT_ENUM(TZolPlatform, zpDesktop, zpMobile, zpPhone, zpTablet, zpAndroid, zpiPhone, zpiPad, zpiPod, zpiOS)
using TZolPlatforms = plat::TSet<TZolPlatform>;

// What the browser told about itself: its kind and version, and the system it runs on.
PLAT_ENUM(TZolClientInfo, ciIE, ciIE6, ciIE7, ciIE8, ciIE9, ciIE10, ciIE11, ciFireFox, ciFireFox2, ciFireFox3,
          ciOpera, ciChrome, ciSafari, ciSafari2, ciSafari3, ciSafari4, ciWebKit, ciLinux, ciWindows, ciMac)
using TZolClientInfos = plat::TSet<TZolClientInfo>;
struct TZolClientInfoRec {
  std::string BrowserType;
  int32_t BrowserVersion = 0;
  std::string OSType;
};

// How a picture that is not a PNG image gets its transparent colour when stored as one.
PLAT_ENUM(TZolTransparentOption, toNone, toAuto, toFuchsia)
PLAT_ENUM(TZolButtonScale, bbsAuto, bbsSmall, bbsMedium, bbsLarge, bbs48x48, bbs64x64)
PLAT_ENUM(TZolIconFontFamily, zicoPictos, zicoFontAwesome, zicoCustom)
PLAT_ENUM(TZolSortControls, zolSortNone, zolSortVertical, zolSortHorizontal)

// Lines that many holders share while none of them has changed its own. Shared lines are
// never changed, so any thread may read them while another holder edits its own copy; Edit
// makes the holder's own copy on first use.
class TZolSharedLines {
public:
  using TShared = std::shared_ptr<const plat::TStringList>;
  // Shared lines made once from Text, or taken over from List; neither is changed after.
  static TShared Make(const char* Text);
  static TShared Adopt(plat::TStringList* List);

  TZolSharedLines() = default;
  explicit TZolSharedLines(TShared Shared) : FShared(std::move(Shared)) {}
  TZolSharedLines(const TZolSharedLines&) = delete;
  TZolSharedLines& operator=(const TZolSharedLines&) = delete;
  ~TZolSharedLines();

  // The holder's lines, its own or the shared ones; never copies.
  const plat::TStringList& Read() const;
  // The holder's own lines, copied from the shared ones first.
  plat::TStringList* Edit();
  // Source's lines: shared while Source has none of its own, else copied.
  void Assign(const TZolSharedLines& Source);
  // A copy of Value's lines as the holder's own.
  void Assign(plat::TStrings* Value);
  bool HasOwn() const { return FOwn != nullptr; }

private:
  TShared FShared;
  plat::TStringList* FOwn = nullptr; // owned
};

// The texts and page templates that the server sends in place of the application: when a
// session is invalid or ended, when an exception reaches the browser, and while it loads.
class TZolServerMessages : public plat::TPersistent {
  PLAT_CLASS(TZolServerMessages, plat::TPersistent)
public:
  virtual void Create();

  const std::string& UnavailableErrMsg() const { return FUnavailableErrMsg; }
  void SetUnavailableErrMsg(const std::string& Value) { FUnavailableErrMsg = Value; }
  const std::string& LoadingMessage() const { return FLoadingMessage; }
  void SetLoadingMessage(const std::string& Value) { FLoadingMessage = Value; }
  // The templates start as the defaults that every holder shares; these accessors give the
  // holder its own copy to change, and the setters copy the given lines into it.
  plat::TStrings* ExceptionTemplate();
  void SetExceptionTemplate(plat::TStrings* Value);
  plat::TStrings* InvalidSessionTemplate();
  void SetInvalidSessionTemplate(plat::TStrings* Value);
  plat::TStrings* TerminateTemplate();
  void SetTerminateTemplate(plat::TStrings* Value);
  // The templates for reading; these never copy.
  const TZolSharedLines& ExceptionLines() const { return FExceptionTemplate; }
  const TZolSharedLines& InvalidSessionLines() const { return FInvalidSessionTemplate; }
  const TZolSharedLines& TerminateLines() const { return FTerminateTemplate; }
  const std::string& InvalidSessionMessage() const { return FInvalidSessionMessage; }
  void SetInvalidSessionMessage(const std::string& Value) { FInvalidSessionMessage = Value; }
  const std::string& TerminateMessage() const { return FTerminateMessage; }
  void SetTerminateMessage(const std::string& Value) { FTerminateMessage = Value; }

  // Whether each setting differs from its default, and so is stored. A template counts as
  // default when it differs only by surrounding blanks and line breaks.
  bool IsExceptionTemplateStored() const;
  bool IsInvalidSessionTemplateStored() const;
  bool IsTerminateTemplateStored() const;
  bool IsInvalidSessionMessageStored() const;
  bool IsTerminateMessageStored() const;
  bool IsLoadingMessageStored() const;
  bool IsUnavailableErrMsgStored() const;
  bool IsDefault() const;

protected:
  void AssignTo(plat::TPersistent* Dest) override;

private:
  TZolSharedLines FExceptionTemplate;
  TZolSharedLines FInvalidSessionTemplate;
  TZolSharedLines FTerminateTemplate;
  std::string FInvalidSessionMessage;
  std::string FTerminateMessage;
  std::string FLoadingMessage;
  std::string FUnavailableErrMsg;
};

// ---- The settings that controls, forms and the modules publish ----

// A form's border; bsNoneSizeable is a borderless window that can still be resized. Distinct
// from the platform's own, which the platform's forms keep.
PLAT_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin,
          bsNoneSizeable)
PLAT_ENUM(TZolAlignmentControl, zolAlignmentServer, zolAlignmentClient)
PLAT_ENUM(TZolBackButtonAction, bbaDoNothing, bbaWarnUser)
PLAT_ENUM(TZolBorderStyle, zbsNone, zbsSingle, zbsSolid, zbsInset, zbsOutset, zbsFrameLowered, zbsFrameRaised,
          zbsDefault)
PLAT_ENUM(TZolBrowserOption, boDisableMouseRightClick, boDisableChromeRefresh)
using TZolBrowserOptions = plat::TSet<TZolBrowserOption>;
PLAT_ENUM(TZolCharEOLEventType, ceKeyPress, ceKeyDown)
PLAT_ENUM(TZolCollapseDirection, cdDefault, cdTop, cdLeft, cdRight, cdBottom)
PLAT_ENUM(TZolControlOption, zoInsertOwner, zoAlignClient, zoInsertVCLParent, zoControlDesignHidden,
          zoVCLBorderDotted, zoFollowVCLBounds, zoDesignMarkers, zoFitParent, zoSetCaption, zoHidden,
          zoNameAsText, zoAddChildToItems, zoAddChildAfter, zoParentNoPosition, zoBorderNeeded)
using TZolControlOptions = plat::TSet<TZolControlOption>;
PLAT_ENUM(TZolDocumentKeyOption, dkDisableBackSpace, dkDisableTab, dkDisableESC, dkDisableF5, dkDisableAll)
using TZolDocumentKeyOptions = plat::TSet<TZolDocumentKeyOption>;
PLAT_ENUM(TZolFormMode, fmMain, fmLogin, fmMaster)
using TZolFormModes = plat::TSet<TZolFormMode>;
PLAT_ENUM(TZolGridTabKeyBehavior, tkNextColumn, tkNextComponent)
PLAT_ENUM(TZolIconAlign, iaLeft, iaTop, iaRight, iaBottom, iaCenter)
PLAT_ENUM(TZolImageType, TZolImageUnknown, TZolImageBMP, TZolImageGIF, TZolImageJPEG, TZolImagePNG,
          TZolImageICO, TZolIconCls, TZolImageFile)
PLAT_ENUM(TZolLabelAlign, laLeft, laTop, laRight)
PLAT_ENUM(TZolLibraryFileOption, zpoFolderJS, zpoFolderFiles, zpoFolderZol, zpoFolderZolPackages,
          zpoFolderZolMobile, zpoPlatformDesktop, zpoPlatformMobile, zpoPlatformBoth, zpoAsync, zpoDefer,
          zopAddFirst)
using TZolLibraryFileOptions = plat::TSet<TZolLibraryFileOption>;
PLAT_ENUM(TZolModernToolkitMode, mtNormal, mtBig)
PLAT_ENUM(TZolSynchronousOptions, syncDefault, syncLessSafe)
PLAT_ENUM(TZolTextConversion, txtRegular, txtHTML)
PLAT_ENUM(TZolTitlePostion, tpTop, tpLeft, tpRight, tpBottom)
PLAT_ENUM(TZolBrowserWindowOption, bwScrollbars, bwResizable, bwStatus, bwMenubar, bwLocation)
using TZolBrowserWindowOptions = plat::TSet<TZolBrowserWindowOption>;
PLAT_ENUM(TZolDBGridColumnsState, csDefault, csCustomized)
PLAT_ENUM(TZolDBGridOption, dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColumnMove, dgColLines,
          dgRowLines, dgRowSelect, dgCheckSelect, dgCheckSelectCheckOnly, dgAlwaysShowSelection,
          dgConfirmDelete, dgMultiSelect, dgTitleClick, dgFilterClearButton, dgTabs, dgCancelOnExit,
          dgAutoRefreshRow, dgDontShowSelected, dgRowNumbers, dgPersistentSelection, dgDontReloadAfterEdit)
using TZolDBGridOptions = plat::TSet<TZolDBGridOption>;
PLAT_ENUM(TZolDateMode, dtmDateOnly, dtmDateTime)
PLAT_ENUM(TZolDateTimeKind, tZolDate, tZolTime, tZolDateTime)
PLAT_ENUM(TZolDefaultOutputFormat, toIco, toPng)
PLAT_ENUM(TZolImageFormat, tiBMP, tiPNG, tiJPG, tiGIF)
PLAT_ENUM(TZolLookupGridMode, lgmPostKeyValue, lgmPostListValue)
PLAT_ENUM(TZolPaintMode, pmFreeHand, pmFill, pmLine, pmRectangle, pmCircle)
PLAT_ENUM(TZolPickerType, dptAuto, dptFloated, dptEdge)
PLAT_ENUM(TZolScrollDirection, sdNone, sdHorizontal, sdVertical, sdBoth)

// Where a formatted number edit puts its currency sign, and whether a blank separates it from the
// number; the defaults follow the session's currency format.
PLAT_ENUM(TZolCurrencySignSpace, crsDefault, crsNone, crsAvailable)
PLAT_ENUM(TZolCurrencySignPos, cpsDefault, cpsLeft, cpsRight)

// The modifier keys of a key setting; the set's byte value (0 to 7) is what the browser reads.
PLAT_ENUM(TZolShiftStateItem, zssShift, zssAlt, zssCtrl)
using TZolShiftState = plat::TSet<TZolShiftStateItem>;

// The platform's message-dialog buttons and kinds under the names the framework's callers use.
inline constexpr plat::TMsgDlgBtn mbYes = plat::mbYes;
inline constexpr plat::TMsgDlgBtn mbNo = plat::mbNo;
inline constexpr plat::TMsgDlgBtn mbOK = plat::mbOK;
inline constexpr plat::TMsgDlgBtn mbCancel = plat::mbCancel;
inline constexpr plat::TMsgDlgBtn mbAbort = plat::mbAbort;
inline constexpr plat::TMsgDlgBtn mbRetry = plat::mbRetry;
inline constexpr plat::TMsgDlgBtn mbIgnore = plat::mbIgnore;
inline constexpr plat::TMsgDlgBtn mbAll = plat::mbAll;
inline constexpr plat::TMsgDlgBtn mbNoToAll = plat::mbNoToAll;
inline constexpr plat::TMsgDlgBtn mbYesToAll = plat::mbYesToAll;
inline constexpr plat::TMsgDlgBtn mbHelp = plat::mbHelp;
inline constexpr plat::TMsgDlgBtn mbClose = plat::mbClose;
inline constexpr plat::TMsgDlgButtons mbYesNo{plat::mbYes, plat::mbNo};
inline constexpr plat::TMsgDlgButtons mbYesNoCancel{plat::mbYes, plat::mbNo, plat::mbCancel};
inline constexpr plat::TMsgDlgButtons mbYesAllNoAllCancel{plat::mbYes, plat::mbYesToAll, plat::mbNo,
                                                          plat::mbNoToAll, plat::mbCancel};
inline constexpr plat::TMsgDlgButtons mbOKCancel{plat::mbOK, plat::mbCancel};
inline constexpr plat::TMsgDlgButtons mbAbortRetryIgnore{plat::mbAbort, plat::mbRetry, plat::mbIgnore};
inline constexpr plat::TMsgDlgButtons mbAbortIgnore{plat::mbAbort, plat::mbIgnore};
inline constexpr plat::TMsgDlgType mtWarning = plat::mtWarning;
inline constexpr plat::TMsgDlgType mtError = plat::mtError;
inline constexpr plat::TMsgDlgType mtInformation = plat::mtInformation;
inline constexpr plat::TMsgDlgType mtConfirmation = plat::mtConfirmation;
inline constexpr plat::TMsgDlgType mtCustom = plat::mtCustom;

class TExtObject;

// The browser event that the session is handling: filled when the event arrives, read by the
// handlers that want to know what they answer.
// Control and Obj do not keep what they name alive: a handler may free its control, and the
// record outlives the event.
struct TZolEventRecord {
  plat::TComponentRef<plat::TControl> Control;
  String EventName;
  TExtRef<TExtObject> Obj;
  bool Valid = false;
  bool Handled = false;
};

// A control's size changed in the browser: the size it had before.
using TZolResizeEvent = plat::TEvent<void(plat::TObject* Sender, int OldWidth, int OldHeight)>;
// The user dropped a dragged control: where it is now.
using TZolEndDragEvent = plat::TEvent<void(plat::TObject* Sender, int NewLeft, int NewTop)>;
// Any browser event of a component, by name, with the request's parameters.
using TZolAjaxEvent = plat::TEvent<void(plat::TObject* Sender, const String& EventName, TZolStrings* Params)>;

// The platform border a control has by default.
struct TZolDefaultBorder {
  plat::TFormBorderStyle BorderStyle = plat::bsNone;
  plat::TBevelCut BevelInner = plat::bvNone;
  plat::TBevelCut BevelOtter = plat::bvNone;
  plat::TBevelKind BevelKind = plat::bkNone;
};

// ---- Keys ----

// One key with its modifiers, and whether the browser still handles it itself.
class TZolKey : public plat::TPersistent {
  PLAT_CLASS(TZolKey, plat::TPersistent)
public:
  virtual void Create() {}

  // The key code; 0 for none.
  uint16_t Key() const { return FKey; }
  void SetKey(uint16_t Value) { FKey = Value; }
  TZolShiftState ShiftState() const { return FShiftState; }
  void SetShiftState(TZolShiftState Value) { FShiftState = Value; }
  bool HandleBrowser() const { return FHandleBrowser; }
  void SetHandleBrowser(bool Value) { FHandleBrowser = Value; }

  void Assign(plat::TPersistent* Source) override;

private:
  uint16_t FKey = 0;
  TZolShiftState FShiftState;
  bool FHandleBrowser = false;
};

// How the keyboard moves between a form's inputs, and the keys that submit and cancel it, as the
// browser-side library reads them from ToJson.
class TZolNavigateKeys : public plat::TPersistent {
  PLAT_CLASS(TZolNavigateKeys, plat::TPersistent)
public:
  virtual void Create();

  bool Cycle() const { return FCycle; }
  void SetCycle(bool Value) { FCycle = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool HandleTabs() const { return FHandleTabs; }
  void SetHandleTabs(bool Value) { FHandleTabs = Value; }
  bool SelectText() const { return FSelectText; }
  void SetSelectText(bool Value) { FSelectText = Value; }
  // Owned; the setters copy the given key into the held one.
  TZolKey* Prior() const { return FPrior; }
  void SetPrior(TZolKey* Value);
  TZolKey* Next() const { return FNext; }
  void SetNext(TZolKey* Value);
  TZolKey* KeySubmit() const { return FSubmit; }
  void SetKeySubmit(TZolKey* Value);
  TZolKey* KeyCancel() const { return FCancel; }
  void SetKeyCancel(TZolKey* Value);

  void Assign(plat::TPersistent* Source) override;
  // "{}" when disabled; no member is quoted.
  String ToJson() const;

protected:
  void Destroy() override;

private:
  TZolKey* FCancel = nullptr; // owned
  TZolKey* FSubmit = nullptr; // owned
  TZolKey* FPrior = nullptr;  // owned
  TZolKey* FNext = nullptr;   // owned
  bool FHandleTabs = true;
  bool FEnabled = true;
  bool FCycle = true;
  bool FSelectText = false;
};

// The same settings for a form, where they are off until switched on.
class TZolFormNavigateKeys : public TZolNavigateKeys {
  PLAT_CLASS(TZolFormNavigateKeys, TZolNavigateKeys)
public:
  void Create() override;
};

// One range of keys or characters that the browser reports to the server.
class TZolMonitoredKeyItem : public plat::TCollectionItem {
  PLAT_CLASS(TZolMonitoredKeyItem, plat::TCollectionItem)
public:
  uint16_t KeyStart() const { return FKeyStart; }
  void SetKeyStart(uint16_t Value);
  uint16_t KeyEnd() const { return FKeyEnd; }
  void SetKeyEnd(uint16_t Value);
  char16_t CharStart() const { return FCharStart; }
  void SetCharStart(char16_t Value);
  char16_t CharEnd() const { return FCharEnd; }
  void SetCharEnd(char16_t Value);
  bool HandleBrowser() const { return FHandleBrowser; }
  void SetHandleBrowser(bool Value) { FHandleBrowser = Value; }

  // Only the settings that differ from their defaults.
  String ToJson() const;

protected:
  void AssignTo(plat::TPersistent* Dest) override;

private:
  uint16_t FKeyStart = 0;
  uint16_t FKeyEnd = 0;
  char16_t FCharStart = 0;
  char16_t FCharEnd = 0;
  bool FHandleBrowser = true;
};

// The ranges of a TZolMonitoredKeys, which owns the collection.
class TZolMonitoredKeysCollection : public plat::TOwnedCollection {
  PLAT_CLASS(TZolMonitoredKeysCollection, plat::TOwnedCollection)
public:
  // EListError out of bounds.
  TZolMonitoredKeyItem* Items(int Index) const;
  void SetItems(int Index, TZolMonitoredKeyItem* Value);
};

// The keys that the browser reports to the server as they are pressed.
class TZolMonitoredKeys : public plat::TPersistent {
  PLAT_CLASS(TZolMonitoredKeys, plat::TPersistent)
public:
  // AOwner is what the settings' name path goes through; not owned.
  virtual void Create(plat::TPersistent* AOwner);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool KeyEnableAll() const { return FKeyEnableAll; }
  void SetKeyEnableAll(bool Value) { FKeyEnableAll = Value; }
  bool KeyHandleAll() const { return FKeyHandleAll; }
  void SetKeyHandleAll(bool Value) { FKeyHandleAll = Value; }
  // Owned; the setter copies the given collection's items.
  TZolMonitoredKeysCollection* Keys() const { return FKeys; }
  void SetKeys(TZolMonitoredKeysCollection* Value);

  String ToJson() const;

protected:
  void AssignTo(plat::TPersistent* Dest) override;
  plat::TPersistent* GetOwner() const override { return FOwner; }
  void Destroy() override;

private:
  bool FEnabled = false;
  bool FKeyEnableAll = false;
  bool FKeyHandleAll = true;
  TZolMonitoredKeysCollection* FKeys = nullptr; // owned
  plat::TPersistent* FOwner = nullptr;          // not owned
};

// ---- Pictures ----

// A background picture, or the address of one. The picture is held only until its URL is asked
// for: ImageUrl writes it to the image cache and frees it.
class TZolPicture : public plat::TPersistent {
  PLAT_CLASS(TZolPicture, plat::TPersistent)
public:
  virtual void Create() {}

  // Owned; made empty on first read.
  plat::TPicture* Picture();
  // Copies Value (a picture or a graphic) into the held picture.
  void SetPicture(plat::TPicture* Value);
  // An address to use instead of the picture.
  const String& Url() const { return FUrl; }
  void SetUrl(const String& Value) { FUrl = Value; }
  bool Fit() const { return FFit; }
  void SetFit(bool Value) { FFit = Value; }

  // A picture or graphic goes to the held picture; another TZolPicture gives its picture, its
  // address and its fit.
  void Assign(plat::TPersistent* Source) override;
  // Url when set; else the cached image's URL of the held graphic; else empty. The held picture
  // is freed in every case, also when writing the image raises.
  String ImageUrl();
  void ClearBuf();

protected:
  void Destroy() override;

private:
  void InitPicture();

  plat::TPicture* FPicture = nullptr; // owned
  String FUrl;
  bool FFit = false;
};

// A bitmap that is 32 bits per pixel from the start, so its pictures keep their alpha.
class TZolBitmap : public plat::TBitmap {
  PLAT_CLASS(TZolBitmap, plat::TBitmap)
public:
  void Create() override;
};

// ---- Interfaces on collection items ----

// A collection item that other code asks for interfaces. Nothing is counted: the collection owns
// its items.
class TZolInterfacedCollectionItem : public plat::TCollectionItem {
  PLAT_CLASS(TZolInterfacedCollectionItem, plat::TCollectionItem)
public:
  // The platform's answers to an interface query.
  static constexpr int32_t S_OK = 0;
  static constexpr int32_t E_NOINTERFACE = int32_t(0x80004002);

  // S_OK with Obj set when this item implements I; E_NOINTERFACE with Obj null otherwise.
  template <class I> int32_t QueryInterface(I*& Obj) {
    return plat::Supports(this, Obj) ? S_OK : E_NOINTERFACE;
  }
};

// ---- Cell attributes ----

class TZolCellAttribs;

// Inline style, padding and CSS classes of one grid cell. Values are kept trimmed; every change
// marks the owning attributes modified.
class TZolCellStyle : public plat::TObject {
  PLAT_CLASS(TZolCellStyle, plat::TObject)
public:
  virtual void Create(TZolCellAttribs* AOwner);

  const String& Padding() const { return FPadding; }
  void SetPadding(const String& Value);
  // CSS declarations.
  const String& Style() const { return FStyle; }
  void SetStyle(const String& Value);
  // CSS class names.
  const String& Cls() const { return FCls; }
  void SetCls(const String& Value);

private:
  friend class TZolCellAttribs;
  void setText(String& Field, const String& Value);

  TZolCellAttribs* FOwner = nullptr;
  String FPadding;
  String FStyle;
  String FCls;
};

// The attributes of one grid cell that a grid's draw-cell event may change, and their literal
// for the browser.
class TZolCellAttribs : public plat::TObject {
  PLAT_CLASS(TZolCellAttribs, plat::TObject)
public:
  // The platform's value for no colour.
  static constexpr plat::TColor kNoColor = plat::TColor(0x1FFFFFFF);

  // AUseJson: the font's style text is written as JSON members rather than CSS declarations.
  virtual void Create(bool AWebMode, bool AUseJson);

  // Nothing modified, the default colour, a cleared font and an empty style.
  void Clear();
  bool Modified() const;

  plat::TColor Color() const { return FColor; }
  void SetColor(plat::TColor Value);
  plat::TColor DefaultColor() const { return FDefColor; }
  void SetDefaultColor(plat::TColor Value) { FDefColor = Value; }
  TZolFont* Font() const { return FFont; }
  TZolCellStyle* Style() const { return FStyle; }
  bool WebMode() const { return FWebMode; }

  // Web mode: a JavaScript object literal with the members that differ from the defaults; empty
  // outside web mode.
  String GetAsString() const;
  String AsString() const { return GetAsString(); }

protected:
  void Destroy() override;

private:
  friend class TZolCellStyle;
  void fontChanged(plat::TObject* Sender);

  plat::TColor FDefColor = kNoColor;
  plat::TColor FColor = kNoColor;
  TZolFont* FFont = nullptr; // owned
  bool FModified = false;
  bool FWebMode = false;
  TZolCellStyle* FStyle = nullptr; // owned
  bool FUseJson = false;
};

} // namespace zol
