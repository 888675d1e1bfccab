/*
 * Walks the children of windowed controls for the framework: it visits a container's children
 * owned by a root in a fixed order, collects the desktop tab sequence of framework controls, and
 * frees a parent's controls or an owner's components from the last one back.
 * GetChildrenOrderHelper visits controls with a create order first, then the rest by position,
 * then a form or frame root's parentless components. ArrangeVCLTabs descends into frames and
 * similar windowed children, and appends each framework control's visual controls before its own
 * tab list.
 */
#include "components/zolGUIClasses.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <utility>

namespace zol {

namespace {

bool isForm(plat::TObject* AObject) {
  return plat::ObjectAs<plat::TCustomForm>(AObject) || plat::Supports<IZolForm>(AObject);
}

bool isFrame(plat::TObject* AObject) {
  return plat::ObjectAs<plat::TCustomFrame>(AObject) || plat::Supports<IZolFrame>(AObject);
}

// A framework control that takes part in the desktop tab order.
bool inTabOrder(TZolControl* AControl) {
  return AControl->GetVisible() && AControl->GetTabStop() && AControl->GetTabOrder() >= 0;
}

// The tab order of a candidate: a framework control's own, a windowed control's owning framework
// control's, else its own.
int tabOrderOf(plat::TWinControl* AControl) {
  if (auto* control = plat::ObjectAs<TZolControl>(AControl))
    return control->GetTabOrder();
  if (auto* owner = plat::ObjectAs<TZolControl>(AControl->Owner()))
    return owner->GetTabOrder();
  return AControl->TabOrder();
}

} // namespace

bool IsZolCmpInstance(plat::TComponent* AComponent) {
  return plat::ObjectAs<plat::TControl>(AComponent) || plat::ObjectAs<TZolGUIBaseComponent>(AComponent);
}

void GetChildrenOrderHelper(plat::TWinControl* Containter, const std::function<void(plat::TComponent*)>& Proc,
                            plat::TComponent* Root, TZolSortControls ASortControls) {
  if (!Containter)
    return;
  std::vector<std::pair<int32_t, plat::TControl*>> ordered;
  std::vector<std::pair<String, plat::TControl*>> others;
  for (int i = 0; i < Containter->ControlCount(); ++i) {
    plat::TControl* child = Containter->Controls(i);
    if (child->Owner() != Root)
      continue;
    auto* withOrder = plat::Supports<IZolControlOrdered>(child);
    // Only a create order above zero counts; zero or a negative order sends the child to the
    // position sort instead.
    if (withOrder && withOrder->GetCreateOrder() > 0) {
      ordered.emplace_back(withOrder->GetCreateOrder(), child);
    } else {
      const int coordinate = ASortControls == zolSortVertical ? child->Top() : child->Left();
      // The coordinate is padded to eight digits so that comparing the strings follows the
      // numbers, e.g. Top 7 gives "00000007" and sorts before 12, "00000012".
      others.emplace_back(plat::Format("%0.8d", {coordinate}), child);
    }
  }
  auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(ordered.begin(), ordered.end(), byKey);
  // With zolSortNone these children keep their index order in the container.
  if (ASortControls != zolSortNone)
    std::stable_sort(others.begin(), others.end(), byKey);
  for (const auto& [order, child] : ordered)
    Proc(child);
  for (const auto& [key, child] : others)
    Proc(child);
  // Components without a parent are visited last, and only when the container is itself the root
  // and is a form or frame; they are gathered first, so Proc runs over the list as it stood.
  if (Root == Containter && (isForm(Containter) || isFrame(Containter))) {
    std::vector<plat::TComponent*> parentless;
    for (int i = 0; i < Containter->ComponentCount(); ++i)
      if (!Containter->Components(i)->HasParent())
        parentless.push_back(Containter->Components(i));
    for (plat::TComponent* component : parentless)
      Proc(component);
  }
}

void ArrangeVCLTabs(plat::TWinControl* AParentControl, std::vector<plat::TWinControl*>& List) {
  if (!AParentControl)
    return;
  std::vector<plat::TWinControl*> candidates;
  for (int i = 0; i < AParentControl->ControlCount(); ++i) {
    auto* child = plat::ObjectAs<plat::TWinControl>(AParentControl->Controls(i));
    if (!child)
      continue;
    if (auto* control = plat::ObjectAs<TZolControl>(child)) {
      // A framework control is a candidate only when it is in tab order and has at least one
      // visual control to receive focus.
      if (inTabOrder(control) && control->GetVCLVisualControlCount() > 0)
        candidates.push_back(child);
    } else if (auto* owner = plat::ObjectAs<TZolControl>(child->Owner()); owner && inTabOrder(owner)) {
      candidates.push_back(child);
    } else if (isFrame(child)) {
      candidates.push_back(child);
    }
  }
  // The stable sort keeps index order among candidates that share a tab order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](plat::TWinControl* a, plat::TWinControl* b) { return tabOrderOf(a) < tabOrderOf(b); });
  for (plat::TWinControl* candidate : candidates) {
    auto* control = plat::ObjectAs<TZolControl>(candidate);
    // A candidate that is not a framework control is searched recursively for its own children
    // instead of being added.
    if (!control) {
      ArrangeVCLTabs(candidate, List);
      continue;
    }
    for (int i = 0; i < control->GetVCLVisualControlCount(); ++i)
      if (plat::TWinControl* visual = control->GetVCLVisualControl(i))
        List.push_back(visual);
    control->GetTabOrderList(List);
  }
}

// Freeing goes through whatever zolGetSelf answers for the instance; a null instance does nothing.
void DestroyInstance(plat::TComponent* AInstance) {
  if (AInstance)
    zolGetSelf(AInstance)->Free();
}

void zolRemoveControls(plat::TWinControl* AParent) {
  if (!AParent)
    return;
  // Frees from the last control and re-reads the count after each free; if the count did not drop,
  // the loop stops rather than freeing the same control forever.
  for (int count = AParent->ControlCount(); count > 0;) {
    DestroyInstance(AParent->Controls(count - 1));
    const int left = AParent->ControlCount();
    if (left >= count)
      break;
    count = left;
  }
}

void zolFreeOwnedFrom(plat::TComponent* AOwner, int AFirst) {
  if (!AOwner)
    return;
  // Components at indexes below AFirst stay, e.g. five components with AFirst 2 frees indexes 4, 3
  // and 2; a free that leaves the count unchanged ends the loop.
  for (int count = AOwner->ComponentCount(); count > AFirst;) {
    AOwner->Components(count - 1)->Free();
    const int left = AOwner->ComponentCount();
    if (left >= count)
      break;
    count = left;
  }
}

} // namespace zol
