#pragma once
// The control side of the bridge: the helper through which every web component writes its
// browser-side JavaScript, keeps the server handlers of its browser events and gives its browser
// objects their DOM ids; the interfaces that components answer; the table of a control's named
// browser objects; and one event registration.
#include "bridge/ExtWend.h"
#include "bridge/shared_types.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/VarRec.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace plat {
class TComponent;
class Variant;
} // namespace plat

namespace zol {

class TExtComponent;
class TExtContainer;
class TJSObjectList;
class TZolEventObject;
class TZolJSHelper;

// Whether browser calls to the server run asynchronously: the server module's setting, which
// reaches the bridge through a hook that the server unit installs. Without a hook, or a null
// one, calls are asynchronous.
using TZolAsyncRequestHook = bool (*)();
void SetZolAsyncRequestHook(TZolAsyncRequestHook Hook);
bool ZolAsyncRequest();

// A server handler of a browser event: the proxy the event came from, the event's name and the
// request's parameters.
using TZolJSEvent = plat::TEvent<void(TExtObject* Sender, const String& EventName, TZolStrings* Params)>;

// The operations, declared once for the interface (Tail "= 0") and its implementations (Tail
// "override").
#define ZOL_JS_INTERFACE_OPERATIONS(Tail)                                                                    \
  virtual void JSConfig(plat::TVarArray AParams, TExtObject* AJSComponent = nullptr) Tail;                   \
  virtual void JSConfig(const String& AProperty, plat::TVarArray AParam, TExtObject* AJSComponent = nullptr) \
      Tail;                                                                                                  \
  virtual void JSConfig(const String& AProperty, const String& AParam, TExtObject* AJSComponent = nullptr)   \
      Tail;                                                                                                  \
  virtual void JSConfigObject(const String& ObjectName, const String& AConfig, plat::TVarArray AParam,       \
                              TExtObject* AJSComponent = nullptr) Tail;                                      \
  virtual void JSConfigObject(const String& ObjectName, plat::TVarArray AConfig,                             \
                              TExtObject* AJSComponent = nullptr) Tail;                                      \
  virtual void JSConfigArray(const String& ArrayName, plat::TVarArray AItems,                                \
                             TExtObject* AJSComponent = nullptr) Tail;                                       \
  virtual void JSConfigPlugin(const String& AJSClassName, plat::TVarArray AConfig,                           \
                              TExtObject* AJSComponent = nullptr) Tail;                                      \
  virtual void JSCode(const String& ACode, TExtObject* AJSComponent = nullptr) Tail;                         \
  virtual void JSCall(const String& AFunc, const String& AParam, TExtObject* AJSComponent = nullptr) Tail;   \
  virtual void JSCall(const String& AFunc, plat::TVarArray AParam, TExtObject* AJSComponent = nullptr) Tail; \
  virtual void JSCall(const String& AFunc, plat::TVarArray AParam, const String& AResultVarName,             \
                      TExtObject* AJSComponent = nullptr) Tail;                                              \
  virtual void JSCall(TExtFunction* AFunc, plat::TVarArray AParam, const String& AResultVarName,             \
                      TExtObject* AJSComponent = nullptr) Tail;                                              \
  virtual void JSCall(TExtFunction* AFunc, plat::TVarArray AParam, TExtObject* AJSComponent = nullptr) Tail; \
  virtual void JSCallDefer(const String& AFunc, plat::TVarArray AParam, int32_t AMilliSec,                   \
                           TExtObject* AJSComponent = nullptr) Tail;                                         \
  virtual void JSCallGlobal(const String& AFunc, plat::TVarArray AParam, TExtObject* AJSComponent = nullptr) \
      Tail;                                                                                                  \
  virtual void JSCallGlobal(const String& AFunc, plat::TVarArray AParam, const String& AResultVarName,       \
                            TExtObject* AJSComponent = nullptr) Tail;                                        \
  virtual void JSCallGlobalDefer(const String& AFunc, plat::TVarArray AParam, int32_t AMilliSec,             \
                                 TExtObject* AJSComponent = nullptr) Tail;                                   \
  virtual void JSCallGlobalDefer(TExtFunction* AFunc, int32_t AMilliSec, TExtObject* AJSComponent = nullptr) \
      Tail;                                                                                                  \
  virtual void JSCallCatch(const String& AFunc, const String& AParam, TExtObject* AJSComponent = nullptr)    \
      Tail;                                                                                                  \
  virtual void JSProperty(const String& PropName, const plat::Variant& Value, const String& AFunc,           \
                          TExtObject* AJSComponent = nullptr) Tail;                                          \
  virtual void JSProperty(const String& PropName, plat::TVarArray Value, const String& AFunc,                \
                          TExtObject* AJSComponent = nullptr) Tail;                                          \
  virtual void JSAddEvent(const String& EventName, plat::TVarArray Params, const TZolJSEvent& AHandler,      \
                          TExtObject* AJSComponent = nullptr, TExtObject* AOptions = nullptr) Tail;          \
  virtual void JSAddEvent(const String& EventName, plat::TVarArray Params, const String& AuxStatement,       \
                          const TZolJSEvent& AHandler, TExtObject* AJSComponent = nullptr,                   \
                          TExtObject* AOptions = nullptr) Tail;                                              \
  virtual void JSAddElEvent(const String& EventName, const String& ElName, plat::TVarArray Params,           \
                            const TZolJSEvent& AHandler, TExtObject* AJSComponent = nullptr,                 \
                            TExtObject* AOptions = nullptr) Tail;                                            \
  virtual void JSAddElEvent(const String& EventName, const String& ElName, plat::TVarArray Params,           \
                            const String& AuxStatement, const TZolJSEvent& AHandler,                         \
                            TExtObject* AJSComponent = nullptr, TExtObject* AOptions = nullptr) Tail;        \
  virtual void JSRemoveEvent(const String& EventName, const TZolJSEvent& AHandler,                           \
                             TExtObject* AJSComponent = nullptr) Tail;                                       \
  virtual void JSDeleteEvents(TExtObject* AJSComponent = nullptr) Tail;                                      \
  virtual void JSAssign(const String& AProperty, plat::TVarArray AParam, TExtObject* AJSComponent = nullptr) \
      Tail;                                                                                                  \
  virtual void JSAssign(const String& AProperty, const String& AParam, TExtObject* AJSComponent = nullptr)   \
      Tail;                                                                                                  \
  virtual void JSAdd(const String& ACode) Tail;                                                              \
  virtual void JSAddListener(const String& EventName, TExtFunction* AFunction,                               \
                             TExtObject* AJSComponent = nullptr) Tail;                                       \
  virtual void JSAddListener(const String& EventName, const String& AFunction,                               \
                             TExtObject* AJSComponent = nullptr) Tail;                                       \
  virtual void JSAddElListener(const String& EventName, TExtFunction* AFunction,                             \
                               TExtObject* AJSComponent = nullptr) Tail;                                     \
  virtual void JSAddElListener(const String& EventName, const String& ElName, TExtFunction* AFunction,       \
                               TExtObject* AJSComponent = nullptr) Tail;                                     \
  virtual void JSCreateVar(const String& VarName, plat::TVarArray Value) Tail;                               \
  virtual void JSDeleteVar(const String& VarName) Tail;                                                      \
  virtual void JSHackObject(TExtObject* Obj, const String& NewId) Tail;                                      \
  virtual bool JSHasEvent(const String& EventName, const TZolJSEvent& AHandler,                              \
                          TExtObject* AJSComponent = nullptr) Tail;                                          \
  virtual bool JSHasEvent(const TZolJSEvent& AHandler, TExtObject* AJSComponent = nullptr) Tail;             \
  virtual bool JSTypeIs(const String& ExtTypeName, TExtObject* AJSComponent = nullptr) Tail;                 \
  virtual bool JSTypeHas(const String& ExtTypeName, TExtObject* AJSComponent = nullptr) Tail;                \
  virtual TExtFunction* JSFunction(const String& Params, const String& Body) Tail;                           \
  virtual TExtFunction* JSFunction(const String& Command) Tail;                                              \
  virtual TExtObject* JSObject(const String& AConfig) Tail;                                                  \
  virtual TExtObject* JSObject(plat::TVarArray AConfig) Tail;                                                \
  virtual TExtObject* JSArray(plat::TVarArray AItems) Tail;                                                  \
  virtual TExtObject* JSArray(const String& AItems) Tail;                                                    \
  virtual TExtObject* JSStatement(const String& AStatement) Tail;

// The JavaScript operations of a web component. A null AJSComponent means the component's main
// browser object. JSCall frees the function object it is given; the variant form of JSProperty
// writes a text as a string, while an expression goes marked in the value-array form; the
// expression objects (JSFunction to JSStatement) are written once where they are passed, then
// freed. The forms that take a braced list are there because such a list would read as a text too.
class IZolJSInterface {
public:
  ZOL_JS_INTERFACE_OPERATIONS(= 0)

