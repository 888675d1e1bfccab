/*
 * Implements the persistent base and components, which own a tree of other components and may
 * watch components outside it. Moves into and out of an owner go through InsertComponent and
 * RemoveComponent. These keep the owner's list, the child's back pointer, the owner's published
 * field of the same name and the Notification broadcast in step. Free notifications are two-sided
 * lists, which Notification with opRemove clears. Destroy runs in a fixed order: end the life
 * token, mark the tree as destroying, drop fixups and watchers, free the owned components, then
 * leave the owner.
 */
#include "platform/rtl/Component.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"

#include <algorithm>
#include <cctype>

namespace plat {

PLAT_IMPLEMENT_CLASS(TPersistent, TObject)
PLAT_IMPLEMENT_PUBLISHED(TComponent, TPersistent) {
  P.Property("Name", &TComponent::FName, &TComponent::SetName).Stored(false);
  P.Property("Tag", &TComponent::FTag, &TComponent::FTag).Default(0);
}

namespace {

bool sameText(const String& a, const String& b) {
  // Compares byte by byte with case folded by std::tolower, so names that differ only in case
  // match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

// --- TPersistent ---

void TPersistent::Assign(TPersistent* Source) {
  // Assignment is delegated to the source's AssignTo, which throws unless a subclass overrides it;
  // a null source throws EConvertError.
  if (Source)
    Source->AssignTo(this);
  else
    throw EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest) {
  // Dest may be null, and is then named "nil" in the message.
  String destName = Dest ? Dest->ClassName() : String("nil");
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + destName);
}

String TPersistent::GetNamePath() const {
  return ClassName();
}

// --- TComponent ---

void TComponent::Create(TComponent* AOwner) {
  if (AOwner)
    AOwner->InsertComponent(this);
}

const std::shared_ptr<TComponent*>& TComponent::LifeToken() {
  return FLifeToken.Share(this);
}

void TComponent::endLife() {
  FLifeToken.End();
}

void TComponent::BeforeDestruction() {
  endLife();
  inherited::BeforeDestruction();
}

void TComponent::Destroy() {
  endLife();
  // This component and everything it owns are marked as destroying before any of them is freed.
  Destroying();
  if (FComponentState.Contains(csFixups))
    RemoveFixups(this);
  RemoveFreeNotifications();
  // Owned components are freed while this one is still listed in its own owner; only then does it
  // leave that owner.
  DestroyComponents();
  if (FOwner)
    FOwner->RemoveComponent(this);
  inherited::Destroy();
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= int(FComponents.size()))
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[size_t(Index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner)
    return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  // Returns -1 both without an owner and when the owner does not list this component.
  return it == list.end() ? -1 : int(it - list.begin());
}

TComponent* TComponent::FindComponent(const String& AName) const {
  // An empty name never matches, so unnamed components cannot be found by name.
  if (AName.empty())
    return nullptr;
  for (TComponent* c : FComponents)
    if (sameText(c->FName, AName))
      return c;
  return nullptr;
}

void TComponent::SetName(const String& NewName) {
  if (FName == NewName)
    return;
  // An empty name is allowed; it un-names the component.
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  // The owner's published field under the old name is cleared before the rename and the one under
  // the new name is set after, so no field points at a name the component no longer holds.
  SetReference(false);
  FName = NewName;
  SetReference(true);
}

void TComponent::SetReference(bool Enable) {
  if (!FOwner || FName.empty())
    return;
  if (const TPublishedField* field = FindPublishedField(FOwner->ClassType(), FName))
    field->Assign(FOwner, Enable ? this : nullptr);
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  // Only a clash with a different name, ignoring case, among this component's own children throws;
  // renaming "Button1" to "button1" passes.
  if (AComponent && !sameText(CurName, NewName) && AComponent->FOwner == this && FindComponent(NewName))
    throw EComponentError("A component named " + NewName + " already exists");
}

void TComponent::ValidateContainer(TComponent* AComponent) {
  // The check is turned around: the child is asked whether it may go into this container.
  AComponent->ValidateInsert(this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Validation comes before any change, so a refused insert leaves both sides untouched.
  AComponent->ValidateContainer(this);
  ValidateRename(AComponent, "", AComponent->FName);
  Insert(AComponent);
  AComponent->SetReference(true);
  // A child inserted into a designing owner becomes designing too.
  if (FComponentState.Contains(csDesigning))
    AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Notification runs before the unlink, so handlers still see the component in its owner.
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  // Insert and Remove only touch the list and the back pointer; the public routes add validation,
  // published fields and notifications.
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end())
    FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // Taken from the back, so each removal leaves the earlier indexes in place.
    TComponent* instance = FComponents.back();
    // A component others watch is taken out through the notifying road, so siblings that
    // refer to it hear of it; the rest are only unlinked.
    if (instance->FComponentState.Contains(csFreeNotification))
      RemoveComponent(instance);
    else
      Remove(instance);
    // Free runs after unlinking, so the child's own Destroy finds no owner to leave.
    instance->Free();
  }
}

void TComponent::Destroying() {
  // The flag check stops the walk at components already marked, so each subtree is marked only
  // once.
  if (!FComponentState.Contains(csDestroying)) {
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents)
      c->Destroying();
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // The watched component is dropped from both sides' lists here, which is what normally ends the
  // loop in RemoveFreeNotifications.
  if (Operation == opRemove && AComponent)
    RemoveFreeNotification(AComponent);
  // Handlers may free owned components, so the index is re-clamped after every call.
  int i = int(FComponents.size()) - 1;
  // Example: with 3 children, i starts at 2; if the call at index 2 frees two children, one
  // remains, i drops to 1 and is clamped to 0.
  while (i >= 0) {
    FComponents[size_t(i)]->Notification(AComponent, Operation);
    --i;
    if (i >= int(FComponents.size()))
      i = int(FComponents.size()) - 1;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent)
    return;
  // Components with the same owner are not listed, since the owner's Notification already reaches
  // them. Others are linked both ways, and the find stops the mutual call from recursing without
  // end.
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  // The flag is set even for siblings; DestroyComponents reads it to choose the notifying removal.
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  RemoveNotification(AComponent);
  // Both directions are unlinked, since the lists are kept in pairs.
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end())
    FFreeNotifies.erase(it);
}

