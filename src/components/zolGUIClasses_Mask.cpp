// The library list functions, the screen mask, dragging and resizing settings.
#include "components/zolGUIClasses.h"

#include "bridge/Ext.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Controls.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace zol {

// ---- library list

TZolLibraryList* GlobalJSLibraryList() {
  // A function-local static: one list per process, built on the first call with initialisation the
  // language makes thread-safe.
  static TZolLibraryList list;
  return &list;
}

TZolLibraryList* GlobalJSDependencyList() {
  static TZolLibraryList list;
  return &list;
}

namespace {

// The extension of the last part of a path, with its dot; empty without one.
String fileExtension(const String& Name) {
  const size_t dot = Name.rfind('.');
  if (dot == String::npos)
    return String();
  // A slash after the dot means the dot belongs to a folder: "lib.v2/core" gives "", while
  // "lib/app.JS" gives ".JS".
  const size_t slash = Name.find_last_of("/\\");
  if (slash != String::npos && slash > dot)
    return String();
  return Name.substr(dot);
}

String lowerAscii(String S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return S;
}

} // namespace

void ZolAddLibrary(const String& ALibName, bool CSS, bool Custom, TZolLibraryFileOptions FileOptions) {
  if (ALibName.empty())
    return;
  IZolWebSession* session = ZolWebSession();
  // Uses the current session's list when there is a session, else the process-wide list.
  TZolLibraryList* list = session ? session->JSLibraryList() : GlobalJSLibraryList();
  if (!list)
    return;
  String name = ALibName;
  const String ext = lowerAscii(fileExtension(name));
  // Only ".css" and ".js" count, in any case; a ".css" name is forced to CSS, and a non-custom
  // name loses the extension, so "app/main.JS" becomes "app/main".
  if (ext == ".css" || ext == ".js") {
    if (ext == ".css")
      CSS = true;
    // Only the trailing extension goes: a folder named like one keeps its name.
    if (!Custom)
      name.resize(name.size() - ext.size());
  }
  if (name.empty())
    return;
  // The prefixes mark the kind: non-custom "theme.css" is stored as "@theme" and custom "x.css" as
  // "@*x.css"; Add ignores a repeat of the whole string.
  const String entry = String(CSS ? "@" : "") + (Custom ? "*" : "") + name;
  // The options are stored as their bits, and zopAddFirst puts the entry at the front.
  list->Add(entry, uint32_t(FileOptions.Bits()), FileOptions.Contains(zopAddFirst));
}

void ZolAddJSLibrary(const String& ALibName, bool Custom, TZolLibraryFileOptions FileOptions) {
  ZolAddLibrary(ALibName, false, Custom, FileOptions);
}

void ZolAddCSSLibrary(const String& ALibName, bool Custom, TZolLibraryFileOptions FileOptions) {
  ZolAddLibrary(ALibName, true, Custom, FileOptions);
}

void initializeZolGUIClasses() {
  // Both names have no extension, so they are stored as non-custom CSS entries with "@" in front.
  const TZolLibraryFileOptions options{zpoFolderJS, zpoPlatformBoth};
  ZolAddCSSLibrary("build/packages/font-awesome/resources/font-awesome-all", false, options);
  ZolAddCSSLibrary("build/packages/font-pictos/resources/font-pictos-all", false, options);
}

// ---- the screen mask

namespace {

constexpr plat::TColor kDefaultMaskColor = 13421772; // $CCCCCC
constexpr float kDefaultMaskOpacity = 0.5f;

// A single-precision number as JavaScript: its shortest exact form ("0.3", not the digits of its
// binary value).
String floatText(float Value) {
  char buf[32];
  // The result is not null-terminated, so the text ends at r.ptr; 32 bytes hold the shortest form
  // of any float.
  const auto r = std::to_chars(buf, buf + sizeof buf, Value);
  return String(buf, r.ptr);
}

} // namespace

PLAT_IMPLEMENT_PUBLISHED(TZolMask, plat::TPersistent) {
  using T = TZolMask;
  P.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(false);
  P.Property("WaitData", &T::GetWaitData, &T::SetWaitData).Default(false);
  P.Property("ShowMessage", &T::GetShowMessage, &T::SetShowMessage).Default(true);
  P.Property("Message", &T::GetMessage, &T::SetMessage);
  P.Property("Target", &T::GetTarget, &T::SetTarget);
  P.Property("Color", &T::GetColor, &T::SetColor).Type(plat::TColorTypeInfo()).Default(kDefaultMaskColor);
  // Opacity is stored only when it differs from the default.
  P.Property("Opacity", &T::GetOpacity, &T::SetOpacity).Stored([](T& M) {
    return M.GetOpacity() != kDefaultMaskOpacity;
  });
}

