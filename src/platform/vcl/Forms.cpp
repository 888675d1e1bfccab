/*
 * Implements form and frame construction, their published properties, lifecycle events and
 * closing. Create builds the bare form through CreateNew, then, for a derived class, reads its
 * resources. OldCreateOrder decides whether OnCreate fires inside Create right after loading or
 * later in AfterConstruction, and likewise whether OnDestroy fires in BeforeDestruction or in
 * Destroy. Close asks CloseQuery, lets DoClose pick an action and applies it. Forms and frames
 * both extend GetChildren with their parentless owned components, so streaming writes those too.
 */
#include "platform/vcl/Forms.h"

#include "platform/rtl/System.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/GlobalNames.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Resources.h"
#include "platform/streaming/Writer.h"

namespace plat {

namespace {

// A root writes, after its controls, the components it owns that have no parent of their own.
void writeParentless(TWinControl* Self, const TGetChildProc& Proc, TComponent* Root) {
  // Only the root being streamed adds its parentless components. When this control is written as
  // part of another root, nothing extra is listed here.
  if (Root != Self)
    return;
  for (int i = 0; i < Self->ComponentCount(); ++i)
    if (!Self->Components(i)->HasParent())
      Proc(Self->Components(i));
}

} // namespace

PLAT_IMPLEMENT_PUBLISHED(TCustomForm, TScrollingWinControl) {
  P.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  P.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
  P.Property("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
  P.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  P.Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder);
  P.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDefaultPosOnly);
  P.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
  P.Property("OnClose", &TCustomForm::OnClose, &TCustomForm::OnClose);
  P.Property("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::OnCloseQuery);
  P.Property("OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate);
  P.Property("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy);
  P.Property("OnHide", &TCustomForm::OnHide, &TCustomForm::OnHide);
  P.Property("OnShow", &TCustomForm::OnShow, &TCustomForm::OnShow);
}

void TCustomForm::Create(TComponent* AOwner) {
  // The guard lives for the whole of Create, so the resource reading below runs inside it.
  TGlobalNameSpaceWriteGuard guard;
  CreateNew(AOwner, 0);
  // TForm, TCustomForm and designing instances have no resource of their own, so they stay as
  // CreateNew left them.
  if (ClassType() != TForm::StaticClass() && ClassType() != TCustomForm::StaticClass() &&
      !ComponentState().Contains(csDesigning)) {
    if (!InitInheritedComponent(this, TForm::StaticClass()))
      throw EResNotFound("Resource " + ClassName() + " not found");
    // With OldCreateOrder, which the resource just read can set, OnCreate fires here, inside the
    // constructor. Otherwise AfterConstruction fires it, so a flag that stays unchanged gives
    // exactly one OnCreate.
    if (FOldCreateOrder)
      DoCreate();
  }
}

void TCustomForm::CreateNew(TComponent* AOwner, int) {
  inherited::Create(AOwner);
  // A form is a top window: it starts hidden and is shown on request.
  FControlStyle += TControlStyle{csAcceptsControls};
  SetVisible(false);
  SetParentColor(false);
  SetParentFont(false);
  // A default size that the form resource, when read, can then override.
  SetBounds(0, 0, 320, 240);
}

void TCustomForm::AfterConstruction() {
  inherited::AfterConstruction();
  if (!FOldCreateOrder)
    DoCreate();
}

void TCustomForm::BeforeDestruction() {
  // Destroying runs before both the inherited step and OnDestroy.
  Destroying();
  inherited::BeforeDestruction();
  if (!FOldCreateOrder)
    DoDestroy();
}

void TCustomForm::Destroy() {
  // This mirrors BeforeDestruction: with OldCreateOrder, OnDestroy fires here instead, once the
  // form is already past BeforeDestruction.
  if (FOldCreateOrder)
    DoDestroy();
  inherited::Destroy();
}

void TCustomForm::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The last argument tells the filer to write TextHeight only when it is nonzero. Reading always
  // stores whatever integer the resource holds.
  Filer->DefineProperty(
      "TextHeight", [this](TReader* Reader) { FTextHeight = Reader->ReadInteger(); },
      [this](TWriter* Writer) { Writer->WriteInteger(FTextHeight); }, FTextHeight != 0);
}

void TCustomForm::fire(const TNotifyEvent& Event) {
  FireNotifyEvent(Event, this);
}

void TCustomForm::DoCreate() {
  fire(OnCreate);
}

void TCustomForm::DoDestroy() {
  fire(OnDestroy);
}

void TCustomForm::VisibleChanged() {
  inherited::VisibleChanged();
  // No OnShow or OnHide fires while Visible is set during loading or destruction.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
    return;
  fire(Visible() ? OnShow : OnHide);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery.Assigned())
    OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose.Assigned())
    OnClose(this, Action);
}

TCloseAction TCustomForm::Close() {
  // A refusal returns caNone before OnClose is ever called.
  if (!CloseQuery())
    return caNone;
  // caHide is the default; OnClose may change it through the reference.
  TCloseAction action = caHide;
  DoClose(action);
  switch (action) {
  case caHide:
    Hide();
    break;
  case caMinimize:
    // This sets the field directly rather than calling SetWindowState.
    FWindowState = wsMinimized;
    break;
  case caFree:
    // Once the form is freed, only the local action is used, so the return below touches no
    // member.
    Free();
    break;
  case caNone:
    break;
  }
  return action;
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetChildren(Proc, Root);
  writeParentless(this, Proc, Root);
}

PLAT_IMPLEMENT_CLASS(TForm, TCustomForm)

PLAT_IMPLEMENT_CLASS(TCustomFrame, TScrollingWinControl)

void TCustomFrame::Create(TComponent* AOwner) {
  TGlobalNameSpaceWriteGuard guard;
  inherited::Create(AOwner);
  FControlStyle += TControlStyle{csAcceptsControls};
  // Frames test csDesignInstance here, where forms test csDesigning.
  if (ClassType() != TFrame::StaticClass() && ClassType() != TCustomFrame::StaticClass() &&
      !ComponentState().Contains(csDesignInstance)) {
    if (!InitInheritedComponent(this, TFrame::StaticClass()))
      throw EResNotFound("Resource " + ClassName() + " not found");
  } else {
    // A bare frame keeps its position and takes the default 320 x 240 size.
    SetBounds(Left(), Top(), 320, 240);
  }
}

void TCustomFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetChildren(Proc, Root);
  writeParentless(this, Proc, Root);
}

PLAT_IMPLEMENT_CLASS(TFrame, TCustomFrame)

void RegisterFormsClasses() {
  RegisterClasses({TForm::StaticClass(), TFrame::StaticClass()});
}

} // namespace plat
