/*
 * Reads the binary component stream and rebuilds a tree of components from it. A buffered byte
 * layer under TReader decodes tagged values: integers, floats, strings, sets, lists and
 * collections. On top of it, ReadRootComponent and ReadComponent create or find components, set
 * their published properties and skip data they cannot use. References to components are not set
 * at once: ReadData collects them as fix-ups and resolves them against the lookup root after the
 * subtree is read. Names that point into another root go to a process-wide list, guarded by a
 * recursive mutex, which GlobalFixupReferences resolves once FindGlobalComponent knows that root.
 * Format errors set FFormatError and are rethrown rather than offered to OnError, while value
 * errors may be accepted by OnError so that reading goes on after the value.
 */
#include "platform/streaming/Reader.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/PropAccess.h"
#include "platform/streaming/GlobalNames.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

namespace plat {

PLAT_IMPLEMENT_CLASS(TFiler, TObject)
PLAT_IMPLEMENT_CLASS(TReader, TFiler)

void TFiler::Create(TStream* Stream, int BufSize) {
  FStream = Stream;
  FBufSize = BufSize;
}

namespace {

// The process-wide name-setting hook. SetReaderSetNameProc swaps it atomically and returns the
// previous one. While it is null, SetName falls back to DefaultSetName.
std::atomic<TReaderSetNameProc> gSetNameProc{nullptr};

// Bytes of a long value are read in pieces of this size, so a damaged length runs into the end
// of the stream before it can make a large allocation.
constexpr int64_t kChunk = 64 * 1024;

// Counts one level of nesting for as long as it lives.
struct Nesting {
  int& depth;
  // The depth is raised before the caller compares it with kMaxNesting, so the check sees the
  // level just entered. The destructor lowers it even when the read throws, which keeps FDepth
  // right after an error that OnError handled.
  explicit Nesting(int& d) : depth(d) { ++depth; }
  ~Nesting() { --depth; }
};

// References to components of other roots, waiting until FindGlobalComponent knows the root.
struct GlobalFixup {
  TPersistent* Instance;
  TComponent* Holder;
  PPropInfo PropInfo;
  String RootName;
  String Name;
  const void* Scope; // the scope that was current when the reference was left pending
  // Set instead of erasing while a resolving pass walks gFixups by index, so the indexes stay
  // valid. Entries marked this way are erased once no pass runs.
  bool Dead = false;
};

std::atomic<TFixupScopeProc> gFixupScopeProc{nullptr};

// A pass resolves only the fix-ups stored under the scope that is current when it runs. Without a
// hook every scope is null, so all fix-ups share one scope.
const void* currentFixupScope() {
  TFixupScopeProc proc = gFixupScopeProc.load();
  return proc ? proc() : nullptr;
}

// Recursive because a finder called while resolveGlobalFixups holds the lock may read further
// roots, and those reads lock again on the same thread.
std::recursive_mutex gFixupsLock;
std::vector<GlobalFixup> gFixups;
std::vector<TComponent*> gFinished; // holders whose fix-ups were resolved in the current pass
// True while resolveGlobalFixups walks gFixups. Nested passes then return at once, and
// forgetFixups only marks entries instead of erasing them.
bool gProcessing = false;

// Drops the fix-ups whose holder goes; while a pass runs, they are only marked.
template <class Pred> void forgetFixups(Pred goes) {
  std::lock_guard lock(gFixupsLock);
  for (GlobalFixup& f : gFixups)
    if (goes(f.Holder))
      f.Dead = true;
  // A holder that goes is also dropped from gFinished, so the end of the running pass never
  // changes the state of a component that is gone.
  std::erase_if(gFinished, goes);
  if (!gProcessing)
    std::erase_if(gFixups, [](const GlobalFixup& f) { return f.Dead; });
}

// Walks the Owner chain starting at c itself, so a root counts as owned by itself.
bool ownedBy(TComponent* c, TComponent* root) {
  for (; c; c = c->Owner())
    if (c == root)
      return true;
  return false;
}

// Valid UTF-8 is kept as it is. Otherwise each byte is appended as the code point of its own
// value, for example a lone byte 0xE9 becomes U+00E9.
String latin1OrUtf8(const String& bytes) {
  if (IsValidUtf8(bytes))
    return bytes;
  String result;
  for (unsigned char b : bytes)
    AppendUtf8(result, char32_t(b));
  return result;
}

// The tags that can carry the optional index in front of a collection item.
bool isIntegerValue(TValueType t) {
  return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64;
}

} // namespace

TReaderSetNameProc SetReaderSetNameProc(TReaderSetNameProc Proc) {
  return gSetNameProc.exchange(Proc);
}

TFixupScopeProc SetFixupScopeProc(TFixupScopeProc Proc) {
  return gFixupScopeProc.exchange(Proc);
}

// --- Construction ---

void TReader::Create(TStream* Stream, int BufSize) {
  inherited::Create(Stream, BufSize);
  // The buffer holds at least 16 bytes, whatever BufSize is asked for.
  FBuffer.resize(size_t(std::max(BufSize, 16)));
  // Kept so that seekTo and Destroy can position the stream by absolute offset FStartPos +
  // FConsumed. When it is negative, seekTo fails and Destroy seeks relative to the current
  // position instead.
  FStartPos = Stream->Position();
}

void TReader::Destroy() {
  // Leave the stream just after what was read, as if it had been read byte by byte.
  if (FStream && FBufEnd > FBufPos) {
    // Example: the reader started at 100 and handed out 30 bytes, so the stream goes to 130.
    // Otherwise it moves back by the bytes still unread in the buffer.
    if (FStartPos >= 0)
      FStream->Seek(FStartPos + FConsumed, soBeginning);
    else
      FStream->Seek(-int64_t(FBufEnd - FBufPos), soCurrent);
  }
  inherited::Destroy();
}

// --- Bytes ---

bool TReader::fill() {
  // Refills only when the buffer is used up. It returns false at the end of the stream or when
  // Read reports a count of zero or less.
  if (FBufPos < FBufEnd)
    return true;
  int64_t n = FStream->Read(FBuffer.data(), int64_t(FBuffer.size()));
  FBufPos = 0;
  FBufEnd = n > 0 ? size_t(n) : 0;
  return FBufEnd > 0;
}

uint8_t TReader::peekByte() {
  // Running past the end is a format error, so callers never see a byte that does not exist.
  if (!fill())
    formatError("Stream read error");
  return FBuffer[FBufPos];
}

uint8_t TReader::readByte() {
  uint8_t b = peekByte();
  ++FBufPos;
  // FConsumed counts the bytes handed out, measured from FStartPos. Error messages and seekTo use
  // it.
  ++FConsumed;
  return b;
}

void TReader::Read(void* Buffer, int64_t Count) {
  // A negative count means a damaged length. A count of zero reads nothing.
  if (Count < 0)
    formatError("Invalid stream format");
  auto* out = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    if (!fill())
      formatError("Stream read error");
    size_t n = size_t(std::min<int64_t>(Count, int64_t(FBufEnd - FBufPos)));
    std::memcpy(out, FBuffer.data() + FBufPos, n);
    out += n;
    FBufPos += n;
    FConsumed += int64_t(n);
    Count -= int64_t(n);
  }
}

