// Button items: a row of tool buttons that a container renders, with click events, masks and
// action links.
#include "components/zolGUIClasses.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Menus.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TJSButtonItem, TExtComponent)
PLAT_IMPLEMENT_CLASS(TZolCustomButtonActionLink, plat::TActionLink)
PLAT_IMPLEMENT_CLASS(TZolCustomButtonItem, TZolInterfacedCollectionItem)
PLAT_IMPLEMENT_CLASS(TZolButtonItems, plat::TOwnedCollection)

namespace {

// Message of the exception AssignClient throws when the client given to a button action link does
// not support IZolActionable.
const char* const kActionableNeeded = "IZolActionable needed.";

// The browser classes of an item's object.
const char* const kNativeClass = "Object";
// InsertButtons picks the class per item: FNativeObjects wins over everything, then a separator
// item gets the spacer class, and any other item gets the button class.
const char* const kSpacerClass = "Ext.Spacer";
const char* const kButtonClass = "Ext.Button";

// The choices GetUIList offers for an item's UI; InsertButtons sends FUI as it stands, so a value
// outside this list still reaches the browser.
const char* const kUINames[] = {"normal",  "back",    "round", "action", "forward",
                                "decline", "confirm", "small", "plain",  "raised"};

// The owner of a persistent up the chain: a component's owner; nothing for other persistents.
plat::TPersistent* ownerOf(plat::TPersistent* P) {
  // InsertButtons climbs owners with this, so the climb ends with null, and so with its exception,
  // at the first persistent that is not a component.
  auto* component = plat::ObjectAs<plat::TComponent>(P);
  return component ? component->Owner() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TZolCustomButtonActionLink

void TZolCustomButtonActionLink::AssignClient(plat::TObject* AClient) {
  // Every Is*Linked and Set* method below calls through IClient, so a client without the interface
  // is refused here rather than used.
  IClient = plat::Supports<IZolActionable>(AClient);
  if (!IClient)
    throw plat::Exception(kActionableNeeded);
}

// Linked only while the base link says so and the item's caption still equals the action's, both
// compared after StripHotkey; a caption changed on the item stops following the action.
bool TZolCustomButtonActionLink::IsCaptionLinked() {
  return inherited::IsCaptionLinked() &&
         plat::StripHotkey(IClient->GetCaption()) == plat::StripHotkey(customAction()->Caption());
}

// Same rule as the caption: once the item's image index differs from the action's, the action no
// longer drives it.
bool TZolCustomButtonActionLink::IsImageIndexLinked() {
  return inherited::IsImageIndexLinked() && IClient->GetImageIndex() == customAction()->ImageIndex();
}

// Same rule for visibility: an item shown or hidden apart from its action stops following it.
bool TZolCustomButtonActionLink::IsVisibleLinked() {
  return inherited::IsVisibleLinked() && IClient->GetVisible() == customAction()->Visible();
}

// The action's new value reaches the item only while the two still agree, so an item given its own
// caption keeps it.
void TZolCustomButtonActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked())
    IClient->SetCaption(Value);
}

void TZolCustomButtonActionLink::SetImageIndex(int Value) {
  if (IsImageIndexLinked())
    IClient->SetImageIndex(Value);
}

void TZolCustomButtonActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked())
    IClient->SetVisible(Value);
}

// ---------------------------------------------------------------------------------------------
// TZolCustomButtonItem

void TZolCustomButtonItem::Create(plat::TCollection* Collection) {
  inherited::Create(Collection);
  // The id is the position at creation and is not renumbered when items move or are removed;
  // AssignTo overwrites it with the source's id.
  FButtonId = Index();
}

void TZolCustomButtonItem::Destroy() {
  // The link and the mask go first, then setJSItem(nullptr) detaches and frees the browser object,
  // all before the base class tears the item down.
  plat::FreeAndNil(FActionLink);
  plat::FreeAndNil(FMask);
  setJSItem(nullptr);
  inherited::Destroy();
}

String TZolCustomButtonItem::GetDisplayName() const {
  // An item with id 3 gets a name ending in "-3".
  return ClassName() + "-" + plat::IntToStr(FButtonId);
}