  void JSConfig(const String& AProperty, std::initializer_list<plat::TVarRec> AParam,
                TExtObject* AJSComponent = nullptr) {
    JSConfig(AProperty, plat::TVarArray(AParam), AJSComponent);
  }
  void JSCall(const String& AFunc, std::initializer_list<plat::TVarRec> AParam,
              TExtObject* AJSComponent = nullptr) {
    JSCall(AFunc, plat::TVarArray(AParam), AJSComponent);
  }
  void JSProperty(const String& PropName, std::initializer_list<plat::TVarRec> Value, const String& AFunc,
                  TExtObject* AJSComponent = nullptr) {
    JSProperty(PropName, plat::TVarArray(Value), AFunc, AJSComponent);
  }
  void JSAssign(const String& AProperty, std::initializer_list<plat::TVarRec> AParam,
                TExtObject* AJSComponent = nullptr) {
    JSAssign(AProperty, plat::TVarArray(AParam), AJSComponent);
  }
  TExtObject* JSObject(std::initializer_list<plat::TVarRec> AConfig) {
    return JSObject(plat::TVarArray(AConfig));
  }
  TExtObject* JSArray(std::initializer_list<plat::TVarRec> AItems) {
    return JSArray(plat::TVarArray(AItems));
  }

protected:
  ~IZolJSInterface() = default;
};

// Brings the braced-list forms back into a class that overrides the operations.
#define ZOL_JS_INTERFACE_LIST_FORMS                                                                          \
  using IZolJSInterface::JSConfig;                                                                           \
  using IZolJSInterface::JSCall;                                                                             \
  using IZolJSInterface::JSProperty;                                                                         \
  using IZolJSInterface::JSAssign;                                                                           \
  using IZolJSInterface::JSObject;                                                                           \
  using IZolJSInterface::JSArray;

// What the helper needs of the component that owns it.
class IZolCommon {
public:
  virtual bool GetIsLoading() const = 0;
  virtual void SetJSComponent(TExtObject* Value) = 0;
  virtual TExtObject* GetJSComponent() const = 0;
  virtual TZolJSHelper* GetJSHelper() const = 0;
  virtual bool GetWebMode() const = 0;
  virtual TZolStrings* GetQueryParams() const = 0;
  virtual plat::TComponent* GetInstance() = 0;
  virtual TExtHandleEventIntercept GetHandleIntercept() = 0;
  virtual void JSAfterCreate(const String& ACode, TExtObject* AJSComponent) = 0;
  // Statements put in front of the body of every listener that calls the server.
  virtual String JSEventAuxStatement(const String& EventName, TExtObject* AJSComponent) = 0;
  // A JavaScript expression whose text the listener appends to the parameters it sends.
  virtual String JSAjaxAuxParams(const String& EventName, TExtObject* AJSComponent) = 0;
  virtual void SetClientVars(TExtObject* JSComponent, const String& Name, const String& SubObjName) = 0;

protected:
  ~IZolCommon() = default;
};

// A component whose browser objects are kept in a table of named objects.
class IZolJSObjects {
public:
  virtual TJSObjectList* GetJSObjects() const = 0;

protected:
  ~IZolJSObjects() = default;
};

// Implemented by the session's application object, which owns the forms: the owner chain that a
// DOM id is made from ends there.
class IZolSessionRoot {
public:
  virtual ~IZolSessionRoot() = default;
};

// Implemented by browser windows (the web forms): they add nothing to the DOM ids of what they hold.
class IZolBrowserWindow {
public:
  virtual ~IZolBrowserWindow() = default;
};

// A name for a component of that class that AOwner does not hold yet: the class name without its
// first letter and the first number from 1 on that makes it new ("TZolButton" gives "ZolButton1",
// or "ZolButton2" when the owner holds a "ZolButton1"). Without an owner, the first of them.
String uniqueComponentName(plat::TComponent* AOwner, const String& ClassName);

// Answers IZolJSInterface for a component by handing every call, unchanged, to its helper.
class TZolJSInterfaceForwarder : public IZolJSInterface {
public:
  virtual TZolJSHelper* GetJSHelper() const = 0;

