/*
 * Implements the session's main module and its small option holders. The viewports, data-module
 * options and toolkit modes copy each other through Assign and publish settings that can be left
 * out when they equal their defaults. The module is built in two steps: CreateNew allocates its
 * owned option objects and sets defaults, then Create links it to its application, takes locale
 * and messages from the server and builds the server's module classes unless these are created on
 * demand. It keeps lists of registered forms and modules, and marks itself terminated when a
 * closing form's modes and modal result call for it. Its theme, title and back-button setters push
 * changes to a live session through cookies and JavaScript.
 */
#include "server/zolGUIMainModule.h"

#include "bridge/ExtWendUtils.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUIRTTI.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Forms.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIServer.h"

#include <algorithm>

namespace zol {

namespace {

// A null item or one already listed is skipped, so registering twice leaves one entry; the search
// is linear.
void addOnce(std::vector<plat::TComponent*>& List, plat::TComponent* Item) {
  if (Item && std::find(List.begin(), List.end(), Item) == List.end())
    List.push_back(Item);
}

void removeFrom(std::vector<plat::TComponent*>& List, plat::TComponent* Item) {
  // Removes every occurrence; an item that is not listed leaves the list unchanged.
  List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

std::string normalTheme(const std::string& Value, const char* Empty) {
  // Example: "  Gray " becomes "gray"; an all-blank value yields the Empty default instead.
  std::string name = plat::LowerCase(plat::Trim(Value));
  return name.empty() ? std::string(Empty) : name;
}

bool isThemeNamePart(const std::string& Part) {
  // Only ASCII letters, digits, "_" and "-" are accepted, and an empty part fails, so "", "blue."
  // and ".css" are all rejected.
  return !Part.empty() && std::all_of(Part.begin(), Part.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// What the browser keeps in a theme cookie names a theme file: letters, digits, "_" and "-",
// with at most one extension made of the same.
bool isThemeCookieName(const std::string& Name) {
  // Splits at the first dot only, so in "a.b.c" the second part "b.c" still holds a dot and the
  // name is rejected.
  const size_t dot = Name.find('.');
  if (dot == std::string::npos)
    return isThemeNamePart(Name);
  return isThemeNamePart(Name.substr(0, dot)) && isThemeNamePart(Name.substr(dot + 1));
}

// The viewport settings are written only when they differ from the kind's defaults.
template <class T> void publishViewportScales(plat::TPublisher<T>& P) {
  // Each Stored callback decides whether its value is written, instead of a fixed default.
  P.Property("MaximumScale", &T::MaximumScale, &T::SetMaximumScale).Stored(&T::IsMaximumScaleStored);
  P.Property("UserScalable", &T::UserScalable, &T::SetUserScalable).Stored(&T::IsUserScalableStored);
  P.Property("InitialScale", &T::InitialScale, &T::SetInitialScale).Stored(&T::IsInitialScaleStored);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Viewports and option holders

PLAT_IMPLEMENT_CLASS(TZolCustomViewport, plat::TPersistent)

void TZolCustomViewport::Create() {
  // The kind's SetDefaults fills the ...Default fields first, so the current values can start
  // equal to them.
  SetDefaults();
  FScrollable = FScrollableDefault;
  FMaximumScale = FMaximumScaleDefault;
  FUserScalable = FUserScalableDefault;
  FInitialScale = FInitialScaleDefault;
}

void TZolCustomViewport::Assign(plat::TPersistent* Source) {
  // Copies only the current values; the defaults stay those of this object's own kind. Any other
  // source goes to the inherited Assign.
  if (auto* other = plat::ObjectAs<TZolCustomViewport>(Source)) {
    FScrollable = other->FScrollable;
    FMaximumScale = other->FMaximumScale;
    FUserScalable = other->FUserScalable;
    FInitialScale = other->FInitialScale;
    return;
  }
  inherited::Assign(Source);
}

PLAT_IMPLEMENT_PUBLISHED(TZolDesktopViewport, TZolCustomViewport) {
  using T = TZolDesktopViewport;
  P.Property("Scrollable", &T::Scrollable, &T::SetScrollable).Stored(&T::IsScrollableStored);
  publishViewportScales(P);
  // MaskScrollable is published only for the desktop kind.
  P.Property("MaskScrollable", &T::MaskScrollable, &T::SetMaskScrollable).Default(false);
}

void TZolDesktopViewport::SetDefaults() {
  FScrollableDefault = true;
  FInitialScaleDefault = 1.0f;
  // Desktop pages may be zoomed up to ten times; the mobile kind below pins scale at 1.0 and turns
  // user scaling off.
  FMaximumScaleDefault = 10.0f;
  FUserScalableDefault = true;
}

// A phone page never scrolls as a whole: Scrollable is not a setting here.
PLAT_IMPLEMENT_PUBLISHED(TZolMobileViewport, TZolCustomViewport) {
  publishViewportScales(P);
}

void TZolMobileViewport::SetDefaults() {
  FScrollableDefault = false;
  FInitialScaleDefault = 1.0f;
  FMaximumScaleDefault = 1.0f;
  FUserScalableDefault = false;
}

PLAT_IMPLEMENT_PUBLISHED(TZolDataModuleConfig, plat::TPersistent) {
  using T = TZolDataModuleConfig;
  P.Property("CreateOnDemand", &T::CreateOnDemand, &T::SetCreateOnDemand).Default(false);
}

void TZolDataModuleConfig::Assign(plat::TPersistent* Source) {
  if (auto* other = plat::ObjectAs<TZolDataModuleConfig>(Source)) {
    FCreateOnDemand = other->FCreateOnDemand;
    return;
  }
  inherited::Assign(Source);
}

PLAT_IMPLEMENT_PUBLISHED(TZolModernToolkitModes, plat::TPersistent) {
  using T = TZolModernToolkitModes;
  P.Property("Desktop", &T::Desktop, &T::SetDesktop).Default(mtNormal);
  P.Property("Table", &T::Table, &T::SetTable).Default(mtNormal);
  P.Property("Phone", &T::Phone, &T::SetPhone).Default(mtBig);
}

void TZolModernToolkitModes::Assign(plat::TPersistent* Source) {
  if (auto* other = plat::ObjectAs<TZolModernToolkitModes>(Source)) {
    FDesktop = other->FDesktop;
    FTable = other->FTable;
    FPhone = other->FPhone;
    return;
  }
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// Main module: construction

// The settings in their published order; a setting equal to its default is not stored. The
// events bind to the application module's methods by name.
PLAT_IMPLEMENT_PUBLISHED(TZolGUIMainModule, plat::TDataModule) {
  using T = TZolGUIMainModule;
  // The defaults given here match the values CreateNew sets, so a module left unchanged stores
  // none of them.
  P.Property("BackButtonAction", &T::BackButtonAction, &T::SetBackButtonAction).Default(bbaDoNothing);
  P.Property("TerminateOnBrowserClose", &T::TerminateOnBrowserClose, &T::SetTerminateOnBrowserClose)
      .Default(true);
  P.Property("RecallLastTheme", &T::RecallLastTheme, &T::SetRecallLastTheme).Default(false);
  // Theme's getter may return the theme recalled from the browser cookie rather than the stored
  // field.
  P.Property("Theme", &T::Theme, &T::SetTheme).Stored(&T::IsThemeStored);
  P.Property("TouchTheme", &T::TouchTheme, &T::SetTouchTheme).Stored(&T::IsTouchThemeStored);
  P.Property("Background", &T::Background, &T::SetBackground);
  P.Property("LoginBackground", &T::LoginBackground, &T::SetLoginBackground);
  P.Property("DocumentKeyOptions", &T::DocumentKeyOptions, &T::SetDocumentKeyOptions)
      .Default(TZolDocumentKeyOptions{dkDisableBackSpace, dkDisableESC});
  P.Property("BrowserOptions", &T::BrowserOptions, &T::SetBrowserOptions)
      .Default(TZolBrowserOptions{boDisableChromeRefresh});
  P.Property("NavigateKeys", &T::NavigateKeys, &T::SetNavigateKeys);
  P.Property("MonitoredKeys", &T::MonitoredKeys, &T::SetMonitoredKeys);
  P.Property("RTL", &T::RTL, &T::SetRTL).Default(false);
  P.Property("EnableSynchronousOperations", &T::EnableSynchronousOperations,
             &T::SetEnableSynchronousOperations)
      .Default(false);
  P.Property("SynchronousOptions", &T::SynchronousOptions, &T::SetSynchronousOptions).Default(syncDefault);
  P.Property("ExtLocale", &T::ExtLocale, &T::SetExtLocale).Stored(&T::IsExtLocaleStored);
  P.Property("ServerMessages", &T::ServerMessages, &T::SetServerMessages);
  P.Property("ApplicationDataModuleOptions", &T::ApplicationDataModuleOptions,
             &T::SetApplicationDataModuleOptions);
  P.Property("ConstrainForms", &T::ConstrainForms, &T::SetConstrainForms).Default(false);
  P.Property("ModernToolkitModes", &T::ModernToolkitModes, &T::SetModernToolkitModes);
  P.Property("MobileViewport", &T::MobileViewport, &T::SetMobileViewport);
  P.Property("DesktopViewport", &T::DesktopViewport, &T::SetDesktopViewport);
  P.Property("Title", &T::Title, &T::SetTitle);
  // Event properties use the same member for reading and writing.
  P.Property("OnSessionTimeout", &T::OnSessionTimeout, &T::OnSessionTimeout);
  P.Property("OnBeforeLogin", &T::OnBeforeLogin, &T::OnBeforeLogin);
  P.Property("OnBrowserClose", &T::OnBrowserClose, &T::OnBrowserClose);
  P.Property("OnHandleRequest", &T::OnHandleRequest, &T::OnHandleRequest);
  P.Property("OnNewComponent", &T::OnNewComponent, &T::OnNewComponent);
  P.Property("OnServerMonitorCreate", &T::OnServerMonitorCreate, &T::OnServerMonitorCreate);
  P.Property("OnServerMonitorUpdate", &T::OnServerMonitorUpdate, &T::OnServerMonitorUpdate);
}

void TZolGUIMainModule::CreateNew(plat::TComponent* AOwner, int Dummy) {
  // The owned objects must exist before any setter runs, because every object setter below Assigns
  // into them.
  FDesktopViewport = plat::NewObject<TZolDesktopViewport>();
  FMobileViewport = plat::NewObject<TZolMobileViewport>();
  FModernToolkitModes = plat::NewObject<TZolModernToolkitModes>();
  FBackground = plat::NewObject<TZolPicture>();
  FLoginBackground = plat::NewObject<TZolPicture>();
  FNavigateKeys = plat::NewObject<TZolNavigateKeys>();
  FMonitoredKeys = plat::NewObject<TZolMonitoredKeys>(this);
  FServerMessages = plat::NewObject<TZolServerMessages>();
  FApplicationDataModuleOptions = plat::NewObject<TZolDataModuleConfig>();
  FBackButtonAction = bbaDoNothing;
  FDocumentKeyOptions = TZolDocumentKeyOptions{dkDisableBackSpace, dkDisableESC};
  FBrowserOptions = TZolBrowserOptions{boDisableChromeRefresh};
  FTheme = "classic";
  FTouchTheme = "triton";
  FLastTabStart = 10;
  FTerminateOnBrowserClose = true;
  // "[Auto]" marks an unset locale; Create replaces it with the server's locale when that one is
  // set.
  FExtLocale = "[Auto]";
  inherited::CreateNew(AOwner, Dummy);
}

void TZolGUIMainModule::Create(plat::TComponent* AOwner, plat::TComponent* Application) {
  // Runs inherited::Create first, so a locale other than "[Auto]" that the module already holds is
  // kept over the server's.
  inherited::Create(AOwner);
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(Application); app && app->ZolSession()) {
    FMainFormClass = app->ZolSession()->MainFormClass();
    FLoginFormClass = app->ZolSession()->LoginFormClass();
  }
  // In design mode nothing below runs: no server settings, no link to the application and no
  // modules built.
  if (ZolDesignMode.load())
    return;
  TZolGUIServerModule* srv = ZolServerInstance();
  if (srv) {
    if (plat::SameText(FExtLocale, "[Auto]") && !plat::SameText(srv->ExtLocale(), "[Auto]"))
      FExtLocale = srv->ExtLocale();
    // Server messages are copied only when the server changed them and this module did not.
    if (!srv->ServerMessages()->IsDefault() && FServerMessages->IsDefault())
      FServerMessages->Assign(srv->ServerMessages());
  }
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(Application)) {
    FZolApplication = app;
    // Links the application back to this module; Theme, Title and the other session-aware setters
    // depend on FZolApplication set here.
    app->SetZolMainModule(this);
  }
  // With CreateOnDemand set, no module is built here. Otherwise each server module class is
  // constructed with this module as owner and registered once.
  if (srv && !FApplicationDataModuleOptions->CreateOnDemand())
    for (plat::TClass moduleClass : srv->ModuleClassList()) {
      auto* module = plat::Construct(plat::NewInstanceOf<plat::TComponent>(moduleClass), this);
      RegisterModuleInstance(module);
    }
}

void TZolGUIMainModule::Destroy() {
  plat::FreeAndNil(FServerMessages);
  // The form lists are only emptied; the forms themselves are not freed here.
  FFormList.clear();
  FCreatedFormList.clear();
  plat::FreeAndNil(FNavigateKeys);
  plat::FreeAndNil(FMonitoredKeys);
  plat::FreeAndNil(FApplicationDataModuleOptions);
  plat::FreeAndNil(FModernToolkitModes);
  plat::FreeAndNil(FDesktopViewport);
  plat::FreeAndNil(FMobileViewport);
  plat::FreeAndNil(FBackground);
  plat::FreeAndNil(FLoginBackground);
  inherited::Destroy();
  // FModuleList is emptied only after inherited::Destroy, so it still lists the modules while the
  // inherited teardown runs.
  FModuleList.clear();
}

void TZolGUIMainModule::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  // Only forwards the notification; the registry lists change through the Register and UnRegister
  // calls alone.
  inherited::Notification(AComponent, Operation);
}

std::string TZolGUIMainModule::GetRemoteAddress() const {
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication))
    return app->RemoteAddress();
  // Without an application the loopback address text is returned.
  return "127.0.0.1";
}

// ---------------------------------------------------------------------------------------------
// Registry of forms and modules

void TZolGUIMainModule::RegisterModuleInstance(plat::TComponent* Module) {
  addOnce(FModuleList, Module);
}

void TZolGUIMainModule::UnRegisterModuleInstance(plat::TComponent* Module) {
  removeFrom(FModuleList, Module);
}

void TZolGUIMainModule::RegisterFormInstance(plat::TComponent* Form) {
  if (!Form)
    return;
  // Matches the exact class only, so a subclass of the main form class is not taken as main. When
  // both classes are the same, the main slot wins.
  if (FMainFormClass && Form->ClassType() == FMainFormClass)
    FMainForm = Form;
  else if (FLoginFormClass && Form->ClassType() == FLoginFormClass)
    FLoginForm = Form;
  addOnce(FFormList, Form);
}

void TZolGUIMainModule::UnRegisterFormInstance(plat::TComponent* Form) {
  removeFrom(FFormList, Form);
  // A slot is cleared only when it holds this very form.
  if (Form && Form == FMainForm)
    FMainForm = nullptr;
  else if (Form && Form == FLoginForm)
    FLoginForm = nullptr;
  auto* form = plat::Supports<IZolForm>(Form);
  if (!form)
    return;
  const TZolFormModes modes = form->GetFormModes();
  const int modalResult = form->GetModalResult();
  // Main plus master always terminates. Login or master (without main) terminates unless the
  // result is mrOk. Main alone terminates only on mrCancel, and other forms never do. FTerminated
  // is only ever set here, never cleared.
  if (modes.Contains(fmMain) && modes.Contains(fmMaster))
    FTerminated = true;
  else if (modes.Contains(fmLogin) || modes.Contains(fmMaster)) {
    if (modalResult != plat::mrOk)
      FTerminated = true;
  } else if (modes.Contains(fmMain) && modalResult == plat::mrCancel)
    FTerminated = true;
}

// ---------------------------------------------------------------------------------------------
// Setters with effects

TZolGUIApplication* TZolGUIMainModule::recallingApplication() const {
  // Recall needs RecallLastTheme on, design mode off and an application of type
  // TZolGUIApplication.
  if (!FRecallLastTheme || ZolDesignMode.load())
    return nullptr;
  return plat::ObjectAs<TZolGUIApplication>(FZolApplication);
}

std::string TZolGUIMainModule::recalledTheme(const char* CookieName, const std::string& Stored) const {
  if (TZolGUIApplication* app = recallingApplication()) {
    const std::string recalled = app->Cookies()->GetCookie(CookieName);
    // A cookie that is empty or not a valid theme file name falls back to the stored value.
    if (isThemeCookieName(recalled))
      return recalled;
  }
  return Stored;
}

std::string TZolGUIMainModule::Theme() const {
  return recalledTheme("__current_theme", FTheme);
}

std::string TZolGUIMainModule::TouchTheme() const {
  return recalledTheme("__current_touch_theme", FTouchTheme);
}

// The name is compared with the theme in use, the recalled one included, so that a session can
// go back to the theme of its resource.
void TZolGUIMainModule::storeTheme(std::string& Field, const std::string& Current, const std::string& Value,
                                   const char* Empty, const char* CookieName, plat::TDateTime Expires) {
  const std::string name = normalTheme(Value, Empty);
  // Example: the stored theme is "classic" and the cookie holds "gray". SetTheme("classic") then
  // differs from "gray", so the field and the cookie are both rewritten. SetTheme(" Gray ")
  // normalizes to "gray" and changes nothing.
  if (name == Current)
    return;
  Field = name;
  if (TZolGUIApplication* app = recallingApplication()) {
    // The cookie is written only when recall is active; the theme cookie is given MaxDateTime as
    // expiry, the touch theme cookie 0.
    app->Cookies()->SetCookie(CookieName, name, Expires, false, false, "/");
    // The browser loads the page again to take the new theme.
    if (app->ZolSession() && app->ZolSession()->IsAjax())
      app->Restart();
  }
}

void TZolGUIMainModule::SetTheme(const std::string& Value) {
  // Theme() is read before storing, so the comparison sees the recalled theme rather than FTheme
  // alone.
  storeTheme(FTheme, Theme(), Value, "classic", "__current_theme", plat::MaxDateTime);
}

void TZolGUIMainModule::SetTouchTheme(const std::string& Value) {
  storeTheme(FTouchTheme, TouchTheme(), Value, "triton", "__current_touch_theme", 0);
}

void TZolGUIMainModule::SetTitle(const std::string& Value) {
  if (Value == FTitle)
    return;
  FTitle = Value;
  // The browser title changes only in an ajax session; the text is passed through StrToJS before
  // it goes into the script.
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication); app && app->ZolSession() &&
                                                                         app->ZolSession()->IsAjax())
    app->ZolSession()->AddJS("document.title=" + StrToJS(FTitle));
}

