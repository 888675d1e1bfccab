/*
 * Builds the JavaScript that drives browser-side Ext objects for a controller, keeps the server
 * handlers of their browser events, and keeps a named list of such proxies. TZolJSHelper writes
 * configuration, calls, assignments and listeners into a target object's code through JSCode,
 * which puts the target's JS name in place of TargetNameMark; script with no target goes straight
 * to the session's answer through addJS. Configuration sub-objects, arrays and queued DOM ids are
 * collected first and written by LoadCompleted, and HandleEvent later runs the handlers that
 * addEvent recorded. TZolJSInterfaceForwarder hands each call to its helper. TJSObjectList keeps
 * lines of names and proxies and tracks which proxies point to it, so none still does after it is
 * cleared or destroyed.
 */
#include "bridge/zolGUIJSInterface.h"

#include "bridge/Ext.h"
#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace zol {

using plat::TVarArray;
using plat::TVarRec;

namespace {

// Set by SetZolAsyncRequestHook and read by ZolAsyncRequest; atomic, so one thread may set it
// while another reads it without a lock.
std::atomic<TZolAsyncRequestHook> gAsyncRequestHook{nullptr};

// The session's script tail: the trimmed text, ended by ";" unless it ends a statement or a
// comment already.
void addJS(const String& JS) {
  // The answer buffer is that of the session bound to the current thread; when there is none, this
  // raises rather than dropping the script.
  TIdExtSession* session = CurrentFCGIThread();
  if (!session)
    throw plat::Exception("Attempt to access nil session reference");
  String code = plat::Trim(JS);
  if (code.empty())
    return;
  if (code.back() != ';' && code.back() != '/')
    code += ';';
  session->Response += code;
}

// Frees a proxy at the end of the scope unless something freed it meanwhile.
class FreeAtScopeEnd {
public:
  explicit FreeAtScopeEnd(TExtObject* Obj) : FRef(Obj) {}
  ~FreeAtScopeEnd() {
    if (TExtObject* obj = FRef.Get())
      obj->Free();
  }
  FreeAtScopeEnd(const FreeAtScopeEnd&) = delete;
  FreeAtScopeEnd& operator=(const FreeAtScopeEnd&) = delete;

private:
  TExtRef<TExtObject> FRef;
};

// An expression object: a value proxy whose name is the expression, freed once it is written.
template <class T> T* expression(T* Obj) {
  Obj->SetAutoDispose(true);
  return Obj;
}

} // namespace

void SetZolAsyncRequestHook(TZolAsyncRequestHook Hook) {
  gAsyncRequestHook.store(Hook);
}

bool ZolAsyncRequest() {
  // Loaded once into a local, so the test and the call see the same hook; with no hook set the
  // answer is true, and JSHackObject then makes each proxy call asynchronously.
  const TZolAsyncRequestHook hook = gAsyncRequestHook.load();
  return hook ? hook() : true;
}

// ---------------------------------------------------------------------------------------------
// TZolEventObject

PLAT_IMPLEMENT_CLASS(TZolEventObject, plat::TObject)

void TZolEventObject::Create(const String& EventName, const String& ElName, const TZolJSEvent& Handler,
                             TExtObject* JSObject, TExtObject* JSEvent) {
  FEventName = EventName;
  FEventElName = ElName;
  FEventHandler = Handler;
  FJSObject = JSObject;
  FJSEvent = JSEvent;
}

void TZolEventObject::Destroy() {
  // Only the listener proxy that addEvent made is freed here, and only if it still lives; the
  // event's object is left alone.
  if (TExtObject* listener = FJSEvent.Get())
    listener->Free(false);
  inherited::Destroy();
}

// ---------------------------------------------------------------------------------------------
// TZolJSHelper: life, the default object and the two roads into the buffer

PLAT_IMPLEMENT_CLASS(TZolJSHelper, plat::TObject)

void TZolJSHelper::Create(plat::TObject* Controller) {
  FController = Controller;
  // ICommon is null when the controller does not support IZolCommon; FIsWeb then stays false and
  // most writing methods below return at once.
  ICommon = plat::Supports<IZolCommon>(Controller);
  FIsWeb = ICommon && ICommon->GetWebMode();
  FNeedsId = true;
}

void TZolJSHelper::Destroy() {
  // Ending the life mark first makes a HandleEvent still running on this helper see it as gone and
  // stop before the next handler.
  FLife.End();
  std::vector<TZolEventObject*> events;
  // Swapped out before the frees, so FEventHandlerList is already empty while the registrations
  // are being freed.
  events.swap(FEventHandlerList);
  for (TZolEventObject* e : events)
    e->Free();
  FObjectList.clear();
  FArrayList.clear();
  FIdObjectList.clear();
  inherited::Destroy();
}

plat::TComponent* TZolJSHelper::instance() const {
  // Without IZolCommon the controller itself serves as the instance; null when it is not a
  // component.
  return ICommon ? ICommon->GetInstance() : plat::ObjectAs<plat::TComponent>(FController);
}

TExtObject* TZolJSHelper::GetDefaultJSComponent() const {
  if (TExtObject* obj = ICommon ? ICommon->GetJSComponent() : nullptr)
    return obj;
  // The message names the controller when there is one, e.g. "... [Form1 : TMyController]", with
  // an empty name when the controller is not a component.
  String msg = "There is no Default JavaScript Object. ";
  if (FController) {
    const auto* owner = plat::ObjectAs<plat::TComponent>(FController);
    msg += "[" + (owner ? owner->Name() : String()) + " : " + FController->ClassName() + "]";
  }
  throw plat::Exception(msg);
}

// A null argument means the controller's default object, so any caller passing null raises when
// there is none.
TExtObject* TZolJSHelper::target(TExtObject* AJSComponent) const {
  return AJSComponent ? AJSComponent : GetDefaultJSComponent();
}

void TZolJSHelper::JSCode(const String& ACode, TExtObject* AJSComponent) {
  if (!FIsWeb || ACode.empty())
    return;
  TExtObject* t = target(AJSComponent);
  // Every TargetNameMark becomes the target's JS name and every IdentDelim is removed; JSCallCore,
  // JSAssign and JSCallCatch build their text around the mark, so the target is named only here.
  String code =
      plat::StringReplace(ACode, String(1, TargetNameMark), t->JSName(), {plat::TReplaceFlag::rfReplaceAll});
  std::erase(code, IdentDelim);
  t->JSCode(code);
  t->SetJSCommand(String());
}