void TComponent::RemoveFreeNotifications() {
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    size_t before = FFreeNotifies.size();
    other->Notification(this, opRemove);
    // Notification normally unlinks both sides; make sure the loop ends even if an
    // override did not call the inherited one.
    if (FFreeNotifies.size() == before && FFreeNotifies.back() == other) {
      // Popping here and unlinking the other side keeps both lists paired.
      FFreeNotifies.pop_back();
      other->RemoveNotification(this);
    }
  }
}

String TComponent::GetNamePath() const {
  // A component's name path is just its name, empty when it is unnamed.
  return FName;
}

void TComponent::ReadState(TReader* Reader) {
  Reader->ReadData(this);
}

void TComponent::WriteState(TWriter* Writer) {
  Writer->WriteData(this);
}

void TComponent::DefineProperties(TFiler* Filer) {
  // Left and Top of a non-visual component are its place in the designer, kept as 16-bit halves.
  auto* ancestor = ObjectAs<TComponent>(Filer->Ancestor());
  // The ancestor's value decides whether each half is written; with no ancestor, a half is written
  // only when it is non-zero.
  int32_t info = ancestor ? ancestor->FDesignInfo : 0;
  auto lo = [](int32_t v) { return uint16_t(uint32_t(v) & 0xFFFF); };
  auto hi = [](int32_t v) { return uint16_t(uint32_t(v) >> 16); };
  Filer->DefineProperty(
      "Left",
      [this, hi](TReader* r) {
        // Left replaces the low 16 bits and keeps the high; for example, 0x00050003 with Left 7
        // becomes 0x00050007.
        FDesignInfo = int32_t((uint32_t(hi(FDesignInfo)) << 16) | uint16_t(r->ReadInteger()));
      },
      [this, lo](TWriter* w) { w->WriteInteger(lo(FDesignInfo)); }, lo(FDesignInfo) != lo(info));
  Filer->DefineProperty(
      "Top",
      [this, lo](TReader* r) {
        // Top replaces the high 16 bits and keeps the low; for example, Top 9 on 0x00050007 gives
        // 0x00090007.
        FDesignInfo = int32_t((uint32_t(uint16_t(r->ReadInteger())) << 16) | lo(FDesignInfo));
      },
      [this, hi](TWriter* w) { w->WriteInteger(hi(FDesignInfo)); }, hi(FDesignInfo) != hi(info));
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetComponentStateItem(csDesigning, Value);
  // Children follow only when SetChildren is true.
  if (SetChildren)
    for (TComponent* c : FComponents)
      c->SetDesigning(Value, true);
}

void TComponent::SetInline(bool Value) {
  SetComponentStateItem(csInline, Value);
}

void TComponent::SetComponentStateItem(TComponentStateItem Item, bool On) {
  if (On)
    FComponentState.Include(Item);
  else
    FComponentState.Exclude(Item);
}

TComponent* CreateComponent(TClass AClass, TComponent* AOwner) {
  return Construct(NewInstanceOf<TComponent>(AClass), AOwner);
}

bool IsValidIdent(const String& Ident) {
  if (Ident.empty())
    return false;
  // Only ASCII letters and underscore count as letters, so bytes of 128 and above are never valid.
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!isAlpha(Ident[0]))
    return false;
  // The first character is checked again in this loop, which it always passes.
  for (char c : Ident)
    if (!isAlpha(c) && !(c >= '0' && c <= '9'))
      return false;
  return true;
}

} // namespace plat
