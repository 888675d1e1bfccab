#pragma once
// What components, controls, forms and frames offer one another, and how a component sees the
// session, its form and its frame. Classes answer these by deriving from them; plat::Supports asks.
#include "bridge/zolGUIJSInterface.h"
#include "components/zolGUITypes.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Object.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ImgList.h"

#include <cstdint>
#include <functional>

namespace plat {
class TBasicAction;
class TBitmap;
class TCanvas;
class TComponent;
class TIcon;
class TStrings;
class TWinControl;
} // namespace plat

namespace zol {

class TZolMask;
class TZolFont;
class TZolContainer;
class TZolCustomLayoutConfig;
class TZolCustomLayoutAttribs;
class TZolLibraryList;
struct TZolEventRecord;

// ---- Component contracts ----

// The render phases that a form's container walks through, one phase for all its components
// before the next. NoAjax: with true, a component that has rendered already does nothing.
class IZolCoreNotify {
public:
  virtual void DoBeforeAjaxHandle() = 0;
  virtual void DoBeforeLoadCompleted() = 0;
  virtual void DoLoadCompleted(bool NoAjax) = 0;
  virtual void DoAfterLoadCompleted(bool NoAjax) = 0;
  virtual void DoFinalLoadCompleted(bool NoAjax) = 0;
  virtual void DoBeforeRender() = 0;
  virtual void DoRenderCompleted() = 0;
  // Whether the current session answers an Ajax request.
  virtual bool GetIsAjax() const = 0;

protected:
  ~IZolCoreNotify() = default;
};

// The browser-side property calls of a control: element properties (kind 2), element style
// properties (kind 3), field style properties (kind 4) and CSS properties of the elements a
// selector names (kind 1), all through "setElProp" on the main browser object or on Obj. The text
// forms take the value as argument text, written as a string literal when Quote is set.
class IZolControlWebProps {
public:
  virtual void SetDomProperty(const String& Name, const plat::TVarRec& Value, TExtObject* Obj = nullptr) = 0;
  virtual void SetDomProperty(const String& Name, const plat::TVarRec& Value, const String& Element,
                              TExtObject* Obj) = 0;
  virtual void SetDomProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) = 0;
  virtual void SetDomStyleProperty(const String& Name, const plat::TVarRec& Value, const String& Element,
                                   TExtObject* Obj) = 0;
  virtual void SetDomStyleProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) = 0;
  virtual void SetDomStyleProperty(const String& Name, const String& Value, TExtObject* Obj = nullptr) = 0;
  virtual void SetFieldStyleProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) = 0;
  virtual void SetDomStyleCSSProperty(const String& Name, const plat::TVarRec& Value, TExtObject* Obj,
                                      const String& Selector) = 0;

protected:
  ~IZolControlWebProps() = default;
};

// The common settings of a visual control.
class IZolControl {
public:
  virtual String GetCaption() = 0;
  virtual void SetCaption(const String& Value) = 0;
  virtual String GetText() = 0;
  virtual void SetText(const String& Value) = 0;
  virtual plat::TColor GetColor() = 0;
  virtual void SetColor(plat::TColor Value) = 0;
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool Value) = 0;
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool Value) = 0;

protected:
  ~IZolControl() = default;
};

// A control, form or frame as a child of a web container.
class IZolControlEx {
public:
  virtual void SetParent(plat::TWinControl* AParent) = 0;
  virtual bool GetIsMobile() const = 0;
  virtual void ShowMask(const String& Msg) = 0;
  virtual void HideMask() = 0;

protected:
  ~IZolControlEx() = default;
};

// The creation order of a control: the key that renders it before its unordered siblings.
class IZolControlOrdered {
public:
  virtual int32_t GetCreateOrder() = 0;
  virtual void SetCreateOrder(int32_t Value) = 0;

protected:
  ~IZolControlOrdered() = default;
};

