#pragma once
// What the controls share beyond their base classes: the publishing of the mouse events and the
// link to the image list a control takes its icons from.
#include "platform/rtl/Component.h"
#include "platform/rtti/Published.h"

#include <initializer_list>

namespace zol {

// The mouse events of a control as its class publishes them.
enum class TZolMouseEventProp { Click, DblClick, MouseDown, MouseUp, MouseEnter, MouseLeave };

// Publishes the named mouse events in the order given: a property's place in the published list
// is the place a form resource writes it in, so every class keeps its own order.
template <class T>
void publishMouseEvents(plat::TPublisher<T>& P, std::initializer_list<TZolMouseEventProp> Events) {
  using E = TZolMouseEventProp;
  for (E event : Events) {
    switch (event) {
    case E::Click:
      P.Property("OnClick", &T::GetOnClick, &T::SetOnClick);
      break;
    case E::DblClick:
      P.Property("OnDblClick", &T::GetOnDblClick, &T::SetOnDblClick);
      break;
    case E::MouseDown:
      P.Property("OnMouseDown", &T::GetOnMouseDown, &T::SetOnMouseDown);
      break;
    case E::MouseUp:
      P.Property("OnMouseUp", &T::GetOnMouseUp, &T::SetOnMouseUp);
      break;
    case E::MouseEnter:
      P.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
      break;
    case E::MouseLeave:
      P.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
      break;
    }
  }
}

// Every mouse event the browser reports, in the order most controls publish them.
template <class T> void publishMouseEvents(plat::TPublisher<T>& P) {
  using E = TZolMouseEventProp;
  publishMouseEvents(P, {E::Click, E::DblClick, E::MouseDown, E::MouseUp, E::MouseEnter, E::MouseLeave});
}

// A control's link to the image list it takes its icons from. The list is not owned: the link asks
// the list to tell the control when it goes, the control's Notification hands that on here, and
// the link forgets the list, so that the control never keeps one that is gone.
template <class TList> class TZolImageListLink {
public:
  TList* Get() const { return FList; }

  // Links Value in place of the current list; Control is the one told when Value goes.
  void Set(plat::TComponent* Control, TList* Value) {
    if (Value == FList)
      return;
    if (FList)
      FList->RemoveFreeNotification(Control);
    FList = Value;
    if (FList)
      FList->FreeNotification(Control);
  }

  // From the control's Notification: forgets the list when Operation removes it.
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
    Notification(AComponent, Operation, FList);
  }
  // The same for a control that shows another list in place of its own (a button shows its
  // action's when the action has one): the removal of Shown forgets the linked list.
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation, const plat::TComponent* Shown) {
    if (Operation == plat::opRemove && AComponent && AComponent == Shown)
      FList = nullptr;
  }

private:
  TList* FList = nullptr; // not owned; forgotten when it goes
};

} // namespace zol
