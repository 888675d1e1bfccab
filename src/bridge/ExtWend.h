#pragma once
// The JavaScript bridge: the per-session statement buffer with its insertion rules (TExtThread)
// and the server-side proxies of browser objects (TExtObject and its family), which name
// themselves from the session's counter and write every change they make into that buffer.
#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWendUtils.h"
#include "platform/rtl/LifeToken.h"
#include "platform/rtl/VarRec.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace plat {
class TComponent;
class TStringList;
} // namespace plat

namespace zol {

class TExtObject;
class TExtFunction;
class TExtObjectList;
class TExtThread;

// Owner of last resort of one session's proxies. Every proxy made while the session is the
// thread's current one joins it when it is allocated and leaves it when its memory goes, so the
// session can end whatever is left, newest first, however owners, lists and the registry point
// at each other. Everything else only refers to proxies, through TExtRef or the registry.
class TExtArena {
public:
  explicit TExtArena(TExtThread* Session) : FSession(Session) {}
  TExtArena(const TExtArena&) = delete;
  TExtArena& operator=(const TExtArena&) = delete;

  TExtThread* Session() const { return FSession; }
  int Count() const { return FCount; }
  // Frees every proxy still alive, the newest first; the session is bound to the thread meanwhile.
  void FreeAll();

private:
  friend class TExtObject;
  void adopt(TExtObject* Obj);
  void release(TExtObject* Obj);

  TExtThread* FSession; // not owned: the session that holds this arena
  TExtObject* FNewest = nullptr;
  int FCount = 0;
  bool FClosed = false; // FreeAll has run: later proxies stay out
};

// A reference to a proxy that something else owns: lists to their elements, wrappers to their
// sub-objects and values, elements to their list. It reads null from the moment the proxy
// starts to be freed, so no holder frees a proxy twice or touches a freed one.
template <class T> using TExtRef = plat::TLifeRef<T, TExtObject>;

// Takes over the browser events of a proxy; answers false when the handler freed its component.
using TExtHandleEventIntercept = plat::TEvent<bool(TExtObject* Sender, const String& AEvtName)>;

enum class TBrowser { brUnknown, brIE, brFirefox, brChrome, brSafari, brOpera, brKonqueror };
using enum TBrowser;

// What the bridge adds to a session: the name counter, the late-bound placeholders and the one
// routine through which every statement and configuration option enters the buffer; the
// client's language and browser, event dispatch to proxies, and the head parts of the start page.
class TExtThread : public TIdExtSession {
  PLAT_CLASS(TExtThread, TIdExtSession)
public:
  void Create(int NewSocket) override;
  void SetPaths() override;
  bool BeforeHandleRequest() override;
  void HandleEvent() override;
  virtual String GetLocalePath();
  virtual String GetJSPath();
  virtual void ObjectHandler(TExtObject* Obj, const String& AEvent);

  // Head parts that the start page collects.
  void SetDependencies(const String& AValue) { FDependencies = AValue; }
  void SetScriptLoader(const String& AValue) { FScriptLoader = AValue; }
  // An empty value empties what was collected.
  void SetLibrary(const String& pLibrary, bool CSS = false, bool LoadAsync = false, bool Defer = false);
  void SetCustomJS(const String& JS);
  void SetStyle(const String& pStyle);
  String GetStyle() const;
  void SetIconCls(const std::vector<String>& Cls);
  const String& Dependencies() const { return FDependencies; }
  const String& ScriptLoader() const { return FScriptLoader; }
  const String& Libraries() const { return FLibraries; }
  const String& CustomJS() const { return FCustomJS; }

  bool ShowObjectErrors() const { return FShowObjectErrors; }
  void SetShowObjectErrors(bool Value) { FShowObjectErrors = Value; }
  const String& Language() const { return FLanguage; }
  void SetLanguage(const String& Value) { FLanguage = Value; }
  const String& LanguageCountry() const { return FLanguageCountry; }
  TBrowser Browser() const { return FBrowser; }
  String LocalePath() { return GetLocalePath(); }
  String JSPath() { return GetJSPath(); }

  const String& CustomHTML() const { return FCustomHTML; }
  void SetCustomHTML(const String& Value) { FCustomHTML = Value; }
  const String& CustomCSS() const { return FCustomCSS; }
  void SetCustomCSS(const String& Value) { FCustomCSS = Value; }
  const String& CustomMeta() const { return FCustomMeta; }
  void SetCustomMeta(const String& Value) { FCustomMeta = Value; }

  void Alert(const String& Msg);

  String CharSet;
  bool HTMLQuirksMode = false;
  String ImagePath; // the URL folder of icon images
  String ExtBuild;  // the name of the widget library's build

