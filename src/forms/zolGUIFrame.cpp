/*
 * Implements the frame, a reusable piece of user interface that either behaves as the plain
 * platform frame or, when ZolWebMode() holds at construction, reads its resource and shows its
 * controls through one container panel named "FramePanel". The published table at the top decides
 * which settings streaming reads and writes. In web mode Create finds the panel, copies the
 * settings that were read into it, and stores it as FFramePanel and as FICore. From then on the
 * setters, the render phases and the mask calls go on to that panel. The dialogs go to the owner
 * form found in the ownership chain. Notification clears the panel and web form pointers when
 * those components go, so forwarding calls made afterwards do nothing.
 */
#include "forms/zolGUIFrame.h"

#include "bridge/ExtWendUtils.h"
#include "components/zolGUIClientEvents.h"
#include "components/zolGUIFont.h"
#include "components/zolGUIRTTI.h"
#include "components/zolGUIUtils.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUIJSForm.h"
#include "forms/zolGUIStream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIServerUtils.h"

#include <algorithm>

namespace zol {

namespace {

// The flags every frame's resource is read with: the panel wrap, every class level, a frame.
constexpr uint8_t kFrameReadFlags = zlfFramePanel | zlfAllLevels | zlfFrame;

// Texts of the two exceptions web-mode Create throws, before the base Create runs or any resource
// is read.
const char* const kNilOwnerMessage = "Fatal Error: Frame can not be constructed with a nil Owner!";
const char* const kNoOwnerFormMessage = "Owner Form not found.";
// Name the resource's container must carry; Create throws EResNotFound when no TZolContainer of
// this name is found.
const char* const kFramePanelName = "FramePanel";

// Starts at AOwner itself and walks up the Owner chain, returning the nearest TZolBaseForm. For a
// frame owned by a frame owned by a form it returns that form; for a null owner or a chain without
// a form it returns null.
TZolBaseForm* firstFormOf(plat::TComponent* AOwner) {
  for (plat::TComponent* c = AOwner; c; c = c->Owner())
    if (auto* form = plat::ObjectAs<TZolBaseForm>(c))
      return form;
  return nullptr;
}

// A browser name as statements write it: without its delimiters.
String plainName(TExtObject* Obj) {
  // A null object gives an empty name; std::erase then removes every IdentDelim character,
  // wherever it stands.
  String name = Obj ? Obj->JSName() : String();
  std::erase(name, IdentDelim);
  return name;
}

} // namespace

// Default and Stored decide what streaming writes: a value equal to its Default is left out, and a
// Stored predicate can drop a value or force it.
PLAT_IMPLEMENT_PUBLISHED(TZolFrame, plat::TCustomFrame) {
  using T = TZolFrame;
  P.Property("OnCreate", &T::GetOnCreate, &T::SetOnCreate);
  P.Property("OnDestroy", &T::GetOnDestroy, &T::SetOnDestroy);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
  P.Property("OnBeforeReady", &T::GetOnBeforeReady, &T::SetOnBeforeReady);
  P.Property("OnReady", &T::GetOnReady, &T::SetOnReady);
  // Written only when it differs from the default that Create picks (see IsLayoutStored).
  P.Property(
       "Layout", [](T& F) { return F.GetLayout(); }, [](T& F, const String& V) { F.SetLayout(V); })
      .Stored([](T& F) { return F.IsLayoutStored(); });
  P.Property(
      "LayoutConfig", [](T& F) { return F.GetLayoutConfig(); },
      [](T& F, TZolCustomLayoutConfig* V) { F.SetLayoutConfig(V); });
  P.Property(
      "LayoutAttribs", [](T& F) { return F.GetLayoutAttribs(); },
      [](T& F, TZolCustomLayoutAttribs* V) { F.SetLayoutAttribs(V); });
  P.Property(
       "CreateOrder", [](T& F) { return F.GetCreateOrder(); }, [](T& F, int32_t V) { F.SetCreateOrder(V); })
      .Default(0);
  // NoDefault with Stored(true) makes streaming write this value every time, true included.
  P.Property("ParentAlignmentControl", &T::GetParentAlignmentControl, &T::SetParentAlignmentControl)
      .NoDefault()
      .Stored(true);
  P.Property("AlignmentControl", &T::GetAlignmentControl, &T::SetAlignmentControl)
      .Default(zolAlignmentServer);
  P.Property(
       "AlignWithMargins", [](T& F) { return F.AlignWithMargins(); },
       [](T& F, bool V) { F.SetAlignWithMargins(V); })
      .Default(false);
  P.Property("Margins", &T::GetMargins, &T::SetMargins);
  P.Property(
       "Color", [](T& F) { return F.GetColor(); }, [](T& F, plat::TColor V) { F.SetColor(V); })
      .Type(plat::TColorTypeInfo())
      .Default(plat::clBtnFace);
  P.Property(
       "Align", [](T& F) { return F.Align(); }, [](T& F, plat::TAlign V) { F.SetAlign(V); })
      .Default(plat::alNone);
  P.Property(
       "Anchors", [](T& F) { return F.Anchors(); }, [](T& F, plat::TAnchors V) { F.SetAnchors(V); })
      .Default(plat::TAnchors{plat::akLeft, plat::akTop});
  P.Property("Constraints", &T::GetConstraints, &T::SetConstraints);
  P.Property(
       "ShowHint", [](T& F) { return F.ShowHint(); }, [](T& F, bool V) { F.SetShowHint(V); })
      .Default(false);
  P.Property(
       "ParentShowHint", [](T& F) { return F.ParentShowHint(); },
       [](T& F, bool V) { F.SetParentShowHint(V); })
      .Default(true);
  P.Property(
       "Visible", [](T& F) { return F.GetVisible(); }, [](T& F, bool V) { F.SetVisible(V); })
      .Default(true);
  P.Property(
       "Enabled", [](T& F) { return F.GetEnabled(); }, [](T& F, bool V) { F.SetEnabled(V); })
      .Default(true);
  P.Property(
      "Font", [](T& F) { return F.GetFont(); }, [](T& F, plat::TFont* V) { F.SetFont(V); });
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(false);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property(
       "ParentColor", [](T& F) { return F.ParentColor(); }, [](T& F, bool V) { F.SetParentColor(V); })
      .Default(true);
  P.Property(
       "ParentFont", [](T& F) { return F.ParentFont(); }, [](T& F, bool V) { F.SetParentFont(V); })
      .Default(true);
  // Has no field of its own: it is the csParentBackground bit of ControlStyle. The setter reads
  // the whole style set, changes the one bit and writes the set back.
  P.Property(
       "ParentBackground", [](T& F) { return F.ControlStyle().Contains(plat::csParentBackground); },
       [](T& F, bool V) {
         plat::TControlStyle style = F.ControlStyle();
         if (V)
           style.Include(plat::csParentBackground);
         else
           style.Exclude(plat::csParentBackground);
         F.SetControlStyle(style);
       })
      .Default(true);
  P.Property("ParentRTL", &T::GetParentRTL, &T::SetParentRTL).Default(true);
  P.Property(
       "RTL", [](T& F) { return F.GetRTL(); }, [](T& F, bool V) { F.SetRTL(V); })
      .Default(false);
  P.Property("AutoScroll", &T::GetAutoScroll, &T::SetAutoScroll).Default(false);
  // Written only when the events hold any lines or are switched off, so an enabled set without
  // lines stays out of the stream.
  P.Property("ClientEvents", &T::GetClientEvents, &T::SetClientEvents).Stored([](T& F) {
    TZolClientEvents* events = F.GetClientEvents();
    return events && (events->ExtLines().Count() > 0 || events->ZolLines().Count() > 0 || !events->Enabled());
  });
  // Checks HasBackground rather than calling the getter, because GetBackground creates an empty
  // picture on its first call.
  P.Property("Background", &T::GetBackground, &T::SetBackground).Stored([](T& F) {
    return F.HasBackground();
  });
}

// ---- construction

void TZolFrame::Create(plat::TComponent* AOwner) {
  // The owner form is looked up first because FIsMobile, and with it the layout config class and
  // the default layout, depends on it.
  FOwnerForm = firstFormOf(AOwner);
  FClientEvents = plat::NewObject<TZolClientEvents>(static_cast<plat::TComponent*>(this));
  FColor = plat::clBtnFace;
  FParentRTL = true;
  FParentAlignmentControl = true;
  FFont = plat::NewObject<TZolFont>();
  FWebMode = ZolWebMode();
  if (FOwnerForm)
    FIsMobile = FOwnerForm->IsMobileForm();
  FLayoutAttribs = plat::NewObject<TZolLayoutAttribs>(static_cast<plat::TControl*>(this));
  if (FIsMobile)
    FLayoutConfig = plat::NewObject<TZolmLayoutConfig>(static_cast<plat::TControl*>(this));
  else
    FLayoutConfig = plat::NewObject<TZolLayoutConfig>(static_cast<plat::TControl*>(this));
  // IsLayoutStored compares against this same pair, so the two places must change together.
  FLayout = FIsMobile ? "vbox" : "absolute";
  FFont->OnFontChanged = plat::TNotifyEvent(this, &TZolFrame::H_FontChanged);
  // Outside web mode the frame is the platform frame: no owner checks, no panel, and the base
  // Create does the rest.
  if (!FWebMode) {
    inherited::Create(AOwner);
    return;
  }
  // Stays true until the first DoLoadCompleted that finds a panel; SetParentFont skips copying the
  // parent font while it holds.
  FIsLoading = true;
  if (!AOwner)
    throw plat::Exception(kNilOwnerMessage);
  if (!FOwnerForm)
    throw plat::Exception(kNoOwnerFormMessage);
  // FreeNotification makes Notification run when the web form goes, and Notification then clears
  // FOwnerWebForm.
  FOwnerWebForm = FOwnerForm->WebForm();
  if (FOwnerWebForm)
    FOwnerWebForm->FreeNotification(this);
  // Only the control part: a web-mode frame has no window and reads its resource below.
  plat::TScrollingWinControl::Create(AOwner);
  SetControlStyle(ControlStyle() + plat::TControlStyle{plat::csAcceptsControls, plat::csParentBackground});
  // Example: a frame whose owner form is mobile reads with kFrameReadFlags plus zlfMobile.
  uint8_t flags = kFrameReadFlags;
  if (FIsMobile)
    flags |= zlfMobile;
  Padding()->OnChange = plat::TNotifyEvent(this, &TZolFrame::DoPaddingChange);
  // Both fields are reset before the read; while FFramePanel is still null, streamed SetVisible
  // and SetEnabled calls store their values here.
  FVisible = true;
  FEnabled = true;
  // Everything the read adds lands after this index, so the catch below can free exactly those
  // components.
  const int ownedBeforeRead = ComponentCount();
  try {
    if (!ZolInitInheritedComponent(this, flags, plat::TCustomFrame::StaticClass()))
      throw plat::EResNotFound("Resource " + ClassName() + " not found");
    // The platform frame itself is hidden; in web mode the visible state lives in FVisible and in
    // the panel.
    plat::TCustomFrame::SetVisible(false);
    auto* panel = plat::ObjectAs<TZolContainer>(FindComponent(kFramePanelName));
    if (!panel)
      throw plat::EResNotFound("Resource " + ClassName() + " holds no " + kFramePanelName);
    // FICore points to the same object, and the render phases go through it.
    FFramePanel = panel;
    FICore = panel;
    panel->SetOwnerControl(this);
    // During the read FFramePanel was null, so the setters kept their values in the frame; this
    // block copies them into the panel now that it is known.
    panel->SetAlign(Align());
    panel->SetAnchors(Anchors());
    panel->SetShowHint(ShowHint());
    panel->SetParentShowHint(ParentShowHint());
    panel->SetBorderStyle(zbsNone);
    panel->SetTabStop(TabStop());
    panel->SetTabOrder(TabOrder());
    panel->SetRTL(GetRTL());
    panel->SetParentAlignmentControl(FParentAlignmentControl);
    panel->SetAlignmentControl(GetAlignmentControl());
    panel->Margins()->Assign(Margins());
    panel->SetAlignWithMargins(AlignWithMargins());
    panel->SetEnabled(FEnabled);
    // A frame stored invisible does not show: its panel takes the setting too.
    panel->SetVisible(FVisible);
    panel->SetLayout(FLayout);
    panel->SetLayoutAttribs(FLayoutAttribs);
    panel->SetLayoutConfig(FLayoutConfig);
    panel->SetClientEvents(FClientEvents);
    // The events' own copy leaves their switch out; the panel's is the frame's.
    panel->ClientEvents()->SetEnabled(FClientEvents->Enabled());
    if (FAjaxEvent)
      panel->SetOnAjaxEvent(FAjaxEvent);
    // With the panel present, SetAutoScroll sends the scrollable property to it. False is the
    // panel's starting state and is not sent.
    if (FAutoScroll)
      SetAutoScroll(true);
    panel->SetParentFont(ParentFont());
    panel->GetFont()->Assign(FFont);
    // Takes the panel out of the frame's own platform control list; SetPanelParent hangs it into a
    // parent later.
    RemoveControl(panel);
  } catch (...) {
    // The pointers are cleared first so that nothing reaches the panel while the components read
    // are freed; the exception is then rethrown, so construction fails.
    FICore = nullptr;
    FFramePanel = nullptr;
    // What was read has not joined its browser container yet (children join at the first render),
    // so the panel's end in the browser would not take it along. It goes last first, each while
    // its parent still stands, and so ends its own browser objects; the panel, read first, last.
    zolFreeOwnedFrom(this, ownedBeforeRead);
    throw;
  }
}

// OnCreate runs only once construction is complete. An exception it throws goes to HandleExp and
// does not leave this method.
void TZolFrame::AfterConstruction() {
  inherited::AfterConstruction();
  try {
    DoCreate();
  } catch (...) {
    const std::exception_ptr e = std::current_exception();
    HandleExp(e, exceptionText(e));
  }
}

// OnDestroy runs before the base teardown; as in AfterConstruction, an exception it throws is
// handed to HandleExp.
void TZolFrame::BeforeDestruction() {
  inherited::BeforeDestruction();
  try {
    DoDestroy();
  } catch (...) {
    const std::exception_ptr e = std::current_exception();
    HandleExp(e, exceptionText(e));
  }
}

void TZolFrame::DoCreate() {
  if (FOnCreate)
    FOnCreate(this);
}

void TZolFrame::DoDestroy() {
  if (FOnDestroy)
    FOnDestroy(this);
}

// Without a session the exception is dropped. If the session's HandleException returns false, the
// message is shown as an alert.
void TZolFrame::HandleExp(const std::exception_ptr& E, const String& Msg) {
  TZolGUISession* session = GetZolSession();
  if (!session)
    return;
  if (!session->HandleException(E, Msg, false))
    session->Alert(Msg);
}

// FICore is cleared first, so no phase call reaches the panel during teardown.
void TZolFrame::Destroy() {
  FICore = nullptr;
  plat::FreeAndNil(FLayoutAttribs);
  plat::FreeAndNil(FLayoutConfig);
  plat::FreeAndNil(FClientEvents);
  plat::FreeAndNil(FBackground);
  // Web mode mirrors Create: it skips the platform frame's Destroy and calls
  // TScrollingWinControl::Destroy after removing the controls.
  if (FWebMode) {
    Destroying();
    zolRemoveControls(this);
    plat::TScrollingWinControl::Destroy();
  } else {
    inherited::Destroy();
  }
  // The font is freed only after the base Destroy, so the font GetFont hands out outlives the
  // whole base teardown.
  plat::FreeAndNil(FFont);
}

// The calling thread's session comes first. Without one, the owner form's application object, cast
// to TZolGUIApplication, supplies it; otherwise the result is null.
TZolGUISession* TZolFrame::GetZolSession() {
  if (TZolGUISession* current = ZolSession())
    return current;
  auto* app = FOwnerForm ? plat::ObjectAs<TZolGUIApplication>(FOwnerForm->GetZolApplication()) : nullptr;
  return app ? app->ZolSession() : nullptr;
}

void TZolFrame::Loaded() {
  // Web mode runs only TComponent::Loaded and skips the platform frame's and control's Loaded
  // steps.
  if (FWebMode)
    plat::TComponent::Loaded();
  else
    inherited::Loaded();
}

void TZolFrame::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  // In web mode, a Zol component that takes part in the render phases, when inserted, sets the web
  // session's component-added flag.
  if (Operation == plat::opInsert && FWebMode && IsZolCmpInstance(AComponent) &&
      plat::Supports<IZolCoreNotify>(AComponent))
    if (IZolWebSession* session = ZolWebSession())
      session->SetComponentAdded(true);
  // Clearing these pointers on removal turns later forwarding calls into no-ops instead of calls
  // on a freed object.
  if (Operation == plat::opRemove) {
    if (AComponent == FFramePanel) {
      FFramePanel = nullptr;
      FICore = nullptr;
    }
    if (AComponent == FOwnerWebForm)
      FOwnerWebForm = nullptr;
  }
  inherited::Notification(AComponent, Operation);
}

