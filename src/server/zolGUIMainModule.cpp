#include "server/zolGUIMainModule.h"

#include "bridge/ExtWendUtils.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUIRTTI.h"
#include "platform/vcl/Forms.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIServer.h"

#include <algorithm>

namespace zol {

namespace {

void addOnce(std::vector<plat::TComponent*>& List, plat::TComponent* Item) {
  if (Item && std::find(List.begin(), List.end(), Item) == List.end())
    List.push_back(Item);
}

void removeFrom(std::vector<plat::TComponent*>& List, plat::TComponent* Item) {
  List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

std::string normalTheme(const std::string& Value, const char* Empty) {
  std::string name = plat::LowerCase(plat::Trim(Value));
  return name.empty() ? std::string(Empty) : name;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Viewports and option holders

PLAT_IMPLEMENT_CLASS(TZolCustomViewport, plat::TPersistent)

void TZolCustomViewport::Create() {
  SetDefaults();
  FScrollable = FScrollableDefault;
  FMaximumScale = FMaximumScaleDefault;
  FUserScalable = FUserScalableDefault;
  FInitialScale = FInitialScaleDefault;
}

void TZolCustomViewport::Assign(plat::TPersistent* Source) {
  if (auto* other = plat::ObjectAs<TZolCustomViewport>(Source)) {
    FScrollable = other->FScrollable;
    FMaximumScale = other->FMaximumScale;
    FUserScalable = other->FUserScalable;
    FInitialScale = other->FInitialScale;
    return;
  }
  inherited::Assign(Source);
}

PLAT_IMPLEMENT_CLASS(TZolDesktopViewport, TZolCustomViewport)

void TZolDesktopViewport::SetDefaults() {
  FScrollableDefault = true;
  FInitialScaleDefault = 1.0f;
  FMaximumScaleDefault = 10.0f;
  FUserScalableDefault = true;
}

PLAT_IMPLEMENT_CLASS(TZolMobileViewport, TZolCustomViewport)

void TZolMobileViewport::SetDefaults() {
  FScrollableDefault = false;
  FInitialScaleDefault = 1.0f;
  FMaximumScaleDefault = 1.0f;
  FUserScalableDefault = false;
}

PLAT_IMPLEMENT_CLASS(TZolDataModuleConfig, plat::TPersistent)

void TZolDataModuleConfig::Assign(plat::TPersistent* Source) {
  if (auto* other = plat::ObjectAs<TZolDataModuleConfig>(Source)) {
    FCreateOnDemand = other->FCreateOnDemand;
    return;
  }
  inherited::Assign(Source);
}

PLAT_IMPLEMENT_CLASS(TZolModernToolkitModes, plat::TPersistent)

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

PLAT_IMPLEMENT_CLASS(TZolGUIMainModule, plat::TDataModule)

void TZolGUIMainModule::CreateNew(plat::TComponent* AOwner, int Dummy) {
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
  FExtLocale = "[Auto]";
  inherited::CreateNew(AOwner, Dummy);
}

void TZolGUIMainModule::Create(plat::TComponent* AOwner, plat::TComponent* Application) {
  inherited::Create(AOwner);
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(Application); app && app->ZolSession()) {
    FMainFormClass = app->ZolSession()->MainFormClass();
    FLoginFormClass = app->ZolSession()->LoginFormClass();
  }
  if (ZolDesignMode.load())
    return;
  TZolGUIServerModule* srv = ZolServerInstance();
  if (srv) {
    if (plat::SameText(FExtLocale, "[Auto]") && !plat::SameText(srv->ExtLocale(), "[Auto]"))
      FExtLocale = srv->ExtLocale();
    if (!srv->ServerMessages()->IsDefault() && FServerMessages->IsDefault())
      FServerMessages->Assign(srv->ServerMessages());
  }
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(Application)) {
    FZolApplication = app;
    app->SetZolMainModule(this);
  }
  if (srv && !FApplicationDataModuleOptions->CreateOnDemand())
    for (plat::TClass moduleClass : srv->ModuleClassList()) {
      auto* module = plat::Construct(plat::NewInstanceOf<plat::TComponent>(moduleClass), this);
      RegisterModuleInstance(module);
    }
}

void TZolGUIMainModule::Destroy() {
  plat::FreeAndNil(FServerMessages);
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
  FModuleList.clear();
}

void TZolGUIMainModule::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
}

std::string TZolGUIMainModule::GetRemoteAddress() const {
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication))
    return app->RemoteAddress();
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
  if (FMainFormClass && Form->ClassType() == FMainFormClass)
    FMainForm = Form;
  else if (FLoginFormClass && Form->ClassType() == FLoginFormClass)
    FLoginForm = Form;
  addOnce(FFormList, Form);
}