void TZolJSHelper::JSConfig(TVarArray AParams, TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  t->JSCode(t->ParamsToString(AParams, true));
}

void TZolJSHelper::JSConfig(const String& AProperty, TVarArray AParam, TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  // The trailing 1 keeps only the first value, as JSCreateVar's comment explains, so "title" with
  // ["a","b"] gives one member, not two.
  t->JSCode(AProperty + ":" + t->ParamsToString(AParam, false, 1));
}

void TZolJSHelper::JSConfig(const String& AProperty, const String& AParam, TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  target(AJSComponent)->JSCode(AProperty + ":" + AParam);
}

// ---------------------------------------------------------------------------------------------
// TZolJSHelper: calls

// A deferred call or a result variable around a call of nothing would be broken JavaScript, so an
// empty name writes nothing at all.
void TZolJSHelper::JSCallCore(const String& AFunc, const String& AParam, int32_t ADeferMS,
                              const String& AVarName, TExtObject* Target) {
  if (AFunc.empty() || AFunc == "#")
    return;
  // A leading "#" means a global function. Example: AFunc "setTitle", AParam "\"x\"" and a target
  // named O1 give "O1.setTitle(\"x\");" once JSCode replaces the mark; "#alert" gives
  // "alert(\"x\");".
  String statement = AFunc[0] == '#' ? AFunc.substr(1) + "(" + AParam + ");"
                                     : String(1, TargetNameMark) + "." + AFunc + "(" + AParam + ");";
  if (!AVarName.empty())
    statement = AVarName + "=" + statement;
  // -1 means no delay. With 100 the statement becomes
  // "Ext.defer(function(){O1.setTitle(\"x\");},100,O1);", the target serving as the deferred
  // function's scope.
  if (ADeferMS != -1)
    statement = "Ext.defer(function(){" + statement + "}," + std::to_string(ADeferMS) + "," +
                String(1, TargetNameMark) + ");";
  JSCode(statement, Target);
}

void TZolJSHelper::JSCallCore(const String& AFunc, TVarArray AParam, int32_t ADeferMS, const String& AVarName,
                              TExtObject* AJSComponent) {
  // Checked before target(), so a controller out of web mode does not raise for lack of a default
  // object.
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  // The parameters are rendered by the target itself, and the target is passed on so JSCallCore
  // does not resolve it again.
  JSCallCore(AFunc, t->ParamsToString(AParam), ADeferMS, AVarName, t);
}

void TZolJSHelper::JSCall(const String& AFunc, const String& AParam, TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  // The string overload reaches JSCallCore with no FIsWeb check of its own, so the check here
  // keeps target() from raising out of web mode.
  JSCallCore(AFunc, AParam, -1, String(), target(AJSComponent));
}

void TZolJSHelper::JSCall(const String& AFunc, TVarArray AParam, TExtObject* AJSComponent) {
  JSCallCore(AFunc, AParam, -1, String(), AJSComponent);
}

void TZolJSHelper::JSCall(const String& AFunc, TVarArray AParam, const String& AResultVarName,
                          TExtObject* AJSComponent) {
  JSCallCore(AFunc, AParam, -1, AResultVarName, AJSComponent);
}

void TZolJSHelper::JSCall(TExtFunction* AFunc, TVarArray AParam, const String& AResultVarName,
                          TExtObject* AJSComponent) {
  // Set up before any check, so the function proxy is freed on every exit, both early returns
  // included, unless it was freed meanwhile.
  const FreeAtScopeEnd release(AFunc);
  if (!FIsWeb || !AFunc)
    return;
  TExtObject* t = target(AJSComponent);
  const String function = AFunc->JSName();
  // The function's JS name is its expression text, so a function (a){...} called with [1] gives
  // "(function(a){...})(1);".
  String statement = "(" + function + ")(" + t->ParamsToString(AParam) + ");";
  if (!AResultVarName.empty())
    statement = AResultVarName + "=" + statement;
  JSCode(statement, t);
}

void TZolJSHelper::JSCall(TExtFunction* AFunc, TVarArray AParam, TExtObject* AJSComponent) {
  JSCall(AFunc, AParam, String(), AJSComponent);
}

void TZolJSHelper::JSCallDefer(const String& AFunc, TVarArray AParam, int32_t AMilliSec,
                               TExtObject* AJSComponent) {
  JSCallCore(AFunc, AParam, AMilliSec, String(), AJSComponent);
}

void TZolJSHelper::JSCallGlobal(const String& AFunc, TVarArray AParam, TExtObject* AJSComponent) {
  JSCallGlobal(AFunc, AParam, String(), AJSComponent);
}

void TZolJSHelper::JSCallGlobal(const String& AFunc, TVarArray AParam, const String& AResultVarName,
                                TExtObject* AJSComponent) {
  // An empty name stays empty rather than becoming "#"; JSCallCore writes nothing for either.
  JSCallCore(AFunc.empty() ? AFunc : "#" + AFunc, AParam, -1, AResultVarName, AJSComponent);
}

void TZolJSHelper::JSCallGlobalDefer(const String& AFunc, TVarArray AParam, int32_t AMilliSec,
                                     TExtObject* AJSComponent) {
  JSCallCore(AFunc.empty() ? AFunc : "#" + AFunc, AParam, AMilliSec, String(), AJSComponent);
}

void TZolJSHelper::JSCallGlobalDefer(TExtFunction* AFunc, int32_t AMilliSec, TExtObject* AJSComponent) {
  // The function proxy and the delay become the two arguments of a global Ext.defer call on the
  // given or default object.
  JSCallGlobal("Ext.defer", {AFunc, AMilliSec}, AJSComponent);
}

void TZolJSHelper::JSCallCatch(const String& AFunc, const String& AParam, TExtObject* AJSComponent) {
  if (!FIsWeb || AFunc.empty() || AFunc == "#")
    return;
  // Same naming rule as JSCallCore: "#foo" calls the global foo, other names are called on the
  // target.
  const String call = AFunc[0] == '#' ? AFunc.substr(1) : String(1, TargetNameMark) + "." + AFunc;
  // Example: "#foo" with "1" writes "try{foo(1)}catch(e){};", so any error the call raises in the
  // browser is swallowed.
  JSCode("try{" + call + "(" + AParam + ")}catch(e){};", AJSComponent);
}

// ---------------------------------------------------------------------------------------------
// TZolJSHelper: properties, assignments, variables and the session's script

