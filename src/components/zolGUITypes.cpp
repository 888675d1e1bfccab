#include "components/zolGUITypes.h"

#include "components/gui_texts.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolServerMessages, plat::TPersistent) {
  using T = TZolServerMessages;
  P.Property("UnavailableErrMsg", &T::UnavailableErrMsg, &T::SetUnavailableErrMsg)
      .Stored(&T::IsUnavailableErrMsgStored);
  P.Property("LoadingMessage", &T::LoadingMessage, &T::SetLoadingMessage).Stored(&T::IsLoadingMessageStored);
  P.Property("ExceptionTemplate", &T::ExceptionTemplate, &T::SetExceptionTemplate)
      .Stored(&T::IsExceptionTemplateStored);
  P.Property("InvalidSessionTemplate", &T::InvalidSessionTemplate, &T::SetInvalidSessionTemplate)
      .Stored(&T::IsInvalidSessionTemplateStored);
  P.Property("TerminateTemplate", &T::TerminateTemplate, &T::SetTerminateTemplate)
      .Stored(&T::IsTerminateTemplateStored);
  P.Property("InvalidSessionMessage", &T::InvalidSessionMessage, &T::SetInvalidSessionMessage)
      .Stored(&T::IsInvalidSessionMessageStored);
  P.Property("TerminateMessage", &T::TerminateMessage, &T::SetTerminateMessage)
      .Stored(&T::IsTerminateMessageStored);
}

namespace {

plat::TStringList* newTemplate(const char* Text) {
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  list->SetText(Text);
  return list.release();
}

// The default goes through a list too, so both texts have the same line breaks.
bool templateDiffers(const plat::TStrings* List, const char* Default) {
  plat::TAutoFree<plat::TStringList> def(newTemplate(Default));
  return plat::Trim(List->Text()) != plat::Trim(def->Text());
}

} // namespace

void TZolServerMessages::Create() {
  FExceptionTemplate = newTemplate(kZolExceptionTemplate);
  FInvalidSessionTemplate = newTemplate(kZolMessageTemplate);
  FTerminateTemplate = newTemplate(kZolMessageTemplate);
  FInvalidSessionMessage = kZolInvalidSessionMessage;
  FTerminateMessage = kZolTerminateMessage;
  FLoadingMessage = kZolLoadingMessage;
  FUnavailableErrMsg = kZolUnavailableErrMsg;
}

void TZolServerMessages::Destroy() {
  plat::FreeAndNil(FExceptionTemplate);
  plat::FreeAndNil(FInvalidSessionTemplate);
  plat::FreeAndNil(FTerminateTemplate);
  inherited::Destroy();
}

plat::TStrings* TZolServerMessages::ExceptionTemplate() const {
  return FExceptionTemplate;
}
void TZolServerMessages::SetExceptionTemplate(plat::TStrings* Value) {
  FExceptionTemplate->Assign(Value);
}
plat::TStrings* TZolServerMessages::InvalidSessionTemplate() const {
  return FInvalidSessionTemplate;
}
void TZolServerMessages::SetInvalidSessionTemplate(plat::TStrings* Value) {
  FInvalidSessionTemplate->Assign(Value);
}
plat::TStrings* TZolServerMessages::TerminateTemplate() const {
  return FTerminateTemplate;
}
void TZolServerMessages::SetTerminateTemplate(plat::TStrings* Value) {
  FTerminateTemplate->Assign(Value);
}

bool TZolServerMessages::IsExceptionTemplateStored() const {
  return templateDiffers(FExceptionTemplate, kZolExceptionTemplate);
}
bool TZolServerMessages::IsInvalidSessionTemplateStored() const {
  return templateDiffers(FInvalidSessionTemplate, kZolMessageTemplate);
}
bool TZolServerMessages::IsTerminateTemplateStored() const {
  return templateDiffers(FTerminateTemplate, kZolMessageTemplate);
}
bool TZolServerMessages::IsInvalidSessionMessageStored() const {
  return FInvalidSessionMessage != kZolInvalidSessionMessage;
}
bool TZolServerMessages::IsTerminateMessageStored() const {
  return FTerminateMessage != kZolTerminateMessage;
}
bool TZolServerMessages::IsLoadingMessageStored() const {
  return FLoadingMessage != kZolLoadingMessage;
}
bool TZolServerMessages::IsUnavailableErrMsgStored() const {
  return FUnavailableErrMsg != kZolUnavailableErrMsg;
}

bool TZolServerMessages::IsDefault() const {
  return !(IsExceptionTemplateStored() || IsInvalidSessionTemplateStored() || IsTerminateTemplateStored() ||
           IsInvalidSessionMessageStored() || IsTerminateMessageStored() || IsLoadingMessageStored() ||
           IsUnavailableErrMsgStored());
}

void TZolServerMessages::AssignTo(plat::TPersistent* Dest) {
  if (auto* d = plat::ObjectAs<TZolServerMessages>(Dest)) {
    d->FExceptionTemplate->Assign(FExceptionTemplate);
    d->FInvalidSessionTemplate->Assign(FInvalidSessionTemplate);
    d->FTerminateTemplate->Assign(FTerminateTemplate);
    d->FInvalidSessionMessage = FInvalidSessionMessage;
    d->FTerminateMessage = FTerminateMessage;
    d->FLoadingMessage = FLoadingMessage;
    d->FUnavailableErrMsg = FUnavailableErrMsg;
    return;
  }
  inherited::AssignTo(Dest);
}

} // namespace zol