  ZOL_JS_INTERFACE_LIST_FORMS
  ZOL_JS_INTERFACE_OPERATIONS(override)

protected:
  ~TZolJSInterfaceForwarder() = default;
};

// One server handler registered for a browser event of one browser object. It owns the browser
// variable that holds the listener function and releases it, without touching the browser, when
// it goes.
class TZolEventObject : public plat::TObject {
  PLAT_CLASS(TZolEventObject, plat::TObject)
public:
  void Create(const String& EventName, const String& ElName, const TZolJSEvent& Handler, TExtObject* JSObject,
              TExtObject* JSEvent);

  const String& EventName() const { return FEventName; }
  const String& EventElName() const { return FEventElName; }
  const TZolJSEvent& EventHandler() const { return FEventHandler; }
  // Null once the proxy has been freed.
  TExtObject* JSObject() const { return FJSObject.Get(); }
  TExtObject* JSEvent() const { return FJSEvent.Get(); }

protected:
  void Destroy() override;

private:
  String FEventName;
  String FEventElName; // empty for an event of the object itself
  TZolJSEvent FEventHandler;
  TExtRef<TExtObject> FJSObject; // the object whose event it is
  TExtRef<TExtObject> FJSEvent;  // owned: the listener variable; the session may end it first
};

// The JavaScript of one web component. Every operation turns into statements or configuration
// options of the session's buffer, written only while the component lives in web mode; the
// helper also keeps the server handlers of the component's browser events and runs them.
class TZolJSHelper : public plat::TObject, public IZolJSInterface {
  PLAT_CLASS(TZolJSHelper, plat::TObject)
public:
  // Controller is the owning component; its IZolCommon and web mode are taken once, here.
  void Create(plat::TObject* Controller);