void TZolJSHelper::JSProperty(const String& PropName, const plat::Variant& Value, const String& AFunc,
                              TExtObject* AJSComponent) {
  const TVarRec value(Value);
  // A one-element array viewing the local, which outlives the call.
  JSProperty(PropName, TVarArray(&value, 1), AFunc, AJSComponent);
}

// An empty property name could only give a lone ":" in the literal, so it takes the setter too.
void TZolJSHelper::JSProperty(const String& PropName, TVarArray Value, const String& AFunc,
                              TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  // While the target still takes configuration the value goes in as a config member; after that
  // only the setter can change it, and with no setter nothing is written.
  if (!PropName.empty() && t->IsConfigAvailable())
    JSConfig(PropName, Value, t);
  else if (!AFunc.empty())
    JSCall(AFunc, Value, t);
}

void TZolJSHelper::JSAssign(const String& AProperty, TVarArray AParam, TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  // Only the first value is used, as with single-property JSConfig.
  JSAssign(AProperty, t->ParamsToString(AParam, false, 1), t);
}

void TZolJSHelper::JSAssign(const String& AProperty, const String& AParam, TExtObject* AJSComponent) {
  // Example: "title" with "\"x\"" on target O1 writes "O1.title=\"x\";".
  JSCode(String(1, TargetNameMark) + "." + AProperty + "=" + AParam + ";", AJSComponent);
}

// Only the first value: "var v=1,2;" would declare a variable named 2.
void TZolJSHelper::JSCreateVar(const String& VarName, TVarArray Value) {
  if (!FIsWeb)
    return;
  TExtObject* d = GetDefaultJSComponent();
  const String value = d->ParamsToString(Value, false, 1);
  // A value of 5 gives "var v=5;", an empty rendering gives "var v;"; the variable is always
  // written into the default object's code.
  JSCode("var " + VarName + (value.empty() ? String() : "=" + value) + ";", d);
}

void TZolJSHelper::JSDeleteVar(const String& VarName) {
  // No web check is needed here: JSCode returns at once outside web mode, before the default
  // object is looked up.
  JSCode("delete " + VarName + ";");
}

void TZolJSHelper::JSAdd(const String& ACode) {
  // Goes to the session's answer itself, not into any object's code, so no target name is put in.
  if (FIsWeb)
    addJS(ACode);
}

// ---------------------------------------------------------------------------------------------
// TZolJSHelper: listeners without a server handler

void TZolJSHelper::JSAddListener(const String& EventName, TExtFunction* AFunction, TExtObject* AJSComponent) {
  JSCall("on", {EventName, AFunction}, AJSComponent);
}

void TZolJSHelper::JSAddListener(const String& EventName, const String& AFunction, TExtObject* AJSComponent) {
  // The text is wrapped as a statement so it is written as code rather than as a quoted string;
  // the check comes first because JSStatement gives null outside web mode.
  if (FIsWeb)
    JSCall("on", {EventName, JSStatement(AFunction)}, AJSComponent);
}

void TZolJSHelper::JSAddElListener(const String& EventName, TExtFunction* AFunction,
                                   TExtObject* AJSComponent) {
  // "el.on" attaches the listener to the object's element rather than to the object.
  JSCall("el.on", {EventName, AFunction}, AJSComponent);
}

// Without an element name the listener goes to the object itself, as with server events;
// "..on(" would not compile.
void TZolJSHelper::JSAddElListener(const String& EventName, const String& ElName, TExtFunction* AFunction,
                                   TExtObject* AJSComponent) {
  JSCall(ElName.empty() ? String("on") : ElName + ".on", {EventName, AFunction}, AJSComponent);
}

// ---------------------------------------------------------------------------------------------
// TZolJSHelper: expression objects and type tests

TExtFunction* TZolJSHelper::JSFunction(const String& Params, const String& Body) {
  return FIsWeb ? expression(GetDefaultJSComponent()->JSFunction(Params, Body)) : nullptr;
}

TExtFunction* TZolJSHelper::JSFunction(const String& Command) {
  String params, body;
  // JSBuildFunction splits Command into a parameter list and a body, which then make an ordinary
  // function expression.
  JSBuildFunction(Command, params, body, false);
  return JSFunction(params, body);
}

TExtObject* TZolJSHelper::JSObject(const String& AConfig) {
  return FIsWeb ? expression(GetDefaultJSComponent()->JSObject(AConfig)) : nullptr;
}

TExtObject* TZolJSHelper::JSObject(TVarArray AConfig) {
  if (!FIsWeb)
    return nullptr;
  TExtObject* d = GetDefaultJSComponent();
  TExtObject* obj = expression(d->JSObject(d->ParamsToString(AConfig, true)));
  // Marked as a config object, built from the same member form that JSConfig(TVarArray) writes.
  obj->SetISConfigObject(true);
  return obj;
}

TExtObject* TZolJSHelper::JSArray(TVarArray AItems) {
  return FIsWeb ? JSArray(GetDefaultJSComponent()->ParamsToString(AItems)) : nullptr;
}

TExtObject* TZolJSHelper::JSArray(const String& AItems) {
  // Items "1,2" give the expression "[1,2]".
  return FIsWeb ? expression(GetDefaultJSComponent()->JSObject("[" + AItems + "]", String(), false))
                : nullptr;
}

TExtObject* TZolJSHelper::JSStatement(const String& AStatement) {
  if (!FIsWeb)
    return nullptr;
  TExtObject* obj = expression(GetDefaultJSComponent()->JSObject(AStatement, String(), false));
  // Marked as holding a statement, so its text is written as code where it is used.
  obj->SetHasStatement(true);
  return obj;
}

bool TZolJSHelper::JSTypeIs(const String& ExtTypeName, TExtObject* AJSComponent) {
  // Case-insensitive equality with the target's Ext class name; JSTypeHas below only asks for the
  // text to occur, so "grid" matches "Ext.grid.Panel". Both answer false out of web mode.
  return FIsWeb && plat::SameText(target(AJSComponent)->GetExtClassName(), ExtTypeName);
}

bool TZolJSHelper::JSTypeHas(const String& ExtTypeName, TExtObject* AJSComponent) {
  return FIsWeb && plat::ContainsText(target(AJSComponent)->GetExtClassName(), ExtTypeName);
}

// ---------------------------------------------------------------------------------------------
// TZolJSHelper: configuration sub-objects and arrays, collected and written at load completion

