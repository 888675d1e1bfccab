#pragma once
// The binary component-streaming format's constants and the base of its reader and writer.
// A stream starts with "TPF0"; an object is an optional prefix byte (0xF0 | flags, then the
// child position when ffChildPos), its class and name as short strings, its properties (name,
// value) up to a null byte, its children up to a null byte. Values start with a type byte.
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <functional>

namespace plat {

enum class TValueType : uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble,
};
using enum TValueType;

enum class TFilerFlag { ffInherited, ffChildPos, ffInline };
using enum TFilerFlag;
using TFilerFlags = TSet<TFilerFlag>;

inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

// Extended values are stored as the 80-bit x87 format, which long double is here.
inline constexpr int kExtendedSize = 10;

// Deeper nesting of objects, lists or collections is taken for a damaged stream.
inline constexpr int kMaxNesting = 200;

// A class name's length byte must stay below the flags prefix (0xF0..0xFF) that may stand in
// its place, or the reader takes the name for a prefix.
inline constexpr size_t kMaxClassNameLength = 0xF0;

class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader*)>;
using TWriterProc = std::function<void(TWriter*)>;
using TStreamProc = std::function<void(TStream*)>;

// What a reader and a writer share: the stream, the root being read or written and the
// ancestor, and the way a persistent defines data of its own (DefineProperties).
class TFiler : public TObject {
  PLAT_CLASS(TFiler, TObject)
public:
  // The construction step; the stream is not owned.
  virtual void Create(TStream* Stream, int BufSize);

  // Unpublished data of the object being filed, by name: a reader calls ReadData when the name
  // is the property it reads; a writer calls WriteData when HasData.
  virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;

  TStream* Stream() const { return FStream; }
  TComponent* Root() const { return FRoot; }
  virtual void SetRoot(TComponent* Value) { FRoot = Value; }
  TComponent* LookupRoot() const { return FLookupRoot; }
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* Value) { FAncestor = Value; }
  bool IgnoreChildren() const { return FIgnoreChildren; }
  void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }

protected:
  TStream* FStream = nullptr; // not owned
  int FBufSize = 4096;
  TComponent* FRoot = nullptr;       // not owned
  TComponent* FLookupRoot = nullptr; // not owned
  TPersistent* FAncestor = nullptr;  // not owned
  bool FIgnoreChildren = false;
};

// Finds a component by a name path from Root: names separated by "." or "->", each one owned
// by the previous; "Owner" stands for the component reached so far.
TComponent* FindNestedComponent(TComponent* Root, const String& NamePath);

// Forgets the pending references that a component's reading left for later (the component is
// going); the component destructor calls it for components in the csFixups state.
void RemoveFixups(TComponent* Instance);

} // namespace plat
