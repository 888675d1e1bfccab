#pragma once
// The program's named binary resources (form resources, version data), found by name without
// regard to case, and the reading of a component's form resources: every class level of the
// instance that has one, the deepest ancestor first.
#include "platform/rtl/Component.h"
#include "platform/rtl/Stream.h"

#include <cstddef>
#include <cstdint>

namespace plat {

struct TResourceData {
  const uint8_t* Data;
  size_t Size;
};

// Files Data (which must live as long as the program: an embedded array) under Name; a later
// registration of the name replaces the earlier one.
void RegisterResource(const String& Name, const uint8_t* Data, size_t Size);
// The resource of a name, null when there is none.
const TResourceData* FindResource(const String& Name);

// A read-only stream over a resource.
class TResourceStream : public TStream {
  PLAT_CLASS(TResourceStream, TStream)
public:
  // EResNotFound "Resource X not found" when there is no such resource.
  virtual void Create(const String& ResName);

  int64_t Read(void* Buffer, int64_t Count) override;
  // EStreamError: resources cannot be changed.
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return int64_t(FSize); }
  const uint8_t* Memory() const { return FData; }

private:
  const uint8_t* FData = nullptr; // not owned: the embedded array
  size_t FSize = 0;
  int64_t FPosition = 0;
};

// Reads the resource ResName into Instance when there is one; answers whether there was.
bool InternalReadComponentRes(const String& ResName, TComponent* Instance);
// The same, raising EResNotFound when there is none.
TComponent* ReadComponentRes(const String& ResName, TComponent* Instance);

// Reads the resources named after the classes of Instance, from the class below RootAncestor
// down to the instance's own, under the global name space lock and (unless the instance is
// being loaded already) in a loading phase of its own; answers whether any level had one.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);

} // namespace plat