// The member Name of the target's entry grows by Text; members keep the order of their first
// contribution, and one that ends up empty goes, as with name=value lines.
void TZolJSHelper::collect(std::vector<TPendingMembers>& List, TExtObject* Target, const String& Name,
                           const String& Text) {
  // Entries are keyed by the target's JS name, compared case-insensitively, not by pointer; the
  // pointer is kept as a reference that goes null if the target is freed.
  auto entry = std::find_if(List.begin(), List.end(), [&](const TPendingMembers& p) {
    return plat::SameText(p.JSName, Target->JSName());
  });
  if (entry == List.end())
    entry = List.insert(List.end(), TPendingMembers{Target->JSName(), TExtRef<TExtObject>(), {}});
  auto& members = entry->Members;
  auto member = std::find_if(members.begin(), members.end(),
                             [&](const auto& m) { return plat::SameText(m.first, Name); });
  // Example: no member yet and Text "a:1" give ",a:1", trimmed to "a:1"; a later "b:2" gives
  // "a:1,b:2". Only an empty Text on an absent member leaves the text empty.
  String current = (member == members.end() ? String() : member->second) + "," + Text;
  if (current[0] == ',')
    current.erase(0, 1);
  if (current.empty()) {
    if (member != members.end())
      members.erase(member);
  } else if (member != members.end()) {
    member->second = current;
  } else {
    members.emplace_back(Name, current);
  }
  // An entry that gained no member keeps a null target, which writePending skips.
  if (!members.empty())
    entry->Target = Target;
}

void TZolJSHelper::JSConfigObject(const String& ObjectName, const String& AConfig, TVarArray AParam,
                                  TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  // With no AConfig the values go in as members, e.g. "a:1,b:2"; with AConfig "b" only the first
  // value goes in, as "b:2".
  const String text =
      AConfig.empty() ? t->ParamsToString(AParam, true) : AConfig + ":" + t->ParamsToString(AParam, false, 1);
  collect(FObjectList, t, ObjectName, text);
}

void TZolJSHelper::JSConfigObject(const String& ObjectName, TVarArray AConfig, TExtObject* AJSComponent) {
  JSConfigObject(ObjectName, String(), AConfig, AJSComponent);
}

void TZolJSHelper::JSConfigArray(const String& ArrayName, TVarArray AItems, TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  // Item texts are appended comma-separated to the named array.
  collect(FArrayList, t, ArrayName, t->ParamsToString(AItems));
}

void TZolJSHelper::JSConfigPlugin(const String& AJSClassName, TVarArray AConfig, TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  const String className = plat::Trim(AJSClassName);
  // A trimmed class name gives the statement Ext.create("<name>",{members}); with no name the
  // plugin is a plain config object.
  TExtObject* item =
      className.empty()
          ? JSObject(AConfig)
          : JSStatement("Ext.create(\"" + className + "\",{" + t->ParamsToString(AConfig, true) + "})");
  JSConfigArray("plugins", {item}, t);
}

// The lists are taken out first, so they are gone however the writing ends.
void TZolJSHelper::writePending(std::vector<TPendingMembers>& List, const char* Open, const char* Close) {
  std::vector<TPendingMembers> pending;
  pending.swap(List);
  for (const TPendingMembers& entry : pending)
    if (TExtObject* obj = entry.Target.Get())
      for (const auto& [name, text] : entry.Members)
        JSConfig(name, Open + text + Close, obj);
}

void TZolJSHelper::LoadCompleted() {
  // Queued proxies get ids only when ids are needed; otherwise the queue is left as it is.
  if (!FIdObjectList.empty() && FNeedsId) {
    std::vector<TExtRef<TExtObject>> queue;
    queue.swap(FIdObjectList);
    for (size_t i = 0; i < queue.size(); ++i) {
      TExtObject* obj = queue[i].Get();
      if (!obj)
        continue;
      // The index is the position in the queue, freed entries included, so two proxies under the
      // same instance still get different ids.
      const String id = GetUniqueName(instance(), int32_t(i));
      if (auto* component = plat::ObjectAs<TExtComponent>(obj))
        component->SetFId(id);
      else
        JSConfig("id", {id}, obj);
    }
  }
  // Sub-objects are written before arrays, after the ids.
  writePending(FObjectList, "{", "}");
  writePending(FArrayList, "[", "]");
}

// ---------------------------------------------------------------------------------------------
// TZolJSHelper: binding browser objects and their DOM ids

void TZolJSHelper::JSHackObject(TExtObject* Obj, const String& NewId) {
  // A null proxy is ignored entirely: nothing is bound and no marks are written.
  if (!Obj)
    return;
  plat::TComponent* owner = instance();
  Obj->SetAttachedComponent(owner);
  // An owner that supports IZolJSObjects but has no list leaves the proxy with no owning list.
  if (auto* objects = plat::Supports<IZolJSObjects>(owner)) {
    if (TJSObjectList* list = objects->GetJSObjects())
      list->BindObject(Obj);
    else
      Obj->SetOwnerJSObjects(nullptr);
  }
  if (auto* component = plat::ObjectAs<TExtComponent>(Obj)) {
    // An explicit id wins; without one, the proxy's own name plus "_id" is used unless FNameAsId
    // is set, in which case the proxy is queued for LoadCompleted. Ids are set only when FNeedsId.
    if (!NewId.empty()) {
      if (FNeedsId)
        component->SetFId(NewId);
    } else if (!FNameAsId) {
      if (FNeedsId)
        component->SetFId(Obj->JSName() + "_id");
    } else if (std::none_of(FIdObjectList.begin(), FIdObjectList.end(),
                            [&](const TExtRef<TExtObject>& queued) { return queued.Get() == Obj; })) {
      // Queued at most once; the id it gets is made by GetUniqueName.
      FIdObjectList.emplace_back(Obj);
    }
  }
  if (ICommon)
    Obj->SetHandleEventIntercept(ICommon->GetHandleIntercept());
  // Whether this proxy's calls are asynchronous is taken from the hook at bind time.
  Obj->SetAsyncCall(ZolAsyncRequest());
  // Both marks go into the session's answer only in web mode; addJS adds no ";" to the comment
  // because it ends in "/".
  JSAdd("/*" + String(1, IdentDelim) + "*/");
  JSAdd(GetEocMark(Obj->JSName()));
}

String uniqueComponentName(plat::TComponent* AOwner, const String& ClassName) {
  // The first character of the class name is dropped: a class named TPanel tries Panel1, then
  // Panel2 if Panel1 is taken, and so on; with no owner the first try is always taken.
  const String stem = ClassName.empty() ? String() : ClassName.substr(1);
  for (int i = 1;; ++i) {
    const String name = stem + std::to_string(i);
    if (!AOwner || !AOwner->FindComponent(name))
      return name;
  }
}

