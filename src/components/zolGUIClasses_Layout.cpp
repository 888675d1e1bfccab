// The browser layout settings of controls and containers: what each final class publishes, and
// how the settings reach the configuration of a control's browser objects.
#include "bridge/Ext.h"
#include "bridge/ExtWendUtils.h"
#include "components/zolGUIClasses.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

#include <utility>
#include <vector>

namespace zol {

namespace {

// "%50" is written "50%", the form the browser reads.
String percentLast(const String& Value) {
  // Only a leading percent sign moves: "200" and "50%" pass unchanged, and an empty value stays
  // empty.
  if (!Value.empty() && Value[0] == '%')
    return Value.substr(1) + "%";
  return Value;
}

TZolControl* zolControl(plat::TControl* AControl) {
  // Null for controls that are not TZolControl; every Apply method then returns without sending
  // anything.
  return plat::ObjectAs<TZolControl>(AControl);
}

} // namespace

PLAT_IMPLEMENT_PUBLISHED(TZolAnchorSize, plat::TPersistent) {
  // Both sizes default to 0, which AnchorSizeApplyTo treats as not set.
  P.Property("Width", &TZolAnchorSize::Width, &TZolAnchorSize::SetWidth).Default(0);
  P.Property("Height", &TZolAnchorSize::Height, &TZolAnchorSize::SetHeight).Default(0);
}

void TZolAnchorSize::Assign(plat::TPersistent* Source) {
  auto* source = plat::ObjectAs<TZolAnchorSize>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FWidth = source->FWidth;
  FHeight = source->FHeight;
}

PLAT_IMPLEMENT_CLASS(TZolCustomLayoutBase, plat::TPersistent)

void TZolCustomLayoutBase::Create(plat::TControl* AOwnerControl) {
  // The anchor size object is owned here and freed in Destroy; both flags start true, matching the
  // published defaults.
  FAnchorSize = plat::NewObject<TZolAnchorSize>();
  FParent = AOwnerControl;
  FIgnorePosition = true;
  FDockWhenAligned = true;
}

void TZolCustomLayoutBase::Destroy() {
  plat::FreeAndNil(FAnchorSize);
  inherited::Destroy();
}

void TZolCustomLayoutBase::Assign(plat::TPersistent* Source) {
  auto* source = plat::ObjectAs<TZolCustomLayoutBase>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Only these fields are copied; the class names, row and column spans, Columns, IgnorePosition
  // and DockWhenAligned keep the target's values.
  FAlign = source->FAlign;
  FPack = source->FPack;
  FPadding = source->FPadding;
  FAnchor = source->FAnchor;
  FWidth = source->FWidth;
  FHeight = source->FHeight;
  FFlex = source->FFlex;
  // The anchor size is copied into this object's own instance, not shared with the source.
  FAnchorSize->Assign(source->FAnchorSize);
  FSplit = source->FSplit;
  FMargin = source->FMargin;
  FRegion = source->FRegion;
  FBodyPadding = source->FBodyPadding;
}

void TZolCustomLayoutBase::SetWidth(const String& Value) {
  // The value is normalised first, then sent live only after ApplyTo has recorded a control and
  // object and the control still accepts config for that object.
  FWidth = percentLast(Value);
  TZolControl* control = zolControl(FAControl.Get());
  TExtObject* obj = FAJSControl.Get();
  if (control && obj && control->ConfigAvailable(obj))
    control->JSConfig("width", {FWidth}, obj);
}

void TZolCustomLayoutBase::SetHeight(const String& Value) {
  // Height is only stored; it reaches the browser at the next ApplyTo.
  FHeight = percentLast(Value);
}

void TZolCustomLayoutBase::SetMargin(const String& Value) {
  // The stored margin is trimmed and lower-cased, while the live call sends Value as given, to the
  // owning control's main browser control rather than the ApplyTo target.
  FMargin = plat::LowerCase(plat::Trim(Value));
  if (TZolControl* control = zolControl(FParent); control && control->Rendered())
    if (TExtComponent* main = control->GetJSControl())
      control->JSCall("setMargin", {Value}, main);
}

void TZolCustomLayoutBase::SetRegion(const String& Value) {
  // For example " North " is stored as "north".
  FRegion = plat::LowerCase(plat::Trim(Value));
}

void TZolCustomLayoutBase::ApplyTo(plat::TControl* AControl, TExtObject* AJSControl) {
  // Recorded so a later SetWidth can resend to the same control and object.
  FAControl = AControl;
  FAJSControl = AJSControl;
  TZolControl* control = zolControl(AControl);
  if (!control)
    return;
  const std::pair<const char*, const String*> texts[] = {
      {"cls", &FCls}, {"bodyCls", &FBodyCls}, {"componentCls", &FComponentCls}, {"anchor", &FAnchor}};
  // Each class name and the anchor are sent only when non-empty.
  for (const auto& [name, value] : texts)
    if (!value->empty())
      control->JSConfig(name, {*value}, AJSControl);
  if (FFlex != 0)
    control->JSConfig("flex", {FFlex}, AJSControl);
  if (!FRegion.empty())
    control->JSConfig("region", {FRegion}, AJSControl);
  if (!FMargin.empty())
    control->JSConfig("margin", {FMargin}, AJSControl);
  if (FSplit)
    control->JSConfig("split", {true}, AJSControl);
  if (FRowSpan != 0)
    control->JSConfig("rowspan", {FRowSpan}, AJSControl);
  if (FColSpan != 0)
    control->JSConfig("colspan", {FColSpan}, AJSControl);
  // Sending a width also sets the control's FIgnoreWidth; a height sets FIgnoreHeight the same
  // way.
  if (!FWidth.empty()) {
    control->JSConfig("width", {FWidth}, AJSControl);
    control->FIgnoreWidth = true;
  }
  if (!FHeight.empty()) {
    control->JSConfig("height", {FHeight}, AJSControl);
    control->FIgnoreHeight = true;
  }
}

// Padding and body padding are sent only here, not by ApplyTo, so only callers that apply
// container settings send them.
void TZolCustomLayoutBase::ApplyToContainer(plat::TControl* AControl, TExtObject* AJSControl) {
  TZolControl* control = zolControl(AControl);
  if (!control)
    return;
  if (!FPadding.empty())
    control->JSConfig("padding", {FPadding}, AJSControl);
  if (!FBodyPadding.empty())
    control->JSConfig("bodyPadding", {FBodyPadding}, AJSControl);
}

void TZolCustomLayoutBase::AnchorSizeApplyTo(plat::TControl* AControl, TExtObject* AJSControl) {
  TZolControl* control = zolControl(AControl);
  // Nothing is sent when both sizes are 0.
  if (!control || (FAnchorSize->Width() == 0 && FAnchorSize->Height() == 0))
    return;
  // Width 300 with height 0 gives members {"width", 300}, so anchorSize carries only the width.
  std::vector<plat::TVarRec> members;
  if (FAnchorSize->Width() != 0) {
    members.push_back("width");
    members.push_back(FAnchorSize->Width());
  }
  if (FAnchorSize->Height() != 0) {
    members.push_back("height");
    members.push_back(FAnchorSize->Height());
  }
  control->JSConfigObject("anchorSize", members, AJSControl);
}

// Builds a comma-separated list of the set values; with FAlign set and FColumns 3 the result is
// "align:" + StrToJS(FAlign) + ",columns:3", and it is empty when nothing is set.
String TZolCustomLayoutBase::AttribsToStr() const {
  String result;
  if (!FAlign.empty())
    result += "align:" + StrToJS(FAlign) + ",";
  if (!FPack.empty())
    result += "pack:" + StrToJS(FPack) + ",";
  if (!FPadding.empty())
    result += "padding:" + StrToJS(FPadding) + ",";
  if (FColumns != 0)
    result += "columns:" + std::to_string(FColumns) + ",";
  // Drops the comma that follows the last entry.
  if (!result.empty())
    result.pop_back();
  return result;
}

PLAT_IMPLEMENT_CLASS(TZolCustomLayoutConfig, TZolCustomLayoutBase)

PLAT_IMPLEMENT_PUBLISHED(TZolLayoutConfig, TZolCustomLayoutConfig) {
  using T = TZolLayoutConfig;
  P.Property("Cls", &T::Cls, &T::SetCls);
  P.Property("BodyCls", &T::BodyCls, &T::SetBodyCls);
  P.Property("ComponentCls", &T::ComponentCls, &T::SetComponentCls);
  P.Property("Flex", &T::Flex, &T::SetFlex).Default(0);
  P.Property("Padding", &T::Padding, &T::SetPadding);
  P.Property("BodyPadding", &T::BodyPadding, &T::SetBodyPadding);
  // Default true matches the value Create sets, so only false is stored.
  P.Property("IgnorePosition", &T::IgnorePosition, &T::SetIgnorePosition).Default(true);
  P.Property("Anchor", &T::Anchor, &T::SetAnchor);
  P.Property("Height", &T::Height, &T::SetHeight);
  P.Property("Width", &T::Width, &T::SetWidth);
  P.Property("Split", &T::Split, &T::SetSplit).Default(false);
  P.Property("Region", &T::Region, &T::SetRegion);
  P.Property("Margin", &T::Margin, &T::SetMargin);
  P.Property("RowSpan", &T::RowSpan, &T::SetRowSpan).Default(0);
  P.Property("ColumnWidth", &T::ColumnWidth, &T::SetColumnWidth);
  P.Property("ColSpan", &T::ColSpan, &T::SetColSpan).Default(0);
  P.Property("DockWhenAligned", &T::DockWhenAligned, &T::SetDockWhenAligned).Default(true);
}

PLAT_IMPLEMENT_PUBLISHED(TZolmLayoutConfig, TZolCustomLayoutConfig) {
  using T = TZolmLayoutConfig;
  // This variant publishes only five of the settings; the others keep the values from Create or
  // Assign.
  P.Property("Cls", &T::Cls, &T::SetCls);
  P.Property("Padding", &T::Padding, &T::SetPadding);
  P.Property("Height", &T::Height, &T::SetHeight);
  P.Property("Width", &T::Width, &T::SetWidth);
  P.Property("Margin", &T::Margin, &T::SetMargin);
}

PLAT_IMPLEMENT_CLASS(TZolCustomLayoutAttribs, TZolCustomLayoutBase)

PLAT_IMPLEMENT_PUBLISHED(TZolLayoutAttribs, TZolCustomLayoutAttribs) {
  using T = TZolLayoutAttribs;
  // These are the settings AttribsToStr writes, except Padding, which ApplyToContainer sends too.
  P.Property("Align", &T::Align, &T::SetAlign);
  P.Property("Pack", &T::Pack, &T::SetPack);
  P.Property("Padding", &T::Padding, &T::SetPadding);
  P.Property("Columns", &T::Columns, &T::SetColumns).Default(0);
}

PLAT_IMPLEMENT_PUBLISHED(TZolmLayoutAttribs, TZolCustomLayoutAttribs) {
  using T = TZolmLayoutAttribs;
  P.Property("Align", &T::Align, &T::SetAlign);
  P.Property("Pack", &T::Pack, &T::SetPack);
}

} // namespace zol
