// The look of a control in the browser: style lists, element property calls, colour, border,
// cursor, hint, icon classes, right-to-left and text alignment.
#include "components/zolGUIClasses.h"

#include "bridge/Ext.h"
#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIFont.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

#include <algorithm>

namespace zol {

namespace {

// The marks of a style item: start of the name, start of the value, end of the value.
constexpr char kNameMark = '\1';
// An item with a value is stored as name mark, name, value mark, value, end mark and ';', so the
// value can be found and replaced later; raw CSS text is stored as given.
constexpr char kValueMark = '\2';
constexpr char kEndMark = '\3';

// Adds Name (with Value, or as raw CSS text without one) to Obj's entry of List.
void addStyleItem(plat::TStringList*& List, const String& Name, const String& Value, TExtObject* Obj) {
  if (Name.empty() || !Obj)
    return;
  if (!List)
    List = plat::NewObject<plat::TStringList>();
  // Raw CSS text ends with its own separator, so that a later item does not run into it.
  const String rawText = Name.back() == ';' ? Name : Name + ";";
  const String item = Value.empty() ? rawText : kNameMark + Name + kValueMark + Value + kEndMark + ";";
  const int index = List->IndexOfObject(Obj);
  if (index < 0) {
    List->AddObject(item, Obj);
    return;
  }
  String text = List->Strings(index);
  const String key = kNameMark + Name + kValueMark;
  const size_t at = Value.empty() ? String::npos : text.find(key);
  if (at == String::npos) {
    text += item;
  } else {
    const size_t valueStart = at + key.size();
    const size_t valueEnd = text.find(kEndMark, valueStart);
    text.replace(valueStart, valueEnd == String::npos ? String::npos : valueEnd - valueStart, Value);
  }
  List->Put(index, text);
}

bool isBrowserComponent(TExtObject* Obj) {
  return plat::ObjectAs<TExtComponent>(Obj) != nullptr;
}

} // namespace

// ---- style lists

void TZolControl::AddStyle(const String& Name, const String& Value, TExtObject* Obj) {
  addStyleItem(FStyle, Name, Value, Obj ? Obj : GetJSMainControl());
}

void TZolControl::AddFieldStyle(const String& Name, const String& Value, TExtObject* Obj) {
  addStyleItem(FFieldStyle, Name, Value, Obj ? Obj : GetJSMainControl());
}

// Turns an entry into CSS text: the name and end marks are dropped and the value mark becomes a
// colon, so the color item with red becomes color:red;. A missing list, object or entry gives the
// converted empty string. With Remove the entry is deleted, so each item is sent once.
String TZolControl::StyleToStr(plat::TStringList* List, TExtObject* Obj, bool Remove) {
  const int index = List && Obj ? List->IndexOfObject(Obj) : -1;
  if (index < 0)
    return StrToJS(String());
  String text = List->Strings(index);
  std::erase(text, kNameMark);
  std::erase(text, kEndMark);
  std::replace(text.begin(), text.end(), kValueMark, ':');
  if (Remove)
    List->Delete(index);
  return StrToJS(text);
}

// The chosen main control and the main control are each flushed once, even when they differ, and
// only when their text is longer than two characters. List objects from index 1 on are flushed
// only when flagged jsRenderStyle, and they get no length check.
void TZolControl::InternalApplyStyles(const String& StyleName, plat::TStringList* List) {
  auto applyTo = [&](TExtObject* Obj) {
    const String text = StyleToStr(List, Obj, true);
    if (text.size() > 2)
      JSCode(StyleName + ":" + text, Obj);
  };
  TExtComponent* chosen = FJSMainControl.Get();
  if (chosen)
    applyTo(chosen);
  if (TExtComponent* main = GetJSControl(); main && main != chosen)
    applyTo(main);
  for (int i = 1; i < FJSObjectList->Count(); ++i) {
    TExtObject* obj = FJSObjectList->GetObjectsFromIndex(i);
    if (obj && FJSObjectList->GetControlOptionsFromIndex(i).Contains(jsRenderStyle))
      JSCode(StyleName + ":" + StyleToStr(List, obj, true), obj);
  }
}

// Colour and font are handled before the lists because, while the browser object is still
// configurable, their setters add items to the style lists, which are then flushed below.
void TZolControl::ApplyStyles() {
  if (!FWebMode)
    return;
  if (FCursorChanged) {
    FCursorChanged = false;
    SetJSCursor(FCursor);
  }
  if (FColorChanged) {
    FColorChanged = false;
    SetJSColor(GetColor(), nullptr);
  }
  if (TZolFont* font = ZolFont(); font && font->GetIsChanged()) {
    font->SetIsChanged(false);
    ApplyFont();
  }
  InternalApplyStyles("style", FStyle);
  InternalApplyStyles("fieldStyle", FFieldStyle);
}

// ---- font

void TZolControl::ApplyFont() {
  InternalApplyFont(nullptr, frNone, nullptr, String(), String(), false);
}

// Every argument left empty falls back to the control's own setting, and a missing font or a font
// of size 0 sends nothing. Without an explicit target and with two or more listed objects, each
// browser component from index 1 that is not the target and is flagged jsRenderFont gets the font
// by recursion with the original arguments. The target itself then follows only when index 0 is
// flagged as well.
void TZolControl::InternalApplyFont(TExtObject* ATarget, TFontRenderMethod AMethod, TZolFont* AFont,
                                    const String& AInnerElement, const String& ACSSSelector, bool AForce) {
  if (!FWebMode)
    return;
  const TFontRenderMethod method = AMethod != frNone ? AMethod : FFontRenderMethod;
  TExtObject* target = ATarget ? ATarget : GetJSMainControl();
  const String selector = !ACSSSelector.empty() ? ACSSSelector : FCSSSelector;
  const String inner = !AInnerElement.empty() ? AInnerElement : FInnerElement;
  TZolFont* font = AFont ? AFont : ZolFont();
  if (!font || font->Size() == 0)
    return;
  if (!ATarget && FJSObjectList->Count() >= 2) {
    for (int i = 1; i < FJSObjectList->Count(); ++i) {
      TExtObject* obj = FJSObjectList->GetObjectsFromIndex(i);
      if (isBrowserComponent(obj) && obj != target &&
          FJSObjectList->GetControlOptionsFromIndex(i).Contains(jsRenderFont))
        InternalApplyFont(obj, AMethod, AFont, AInnerElement, ACSSSelector, AForce);
    }
    if (!FJSObjectList->GetControlOptionsFromIndex(0).Contains(jsRenderFont))
      return;
  }
  if (!target)
    return;
  // A full style is built when the font changed, only the colour when just the colour changed, and
  // nothing otherwise; AForce builds the full style with colour.
  const bool color = font->GetColorChanged() || AForce;
  String css, json;
  if (font->GetFontChanged() || AForce) {
    css = font->ToStyleString(color, false, false);
    json = font->ToStyleString(color, true, true);
  } else if (color) {
    css = font->ToColor(false, false);
    json = font->ToColor(true, true);
  }
  switch (method) {
  // frStyle checks the main control, not the target, for whether configuration is still open; an
  // empty css text is ignored by AddStyle.
  case frStyle:
    if (TExtComponent* main = GetJSMainControl(); main && main->IsConfigAvailable())
      AddStyle(css, String(), target);
    else if (!json.empty())
      JSCall("setElProp", {JSStatement(json), nullptr, 0}, target);
    break;
  case frFieldStyle:
    if (target->IsConfigAvailable())
      AddFieldStyle(css, String(), target);
    else if (!json.empty())
      JSCall("setFieldStyle", {JSStatement(json)}, target);
    break;
  case frInnerElement:
    if (!json.empty() && !inner.empty()) {
      if (!selector.empty())
        JSCall("setElProp", {JSStatement(json), nullptr, 5, selector, false, inner}, target);
      else
        JSCall("setElProp", {JSStatement(json), nullptr, 0, "", false, inner}, target);
    }
    break;
  case frCSSChild:
  case frCSSAllChildren:
    if (!json.empty() && !selector.empty())
      JSCall("setElProp", {JSStatement(json), nullptr, method == frCSSChild ? 1 : 5, selector}, target);
    break;
  default:
    break;
  }
}

// Changes made while loading are not flagged, because the render sends the font from its own
// change marks in ApplyStyles.
void TZolControl::H_OnFontChanged(plat::TObject*) {
  if (!GetIsLoading())
    FFontChanged = true;
}

// ---- element properties

namespace {

// Builds the arguments as one text. For name border, quoting on, value v and kind '3', it gives
// the quoted border, the JS form of v and 3, separated by commas.
String quotedArgs(const String& Name, bool Quote, const String& Value, char Kind) {
  return "\"" + Name + "\"," + (Quote ? StrToJS(Value) : Value) + "," + Kind;
}

} // namespace

// Without an object the main control is the target, and when that is missing nothing is sent; the
// overloads below follow the same rule.
void TZolControl::SetDomProperty(const String& Name, const plat::TVarRec& Value, TExtObject* Obj) {
  if (TExtObject* target = Obj ? Obj : GetJSMainControl())
    JSCall("setElProp", {Name, Value, 2}, target);
}

void TZolControl::SetDomProperty(const String& Name, const plat::TVarRec& Value, const String& Element,
                                 TExtObject* Obj) {
  if (TExtObject* target = Obj ? Obj : GetJSMainControl())
    JSCall("setElProp", {Name, Value, 2, nullptr, false, Element}, target);
}

void TZolControl::SetDomProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) {
  if (TExtObject* target = Obj ? Obj : GetJSMainControl())
    JSCall("setElProp", quotedArgs(Name, Quote, Value, '2'), target);
}

