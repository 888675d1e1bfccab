#pragma once
// The main data module of one browser session: the hosted application subclasses it and the
// session reads it from its form resource when it starts. It carries the per-session settings
// (theme, locale, viewports, key handling, server messages) and events, and keeps the registry
// of the session's forms and data modules.
#include "components/zolGUITypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/vcl/DataModule.h"

#include <string>
#include <vector>

namespace zol {

class TZolGUISession;
class TZolGUIApplication;
class TExtContainer;

// ---- Viewports ----

// How the browser page scales and scrolls. Each setting has a default set by SetDefaults and is
// stored in a form resource only when it differs from it.
class TZolCustomViewport : public plat::TPersistent {
  PLAT_CLASS(TZolCustomViewport, plat::TPersistent)
public:
  // SetDefaults, then every default copied into its value.
  virtual void Create();

  bool Scrollable() const { return FScrollable; }
  void SetScrollable(bool Value) { FScrollable = Value; }
  float MaximumScale() const { return FMaximumScale; }
  void SetMaximumScale(float Value) { FMaximumScale = Value; }
  bool UserScalable() const { return FUserScalable; }
  void SetUserScalable(bool Value) { FUserScalable = Value; }
  float InitialScale() const { return FInitialScale; }
  void SetInitialScale(float Value) { FInitialScale = Value; }

  bool IsScrollableStored() const { return FScrollable != FScrollableDefault; }
  bool IsMaximumScaleStored() const { return FMaximumScale != FMaximumScaleDefault; }
  bool IsUserScalableStored() const { return FUserScalable != FUserScalableDefault; }
  bool IsInitialScaleStored() const { return FInitialScale != FInitialScaleDefault; }

  // Another viewport gives its four values.
  void Assign(plat::TPersistent* Source) override;

protected:
  virtual void SetDefaults() {}

  bool FScrollableDefault = false;
  float FMaximumScaleDefault = 0;
  bool FUserScalableDefault = false;
  float FInitialScaleDefault = 0;
  bool FScrollable = false;
  float FMaximumScale = 0;
  bool FUserScalable = false;
  float FInitialScale = 0;
};

class TZolDesktopViewport : public TZolCustomViewport {
  PLAT_CLASS(TZolDesktopViewport, TZolCustomViewport)
public:
  bool MaskScrollable() const { return FMaskScrollable; }
  void SetMaskScrollable(bool Value) { FMaskScrollable = Value; }

protected:
  void SetDefaults() override;

private:
  bool FMaskScrollable = false;
};

class TZolMobileViewport : public TZolCustomViewport {
  PLAT_CLASS(TZolMobileViewport, TZolCustomViewport)
protected:
  void SetDefaults() override;
};

// Whether the application's data modules are made with the session or on first use.
class TZolDataModuleConfig : public plat::TPersistent {
  PLAT_CLASS(TZolDataModuleConfig, plat::TPersistent)
public:
  virtual void Create() {}
  bool CreateOnDemand() const { return FCreateOnDemand; }
  void SetCreateOnDemand(bool Value) { FCreateOnDemand = Value; }
  void Assign(plat::TPersistent* Source) override;

private:
  bool FCreateOnDemand = false;
};

// The size of the modern toolkit's widgets on each kind of device.
class TZolModernToolkitModes : public plat::TPersistent {
  PLAT_CLASS(TZolModernToolkitModes, plat::TPersistent)
public:
  virtual void Create() {}
  TZolModernToolkitMode Desktop() const { return FDesktop; }
  void SetDesktop(TZolModernToolkitMode Value) { FDesktop = Value; }
  TZolModernToolkitMode Table() const { return FTable; }
  void SetTable(TZolModernToolkitMode Value) { FTable = Value; }
  TZolModernToolkitMode Phone() const { return FPhone; }
  void SetPhone(TZolModernToolkitMode Value) { FPhone = Value; }
  void Assign(plat::TPersistent* Source) override;

private:
  TZolModernToolkitMode FDesktop = mtNormal;
  TZolModernToolkitMode FTable = mtNormal;
  TZolModernToolkitMode FPhone = mtBig;
};

// ---- Main module ----

using TZolBeforeLoginEvent = plat::TEvent<void(plat::TObject* Sender, bool& Handled)>;
using TZolHandleRequestEvent = plat::TEvent<void(TZolGUISession* ASession, bool& Handled)>;
using TZolSessionTimeoutEvent = plat::TEvent<void(TZolGUISession* ASession, int32_t& ExtendTimeOut)>;
using TZolNewComponentEvent = plat::TEvent<void(plat::TComponent* AComponent)>;

class TZolGUIMainModule : public plat::TDataModule {
  PLAT_CLASS(TZolGUIMainModule, plat::TDataModule)
public:
  // The bare module with every setting at its default.
  void CreateNew(plat::TComponent* AOwner, int Dummy = 0) override;
  // The module read from its form resource over the defaults; the session calls it with no owner
  // and its application object, which the module links itself into. Outside design mode it takes
  // the server's locale and messages where its own are at their defaults and makes the
  // registered data modules unless they are made on demand.
  virtual void Create(plat::TComponent* AOwner, plat::TComponent* Application);
  void Create(plat::TComponent* AOwner) override { Create(AOwner, nullptr); }

