/*
 * Turns values and component trees into the binary format: each value is a one-byte type tag
 * followed by its payload in little-endian order. WriteRootComponent writes the signature and
 * passes the root to WriteComponent, which marks the component csWriting while its WriteState
 * runs. WriteData writes one component's record: an optional prefix, the class name and the name,
 * the properties, a list end, the children, and a list end. FPropPath, FRoot and FLookupRoot are
 * saved and restored around nested sub-objects, collections and inline components, so each level
 * names properties and references relative to its own context.
 */
#include "platform/streaming/Writer.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtti/PropAccess.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace plat {

PLAT_IMPLEMENT_CLASS(TWriter, TFiler)

namespace {

// The raw bytes are widened into a uint64 and written lowest byte first, giving the same order on
// any host; the int16 0x1234 becomes 34 12.
template <class T> void toLittleEndian(T value, uint8_t* out) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i)
    out[i] = uint8_t(bits >> (8 * i));
}

template <class T> void writeNumber(TWriter* writer, TValueType type, T value) {
  uint8_t b[sizeof(T)];
  toLittleEndian(value, b);
  writer->WriteValue(type);
  writer->Write(b, sizeof(T));
}

bool isAscii(const std::u16string& s) {
  for (char16_t c : s)
    if (c >= 0x80)
      return false;
  return true;
}

bool hasUnpairedSurrogate(const std::u16string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    // A high surrogate followed by a low one is a pair, and the low unit is skipped; any other
    // surrogate unit is unpaired.
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
      ++i;
    else if (s[i] >= 0xD800 && s[i] <= 0xDFFF)
      return true;
  }
  return false;
}

} // namespace

// --- Values ---

void TWriter::Write(const void* Buffer, int64_t Count) {
  FStream->WriteBuffer(Buffer, Count);
}

void TWriter::WriteValue(TValueType Value) {
  uint8_t b = uint8_t(Value);
  Write(&b, 1);
}

void TWriter::WriteSignature() {
  Write(FilerSignature, 4);
}

void TWriter::WritePrefix(TFilerFlags Flags, int AChildPos) {
  // With no flags, no prefix byte is written at all.
  if (Flags.Empty())
    return;
  // The high nibble 0xF marks a prefix byte, and the low nibble holds the flag bits.
  uint8_t prefix = uint8_t(0xF0 | Flags.Bits());
  Write(&prefix, 1);
  if (Flags.Contains(ffChildPos))
    WriteInteger(AChildPos);
}

void TWriter::WriteInteger(int64_t Value) {
  // The narrowest fitting form is chosen: -1 becomes vaInt8 FF, and 200 becomes vaInt16 C8 00.
  if (Value >= INT8_MIN && Value <= INT8_MAX)
    writeNumber(this, vaInt8, int8_t(Value));
  else if (Value >= INT16_MIN && Value <= INT16_MAX)
    writeNumber(this, vaInt16, int16_t(Value));
  else if (Value >= INT32_MIN && Value <= INT32_MAX)
    writeNumber(this, vaInt32, int32_t(Value));
  else
    writeNumber(this, vaInt64, Value);
}

void TWriter::WriteFloat(long double Value) {
  static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the x87 extended type");
  uint8_t b[sizeof(long double)] = {};
  // Only kExtendedSize bytes of the value are copied; the rest of the zeroed buffer is never
  // written.
  std::memcpy(b, &Value, kExtendedSize);
  WriteValue(vaExtended);
  Write(b, kExtendedSize);
}

void TWriter::WriteSingle(float Value) {
  writeNumber(this, vaSingle, Value);
}

void TWriter::WriteCurrency(Currency Value) {
  writeNumber(this, vaCurrency, Value.Scaled);
}

void TWriter::WriteDate(TDateTime Value) {
  writeNumber(this, vaDate, Value);
}

void TWriter::WriteDouble(double Value) {
  writeNumber(this, vaDouble, Value);
}

