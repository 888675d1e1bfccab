#pragma once
// Forms and frames without windows or a modal loop: containers that are read from the form
// resource of each of their class levels, with the create and destroy events, close handling
// and the window settings that resources carry. A framework form derives from these and shows
// itself in a browser.
#include "platform/rtl/Event.h"
#include "platform/vcl/Controls.h"

namespace plat {

PLAT_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
PLAT_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
          poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
PLAT_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
PLAT_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
PLAT_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TScrollingWinControl {
  PLAT_CLASS(TCustomForm, TScrollingWinControl)
public:
  // CreateNew, then, for a class derived from TForm, the form resources of its class levels;
  // EResNotFound when none has one.
  void Create(TComponent* AOwner) override;
  // The form without its resource.
  virtual void CreateNew(TComponent* AOwner, int Dummy = 0);
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // OnCloseQuery, then OnClose with caHide: caHide hides the form, caMinimize minimizes it,
  // caFree frees it (there is no message loop to wait for: the caller must not use the form
  // afterwards), caNone leaves it. Answers the action taken; caNone when the query refused.
  TCloseAction Close();
  virtual bool CloseQuery();

  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value) { FWindowState = Value; }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value) { FFormStyle = Value; }
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
  // The text height the form was designed with, kept so that resources read and write it.
  int TextHeight() const { return FTextHeight; }
  void DefineProperties(TFiler* Filer) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

protected:
  void Destroy() override;
  // Fire the events; an exception goes to ApplicationHandleException when one is installed.
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoClose(TCloseAction& Action);
  void VisibleChanged() override;
  // The controls, then the owned components without a parent.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

private:
  void fire(const TNotifyEvent& Event);

  bool FOldCreateOrder = false;
  TModalResult FModalResult = mrNone;
  TPosition FPosition = poDefaultPosOnly;
  TWindowState FWindowState = wsNormal;
  TFormStyle FFormStyle = fsNormal;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormBorderStyle FBorderStyle = bsSizeable;
  int FTextHeight = 0;
};

class TForm : public TCustomForm {
  PLAT_CLASS(TForm, TCustomForm)
};

// A reusable group of controls with a resource of its own, placed inside forms.
class TCustomFrame : public TScrollingWinControl {
  PLAT_CLASS(TCustomFrame, TScrollingWinControl)
public:
  // For a class derived from TFrame the form resources of its class levels (EResNotFound when
  // none has one); a bare frame is 320 x 240.
  void Create(TComponent* AOwner) override;

protected:
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
};

class TFrame : public TCustomFrame {
  PLAT_CLASS(TFrame, TCustomFrame)
};

// Builds a form the way its bare constructor does: without its form resource.
template <class T> T* CreateNewForm(TComponent* AOwner) {
  return NewObjectBy<T>(&T::CreateNew, AOwner, 0);
}

void RegisterFormsClasses();

} // namespace plat