String TZolJSHelper::GetUniqueName(plat::TComponent* Cmp, int32_t Index) {
  String result;
  // Walks up the owners until a session root, which is left out; browser windows are skipped, and
  // an unnamed component is given a name here, which changes that component.
  for (plat::TComponent* c = Cmp; c && !plat::Supports<IZolSessionRoot>(c); c = c->Owner()) {
    if (plat::Supports<IZolBrowserWindow>(c))
      continue;
    if (c->Name().empty())
      c->SetName(uniqueComponentName(c->Owner(), c->ClassName()));
    // Each name goes in front, so the outermost comes first: Grid1 owned by MainForm gives
    // "Grid1_", then "MainForm_Grid1_".
    result = c->Name() + "_" + result;
  }
  if (!result.empty() && result.back() == '_')
    result.pop_back();
  // Continuing the example with index 3: "MainForm_Grid1" becomes "mainform_grid1_3"; an empty
  // chain gives "_3".
  return plat::LowerCase(result) + "_" + std::to_string(Index);
}

// ---------------------------------------------------------------------------------------------
// TZolJSHelper: browser events with a server handler

String TZolJSHelper::auxStatement(const String& EventName, TExtObject* AJSComponent) {
  // Empty out of web mode or without IZolCommon; otherwise the controller supplies the extra
  // statement for this event.
  return FIsWeb && ICommon ? ICommon->JSEventAuxStatement(EventName, target(AJSComponent)) : String();
}

void TZolJSHelper::addEvent(const String& EventName, const String& ElName, TVarArray Params,
                            const String& AuxStatement, const TZolJSEvent& AHandler, TExtObject* AJSComponent,
                            TExtObject* AOptions) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  // The same event and handler on the same object is registered once; a repeat writes nothing.
  if (JSHasEvent(EventName, AHandler, t))
    return;
  const String extra = ICommon ? ICommon->JSAjaxAuxParams(EventName, t) : String();
  t->Ajax(EventName, Params, true, extra);
  // The function text is read from the target after Ajax has set up the server call for this
  // event.
  String function = t->VarToJSON({t, true});
  String aux = plat::Trim(AuxStatement);
  if (!aux.empty()) {
    if (aux.back() != ';')
      aux += ';';
    // The extra statement goes right after the first "{", at the start of the function body:
    // "function(x){...}" with "a=1" becomes "function(x){a=1;...}".
    const size_t body = function.find('{');
    if (body != String::npos)
      function.insert(body + 1, aux);
  }
  // The listener is a proxy owned by the target, declared as a variable holding the function, so
  // EraseEvent can later name it in un().
  TExtObject* listener = NewExt<TExtObject>(&TExtObject::CreateOwner, t);
  listener->CreateVar("(" + function + ");");
  const String method = ElName.empty() ? String("on") : ElName + ".on";
  // With options the target is passed as the listener's scope ahead of them.
  if (AOptions)
    JSCall(method, {EventName, listener, t, AOptions}, t);
  else
    JSCall(method, {EventName, listener}, t);
  // The registration lets FindEvent, FindHandlers and EraseEvent find this listener; it is freed
  // by EraseEvent or by Destroy.
  FEventHandlerList.push_back(plat::NewObject<TZolEventObject>(EventName, ElName, AHandler, t, listener));
}

void TZolJSHelper::JSAddEvent(const String& EventName, TVarArray Params, const TZolJSEvent& AHandler,
                              TExtObject* AJSComponent, TExtObject* AOptions) {
  addEvent(EventName, String(), Params, auxStatement(EventName, AJSComponent), AHandler, AJSComponent,
           AOptions);
}

void TZolJSHelper::JSAddEvent(const String& EventName, TVarArray Params, const String& AuxStatement,
                              const TZolJSEvent& AHandler, TExtObject* AJSComponent, TExtObject* AOptions) {
  addEvent(EventName, String(), Params, AuxStatement, AHandler, AJSComponent, AOptions);
}

void TZolJSHelper::JSAddElEvent(const String& EventName, const String& ElName, TVarArray Params,
                                const TZolJSEvent& AHandler, TExtObject* AJSComponent, TExtObject* AOptions) {
  addEvent(EventName, ElName, Params, auxStatement(EventName, AJSComponent), AHandler, AJSComponent,
           AOptions);
}

void TZolJSHelper::JSAddElEvent(const String& EventName, const String& ElName, TVarArray Params,
                                const String& AuxStatement, const TZolJSEvent& AHandler,
                                TExtObject* AJSComponent, TExtObject* AOptions) {
  addEvent(EventName, ElName, Params, AuxStatement, AHandler, AJSComponent, AOptions);
}

TZolEventObject* TZolJSHelper::FindEvent(const String& EventName, TExtObject* AJSComponent,
                                         const TZolJSEvent& AHandler) const {
  for (TZolEventObject* e : FEventHandlerList) {
    // An empty event name matches any event; a handler narrows the match only when both it and the
    // registration's handler are assigned.
    if (!EventName.empty() && !plat::SameText(e->EventName(), EventName))
      continue;
    if (AHandler.Assigned() && e->EventHandler().Assigned() && !(e->EventHandler() == AHandler))
      continue;
    // The first match in registration order is returned.
    if (e->JSObject() == AJSComponent)
      return e;
  }
  return nullptr;
}

// A registration whose object has been freed answers for no other object.
std::vector<TZolJSEvent> TZolJSHelper::FindHandlers(const String& EventName, const String& ElName,
                                                    TExtObject* AJSComponent) const {
  std::vector<TZolJSEvent> handlers;
  for (const TZolEventObject* e : FEventHandlerList)
    if (plat::SameText(e->EventName(), EventName) &&
        (ElName.empty() || plat::SameText(e->EventElName(), ElName)) && e->EventHandler().Assigned() &&
        AJSComponent && e->JSObject() == AJSComponent)
      handlers.push_back(e->EventHandler());
  return handlers;
}

bool TZolJSHelper::JSHasEvent(const String& EventName, const TZolJSEvent& AHandler,
                              TExtObject* AJSComponent) {
  return FIsWeb && FindEvent(EventName, target(AJSComponent), AHandler);
}

bool TZolJSHelper::JSHasEvent(const TZolJSEvent& AHandler, TExtObject* AJSComponent) {
  return JSHasEvent(String(), AHandler, AJSComponent);
}