TZolButtonItems* TZolCustomButtonItem::Items() const {
  // Null when the item has no collection or it is not a TZolButtonItems; renderedOwner,
  // GetScreenMask and GetImages check for that before use.
  return plat::ObjectAs<TZolButtonItems>(Collection());
}

// Setting the same object again returns here, so it is not freed while still in use.
void TZolCustomButtonItem::setJSItem(TJSButtonItem* Value) {
  TJSButtonItem* old = FJSItem.Get();
  if (old == Value)
    return;
  // FJSItem is cleared before the old object is freed so it never refers to a freed object; the
  // old object's back-pointer is cleared too, so a late click on it finds no item.
  FJSItem.Reset();
  if (old) {
    old->SetAttachedButton(nullptr);
    old->Free();
  }
  if (Value) {
    FJSItem = TExtRef<TJSButtonItem>(Value);
    Value->SetAttachedButton(this);
  }
}

// Gives an interface to call only when the item has a browser object and the collection's owner
// supports IZolCommon and is not loading; otherwise setters only store the value, which
// InsertButtons later sends as config.
IZolJSInterface* TZolCustomButtonItem::renderedOwner() const {
  if (!FJSItem)
    return nullptr;
  TZolButtonItems* items = Items();
  plat::TPersistent* owner = items ? items->Owner() : nullptr;
  auto* common = plat::Supports<IZolCommon>(owner);
  if (!common || common->GetIsLoading())
    return nullptr;
  return plat::Supports<IZolJSInterface>(owner);
}

void TZolCustomButtonItem::SetCaption(const String& Value) {
  // The value is always stored; the browser sees it only when renderedOwner finds a live owner.
  FCaption = Value;
  if (IZolJSInterface* js = renderedOwner())
    js->JSCall("setText", {Value}, FJSItem.Get());
}

void TZolCustomButtonItem::SetImageIndex(int32_t Value) {
  // Unlike SetCaption and SetVisible, an unchanged index returns here without resending.
  if (FImageIndex == Value)
    return;
  FImageIndex = Value;
  IZolJSInterface* js = renderedOwner();
  // The icon URL is sent only when the owner supports IZolComponentWithImages; GetImages combines
  // its list with the linked action's.
  if (js && plat::Supports<IZolComponentWithImages>(Items()->Owner()))
    js->JSCall("setIcon", {zolImgListToURL(GetImages(), Value)}, FJSItem.Get());
}

void TZolCustomButtonItem::SetVisible(bool Value) {
  // The browser call takes the opposite sense: visible true sends hidden false.
  FVisible = Value;
  if (IZolJSInterface* js = renderedOwner())
    js->JSCall("setHidden", {!Value}, FJSItem.Get());
}

TZolMask* TZolCustomButtonItem::GetScreenMask() {
  // Made on first use, owned by the item and freed in Destroy; its owner is the collection's owner
  // when that is a component, else null, in which case the mask has no IZolCommon and sends no
  // live changes.
  if (!FMask) {
    TZolButtonItems* items = Items();
    FMask = plat::NewObject<TZolMask>(plat::ObjectAs<plat::TComponent>(items ? items->Owner() : nullptr));
  }
  return FMask;
}

void TZolCustomButtonItem::SetScreenMask(TZolMask* Value) {
  // The item keeps its own mask and copies Value's settings into it, so Value stays owned by the
  // caller.
  GetScreenMask()->Assign(Value);
}

void TZolCustomButtonItem::GetUIList(plat::TStrings* List) {
  for (const char* name : kUINames)
    List->Add(name);
}

plat::TBasicAction* TZolCustomButtonItem::GetAction() const {
  return FActionLink ? FActionLink->Action() : nullptr;
}

void TZolCustomButtonItem::SetAction(plat::TBasicAction* Value) {
  // A null action frees the link, but the caption, image index and visibility already taken from
  // the action stay on the item.
  if (!Value) {
    plat::FreeAndNil(FActionLink);
    return;
  }
  if (!FActionLink)
    FActionLink = plat::NewObject<TZolCustomButtonActionLink>(static_cast<plat::TObject*>(this));
  FActionLink->SetAction(Value);
  // CheckDefaults is true while the action is still loading, so loaded item values are not
  // overwritten then.
  ActionChange(Value, Value->ComponentState().Contains(plat::csLoading));
}

