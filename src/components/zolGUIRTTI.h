#pragma once
// Whether objects live in web mode, and access to published properties by name.
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "platform/rtti/Published.h"
#include "platform/sys/Threads.h"

#include <atomic>

namespace zol {

// True until the server module's pre-initialisation: while it is set every framework object is
// made as a desktop (mirror) object, whatever thread makes it.
extern std::atomic<bool> ZolDesignMode;
// The thread of the desktop side (the main thread), recorded when the server module starts.
extern std::atomic<plat::TThreadID> VCLThreadId;

// Whether an object made now belongs to a browser session: not while designing, and never on the
// desktop side's thread.
bool ZolWebMode();
// Records the calling thread as the desktop side's.
void InitVCLThreadId();

// Sets the design flag and the desktop side's thread for a scope and puts the previous values back.
class TZolWebModeScope {
public:
  TZolWebModeScope(bool DesignMode, plat::TThreadID ThreadId);
  ~TZolWebModeScope();
  TZolWebModeScope(const TZolWebModeScope&) = delete;
  TZolWebModeScope& operator=(const TZolWebModeScope&) = delete;

private:
  bool FDesignMode;
  plat::TThreadID FThreadId;
};

using String = std::string;

// By-name access to published properties. Nothing happens for a null object. With
// OnlyIfPublished a name that is not published is passed over; without it the platform's
// property error is raised. The getters clear the value first.
void SetProperty(plat::TObject* Obj, const String& Name, const plat::Variant& Value, bool OnlyIfPublished);
void GetProperty(plat::TObject* Obj, const String& Name, bool OnlyIfPublished, plat::Variant& Value);
void SetClassProperty(plat::TObject* Obj, const String& Name, plat::TObject* Value, bool OnlyIfPublished);
void GetClassProperty(plat::TObject* Obj, const String& Name, bool OnlyIfPublished, plat::TObject*& Value);
void SetMethodProperty(plat::TObject* Obj, const String& Name, bool OnlyIfPublished, plat::TMethod::Code Code,
                       plat::TObject* Data);
// A set-typed property through a buffer of Size bytes (the set's members from bit 0 of the
// first byte); a size beyond 4 bytes raises "GetSetProperty: Unexpected buffer size!" or
// "SetSetProperty: Unexpected buffer size!", and so does a negative one.
void GetSetProperty(plat::TObject* Obj, const String& Name, int Size, void* Buffer);
void SetSetProperty(plat::TObject* Obj, const String& Name, int Size, const void* Buffer);

// The declaration of a property that an ancestor of the object's class made with another
// setter (getter): a class that redeclares a property of its ancestor with its own accessor can
// still reach the ancestor's. Declarations that keep the accessor are passed over; when every
// ancestor's declaration has the same accessor, the topmost one; null when the property is not
// published.
plat::PPropInfo GetInheritedPropInfo_SetProc(plat::TObject* Obj, const String& Name);
plat::PPropInfo GetInheritedPropInfo_GetProc(plat::TObject* Obj, const String& Name);
// Access through those declarations; "SetInheritedPropValue: Property [Name] not found." and
// "GetInheritedPropValue: Property [Name] not found." when there is none.
void SetInheritedPropValue(plat::TObject* Obj, const String& Name, const plat::Variant& Value);
void GetInheritedPropValue(plat::TObject* Obj, const String& Name, plat::Variant& Value);

// Access to a property of Target, or of Obj when Target is null: a framework component or
// control takes the plain published property, any other object its ancestor's declaration (the
// messages above when there is none).
void SetInheritedProperty(plat::TObject* Obj, const String& Name, const plat::Variant& Value,
                          plat::TObject* Target = nullptr);
void GetInheritedProperty(plat::TObject* Obj, const String& Name, plat::TObject* Target,
                          plat::Variant& Value);
void SetInheritedMethod(plat::TObject* Obj, const String& Name, const plat::TMethod& Value,
                        plat::TObject* Target = nullptr);
void GetInheritedMethod(plat::TObject* Obj, const String& Name, plat::TObject* Target, plat::TMethod& Value);
void SetInheritedClassProperty(plat::TObject* Obj, const String& Name, plat::TObject* Value,
                               plat::TObject* Target = nullptr);
void GetInheritedClassProperty(plat::TObject* Obj, const String& Name, plat::TObject* Target,
                               plat::TObject*& Value);

// Sets each "name=value" line of Lines as text on the published property of that name; lines
// naming no published property are passed over.
void SetComponentProps(plat::TObject* Obj, plat::TStrings* Lines);
// When List is null: a new list (the caller's) of the names of every published property of
// AClass, its ancestors' included. An existing list is left as it is.
void GetExtFormProps(plat::TClass AClass, plat::TStringList*& List);
// Deletes Name from the list when it is there.
void RemoveFormProps(plat::TStrings* List, const String& Name);

} // namespace zol
