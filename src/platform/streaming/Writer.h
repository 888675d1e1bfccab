#pragma once
// Writes the binary component format: single values, and whole components with the published
// properties that differ from their defaults (and are stored), their defined data, their
// collections, the names of their event handlers and of the components they refer to, and
// their children.
#include "platform/rtl/Collection.h"
#include "platform/rtl/Event.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Filer.h"

#include <string>

namespace plat {

class TWriter : public TFiler {
  PLAT_CLASS(TWriter, TFiler)
public:
  // --- Values ---
  void Write(const void* Buffer, int64_t Count);
  void WriteValue(TValueType Value);
  void WriteSignature();
  void WritePrefix(TFilerFlags Flags, int AChildPos);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  // The smallest of the 8, 16, 32 and 64-bit forms that holds Value.
  void WriteInteger(int64_t Value);
  void WriteFloat(long double Value); // extended
  void WriteSingle(float Value);
  void WriteCurrency(Currency Value);
  void WriteDate(TDateTime Value);
  void WriteDouble(double Value);
  void WriteBoolean(bool Value);
  void WriteChar(char Value);
  void WriteWideChar(char16_t Value);
  // Text is written as an 8-bit string when it is all ASCII, else as UTF-8 or UTF-16, whichever
  // is shorter. WriteString takes UTF-8, WriteWideString UTF-16 code units.
  void WriteString(const String& Value);
  void WriteWideString(const std::u16string& Value);
  // A short string (names): EWriteError beyond 255 bytes.
  void WriteStr(const String& Value);
  // An identifier; False, True, Null and nil (any case) become those values.
  void WriteIdent(const String& Ident);
  void WriteBinary(const void* Data, int64_t Count);
  void WriteCollection(TCollection* Value);

  // --- Components ---
  void WriteRootComponent(TComponent* Root);
  void WriteComponent(TComponent* Component);
  void WriteData(TComponent* Instance);
  void WriteProperties(TPersistent* Instance);
  void WriteProperty(TPersistent* Instance, PPropInfo PropInfo);

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

private:
  void writePropName(const String& Name);
  void writeAscii(const std::u16string& Value);
  String componentValue(TComponent* Component) const;

  String FPropPath; // "Font." while the properties of a sub-object are written
};

// Writes Instance as the root component of a binary stream with a new writer.
void WriteComponent(TStream* Stream, TComponent* Instance);

} // namespace plat