void TZolMask::Create(plat::TComponent* AOwner) {
  FOwner = AOwner;
  // Either interface is null when the owner is null or lacks it; with no IZolCommon no live
  // changes are sent, and with no IZolJSInterface nothing reaches the browser.
  FCommon = plat::Supports<IZolCommon>(AOwner);
  FJSInterface = plat::Supports<IZolJSInterface>(AOwner);
}

bool TZolMask::sendChanges() const {
  return FCommon && !FCommon->GetIsLoading() && FCommon->GetWebMode();
}

void TZolMask::assignOnHandler(const String& Member, const plat::TVarRec& Value) {
  // Member is a field of the handler's zolMask object, e.g. "maskMsg" assigns "zolMask.maskMsg".
  TExtObject* handler = GetMaskHandler();
  if (FJSInterface && handler)
    FJSInterface->JSAssign("zolMask." + Member, plat::TVarArray(&Value, 1), handler);
}

// Single changes go only to a mask that the browser has: before its set-up they would name a
// missing object and stop the rest of the response; the set-up sends them anyway.
void TZolMask::SetEnabled(bool Value) {
  if (FEnabled == Value)
    return;
  FEnabled = Value;
  if (!sendChanges())
    return;
  // Disabling sends ldMask false only to a mask already set up; enabling with a handler marks the
  // mask set up and sends the whole config.
  if (!Value) {
    if (FInited)
      assignOnHandler("ldMask", false);
  } else if (GetMaskHandler()) {
    FInited = true;
    SetMaskParams(nullptr);
  }
}

void TZolMask::SetWaitData(bool Value) {
  if (FWaitData == Value)
    return;
  FWaitData = Value;
  // Sent only after set-up, since before it SetMaskParams includes the value anyway.
  if (FInited && sendChanges())
    assignOnHandler("maskWaitData", Value);
}

void TZolMask::SetMessage(const String& Value) {
  if (FMessage == Value)
    return;
  FMessage = Value;
  if (FInited && sendChanges())
    assignOnHandler("maskMsg", Value);
}

void TZolMask::SetTarget(plat::TControl* Value) {
  if (FTarget.Get() == Value)
    return;
  FTarget = Value;
  if (!FInited || !sendChanges())
    return;
  // A new target is resent through InitMaskTarget; a null target clears the browser's target to
  // undefined.
  if (Value)
    InitMaskTarget(nullptr);
  else
    assignOnHandler("targetObj", JSExpressionValue("undefined"));
}

void TZolMask::SetOpacity(float Value) {
  // NaN and negatives become 0 and values above 1 become 1, e.g. 1.5 is stored as 1.
  if (std::isnan(Value) || Value < 0)
    Value = 0;
  else if (Value > 1)
    Value = 1;
  FOpacity = Value;
}

void TZolMask::InitMask(bool Force) {
  // Without Force, a disabled mask or one already set up is left alone; Force sends the config in
  // either case.
  if (!Force && (!GetEnabled() || FInited))
    return;
  FInited = true;
  SetMaskParams(nullptr);
}

void TZolMask::SetMaskParams(TExtObject* Handler) {
  TExtObject* handler = Handler ? Handler : GetMaskHandler();
  if (!handler || !FJSInterface)
    return;
  // The pairs go in order: ldMask, maskMsg when set, maskWaitData, maskUseMsg, then maskAttribs.
  std::vector<plat::TVarRec> pairs{"ldMask", GetEnabled()};
  if (!FMessage.empty())
    pairs.insert(pairs.end(), {"maskMsg", FMessage});
  pairs.insert(pairs.end(), {"maskWaitData", FWaitData, "maskUseMsg", FShowMessage});
  // Colour and opacity are sent only when either differs from its default, as a nested object such
  // as opacity 0.3 written "0.3".
  if (FColor != kDefaultMaskColor || FOpacity != kDefaultMaskOpacity) {
    const String attribs = handler->ParamsToString(
        {"color", zolColor2Web(FColor), "opacity", JSExpressionValue(floatText(FOpacity))}, true);
    pairs.insert(pairs.end(), {"maskAttribs", JSExpressionValue("{" + attribs + "}")});
  }
  const String config = "{" + handler->ParamsToString(pairs, true) + "}";
  FJSInterface->JSAssign("zolMask", {JSExpressionValue(config)}, handler);
  // The target is assigned after the config so that zolMask exists when targetObj is set.
  InitMaskTarget(handler);
}

void TZolMask::InitMaskTarget(TExtObject* Handler) {
  TExtObject* handler = Handler ? Handler : GetMaskHandler();
  if (!handler || !FJSInterface)
    return;
  FJSInterface->JSAssign("zolMask.targetObj", {GetMaskTarget(FTarget.Get())}, handler);
}