  ZOL_JS_INTERFACE_LIST_FORMS
  ZOL_JS_INTERFACE_OPERATIONS(override)

  // Runs the handlers registered for a browser event of AJSComponent. False when one of them
  // freed the component: the caller must not touch it any more.
  bool HandleEvent(const String& EventName, TExtObject* AJSComponent, TZolStrings* Params);
  // The component's after-load step: queued DOM ids, then the collected sub-objects and arrays.
  void LoadCompleted();
  // The DOM id made from the names of Cmp and its owners, lower case, with Index behind.
  String GetUniqueName(plat::TComponent* Cmp, int32_t Index);

  bool NameAsId() const { return FNameAsId; }
  void SetNameAsId(bool Value) { FNameAsId = Value; }
  bool NeedsId() const { return FNeedsId; }
  void SetNeedsId(bool Value) { FNeedsId = Value; }

protected:
  void Destroy() override;

private:
  // Configuration members collected for the browser objects of the component, by object.
  struct TPendingMembers {
    String JSName;
    TExtRef<TExtObject> Target;
    std::vector<std::pair<String, String>> Members; // name and the text collected so far
  };

  TExtObject* GetDefaultJSComponent() const;
  TExtObject* target(TExtObject* AJSComponent) const;
  plat::TComponent* instance() const;
  TZolEventObject* FindEvent(const String& EventName, TExtObject* AJSComponent,
                             const TZolJSEvent& AHandler) const;
  std::vector<TZolJSEvent> FindHandlers(const String& EventName, const String& ElName,
                                        TExtObject* AJSComponent) const;
  void EraseEvent(TZolEventObject* E);
  void JSCallCore(const String& AFunc, const String& AParam, int32_t ADeferMS, const String& AVarName,
                  TExtObject* Target);
  void JSCallCore(const String& AFunc, plat::TVarArray AParam, int32_t ADeferMS, const String& AVarName,
                  TExtObject* AJSComponent);
  void addEvent(const String& EventName, const String& ElName, plat::TVarArray Params,
                const String& AuxStatement, const TZolJSEvent& AHandler, TExtObject* AJSComponent,
                TExtObject* AOptions);
  String auxStatement(const String& EventName, TExtObject* AJSComponent);
  static void collect(std::vector<TPendingMembers>& List, TExtObject* Target, const String& Name,
                      const String& Text);
  void writePending(std::vector<TPendingMembers>& List, const char* Open, const char* Close);