void TZolControl::SetDomStyleProperty(const String& Name, const plat::TVarRec& Value, const String& Element,
                                      TExtObject* Obj) {
  if (TExtObject* target = Obj ? Obj : GetJSMainControl())
    JSCall("setElProp", {Name, Value, 3, nullptr, false, Element}, target);
}

void TZolControl::SetDomStyleProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) {
  if (TExtObject* target = Obj ? Obj : GetJSMainControl())
    JSCall("setElProp", quotedArgs(Name, Quote, Value, '3'), target);
}

void TZolControl::SetDomStyleProperty(const String& Name, const String& Value, TExtObject* Obj) {
  // The string form always quotes the value.
  SetDomStyleProperty(Name, true, Obj, Value);
}

void TZolControl::SetFieldStyleProperty(const String& Name, bool Quote, TExtObject* Obj, const String& Value) {
  if (TExtObject* target = Obj ? Obj : GetJSMainControl())
    JSCall("setElProp", quotedArgs(Name, Quote, Value, '4'), target);
}

void TZolControl::SetDomStyleCSSProperty(const String& Name, const plat::TVarRec& Value, TExtObject* Obj,
                                         const String& Selector) {
  if (TExtObject* target = Obj ? Obj : GetJSMainControl())
    JSCall("setElProp", {Name, Value, 1, Selector}, target);
}