void TZolJSHelper::EraseEvent(TZolEventObject* E) {
  std::erase(FEventHandlerList, E);
  // Removed from the list first, then freed when this method returns, early return included.
  const plat::TAutoFree<TZolEventObject> erased(E);
  TExtObject* obj = E->JSObject();
  TExtObject* listener = E->JSEvent();
  if (!obj || !listener)
    return;
  // Example: event "click" on element "el" of O1 with listener O2 writes
  // "O1.el.un(\"click\",O2);".
  obj->JSCode(obj->JSName() + (E->EventElName().empty() ? String() : "." + E->EventElName()) + ".un(\"" +
              E->EventName() + "\"," + listener->JSName() + ");");
}

void TZolJSHelper::JSRemoveEvent(const String& EventName, const TZolJSEvent& AHandler,
                                 TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  // Only the first matching registration goes.
  if (TZolEventObject* e = FindEvent(EventName, target(AJSComponent), AHandler))
    EraseEvent(e);
}

void TZolJSHelper::JSDeleteEvents(TExtObject* AJSComponent) {
  if (!FIsWeb)
    return;
  TExtObject* t = target(AJSComponent);
  // Empty name and handler match every registration of the target; each EraseEvent removes one, so
  // the loop ends when none is left.
  while (TZolEventObject* e = FindEvent(String(), t, TZolJSEvent()))
    EraseEvent(e);
}

