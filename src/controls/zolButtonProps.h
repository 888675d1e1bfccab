/*
 * Templates that publish the button properties in a fixed order, each with its getter, its setter
 * and, where given, a default value or a Stored check. publishButton holds the list every button
 * shares, ending with OnClick and OnAjaxEvent, and publishDesktopButton appends the desktop
 * settings and the mouse enter and leave events. The defaults given here match the starting values
 * of the fields in zolButton.h for ModalResult, ImageIndex, IconAlign, Cancel, Default, Scale,
 * ScaleButton and IconPosition.
 */
#pragma once
// The published settings the button classes share; each class publishes its own list.
#include "controls/zolButton.h"
#include "controls/zolControlKit.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"

namespace zol {

template <class T> void publishButton(plat::TPublisher<T>& P) {
  P.Property("Action", [](T& B) { return B.Action(); }, [](T& B, plat::TBasicAction* V) { B.SetAction(V); });
  P.Property("Caption", &T::GetCaption, &T::SetCaption);
  P.Property("ModalResult", &T::GetModalResult, &T::SetModalResult).Default(0);
  // Images is not written when the list comes from the action.
  P.Property("Images", &T::GetImages, &T::SetImages).Stored(&T::ImagesStored);
  P.Property("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
  P.Property("IconAlign", &T::IconAlign, &T::SetIconAlign).Default(iaLeft);
  P.Property("Anchors", [](T& B) { return B.Anchors(); }, [](T& B, plat::TAnchors V) { B.SetAnchors(V); })
      .Stored([](T& B) { return B.IsAnchorsStored(); });
  P.Property("Align", [](T& B) { return B.Align(); }, [](T& B, plat::TAlign V) { B.SetAlign(V); })
      .Default(plat::alNone);
  P.Property("Font", [](T& B) { return B.GetFont(); }, [](T& B, plat::TFont* V) { B.SetFont(V); })
      .Stored([](T& B) { return !B.ParentFont(); });
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property("LayoutConfig", [](T& B) { return B.GetLayoutConfig(); },
             [](T& B, TZolCustomLayoutConfig* V) { B.SetLayoutConfig(V); });
  // Only the click is shared; the desktop list adds mouse enter and leave at its end, after
  // OnEndDrag.
  publishMouseEvents(P, {TZolMouseEventProp::Click});
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
}

template <class T> void publishDesktopButton(plat::TPublisher<T>& P) {
  publishButton(P);
  P.Property("Cancel", &T::GetCancel, &T::SetCancel).Default(false);
  P.Property("Default", &T::GetDefault, &T::SetDefault).Default(false);
  P.Property("Scale", &T::Scale, &T::SetScale).Default(bbsAuto);
  P.Property("ScaleButton", &T::ScaleButton, &T::SetScaleButton).Default(true);
  P.Property("IconPosition", &T::IconPosition, &T::SetIconPosition).Default(ipButtonDefault);
  P.Property("ParentFont", [](T& B) { return B.ParentFont(); }, [](T& B, bool V) { B.SetParentFont(V); })
      .Default(true);
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property("Draggable", [](T& B) { return B.GetDraggable(); },
             [](T& B, TZolDraggable* V) {
               // The setter copies into the button's own Draggable object, and a null value is
               // ignored, so the button keeps its object.
               if (V)
                 B.GetDraggable()->Assign(V);
             });
  P.Property("OnEndDrag", &T::GetOnEndDrag, &T::SetOnEndDrag);
  publishMouseEvents(P, {TZolMouseEventProp::MouseEnter, TZolMouseEventProp::MouseLeave});
}

// A mobile button publishes the shared list and nothing more.
template <class T> void publishMobileButton(plat::TPublisher<T>& P) {
  publishButton(P);
}

} // namespace zol
