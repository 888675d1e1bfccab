// Containers: the render-phase walks over a form's components, and the browser objects of the
// children.
#include "bridge/Ext.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/ObjectCast.h"

#include <algorithm>
#include <unordered_set>

namespace zol {

namespace {

// The hidden mark of a browser object is kept on the proxy; setting it must not write anything
// once the object's configuration is closed.
struct HiddenMark : TExtAbstractComponent {
  static void Set(TExtAbstractComponent* Obj, bool Value) { Obj->*(&HiddenMark::FHidden) = Value; }
};

bool hasWebFormIntf(plat::TComponent* C) {
  return plat::SupportsKept<IZolWebForm>(C) != nullptr;
}

} // namespace

void TZolContainer::Create(plat::TComponent* AOwner) {
  FParentAlignmentControl = true;
  inherited::Create(AOwner);
  FBeforeComponentsLoadCompleted = true;
  SetControlStyle(ControlStyle() + plat::TControlStyle{plat::csAcceptsControls});
  FControlOptions += TZolControlOptions{zoAddChildAfter};
}

void TZolContainer::Destroy() {
  inherited::Destroy();
  FItems.clear();
}

// ---- the render-phase walks

plat::TComponent* TZolContainer::walkRoot() {
  if (hasWebFormIntf(this))
    return Owner();
  if (plat::TControl* owner = FOwnerControl.Get())
    return owner;
  return this;
}

// Index-based over the root's list as it is after every step, so that components created by a
// handler are visited too. When a handler changed the list in front of the position (a
// component freed or moved), the walk starts over and skips what it visited already; the life
// tokens it holds keep those records apart from any later component at the same address.
// Components are only ever appended to a list, so until the first start-over everything behind
// the position is unvisited: the set of visited records is built only then.
void TZolContainer::walkComponents(const std::function<void(IZolCoreNotify*)>& Phase) {
  plat::TComponentRef<plat::TComponent> root(walkRoot());
  std::vector<std::shared_ptr<plat::TComponent*>> tokens;
  std::unordered_set<const void*> visited;
  bool restarted = false;
  int i = 0;
  if (plat::TComponent* r = root.Get())
    tokens.reserve(size_t(r->ComponentCount()));
  for (plat::TComponent* r = root.Get(); r && i < r->ComponentCount(); r = root.Get()) {
    plat::TComponent* c = r->Components(i);
    const std::shared_ptr<plat::TComponent*>& token = c->LifeToken();
    if (restarted && !visited.insert(token.get()).second) {
      ++i;
      continue;
    }
    tokens.push_back(token);
    ++i;
    if (c == this || plat::SupportsKept<IZolWebForm>(c))
      continue;
    IZolCoreNotify* notify = plat::SupportsKept<IZolCoreNotify>(c);
    if (!notify)
      continue;
    Phase(notify);
    r = root.Get();
    if (r && (i > r->ComponentCount() || r->Components(i - 1) != c)) {
      i = 0;
      if (!restarted) {
        restarted = true;
        for (const auto& t : tokens)
          visited.insert(t.get());
      }
    }
  }
}

void TZolContainer::noteComponentsAdded(int Count) {
  IZolWebSession* session = ZolWebSession();
  if (!session)
    return;
  plat::TComponent* root = walkRoot();
  session->SetComponentAdded(session->GetComponentAdded() || (root && root->ComponentCount() != Count));
}

void TZolContainer::SetComponentsBeforeLoaded() {
  plat::TComponent* root = walkRoot();
  const int count = root ? root->ComponentCount() : 0;
  walkComponents([](IZolCoreNotify* c) { c->DoBeforeLoadCompleted(); });
  walkComponents([](IZolCoreNotify* c) { c->DoBeforeRender(); });
  noteComponentsAdded(count);
}

void TZolContainer::SetComponentsLoaded(bool NoAjax) {
  plat::TComponent* root = walkRoot();
  const int count = root ? root->ComponentCount() : 0;
  if (FBeforeComponentsLoadCompleted) {
    FBeforeComponentsLoadCompleted = false;
    BeforeComponentsLoadCompleted();
  }
  walkComponents([NoAjax](IZolCoreNotify* c) { c->DoLoadCompleted(NoAjax); });
  noteComponentsAdded(count);
}

void TZolContainer::SetAfterComponentsLoaded(bool NoAjax) {
  walkComponents([NoAjax](IZolCoreNotify* c) { c->DoAfterLoadCompleted(NoAjax); });
}

void TZolContainer::SetFinalComponentsLoaded(bool NoAjax) {
  walkComponents([NoAjax](IZolCoreNotify* c) { c->DoFinalLoadCompleted(NoAjax); });
}

void TZolContainer::SetComponentsRendered() {
  walkComponents([](IZolCoreNotify* c) { c->DoRenderCompleted(); });
}

void TZolContainer::SetComponentsBeforeHandled() {
  walkComponents([](IZolCoreNotify* c) { c->DoBeforeAjaxHandle(); });
}

void TZolContainer::BeforeComponentsLoadCompleted() {
  if (FOnBeforeComponentsLoadCompleted)
    FOnBeforeComponentsLoadCompleted(this);
}

void TZolContainer::DoBeforeLoadCompleted() {
  inherited::DoBeforeLoadCompleted();
  SetComponentsBeforeLoaded();
}

void TZolContainer::DoLoadCompleted(bool NoAjax) {
  SetComponentsLoaded(NoAjax);
  inherited::DoLoadCompleted(NoAjax);
  FForceRenderTabs = false;
}

void TZolContainer::AfterLoadCompleted() {
  SetAfterComponentsLoaded(true);
  inherited::AfterLoadCompleted();
}

void TZolContainer::FinalLoadCompleted() {
  SetFinalComponentsLoaded(true);
  inherited::FinalLoadCompleted();
}

void TZolContainer::DoRenderCompleted() {
  SetComponentsRendered();
  inherited::DoRenderCompleted();
}

void TZolContainer::BeforeRender() {
  inherited::BeforeRender();
  InsertItems();
}

void TZolContainer::BeforeAjaxHandled() {
  inherited::BeforeAjaxHandled();
  SetComponentsBeforeHandled();
}

void TZolContainer::AfterAjaxHandled() {
  inherited::AfterAjaxHandled();
  SetAfterComponentsLoaded(false);
}

void TZolContainer::FinalAjaxHandled() {
  inherited::FinalAjaxHandled();
  SetFinalComponentsLoaded(false);
}

void TZolContainer::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != plat::opInsert || !FWebMode || !AComponent || !IsZolCmpInstance(AComponent) ||
      !plat::Supports<IZolCoreNotify>(AComponent))
    return;
  if (IZolWebSession* session = ZolWebSession())
    session->SetComponentAdded(true);
}

