// The values of a form's input fields that the browser posts with every event ("_fp_"), and
// their application to one input field.
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIPostedValues.h"
#include "platform/http/UrlCoding.h"
#include "platform/http/WireText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <exception>
#include <utility>
#include <vector>

namespace zol {

namespace {

// The characters of Windows-1252 at 0x80 to 0x9F; the five bytes it leaves undefined stand for
// their own code points.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(String& Into, unsigned CodePoint) {
  if (CodePoint < 0x80) {
    Into += char(CodePoint);
  } else if (CodePoint < 0x800) {
    Into += char(0xC0 | (CodePoint >> 6));
    Into += char(0x80 | (CodePoint & 0x3F));
  } else {
    Into += char(0xE0 | (CodePoint >> 12));
    Into += char(0x80 | ((CodePoint >> 6) & 0x3F));
    Into += char(0x80 | (CodePoint & 0x3F));
  }
}

// Every byte read as a Windows-1252 character; no byte is refused.
String windows1252ToText(const std::string& Bytes) {
  String text;
  text.reserve(Bytes.size());
  for (const unsigned char b : Bytes) {
    if (b >= 0x80 && b < 0xA0)
      appendUtf8(text, kWindows1252High[b - 0x80]);
    else
      appendUtf8(text, b);
  }
  return text;
}

String entryName(const String& Entry) {
  return Entry.substr(0, Entry.find('='));
}

String entryValue(const String& Entry) {
  const size_t eq = Entry.find('=');
  return eq == String::npos ? String() : Entry.substr(eq + 1);
}

// The index of the first entry named Name (letter case aside), or -1.
int findEntry(plat::TStrings* List, const String& Name) {
  for (int i = 0; i < List->Count(); ++i)
    if (plat::SameText(entryName(List->Strings(i)), Name))
      return i;
  return -1;
}

// The posted text as entries name=value, in text order, each value decoded. Empty values are
// dropped; event values go to Events, where the first of a name in the text wins.
void splitPostedValues(const String& Values, plat::TStrings* Into, plat::TStrings* Events) {
  // The whole list is percent-encoded once more than its values.
  const String text = windows1252ToText(plat::percentDecode(Values));
  const std::vector<plat::TWirePair> entries = plat::splitPairs(text);
  std::vector<String> kept;
  for (size_t i = entries.size(); i-- > 0;) {
    const String name = plat::stripReservedMarks(String(entries[i].Name));
    const String value = zolPostedValueText(String(entries[i].Value));
    if (value.empty())
      continue;
    const String entry = name + "=" + value;
    if (!zolIsEventValue(value)) {
      kept.push_back(entry);
      continue;
    }
    const int existing = findEntry(Events, name);
    if (existing >= 0)
      Events->Put(existing, entry);
    else
      Events->Add(entry);
  }
  for (size_t i = kept.size(); i-- > 0;)
    Into->Add(kept[i]);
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
    const int entry = findEntry(List, name);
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
    splitPostedValues(Values, ownList.get(), events.get());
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
  zolReadCompoundValue(Value, FSubmitState, FStateValue, fieldValue);
  try {
    DoSetRemoteValue(Index, fieldValue);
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