  // The next name number as upper-case hexadecimal; the counter moves on.
  String GetSequence();
  // The next name number itself, for a proxy made later under it; the counter moves on.
  uint32_t ReserveSequence() { return Sequence++; }
  void JSCode(const String& JS, const String& JSClassName, const String& JSName, const String& Owner);
  // I is the 1-based position just behind the text that referred to the moved object.
  void RelocateVar(const String& JS, const String& JSName, int I);
  String JSConcat(const String& PrevCommand, const String& NextCommand);
  void RemoveJS(const String& JS);
  String HandleJSReturns(const String& JSCode);
  // The final clean-up of an answer text: comments out (an unclosed "/*" stays with what follows
  // it), placeholders resolved, the bridge's marks (characters 3 and 4) out.
  String FinalCleanUp(const String& JS);

  // Starts the bridge's part of a request: placeholders emptied (made when missing) and the
  // statements that proxies tracked in earlier requests no longer offered for chaining.
  void BeginJSRequest();
  uint64_t JSRequestSerial() const { return FJSRequestSerial; }

  void ErrorMessage(const String& Msg, const String& Action = String());
  void ErrorMessage(const String& Msg, TExtObject* Action);

  // Name=value placeholders of the current request; null once resolved.
  plat::TStringList* JSReturns = nullptr;
  uint32_t Sequence = 0;

  // Owns the session's proxies; they go with the session at the latest.
  TExtArena& Arena() { return FArena; }

protected:
  void Destroy() override;
  // The server's document root, where icon files are looked for; empty: not checked.
  virtual String GetDocumentRoot() const { return String(); }

  bool FShowObjectErrors = false;
  String FCustomHTML;
  String FCustomCSS;
  String FCustomMeta;
  String FDependencies;
  String FScriptLoader;
  String FStyle;
  String FLibraries;
  String FCustomJS;
  String FLanguage;
  String FLanguageCountry;
  TBrowser FBrowser = brUnknown;

private:
  void checkExplicitVar(const String& JS, const String& JSClassName) const;
  void detectLanguage();
  void detectBrowser();

  uint64_t FJSRequestSerial = 0;
  TExtArena FArena{this};
};

// Whether the thread is capturing a server procedure as a function body.
bool InJSFunction();
void SetInJSFunction(bool Value);

// A text that framework code means as a JavaScript expression rather than as data: the Ajax
// parameter writers splice it into the parameter string instead of encoding it, and the value
// writers put it in unquoted. Data never carries this mark.
plat::TVarRec JSExpressionValue(String Expression);
bool IsJSExpressionValue(const plat::TVarRec& Value);

// Writes an expression into the parameter string of an Ajax call: "%" and a digit make the whole
// text an expression (an argument of the enclosing function), "%" and anything else the text
// behind it; other text stays as it is.
String SurroundAjaxParam(const String& Param);

// The server-side proxy of one browser-side object, value, function or array. It knows its
// browser name, writes its creation statement so that options can join the literal while the
// request lasts, and tracks its last statements so that a call can become an argument,
// an expression or the start of a chained call.
class TExtObject : public plat::TObject {
  PLAT_CLASS(TExtObject, plat::TObject)
public:
  // Joins the arena of the thread's current session, if there is one.
  TExtObject();

  // Construction steps. Create, CreateLocal, JSCreate, AddTo and Init name, register and create
  // the proxy in the browser; CreateOwner with an owner, CreateSingleton and CreateInternal
  // write and register nothing: the proxy stands for a value or an existing browser object.
  virtual void Create();
  void CreateOwner(TExtObject* Owner);
  void CreateLocal();
  void CreateSingleton(const String& Attribute);
  void CreateInternal(TExtObject* Owner, const String& Attribute);
  void JSCreate(const String& AExtClassName);
  void JSAddTo(const String& AExtClassName, TExtObjectList* List);
  void AddTo(TExtObjectList* List);
  // A variable that holds what the captured call of Method returns.
  void Init(TExtFunction* Method);
  // A variable that holds the value of the expression Command.
  void Init(const String& Command);
  virtual void InitDefaults() {}

  // Release. Free without arguments ends the proxy whether created or not; Free(CallDestroyJS)
  // releases only a created proxy, after writing its browser-side destruction when asked.
  using plat::TObject::Free;
  void Free(bool CallDestroyJS);
  void Delete();
  virtual TExtObject* DestroyJS();

  // Events for this proxy that no component intercepts.
  virtual void HandleEvent(const String&) {}

  // The session of the calling thread; raises when there is none.
  TExtThread* CheckSession() const;

  virtual String GetExtClassName() const;
  virtual String JSClassName() const { return "Object"; }