// The browser layout of a container and the layout settings of its children.
class IZolLayout {
public:
  virtual String GetLayout() = 0;
  virtual bool GetIsMobile() const = 0;
  virtual TZolCustomLayoutAttribs* GetLayoutAttribs() = 0;
  virtual TZolCustomLayoutConfig* GetLayoutConfig() = 0;
  virtual void SetLayoutAttribs(TZolCustomLayoutAttribs* Value) = 0;
  virtual void SetLayoutConfig(TZolCustomLayoutConfig* Value) = 0;

protected:
  ~IZolLayout() = default;
};

// An object with a screen mask.
class IZolMask {
public:
  virtual TZolMask* GetScreenMask() = 0;
  virtual void SetScreenMask(TZolMask* Value) = 0;

protected:
  ~IZolMask() = default;
};

// A container that gives the controls inside it two ids of its own (a tab sheet does).
class IZolHasSpecialId {
public:
  virtual bool GetSpecialId(String& Id1, String& Id2) = 0;

protected:
  ~IZolHasSpecialId() = default;
};

// The desktop twin of a framework object; there is none in this program, so it answers null.
class IZolRTTIInterface {
public:
  virtual plat::TObject* VCLObject() = 0;

protected:
  ~IZolRTTIInterface() = default;
};

// ---- How components see the session, their form and their frame ----

// The calling thread's session as components use it.
class IZolWebSession {
public:
  // A number for a new control, unique within the session.
  virtual int32_t NewId() = 0;
  // Whether controls use their names as browser element ids.
  virtual bool NameAsId() = 0;
  virtual bool GetTerminated() = 0;
  // Places JS in the response right after the creation code of the browser object named
  // ObjectName; nothing when that object is not created in this response.
  virtual void AfterCreateJS(const String& ObjectName, const String& JS) = 0;
  // Whether the session's theme draws no borders of its own.
  virtual bool ThemeBorderless() = 0;
  // The browser event being handled.
  virtual TZolEventRecord& LastEventRec() = 0;
  // Whether synchronous operations are on: event handlers then read a copy of the parameters.
  virtual bool SyncMode() = 0;
  // Whether the browser is Internet Explorer.
  virtual bool IsIE() = 0;
  // The script and style files of this session's pages.
  virtual TZolLibraryList* JSLibraryList() = 0;
  // The application object's say on an action that has no handler of its own: whether it was
  // handled. False without an application object.
  virtual bool ExecuteAction(plat::TBasicAction* Action) = 0;
  virtual bool UpdateAction(plat::TBasicAction* Action) = 0;
  // Whether a framework component was inserted during the request's current render pass; the
  // form repeats its load pass while it is set.
  virtual bool GetComponentAdded() = 0;
  virtual void SetComponentAdded(bool Value) = 0;
  // Blocking calls are refused between these two (they nest).
  virtual void DisableBlocking() = 0;
  virtual void EnableBlocking() = 0;
  // The main module's synchronous option.
  virtual TZolSynchronousOptions SynchronousOptions() = 0;
  // Moves the queued creation of browser object A in front of that of B, when B's comes first.
  virtual void RelocateObject(TExtObject* A, TExtObject* B) = 0;
  // The current theme's menu-bar height and default single-line edit height.
  virtual int ThemeMenuBandHeight() = 0;
  virtual int ThemeDefaultEditHeight() = 0;

protected:
  ~IZolWebSession() = default;
};

// The current session, when it answers IZolWebSession; null otherwise.
IZolWebSession* ZolWebSession();

// A form: the server-side object that owns the controls of one browser window.
class IZolForm {
public:
  // The browser window of the form: a container answering IZolWebForm; null before it exists.
  virtual TZolContainer* GetWebForm() = 0;
  virtual TZolFont* GetFormFont() = 0;
  virtual bool IsMobileForm() = 0;
  // The form's say on an action offered by its application object: whether it handled it.
  virtual bool FormUpdateAction(plat::TBasicAction* Action) = 0;
  virtual bool FormExecuteAction(plat::TBasicAction* Action) = 0;
  // The worker nesting level the form was made on; the session frees a form waiting for clean-up
  // only once the session is back above that level.
  virtual int GetCurrentLevel() = 0;