void TZolCustomButtonItem::ActionChange(plat::TObject* Sender, bool CheckDefaults) {
  // Only custom actions carry a caption, image index and visibility, so for any other action
  // nothing is copied.
  auto* action = plat::ObjectAs<plat::TCustomAction>(Sender);
  if (!action)
    return;
  // With CheckDefaults, a caption of "Open" stays while an empty caption takes the action's;
  // without it the action's caption always wins.
  if (!CheckDefaults || FCaption.empty())
    SetCaption(action->Caption());
  // Likewise, only an item still at image index -1 takes the action's index while defaults are
  // checked.
  if (!CheckDefaults || FImageIndex == -1)
    SetImageIndex(action->ImageIndex());
  // While defaults are checked, a hidden item stays hidden and only a visible one takes the
  // action's visibility.
  if (!CheckDefaults || FVisible)
    SetVisible(action->Visible());
}

TZolComponent* TZolCustomButtonItem::GetImages() const {
  TZolButtonItems* items = Items();
  auto* withImages = plat::Supports<IZolComponentWithImages>(items ? items->Owner() : nullptr);
  // The owner's list is null when the owner does not support IZolComponentWithImages; zolGetImages
  // then decides with the action alone.
  return zolGetImages(withImages ? withImages->GetImages() : nullptr, GetAction());
}

void TZolCustomButtonItem::AssignTo(plat::TPersistent* Dest) {
  auto* item = plat::ObjectAs<TZolCustomButtonItem>(Dest);
  if (!item) {
    inherited::AssignTo(Dest);
    return;
  }
  // Caption and image index go through their setters so a rendered target updates in the browser;
  // the other fields are copied directly and reach the browser at the next InsertButtons.
  item->SetImageIndex(FImageIndex);
  item->SetCaption(FCaption);
  item->FButtonId = FButtonId;
  item->FIconCls = FIconCls;
  item->FUI = FUI;
  item->FSeparator = FSeparator;
  item->FPressed = FPressed;
  // The mask is copied only when the source has made one; otherwise the target keeps its own mask
  // as it is.
  if (FMask)
    item->GetScreenMask()->Assign(FMask);
  item->FVisible = FVisible;
}

// ---------------------------------------------------------------------------------------------
// TZolButtonItems

void TZolButtonItems::Create(plat::TPersistent* AOwner) {
  // Every item the collection creates is of the custom button item class.
  inherited::Create(AOwner, TZolCustomButtonItem::StaticClass());
}

TZolCustomButtonItem* TZolButtonItems::GetItem(int Index) const {
  return plat::ObjectAs<TZolCustomButtonItem>(Items(Index));
}

void TZolButtonItems::SetItem(int Index, TZolCustomButtonItem* Value) {
  // The item at Index stays in place and takes Value's settings, so Value remains the caller's.
  Items(Index)->Assign(Value);
}

TZolCustomButtonItem* TZolButtonItems::Add() {
  return plat::ObjectAs<TZolCustomButtonItem>(inherited::Add());
}