bool TZolJSHelper::HandleEvent(const String& EventName, TExtObject* AJSComponent, TZolStrings* Params) {
  if (!FIsWeb)
    return true;
  const plat::TLifeRef<TZolJSHelper, TZolJSHelper> alive(this);
  // An element name in the request's parameters narrows the handlers to those registered for that
  // element.
  const String elName = Params ? plat::VarToStr(DecodeVar(Params->Values("el_name"))) : String();
  // Copied before any handler runs, so handlers may add or remove registrations without disturbing
  // this loop.
  const std::vector<TZolJSEvent> handlers = FindHandlers(EventName, elName, AJSComponent);
  // A handler may free the proxy itself; the later ones then see no sender rather than a freed one.
  const TExtRef<TExtObject> sender(AJSComponent);
  for (const TZolJSEvent& handler : handlers) {
    handler(sender.Get(), EventName, Params);
    // A handler that freed this helper ends the loop; false tells the caller the helper is gone.
    if (!alive)
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TZolJSInterfaceForwarder

void TZolJSInterfaceForwarder::JSConfig(TVarArray AParams, TExtObject* AJSComponent) {
  // Each forwarder method passes its arguments unchanged to the helper that GetJSHelper returns.
  GetJSHelper()->JSConfig(AParams, AJSComponent);
}
void TZolJSInterfaceForwarder::JSConfig(const String& AProperty, TVarArray AParam, TExtObject* AJSComponent) {
  GetJSHelper()->JSConfig(AProperty, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSConfig(const String& AProperty, const String& AParam,
                                        TExtObject* AJSComponent) {
  GetJSHelper()->JSConfig(AProperty, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSConfigObject(const String& ObjectName, const String& AConfig,
                                              TVarArray AParam, TExtObject* AJSComponent) {
  GetJSHelper()->JSConfigObject(ObjectName, AConfig, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSConfigObject(const String& ObjectName, TVarArray AConfig,
                                              TExtObject* AJSComponent) {
  GetJSHelper()->JSConfigObject(ObjectName, AConfig, AJSComponent);
}
void TZolJSInterfaceForwarder::JSConfigArray(const String& ArrayName, TVarArray AItems,
                                             TExtObject* AJSComponent) {
  GetJSHelper()->JSConfigArray(ArrayName, AItems, AJSComponent);
}
void TZolJSInterfaceForwarder::JSConfigPlugin(const String& AJSClassName, TVarArray AConfig,
                                              TExtObject* AJSComponent) {
  GetJSHelper()->JSConfigPlugin(AJSClassName, AConfig, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCode(const String& ACode, TExtObject* AJSComponent) {
  GetJSHelper()->JSCode(ACode, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCall(const String& AFunc, const String& AParam, TExtObject* AJSComponent) {
  GetJSHelper()->JSCall(AFunc, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCall(const String& AFunc, TVarArray AParam, TExtObject* AJSComponent) {
  GetJSHelper()->JSCall(AFunc, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCall(const String& AFunc, TVarArray AParam, const String& AResultVarName,
                                      TExtObject* AJSComponent) {
  GetJSHelper()->JSCall(AFunc, AParam, AResultVarName, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCall(TExtFunction* AFunc, TVarArray AParam, const String& AResultVarName,
                                      TExtObject* AJSComponent) {
  GetJSHelper()->JSCall(AFunc, AParam, AResultVarName, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCall(TExtFunction* AFunc, TVarArray AParam, TExtObject* AJSComponent) {
  GetJSHelper()->JSCall(AFunc, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCallDefer(const String& AFunc, TVarArray AParam, int32_t AMilliSec,
                                           TExtObject* AJSComponent) {
  GetJSHelper()->JSCallDefer(AFunc, AParam, AMilliSec, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCallGlobal(const String& AFunc, TVarArray AParam, TExtObject* AJSComponent) {
  GetJSHelper()->JSCallGlobal(AFunc, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCallGlobal(const String& AFunc, TVarArray AParam,
                                            const String& AResultVarName, TExtObject* AJSComponent) {
  GetJSHelper()->JSCallGlobal(AFunc, AParam, AResultVarName, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCallGlobalDefer(const String& AFunc, TVarArray AParam, int32_t AMilliSec,
                                                 TExtObject* AJSComponent) {
  GetJSHelper()->JSCallGlobalDefer(AFunc, AParam, AMilliSec, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCallGlobalDefer(TExtFunction* AFunc, int32_t AMilliSec,
                                                 TExtObject* AJSComponent) {
  GetJSHelper()->JSCallGlobalDefer(AFunc, AMilliSec, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCallCatch(const String& AFunc, const String& AParam,
                                           TExtObject* AJSComponent) {
  GetJSHelper()->JSCallCatch(AFunc, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSProperty(const String& PropName, const plat::Variant& Value,
                                          const String& AFunc, TExtObject* AJSComponent) {
  GetJSHelper()->JSProperty(PropName, Value, AFunc, AJSComponent);
}
void TZolJSInterfaceForwarder::JSProperty(const String& PropName, TVarArray Value, const String& AFunc,
                                          TExtObject* AJSComponent) {
  GetJSHelper()->JSProperty(PropName, Value, AFunc, AJSComponent);
}
void TZolJSInterfaceForwarder::JSAddEvent(const String& EventName, TVarArray Params,
                                          const TZolJSEvent& AHandler, TExtObject* AJSComponent,
                                          TExtObject* AOptions) {
  GetJSHelper()->JSAddEvent(EventName, Params, AHandler, AJSComponent, AOptions);
}
void TZolJSInterfaceForwarder::JSAddEvent(const String& EventName, TVarArray Params,
                                          const String& AuxStatement, const TZolJSEvent& AHandler,
                                          TExtObject* AJSComponent, TExtObject* AOptions) {
  GetJSHelper()->JSAddEvent(EventName, Params, AuxStatement, AHandler, AJSComponent, AOptions);
}
void TZolJSInterfaceForwarder::JSAddElEvent(const String& EventName, const String& ElName, TVarArray Params,
                                            const TZolJSEvent& AHandler, TExtObject* AJSComponent,
                                            TExtObject* AOptions) {
  GetJSHelper()->JSAddElEvent(EventName, ElName, Params, AHandler, AJSComponent, AOptions);
}
void TZolJSInterfaceForwarder::JSAddElEvent(const String& EventName, const String& ElName, TVarArray Params,
                                            const String& AuxStatement, const TZolJSEvent& AHandler,
                                            TExtObject* AJSComponent, TExtObject* AOptions) {
  GetJSHelper()->JSAddElEvent(EventName, ElName, Params, AuxStatement, AHandler, AJSComponent, AOptions);
}
void TZolJSInterfaceForwarder::JSRemoveEvent(const String& EventName, const TZolJSEvent& AHandler,
                                             TExtObject* AJSComponent) {
  GetJSHelper()->JSRemoveEvent(EventName, AHandler, AJSComponent);
}
void TZolJSInterfaceForwarder::JSDeleteEvents(TExtObject* AJSComponent) {
  GetJSHelper()->JSDeleteEvents(AJSComponent);
}
void TZolJSInterfaceForwarder::JSAssign(const String& AProperty, TVarArray AParam, TExtObject* AJSComponent) {
  GetJSHelper()->JSAssign(AProperty, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSAssign(const String& AProperty, const String& AParam,
                                        TExtObject* AJSComponent) {
  GetJSHelper()->JSAssign(AProperty, AParam, AJSComponent);
}
void TZolJSInterfaceForwarder::JSAdd(const String& ACode) {
  GetJSHelper()->JSAdd(ACode);
}
void TZolJSInterfaceForwarder::JSAddListener(const String& EventName, TExtFunction* AFunction,
                                             TExtObject* AJSComponent) {
  GetJSHelper()->JSAddListener(EventName, AFunction, AJSComponent);
}
void TZolJSInterfaceForwarder::JSAddListener(const String& EventName, const String& AFunction,
                                             TExtObject* AJSComponent) {
  GetJSHelper()->JSAddListener(EventName, AFunction, AJSComponent);
}
void TZolJSInterfaceForwarder::JSAddElListener(const String& EventName, TExtFunction* AFunction,
                                               TExtObject* AJSComponent) {
  GetJSHelper()->JSAddElListener(EventName, AFunction, AJSComponent);
}
void TZolJSInterfaceForwarder::JSAddElListener(const String& EventName, const String& ElName,
                                               TExtFunction* AFunction, TExtObject* AJSComponent) {
  GetJSHelper()->JSAddElListener(EventName, ElName, AFunction, AJSComponent);
}
void TZolJSInterfaceForwarder::JSCreateVar(const String& VarName, TVarArray Value) {
  GetJSHelper()->JSCreateVar(VarName, Value);
}
void TZolJSInterfaceForwarder::JSDeleteVar(const String& VarName) {
  GetJSHelper()->JSDeleteVar(VarName);
}
void TZolJSInterfaceForwarder::JSHackObject(TExtObject* Obj, const String& NewId) {
  GetJSHelper()->JSHackObject(Obj, NewId);
}
bool TZolJSInterfaceForwarder::JSHasEvent(const String& EventName, const TZolJSEvent& AHandler,
                                          TExtObject* AJSComponent) {
  return GetJSHelper()->JSHasEvent(EventName, AHandler, AJSComponent);
}
bool TZolJSInterfaceForwarder::JSHasEvent(const TZolJSEvent& AHandler, TExtObject* AJSComponent) {
  return GetJSHelper()->JSHasEvent(AHandler, AJSComponent);
}
bool TZolJSInterfaceForwarder::JSTypeIs(const String& ExtTypeName, TExtObject* AJSComponent) {
  return GetJSHelper()->JSTypeIs(ExtTypeName, AJSComponent);
}
bool TZolJSInterfaceForwarder::JSTypeHas(const String& ExtTypeName, TExtObject* AJSComponent) {
  return GetJSHelper()->JSTypeHas(ExtTypeName, AJSComponent);
}
TExtFunction* TZolJSInterfaceForwarder::JSFunction(const String& Params, const String& Body) {
  return GetJSHelper()->JSFunction(Params, Body);
}
TExtFunction* TZolJSInterfaceForwarder::JSFunction(const String& Command) {
  return GetJSHelper()->JSFunction(Command);
}
TExtObject* TZolJSInterfaceForwarder::JSObject(const String& AConfig) {
  return GetJSHelper()->JSObject(AConfig);
}
TExtObject* TZolJSInterfaceForwarder::JSObject(TVarArray AConfig) {
  return GetJSHelper()->JSObject(AConfig);
}
TExtObject* TZolJSInterfaceForwarder::JSArray(TVarArray AItems) {
  return GetJSHelper()->JSArray(AItems);
}
TExtObject* TZolJSInterfaceForwarder::JSArray(const String& AItems) {
  return GetJSHelper()->JSArray(AItems);
}
TExtObject* TZolJSInterfaceForwarder::JSStatement(const String& AStatement) {
  return GetJSHelper()->JSStatement(AStatement);
}

// ---------------------------------------------------------------------------------------------
// TJSObjectList

PLAT_IMPLEMENT_CLASS(TJSObjectList, plat::TStringList)

void TJSObjectList::Create() {
  inherited::Create();
  FDefaultJSControlAutoCreate = true;
}

void TJSObjectList::Destroy() {
  // Clear detaches the proxies held by lines; the loop then detaches those bound by BindObject
  // that still point to this list.
  Clear();
  for (const TExtRef<TExtObject>& bound : FBound)
    if (TExtObject* obj = bound.Get(); obj && obj->OwnerJSObjects() == this)
      obj->SetOwnerJSObjects(nullptr);
  FBound.clear();
  inherited::Destroy();
}

void TJSObjectList::detach(plat::TObject* Obj) {
  auto* proxy = plat::ObjectAs<TExtObject>(Obj);
  if (proxy && proxy->OwnerJSObjects() == this && IndexOfObject(proxy) < 0)
    proxy->SetOwnerJSObjects(nullptr);
}

void TJSObjectList::Clear() {
  std::vector<plat::TObject*> objects;
  // The objects are gathered before the lines go, because detach only unbinds a proxy that no line
  // still holds.
  for (int i = 0; i < Count(); ++i)
    objects.push_back(Objects(i));
  inherited::Clear();
  FControlOptions.clear();
  for (plat::TObject* obj : objects)
    detach(obj);
}

// A proxy that is being freed takes out one line of its own; any other line that still holds it
// goes too, so that no line is left with a freed object.
void TJSObjectList::Delete(int Index) {
  plat::TObject* obj = Objects(Index);
  inherited::Delete(Index);
  // The reference is null for a proxy being freed, so every other line still holding it is deleted
  // as well.
  if (auto* proxy = plat::ObjectAs<TExtObject>(obj); proxy && !TExtRef<TExtObject>(proxy))
    for (int i = IndexOfObject(proxy); i >= 0; i = IndexOfObject(proxy))
      inherited::Delete(i);
  detach(obj);
}

void TJSObjectList::PutObject(int Index, plat::TObject* AObject) {
  plat::TObject* previous = Objects(Index);
  inherited::PutObject(Index, AObject);
  // Detached after the replacement, so the line being replaced no longer counts as holding it.
  if (previous != AObject)
    detach(previous);
}

void TJSObjectList::BindObject(TExtObject* Obj) {
  // References to freed proxies are dropped first, so the list does not grow with dead entries.
  std::erase_if(FBound, [](const TExtRef<TExtObject>& bound) { return !bound; });
  Obj->SetOwnerJSObjects(this);
  if (std::none_of(FBound.begin(), FBound.end(),
                   [&](const TExtRef<TExtObject>& b) { return b.Get() == Obj; }))
    FBound.emplace_back(Obj);
}

TExtObject* TJSObjectList::GetObjectsFromIndex(int Index) const {
  // Out of range, or holding an object that is not a proxy, gives null.
  return Index >= 0 && Index < Count() ? plat::ObjectAs<TExtObject>(Objects(Index)) : nullptr;
}

void TJSObjectList::SetObjectsFromIndex(int Index, TExtObject* Obj) {
  if (Index >= 0 && Index < Count() && Objects(Index) != Obj)
    PutObject(Index, Obj);
  // A non-null proxy is bound through the owner's JSHackObject, even when the index was out of
  // range.
  if (auto* owner = Obj ? plat::Supports<IZolJSInterface>(FOwner) : nullptr)
    owner->JSHackObject(Obj, String());
}

TExtObject* TJSObjectList::GetObjects(const String& Name) const {
  return GetObjectsFromIndex(IndexOfName(Name));
}

// The main object's line is written "@=", so that name lookups find it and setting the default
// class name keeps the object.
void TJSObjectList::SetObjects(const String& Name, TExtObject* Obj) {
  const int index = IndexOfName(Name);
  if (index >= 0)
    SetObjectsFromIndex(index, Obj);
  else if (Name == "@")
    AddObject("@=", Obj);
}

TJSControlOptions TJSObjectList::GetControlOptionsFromIndex(int Index) const {
  if (Index >= 0 && size_t(Index) < FControlOptions.size())
    return FControlOptions[size_t(Index)];
  return Index == 0 ? TJSControlOptions{jsRenderFont, jsRenderStyle} : TJSControlOptions{};
}

void TJSObjectList::SetControlOptionsFromIndex(int Index, TJSControlOptions Value) {
  if (Index < 0)
    return;
  // The vector grows as needed; entries between get empty options.
  if (FControlOptions.size() <= size_t(Index))
    FControlOptions.resize(size_t(Index) + 1);
  FControlOptions[size_t(Index)] = Value;
}

TJSControlOptions TJSObjectList::GetControlOptions(const String& Name) const {
  return GetControlOptionsFromIndex(IndexOfName(Name));
}

void TJSObjectList::SetControlOptions(const String& Name, TJSControlOptions Value) {
  const int index = IndexOfName(Name);
  // An unknown name changes nothing.
  if (index >= 0)
    SetControlOptionsFromIndex(index, Value);
}

TExtObject* TJSObjectList::JSCreate(plat::TClass AClass, const String& Name) {
  const String className = plat::Trim(Values(Name));
  // A line whose value is "@" gives no proxy.
  if (className == "@")
    return nullptr;
  auto* obj = plat::ConstructBy(plat::NewInstanceOf<TExtObject>(AClass), [&](TExtObject* o) {
    // An empty class name makes a plain proxy; otherwise the value names the Ext class to create.
    if (className.empty())
      o->Create();
    else
      o->JSCreate(className);
  });
  // Stored only if the line exists or Name is "@"; the proxy is returned either way.
  SetObjects(Name, obj);
  obj->SetIsMobile(FIsMobile);
  return obj;
}

TExtObject* TJSObjectList::JSCreateObject(const String& Name) {
  return JSCreate(TExtObject::StaticClass(), Name);
}

TExtObject* TJSObjectList::JSCreateObject(plat::TClass AClass, const String& Name) {
  return JSCreate(AClass, Name);
}

TExtComponent* TJSObjectList::JSCreateControl(const String& Name) {
  return JSCreateControl(TExtComponent::StaticClass(), Name);
}

namespace {

// The checked cast of the platform: null stays null, another class raises.
template <class T> T* castProxy(TExtObject* Obj) {
  if (!Obj)
    return nullptr;
  if (auto* typed = plat::ObjectAs<T>(Obj))
    return typed;
  // A proxy of another class raises rather than returning null.
  throw plat::EInvalidCast("Invalid class typecast");
}

} // namespace

TExtComponent* TJSObjectList::JSCreateControl(plat::TClass AClass, const String& Name) {
  return castProxy<TExtComponent>(JSCreate(AClass, Name));
}

TExtContainer* TJSObjectList::JSCreateContainer(const String& Name) {
  // The container class is passed on, so a line naming no class still makes a container and the
  // cast succeeds.
  return castProxy<TExtContainer>(JSCreateControl(TExtContainer::StaticClass(), Name));
}

} // namespace zol