  // The client address of the module's session; "127.0.0.1" without an application object.
  virtual std::string GetRemoteAddress() const;
  std::string RemoteAddress() const { return GetRemoteAddress(); }

  // Registry of the session's data modules and forms.
  void RegisterModuleInstance(plat::TComponent* Module);
  void UnRegisterModuleInstance(plat::TComponent* Module);
  // A form of the main form class becomes MainForm, of the login form class LoginForm.
  void RegisterFormInstance(plat::TComponent* Form);
  // Forgets the form and decides from its window's modes and modal result whether the session
  // ends.
  void UnRegisterFormInstance(plat::TComponent* Form);
  const std::vector<plat::TComponent*>& ModuleList() const { return FModuleList; }
  const std::vector<plat::TComponent*>& FormList() const { return FFormList; }

  plat::TComponent* LoginForm() const { return FLoginForm; }
  plat::TComponent* MainForm() const { return FMainForm; }
  // MainForm when set, else LoginForm.
  plat::TComponent* MasterForm() const { return FMainForm ? FMainForm : FLoginForm; }
  plat::TClass MainFormClass() const { return FMainFormClass; }
  plat::TClass LoginFormClass() const { return FLoginFormClass; }
  plat::TComponent* ZolApplication() const { return FZolApplication; }

  // Set when the closing of a main, login or master form ends the session.
  bool Terminated() const { return FTerminated; }
  void SetTerminated(bool Value) { FTerminated = Value; }

  // Settings.
  TZolBackButtonAction BackButtonAction() const { return FBackButtonAction; }
  void SetBackButtonAction(TZolBackButtonAction Value);
  bool TerminateOnBrowserClose() const { return FTerminateOnBrowserClose; }
  void SetTerminateOnBrowserClose(bool Value) { FTerminateOnBrowserClose = Value; }
  bool RecallLastTheme() const { return FRecallLastTheme; }
  void SetRecallLastTheme(bool Value) { FRecallLastTheme = Value; }
  // Lower case; with RecallLastTheme a well-formed name from the browser's cookie wins. Setting
  // a new name trims and lowers it (empty: the default); with RecallLastTheme it goes into the
  // cookie, and an Ajax request restarts the application so the page loads with it.
  std::string Theme() const;
  void SetTheme(const std::string& Value);
  std::string TouchTheme() const;
  void SetTouchTheme(const std::string& Value);
  bool IsThemeStored() const { return FTheme != "classic"; }
  bool IsTouchThemeStored() const { return FTouchTheme != "triton"; }
  TZolPicture* Background() const { return FBackground; }
  void SetBackground(TZolPicture* Value);
  TZolPicture* LoginBackground() const { return FLoginBackground; }
  void SetLoginBackground(TZolPicture* Value);
  TZolDocumentKeyOptions DocumentKeyOptions() const { return FDocumentKeyOptions; }
  void SetDocumentKeyOptions(TZolDocumentKeyOptions Value) { FDocumentKeyOptions = Value; }
  TZolBrowserOptions BrowserOptions() const { return FBrowserOptions; }
  void SetBrowserOptions(TZolBrowserOptions Value) { FBrowserOptions = Value; }
  TZolNavigateKeys* NavigateKeys() const { return FNavigateKeys; }
  void SetNavigateKeys(TZolNavigateKeys* Value);
  TZolMonitoredKeys* MonitoredKeys() const { return FMonitoredKeys; }
  void SetMonitoredKeys(TZolMonitoredKeys* Value);
  bool RTL() const { return FRTL; }
  void SetRTL(bool Value) { FRTL = Value; }
  bool EnableSynchronousOperations() const { return FEnableSynchronousOperations; }
  void SetEnableSynchronousOperations(bool Value) { FEnableSynchronousOperations = Value; }
  // How posted field values are taken over while synchronous operations are on.
  TZolSynchronousOptions SynchronousOptions() const { return FSynchronousOptions; }
  void SetSynchronousOptions(TZolSynchronousOptions Value) { FSynchronousOptions = Value; }
  const std::string& ExtLocale() const { return FExtLocale; }
  void SetExtLocale(const std::string& Value) { FExtLocale = Value; }
  bool IsExtLocaleStored() const;
  TZolServerMessages* ServerMessages() const { return FServerMessages; }
  void SetServerMessages(TZolServerMessages* Value);
  TZolDataModuleConfig* ApplicationDataModuleOptions() const { return FApplicationDataModuleOptions; }
  void SetApplicationDataModuleOptions(TZolDataModuleConfig* Value);
  bool ConstrainForms() const { return FConstrainForms; }
  void SetConstrainForms(bool Value) { FConstrainForms = Value; }
  TZolModernToolkitModes* ModernToolkitModes() const { return FModernToolkitModes; }
  void SetModernToolkitModes(TZolModernToolkitModes* Value);
  TZolDesktopViewport* DesktopViewport() const { return FDesktopViewport; }
  void SetDesktopViewport(TZolDesktopViewport* Value);
  TZolMobileViewport* MobileViewport() const { return FMobileViewport; }
  void SetMobileViewport(TZolMobileViewport* Value);
  const std::string& Title() const { return FTitle; }
  // During an Ajax request the browser's page title follows.
  void SetTitle(const std::string& Value);
  // The desktop viewport container of the browser page, set by the form layer.
  TExtContainer* ViewPort() const { return FViewPort; }
  void SetViewPort(TExtContainer* Value) { FViewPort = Value; }
  int32_t LastTabStart() const { return FLastTabStart; }
  void SetLastTabStart(int32_t Value) { FLastTabStart = Value; }