TExtObject* TZolMask::GetMaskTarget(plat::TComponent* ATarget) {
  // A form stands for its web form; a borderless web form masks its form panel, a frame its frame
  // panel's component, a control its own component, and anything else gives null.
  if (IZolForm* form = plat::Supports<IZolForm>(ATarget))
    ATarget = form->GetWebForm();
  if (!ATarget)
    return nullptr;
  if (IZolWebForm* webForm = plat::Supports<IZolWebForm>(ATarget); webForm && webForm->IsBorderless())
    return webForm->GetFormPanel();
  if (IZolFrame* frame = plat::Supports<IZolFrame>(ATarget)) {
    TZolContainer* panel = frame->GetFramePanel();
    return panel ? panel->GetJSComponent() : nullptr;
  }
  if (auto* control = plat::ObjectAs<TZolControl>(ATarget))
    return control->GetJSComponent();
  return nullptr;
}

TExtObject* TZolMask::GetMaskHandler() {
  // A handler set explicitly, such as a button object from InsertButtons, wins over the owner's
  // component.
  if (TExtObject* handler = FMaskHandler.Get())
    return handler;
  return FCommon ? FCommon->GetJSComponent() : nullptr;
}

void TZolMask::SetMaskHandler(TExtObject* Value) {
  FMaskHandler = Value;
}

void TZolMask::ShowMask(const String& Msg) {
  if (FJSInterface)
    FJSInterface->JSCall("showMask", {Msg});
}

void TZolMask::HideMask() {
  if (FJSInterface)
    FJSInterface->JSCall("hideMask", plat::TVarArray{});
}

void TZolMask::AssignTo(plat::TPersistent* Dest) {
  auto* dest = plat::ObjectAs<TZolMask>(Dest);
  if (!dest) {
    inherited::AssignTo(Dest);
    return;
  }
  // Enabled, wait state, message and target go through the setters so a live destination updates;
  // colour, opacity and the show-message flag are copied directly.
  dest->SetEnabled(FEnabled);
  dest->SetWaitData(FWaitData);
  dest->SetMessage(FMessage);
  dest->SetTarget(FTarget.Get());
  dest->FColor = FColor;
  dest->FOpacity = FOpacity;
  dest->FShowMessage = FShowMessage;
}

// ---- dragging

PLAT_IMPLEMENT_PUBLISHED(TZolDraggable, plat::TPersistent) {
  P.Property("Enabled", &TZolDraggable::GetEnabled, &TZolDraggable::SetEnabled).Default(false);
}

void TZolDraggable::Create(plat::TControl* AParent) {
  FParent = AParent;
}

// The enabled config is an empty object, the value assigned to the control's draggable.
String TZolDraggable::AttribsToStr() {
  return FEnabled ? String("{}") : String();
}

void TZolDraggable::SetEnabled(bool Value) {
  if (FEnabled == Value)
    return;
  FEnabled = Value;
  auto* parent = plat::ObjectAs<TZolControl>(FParent);
  // Changes go to the browser only in web mode, outside loading, and once the control has a main
  // browser control.
  if (!parent || parent->GetIsLoading() || !parent->GetWebMode())
    return;
  TExtComponent* main = parent->GetJSControl();
  if (!main)
    return;
  // Disabling, or enabling again after set-up, goes through the global _sdrg_ call; only the first
  // enable sets the end-drag handling, assigns the config and calls initDraggable.
  if (!Value || FInited) {
    parent->JSCallGlobal("_sdrg_", plat::TVarArray{main, Value});
    return;
  }
  FInited = true;
  parent->InternalSetOnEndDrag(true);
  parent->JSAssign("draggable", plat::TVarArray{JSExpressionValue(AttribsToStr())}, main);
  parent->JSCall("initDraggable", plat::TVarArray{}, main);
}

PLAT_IMPLEMENT_CLASS(TZolResizable, plat::TPersistent)

// ---- the owners' side

void TZolComponent::InitMask() {
  // InitMask(false) does nothing when the mask is disabled or already set up.
  FScreenMask->InitMask(false);
}

void TZolControl::InitMask() {
  // A mask not made yet is switched off: there is nothing to set up.
  if (FScreenMask)
    FScreenMask->InitMask(false);
}

void TZolControl::ShowMask(const String& Msg) {
  // The mask's owner interfaces decide where the call goes; with no IZolJSInterface nothing is
  // sent.
  GetScreenMask()->ShowMask(Msg);
}

void TZolControl::HideMask() {
  GetScreenMask()->HideMask();
}

} // namespace zol
