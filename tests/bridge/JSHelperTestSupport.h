#pragma once
// Stand-ins for the component side of the JavaScript helper: a control that owns a helper and an
// object list and answers the interfaces the helper asks for, the session's application object, a
// browser window, a recorder of event handler calls, and a fixture that runs in web mode.
#include "BridgeTestSupport.h"

#include "bridge/zolGUIJSInterface.h"
#include "platform/rtl/Component.h"

#include <functional>
#include <map>
#include <vector>

namespace zoltest {

// A web control as the component model will make it, reduced to what the helper needs.
class TTestControl : public plat::TComponent,
                     public zol::IZolCommon,
                     public zol::IZolJSObjects,
                     public zol::TZolJSInterfaceForwarder {
  PLAT_CLASS(TTestControl, plat::TComponent)
public:
  // Web mode is decided as the component model decides it outside the designer: any thread but
  // the main one.
  void Create(plat::TComponent* AOwner) override;

  bool GetIsLoading() const override { return true; }
  // Stores the main object and binds it to the control.
  void SetJSComponent(zol::TExtObject* Value) override;
  zol::TExtObject* GetJSComponent() const override { return FJSComponent.Get(); }
  zol::TZolJSHelper* GetJSHelper() const override { return FJSHelper; }
  bool GetWebMode() const override { return FWebMode; }
  zol::TZolStrings* GetQueryParams() const override { return EventParams; }
  plat::TComponent* GetInstance() override { return this; }
  zol::TExtHandleEventIntercept GetHandleIntercept() override;
  void JSAfterCreate(const String&, zol::TExtObject*) override {}
  String JSEventAuxStatement(const String&, zol::TExtObject*) override { return AuxStatement; }
  String JSAjaxAuxParams(const String&, zol::TExtObject*) override { return AuxParams; }
  void SetClientVars(zol::TExtObject*, const String&, const String&) override {}
  zol::TJSObjectList* GetJSObjects() const override { return FJSObjects; }

  // The entry of a browser event: the helper runs the registered handlers with EventParams.
  bool HandleEventIntercept(zol::TExtObject* Sender, const String& EventName);

  String AuxStatement;
  String AuxParams;
  zol::TZolStrings* EventParams = nullptr; // not owned

protected:
  void Destroy() override;

private:
  zol::TZolJSHelper* FJSHelper = nullptr;   // owned
  zol::TJSObjectList* FJSObjects = nullptr; // owned
  zol::TExtRef<zol::TExtObject> FJSComponent;
  bool FWebMode = false;
};

class TTestApplication : public plat::TComponent, public zol::IZolSessionRoot {
  PLAT_CLASS(TTestApplication, plat::TComponent)
};

class TTestWebForm : public plat::TComponent, public zol::IZolBrowserWindow {
  PLAT_CLASS(TTestWebForm, plat::TComponent)
};

class TTestPanel : public plat::TComponent {
  PLAT_CLASS(TTestPanel, plat::TComponent)
};

// Event handlers that write down who ran, for which event and sender, and then do what the test
// asked of them.
class TEventLog : public plat::TObject {
  PLAT_CLASS(TEventLog, plat::TObject)
public:
  void Create() {}
  void OnA(zol::TExtObject* Sender, const String& EventName, zol::TZolStrings* Params);
  void OnB(zol::TExtObject* Sender, const String& EventName, zol::TZolStrings* Params);
  void OnC(zol::TExtObject* Sender, const String& EventName, zol::TZolStrings* Params);
  void OnD(zol::TExtObject* Sender, const String& EventName, zol::TZolStrings* Params);
  zol::TZolJSEvent A() { return {this, &TEventLog::OnA}; }
  zol::TZolJSEvent B() { return {this, &TEventLog::OnB}; }
  zol::TZolJSEvent C() { return {this, &TEventLog::OnC}; }
  zol::TZolJSEvent D() { return {this, &TEventLog::OnD}; }

  // "A click" for handler A and event click, in call order.
  std::vector<String> Calls;
  std::vector<zol::TExtObject*> Senders;
  // What a handler does after it is written down, by handler letter.
  std::map<char, std::function<void()>> Then;

private:
  void record(char Handler, zol::TExtObject* Sender, const String& EventName);
};

// A session bound to the thread in web mode; every component the test makes belongs to Root,
// which goes before the session.
class JSHelperTest : public BridgeTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // A control named Name, with a created main object of its own when asked for.
  TTestControl* NewControl(const String& Name = "Ctl", plat::TComponent* Owner = nullptr,
                           bool WithMainObject = true);
  TEventLog& Log() { return *FLog; }
  // A request's parameters as the session splits them ("el_name=inputEl").
  zol::TZolStrings* Params(const String& Query);

  plat::TComponent* Root = nullptr;

private:
  plat::TAutoFree<TEventLog> FLog;
  std::vector<plat::TAutoFree<zol::TZolStrings>> FParams;
};

// The proxy's name as it reaches the browser.
String CleanName(const zol::TExtObject* Obj);
// What After holds that Before does not, when After is Before with one text put in somewhere.
String Inserted(const String& Before, const String& After);
// Text with every "#" replaced by Name.
String WithName(const String& Text, const String& Name);

} // namespace zoltest