  template <class, class> friend class plat::TLifeRef;
  const std::shared_ptr<TZolJSHelper*>& LifeToken() { return FLife.Share(this); }

  // Ends with the helper: a dispatch that finds it ended knows that a handler freed the
  // component, and touches nothing more, however deeply dispatches nest.
  plat::TLifeToken<TZolJSHelper> FLife;
  plat::TObject* FController = nullptr;            // not owned: the component that owns the helper
  std::vector<TZolEventObject*> FEventHandlerList; // owned; in registration order
  std::vector<TPendingMembers> FObjectList;        // configuration sub-objects, by first contribution
  std::vector<TPendingMembers> FArrayList;         // configuration arrays, the same way
  std::vector<TExtRef<TExtObject>> FIdObjectList;  // browser objects waiting for a name-based id
  IZolCommon* ICommon = nullptr;                   // the controller's, when it has one
  bool FNeedsId = true;
  bool FIsWeb = false;
  bool FNameAsId = false;
};

// The named browser objects of one control, as name=JavaScript class lines with the proxy as the
// line's object; "@" is the control's main object. It refers to the proxies, never owns them,
// and detaches every proxy from itself when a line goes or the list is freed.
class TJSObjectList : public plat::TStringList {
  PLAT_CLASS(TJSObjectList, plat::TStringList)
public:
  void Create() override;
  void Clear() override;
  void Delete(int Index) override;
  void PutObject(int Index, plat::TObject* AObject) override;
  using plat::TStringList::Objects;

  TExtObject* GetObjectsFromIndex(int Index) const;
  // Stores Obj in the line and binds it to the owning control.
  void SetObjectsFromIndex(int Index, TExtObject* Obj);
  TExtObject* GetObjects(const String& Name) const;
  void SetObjects(const String& Name, TExtObject* Obj);
  TExtObject* Objects(const String& Name) const { return GetObjects(Name); }

  String GetDefaultJSClassName() const { return Values("@"); }
  void SetDefaultJSClassName(const String& Value) { SetValues("@", Value); }
  String JSClasses(const String& Name) const { return Values(Name); }
  void SetJSClasses(const String& Name, const String& Value) { SetValues(Name, Value); }

  TJSControlOptions GetControlOptionsFromIndex(int Index) const;
  void SetControlOptionsFromIndex(int Index, TJSControlOptions Value);
  TJSControlOptions GetControlOptions(const String& Name) const;
  void SetControlOptions(const String& Name, TJSControlOptions Value);

  // Creates the object of the line Name with AClass, by the class's own construction or, when
  // the line names a JavaScript class, with that class; "@" as the line's class creates nothing.
  TExtObject* JSCreate(plat::TClass AClass, const String& Name);
  TExtObject* JSCreateObject(const String& Name);
  TExtObject* JSCreateObject(plat::TClass AClass, const String& Name);
  TExtComponent* JSCreateControl(const String& Name);
  TExtComponent* JSCreateControl(plat::TClass AClass, const String& Name);
  TExtContainer* JSCreateContainer(const String& Name);

  // Makes this list the owner list of Obj, and remembers it, so that freeing the list leaves Obj
  // no reference to it.
  void BindObject(TExtObject* Obj);

  plat::TObject* Owner() const { return FOwner; }
  void SetOwner(plat::TObject* Value) { FOwner = Value; }
  bool IsMobile() const { return FIsMobile; }
  void SetIsMobile(bool Value) { FIsMobile = Value; }
  const String& DefaultJSControlName() const { return FDefaultJSControlName; }
  void SetDefaultJSControlName(const String& Value) { FDefaultJSControlName = Value; }
  bool DefaultJSControlAutoCreate() const { return FDefaultJSControlAutoCreate; }
  void SetDefaultJSControlAutoCreate(bool Value) { FDefaultJSControlAutoCreate = Value; }

protected:
  void Destroy() override;

private:
  // Clears Obj's reference to this list unless another line still holds it.
  void detach(plat::TObject* Obj);

  bool FIsMobile = false;
  plat::TObject* FOwner = nullptr; // not owned: the owning control
  bool FDefaultJSControlAutoCreate = true;
  String FDefaultJSControlName;
  std::vector<TJSControlOptions> FControlOptions; // by line index
  std::vector<TExtRef<TExtObject>> FBound;        // not owned: proxies that refer to this list
};

} // namespace zol
