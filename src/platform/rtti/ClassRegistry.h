#pragma once
// The registry of classes that form resources may name. Names are found without regard to
// case; registering a class registers its ancestors up to TPersistent, as the reader may meet
// any of them.
#include "platform/rtl/Object.h"

#include <initializer_list>

namespace plat {

// EFilerError "A class named X already exists" when another class holds the name.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> AClasses);
void UnRegisterClass(TClass AClass);

// The registered class of a name: GetClass answers null when none, FindClass raises
// EClassNotFound "Class X not found".
TClass GetClass(const String& AClassName);
TClass FindClass(const String& ClassName);

} // namespace plat