// Reads through a 256-byte scratch buffer rather than seeking. This works on streams that cannot
// seek, and it still raises the read error at the end of the stream.
void TReader::skipBytes(int64_t Count) {
  uint8_t scratch[256];
  while (Count > 0) {
    int64_t n = std::min<int64_t>(Count, sizeof scratch);
    Read(scratch, n);
    Count -= n;
  }
}

int32_t TReader::readLength() {
  uint8_t b[4];
  Read(b, 4);
  // The length is four bytes, least significant first: 10 00 00 00 gives 16. A set top bit makes
  // the value negative, and it is then rejected, so lengths go up to 2^31-1.
  int32_t len = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  if (len < 0)
    formatError("Invalid stream format");
  return len;
}

namespace {

// Bytes are taken least significant first. The bit pattern is copied into T, so float and double
// come out from their stored bits rather than by converting a number.
template <class T> T fromLittleEndian(const uint8_t* b) {
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    v |= uint64_t(b[i]) << (8 * i);
  T result;
  std::memcpy(&result, &v, sizeof(T));
  return result;
}

} // namespace

void TReader::formatError(const String& Message) {
  // The flag makes every catch that could hand the error to OnError rethrow it instead. The
  // message carries the byte offset FConsumed.
  FFormatError = true;
  throw EReadError(Message + " at byte " + IntToStr(FConsumed));
}

void TReader::propValueError() {
  // Leaves FFormatError alone, so OnError may accept this error.
  throw EReadError("Invalid property value");
}

void TReader::seekTo(int64_t Consumed) {
  if (FStartPos < 0 || FStream->Seek(FStartPos + Consumed, soBeginning) < 0)
    formatError("Stream read error");
  // The buffer is dropped so that the next read refills from the new position.
  FBufPos = FBufEnd = 0;
  FConsumed = Consumed;
}

// --- Values ---

TValueType TReader::NextValue() {
  uint8_t b = peekByte();
  // Peeks without consuming. A byte above vaDouble's value is a format error.
  if (b > uint8_t(vaDouble))
    formatError("Invalid stream format");
  return TValueType(b);
}

TValueType TReader::ReadValue() {
  TValueType t = NextValue();
  readByte();
  return t;
}

// If the tag does not match, this raises a value error that OnError may handle, and the byte stays
// unread. expectValue instead consumes the byte first and raises a format error.
void TReader::CheckValue(TValueType Value) {
  if (NextValue() != Value)
    propValueError();
  readByte();
}

void TReader::expectValue(TValueType Value) {
  if (ReadValue() != Value)
    formatError("Invalid stream format");
}

void TReader::ReadSignature() {
  char sig[4];
  Read(sig, 4);
  if (std::memcmp(sig, FilerSignature, 4) != 0)
    formatError("Invalid stream format");
}

void TReader::ReadPrefix(TFilerFlags& Flags, int& AChildPos) {
  Flags = TFilerFlags();
  uint8_t b = peekByte();
  // Only a byte whose high nibble is F is a prefix. Otherwise nothing is consumed, Flags is empty
  // and AChildPos is left unchanged.
  if ((b & 0xF0) != 0xF0)
    return;
  readByte();
  // The low three bits are the flags: 0xF5 gives the bits 0x05.
  Flags = TFilerFlags::FromBits(b & 0x07);
  if (Flags.Contains(ffChildPos)) {
    TValueType t = NextValue();
    if (t != vaInt8 && t != vaInt16 && t != vaInt32)
      formatError("Invalid stream format");
    AChildPos = ReadInteger();
  }
}