// ---- colour

void TZolControl::SetColor(plat::TColor Value) {
  // While a parent colour is being taken, only the inherited colour changes and FColor stays
  // behind, which is how LoadCompleted later detects an inherited colour. An unchanged value
  // returns early.
  if (FTakingParentColor || Value == FColor) {
    if (FTakingParentColor)
      inherited::SetColor(Value);
    return;
  }
  FColor = Value;
  inherited::SetColor(Value);
  if (!FWebMode)
    return;
  // Before the first render the change is only flagged for ApplyStyles.
  if (GetIsLoading())
    FColorChanged = true;
  else
    SetJSColor(GetColor(), nullptr);
}

plat::TColor TZolControl::CurrParentColor() {
  if (TZolContainer* container = GetZolParent())
    return container->GetColor();
  if (plat::TWinControl* parent = Parent())
    return parent->Color();
  // -1 means there is no parent, and SetJSColor ignores it.
  return -1;
}

// Button face is the browser's own background: it is never sent, but after the first render it
// takes back a colour that was sent to the object (the empty value).
void TZolControl::SetJSColor(plat::TColor C, TExtObject* AObj) {
  // Sends the colour to the given object or the main control, first fanning out to listed browser
  // components flagged jsRenderStyle. FColoredObjects keeps the browser names of objects that were
  // given a colour. Button face is then sent, as an empty value, only to those objects and only
  // after their configuration is closed.
  if (!FWebMode || C == -1)
    return;
  TExtObject* target = AObj ? AObj : GetJSMainControl();
  if (!AObj && FJSObjectList->Count() >= 2) {
    for (int i = 1; i < FJSObjectList->Count(); ++i) {
      TExtObject* obj = FJSObjectList->GetObjectsFromIndex(i);
      if (isBrowserComponent(obj) && obj != target &&
          FJSObjectList->GetControlOptionsFromIndex(i).Contains(jsRenderStyle))
        SetJSColor(C, obj);
    }
    // The target is skipped only when it is the object at index 0 and that entry is not flagged
    // jsRenderStyle.
    if (!FJSObjectList->GetControlOptionsFromIndex(0).Contains(jsRenderStyle) &&
        FJSObjectList->GetObjectsFromIndex(0) == target)
      return;
  }
  if (!target || FNoBodyColor || !GetJSMainControl())
    return;
  const bool configurable = target->IsConfigAvailable();
  const auto colored = std::find(FColoredObjects.begin(), FColoredObjects.end(), target->JSName());
  String value;
  if (C == plat::clBtnFace) {
    if (configurable || colored == FColoredObjects.end())
      return;
    FColoredObjects.erase(colored);
  } else {
    value = zolColor2Web(C);
    if (colored == FColoredObjects.end())
      FColoredObjects.push_back(target->JSName());
  }
  // Branch order decides where the colour goes: the inner element, then the field, then the body,
  // then the element itself. Configurable objects get it through style lists or config, others
  // through immediate calls.
  if (FApplyColorToElement) {
    JSCall("setElProp", {"background-color", value, 0, "", false, FInnerElement}, target);
  } else if (FApplyStyleToField) {
    if (configurable) {
      AddFieldStyle("background-color", value, target);
      AddFieldStyle("background-image", "none", target);
    } else {
      JSCall("setFieldStyle", {"background-color:" + value + ";background-image:none"}, target);
    }
  } else if (FApplyColorToBody) {
    if (configurable)
      JSConfig("bodyStyle", {"background-color:" + value}, target);
    else
      JSCall("setBodyProp", {"background-color", value}, target);
  } else if (configurable) {
    AddStyle("background-color", value, target);
  } else {
    JSCall("setElProp", {"background-color", value, 0}, target);
  }
}