plat::TFont* TZolFrame::NewFont() {
  // Returning null in web mode leaves the platform without a font object of its own; GetFont
  // returns FFont instead.
  return FWebMode ? nullptr : inherited::NewFont();
}

// In web mode the panel follows its own parent's colour; the platform parent (a form proxy keeps
// no colour of its own there) must not overwrite it.
void TZolFrame::ParentColorChanged() {
  if (!FWebMode)
    inherited::ParentColorChanged();
}

void TZolFrame::DoPaddingChange(plat::TObject*) {
  Realign();
}

// ---- parent

void TZolFrame::SetParent(plat::TWinControl* AParent) {
  if (!FWebMode) {
    // Outside web mode FParent records the platform parent itself.
    FParent = AParent;
    inherited::SetParent(AParent);
    return;
  }
  // The platform parent is set first, then the panel's parent; in web mode FParent ends up as
  // whatever the panel's parent is.
  inherited::SetParent(AParent);
  SetPanelParent(AParent);
}

void TZolFrame::SetParentComponent(plat::TComponent* Value) {
  if (!FWebMode) {
    inherited::SetParentComponent(Value);
    return;
  }
  // A Value that is not a TWinControl is ignored.
  if (auto* parent = plat::ObjectAs<plat::TWinControl>(Value))
    SetPanelParent(parent);
}

