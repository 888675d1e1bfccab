/*
 * Publishes the server's message texts and page templates and implements the shared-lines holder
 * that the templates use. Each template starts by sharing one unchanging list made from its
 * default text, and the invalid-session and terminate templates share the same list. Read never
 * copies, but the published template getters call Edit, so reading through them gives the object
 * its own copy. Each setting is stored only when it differs from the default that Create set.
 */
#include "components/zolGUITypes.h"

#include "components/gui_texts.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

namespace zol {

// Each Stored predicate decides whether its property is written when streaming.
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

// TAutoFree frees the list if SetText raises before Adopt takes it over.
TZolSharedLines::TShared TZolSharedLines::Make(const char* Text) {
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  list->SetText(Text);
  return Adopt(list.release());
}

TZolSharedLines::TShared TZolSharedLines::Adopt(plat::TStringList* List) {
  // The deleter frees through the platform's Free; const_cast is needed because the pointer holds
  // a const list.
  return TShared(List, [](const plat::TStringList* L) { const_cast<plat::TStringList*>(L)->Free(); });
}

TZolSharedLines::~TZolSharedLines() {
  plat::FreeAndNil(FOwn);
}

// A holder with neither own nor shared lines reads one empty list made on first call, so the
// result is always a valid reference.
const plat::TStringList& TZolSharedLines::Read() const {
  static const TShared empty = Make("");
  if (FOwn)
    return *FOwn;
  return FShared ? *FShared : *empty;
}

// The first call copies the shared lines into a new own list and drops the share. Later calls
// return that same list, so a caller's changes never reach other holders. TAutoFree keeps the new
// list from leaking if Assign raises.
plat::TStringList* TZolSharedLines::Edit() {
  if (!FOwn) {
    plat::TAutoFree<plat::TStringList> own(plat::NewObject<plat::TStringList>());
    if (FShared)
      own->Assign(const_cast<plat::TStringList*>(FShared.get()));
    FOwn = own.release();
    FShared.reset();
  }
  return FOwn;
}

// Own lines of Source are copied into this holder's own list. Otherwise this holder frees its own
// list and shares Source's pointer; if Source shares nothing either, Read gives the empty list.
void TZolSharedLines::Assign(const TZolSharedLines& Source) {
  if (&Source == this)
    return;
  if (Source.FOwn) {
    Edit()->Assign(Source.FOwn);
    return;
  }
  plat::FreeAndNil(FOwn);
  FShared = Source.FShared;
}

void TZolSharedLines::Assign(plat::TStrings* Value) {
  Edit()->Assign(Value);
}

namespace {

// The default goes through a list too, so both texts have the same line breaks.
bool templateDiffers(const TZolSharedLines& Lines, const TZolSharedLines::TShared& Default) {
  // Lines equal to the default plus an empty last line trim to the same text, so that template is
  // not stored.
  return plat::Trim(Lines.Read().Text()) != plat::Trim(Default->Text());
}

const TZolSharedLines::TShared& defaultExceptionTemplate() {
  static const TZolSharedLines::TShared lines = TZolSharedLines::Make(kZolExceptionTemplate);
  return lines;
}

const TZolSharedLines::TShared& defaultMessageTemplate() {
  static const TZolSharedLines::TShared lines = TZolSharedLines::Make(kZolMessageTemplate);
  return lines;
}

} // namespace

// The templates share the defaults rather than copying them; the temporary holders give only their
// shared pointers.
void TZolServerMessages::Create() {
  FExceptionTemplate.Assign(TZolSharedLines(defaultExceptionTemplate()));
  FInvalidSessionTemplate.Assign(TZolSharedLines(defaultMessageTemplate()));
  FTerminateTemplate.Assign(TZolSharedLines(defaultMessageTemplate()));
  FInvalidSessionMessage = kZolInvalidSessionMessage;
  FTerminateMessage = kZolTerminateMessage;
  FLoadingMessage = kZolLoadingMessage;
  FUnavailableErrMsg = kZolUnavailableErrMsg;
}

plat::TStrings* TZolServerMessages::ExceptionTemplate() {
  return FExceptionTemplate.Edit();
}
void TZolServerMessages::SetExceptionTemplate(plat::TStrings* Value) {
  FExceptionTemplate.Assign(Value);
}
plat::TStrings* TZolServerMessages::InvalidSessionTemplate() {
  return FInvalidSessionTemplate.Edit();
}
void TZolServerMessages::SetInvalidSessionTemplate(plat::TStrings* Value) {
  FInvalidSessionTemplate.Assign(Value);
}
plat::TStrings* TZolServerMessages::TerminateTemplate() {
  return FTerminateTemplate.Edit();
}
void TZolServerMessages::SetTerminateTemplate(plat::TStrings* Value) {
  FTerminateTemplate.Assign(Value);
}

bool TZolServerMessages::IsExceptionTemplateStored() const {
  return templateDiffers(FExceptionTemplate, defaultExceptionTemplate());
}
bool TZolServerMessages::IsInvalidSessionTemplateStored() const {
  return templateDiffers(FInvalidSessionTemplate, defaultMessageTemplate());
}
bool TZolServerMessages::IsTerminateTemplateStored() const {
  return templateDiffers(FTerminateTemplate, defaultMessageTemplate());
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

// Default only when none of the seven settings would be stored.
bool TZolServerMessages::IsDefault() const {
  return !(IsExceptionTemplateStored() || IsInvalidSessionTemplateStored() || IsTerminateTemplateStored() ||
           IsInvalidSessionMessageStored() || IsTerminateMessageStored() || IsLoadingMessageStored() ||
           IsUnavailableErrMsgStored());
}

// Copies field by field to another TZolServerMessages; a template that only shares stays shared in
// the destination. Any other destination goes to the inherited AssignTo.
void TZolServerMessages::AssignTo(plat::TPersistent* Dest) {
  if (auto* d = plat::ObjectAs<TZolServerMessages>(Dest)) {
    d->FExceptionTemplate.Assign(FExceptionTemplate);
    d->FInvalidSessionTemplate.Assign(FInvalidSessionTemplate);
    d->FTerminateTemplate.Assign(FTerminateTemplate);
    d->FInvalidSessionMessage = FInvalidSessionMessage;
    d->FTerminateMessage = FTerminateMessage;
    d->FLoadingMessage = FLoadingMessage;
    d->FUnavailableErrMsg = FUnavailableErrMsg;
    return;
  }
  inherited::AssignTo(Dest);
}

} // namespace zol
