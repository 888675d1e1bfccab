#include "bridge/ExtWend.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace zol {

// ---------------------------------------------------------------------------------------------
// TExtArena

void TExtArena::adopt(TExtObject* Obj) {
  Obj->FArena = this;
  Obj->FArenaOlder = FNewest;
  if (FNewest)
    FNewest->FArenaNewer = Obj;
  FNewest = Obj;
  ++FCount;
}

void TExtArena::release(TExtObject* Obj) {
  if (Obj->FArenaNewer)
    Obj->FArenaNewer->FArenaOlder = Obj->FArenaOlder;
  else
    FNewest = Obj->FArenaOlder;
  if (Obj->FArenaOlder)
    Obj->FArenaOlder->FArenaNewer = Obj->FArenaNewer;
  Obj->FArena = nullptr;
  Obj->FArenaOlder = Obj->FArenaNewer = nullptr;
  --FCount;
}

// A proxy that frees others takes them out of the chain itself, so the loop only ever looks at
// the newest one still alive. Proxies made while the session ends are not taken in any more.
void TExtArena::FreeAll() {
  CurrentSessionGuard bound(FSession);
  FClosed = true;
  while (TExtObject* obj = FNewest) {
    try {
      obj->Free();
    } catch (...) {
      // A destruction that raises must not hold up the end of the session: the proxy is given up.
      if (FNewest == obj)
        release(obj);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TExtObject: construction

TExtObject::TExtObject() {
  if (TExtThread* session = plat::ObjectAs<TExtThread>(CurrentFCGIThread()))
    if (!session->Arena().FClosed)
      session->Arena().adopt(this);
}

void TExtObject::Create() {
  CreateOwner(nullptr);
}

void TExtObject::CreateOwner(TExtObject* Owner) {
  if (!Owner)
    CreateExt(GetExtClassName());
}

void TExtObject::CreateLocal() {
  FLocal = true;
  Create();
}

void TExtObject::CreateSingleton(const String& Attribute) {
  FJSName = Attribute.empty() ? GetExtClassName() : Attribute;
  InitDefaults();
}

void TExtObject::JSCreate(const String& AExtClassName) {
  FExtClassName = AExtClassName;
  Create();
}

void TExtObject::JSAddTo(const String& AExtClassName, TExtObjectList* List) {
  FExtClassName = AExtClassName;
  AddTo(List);
}

void TExtObject::AddTo(TExtObjectList* List) {
  if (FJSName.empty()) {
    CreateVar(GetExtClassName() + "({});");
    InitDefaults();
  }
  if (List)
    List->Add(this, -1);
}

namespace {

// A variable declaration; an empty expression would leave "x=;", which no browser reads.
String declaration(const String& Name, const String& Expression) {
  return String(1, CommandDelim) + String(DeclareJS) + Name + "=" +
         (Expression.empty() ? "null" : Expression) + ";";
}

} // namespace

void TExtObject::Init(TExtFunction* Method) {
  TExtThread* session = CheckSession();
  CreateJSName();
  session->AddToGarbage(FJSName, nullptr);
  FCreated = true;
  JSCode(declaration(FJSName, Method ? Method->ExtractJSCommand() : String()));
}

void TExtObject::Init(const String& Command) {
  TExtThread* session = CheckSession();
  CreateJSName();
  session->AddToGarbage(FJSName, this);
  FCreated = true;
  JSCode(declaration(FJSName, Command));
}

// ---------------------------------------------------------------------------------------------
// TExtObject: release and destruction

void TExtObject::Free(bool CallDestroyJS) {
  if (!FCreated)
    return;
  if (CallDestroyJS)
    DestroyJS();
  FCreated = false;
  Free();
}

void TExtObject::Delete() {
  JSCode(String(js::kDelete) + "(" + FJSName + ");");
}

TExtObject* TExtObject::DestroyJS() {
  Delete();
  return this;
}

TIdExtSession* TExtObject::ownSession() const {
  return FArena ? FArena->Session() : CurrentFCGIThread();
}

void TExtObject::DeleteFromGarbage(bool KeepReference) {
  if (TIdExtSession* session = ownSession())
    session->DeleteFromGarbage(this, KeepReference);
}

void TExtObject::endLife() {
  FLife.End();
}

// From here on every reference to the proxy reads null, so nothing that holds one can free it
// again while its destruction runs, not even through a cycle of owners.
void TExtObject::BeforeDestruction() {
  endLife();
  inherited::BeforeDestruction();
}

// Every registry entry of the proxy goes, not only the first: one left behind would lead the
// next event for that name, or the session's end, to a freed proxy.
void TExtObject::Destroy() {
  endLife();
  FOwnerList.Reset();
  if (TIdExtSession* session = ownSession()) {
    // The page holds the object under its name as long as the name is there: the name goes with
    // the proxy, while a request can still tell the page (a session that ends takes its page).
    if (session->CurrentRequest() && IsSequenceName(FJSName) && session->ExistsReference(FJSName))
      session->ForgetName(FJSName);
    for (int before = session->GarbageCount();;) {
      session->DeleteFromGarbage(this, false);
      const int after = session->GarbageCount();
      if (after == before)
        break;
      before = after;
    }
  }
  if (FOwnerJSObjects) {
    const int line = FOwnerJSObjects->IndexOfObject(this);
    if (line >= 0)
      FOwnerJSObjects->Delete(line);
  }
  inherited::Destroy();
}

TExtObject::~TExtObject() {
  endLife();
  if (FArena)
    FArena->release(this);
}

// ---------------------------------------------------------------------------------------------
// TExtObject: request parameters and value proxies

double TExtObject::ParamAsDouble(const String& ParamName) const {
  double value = 0;
  if (!plat::TryStrToFloat(CheckSession()->GetQuery(ParamName), value, plat::TFormatSettings::Invariant()) ||
      !std::isfinite(value))
    return 0;
  return value;
}

double TExtObject::ParamAsTDateTime(const String& ParamName) const {
  return ParamAsDouble(ParamName);
}

bool TExtObject::ParamAsBoolean(const String& ParamName) const {
  return CheckSession()->GetQuery(ParamName) == "true";
}

TExtObjectList* TExtObject::JSArray(const String& JSON, bool SquareBracket) {
  TExtObjectList* list = NewExt<TExtObjectList>(&TExtObjectList::Create, this, String());
  static_cast<TExtObject*>(list)->FJSName = SquareBracket ? "[" + JSON + "]" : JSON;
  return list;
}

TExtObject* TExtObject::JSObject(const String& JSON, const String& ObjectConstructor, bool CurlyBracket) {
  TExtObject* obj = NewExt<TExtObject>(&TExtObject::CreateOwner, this);
  const String literal = CurlyBracket ? "{" + JSON + "}" : JSON;
  obj->FJSName =
      ObjectConstructor.empty() ? literal : "Ext.create(" + StrToJS(ObjectConstructor) + "," + literal + ")";
  return obj;
}

String TExtObject::firstJSCommand() {
  expireJSCommand();
  return FJSCommand.substr(0, FJSCommand.find(JSDelim));
}

// ---------------------------------------------------------------------------------------------
// TExtObjectList

void TExtObjectList::Create(TExtObject* pOwner, const String& pAttribute) {
  FAttribute = pAttribute;
  FOwner = pOwner;
  FCreated = true;
  CreateJSName();
}

void TExtObjectList::CreateNumbered(TExtObject* pOwner, const String& pAttribute, uint32_t Number) {
  FAttribute = pAttribute;
  FOwner = pOwner;
  FCreated = true;
  FJSName = SequenceJSName(Number);
}

void TExtObjectList::CreateSingleton(const String& pAttribute) {
  FAttribute = pAttribute;
}

TExtObject* TExtObjectList::Objects(int I) const {
  return I < 0 || I >= Count() ? nullptr : FObjects[size_t(I)].Get();
}

void TExtObjectList::Add(TExtObject* Obj, int index) {
  TExtThread* session = CheckSession();
  if (!Obj)
    return;
  TExtObject* owner = FOwner.Get();
  const String& n = FJSName;
  const String w = owner ? owner->FJSName : String();
  if (FObjects.empty()) {
    if (!owner) {
      session->JSCode(String(DeclareJS) + n + "=[/*" + n + "*/];", "", "", "");
      session->AddToGarbage(n, nullptr);
    } else if (owner->IsConfigAvailable()) {
      owner->JSCode(FAttribute + ":[/*" + n + "*/]", w);
    }
  }
  FObjects.emplace_back(Obj);
  Obj->FOwnerList = this;

  // The array literal is still open: the element goes in as it is.
  if (Obj->FCreated && plat::ContainsStr(session->Response, n)) {
    const bool clone = plat::StartsStr(Obj->FJSName + ".clone", Obj->firstJSCommand());
    Obj->JSCode(clone ? Obj->ExtractJSCommand() : Obj->FJSName, n, w);
    return;
  }

  String statement = "%s";
  if (session->IsAjax() && owner) {
    const String call = index > -1 ? ".insert(" + std::to_string(index) + "," : ".add(";
    if (Obj->FCreated) {
      statement = w + call + Obj->FJSName + ");";
    } else if (!plat::ContainsStr(session->Response, n)) {
      if (Obj->FISConfigObject) {
        // A configuration literal has no variable to declare.
        statement = w + call + "%s);";
      } else {
        if (Obj->FJSName.empty())
          Obj->CreateJSName();
        statement = String(DeclareJS) + Obj->FJSName + "=" + w + call + "%s);";
        // Registered with the proxy, so that the events of the new element find it.
        session->AddToGarbage(Obj->FJSName, Obj);
      }
    }
  }
  String element;
  if (Obj->FISConfigObject)
    element = Obj->FJSName;
  else if (FAttribute == "items")
    element = "new " + Obj->GetExtClassName() + "({/*" + Obj->FJSName + "*/})";
  else
    element = "{/*" + Obj->FJSName + "*/}";
  const size_t place = statement.find("%s");
  if (place != String::npos)
    statement.replace(place, 2, element);
  Obj->FCreated = true;
  // The statement belongs to the owner; a call that Obj wrote before must not be chained onto it.
  if (statement.back() == ';')
    Obj->FJSCommand.clear();
  Obj->JSCode(statement, n, w);
}

// The elements lose their reference to the list first, so that going does not touch it.
void TExtObjectList::Destroy() {
  std::vector<TExtRef<TExtObject>> elements;
  elements.swap(FObjects);
  for (const TExtRef<TExtObject>& element : elements) {
    if (TExtObject* obj = element.Get()) {
      obj->FOwnerList.Reset();
      obj->Free(false);
    }
  }
  inherited::Destroy();
}

} // namespace zol