  const String& JSName() const { return FJSName; }
  int GetJSSeq() const;
  int JSSeq() const { return GetJSSeq(); }
  bool Created() const { return FCreated; }

  void CreateJSName();
  // The name that the name number Number gives.
  static String SequenceJSName(uint32_t Number);
  // Whether Name is one that SequenceJSName gives (a global of the page), not an expression.
  static bool IsSequenceName(const String& Name);
  void CreateExt(const String& AExtClassName);
  void CreateVar(const String& JS);
  void JSCode(const String& JS, const String& pJSName = String(), const String& pOwner = String());
  bool ConfigAvailable(const String& JSName) const;
  bool IsConfigAvailable() const { return ConfigAvailable(FJSName); }
  bool IsParent(const String& CName) const;
  void DeleteFromGarbage(bool KeepReference);

  // Parameters of the request being handled. Numbers from the browser always use ".".
  double ParamAsDouble(const String& ParamName) const;
  // Days since 1899-12-30.
  virtual double ParamAsTDateTime(const String& ParamName) const;
  bool ParamAsBoolean(const String& ParamName) const;

  // Value proxies: owned by the caller, nothing written when they are made.
  TExtObjectList* JSArray(const String& JSON, bool SquareBracket = true);
  TExtObject* JSObject(const String& JSON, const String& ObjectConstructor = String(),
                       bool CurlyBracket = true);

  // Statement tracking.
  String GetJSCommand();
  void SetJSCommand(const String& Value);
  String JSCommand() { return GetJSCommand(); }
  String PopJSCommand();
  String ExtractJSCommand();
  String JSMethod(TExtObject* Method);

  // Late-bound placeholders.
  String AddJSReturn(const String& Expression, plat::TVarArray MethodsValues);
  String JSString(const String& Expression, plat::TVarArray MethodsValues);
  String JSString(TExtObject* Method);
  int JSExpression(const String& Expression, plat::TVarArray MethodsValues);
  int JSExpression(TExtObject* Method);

  // Value serialisation.
  virtual String WriteFunction(const String& Command);
  String VarToJSON(plat::TVarArray A);
  String VarToJSON(TExtObjectList* Exts);
  String ParamsToString(plat::TVarArray A, bool AConfig = false, int AMaxParams = 0, bool IsUrlParam = false);

  // Function capture and function values.
  TExtObject* JSFunction(const TExtProcedure& Method, bool Silent = false);
  TExtFunction* JSFunction(const String& Params, const String& Body);
  TExtFunction* JSFunction(const String& Body);
  void JSFunction(const String& Name, const String& Params, const String& Body);

  // Calls back to the server.
  String FormatParams(const String& MethodName, plat::TVarArray Params);
  void AjaxCode(const String& MethodName, const String& EventName, const String& RawParams,
                plat::TVarArray Params, const String& AuxParams);
  TExtObject* Ajax(const String& MethodName, plat::TVarArray Params, bool IsEvent = false,
                   const String& AuxParams = String());
  TExtObject* Ajax(const TExtProcedure& Method);
  TExtObject* Ajax(const TExtProcedure& Method, plat::TVarArray Params);
  // A braced list of values would otherwise read as a text as well.
  TExtObject* Ajax(const TExtProcedure& Method, std::initializer_list<plat::TVarRec> Params) {
    return Ajax(Method, plat::TVarArray(Params));
  }
  TExtObject* Ajax(const TExtProcedure& Method, const String& Params);
  TExtObject* Ajax(const TExtProcedure& Method, TExtFunction* Params);
  TExtFunction* RequestDownload(const TExtProcedure& Method);
  TExtFunction* RequestDownload(const TExtProcedure& Method, plat::TVarArray Params);
  String MethodURI(const TExtProcedure& AMethodName, plat::TVarArray Params);
  String MethodURI(const TExtProcedure& AMethodName);
  String MethodURI(const String& AMethodName, plat::TVarArray Params);
  String MethodURI(const String& AMethodName);

