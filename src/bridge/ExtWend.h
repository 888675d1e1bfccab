#pragma once
// The JavaScript bridge: the per-session statement buffer with its insertion rules (TExtThread)
// and the server-side proxies of browser objects (TExtObject and its family), which name
// themselves from the session's counter and write every change they make into that buffer.
#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWendUtils.h"
#include "platform/rtl/VarRec.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace plat {
class TStringList;
}

namespace zol {

class TExtObject;
class TExtFunction;
class TExtObjectList;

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
  void JSCode(const String& JS, const String& JSClassName, const String& JSName, const String& Owner);
  // I is the 1-based position just behind the text that referred to the moved object.
  void RelocateVar(const String& JS, const String& JSName, int I);
  String JSConcat(const String& PrevCommand, const String& NextCommand);
  void RemoveJS(const String& JS);
  String HandleJSReturns(const String& JSCode);

  // Starts the bridge's part of a request: placeholders emptied (made when missing) and the
  // statements that proxies tracked in earlier requests no longer offered for chaining.
  void BeginJSRequest();
  uint64_t JSRequestSerial() const { return FJSRequestSerial; }

  void ErrorMessage(const String& Msg, const String& Action = String());
  void ErrorMessage(const String& Msg, TExtObject* Action);

  // Name=value placeholders of the current request; null once resolved.
  plat::TStringList* JSReturns = nullptr;
  uint32_t Sequence = 0;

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
  // Construction steps. Create writes the creation statement of the proxy's class;
  // CreateOwner with an owner and CreateInternal write and register nothing.
  virtual void Create();
  void CreateOwner(TExtObject* Owner);
  void CreateInternal(TExtObject* Owner, const String& Attribute);

  // The session of the calling thread; raises when there is none.
  TExtThread* CheckSession() const;

  virtual String GetExtClassName() const;
  virtual String JSClassName() const { return "Object"; }

  const String& JSName() const { return FJSName; }
  int GetJSSeq() const;
  int JSSeq() const { return GetJSSeq(); }
  bool Created() const { return FCreated; }

  void CreateJSName();
  void CreateExt(const String& AExtClassName);
  void CreateVar(const String& JS);
  void JSCode(const String& JS, const String& pJSName = String(), const String& pOwner = String());
  bool ConfigAvailable(const String& JSName) const;
  bool IsConfigAvailable() const { return ConfigAvailable(FJSName); }
  bool IsParent(const String& CName) const;
  void DeleteFromGarbage(bool KeepReference);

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

  bool AsyncCall() const { return FAsyncCall; }
  void SetAsyncCall(bool Value) { FAsyncCall = Value; }
  // Where the session sends the proxy's browser events: the intercept when one is set (the
  // component that owns the proxy), else HandleEvent.
  virtual void HandleEvent(const String& AEvtName);
  const TExtHandleEventIntercept& HandleEventIntercept() const { return FHandleEventIntercept; }
  bool HasStatement() const { return FHasStatement; }
  bool AutoDispose() const { return FAutoDispose; }
  const String& ExtClassName() const { return FExtClassName; }

protected:
  void Destroy() override;

  String FExtClassName;
  TExtObjectList* FOwnerList = nullptr; // not owned: the array proxy this proxy was added to
  bool FIsMobile = false;
  bool FLocal = false;
  bool FCreated = false;
  bool FHasStatement = false;
  bool FISConfigObject = false;
  bool FAutoDispose = false;
  String FJSName;
  String FJSCommand;
  bool FAsyncCall = false;
  TExtHandleEventIntercept FHandleEventIntercept;

private:
  String publishedName(const TExtProcedure& Method) const;
  // Draws a placeholder key and formats its value; the placeholder list exists afterwards.
  String placeholder(const String& Expression, plat::TVarArray MethodsValues, String& Value);
  String paramValueText(const plat::TVarRec& Value, bool IsUrlParam);
  String ajaxValueText(const plat::TVarRec& Value);
  void expireJSCommand();

  uint64_t FJSCommandRequest = 0; // the request whose statements FJSCommand tracks
};

// A proxy that stands for a JavaScript function or value; the generated wrappers derive from it.
class TExtFunction : public TExtObject {
  PLAT_CLASS(TExtFunction, TExtObject)
};

// The proxy of an array attribute of another object (a container's items, its plugins ...).
class TExtObjectList : public TExtFunction {
  PLAT_CLASS(TExtObjectList, TExtFunction)
};

// The proxy of a DOM element.
class THTMLElement : public TExtObject {
  PLAT_CLASS(THTMLElement, TExtObject)
};

} // namespace zol
