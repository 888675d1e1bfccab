// Containers: layout of the children, server-side alignment, scrolling and tab numbers; the plain
// container panels.
#include "bridge/ExtWendUtils.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"
#include "platform/vcl/Colors.h"

#include <algorithm>

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolContainer, TZolControl) {
  using T = TZolContainer;
  // Stored only when not inherited from the parent.
  P.Property("AlignmentControl", &T::GetAlignmentControl, &T::SetAlignmentControl)
      .Default(zolAlignmentServer)
      .Stored([](T& C) { return !C.GetParentAlignmentControl(); });
  // Always stored, except for a mobile control placed directly on a form.
  P.Property("ParentAlignmentControl", &T::GetParentAlignmentControl, &T::SetParentAlignmentControl)
      .NoDefault()
      .Stored([](T& C) {
        // A mobile control placed right on its form leaves it out.
        plat::TWinControl* parent = C.Parent();
        const bool onForm = plat::Supports<IZolForm>(parent) || plat::Supports<IZolWebForm>(parent);
        return !(C.GetIsMobile() && onForm);
      });
  P.Property("AutoScroll", &T::GetAutoScroll, &T::SetAutoScroll).Default(false);
  P.Property("Layout", &T::GetLayout, &T::SetLayout).Stored(&T::IsLayoutStored);
  P.Property("LayoutAttribs", &T::GetLayoutAttribs, &T::SetLayoutAttribs);
  // The cast picks the non-const getter overload.
  P.Property("LayoutConfig", static_cast<TZolCustomLayoutConfig* (T::*)()>(&T::GetLayoutConfig),
             &T::SetLayoutConfig);
}

// ---- layout

void TZolContainer::SetLayout(const String& Value) {
  // Normalized so comparisons against lowercase names elsewhere match. For example, " VBox "
  // becomes "vbox".
  FLayout = plat::LowerCase(plat::Trim(Value));
}

bool TZolContainer::IsLayoutStored() {
  return GetLayout() != GetDefaultLayout();
}

// The class follows the mobile flag at the moment GetLayoutAttribs first creates the attribs.
plat::TClass TZolContainer::GetZolLayoutAttribsClass() {
  return GetIsMobile() ? TZolmLayoutAttribs::StaticClass() : TZolLayoutAttribs::StaticClass();
}

TZolCustomLayoutAttribs* TZolContainer::GetLayoutAttribs() {
  if (!FLayoutAttribs)
    FLayoutAttribs.reset(
        plat::Construct(plat::NewInstanceOf<TZolCustomLayoutAttribs>(GetZolLayoutAttribsClass()),
                        static_cast<plat::TControl*>(this)));
  return FLayoutAttribs.get();
}

void TZolContainer::SetLayoutAttribs(TZolCustomLayoutAttribs* Value) {
  GetLayoutAttribs()->Assign(Value);
}

// Queued children are inserted before the inherited load step. Under server alignment, the browser
// only gets the default layout.
void TZolContainer::LoadCompleted() {
  InsertItems();
  inherited::LoadCompleted();
  SetWebScrollable(GetAutoScroll());
  DoAlignControls();
  FForceRenderTabs = false;
  TExtComponent* main = GetLayoutTarget();
  String layout = plat::Trim(GetLayout());
  if (!main || layout.empty())
    return;
  if (GetAlignmentControl() == zolAlignmentServer) {
    // The server places the children: the browser gets the layout that does not move them.
    JSConfig("layout", {GetDefaultLayout()}, main);
    return;
  }
  TZolCustomLayoutAttribs* attribs = GetLayoutAttribs();
  attribs->AnchorSizeApplyTo(this, main);
  String text = attribs->AttribsToStr();
  // A plain layout name with attribs is wrapped into an object literal, with the quoted name as
  // its type followed by the attribs. A table layout also gets full width. A layout that already
  // starts with '{' is sent as a raw statement, and the attribs are not merged into it.
  if (!text.empty() && layout[0] != '{') {
    if (layout == "table")
      text += ",tableAttrs:{style:{width:\"100%\"}}";
    layout = "{type:" + StrToJS(layout) + "," + text + "}";
  }
  if (layout[0] == '{')
    JSConfig("layout", {JSStatement(layout)}, main);
  else
    JSConfig("layout", {layout}, main);
}

void TZolContainer::GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) {
  // Only client alignment lets the layout choose the child order; server alignment sorts with an
  // empty layout.
  const String layout = GetAlignmentControl() == zolAlignmentClient ? GetLayout() : String();
  GetChildrenOrderHelper(this, Proc, Root, zolGetSortControl(layout, FSortControls));
}

// ---- alignment

plat::TRect TZolContainer::GetClientRect() const {
  return plat::Rect(0, 0, GetEffectiveWidth(), GetEffectiveHeight());
}

int TZolContainer::GetEffectiveWidth() const {
  return Width();
}

int TZolContainer::GetEffectiveHeight() const {
  int height = Height();
  // The theme's menu band height is taken off only when the container has a menu and a session
  // exists.
  if (FHasMenu)
    if (IZolWebSession* session = ZolWebSession())
      height -= session->ThemeMenuBandHeight();
  return height;
}

void TZolContainer::DoAlignControls() {
  // The target is the owning form for a web form's container.
  plat::TWinControl* target = GetContainerWinControl();
  if (!target || target->ControlCount() == 0)
    return;
  // Held off by whoever disabled it, or while a resource is read into it: the platform places
  // the children when it is enabled again or loaded.
  if (target->AlignDisabled() || target->ComponentState().Contains(plat::csLoading)) {
    // Alignment is deferred here; the platform places the children when alignment is enabled again
    // or loading ends.
    target->AlignControl(nullptr);
    return;
  }
  target->WinControlAlignControlsWithin(GetClientRect());
}