// ---- border

// Until the first render the browser will get the border the control has then, so the border it
// shows follows the setting; afterwards every change is sent.
void TZolControl::SetBorderStyle(TZolBorderStyle Value) {
  // Values past zbsDefault are clamped to it.
  if (Value > zbsDefault)
    Value = zbsDefault;
  if (Value == FBorderStyle)
    return;
  FBorderStyle = Value;
  if (!FWebMode)
    return;
  // While loading, FRenderedBorder is kept equal so that SetJSBorder sends nothing later;
  // LoadCompleted writes the border from the current style instead.
  if (GetIsLoading())
    FRenderedBorder = Value;
  else
    SetJSBorder();
}

void TZolControl::SetJSBorder() {
  if (FBorderStyle == FRenderedBorder)
    return;
  FRenderedBorder = FBorderStyle;
  const String border = GetBorderStyleAttribs();
  // An empty border text is sent only for zbsDefault; other styles without text send nothing.
  if (border.empty() && FBorderStyle != zbsDefault)
    return;
  if (FApplyStyleToField)
    SetFieldStyleProperty("border", true, nullptr, border);
  else
    SetDomStyleProperty("border", border);
}

String TZolControl::GetBorderStyleAttribs() {
  // zbsSingle and zbsSolid share one border. zbsDefault and any other value give empty text, which
  // LoadCompleted reads as no border style.
  switch (FBorderStyle) {
  case zbsNone:
    return "none";
  case zbsSingle:
  case zbsSolid:
    return "thin solid gray";
  case zbsInset:
    return "thin inset white";
  case zbsOutset:
    return "thin outset white";
  case zbsFrameLowered:
    return "2px groove white";
  case zbsFrameRaised:
    return "2px ridge white";
  default:
    return String();
  }
}

