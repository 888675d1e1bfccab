#pragma once
// Reads the binary component format: single values, and whole components into new or existing
// instances with their properties, children, collections, events bound by method name and
// component references fixed up once the whole root is read. A damaged stream raises EReadError
// with what went wrong and where; the reader never reads past what the stream holds.
#include "platform/rtl/Collection.h"
#include "platform/rtl/Event.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Filer.h"

#include <string>
#include <vector>

namespace plat {

class TReader;

// The hooks of a reader (all optional).
using TReaderError = std::function<void(TReader* Reader, const String& Message, bool& Handled)>;
using TFindMethodEvent =
    std::function<void(TReader* Reader, const String& MethodName, TMethod& Method, bool& Error)>;
using TSetNameEvent = std::function<void(TReader* Reader, TComponent* Component, String& Name)>;
using TReferenceNameEvent = std::function<void(TReader* Reader, String& Name)>;
using TAncestorNotFoundEvent = std::function<void(TReader* Reader, const String& ComponentName,
                                                  TClass ComponentClass, TComponent*& Component)>;
using TCreateComponentEvent =
    std::function<void(TReader* Reader, TClass ComponentClass, TComponent*& Component)>;
using TFindComponentClassEvent =
    std::function<void(TReader* Reader, const String& ClassName, TClass& ComponentClass)>;
using TFindComponentInstanceEvent =
    std::function<void(TReader* Reader, const String& Name, TComponent*& Instance)>;

// A process-wide replacement of the reader's name-setting step (SetName) for every reader.
using TReaderSetNameProc = void (*)(TReader* Reader, TComponent* Component, String& Name);
// Installs Proc (null restores the reader's own step) and answers the previous one.
TReaderSetNameProc SetReaderSetNameProc(TReaderSetNameProc Proc);

// Names the scope that the calling thread reads in (a framework's session, say): a reference
// to a component of another root that stays pending after a read is resolved only by later
// reads in the same scope. Null (the default) puts every read in one scope. Answers the
// previous procedure.
using TFixupScopeProc = const void* (*)();
TFixupScopeProc SetFixupScopeProc(TFixupScopeProc Proc);

class TReader : public TFiler {
  PLAT_CLASS(TReader, TFiler)
public:
  void Create(TStream* Stream, int BufSize) override;

  // --- Values ---
  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList() { return peekByte() == uint8_t(vaNull); }
  void CheckValue(TValueType Value);
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }
  void ReadSignature();
  void ReadPrefix(TFilerFlags& Flags, int& AChildPos);

  // Each raises EReadError "Invalid property value" for a value of another type and leaves it
  // unread then.
  int32_t ReadInteger();
  int64_t ReadInt64();
  long double ReadFloat(); // any float or integer
  float ReadSingle();
  Currency ReadCurrency();
  TDateTime ReadDate();
  double ReadDouble();
  bool ReadBoolean();
  char ReadChar();
  char16_t ReadWideChar();
  // Any string value: 8-bit strings are taken as UTF-8 (bytes that are not valid UTF-8 as
  // Latin-1), wide strings are converted from UTF-16.
  String ReadString();
  // The same as UTF-16 code units, unpaired surrogates included.
  std::u16string ReadWideString();
  // A short string (names): a length byte and the bytes.
  String ReadStr();
  // An identifier, or False, True, nil, Null for those values.
  String ReadIdent();
  // The next Count bytes as they are; EReadError when the stream ends first.
  void Read(void* Buffer, int64_t Count);
  void SkipValue();
  void SkipProperty();
  void SkipComponent(bool SkipHeader);
  // Bytes consumed since the reader was created.
  int64_t Position() const { return FConsumed; }

  // --- Components ---
  // Reads the root object into Root (or a new instance of the stream's class when null),
  // resolves references and calls Loaded. On failure an instance it created is freed.
  TComponent* ReadRootComponent(TComponent* Root);
  // Reads one object into Component, or into a new (or, for an inherited object, existing)
  // component owned by Owner.
  TComponent* ReadComponent(TComponent* Component);
  // The properties and children of Instance, and the reference fix-ups at the outermost level.
  void ReadData(TComponent* Instance);
  void ReadProperty(TPersistent* Instance);
  void ReadCollection(TCollection* Collection);

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* Value) { FParent = Value; }
  // The property (or defined data) being read.
  const String& PropName() const { return FPropName; }

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  TReaderError OnError;
  TFindMethodEvent OnFindMethod;
  TSetNameEvent OnSetName;
  TReferenceNameEvent OnReferenceName;
  TAncestorNotFoundEvent OnAncestorNotFound;
  TCreateComponentEvent OnCreateComponent;
  TFindComponentClassEvent OnFindComponentClass;
  TFindComponentInstanceEvent OnFindComponentInstance;

  // The reader's own name-setting step: OnSetName may change the name, then it is given.
  void DefaultSetName(TComponent* Component, String& Name);

protected:
  void Destroy() override;
  // Answers whether OnError handled the message.
  virtual bool Error(const String& Message);
  virtual TClass FindComponentClass(const String& ClassName);
  virtual TComponent* FindAncestorComponent(const String& Name, TClass ComponentClass);
  virtual TMethod FindMethodInstance(TComponent* Root, const String& MethodName);
  virtual void SetName(TComponent* Component, String& Name);
  virtual void ReferenceName(String& Name);

private:
  friend void GlobalFixupReferences();

  struct Fixup {
    TPersistent* Instance; // whose property waits for the component
    TComponent* Holder;    // the component whose reading made the fix-up
    PPropInfo PropInfo;
    String Name;
    TComponent* LookupRoot; // where the name is looked up first
  };

  uint8_t peekByte();
  uint8_t readByte();
  bool fill();
  void seekTo(int64_t Consumed);
  [[noreturn]] void formatError(const String& Message);
  [[noreturn]] void propValueError();
  // Reads a value type that the structure demands; anything else is a damaged stream.
  void expectValue(TValueType Value);
  String uniqueRootName(TComponent* Root, const String& Name);
  TComponent* createComponentInstance(TClass ComponentClass, bool Inline);
  void readDataInner(TComponent* Instance);
  void readPropValue(TPersistent* Instance, PPropInfo PropInfo);
  int64_t readSet(PTypeInfo SetType);
  void skipSetBody();
  void skipBytes(int64_t Count);
  int32_t readLength();
  void doFixupReferences();
  // Forgets the pending global references of Root and the components it owns.
  static void removeFixupsOf(TComponent* Root);
  static void resolveGlobalFixups();

  std::vector<uint8_t> FBuffer;
  size_t FBufPos = 0;
  size_t FBufEnd = 0;
  int64_t FStartPos = 0; // the stream's position at creation; -1 when it cannot tell
  int64_t FConsumed = 0;
  int FDepth = 0;
  bool FFormatError = false;
  bool FCanHandleExcepts = false;
  TComponent* FOwner = nullptr;   // not owned
  TComponent* FParent = nullptr;  // not owned
  TComponent* FCurrent = nullptr; // the component whose properties are being read
  String FPropName;
  std::vector<Fixup>* FFixups = nullptr;       // points at the outermost ReadData's list
  std::vector<TComponent*>* FLoaded = nullptr; // components to tell Loaded
};

// Reads the root component of a binary stream into Instance (or a new one) with a new reader.
TComponent* ReadComponent(TStream* Stream, TComponent* Instance);

// Resolves references of earlier reads to components of other roots, now found through
// FindGlobalComponent; every ReadRootComponent calls it at its end.
void GlobalFixupReferences();

} // namespace plat