void TZolContainer::ZolSetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  inherited::ZolSetBounds(ALeft, ATop, AWidth, AHeight);
  // A container realigns its children immediately instead of waiting for CheckAlignTasks. The
  // parent was still marked by the inherited step.
  if (FAlignDirty) {
    FAlignDirty = false;
    DoAlignControls();
  }
}

// ---- scrolling

void TZolContainer::SetAutoScroll(bool Value) {
  // During loading only the field changes; LoadCompleted applies it.
  if (Value == FAutoScroll)
    return;
  FAutoScroll = Value;
  if (!GetIsLoading())
    SetWebScrollable(Value);
}

void TZolContainer::SetWebScrollable(bool Value) {
  TExtComponent* main = GetLayoutTarget();
  if (GetIsMobile() || !main)
    return;
  // While the configuration is open, only true is written. After that, setScrollable is called
  // with either value.
  if (ConfigAvailable(main)) {
    if (Value)
      JSConfig("scrollable", {true}, main);
  } else {
    JSCall("setScrollable", {Value}, main);
  }
}

void TZolContainer::DefineProperties(plat::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  struct Entry {
    const char* Name;
    int TZolContainer::*Field;
  };
  // Member pointers let one loop stream all four scroll fields. Each field is written only when it
  // is non-zero.
  static constexpr Entry entries[] = {{"ScrollHeight", &TZolContainer::FScrollHeight},
                                      {"ScrollWidth", &TZolContainer::FScrollWidth},
                                      {"ScrollX", &TZolContainer::FScrollX},
                                      {"ScrollY", &TZolContainer::FScrollY}};
  for (const Entry& e : entries) {
    int TZolContainer::*field = e.Field;
    Filer->DefineProperty(
        e.Name, [this, field](plat::TReader* Reader) { this->*field = Reader->ReadInteger(); },
        [this, field](plat::TWriter* Writer) { Writer->WriteInteger(this->*field); }, this->*field != 0);
  }
}

// ---- tab numbers

int TZolContainer::RenderTabs(int FirstIndex, std::vector<TZolControl*>* List) {
  std::vector<TZolControl*> children;
  // Only Zol controls take part in tab numbering.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* child = plat::ObjectAs<TZolControl>(Controls(i)))
      children.push_back(child);
  return RenderChildTabs(std::move(children), FirstIndex, List);
}

int TZolContainer::RenderChildTabs(std::vector<TZolControl*> children, int FirstIndex,
                                   std::vector<TZolControl*>* List) {
  // The stable sort keeps control order among equal tab orders. Numbering is depth-first: A (order
  // 0) gets 1, container B (order 1) gets 2, and B's child gets 3, so the call returns 3.
  // Non-stops get 0, but their children are still numbered.
  std::stable_sort(children.begin(), children.end(),
                   [](TZolControl* a, TZolControl* b) { return a->GetTabOrder() < b->GetTabOrder(); });
  int index = FirstIndex;
  for (TZolControl* child : children) {
    if (child->TabSupported() && child->GetTabStop() && child->GetTabOrder() >= 0) {
      child->SetWebTabIndex(++index);
      if (List)
        List->push_back(child);
    } else {
      child->SetWebTabIndex(0);
    }
    if (auto* container = plat::ObjectAs<TZolContainer>(child))
      index = container->RenderTabs(index, List);
  }
  return index;
}

// ---- fonts and cursor

void TZolContainer::FontChanged() {
  inherited::FontChanged();
  // Children follow font changes only outside loading. VCLFontChanged checks the platform's
  // csLoading state instead.
  if (!GetIsLoading())
    SetChildrenFont(this);
}

void TZolContainer::VCLFontChanged() {
  inherited::VCLFontChanged();
  if (!ComponentState().Contains(plat::csLoading))
    SetChildrenFont(this);
}

void TZolContainer::SetJSCursorDom(const String& Value) {
  inherited::SetJSCursorDom(Value);
  // The cursor is also set on the body element of the main object.
  if (TExtComponent* main = GetJSMainControl())
    SetDomStyleProperty("cursor", Value, "body", main);
}

// ---- the plain panels

PLAT_IMPLEMENT_CLASS(TZolCustomContainerPanel, TZolContainer)

void TZolCustomContainerPanel::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  SetParentColor(false);
  // The default size is 256 by 128, keeping the current position.
  SetBounds(Left(), Top(), 256, 128);
  SetColor(plat::clBtnFace);
  // Assigned directly, so IsLayoutStored reports false until the layout changes.
  FLayout = GetDefaultLayout();
}

String TZolCustomContainerPanel::GetDefaultLayout() {
  return GetIsMobile() ? "vbox" : "absolute";
}

void TZolCustomContainerPanel::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.container.Container");
}

plat::TClass TZolContainer::JSControlBaseClass() {
  return TExtContainer::StaticClass();
}

PLAT_IMPLEMENT_CLASS(TZolCustomScrollablePanel, TZolCustomContainerPanel)

void TZolCustomScrollablePanel::ScrollTo(int X, int Y) {
  if (TExtComponent* main = GetJSControl())
    JSCall("scrollable.scrollTo", {X, Y}, main);
}

} // namespace zol