int32_t TReader::ReadInteger() {
  uint8_t b[4];
  switch (NextValue()) {
  case vaInt8:
    readByte();
    // Sign-extended, so 0xFF reads as -1.
    return int8_t(readByte());
  case vaInt16:
    readByte();
    Read(b, 2);
    return fromLittleEndian<int16_t>(b);
  case vaInt32:
    readByte();
    Read(b, 4);
    return fromLittleEndian<int32_t>(b);
  default:
    propValueError();
  }
}

// Smaller integer tags go through ReadInteger. Other tags raise a value error there.
int64_t TReader::ReadInt64() {
  if (NextValue() != vaInt64)
    return ReadInteger();
  readByte();
  uint8_t b[8];
  Read(b, 8);
  return fromLittleEndian<int64_t>(b);
}

// Any numeric tag is accepted here. vaDate is read as a double, and integers are converted.
long double TReader::ReadFloat() {
  uint8_t b[kExtendedSize];
  switch (NextValue()) {
  case vaExtended: {
    readByte();
    Read(b, kExtendedSize);
    static_assert(std::numeric_limits<long double>::digits == 64,
                  "long double must be the x87 extended type");
    long double v = 0;
    // The ten stored bytes are copied as they are into the x87 extended value.
    std::memcpy(&v, b, kExtendedSize);
    return v;
  }
  case vaDouble:
  case vaDate:
    readByte();
    Read(b, 8);
    return fromLittleEndian<double>(b);
  case vaSingle:
    readByte();
    Read(b, 4);
    return fromLittleEndian<float>(b);
  case vaCurrency:
    readByte();
    Read(b, 8);
    // The stored integer is in ten-thousandths: 12345 gives 1.2345.
    return static_cast<long double>(fromLittleEndian<int64_t>(b)) / 10000.0L;
  case vaInt8:
  case vaInt16:
  case vaInt32:
  case vaInt64:
    return static_cast<long double>(ReadInt64());
  default:
    propValueError();
  }
}

float TReader::ReadSingle() {
  long double v = ReadFloat();
  // Infinities and NaN pass through. A finite value such as 1e39 that does not fit a float is a
  // value error rather than a silent overflow.
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
    propValueError();
  return static_cast<float>(v);
}

double TReader::ReadDouble() {
  long double v = ReadFloat();
  if (std::isfinite(v) && std::fabs(v) > DBL_MAX)
    propValueError();
  return static_cast<double>(v);
}

TDateTime TReader::ReadDate() {
  // Goes through ReadDouble, so any numeric tag is accepted as a date.
  return ReadDouble();
}

Currency TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    readByte();
    uint8_t b[8];
    Read(b, 8);
    return Currency{fromLittleEndian<int64_t>(b)};
  }
  // The value is rounded in the current rounding mode: 1.23456 gives 12345.6, which becomes 12346
  // when rounding to nearest.
  long double scaled = std::nearbyint(ReadFloat() * 10000.0L);
  // The bound stays under the int64 range. NaN fails the comparison and is rejected too.
  if (!(std::fabs(scaled) < 9.2e18L))
    propValueError();
  return Currency{static_cast<int64_t>(scaled)};
}

bool TReader::ReadBoolean() {
  TValueType t = NextValue();
  if (t != vaTrue && t != vaFalse)
    propValueError();
  readByte();
  return t == vaTrue;
}

char TReader::ReadChar() {
  std::u16string s = ReadWideString();
  // The string must be exactly one UTF-16 unit no greater than 0xFF, so "ab" and "€" are both
  // rejected.
  if (s.size() != 1 || s[0] > 0xFF)
    propValueError();
  return char(s[0]);
}

char16_t TReader::ReadWideChar() {
  std::u16string s = ReadWideString();
  if (s.size() != 1)
    propValueError();
  return s[0];
}

// A raw short string: no tag, a single length byte and at most 255 bytes.
String TReader::ReadStr() {
  uint8_t len = readByte();
  String s(len, '\0');
  Read(s.data(), len);
  return s;
}

String TReader::ReadString() {
  TValueType t = NextValue();
  if (t == vaWString)
    return Utf16ToUtf8(ReadWideString());
  if (t != vaString && t != vaLString && t != vaUTF8String)
    propValueError();
  readByte();
  // vaString has a one-byte length, while vaLString and vaUTF8String have a four-byte length.
  int64_t len = t == vaString ? readByte() : readLength();
  String s;
  // The string grows in kChunk steps. A length of 200000 reads 65536, 131072, 196608 and then
  // 200000 bytes, so a false length fails at the end of the stream first.
  while (int64_t(s.size()) < len) {
    size_t old = s.size();
    s.resize(old + size_t(std::min(kChunk, len - int64_t(old))));
    Read(s.data() + old, int64_t(s.size() - old));
  }
  // Only vaUTF8String is taken as UTF-8 without a check. The other tags may hold Latin-1 bytes.
  return t == vaUTF8String ? s : latin1OrUtf8(s);
}

std::u16string TReader::ReadWideString() {
  // Narrow tags are read by ReadString and converted to UTF-16.
  if (NextValue() != vaWString)
    return Utf8ToUtf16(ReadString());
  readByte();
  // The length counts UTF-16 units of two bytes each. They are read 256 units at a time and stored
  // low byte first.
  int64_t len = readLength();
  std::u16string s;
  uint8_t b[2 * 256];
  while (int64_t(s.size()) < len) {
    int64_t n = std::min<int64_t>(256, len - int64_t(s.size()));
    Read(b, 2 * n);
    for (int64_t i = 0; i < n; ++i)
      s.push_back(char16_t(b[2 * i] | b[2 * i + 1] << 8));
  }
  return s;
}

