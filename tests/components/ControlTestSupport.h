#pragma once
// Stand-ins for what controls reach through narrow interfaces (the session, a form, its web form,
// a frame), controls and containers that stand in for their first render and write down what
// happens to them, and a fixture that runs the test thread as a request thread of a session.
#include "support/FormSessionSide.h"
#include "bridge/BridgeTestSupport.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIRTTI.h"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace controltest {

using zol::String;

// A session as components see it: numbers for new controls, the names-as-ids setting and the
// terminated flag.
class TTestZolSession : public zoltest::TTestSession, public zol::IZolWebSession {
  PLAT_CLASS(TTestZolSession, zoltest::TTestSession)
public:
  int32_t NewId() override { return ++LastId; }
  bool NameAsId() override { return UseNameAsId; }
  bool GetTerminated() override { return Terminated; }
  // Inserts JS at the end-of-creation mark that follows the object's creation marker; nothing when
  // the object is not created in this response.
  void AfterCreateJS(const String& ObjectName, const String& JS) override;
  bool ThemeBorderless() override { return Borderless; }
  zol::TZolEventRecord& LastEventRec() override { return EventRec; }
  bool SyncMode() override { return Sync; }
  bool IsIE() override { return IE; }
  zol::TZolLibraryList* JSLibraryList() override { return &Libraries; }
  // The application object's answers: recorded, and handled as the test says.
  bool ExecuteAction(plat::TBasicAction* Action) override;
  bool UpdateAction(plat::TBasicAction* Action) override;
  bool GetComponentAdded() override { return ComponentAdded; }
  void SetComponentAdded(bool Value) override { ComponentAdded = Value; }
  void DisableBlocking() override { ++BlockingDisabled; }
  void EnableBlocking() override { --BlockingDisabled; }
  zol::TZolSynchronousOptions SynchronousOptions() override { return SyncOptions; }
  // Recorded as "relocate A before B" with the objects' names.
  void RelocateObject(zol::TExtObject* A, zol::TExtObject* B) override;
  int ThemeMenuBandHeight() override { return MenuBandHeight; }
  int ThemeDefaultEditHeight() override { return DefaultEditHeight; }

  int32_t LastId = 0;
  bool Borderless = false;
  bool UseNameAsId = false;
  bool Terminated = false;
  zol::TZolEventRecord EventRec;
  bool Sync = false;
  bool IE = false;
  zol::TZolLibraryList Libraries;
  // What the application object did: "execute <action name>", "update <action name>".
  std::vector<String> AppCalls;
  bool AppHandles = false;
  bool ComponentAdded = false;
  int BlockingDisabled = 0;
  zol::TZolSynchronousOptions SyncOptions = zol::syncDefault;
  std::vector<String> Relocations;
  int MenuBandHeight = 26;
  int DefaultEditHeight = 22;
};

// The session's application object, which owns the forms.
class TTestApplication : public plat::TComponent, public zol::IZolSessionRoot {
  PLAT_CLASS(TTestApplication, plat::TComponent)
};

// A form: the owner of a web form and of the controls on it.
class TControlTestForm : public plat::TComponent, public testsupport::TTestFormSessionSide {
  PLAT_CLASS(TControlTestForm, plat::TComponent)
public:
  zol::TZolContainer* GetWebForm() override { return WebForm; }
  zol::TZolFont* GetFormFont() override { return nullptr; }
  bool IsMobileForm() override { return Mobile; }
  bool FormUpdateAction(plat::TBasicAction*) override { return false; }
  bool FormExecuteAction(plat::TBasicAction*) override { return false; }
  int GetCurrentLevel() override { return -1; }

  zol::TZolContainer* WebForm = nullptr; // owned as a component of the form
  bool Mobile = false;

protected:
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
};

// What a stand-in control or container writes down: its container's insert and remove steps and
// the ends of the controls, in order. One log for the whole test.
std::vector<String>& Log();
// The number of stand-in controls alive.
int& Alive();

// A control whose main object is an Ext.Component, made with it.
class TTestZolControl : public zol::TZolControl {
  PLAT_CLASS(TTestZolControl, zol::TZolControl)
public:
  void Create(plat::TComponent* AOwner) override;
  // Stands for the first render.
  void MarkRendered() { SetIsLoading(false); }
  void MarkAutoDestroy() { SetAutoDestroy(true); }

protected:
  void ConfigJSClasses() override;
  void WebDestroy() override { Log().push_back("end " + Name()); }
  void Destroy() override;
};

// A control without a main object of its own; tests fill its object list.
class TTestBareControl : public zol::TZolControl {
  PLAT_CLASS(TTestBareControl, zol::TZolControl)
public:
  // Desktop-side controls, as a twin would have them.
  std::vector<plat::TWinControl*> Visuals;
  int GetVCLVisualControlCount() const override { return int(Visuals.size()); }
  plat::TWinControl* GetVCLVisualControl(int Index) const override { return Visuals[size_t(Index)]; }
};

// A container whose main object is an Ext.container.Container.
class TTestContainer : public zol::TZolContainer {
  PLAT_CLASS(TTestContainer, zol::TZolContainer)
public:
  void Create(plat::TComponent* AOwner) override;
  void MarkRendered() { SetIsLoading(false); }
  void InternalInsertControl(plat::TControl* AChild) override;
  void InternalRemoveControl(plat::TControl* AChild, bool Moving) override;

protected:
  void ConfigJSClasses() override;
  plat::TClass JSControlBaseClass() override;
  void WebDestroy() override { Log().push_back("end " + Name()); }
  void Destroy() override;
};