void TWriter::WriteBoolean(bool Value) {
  WriteValue(Value ? vaTrue : vaFalse);
}

void TWriter::WriteChar(char Value) {
  // The unsigned cast maps bytes 0x80 to 0xFF onto U+0080 to U+00FF rather than onto sign-extended
  // values.
  WriteWideString(std::u16string(1, char16_t(static_cast<unsigned char>(Value))));
}

void TWriter::WriteWideChar(char16_t Value) {
  WriteWideString(std::u16string(1, Value));
}

void TWriter::writeAscii(const std::u16string& Value) {
  // Each unit is narrowed to one byte, which loses nothing because callers pass only all-ASCII
  // text.
  String bytes(Value.begin(), Value.end());
  // Up to 255 bytes take a one-byte length under vaString; longer text takes a four-byte length
  // under vaLString.
  if (bytes.size() <= 255) {
    WriteValue(vaString);
    uint8_t len = uint8_t(bytes.size());
    Write(&len, 1);
  } else {
    WriteValue(vaLString);
    uint8_t b[4];
    toLittleEndian(int32_t(bytes.size()), b);
    Write(b, 4);
  }
  Write(bytes.data(), int64_t(bytes.size()));
}

void TWriter::WriteString(const String& Value) {
  WriteWideString(Utf8ToUtf16(Value));
}

void TWriter::WriteWideString(const std::u16string& Value) {
  // The limit keeps the UTF-16 byte count, two bytes per unit, within int32.
  if (Value.size() > size_t(INT32_MAX) / 2)
    throw EWriteError("String too long");
  if (isAscii(Value)) {
    writeAscii(Value);
    return;
  }
  uint8_t b[4];
  // UTF-8 cannot carry an unpaired surrogate, so such text always goes out as UTF-16.
  if (!hasUnpairedSurrogate(Value)) {
    String utf8 = Utf16ToUtf8(Value);
    // UTF-8 is used only when it is strictly shorter than the UTF-16 bytes: "aé" is 3 bytes
    // against 4 and goes as UTF-8, while "é" is 2 against 2 and goes as vaWString.
    if (utf8.size() < Value.size() * 2) {
      WriteValue(vaUTF8String);
      toLittleEndian(int32_t(utf8.size()), b);
      Write(b, 4);
      Write(utf8.data(), int64_t(utf8.size()));
      return;
    }
  }
  WriteValue(vaWString);
  // The length counts code units, not bytes.
  toLittleEndian(int32_t(Value.size()), b);
  Write(b, 4);
  String units;
  units.reserve(Value.size() * 2);
  for (char16_t c : Value) {
    units.push_back(char(c & 0xFF));
    units.push_back(char(c >> 8));
  }
  Write(units.data(), int64_t(units.size()));
}

void TWriter::WriteStr(const String& Value) {
  if (Value.size() > 255)
    throw EWriteError("Name too long: " + Value.substr(0, 32) + "...");
  uint8_t len = uint8_t(Value.size());
  Write(&len, 1);
  Write(Value.data(), int64_t(Value.size()));
}