// The word tags give fixed spellings, so an identifier may also be stored as one of the tags
// vaFalse, vaTrue, vaNil or vaNull.
String TReader::ReadIdent() {
  switch (NextValue()) {
  case vaIdent:
    readByte();
    return ReadStr();
  case vaFalse:
    readByte();
    return "False";
  case vaTrue:
    readByte();
    return "True";
  case vaNil:
    readByte();
    return "nil";
  case vaNull:
    readByte();
    return "Null";
  default:
    propValueError();
  }
}

void TReader::skipSetBody() {
  // An empty name ends a set.
  while (!ReadStr().empty()) {
  }
}

// Consumes one value of any tag by reading its tag and skipping the payload size that the tag
// implies. Lists and collections recurse, and each level counts against kMaxNesting.
void TReader::SkipValue() {
  Nesting nest(FDepth);
  if (FDepth > kMaxNesting)
    formatError("Values nested too deeply");
  switch (ReadValue()) {
  case vaNull:
  case vaFalse:
  case vaTrue:
  case vaNil:
    break;
  case vaList:
    while (!EndOfList())
      SkipValue();
    expectValue(vaNull);
    break;
  case vaInt8:
    skipBytes(1);
    break;
  case vaInt16:
    skipBytes(2);
    break;
  case vaInt32:
  case vaSingle:
    skipBytes(4);
    break;
  case vaExtended:
    skipBytes(kExtendedSize);
    break;
  case vaString:
  case vaIdent:
    ReadStr();
    break;
  case vaBinary:
  case vaLString:
  case vaUTF8String:
    skipBytes(readLength());
    break;
  case vaWString:
    // Two bytes per UTF-16 unit.
    skipBytes(2 * int64_t(readLength()));
    break;
  case vaSet:
    skipSetBody();
    break;
  case vaCollection:
    // Each collection item has an optional integer index, then a vaList of properties, then
    // vaNull.
    while (!EndOfList()) {
      if (isIntegerValue(NextValue()))
        SkipValue();
      expectValue(vaList);
      while (!EndOfList())
        SkipProperty();
      expectValue(vaNull);
    }
    expectValue(vaNull);
    break;
  case vaCurrency:
  case vaDate:
  case vaInt64:
  case vaDouble:
    skipBytes(8);
    break;
  }
}

void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

// With SkipHeader false the caller has already read the prefix, class name and name. The body is a
// property list and a list of children, each ended by vaNull.
void TReader::SkipComponent(bool SkipHeader) {
  Nesting nest(FDepth);
  if (FDepth > kMaxNesting)
    formatError("Objects nested too deeply");
  if (SkipHeader) {
    TFilerFlags flags;
    int position = 0;
    ReadPrefix(flags, position);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList())
    SkipProperty();
  expectValue(vaNull);
  while (!EndOfList())
    SkipComponent(true);
  expectValue(vaNull);
}

// --- Components ---

TComponent* TReader::ReadRootComponent(TComponent* Root) {
  // The order is the signature, the prefix, the class name, the name, and then the root's state.
  // The name-space guard is held for the whole read.
  ReadSignature();
  TGlobalNameSpaceWriteGuard nameSpace;
  TComponent* result = nullptr;
  bool created = false;
  std::vector<TComponent*> ownLoaded;
  // When GlobalLoaded supplies a shared list, components are added to it and Loaded is not called
  // here. Otherwise a local list collects them, and Loaded runs on each of them after the whole
  // tree has been read.
  std::vector<TComponent*>* global = GlobalLoaded();
  // On failure the shared list is cut back to this size, which drops only the entries this read
  // added.
  size_t globalMark = global ? global->size() : 0;
  try {
    TFilerFlags flags;
    int position = 0;
    ReadPrefix(flags, position);
    if (!Root) {
      TClass rootClass = FindClass(ReadStr());
      result = CreateComponent(rootClass, nullptr);
      created = true;
      result->SetName(ReadStr());
    } else {
      result = Root;
      ReadStr(); // the class name: the instance's own class decides
      // A designing root keeps its name. Otherwise the stored name is made unique among global
      // names.
      if (result->FComponentState.Contains(csDesigning)) {
        ReadStr();
      } else {
        result->FComponentState.Include(csLoading);
        result->FComponentState.Include(csReading);
        result->SetName(uniqueRootName(result, ReadStr()));
      }
    }
    FRoot = result;
    FLookupRoot = result;
    FLoaded = global ? global : &ownLoaded;
    // The root is added only once, even if the shared list already holds it.
    if (std::find(FLoaded->begin(), FLoaded->end(), FRoot) == FLoaded->end())
      FLoaded->push_back(FRoot);
    FOwner = FRoot;
    FRoot->FComponentState.Include(csLoading);
    FRoot->FComponentState.Include(csReading);
    FRoot->ReadState(this);
    FRoot->FComponentState.Exclude(csReading);
    FLoaded = nullptr;
    // The loop uses an index and rereads the size, so entries added while Loaded runs are visited
    // too.
    if (!global)
      for (size_t i = 0; i < ownLoaded.size(); ++i)
        ownLoaded[i]->Loaded();
    // Pending references into other roots are retried now that this root may be found.
    GlobalFixupReferences();
  } catch (...) {
    FLoaded = nullptr;
    if (global && global->size() > globalMark)
      global->resize(globalMark);
    // Pending global fix-ups held by the root or by anything it owns are dropped before a created
    // root is freed.
    if (result)
      removeFixupsOf(result);
    if (created)
      result->Free();
    throw;
  }
  return result;
}

