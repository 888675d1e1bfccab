/*
 * Registers the published properties that any memo class T shares: border, scroll bars, lines,
 * colour, tab settings, word wrap, and the change, key, focus, Ajax and mouse events. The default
 * colour is a parameter, so each memo class declares its own; TZolMemo passes clWindow. Most
 * defaults match what TZolCustomMemo::Create and its field initializers set, so unchanged values
 * are not stored.
 */
#pragma once
// The published settings the memo classes share.
#include "controls/zolControlKit.h"
#include "controls/zolMemo.h"
#include "platform/rtti/Published.h"

namespace zol {

template <class T> void publishMemo(plat::TPublisher<T>& P, plat::TColor DefaultColor) {
  P.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(zbsDefault);
  P.Property("ScrollBars", &T::GetScrollBars, &T::SetScrollBars).Default(plat::ssNone);
  P.Property("Lines", &T::GetLines, &T::SetLines);
  // The default of false matches Create, which calls SetParentColor(false).
  P.Property("ParentColor", &T::GetParentColor, [](T& M, bool V) { M.SetParentColor(V); }).Default(false);
  P.Property(
       "Color", [](T& M) { return M.GetColor(); }, [](T& M, plat::TColor V) { M.SetColor(V); })
      .Type(plat::TColorTypeInfo())
      .Default(DefaultColor);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
  P.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(true);
  P.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  P.Property("OnChangeValue", &T::GetOnChangeValue, &T::SetOnChangeValue);
  P.Property("OnKeyDown", &T::GetOnKeyDown, &T::SetOnKeyDown);
  P.Property("OnKeyUp", &T::GetOnKeyUp, &T::SetOnKeyUp);
  P.Property("OnKeyPress", &T::GetOnKeyPress, &T::SetOnKeyPress);
  P.Property("OnExit", &T::GetOnExit, &T::SetOnExit);
  P.Property("OnEnter", &T::GetOnEnter, &T::SetOnEnter);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
  // Of the mouse events, only these four are published.
  publishMouseEvents(P, {TZolMouseEventProp::MouseEnter, TZolMouseEventProp::MouseLeave,
                         TZolMouseEventProp::Click, TZolMouseEventProp::DblClick});
}

} // namespace zol