// ---- children and their browser objects

// The child's hooks and don't-insert mark are protected members of the control; a container
// reaches them on its children through member pointers named by its own class.
void TZolContainer::InternalInsertControl(plat::TControl* AControl) {
  auto* child = plat::ObjectAs<TZolControl>(AControl);
  if (!child)
    return;
  if (!child->GetIsLoading())
    child->AdjustSpecialId();
  if (child->*(&TZolContainer::FDontInsertJSControl))
    return;
  plat::TComponentRef<TZolControl> alive(child);
  (child->*(&TZolContainer::DoOnBeforeInsert))();
  if (!alive)
    return;
  TExtComponent* obj = child->GetJSControl();
  InsertJSControl(obj);
  if (obj && child->GetVisible() && obj->Hidden()) {
    HiddenMark::Set(obj, false);
    obj->Show();
  }
  if (!GetIsLoading()) {
    DoAlignControls();
    if (TZolContainer* webForm = GetOwnerWebForm())
      webForm->FForceRenderTabs = true;
  }
  if (alive)
    (child->*(&TZolContainer::DoOnInsert))();
}

void TZolContainer::InsertJSControl(TExtObject* AObject) {
  if (!AObject)
    return;
  if (GetIsLoading() &&
      (FControlOptions.Contains(zoAddChildToItems) || FControlOptions.Contains(zoAddChildAfter))) {
    FItems.emplace_back(AObject);
  } else if (TExtContainer* container = GetContainer()) {
    container->Add(AObject);
  }
  SetLayoutChanged();
}