void TZolButtonItems::InsertButtons(TExtObject* ATarget, TZolComponent* AImages, const String& AEventName,
                                    bool AddToItems) {
  // Recomputed on every call: true afterwards only if at least one item has an action link.
  FHasAction = false;
  plat::TPersistent* owner = GetOwner();
  // The climb starts at the collection's owner and walks component owners until one supports
  // IZolJSInterface.
  while (owner && !plat::Supports<IZolJSInterface>(owner))
    owner = ownerOf(owner);
  if (!owner)
    throw plat::Exception(ClassName() + ": Owner does not support <IZolJSInterface>");
  auto* js = plat::Supports<IZolJSInterface>(owner);
  auto* common = plat::Supports<IZolCommon>(owner);
  if (!common)
    throw plat::Exception(ClassName() + ": Owner does not support <IZolCommon>");

  for (int i = 0; i < Count(); ++i) {
    TZolCustomButtonItem* item = GetItem(i);
    if (item->FActionLink)
      FHasAction = true;

    const String extClass = FNativeObjects    ? String(kNativeClass)
                            : item->FSeparator ? String(kSpacerClass)
                                               : String(kButtonClass);
    // The new object is created in the chosen browser class; setJSItem frees any previous one, so
    // a second InsertButtons replaces each item's browser object.
    auto* obj = plat::NewObjectBy<TJSButtonItem>([&](TJSButtonItem* o) { o->JSCreate(extClass); });
    item->setJSItem(obj);

    TZolComponent* images = zolGetImages(AImages, item->GetAction());
    String iconCls = zolImgListToIconCls(images, item->FImageIndex);
    // The extra class goes in front with a space, e.g. FIconClsEx "big" and icon class "ico-5"
    // give "big ico-5"; it is added only when the image list gave a class.
    if (!iconCls.empty() && !FIconClsEx.empty())
      iconCls = FIconClsEx + " " + iconCls;
    String caption = item->FCaption;
    // A non-breaking space is used only when the item has no caption, no icon class of either kind
    // and no image index, so the button is not rendered empty.
    if (caption.empty() && iconCls.empty() && item->FIconCls.empty() && item->FImageIndex < 0)
      caption = "&nbsp";

    js->JSHackObject(obj, String());
    js->JSConfig("buttonId", {item->FButtonId}, obj);
    if (!item->FHint.empty())
      js->JSConfig("tooltip", {item->FHint}, obj);
    if (!caption.empty())
      js->JSConfig("text", {caption}, obj);
    // Icon order: the class from the image list wins, then the item's own class through
    // zolGetXIconCls; the image URL below is used only when the list gave no class.
    if (!iconCls.empty())
      js->JSConfig("iconCls", {iconCls}, obj);
    else if (!item->FIconCls.empty())
      js->JSConfig("iconCls", {zolGetXIconCls(item->FIconCls, zicoCustom)}, obj);
    if (!item->FUI.empty())
      js->JSConfig("ui", {item->FUI}, obj);
    if (item->FPressed)
      js->JSConfig("pressed", {true}, obj);
    if (iconCls.empty() && images && item->FImageIndex >= 0)
      js->JSConfig("icon", {zolImgListToURL(images, item->FImageIndex)}, obj);
    if (!item->FVisible)
      js->JSConfig("hidden", {true}, obj);
    // The weight comes from the collection, so every item gets the same one.
    if (FItemWeight != 0)
      js->JSConfig("weight", {FItemWeight}, obj);
    if (item->FWidth != 0)
      js->JSConfig("width", {item->FWidth}, obj);

    // Only an enabled mask is set up, and on this button object instead of the owner's component,
    // so the mask settings are stored on the button.
    if (item->FMask && item->FMask->GetEnabled()) {
      item->FMask->SetMaskHandler(obj);
      item->FMask->SetMaskParams(obj);
    }
    // The event is registered only if a handler was set when the buttons were inserted;
    // H_OnButtonClick reads its "th" parameter.
    if (!AEventName.empty() && FButtonClick)
      js->JSAddEvent(AEventName, {"th", JSExpressionValue("%0.nm")},
                     TZolJSEvent(this, &TZolButtonItems::H_OnButtonClick), obj);
    common->SetClientVars(obj, String(), "ButtonItem" + plat::IntToStr(item->FButtonId));

    auto* container = plat::ObjectAs<TExtContainer>(ATarget);
    // A container target takes the object into its items list; any other target, or AddToItems
    // false, gets a browser "add" call instead.
    if (AddToItems && container)
      container->Items()->Add(obj);
    else
      js->JSCall("add", {obj}, ATarget);
  }
}

void TZolButtonItems::H_OnButtonClick(TExtObject*, const String&, TZolStrings* Params) {
  // The handler is checked again because it can be cleared after the event was registered.
  if (!FButtonClick || !Params)
    return;
  auto* obj = plat::ObjectAs<TJSButtonItem>(Params->GetParam("th")->AsObject());
  TZolCustomButtonItem* item = obj ? obj->AttachedButton() : nullptr;
  // Clicks whose object has no item, or whose item belongs to another collection, are dropped.
  if (item && item->Collection() == this)
    FButtonClick(item);
}

} // namespace zol