void TZolFrame::SetPanelParent(plat::TWinControl* P) {
  // Before the panel exists, for instance during the read, only the requested parent is recorded.
  if (!FFramePanel) {
    FParent = P;
    return;
  }
  // Example: frame B placed in frame A puts B's panel into A's panel, and FParent becomes A's
  // panel, not A. If A has no panel, B's panel is detached.
  if (!P)
    FFramePanel->SetParent(nullptr);
  else if (auto* frame = plat::ObjectAs<TZolFrame>(P))
    FFramePanel->SetParent(frame->FFramePanel);
  else if (plat::ObjectAs<TZolContainer>(P) || plat::ObjectAs<TZolBaseForm>(P))
    FFramePanel->SetParent(P);
  // For a parent of any other type the panel keeps its current parent, and FParent reflects that.
  FParent = FFramePanel->Parent();
}

// ---- render phases

void TZolFrame::DoBeforeAjaxHandle() {
  if (FICore)
    FICore->DoBeforeAjaxHandle();
}

// The panel's phase runs first, then OnBeforeReady through DoBeforeFrameReady.
void TZolFrame::DoBeforeLoadCompleted() {
  if (FICore)
    FICore->DoBeforeLoadCompleted();
  DoBeforeFrameReady();
}

void TZolFrame::DoBeforeFrameReady() {
  // FBeforeFrameReady is never reset here, so OnBeforeReady fires at most once in a frame's life.
  if (FBeforeFrameReady)
    return;
  FBeforeFrameReady = true;
  if (FOnBeforeReady)
    FOnBeforeReady(this);
}