// Example: if "Form1" is taken, the name tries "Form1_1", "Form1_2" and so on, and gives up after
// 100000 tries.
String TReader::uniqueRootName(TComponent* Root, const String& Name) {
  // The root keeps a name it already has: it is no other component.
  if (Name.empty() || SameText(Root->Name(), Name))
    return Name;
  String result = Name;
  for (int i = 1; !IsUniqueGlobalComponentName(result); ++i) {
    if (i > 100000)
      throw EReadError("No unique name for " + Name);
    result = Name + "_" + IntToStr(i);
  }
  return result;
}

TComponent* TReader::createComponentInstance(TClass ComponentClass, bool Inline) {
  auto* obj = NewInstanceOf<TComponent>(ComponentClass);
  if (Inline) {
    // Set before Construct runs with FOwner as the owner.
    obj->FComponentState.Include(csLoading);
    obj->FComponentState.Include(csInline);
  }
  return Construct(obj, FOwner);
}

// A supplied Component is reused. With ffInherited the component is looked up under the lookup
// root. Otherwise OnCreateComponent may supply an instance, or a new one of the stored class is
// created.
TComponent* TReader::ReadComponent(TComponent* Component) {
  Nesting nest(FDepth);
  if (FDepth > kMaxNesting)
    formatError("Objects nested too deeply");
  TFilerFlags flags;
  int position = 0;
  ReadPrefix(flags, position);
  String compClass = ReadStr();
  String compName = ReadStr();

  TComponent* oldParent = FParent;
  TComponent* oldLookupRoot = FLookupRoot;
  TComponent* result = Component;
  bool created = false;
  // An error in creating or naming the component may be handled: the component is dropped
  // and its data skipped.
  auto recover = [&](const Exception& e) {
    // Format errors are never recovered. Otherwise a component created here is freed, the rest of
    // its data is skipped and the result is null, which the rest of the method passes over.
    if (FFormatError)
      return false;
    if (created)
      result->Free();
    result = nullptr;
    created = false;
    SkipComponent(false);
    return Error(e.Message);
  };
  try {
    if (!result) {
      if (flags.Contains(ffInherited)) {
        try {
          result = FindAncestorComponent(compName, FindComponentClass(compClass));
          // An inherited component is placed under its own parent, or under the root when it has
          // none.
          FParent = result->GetParentComponent();
          if (!FParent)
            FParent = FRoot;
        } catch (const Exception& e) {
          if (!recover(e))
            throw;
        }
      } else {
        try {
          TClass componentClass = FindComponentClass(compClass);
          if (OnCreateComponent)
            OnCreateComponent(this, componentClass, result);
          if (!result) {
            result = createComponentInstance(componentClass, flags.Contains(ffInline));
            created = true;
          }
        } catch (const Exception& e) {
          if (!recover(e))
            throw;
        }
      }
    }
    if (result) {
      try {
        result->FComponentState.Include(csLoading);
        // Inherited components keep the parent and name they already have.
        if (!flags.Contains(ffInherited)) {
          try {
            result->SetParentComponent(FParent);
            SetName(result, compName);
          } catch (const Exception& e) {
            if (!recover(e))
              throw;
          }
        }
        if (result) {
          // An inline component becomes the lookup root for its own subtree, so names inside it
          // resolve against it. The old lookup root is restored on every exit.
          if (result->FComponentState.Contains(csInline))
            FLookupRoot = result;
          result->FComponentState.Include(csReading);
          result->ReadState(this);
          result->FComponentState.Exclude(csReading);
          // The position from the prefix is applied after the state has been read.
          if (flags.Contains(ffChildPos) && FParent)
            FParent->SetChildOrder(result, position);
          if (FLoaded && std::find(FLoaded->begin(), FLoaded->end(), result) == FLoaded->end())
            FLoaded->push_back(result);
        }
      } catch (...) {
        // Only a component created in this call is freed. Found or supplied components are left
        // alone.
        if (created && result) {
          removeFixupsOf(result);
          result->Free();
        }
        throw;
      }
    }
  } catch (...) {
    FParent = oldParent;
    FLookupRoot = oldLookupRoot;
    throw;
  }
  FParent = oldParent;
  FLookupRoot = oldLookupRoot;
  return result;
}

void TReader::ReadData(TComponent* Instance) {
  // Only the outermost call owns the fix-up list, and nested reads of children add to it.
  // References are therefore resolved once, after the whole subtree is read, and a reference may
  // name a component that comes later in the stream.
  if (FFixups) {
    readDataInner(Instance);
    return;
  }
  std::vector<Fixup> fixups;
  FFixups = &fixups;
  try {
    readDataInner(Instance);
    doFixupReferences();
  } catch (...) {
    FFixups = nullptr;
    throw;
  }
  FFixups = nullptr;
}