void TZolGUIMainModule::SetBackButtonAction(TZolBackButtonAction Value) {
  if (Value == FBackButtonAction)
    return;
  // The old value is needed because the warning script is added only on a change from bbaDoNothing
  // to bbaWarnUser. Moving to bbaWarnUser from any other value sends nothing, while the field
  // itself is still updated even without a session.
  const TZolBackButtonAction old = FBackButtonAction;
  FBackButtonAction = Value;
  auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication);
  if (!app || !app->ZolSession() || !app->ZolSession()->IsAjax())
    return;
  // The browser asks before the page is left.
  if (old == bbaDoNothing && Value == bbaWarnUser)
    app->ZolSession()->AddJS("window.onbeforeunload=function(e){if(e){e.returnValue=\" \";}return \" \"};");
  else if (Value == bbaDoNothing)
    app->ZolSession()->AddJS("window.onbeforeunload=null;");
}

void TZolGUIMainModule::SetBackground(TZolPicture* Value) {
  // Each object setter copies into the module's own object, and the caller keeps ownership of
  // Value.
  FBackground->Assign(Value);
}

void TZolGUIMainModule::SetLoginBackground(TZolPicture* Value) {
  FLoginBackground->Assign(Value);
}

void TZolGUIMainModule::SetNavigateKeys(TZolNavigateKeys* Value) {
  FNavigateKeys->Assign(Value);
}