void TZolFrame::DoLoadCompleted(bool NoAjax) {
  // Without a panel nothing happens, and FIsLoading keeps its value.
  if (!FICore)
    return;
  const String n = Name();
  // The browser statements are queued only on the first load, while both the frame and its panel
  // are loading, and only for a frame with a non-empty Name.
  if (FIsLoading && FFramePanel && FFramePanel->GetIsLoading() && !n.empty()) {
    // The literal null is written when there is no owner web form or that form has no container.
    String formPanel = "null";
    if (TZolContainer* webForm = FFramePanel->GetOwnerWebForm())
      if (TExtContainer* panel = webForm->GetContainer())
        formPanel = plainName(panel);
    String root;
    if (TZolGUISession* session = GetZolSession())
      root = session->GetURLPath();
    // An empty URL path, or no session at all, gives "/" as the application root.
    if (root.empty())
      root = "/";
    // Each statement is queued on the panel and runs after the panel is created in the browser;
    // the frame's Name is the name used there.
    FFramePanel->JSAfterCreate("_cdo_(\"" + n + "\");", nullptr);
    FFramePanel->JSAfterCreate(n + ".ajxS=AjaxSuccess;", nullptr);
    FFramePanel->JSAfterCreate(n + ".ajxF=AjaxFailure;", nullptr);
    FFramePanel->JSAfterCreate(n + ".form=" + formPanel + ";", nullptr);
    FFramePanel->JSAfterCreate(FFramePanel->GetThisJSName() + ".rootObj=true;", nullptr);
    FFramePanel->JSAfterCreate(n + ".appRoot=" + StrToJS(root) + ";", nullptr);
  }
  // The panel's own phase runs after the statements are queued. LoadCompleted runs only while
  // FIsLoading holds, and clearing the flag keeps later loads from repeating it.
  FICore->DoLoadCompleted(NoAjax);
  if (FIsLoading)
    LoadCompleted();
  FIsLoading = false;
}