  // ---- session ----
  // The render phases the application object drives around every request.
  virtual void DoBeforeHandle() = 0;
  virtual void DoHandle() = 0;
  virtual void DoAfterHandle() = 0;
  virtual void DoFinalHandle() = 0;
  virtual void ClearSealed() = 0;
  // The session's application object that owns the form.
  virtual plat::TComponent* GetZolApplication() = 0;
  // Shows the form in the browser (the first page shows the login or main form).
  virtual void ShowForm() = 0;
  // The modes of the form's browser window and its modal result: whether closing it ends the
  // session.
  virtual TZolFormModes GetFormModes() = 0;
  virtual int GetModalResult() = 0;
  // Stores the modal result and closes the form when it is showing and the result is not 0.
  virtual void SetModalResult(int Value) = 0;
  // ---- end session ----

protected:
  ~IZolForm() = default;
};

// ---- form class operations ----

// What the framework asks of a form class before it has an instance: reached from a class through
// its class information; a class without its own answers its nearest ancestor's.
struct TZolFormClassOps {
  // The browser-side form class the form is shown in.
  plat::TClass (*JSFormClass)() = nullptr;
  bool (*IsMobileForm)() = nullptr;
  bool (*IsLoginForm)() = nullptr;
  // A web instance of FormClass owned by AOwner (the application object).
  plat::TComponent* (*CreateWebInstance)(plat::TClass FormClass, plat::TComponent* AOwner) = nullptr;
  // The names of the properties that the form's web form publishes (looked up without regard
  // to case); null when it names none. The list lives as long as the process.
  const plat::TStrings* (*GetJSFormPropList)() = nullptr;
};

// The nearest operations along the class's ancestry; null when none has any.
const TZolFormClassOps* ZolFormClassOps(plat::TClass AClass);
// Gives a class its operations (once, at start-up, before any lookup by another thread).
void SetZolFormClassOps(plat::TClass AClass, const TZolFormClassOps* Ops);
// ---- end form class operations ----

// The browser window of a form, as the controls on it see it.
class IZolWebForm : public IZolBrowserWindow {
public:
  // After the form's first render no control may be created on it any more.
  virtual bool IsSealed() = 0;
  virtual bool IsDestroying() = 0;
  virtual void SetActiveControl(plat::TWinControl* AControl) = 0;
  virtual void SetFormLayoutChanged(bool Value) = 0;
  // The panel that holds the form's controls in the browser.
  virtual TExtObject* GetFormPanel() = 0;
  // Whether the form is shown without a window border.
  virtual bool IsBorderless() = 0;
  // The browser window of a desktop web form, where removed children are parked hidden; null for
  // other forms.
  virtual TExtContainer* GetWindowContainer() = 0;
};

// Dialog and prompt answers; Sender is the form proxy.
using TZolDialogCallBackProc = plat::TEvent<void(plat::TComponent* Sender, int Res)>;
using TZolDialogCallBackAnonProc = std::function<void(plat::TComponent* Sender, int Res)>;
using TZolPromptCallBackProc = plat::TEvent<void(plat::TComponent* Sender, int Res, const String& Text)>;
using TZolPromptCallBackAnonProc = std::function<void(plat::TComponent* Sender, int Res, const String& Text)>;
// The browser-size handler: Sender, width, height.
using TResizeEvent = plat::TEvent<void(plat::TObject* Sender, int Width, int Height)>;