void TZolGUIMainModule::UnRegisterFormInstance(plat::TComponent* Form) {
  removeFrom(FFormList, Form);
  if (Form && Form == FMainForm)
    FMainForm = nullptr;
  else if (Form && Form == FLoginForm)
    FLoginForm = nullptr;
  auto* form = plat::Supports<IZolForm>(Form);
  if (!form)
    return;
  const TZolFormModes modes = form->GetFormModes();
  const int modalResult = form->GetModalResult();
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

std::string TZolGUIMainModule::Theme() const {
  if (FRecallLastTheme && !ZolDesignMode.load())
    if (auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication)) {
      const std::string stored = app->Cookies()->GetCookie("__current_theme");
      if (!stored.empty())
        return stored;
    }
  return FTheme;
}

std::string TZolGUIMainModule::TouchTheme() const {
  if (FRecallLastTheme && !ZolDesignMode.load())
    if (auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication)) {
      const std::string stored = app->Cookies()->GetCookie("__current_touch_theme");
      if (!stored.empty())
        return stored;
    }
  return FTouchTheme;
}

void TZolGUIMainModule::SetTheme(const std::string& Value) {
  const std::string name = plat::LowerCase(plat::Trim(Value));
  if (name == FTheme)
    return;
  FTheme = normalTheme(Value, "classic");
  if (FRecallLastTheme && !ZolDesignMode.load())
    if (auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication)) {
      app->Cookies()->SetCookie("__current_theme", FTheme, plat::MaxDateTime, false, false, "/");
      if (app->Cookies()->IsAjax())
        app->Restart();
    }
}

void TZolGUIMainModule::SetTouchTheme(const std::string& Value) {
  const std::string name = plat::LowerCase(plat::Trim(Value));
  if (name == FTouchTheme)
    return;
  FTouchTheme = normalTheme(Value, "triton");
  if (FRecallLastTheme && !ZolDesignMode.load())
    if (auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication)) {
      app->Cookies()->SetCookie("__current_touch_theme", FTouchTheme, 0, false, false, "/");
      if (app->Cookies()->IsAjax())
        app->Restart();
    }
}

void TZolGUIMainModule::SetTitle(const std::string& Value) {
  if (Value == FTitle)
    return;
  FTitle = Value;
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(FZolApplication); app && app->ZolSession() &&
                                                                         app->ZolSession()->IsAjax())
    app->ZolSession()->AddJS("document.title=" + StrToJS(FTitle));
}

void TZolGUIMainModule::SetBackButtonAction(TZolBackButtonAction Value) {
  if (Value == FBackButtonAction)
    return;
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
  return !plat::SameText(FExtLocale, "[Auto]");
}

void TZolGUIMainModule::DoServerMonitorCreate(plat::TObject* Sender) {
  if (OnServerMonitorCreate)
    OnServerMonitorCreate(Sender);
}

void TZolGUIMainModule::DoServerMonitorUpdate(plat::TObject* Sender) {
  if (OnServerMonitorUpdate)
    OnServerMonitorUpdate(Sender);
}

} // namespace zol