void TZolFrame::LoadCompleted() {
  DoFrameReady();
  // Without a background picture only OnReady runs.
  if (!FBackground)
    return;
  if (FFramePanel) {
    const String url = FBackground->ImageUrl();
    // The body style is set only when there is a panel and the image URL is non-empty; ClearBuf
    // runs whenever a picture exists.
    if (!url.empty())
      FFramePanel->JSCall("setBodyStyle", {String("background"), "url(" + StrToJS(url) + ")"}, nullptr);
  }
  FBackground->ClearBuf();
}

void TZolFrame::DoFrameReady() {
  if (FOnReady)
    FOnReady(this);
}

void TZolFrame::DoAfterLoadCompleted(bool NoAjax) {
  if (FICore)
    FICore->DoAfterLoadCompleted(NoAjax);
}

void TZolFrame::DoFinalLoadCompleted(bool NoAjax) {
  if (FICore)
    FICore->DoFinalLoadCompleted(NoAjax);
}

void TZolFrame::DoBeforeRender() {
  if (FICore)
    FICore->DoBeforeRender();
}

void TZolFrame::DoRenderCompleted() {
  if (FICore)
    FICore->DoRenderCompleted();
}

bool TZolFrame::GetIsAjax() const {
  // False when the calling thread has no session.
  TIdExtSession* session = CurrentFCGIThread();
  return session && session->IsAjax();
}

// ---- dialogs: the owner form's; without one a blocking dialog answers 0