void TWriter::WriteIdent(const String& Ident) {
  // The comparison ignores case, so any spelling of these four names becomes its value tag and
  // never a vaIdent.
  if (SameText(Ident, "False"))
    WriteValue(vaFalse);
  else if (SameText(Ident, "True"))
    WriteValue(vaTrue);
  else if (SameText(Ident, "Null"))
    WriteValue(vaNull);
  else if (SameText(Ident, "nil"))
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteBinary(const void* Data, int64_t Count) {
  if (Count < 0 || Count > INT32_MAX)
    throw EWriteError("Binary value too large");
  WriteValue(vaBinary);
  uint8_t b[4];
  toLittleEndian(int32_t(Count), b);
  Write(b, 4);
  Write(Data, Count);
}

void TWriter::WriteCollection(TCollection* Value) {
  // Item properties are named without the enclosing path, and the path is restored afterwards.
  String savedPath = FPropPath;
  FPropPath.clear();
  WriteValue(vaCollection);
  // Each item is wrapped in a list begin and end, and the final end closes the collection; a null
  // collection writes only the tag and that end.
  for (int i = 0; Value && i < Value->Count(); ++i) {
    WriteListBegin();
    WriteProperties(Value->Items(i));
    WriteListEnd();
  }
  WriteListEnd();
  FPropPath = savedPath;
}

// --- Components ---

void TWriter::WriteRootComponent(TComponent* Root) {
  FRoot = Root;
  FLookupRoot = Root;
  WriteSignature();
  WriteComponent(Root);
}

void TWriter::WriteComponent(TComponent* Component) {
  Component->FComponentState.Include(csWriting);
  try {
    Component->WriteState(this);
  } catch (...) {
    Component->FComponentState.Exclude(csWriting);
    throw;
  }
  Component->FComponentState.Exclude(csWriting);
}

void TWriter::WriteData(TComponent* Instance) {
  TFilerFlags flags;
  if (Instance->ComponentState().Contains(csInline))
    flags.Include(ffInline);
  // The length check runs before any byte of the record is written.
  if (Instance->ClassName().size() >= kMaxClassNameLength)
    throw EWriteError("Class name too long: " + Instance->ClassName().substr(0, 32) + "...");
  WritePrefix(flags, 0);
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  String savedPath = FPropPath;
  TComponent* savedRoot = FRoot;
  TComponent* savedLookupRoot = FLookupRoot;
  FPropPath.clear();
  if (flags.Contains(ffInline))
    FLookupRoot = Instance;
  WriteProperties(Instance);
  // Closes the property list; the children's list follows.
  WriteListEnd();
  if (!FIgnoreChildren) {
    if (flags.Contains(ffInline))
      FRoot = Instance;
    Instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
  }
  WriteListEnd();
  FPropPath = savedPath;
  FRoot = savedRoot;
  FLookupRoot = savedLookupRoot;
}

void TWriter::WriteProperties(TPersistent* Instance) {
  // Only stored properties are written, and the defined data from DefineProperties follows them.
  for (PPropInfo info : GetPropInfos(Instance->ClassType()))
    if (IsStoredProp(Instance, info))
      WriteProperty(Instance, info);
  Instance->DefineProperties(this);
}

void TWriter::writePropName(const String& Name) {
  // Sub-object properties carry their path, so Size under Font becomes "Font.Size".
  WriteStr(FPropPath + Name);
}

String TWriter::componentValue(TComponent* Component) const {
  // References are tried in this order: a component owned by the lookup root is written as its
  // bare name, the lookup root itself as "Owner", a named component with a named owner as
  // "DataModule1.Button1", and one without a named owner as "Button1.Owner"; in any other case the
  // empty answer makes the caller skip the property.
  if (Component->Owner() == FLookupRoot)
    return Component->Name();
  if (Component == FLookupRoot)
    return "Owner";
  if (Component->Owner() && !Component->Owner()->Name().empty() && !Component->Name().empty())
    return Component->Owner()->Name() + "." + Component->Name();
  if (!Component->Name().empty())
    return Component->Name() + ".Owner";
  return "";
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo PropInfo) {
  // Properties that cannot be both read and set, and those at their default, are left out.
  if (!PropInfo->GetProc || !PropInfo->SetProc || IsDefaultPropertyValue(Instance, PropInfo))
    return;
  PTypeInfo type = PropInfo->PropType;
  switch (type->Kind) {
  case tkInteger: {
    int64_t value = GetOrdProp(Instance, PropInfo);
    String ident;
    TIntToIdent intToIdent = FindIntToIdent(type);
    writePropName(PropInfo->Name);
    // An integer with a name mapping is written as an identifier when the mapping succeeds, and as
    // a number otherwise.
    if (intToIdent && intToIdent(value, ident))
      WriteIdent(ident);
    else
      WriteInteger(value);
    break;
  }
  case tkInt64:
    writePropName(PropInfo->Name);
    WriteInteger(GetOrdProp(Instance, PropInfo));
    break;
  case tkChar:
    writePropName(PropInfo->Name);
    WriteChar(char(GetOrdProp(Instance, PropInfo)));
    break;
  case tkWChar:
    writePropName(PropInfo->Name);
    WriteWideChar(char16_t(GetOrdProp(Instance, PropInfo)));
    break;
  case tkEnumeration:
    writePropName(PropInfo->Name);
    if (type == BooleanTypeInfo())
      WriteBoolean(GetOrdProp(Instance, PropInfo) != 0);
    else
      WriteIdent(GetEnumName(type, GetOrdProp(Instance, PropInfo)));
    break;
  case tkSet: {
    int64_t value = GetOrdProp(Instance, PropInfo);
    writePropName(PropInfo->Name);
    WriteValue(vaSet);
    // Each set bit is written as its member's name and an empty name ends the set: the value 0b101
    // writes the names of ordinals 0 and 2, then "".
    for (int i = 0; i < kMaxSetMembers; ++i)
      if (value & (int64_t(1) << i))
        WriteStr(GetEnumName(type->CompType, i));
    WriteStr("");
    break;
  }
  case tkFloat: {
    long double value = GetFloatProp(Instance, PropInfo);
    writePropName(PropInfo->Name);
    if (type == DateTimeTypeInfo())
      WriteDate(double(value));
    else if (type->FloatType == ftSingle)
      WriteSingle(float(value));
    else if (type->FloatType == ftCurr)
      WriteCurrency(Currency{int64_t(std::llroundl(value * 10000.0L))});
    else
      WriteFloat(value);
    break;
  }
  case tkString:
    writePropName(PropInfo->Name);
    WriteString(GetStrProp(Instance, PropInfo));
    break;
  case tkMethod: {
    // Only a published handler of the root can be named; others cannot be read back.
    TMethod method = GetMethodProp(Instance, PropInfo);
    String name =
        FLookupRoot && method.data == FLookupRoot ? MethodName(FLookupRoot->ClassType(), method.code) : "";
    if (!name.empty()) {
      writePropName(PropInfo->Name);
      WriteIdent(name);
    }
    break;
  }
  case tkClass: {
    TObject* value = GetObjectProp(Instance, PropInfo);
    if (auto* component = ObjectAs<TComponent>(value)) {
      String name = componentValue(component);
      if (!name.empty()) {
        writePropName(PropInfo->Name);
        WriteIdent(name);
      }
    } else if (auto* persistent = ObjectAs<TPersistent>(value)) {
      // A non-component object has its properties written inline under the "Name." prefix; a
      // collection also writes its items under the property's own name.
      String savedPath = FPropPath;
      FPropPath += PropInfo->Name + ".";
      WriteProperties(persistent);
      FPropPath = savedPath;
      if (auto* collection = ObjectAs<TCollection>(persistent)) {
        writePropName(PropInfo->Name);
        WriteCollection(collection);
      }
    }
    break;
  }
  default:
    break;
  }
}

void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
  // Nothing is written, not even the name, without data or a writer procedure.
  if (HasData && WriteData) {
    writePropName(Name);
    WriteData(this);
  }
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData)
    return;
  // The data is gathered in memory first because WriteBinary needs its length ahead of the bytes.
  TAutoFree<TMemoryStream> data(NewObject<TMemoryStream>());
  WriteData(data.get());
  writePropName(Name);
  WriteBinary(data->Memory(), data->Size());
}

void WriteComponent(TStream* Stream, TComponent* Instance) {
  TAutoFree<TWriter> writer(NewObject<TWriter>(Stream, 4096));
  writer->WriteRootComponent(Instance);
}

} // namespace plat