void TReader::readDataInner(TComponent* Instance) {
  TComponent* oldCurrent = FCurrent;
  TComponent* oldParent = FParent;
  TComponent* oldOwner = FOwner;
  // While properties are read, FCurrent is the holder recorded with each component reference.
  FCurrent = Instance;
  try {
    while (!EndOfList())
      ReadProperty(Instance);
    ReadListEnd();
    // Restored before the children, which set their own FCurrent.
    FCurrent = oldCurrent;
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (!FOwner)
      FOwner = FRoot;
    while (!EndOfList())
      ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    FCurrent = oldCurrent;
    FParent = oldParent;
    FOwner = oldOwner;
    throw;
  }
  FParent = oldParent;
  FOwner = oldOwner;
}

// A path such as "Font.Size" walks the class-typed properties down to the last part. valueStart is
// taken right after the name, so that a handled error can go back and skip the whole value.
void TReader::ReadProperty(TPersistent* AInstance) {
  String propPath;
  int64_t valueStart = -1;
  try {
    propPath = ReadStr();
    valueStart = FConsumed;
    try {
      TPersistent* instance = AInstance;
      FCanHandleExcepts = true;
      size_t start = 0;
      while (true) {
        size_t dot = propPath.find('.', start);
        FPropName = propPath.substr(start, dot == String::npos ? String::npos : dot - start);
        if (dot == String::npos)
          break;
        PPropInfo info = GetPropInfo(instance, FPropName);
        if (!info) {
          // Defined data may have a dotted name of its own.
          FPropName = propPath;
          break;
        }
        auto* sub =
            info->PropType->Kind == tkClass ? ObjectAs<TPersistent>(GetObjectProp(instance, info)) : nullptr;
        // The value is skipped before the error is raised, so the stream stays aligned with the
        // next property.
        if (!sub) {
          SkipValue();
          throw EReadError("Invalid property path");
        }
        instance = sub;
        start = dot + 1;
      }
      if (PPropInfo info = GetPropInfo(instance, FPropName)) {
        readPropValue(instance, info);
      } else {
        // An error inside defined data leaves the stream where nobody knows.
        FCanHandleExcepts = false;
        // DefineProperty and DefineBinaryProperty consume the value and clear FPropName when one
        // of their names matches. A name that is still there means no one claimed the value.
        instance->DefineProperties(this);
        FCanHandleExcepts = true;
        if (!FPropName.empty()) {
          SkipValue();
          throw EReadError("Property " + FPropName + " does not exist");
        }
      }
    } catch (const Exception& e) {
      if (FFormatError)
        throw;
      auto* component = ObjectAs<TComponent>(AInstance);
      String name = component && !component->Name().empty() ? component->Name() : AInstance->ClassName();
      // The message gets a prefix such as "Error reading Button1.Font.Size: ".
      throw EReadError("Error reading " + name + "." + propPath + ": " + e.Message);
    }
  } catch (const Exception& e) {
    // An error is passed over only when it is not a format error, handling is allowed, the start
    // of the value is known and OnError accepts it. seekTo then needs a seekable stream.
    if (FFormatError || !FCanHandleExcepts || valueStart < 0 || !Error(e.Message))
      throw;
    // Handled: go on after the value, wherever its reading stopped.
    seekTo(valueStart);
    SkipValue();
  }
}

void TReader::readPropValue(TPersistent* Instance, PPropInfo PropInfo) {
  PTypeInfo type = PropInfo->PropType;
  // A collection is filled inside the existing object, so a collection property needs no setter.
  bool collection = type->Kind == tkClass && NextValue() == vaCollection;
  if (!PropInfo->SetProc && !collection)
    throw EReadError("Property is read-only");
  switch (type->Kind) {
  case tkInteger:
    // An integer stored as an identifier is mapped by the identifier-to-integer function
    // registered for the type.
    if (NextValue() == vaIdent) {
      String ident = ReadIdent();
      TIdentToInt identToInt = FindIdentToInt(type);
      int64_t value = 0;
      if (!identToInt || !identToInt(ident, value))
        propValueError();
      SetOrdProp(Instance, PropInfo, value);
    } else {
      SetOrdProp(Instance, PropInfo, ReadInt64());
    }
    break;
  case tkInt64:
    SetOrdProp(Instance, PropInfo, ReadInt64());
    break;
  case tkChar:
    SetOrdProp(Instance, PropInfo, static_cast<unsigned char>(ReadChar()));
    break;
  case tkWChar:
    SetOrdProp(Instance, PropInfo, ReadWideChar());
    break;
  case tkEnumeration:
    if (type == BooleanTypeInfo()) {
      SetOrdProp(Instance, PropInfo, ReadBoolean() ? 1 : 0);
    } else {
      int value = GetEnumValue(type, ReadIdent());
      if (value < 0)
        propValueError();
      SetOrdProp(Instance, PropInfo, value);
    }
    break;
  case tkSet:
    SetOrdProp(Instance, PropInfo, readSet(type));
    break;
  case tkFloat:
    SetFloatProp(Instance, PropInfo, ReadFloat());
    break;
  case tkString:
    SetStrProp(Instance, PropInfo, ReadString());
    break;
  case tkClass:
    switch (NextValue()) {
    case vaNil:
      ReadValue();
      SetObjectProp(Instance, PropInfo, nullptr);
      break;
    case vaCollection: {
      ReadValue();
      auto* items = ObjectAs<TCollection>(GetObjectProp(Instance, PropInfo));
      if (!items)
        propValueError();
      ReadCollection(items);
      break;
    }
    default: {
      String name = ReadIdent();
      if (!type->ClassType->InheritsFrom(TComponent::StaticClass()) || !FFixups)
        propValueError();
      // The reference is kept by name, together with its holder and lookup root. This needs an
      // enclosing ReadData, which owns FFixups.
      FFixups->push_back(Fixup{Instance, FCurrent, PropInfo, name, FLookupRoot ? FLookupRoot : FRoot});
      break;
    }
    }
    break;
  case tkMethod:
    if (NextValue() == vaNil) {
      ReadValue();
      SetMethodProp(Instance, PropInfo, TMethod{});
    } else {
      String name = ReadIdent();
      if (!FRoot)
        propValueError();
      TMethod method = FindMethodInstance(FRoot, name);
      // A handler of another signature would be called with the wrong arguments.
      const TPublishedMethod* published = FindPublishedMethod(FRoot->ClassType(), name);
      if (published && published->Code == method.code && published->Signature && type->Signature &&
          *published->Signature != *type->Signature)
        propValueError();
      // A null code left by an accepting OnFindMethod leaves the property unchanged.
      if (method.code)
        SetMethodProp(Instance, PropInfo, method);
    }
    break;
  default:
    propValueError();
  }
}