void TZolFrame::ShowMessage(const String& Msg, const TZolDialogCallBackAnonProc& CallBack) {
  // Each dialog call here goes to the owner form. Without an owner form the call does nothing.
  if (FOwnerForm)
    FOwnerForm->ShowMessage(Msg, CallBack);
}
void TZolFrame::ShowMessage(const String& Msg, const TZolDialogCallBackProc& CallBack) {
  if (FOwnerForm)
    FOwnerForm->ShowMessage(Msg, CallBack);
}
void TZolFrame::ShowMessage(const String& Msg) {
  if (FOwnerForm)
    FOwnerForm->ShowMessage(Msg);
}
void TZolFrame::ShowMessageN(const String& Msg) {
  if (FOwnerForm)
    FOwnerForm->ShowMessageN(Msg);
}
void TZolFrame::ShowProgress(const String& Msg) {
  if (FOwnerForm)
    FOwnerForm->ShowProgress(Msg);
}
void TZolFrame::UpdateProgress(double Value, const String& Msg) {
  if (FOwnerForm)
    FOwnerForm->UpdateProgress(Value, Msg);
}
void TZolFrame::HideProgress() {
  if (FOwnerForm)
    FOwnerForm->HideProgress();
}
void TZolFrame::ShowToast(const String& Msg) {
  if (FOwnerForm)
    FOwnerForm->ShowToast(Msg);
}
void TZolFrame::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                           const TZolDialogCallBackAnonProc& CallBack) {
  if (FOwnerForm)
    FOwnerForm->MessageDlg(Msg, DlgType, Buttons, CallBack);
}
void TZolFrame::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons,
                           const TZolDialogCallBackProc& CallBack) {
  if (FOwnerForm)
    FOwnerForm->MessageDlg(Msg, DlgType, Buttons, CallBack);
}
int TZolFrame::MessageDlg(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) {
  return FOwnerForm ? FOwnerForm->MessageDlg(Msg, DlgType, Buttons) : 0;
}
void TZolFrame::MessageDlgN(const String& Msg, plat::TMsgDlgType DlgType, plat::TMsgDlgButtons Buttons) {
  if (FOwnerForm)
    FOwnerForm->MessageDlgN(Msg, DlgType, Buttons);
}
void TZolFrame::Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                       plat::TMsgDlgButtons Buttons, const TZolPromptCallBackAnonProc& CallBack,
                       bool Multiline) {
  if (FOwnerForm)
    FOwnerForm->Prompt(Msg, Value, DlgType, Buttons, CallBack, Multiline);
}
void TZolFrame::Prompt(const String& Msg, const String& Value, plat::TMsgDlgType DlgType,
                       plat::TMsgDlgButtons Buttons, const TZolPromptCallBackProc& CallBack, bool Multiline) {
  if (FOwnerForm)
    FOwnerForm->Prompt(Msg, Value, DlgType, Buttons, CallBack, Multiline);
}
int TZolFrame::Prompt(const String& Msg, String& Value, plat::TMsgDlgType DlgType,
                      plat::TMsgDlgButtons Buttons, bool Multiline) {
  // Without an owner form this returns 0 and leaves Value unchanged.
  return FOwnerForm ? FOwnerForm->Prompt(Msg, Value, DlgType, Buttons, Multiline) : 0;
}

void TZolFrame::ShowMask(const String& Msg) {
  // The mask covers the panel only; without a panel nothing is shown.
  if (FFramePanel)
    FFramePanel->ShowMask(Msg);
}

void TZolFrame::HideMask() {
  if (FFramePanel)
    FFramePanel->HideMask();
}

// ---- settings: the platform's or the frame's own, then the panel's

void TZolFrame::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The platform bounds always change; the panel follows only in web mode.
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FWebMode && FFramePanel)
    FFramePanel->SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZolFrame::SetTabStop(bool Value) {
  inherited::SetTabStop(Value);
  if (FFramePanel)
    FFramePanel->SetTabStop(Value);
}

void TZolFrame::SetTabOrder(int Value) {
  inherited::SetTabOrder(Value);
  if (FFramePanel)
    FFramePanel->SetTabOrder(Value);
}

void TZolFrame::SetAlign(plat::TAlign Value) {
  inherited::SetAlign(Value);
  if (FFramePanel)
    FFramePanel->SetAlign(Value);
}

void TZolFrame::SetAnchors(plat::TAnchors Value) {
  inherited::SetAnchors(Value);
  if (FFramePanel)
    FFramePanel->SetAnchors(Value);
}

void TZolFrame::SetAlignWithMargins(bool Value) {
  inherited::SetAlignWithMargins(Value);
  if (FWebMode && FFramePanel)
    FFramePanel->SetAlignWithMargins(Value);
}

void TZolFrame::SetShowHint(bool Value) {
  inherited::SetShowHint(Value);
  if (FFramePanel)
    FFramePanel->SetShowHint(Value);
}

void TZolFrame::SetParentShowHint(bool Value) {
  inherited::SetParentShowHint(Value);
  if (FFramePanel)
    FFramePanel->SetParentShowHint(Value);
}

plat::TSizeConstraints* TZolFrame::GetConstraints() const {
  // The panel's constraints once it exists; SetConstraints writes both, so the two agree.
  return FFramePanel ? FFramePanel->Constraints() : Constraints();
}