// A container that gives the controls inside it two ids of its own.
class TTestSheet : public TTestContainer, public zol::IZolHasSpecialId {
  PLAT_CLASS(TTestSheet, TTestContainer)
public:
  bool GetSpecialId(String& Id1, String& Id2) override;
  String SheetId1, SheetId2;
};

// The browser window of a form.
class TControlTestWebForm : public TTestContainer, public zol::IZolWebForm {
  PLAT_CLASS(TControlTestWebForm, TTestContainer)
public:
  bool IsSealed() override { return Sealed; }
  bool IsDestroying() override { return MarkedDestroying || GetIsDestroying(); }
  void SetActiveControl(plat::TWinControl* AControl) override { ActiveControl = AControl; }
  void SetFormLayoutChanged(bool Value) override { LayoutChanges.push_back(Value); }
  zol::TExtObject* GetFormPanel() override { return FormPanel ? FormPanel : GetJSComponent(); }
  bool IsBorderless() override { return Borderless; }
  zol::TExtContainer* GetWindowContainer() override { return WindowContainer; }
  bool Updated() const { return FUpdated; }

  bool Sealed = false;
  bool MarkedDestroying = false;
  plat::TWinControl* ActiveControl = nullptr; // not owned
  std::vector<bool> LayoutChanges;
  zol::TExtObject* FormPanel = nullptr; // not owned; the main object when null
  bool Borderless = false;
  zol::TExtContainer* WindowContainer = nullptr; // not owned; a desktop form's window
};

// A frame: a windowed control whose panel holds its controls in the browser.
class TTestFrame : public plat::TScrollingWinControl, public zol::IZolFrame {
  PLAT_CLASS(TTestFrame, plat::TScrollingWinControl)
public:
  zol::TZolContainer* GetFramePanel() override { return Panel; }
  zol::TZolFont* GetFrameFont() override { return nullptr; }

  zol::TZolContainer* Panel = nullptr; // owned as a component of the frame

protected:
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
};

// The test thread serves a session of its own as a request thread (web mode). Form owns WebForm
// and everything the test makes; it goes before the session.
class ControlTest : public zoltest::BridgeTest {
protected:
  void SetUp() override;
  void TearDown() override;
  zoltest::TTestSession* NewSession() override;

  TTestZolSession* ZolSession() const { return static_cast<TTestZolSession*>(session); }
  // A form with its web form, owned by Root.
  TControlTestForm* NewForm(const String& Name);
  // A component of class T named Name, owned by Owner (Form without one) and put into Parent
  // when one is given.
  template <class T>
  T* New(const String& Name, plat::TWinControl* Parent = nullptr, plat::TComponent* Owner = nullptr) {
    T* c = plat::NewComponent<T>(Owner ? Owner : Form);
    c->SetName(Name);
    if constexpr (std::is_base_of_v<plat::TControl, T>)
      if (Parent)
        c->SetParent(Parent);
    return c;
  }
  // The response of the request so far, as the browser gets it, trimmed; the buffer is emptied.
  String Take(const String& Label);

  plat::TComponent* Root = nullptr;
  TControlTestForm* Form = nullptr;
  TControlTestWebForm* WebForm = nullptr;

private:
  std::optional<zol::TZolWebModeScope> FWebMode;
};

// An image list: each image is a file URL ("img/<index>.png") unless the test gave it an icon
// class; it writes down the indexes it was asked for.
class TTestImageList : public zol::TZolComponent, public zol::IZolImageList {
  PLAT_CLASS(TTestImageList, zol::TZolComponent)
public:
  int32_t GetWidth() override { return Width; }
  void SetWidth(int32_t Value) override { Width = Value; }
  int32_t GetHeight() override { return Height; }
  void SetHeight(int32_t Value) override { Height = Value; }
  bool GetBitmap(int32_t, plat::TBitmap*, plat::TColor) override { return false; }
  bool GetIcon(int32_t, plat::TIcon*) override { return false; }
  int32_t GetCount() override { return Count; }
  void Draw(plat::TCanvas*, int32_t, int32_t, int32_t, bool) override {}
  plat::TDrawingStyle GetDrawingStyle() override { return Style; }
  void SetDrawingStyle(plat::TDrawingStyle Value) override { Style = Value; }
  String GetImageDefaultUrl(int32_t Index) override;
  String GetImageIconCls(int32_t Index) override;

  int32_t Width = 16;
  int32_t Height = 16;
  int32_t Count = 0;
  plat::TDrawingStyle Style = plat::dsTransparent;
  // Icon classes by image index; an index without one is a file.
  std::vector<std::pair<int32_t, String>> IconClasses;
  // "url <index>", "cls <index>" for every question, in order.
  std::vector<String> Asked;
};

// A container that offers an image list for its parts.
class TTestImagesContainer : public TTestContainer, public zol::IZolComponentWithImages {
  PLAT_CLASS(TTestImagesContainer, TTestContainer)
public:
  zol::TZolComponent* GetImages() override { return Images; }
  zol::TZolComponent* Images = nullptr; // not owned
};

// The text form of the resource that Root writes, and the reading of such a text into Root.
String ResourceText(plat::TComponent* Root);
void ReadResource(plat::TComponent* Root, const String& Text);

} // namespace controltest