void TZolGUIMainModule::SetMonitoredKeys(TZolMonitoredKeys* Value) {
  FMonitoredKeys->Assign(Value);
}

void TZolGUIMainModule::SetServerMessages(TZolServerMessages* Value) {
  FServerMessages->Assign(Value);
}

void TZolGUIMainModule::SetApplicationDataModuleOptions(TZolDataModuleConfig* Value) {
  FApplicationDataModuleOptions->Assign(Value);
}

void TZolGUIMainModule::SetModernToolkitModes(TZolModernToolkitModes* Value) {
  FModernToolkitModes->Assign(Value);
}

void TZolGUIMainModule::SetDesktopViewport(TZolDesktopViewport* Value) {
  FDesktopViewport->Assign(Value);
}

void TZolGUIMainModule::SetMobileViewport(TZolMobileViewport* Value) {
  FMobileViewport->Assign(Value);
}

bool TZolGUIMainModule::IsExtLocaleStored() const {
  // Only a locale other than the "[Auto]" marker is written out.
  return FExtLocale != "[Auto]";
}

void TZolGUIMainModule::DoServerMonitorCreate(plat::TObject* Sender) {
  // The module's handler runs first, then the server's; both run when both are set.
  if (OnServerMonitorCreate)
    OnServerMonitorCreate(Sender);
  if (TZolGUIServerModule* srv = ZolServerInstance(); srv && srv->OnServerMonitorCreate)
    srv->OnServerMonitorCreate(Sender);
}

void TZolGUIMainModule::DoServerMonitorUpdate(plat::TObject* Sender) {
  if (OnServerMonitorUpdate)
    OnServerMonitorUpdate(Sender);
  if (TZolGUIServerModule* srv = ZolServerInstance(); srv && srv->OnServerMonitorUpdate)
    srv->OnServerMonitorUpdate(Sender);
}

} // namespace zol