void TZolFrame::SetConstraints(plat::TSizeConstraints* Value) {
  Constraints()->Assign(Value);
  if (FFramePanel)
    FFramePanel->Constraints()->Assign(Value);
}

plat::TMargins* TZolFrame::GetMargins() const {
  return FFramePanel ? FFramePanel->Margins() : Margins();
}

void TZolFrame::SetMargins(plat::TMargins* Value) {
  Margins()->Assign(Value);
  if (FFramePanel)
    FFramePanel->Margins()->Assign(Value);
}

bool TZolFrame::GetVisible() {
  // In web mode the platform frame is always hidden, so its Visible says nothing about the frame.
  return FWebMode ? FVisible : Visible();
}

void TZolFrame::SetVisible(bool Value) {
  if (!FWebMode) {
    inherited::SetVisible(Value);
    return;
  }
  FVisible = Value;
  if (FFramePanel)
    FFramePanel->SetVisible(Value);
}

bool TZolFrame::GetEnabled() {
  return FWebMode ? FEnabled : Enabled();
}

void TZolFrame::SetEnabled(bool Value) {
  if (!FWebMode) {
    inherited::SetEnabled(Value);
    return;
  }
  FEnabled = Value;
  if (FFramePanel)
    FFramePanel->SetEnabled(Value);
}

plat::TColor TZolFrame::GetColor() {
  return FFramePanel ? FFramePanel->GetColor() : FColor;
}

void TZolFrame::SetColor(plat::TColor Value) {
  // With a panel the colour lives only in the panel and FColor is not updated. Without one it goes
  // to FColor, and at design time also to the platform control.
  if (FFramePanel) {
    FFramePanel->SetColor(Value);
    return;
  }
  FColor = Value;
  if (ComponentState().Contains(plat::csDesigning))
    inherited::SetColor(Value);
}

TZolClientEvents* TZolFrame::GetClientEvents() const {
  return FFramePanel ? FFramePanel->ClientEvents() : FClientEvents;
}

void TZolFrame::SetClientEvents(TZolClientEvents* Value) {
  // Without a panel the value is copied into the frame's own events; a null Value changes nothing.
  if (FFramePanel)
    FFramePanel->SetClientEvents(Value);
  else if (FClientEvents && Value)
    FClientEvents->Assign(Value);
}

void TZolFrame::SetLayout(const String& Value) {
  FLayout = Value;
  if (FFramePanel)
    FFramePanel->SetLayout(Value);
}

bool TZolFrame::IsLayoutStored() const {
  // Example: a mobile frame with "absolute" is stored, while one with "vbox" is not; for a desktop
  // frame it is the other way round.
  return FLayout != (FIsMobile ? "vbox" : "absolute");
}

TZolCustomLayoutAttribs* TZolFrame::GetLayoutAttribs() {
  return FFramePanel ? FFramePanel->GetLayoutAttribs() : FLayoutAttribs;
}

TZolCustomLayoutConfig* TZolFrame::GetLayoutConfig() {
  return FFramePanel ? FFramePanel->GetLayoutConfig() : FLayoutConfig;
}

void TZolFrame::SetLayoutAttribs(TZolCustomLayoutAttribs* Value) {
  // The frame's own copy is updated whether or not a panel exists, and the value is then forwarded
  // to the panel.
  if (FLayoutAttribs && Value)
    FLayoutAttribs->Assign(Value);
  if (FFramePanel)
    FFramePanel->SetLayoutAttribs(Value);
}

void TZolFrame::SetLayoutConfig(TZolCustomLayoutConfig* Value) {
  if (FLayoutConfig && Value)
    FLayoutConfig->Assign(Value);
  if (FFramePanel)
    FFramePanel->SetLayoutConfig(Value);
}

void TZolFrame::SetOnAjaxEvent(const TZolAjaxEvent& Value) {
  FAjaxEvent = Value;
  if (FFramePanel)
    FFramePanel->SetOnAjaxEvent(Value);
}

void TZolFrame::SetAutoScroll(bool Value) {
  FAutoScroll = Value;
  // In web mode the value goes to the browser as the panel's scrollable property. Without a panel
  // only the field is set, and Create applies it after the read.
  if (FWebMode) {
    if (FFramePanel)
      FFramePanel->JSProperty("scrollable", {Value}, "setScrollable", nullptr);
  } else {
    inherited::SetAutoScroll(Value);
  }
}

bool TZolFrame::GetRTL() {
  plat::TWinControl* parent = GetParent();
  // The parent is followed only when ParentRTL is set and a parent exists; a parent of any type
  // not listed below gives the frame's own FRTL.
  if (!FParentRTL || !parent)
    return FRTL;
  if (auto* control = plat::ObjectAs<TZolControl>(parent))
    return control->GetRTL();
  if (auto* form = plat::ObjectAs<TZolForm>(parent))
    return form->GetRTL();
  if (auto* frame = plat::ObjectAs<TZolFrame>(parent))
    return frame->GetRTL();
  return FRTL;
}