// Objects with a control come first, by the control's aux sort id, creation id and the
// object's browser name; objects without one keep their queue order behind them.
void TZolContainer::InsertItems() {
  if (!GetIsLoading() || FItems.empty())
    return;
  TExtContainer* container = GetContainer();
  if (!container)
    return;
  struct Entry {
    TExtObject* Obj;
    TZolControl* Control;
  };
  std::vector<Entry> entries;
  for (const TExtRef<TExtObject>& ref : FItems)
    if (TExtObject* obj = ref.Get())
      entries.push_back({obj, plat::ObjectAs<TZolControl>(obj->AttachedComponent())});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& A, const Entry& B) {
    if (!A.Control || !B.Control)
      return A.Control && !B.Control;
    const int auxA = A.Control->GetAuxSortId(), auxB = B.Control->GetAuxSortId();
    if (auxA != auxB)
      return auxA < auxB;
    if (A.Control->CreateId() != B.Control->CreateId())
      return A.Control->CreateId() < B.Control->CreateId();
    return A.Obj->JSName() < B.Obj->JSName();
  });
  std::vector<plat::TVarRec> items;
  items.reserve(entries.size());
  const bool toItems = FControlOptions.Contains(zoAddChildToItems);
  IZolWebSession* session = toItems ? ZolWebSession() : nullptr;
  for (const Entry& e : entries) {
    items.emplace_back(e.Obj);
    if (session)
      session->RelocateObject(e.Obj, container);
  }
  FItems.clear();
  if (items.empty())
    return;
  if (FControlOptions.Contains(zoAddChildAfter))
    JSCall("add", {JSArray(plat::TVarArray(items))}, container);
  else
    JSConfigArray("items", plat::TVarArray(items), container);
}

void TZolContainer::RemoveItem(TExtObject* AObject) {
  std::erase_if(FItems, [AObject](const TExtRef<TExtObject>& ref) {
    TExtObject* obj = ref.Get();
    return !obj || obj == AObject;
  });
}

// A removed child stays alive in the browser: it leaves the container hidden and, on a desktop
// form, waits in the form's window until it gets a parent again. An object still queued for the
// container's first render only leaves the queue, so that it is not added there later.
void TZolContainer::InternalRemoveControl(plat::TControl* AControl, bool Moving) {
  auto* child = plat::ObjectAs<TZolControl>(AControl);
  if (!child)
    return;
  TExtContainer* container = GetContainer();
  if (!container || child->*(&TZolContainer::FDontInsertJSControl))
    return;
  if (!child->GetIsDestroying()) {
    TExtComponent* obj = child->GetJSControl();
    if (obj) {
      const bool queued = std::any_of(FItems.begin(), FItems.end(),
                                      [obj](const TExtRef<TExtObject>& ref) { return ref.Get() == obj; });
      if (queued)
        RemoveItem(obj);
      if (!Moving) {
        if (!queued)
          container->Remove(obj, false);
        if (!obj->Hidden()) {
          HiddenMark::Set(obj, true);
          obj->Hide();
        }
        auto* webForm = plat::Supports<IZolWebForm>(GetOwnerWebForm());
        if (TExtContainer* window = webForm ? webForm->GetWindowContainer() : nullptr)
          window->Add(obj);
      }
    }
    (child->*(&TZolContainer::DoOnRemove))();
  }
  if (!GetIsLoading())
    if (TZolContainer* webForm = GetOwnerWebForm())
      webForm->FForceRenderTabs = true;
}

// A frame is placed through its streaming parent, which its class may take further.
plat::TComponent* TZolContainer::placeChild(plat::TComponent* AControl, TZolContainer* NewParent) {
  auto* control = plat::ObjectAs<plat::TControl>(AControl);
  if (!control)
    return nullptr;
  if (plat::Supports<IZolFrame>(control))
    (control->*(&TZolContainer::SetParentComponent))(NewParent);
  else
    control->SetParent(NewParent);
  return AControl;
}

plat::TComponent* TZolContainer::InsertChild(plat::TComponent* AControl) {
  return placeChild(AControl, this);
}

plat::TComponent* TZolContainer::RemoveChild(plat::TComponent* AControl) {
  return placeChild(AControl, nullptr);
}

plat::TWinControl* TZolContainer::GetContainerWinControl() {
  if (hasWebFormIntf(this))
    if (auto* form = plat::ObjectAs<plat::TWinControl>(Owner()))
      return form;
  return this;
}

} // namespace zol