int64_t TReader::readSet(PTypeInfo SetType) {
  if (NextValue() != vaSet)
    propValueError();
  ReadValue();
  int64_t result = 0;
  while (true) {
    String name = ReadStr();
    if (name.empty())
      break;
    int member = GetEnumValue(SetType->CompType, name);
    // Each name sets its member's bit: members 0 and 3 give 9. The rest of the set is skipped
    // before the error, so the stream stays aligned.
    if (member < 0 || member >= kMaxSetMembers) {
      skipSetBody();
      propValueError();
    }
    result |= int64_t(1) << member;
  }
  return result;
}

void TReader::ReadCollection(TCollection* Collection) {
  Nesting nest(FDepth);
  if (FDepth > kMaxNesting)
    formatError("Collections nested too deeply");
  Collection->BeginUpdate();
  try {
    // Clears only when at least one item follows, so a stored empty collection keeps the items
    // that already exist.
    if (!EndOfList())
      Collection->Clear();
    while (!EndOfList()) {
      if (isIntegerValue(NextValue()))
        ReadInt64();
      TCollectionItem* item = Collection->Add();
      expectValue(vaList);
      while (!EndOfList())
        ReadProperty(item);
      expectValue(vaNull);
    }
    expectValue(vaNull);
  } catch (...) {
    Collection->EndUpdate();
    throw;
  }
  Collection->EndUpdate();
}

// The name is matched without regard to case. Clearing FPropName tells ReadProperty that the value
// was consumed.
void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  if (ReadData && SameText(Name, FPropName)) {
    ReadData(this);
    FPropName.clear();
  }
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&,
                                   bool) {
  if (!ReadData || !SameText(Name, FPropName))
    return;
  if (NextValue() != vaBinary) {
    // ReadProperty turned handling off around DefineProperties. Once the value is skipped,
    // handling is turned back on, so OnError may accept this error.
    SkipValue();
    FCanHandleExcepts = true;
    propValueError();
  }
  ReadValue();
  int64_t count = readLength();
  TAutoFree<TMemoryStream> data(NewObject<TMemoryStream>());
  uint8_t chunk[4096];
  while (count > 0) {
    int64_t n = std::min<int64_t>(count, sizeof chunk);
    Read(chunk, n);
    data->WriteBuffer(chunk, n);
    count -= n;
  }
  // The data is copied into memory in 4 KB chunks and rewound before the handler reads it.
  data->SetPosition(0);
  FCanHandleExcepts = true;
  ReadData(data.get());
  FPropName.clear();
}

bool TReader::Error(const String& Message) {
  bool handled = false;
  if (OnError)
    OnError(this, Message, handled);
  // Without an OnError handler nothing is handled.
  return handled;
}

// Looks first in the root's field classes, then in the lookup root's. OnFindComponentClass may
// then change the result, and the class registry is tried last before EClassNotFound is raised.
TClass TReader::FindComponentClass(const String& ClassName) {
  TClass result = FRoot ? GetFieldClass(FRoot->ClassType(), ClassName) : nullptr;
  if (!result && FLookupRoot && FLookupRoot != FRoot)
    result = GetFieldClass(FLookupRoot->ClassType(), ClassName);
  if (OnFindComponentClass)
    OnFindComponentClass(this, ClassName, result);
  if (!result)
    result = GetClass(ClassName);
  if (!result)
    throw EClassNotFound("Class " + ClassName + " not found");
  return result;
}

TComponent* TReader::FindAncestorComponent(const String& Name, TClass ComponentClass) {
  TComponent* result = FLookupRoot ? FLookupRoot->FindComponent(Name) : nullptr;
  if (!result) {
    if (OnAncestorNotFound)
      OnAncestorNotFound(this, Name, ComponentClass, result);
    if (!result)
      throw EReadError("Ancestor for '" + Name + "' not found");
  }
  return result;
}

TMethod TReader::FindMethodInstance(TComponent* Root, const String& MethodName) {
  // The method is bound to the root. OnFindMethod may supply a method or accept a missing one by
  // clearing error.
  TMethod method{MethodAddress(Root->ClassType(), MethodName), Root};
  bool error = method.code == nullptr;
  if (OnFindMethod)
    OnFindMethod(this, MethodName, method, error);
  if (error)
    propValueError();
  return method;
}