// ---- cursor

void TZolControl::SetCursor(plat::TCursor Value) {
  if (Value == FCursor)
    return;
  // The cursor is only flagged here; NotifyAjax or ApplyStyles sends it.
  FCursor = Value;
  plat::TControl::SetCursor(Value);
  if (FWebMode)
    FCursorChanged = true;
}

void TZolControl::SetJSCursor(plat::TCursor Value) {
  // Cursors without a CSS name are not sent.
  if (const String css = Cursor2Web(Value); !css.empty())
    SetJSCursorDom(css);
}

void TZolControl::SetJSCursorDom(const String& Value) {
  TExtComponent* main = GetJSMainControl();
  if (!main)
    return;
  SetDomStyleProperty("cursor", Value, FCursorEl, main);
  // Panels also get the cursor on their header and header body.
  if (JSTypeHas(".Panel", main)) {
    SetDomStyleProperty("cursor", Value, "header", main);
    SetDomStyleProperty("cursor", Value, "header.body", main);
  }
}

String TZolControl::Cursor2Web(plat::TCursor Value) {
  // Several platform cursors map to one CSS cursor, and any unlisted cursor gives empty text.
  switch (Value) {
  case plat::crSizeAll:
  case plat::crDrag:
  case plat::crSizeNESW:
    return "move";
  case plat::crHandPoint:
    return "pointer";
  case plat::crHelp:
    return "help";
  case plat::crAppStart:
    return "progress";
  case plat::crSQLWait:
  case plat::crHourGlass:
    return "wait";
  case plat::crVSplit:
    return "row-resize";
  case plat::crHSplit:
    return "col-resize";
  case plat::crNoDrop:
    return "no-drop";
  case plat::crUpArrow:
    return "n-resize";
  case plat::crSizeWE:
    return "w-resize";
  case plat::crSizeNWSE:
    return "nwse-resize";
  case plat::crSizeNS:
    return "s-resize";
  case plat::crIBeam:
    return "text";
  case plat::crCross:
    return "crosshair";
  case plat::crArrow:
  case plat::crNone:
  case plat::crDefault:
    return "default";
  default:
    return String();
  }
}

// ---- hint

void TZolControl::SetHint(const String& Value) {
  inherited::SetHint(Value);
  // Once loading is over, the title is set to the hint, or to empty text when the hint is empty or
  // not shown.
  if (FWebMode && !GetIsLoading())
    SetDomProperty("title", (!Value.empty() && GetShowHint()) ? Value : String());
}

bool TZolControl::GetShowHint() {
  // With ParentShowHint, the parent's ShowHint property decides rather than its GetShowHint, so
  // only one level is followed.
  if (ParentShowHint() && Parent())
    return Parent()->ShowHint();
  return ShowHint();
}

void TZolControl::SetShowHint(bool Value) {
  plat::TControl::SetShowHint(Value);
}

// ---- icon classes

String TZolControl::GetIconCls() const {
  return plat::Trim(FIconCls);
}