  // Events.
  TZolSessionTimeoutEvent OnSessionTimeout;
  TZolBeforeLoginEvent OnBeforeLogin;
  plat::TNotifyEvent OnBrowserClose;
  TZolHandleRequestEvent OnHandleRequest;
  TZolNewComponentEvent OnNewComponent;
  plat::TNotifyEvent OnServerMonitorCreate;
  plat::TNotifyEvent OnServerMonitorUpdate;

  // The module's handler, then the server module's hook of the same purpose.
  void DoServerMonitorCreate(plat::TObject* Sender);
  void DoServerMonitorUpdate(plat::TObject* Sender);

protected:
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void Destroy() override;

private:
  // The application object whose cookies keep the theme; null unless the theme is recalled.
  TZolGUIApplication* recallingApplication() const;
  std::string recalledTheme(const char* CookieName, const std::string& Stored) const;
  void storeTheme(std::string& Field, const std::string& Current, const std::string& Value, const char* Empty,
                  const char* CookieName, plat::TDateTime Expires);

  std::vector<plat::TComponent*> FModuleList;
  std::vector<plat::TComponent*> FFormList;
  std::vector<plat::TComponent*> FCreatedFormList;
  bool FTerminateOnBrowserClose = true;
  bool FRecallLastTheme = false;
  bool FTerminated = false;
  plat::TComponent* FLoginForm = nullptr; // not owned
  plat::TComponent* FMainForm = nullptr;  // not owned
  TZolBackButtonAction FBackButtonAction = bbaDoNothing;
  TZolDocumentKeyOptions FDocumentKeyOptions;
  TZolBrowserOptions FBrowserOptions;
  std::string FTheme = "classic";
  std::string FTouchTheme = "triton";
  plat::TComponent* FZolApplication = nullptr; // not owned
  plat::TClass FMainFormClass = nullptr;
  plat::TClass FLoginFormClass = nullptr;
  int32_t FLastTabStart = 10;
  TZolPicture* FBackground = nullptr;          // owned
  TZolPicture* FLoginBackground = nullptr;     // owned
  TZolNavigateKeys* FNavigateKeys = nullptr;   // owned
  TZolMonitoredKeys* FMonitoredKeys = nullptr; // owned
  bool FRTL = false;
  TExtContainer* FViewPort = nullptr; // not owned
  bool FEnableSynchronousOperations = false;
  std::string FExtLocale = "[Auto]";
  TZolServerMessages* FServerMessages = nullptr;                // owned
  TZolDataModuleConfig* FApplicationDataModuleOptions = nullptr; // owned
  bool FConstrainForms = false;
  TZolModernToolkitModes* FModernToolkitModes = nullptr; // owned
  TZolDesktopViewport* FDesktopViewport = nullptr;       // owned
  TZolMobileViewport* FMobileViewport = nullptr;         // owned
  TZolSynchronousOptions FSynchronousOptions = syncDefault;
  std::string FTitle;
};

} // namespace zol