  // What the component model reads and sets.
  TExtObjectList* OwnerList() const { return FOwnerList.Get(); }
  plat::TStringList* OwnerJSObjects() const { return FOwnerJSObjects; }
  void SetOwnerJSObjects(plat::TStringList* Value) { FOwnerJSObjects = Value; }
  plat::TComponent* AttachedComponent() const { return FAttachedComponent; }
  void SetAttachedComponent(plat::TComponent* Value) { FAttachedComponent = Value; }
  bool IsMobile() const { return FIsMobile; }
  void SetIsMobile(bool Value) { FIsMobile = Value; }
  bool JSForceDestroy() const { return FJSForceDestroy; }
  void SetJSForceDestroy(bool Value) { FJSForceDestroy = Value; }
  bool JSAutoDestroy() const { return FJSAutoDestroy; }
  void SetJSAutoDestroy(bool Value) { FJSAutoDestroy = Value; }
  const TExtHandleEventIntercept& HandleEventIntercept() const { return FHandleEventIntercept; }
  void SetHandleEventIntercept(const TExtHandleEventIntercept& Value) { FHandleEventIntercept = Value; }
  bool AsyncCall() const { return FAsyncCall; }
  void SetAsyncCall(bool Value) { FAsyncCall = Value; }
  bool HasStatement() const { return FHasStatement; }
  void SetHasStatement(bool Value) { FHasStatement = Value; }
  bool AutoDispose() const { return FAutoDispose; }
  void SetAutoDispose(bool Value) { FAutoDispose = Value; }
  bool ISConfigObject() const { return FISConfigObject; }
  void SetISConfigObject(bool Value) { FISConfigObject = Value; }
  const String& ExtClassName() const { return FExtClassName; }

protected:
  ~TExtObject() override;
  void BeforeDestruction() override;
  void Destroy() override;

  String FExtClassName;
  TExtRef<TExtObjectList> FOwnerList;           // the array proxy this proxy was added to last
  plat::TStringList* FOwnerJSObjects = nullptr; // not owned: the owning control's object list
  bool FIsMobile = false;
  plat::TComponent* FAttachedComponent = nullptr; // not owned
  bool FLocal = false;
  bool FCreated = false;
  bool FJSForceDestroy = false;
  bool FJSAutoDestroy = false;
  bool FHasStatement = false;
  bool FISConfigObject = false;
  bool FAutoDispose = false;
  String FJSName;
  String FJSCommand;
  bool FAsyncCall = false;
  TExtHandleEventIntercept FHandleEventIntercept;

private:
  friend class TExtArena;
  friend class TExtObjectList;
  template <class, class> friend class plat::TLifeRef;

  String publishedName(const TExtProcedure& Method) const;
  // Draws a placeholder key and formats its value; the placeholder list exists afterwards.
  String placeholder(const String& Expression, plat::TVarArray MethodsValues, String& Value);
  String paramValueText(const plat::TVarRec& Value, bool IsUrlParam);
  String ajaxValueText(const plat::TVarRec& Value);
  void expireJSCommand();
  // The session whose registry names this proxy: the arena's, else the thread's current one.
  TIdExtSession* ownSession() const;
  void endLife();
  const std::shared_ptr<TExtObject*>& LifeToken() { return FLife.Share(this); }
  // The first tracked statement, as ExtractJSCommand would take it.
  String firstJSCommand();

  uint64_t FJSCommandRequest = 0;     // the request whose statements FJSCommand tracks
  plat::TLifeToken<TExtObject> FLife; // ended as the proxy starts to go
  TExtArena* FArena = nullptr;        // not owned: the arena that owns this proxy, null outside sessions
  TExtObject* FArenaOlder = nullptr;
  TExtObject* FArenaNewer = nullptr;
};

// A proxy that stands for a JavaScript function or value; the generated wrappers derive from it.
class TExtFunction : public TExtObject {
  PLAT_CLASS(TExtFunction, TExtObject)
};

// The proxy of an array attribute of another object (a container's items, its plugins ...), or
// of an array variable. Its Add decides how a new element comes to exist in the browser: inside
// the owner's literal while that is open, by an add or insert call on the owner in a later Ajax
// request. The elements are referred to, not owned; those created in the browser are released
// with the list.
class TExtObjectList : public TExtFunction {
  PLAT_CLASS(TExtObjectList, TExtFunction)
public:
  // Named from the session counter but not registered; an owner of null makes an array variable.
  void Create(TExtObject* pOwner, const String& pAttribute);
  // The same with the name number Number, reserved from the session counter before.
  void CreateNumbered(TExtObject* pOwner, const String& pAttribute, uint32_t Number);
  // No name and no owner: the attribute only.
  void CreateSingleton(const String& pAttribute);

  void Add(TExtObject* Obj, int index = -1);
  // Null below 0, beyond the last element and for an element that has been freed.
  TExtObject* Objects(int I) const;
  int Count() const { return int(FObjects.size()); }
  const String& Attribute() const { return FAttribute; }
  TExtObject* Owner() const { return FOwner.Get(); }

protected:
  void Destroy() override;

private:
  std::vector<TExtRef<TExtObject>> FObjects;
  String FAttribute;
  TExtRef<TExtObject> FOwner;
};

// The proxy of a DOM element.
class THTMLElement : public TExtObject {
  PLAT_CLASS(THTMLElement, TExtObject)
};

} // namespace zol
