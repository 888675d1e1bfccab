// The values of a form's input fields that the browser posts with every event ("_fp_"), and
// their application to one input field.
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIPostedValues.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <exception>
#include <utility>

namespace zol {

namespace {

String entryName(const String& Entry) {
  return Entry.substr(0, Entry.find('='));
}

String entryValue(const String& Entry) {
  const size_t eq = Entry.find('=');
  return eq == String::npos ? String() : Entry.substr(eq + 1);
}

// Keeps handlers run by value changes from blocking the request, for as long as it lives.
class TBlockingOff {
public:
  TBlockingOff() {
    IZolWebSession* session = ZolWebSession();
    if (session && session->SynchronousOptions() != syncLessSafe) {
      FSession = session;
      FSession->DisableBlocking();
    }
  }
  ~TBlockingOff() {
    if (FSession)
      FSession->EnableBlocking();
  }
  TBlockingOff(const TBlockingOff&) = delete;
  TBlockingOff& operator=(const TBlockingOff&) = delete;

private:
  IZolWebSession* FSession = nullptr;
};

bool onlySessionId(plat::TStrings* List) {
  return List->Count() == 1 && entryName(List->Strings(0)) == "_S_ID";
}

// Each field of Field takes the first entry of its name, which is used up whether or not the
// field may take it.
void applyToFormControl(TZolFormControl* Field, plat::TStrings* List) {
  plat::TComponentRef<TZolFormControl> field(Field);
  for (int i = 0; field && i < field->GetFormControlCount() && List->Count() > 0; ++i) {
    const String name = field->GetFormControlJSName(i);
    if (name.empty())
      continue;
    const int entry = zolFindPostedEntry(List, name);
    if (entry < 0)
      continue;
    const String value = entryValue(List->Strings(entry));
    List->Delete(entry);
    if (field->CanSetRemoteValue(i))
      field->SetRemoteValue(i, value);
  }
}

// The index after Child in Parent's child list; Index itself when Child is no child any more
// (freed or moved away), so that the child that took its place is not skipped.
int nextChildIndex(plat::TWinControl* Parent, plat::TControl* Child, int Index) {
  if (!Child)
    return Index;
  for (int i = 0; i < Parent->ControlCount(); ++i)
    if (Parent->Controls(i) == Child)
      return i + 1;
  return Index;
}

} // namespace

// ---- TZolContainer

void TZolContainer::AssignFieldValues(const String& Values, plat::TStrings* InList) {
  plat::TAutoFree<plat::TStringList> ownList;
  plat::TAutoFree<plat::TStringList> events;
  plat::TStrings* list = InList;
  if (!list) {
    ownList.reset(plat::NewObject<plat::TStringList>());
    events.reset(plat::NewObject<plat::TStringList>());
    zolSplitPostedValues(Values, ownList.get(), events.get());
    list = ownList.get();
  }
  TBlockingOff blockingOff;
  // A handler run by a value change may free the container.
  plat::TComponentRef<TZolContainer> self(this);
  std::exception_ptr failure;
  try {
    if (list->Count() > 0 && !onlySessionId(list)) {
      // A web form's fields are the children of its form.
      plat::TComponentRef<plat::TWinControl> target(GetContainerWinControl());
      for (int i = 0; self && target && i < target->ControlCount() && list->Count() > 0;) {
        plat::TComponentRef<plat::TControl> child(target->Controls(i));
        if (auto* field = plat::ObjectAs<TZolFormControl>(child.Get()))
          applyToFormControl(field, list);
        else if (auto* container = plat::ObjectAs<TZolContainer>(child.Get()))
          container->AssignFieldValues(String(), list);
        if (self && target)
          i = nextChildIndex(target.Get(), child.Get(), i);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  ownList.reset();
  if (self && events && events->Count() > 0) {
    try {
      AssignFieldValues(String(), events.get());
    } catch (...) {
      // The first failure is the one reported.
      if (!failure)
        failure = std::current_exception();
    }
  }
  events.reset();
  if (failure)
    std::rethrow_exception(failure);
}

// ---- TZolFormControl

void TZolFormControl::SetRemoteValue(int Index, const String& Value) {
  // Applying may free the control: nothing of it is touched afterwards then.
  plat::TComponentRef<TZolFormControl> self(this);
  struct TFlagsOff {
    plat::TComponentRef<TZolFormControl>& Field;
    ~TFlagsOff() {
      if (Field)
        Field->FRemoteUpdate = Field->FSelfUpdating = false;
    }
  } flagsOff{self};
  FRemoteUpdate = FSelfUpdating = true;
  String fieldValue = Value;
  const bool compound = zolReadCompoundValue(Value, FSubmitState, FStateValue, fieldValue);
  try {
    // Refused as a field refuses a value it cannot convert: the browser learns that the
    // submission arrived, and the field keeps what it held.
    if (zolHasReservedMarks(FStateValue, false) || zolHasReservedMarks(fieldValue, TakesEventValues()))
      throw plat::Exception(kReservedMarkError);
    // The browser gives each new text of a field a new submit state, so the same compound value
    // from the same browser field is a copy of a submission already applied. A browser field
    // whose numbering starts again is a new object with a name of its own.
    const String fieldName = compound && Index >= 0 ? GetFormControlJSName(Index) : String();
    const size_t slot = size_t(Index);
    const bool again = !fieldName.empty() && slot < FAppliedValues.size() &&
                       FAppliedValues[slot].FieldName == fieldName && FAppliedValues[slot].Value == Value;
    if (!again) {
      DoSetRemoteValue(Index, fieldValue);
      if (!fieldName.empty() && self) {
        if (FAppliedValues.size() <= slot)
          FAppliedValues.resize(slot + 1);
        FAppliedValues[slot] = {fieldName, Value};
      }
    }
  } catch (...) {
    if (self)
      ResetOriginalValue(Index);
    throw;
  }
  if (self)
    ResetOriginalValue(Index);
}

String TZolFormControl::GetRemoteValue(int) {
  return String();
}

void TZolFormControl::ResetOriginalValue(int Index) {
  if (TExtObject* field = GetFormControl(Index))
    JSCallGlobal("_rsov_", {field, FSubmitState}, field);
}

void TZolFormControl::SetOriginalValue(const plat::Variant& Value, TExtObject* TargetJS) {
  TExtObject* target = TargetJS ? TargetJS : GetJSMainControl();
  if (!target)
    return;
  if (plat::VarIsEmpty(Value))
    JSCallGlobal("_sfv_", {target, FSubmitState}, target);
  else
    JSCallGlobal("_sfv_", {target, FSubmitState, Value}, target);
}

void TZolFormControl::SetStateValue(const String& Value) {
  FStateValue = Value;
  FStateChanged = true;
}

} // namespace zol