void TZolControl::SetIconCls(const String& Value) {
  if (Value == FIconCls)
    return;
  FIconCls = Value;
  // After the first load only the control's own class is sent; classes set through SetExtIconCls
  // join it when ApplyIconCls runs.
  if (FWebMode && !GetIsLoading())
    if (TExtComponent* main = GetJSMainControl())
      JSCall("setIconCls", {GetXIconCls()}, main);
}

String TZolControl::GetXIconCls() const {
  return GetIconCls();
}

void TZolControl::SetExtIconCls(const String& Key, const String& Cls) {
  if (!FExtIconCls)
    FExtIconCls = plat::NewObject<plat::TStringList>();
  // Only an actual change marks the classes; AfterNotifyAjax then sends them through ApplyIconCls.
  if (FExtIconCls->Values(Key) == Cls)
    return;
  FExtIconCls->SetValues(Key, Cls);
  FIconClsChanged = true;
}

// Example: extra classes a and b and own class c give "a b c"; empty values are skipped.
String TZolControl::CalcIconCls() const {
  String result;
  for (int i = 0; FExtIconCls && i < FExtIconCls->Count(); ++i)
    if (const String cls = FExtIconCls->ValueFromIndex(i); !cls.empty())
      result += " " + cls;
  if (const String own = GetXIconCls(); !own.empty())
    result += " " + own;
  return plat::Trim(result);
}

void TZolControl::ApplyIconCls(bool Force) {
  // AfterLoadCompleted forces the send at the first render; later calls send only after a change,
  // and an empty combination is never sent.
  if (!Force && !FIconClsChanged)
    return;
  FIconClsChanged = false;
  const String cls = CalcIconCls();
  if (FWebMode && !cls.empty())
    if (TExtComponent* main = GetJSMainControl())
      JSProperty("iconCls", {cls}, "setIconCls", main);
}

// ---- right-to-left

bool TZolControl::GetRTL() {
  // FRTL wins. Otherwise the direction is inherited through FParentRTL from a TZolControl parent,
  // and a parent of any other kind gives false.
  if (FRTL)
    return true;
  if (!FParentRTL)
    return false;
  auto* parent = plat::ObjectAs<TZolControl>(Parent());
  return parent && parent->GetRTL();
}

void TZolControl::SetRTL(bool Value) {
  // Setting a value that differs from the current direction breaks the link to the parent, so the
  // control keeps its own direction afterwards.
  if (FParentRTL && Value != GetRTL())
    FParentRTL = false;
  FRTL = Value;
}

bool TZolControl::GetBodyRTL() {
  // Body direction follows GetRTL until it is set once, and never follows it again after that;
  // input direction below works the same way.
  return FBodyRTLChanged ? FBodyRTL : GetRTL();
}

void TZolControl::SetBodyRTL(bool Value) {
  FBodyRTL = Value;
  FBodyRTLChanged = true;
}

bool TZolControl::GetInputRTL() {
  return FInputRTLChanged ? FInputRTL : GetRTL();
}

void TZolControl::SetInputRTL(bool Value) {
  FInputRTL = Value;
  FInputRTLChanged = true;
}

// ---- text alignment

void TZolControl::SetAlignment(plat::TAlignment Value) {
  if (Value == FAlignment)
    return;
  FAlignment = Value;
  if (FWebMode)
    SetJSAlign(Value);
}

void TZolControl::SetJSAlign(plat::TAlignment Value) {
  const String align = GetAlignWebText(Value);
  // While loading, the alignment is queued in a style list. After loading, only field-styled
  // controls get an immediate call.
  if (FApplyStyleToField) {
    if (GetIsLoading())
      AddFieldStyle("text-align", align);
    else if (TExtComponent* main = GetJSMainControl())
      JSCall("setFieldStyle", {"text-align:" + align}, main);
  } else if (GetIsLoading()) {
    AddStyle("text-align", align);
  }
}

} // namespace zol