void TZolFrame::SetRTL(bool Value) {
  FRTL = Value;
  if (FWebMode && FFramePanel)
    FFramePanel->SetRTL(Value);
}

TZolAlignmentControl TZolFrame::GetAlignmentControl() {
  plat::TWinControl* parent = GetParent();
  if (!FParentAlignmentControl || !parent)
    return FAlignmentControl;
  if (auto* container = plat::ObjectAs<TZolContainer>(parent))
    return container->GetAlignmentControl();
  if (auto* form = plat::ObjectAs<TZolBaseForm>(parent))
    return form->GetAlignmentControl();
  if (auto* frame = plat::ObjectAs<TZolFrame>(parent))
    return frame->GetAlignmentControl();
  return FAlignmentControl;
}

void TZolFrame::SetAlignmentControl(TZolAlignmentControl Value) {
  // Example: while following a parent that gives server alignment, setting server keeps following.
  // Any other value, or server while the frame's own value differs, ends the following, and that
  // change is forwarded to the panel too.
  if (FWebMode && FFramePanel)
    FFramePanel->SetAlignmentControl(Value);
  if (Value == GetAlignmentControl() && Value == FAlignmentControl) {
    FAlignmentControl = Value;
    return;
  }
  SetParentAlignmentControl(false);
  FAlignmentControl = Value;
}

void TZolFrame::SetParentAlignmentControl(bool Value) {
  FParentAlignmentControl = Value;
  if (FFramePanel)
    FFramePanel->SetParentAlignmentControl(Value);
}

plat::TFont* TZolFrame::GetFont() const {
  return FFont;
}

void TZolFrame::SetFont(plat::TFont* Value) {
  if (FFont && Value)
    FFont->Assign(Value);
}

void TZolFrame::H_FontChanged(plat::TObject*) {
  // In web mode a font change is copied into the panel's font. Otherwise it is pushed to the child
  // controls, except while the component is loading.
  if (FWebMode) {
    if (FFramePanel)
      FFramePanel->GetFont()->Assign(FFont);
  } else if (!ComponentState().Contains(plat::csLoading)) {
    SetChildrenFont(this);
  }
}

void TZolFrame::SetParentFont(bool Value) {
  inherited::SetParentFont(Value);
  plat::TWinControl* parent = GetParent();
  // Web mode uses the frame's own loading flag, because the platform reading state is not set on
  // this path.
  const bool loading = FWebMode ? FIsLoading : ComponentState().Contains(plat::csReading);
  if (Value && parent && !loading)
    AssignParentFont(parent);
}

void TZolFrame::AssignParentFont(plat::TWinControl* AParent) {
  // Parent kinds are tried in this order; the platform font of any other parent is the fallback,
  // and a parent with no font leaves FFont unchanged.
  if (auto* control = plat::ObjectAs<TZolGUIBaseControl>(AParent))
    FFont->Assign(control->ZolFont());
  else if (auto* form = plat::ObjectAs<TZolBaseForm>(AParent))
    FFont->Assign(form->GetFont());
  else if (auto* frame = plat::ObjectAs<TZolFrame>(AParent))
    FFont->Assign(frame->FFont);
  else if (plat::TFont* font = AParent->Font())
    FFont->Assign(font);
  inherited::SetParentFont(true);
}

TZolPicture* TZolFrame::GetBackground() {
  // Created empty on the first call and owned by the frame; HasBackground reports whether this has
  // happened.
  if (!FBackground)
    FBackground = plat::NewObject<TZolPicture>();
  return FBackground;
}

void TZolFrame::SetBackground(TZolPicture* Value) {
  GetBackground()->Assign(Value);
}

// ---- streaming and tabs

void TZolFrame::GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) {
  // Children are listed in the order zolGetSortControl gives for the layout, with zolSortNone as
  // the fallback.
  GetChildrenOrderHelper(
      this, [&Proc](plat::TComponent* C) { Proc(C); }, Root, zolGetSortControl(FLayout, zolSortNone));
}

void TZolFrame::GetTabOrderList(std::vector<plat::TWinControl*>& List) {
  // Web mode keeps the inherited tab order; otherwise ArrangeVCLTabs builds the list.
  if (FWebMode)
    inherited::GetTabOrderList(List);
  else
    ArrangeVCLTabs(this, List);
}

void initializezolGUIFrame() {
  // Registers the class only when it is not yet known, so a second call does nothing.
  if (!plat::GetClass(TZolFrame::StaticClass()->Name))
    plat::RegisterClass(TZolFrame::StaticClass());
}

void finalizezolGUIFrame() {}

} // namespace zol