void TReader::SetName(TComponent* Component, String& Name) {
  // An installed hook replaces DefaultSetName entirely. Name is passed by reference, so it may be
  // changed.
  if (TReaderSetNameProc proc = gSetNameProc.load())
    proc(this, Component, Name);
  else
    DefaultSetName(Component, Name);
}

void TReader::DefaultSetName(TComponent* Component, String& Name) {
  if (OnSetName)
    OnSetName(this, Component, Name);
  Component->SetName(Name);
}

void TReader::ReferenceName(String& Name) {
  if (OnReferenceName)
    OnReferenceName(this, Name);
}

// --- References ---

void TReader::doFixupReferences() {
  for (Fixup& f : *FFixups) {
    String name = f.Name;
    ReferenceName(name);
    TComponent* reference = FindNestedComponent(f.LookupRoot, name);
    if (!reference && OnFindComponentInstance)
      OnFindComponentInstance(this, name, reference);
    if (reference) {
      try {
        SetObjectProp(f.Instance, f.PropInfo, reference);
      } catch (const Exception& e) {
        throw EReadError("Error reading " + (f.Holder ? f.Holder->Name() : String()) + "." +
                         f.PropInfo->Name + ": " + e.Message);
      }
      continue;
    }
    size_t sep = name.find_first_of(".-");
    if (sep != String::npos && f.Holder) {
      size_t rest = name.compare(sep, 2, "->") == 0 ? sep + 2 : sep + 1;
      std::lock_guard lock(gFixupsLock);
      gFixups.push_back(
          GlobalFixup{f.Instance, f.Holder, f.PropInfo, name.substr(0, sep), name.substr(rest), currentFixupScope()});
      f.Holder->FComponentState.Include(csFixups);
    }
  }
}

void TReader::removeFixupsOf(TComponent* Root) {
  forgetFixups([Root](TComponent* holder) { return ownedBy(holder, Root); });
}

void RemoveFixups(TComponent* Instance) {
  forgetFixups([Instance](TComponent* holder) { return holder == Instance; });
}

void GlobalFixupReferences() {
  TReader::resolveGlobalFixups();
}

// Only live fix-ups of the current scope are tried. One whose root is missing stays pending while
// its property is nil. Otherwise it is retired, and its property is set when the root is found.
void TReader::resolveGlobalFixups() {
  std::lock_guard lock(gFixupsLock);
  // A finder may read further roots, which come back here: the outer pass does the work.
  if (gProcessing || gFixups.empty())
    return;
  TGlobalNameSpaceWriteGuard nameSpace;
  gProcessing = true;
  gFinished.clear();
  const void* scope = currentFixupScope();
  try {
    for (size_t i = 0; i < gFixups.size(); ++i) {
      if (gFixups[i].Dead || gFixups[i].Scope != scope)
        continue;
      String rootName = gFixups[i].RootName;
      TComponent* root = FindGlobalComponent(rootName);
      // Taken again after the call because entries added by the finder may have moved the vector.
      GlobalFixup& f = gFixups[i]; // the finder may have added entries
      if (f.Dead || (!root && GetObjectProp(f.Instance, f.PropInfo) == nullptr))
        continue;
      f.Dead = true;
      gFinished.push_back(f.Holder);
      if (root) {
        TPersistent* instance = f.Instance;
        PPropInfo info = f.PropInfo;
        String name = f.Name;
        try {
          SetObjectProp(instance, info, FindNestedComponent(root, name));
        } catch (const Exception&) {
          // A component of another class than the property's stays unassigned.
        }
      }
    }
  } catch (...) {
    gProcessing = false;
    std::erase_if(gFixups, [](const GlobalFixup& f) { return f.Dead; });
    throw;
  }
  gProcessing = false;
  std::erase_if(gFixups, [](const GlobalFixup& f) { return f.Dead; });
  // csFixups is cleared only on holders that no longer have any pending fix-up.
  for (TComponent* holder : gFinished)
    if (std::none_of(gFixups.begin(), gFixups.end(),
                     [holder](const GlobalFixup& f) { return f.Holder == holder; }))
      holder->FComponentState.Exclude(csFixups);
  gFinished.clear();
}

// Follows "Panel1.Edit1" or "Panel1->Edit1" one segment at a time. A segment "Owner" that matches
// no component stays on the current component. An empty path or a missing segment gives null.
TComponent* FindNestedComponent(TComponent* Root, const String& NamePath) {
  if (!Root || NamePath.empty())
    return nullptr;
  TComponent* current = Root;
  size_t pos = 0;
  while (pos < NamePath.size()) {
    size_t sep = NamePath.find_first_of(".-", pos);
    String name = NamePath.substr(pos, sep == String::npos ? String::npos : sep - pos);
    TComponent* found = current->FindComponent(name);
    if (!found && SameText(name, "Owner"))
      found = current;
    if (!found)
      return nullptr;
    current = found;
    if (sep == String::npos)
      break;
    pos = NamePath.compare(sep, 2, "->") == 0 ? sep + 2 : sep + 1;
  }
  return current;
}

TComponent* ReadComponent(TStream* Stream, TComponent* Instance) {
  // The reader uses a 4096-byte buffer and is freed when this function returns.
  TAutoFree<TReader> reader(NewObject<TReader>(Stream, 4096));
  return reader->ReadRootComponent(Instance);
}

} // namespace plat