// The dialog operations of a form. Frames offer them too and hand each one to their form, so that
// code inside a frame asks for a dialog without knowing the form.
class IZolDialogs {
public:
  virtual void ShowMessage(const String& Msg, const TZolDialogCallBackAnonProc& CallBack) = 0;
  virtual void ShowMessage(const String& Msg, const TZolDialogCallBackProc& CallBack) = 0;
  virtual void ShowMessage(const String& Msg) = 0;
  virtual void ShowMessageN(const String& Msg) = 0;
  virtual void ShowProgress(const String& Msg) = 0;
  virtual void UpdateProgress(double Value, const String& Msg) = 0;
  virtual void HideProgress() = 0;
  virtual void ShowToast(const String& Msg) = 0;
  virtual void MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                          const TZolDialogCallBackAnonProc& CallBack) = 0;
  virtual void MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                          const TZolDialogCallBackProc& CallBack) = 0;
  // Blocking: answers what the form answers.
  virtual int MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) = 0;
  virtual void MessageDlgN(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) = 0;
  virtual void Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                      plat::TMsgDlgButtons Buttons, const TZolPromptCallBackAnonProc& CallBack,
                      bool Multiline = false) = 0;
  virtual void Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                      plat::TMsgDlgButtons Buttons, const TZolPromptCallBackProc& CallBack,
                      bool Multiline = false) = 0;
  // Blocking: answers what the form answers.
  virtual int Prompt(const String& Msg, String& Value, plat::TMsgDlgType DlgType,
                     plat::TMsgDlgButtons Buttons, bool Multiline = false) = 0;

protected:
  ~IZolDialogs() = default;
};

// A frame: a form-like owner of controls placed inside another form.
// ---- actions, UI lists and image lists ----

class TZolComponent;

// A client of an action link that is not a control (a button item): what the link reads and sets.
class IZolActionable {
public:
  virtual String GetCaption() = 0;
  virtual void SetCaption(const String& Value) = 0;
  virtual int32_t GetImageIndex() = 0;
  virtual void SetImageIndex(int32_t Value) = 0;
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual void ClearAttachedMenu() = 0;

protected:
  ~IZolActionable() = default;
};

// An object whose "UI" setting takes one of a fixed list of names: List gets them, in order.
class IZolGetUIList {
public:
  virtual void GetUIList(plat::TStrings* List) = 0;

protected:
  ~IZolGetUIList() = default;
};

// A list of images that controls point to: sizes, count, drawing, and per image either a CSS
// icon class or the URL of a file the server serves. Indexes are 0-based.
class IZolImageList {
public:
  virtual int32_t GetWidth() = 0;
  virtual void SetWidth(int32_t Value) = 0;
  virtual int32_t GetHeight() = 0;
  virtual void SetHeight(int32_t Value) = 0;
  // Draws image Index on a background of BkColor into Bitmap; false when there is none.
  virtual bool GetBitmap(int32_t Index, plat::TBitmap* Bitmap, plat::TColor BkColor) = 0;
  virtual bool GetIcon(int32_t Index, plat::TIcon* Icon) = 0;
  virtual int32_t GetCount() = 0;
  virtual void Draw(plat::TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled) = 0;
  virtual plat::TDrawingStyle GetDrawingStyle() = 0;
  virtual void SetDrawingStyle(plat::TDrawingStyle Value) = 0;
  // The URL of image Index in the list's default file format.
  virtual String GetImageDefaultUrl(int32_t Index) = 0;
  // The CSS icon class that stands for image Index; empty when the image is a file.
  virtual String GetImageIconCls(int32_t Index) = 0;

protected:
  ~IZolImageList() = default;
};

// An object with an image list for its parts (a form for its title buttons).
class IZolComponentWithImages {
public:
  // A component answering IZolImageList; null without.
  virtual TZolComponent* GetImages() = 0;

protected:
  ~IZolComponentWithImages() = default;
};
// ---- end actions, UI lists and image lists ----

class IZolFrame {
public:
  // The panel that holds the frame's controls in the browser.
  virtual TZolContainer* GetFramePanel() = 0;
  virtual TZolFont* GetFrameFont() = 0;

protected:
  ~IZolFrame() = default;
};

} // namespace zol
