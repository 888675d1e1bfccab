// The browser library list, the screen mask of controls and components, and dragging: what each
// writes before and after the first render.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

#include <cmath>
#include <functional>
#include <limits>

namespace controltest {

namespace {

using zol::TExtObject;

String bare(TExtObject* Obj) {
  // Gives the browser name with every IdentDelim character removed, or an empty string for
  // nullptr, so that Named substitutes names without delimiters.
  return Obj ? plat::StringReplace(Obj->JSName(), String(1, zol::IdentDelim), "",
                                   {plat::TReplaceFlag::rfReplaceAll})
             : String();
}

// Text with every "~" replaced by the browser name of Obj and every "$" by that of Other.
String Named(const String& Text, TExtObject* Obj, TExtObject* Other = nullptr) {
  const plat::TReplaceFlags all{plat::TReplaceFlag::rfReplaceAll};
  return plat::StringReplace(plat::StringReplace(Text, "~", bare(Obj), all), "$", bare(Other), all);
}

// A control that writes down when its end-drag listener is switched.
class TDragControl : public TTestZolControl {
  PLAT_CLASS(TDragControl, TTestZolControl)
public:
  using zol::TZolControl::InitMask;
  // Holds each value passed to the end-drag switch, in call order, so tests can count how often
  // the listener was turned on or off.
  std::vector<bool> EndDragSwitches;

protected:
  // Only records the value and does not call the inherited switch.
  void InternalSetOnEndDrag(bool Value) override { EndDragSwitches.push_back(Value); }
};

PLAT_IMPLEMENT_CLASS(TDragControl, TTestZolControl)

// A component with a browser object of its own.
class TMaskComponent : public zol::TZolComponent {
  PLAT_CLASS(TMaskComponent, zol::TZolComponent)
};

PLAT_IMPLEMENT_CLASS(TMaskComponent, zol::TZolComponent)

// A component that is none of the mask's targets.
class TPlainComponent : public plat::TComponent {
  PLAT_CLASS(TPlainComponent, plat::TComponent)
};

PLAT_IMPLEMENT_CLASS(TPlainComponent, plat::TComponent)

// A component that keeps a mask and dragging settings in its resource, as published by the
// controls that offer them.
class TMaskHolder : public plat::TComponent {
  PLAT_CLASS(TMaskHolder, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override {
    // The mask belongs to this holder, and the draggable is made with no control behind it, so
    // neither is tied to a rendered control. Destroy frees both.
    inherited::Create(AOwner);
    FMask = plat::NewObject<zol::TZolMask>(static_cast<plat::TComponent*>(this));
    FDraggable = plat::NewObject<zol::TZolDraggable>(static_cast<plat::TControl*>(nullptr));
  }
  zol::TZolMask* ScreenMask() const { return FMask; }
  // Copies into the holder's own mask through Assign and does not replace it; the getter keeps
  // returning the same owned object.
  void SetScreenMask(zol::TZolMask* Value) { FMask->Assign(Value); }
  zol::TZolDraggable* Draggable() const { return FDraggable; }
  // Copies only the Enabled setting from the given draggable.
  void SetDraggable(zol::TZolDraggable* Value) { FDraggable->SetEnabled(Value->GetEnabled()); }

protected:
  void Destroy() override {
    plat::FreeAndNil(FMask);
    plat::FreeAndNil(FDraggable);
    inherited::Destroy();
  }

private:
  zol::TZolMask* FMask = nullptr;           // owned
  zol::TZolDraggable* FDraggable = nullptr; // owned
};

// Publishes both objects as properties, so the resource writer and reader reach their settings;
// the round-trip test looks for "ScreenMask." and "Draggable." keys.
PLAT_IMPLEMENT_PUBLISHED(TMaskHolder, plat::TComponent) {
  P.Property("ScreenMask", &TMaskHolder::ScreenMask, &TMaskHolder::SetScreenMask);
  P.Property("Draggable", &TMaskHolder::Draggable, &TMaskHolder::SetDraggable);
}

class MaskTest : public ControlTest {
protected:
  // A rendered control whose creation went out already.
  TDragControl* Rendered(const String& Name) {
    auto* c = New<TDragControl>(Name, WebForm);
    // Marking the control as rendered and then draining the output means the test's next Take sees
    // only what the test itself caused.
    c->MarkRendered();
    Take("creation of " + Name);
    return c;
  }
  static String Entry(zol::TZolLibraryList& List, int Index) { return List.Entries()[size_t(Index)].Name; }
};

} // namespace

// ---- library list

TEST_F(MaskTest, LibraryNamesBecomeEntriesByKindAndExtension) {
  // An empty Entry means the add must store nothing. Traced cases: "lib/a.js" becomes "lib/a", a
  // .css name gets "@" and loses its extension, a custom file gets "*" and keeps its full name,
  // and ".js" leaves an empty name, which is not stored.
  struct Case {
    const char* Label;
    std::function<void()> Add;
    const char* Entry; // empty: nothing stored
  };
  const zol::TZolLibraryFileOptions none;
  const Case cases[] = {
      {"script loses its extension", [&] { zol::ZolAddJSLibrary("lib/a.js", false, none); }, "lib/a"},
      {"extension compared without case", [&] { zol::ZolAddJSLibrary("lib/B.JS", false, none); }, "lib/B"},
      {"only the trailing extension goes", [&] { zol::ZolAddJSLibrary("lib.js/app.js", false, none); },
       "lib.js/app"},
      {"a folder with a dot has no extension", [&] { zol::ZolAddJSLibrary("v1.js/app", false, none); },
       "v1.js/app"},
      {"style sheet without extension", [&] { zol::ZolAddCSSLibrary("lib/a", false, none); }, "@lib/a"},
      {"a .css name is a style sheet", [&] { zol::ZolAddJSLibrary("s/site.css", false, none); }, "@s/site"},
      {"custom file kept whole", [&] { zol::ZolAddJSLibrary("x.js", true, none); }, "*x.js"},
      {"custom style sheet", [&] { zol::ZolAddLibrary("my.CSS", false, true, none); }, "@*my.CSS"},
      {"other extension kept", [&] { zol::ZolAddJSLibrary("m.min.mjs", false, none); }, "m.min.mjs"},
      {"empty name", [&] { zol::ZolAddJSLibrary("", false, none); }, ""},
      {"nothing left after the extension", [&] { zol::ZolAddJSLibrary(".js", false, none); }, ""},
  };
  zol::TZolLibraryList& list = ZolSession()->Libraries;
  for (const Case& k : cases) {
    // The list is cleared for each case, so each count check covers only that case's single add.
    list.Clear();
    k.Add();
    if (String(k.Entry).empty()) {
      EXPECT_EQ(list.Count(), 0) << k.Label;
      continue;
    }
    ASSERT_EQ(list.Count(), 1) << k.Label;
    EXPECT_EQ(Entry(list, 0), k.Entry) << k.Label;
  }
}

TEST_F(MaskTest, LibraryEntriesAreUniqueKeepTheirOptionBitsAndMayGoFirst) {
  zol::TZolLibraryList& list = ZolSession()->Libraries;
  // The second registration of lib/a.js is not added again, and the stored options stay those of
  // the first call (36). The style sheet with the same path is a separate entry, "@lib/a". The
  // zopAddFirst entry goes to index 0, even though it is added last.
  zol::ZolAddJSLibrary("lib/a.js", false, {zol::zpoFolderZol, zol::zpoPlatformDesktop});
  zol::ZolAddJSLibrary("lib/a.js", false, {zol::zpoAsync});
  zol::ZolAddCSSLibrary("lib/a", false, {zol::zpoFolderJS, zol::zpoPlatformBoth});
  zol::ZolAddJSLibrary("first.js", false, {zol::zpoDefer, zol::zopAddFirst});
  const auto entries = list.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "first");
  EXPECT_EQ(entries[0].Options, (1u << 9) | (1u << 10));
  EXPECT_EQ(entries[1].Name, "lib/a");
  EXPECT_EQ(entries[1].Options, 36u) << "the first registration's options stay";
  EXPECT_EQ(entries[2].Name, "@lib/a");
  EXPECT_EQ(entries[2].Options, 129u);
  // With a session active, entries go to the session's list and not to the global one.
  EXPECT_EQ(zol::GlobalJSLibraryList()->IndexOf("first"), -1) << "a current session takes its own list";
}

TEST(LibraryListTest, WithoutASessionTheGlobalListTakesTheEntriesAndTheFrameworkRegistersItsStyleSheets) {
  // This test runs with no session, so ZolAddJSLibrary falls back to the global list.
  // initializeZolGUIClasses then adds the two font style sheets there. The dependency list getter
  // returns the same object on each call.
  ASSERT_EQ(zol::ZolWebSession(), nullptr);
  zol::TZolLibraryList* global = zol::GlobalJSLibraryList();
  zol::ZolAddJSLibrary("global/only.js", false, {zol::zpoFolderFiles});
  const int at = global->IndexOf("global/only");
  ASSERT_GE(at, 0);
  EXPECT_EQ(global->Entries()[size_t(at)].Options, 2u);
  zol::initializeZolGUIClasses();
  for (const char* name : {"@build/packages/font-awesome/resources/font-awesome-all",
                           "@build/packages/font-pictos/resources/font-pictos-all"}) {
    const int i = global->IndexOf(name);
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(global->Entries()[size_t(i)].Options, 129u) << name;
  }
  EXPECT_EQ(zol::GlobalJSDependencyList(), zol::GlobalJSDependencyList());
}

// ---- the screen mask: its set-up

TEST_F(MaskTest, TheMaskObjectCarriesItsSettingsAndAttributesOnlyWhenNotDefault) {
  // Each case uses a new "Btn", freed at the end of the loop so the name can be used again. The
  // mask is enabled before MarkRendered, so only InitMask writes its set-up. A message is written
  // only when set, with its quotes escaped. Changing either colour or opacity writes both
  // attributes, the unchanged one at its default (#CCCCCC or 0.5).
  struct Case {
    const char* Label;
    std::function<void(zol::TZolMask*)> Setup;
    const char* Expected; // "~": the control's browser name
  };
  const Case cases[] = {
      {"defaults", [](auto*) {},
       "~.zolMask={ldMask:true,maskWaitData:false,maskUseMsg:true};~.zolMask.targetObj=null;"},
      {"message and switches",
       [](auto* m) {
         m->SetMessage("Please \"wait\"");
         m->SetWaitData(true);
         m->SetShowMessage(false);
       },
       "~.zolMask={ldMask:true,maskMsg:\"Please \\\"wait\\\"\",maskWaitData:true,maskUseMsg:false};"
       "~.zolMask.targetObj=null;"},
      {"opacity", [](auto* m) { m->SetOpacity(0.3f); },
       "~.zolMask={ldMask:true,maskWaitData:false,maskUseMsg:true,maskAttribs:{color:\"#CCCCCC\",opacity:0.3}"
       "};"
       "~.zolMask.targetObj=null;"},
      {"colour", [](auto* m) { m->SetColor(plat::clRed); },
       "~.zolMask={ldMask:true,maskWaitData:false,maskUseMsg:true,maskAttribs:{color:\"#FF0000\",opacity:0.5}"
       "};"
       "~.zolMask.targetObj=null;"},
  };
  for (const Case& k : cases) {
    auto* c = New<TDragControl>("Btn", WebForm);
    zol::TZolMask* m = c->GetScreenMask();
    k.Setup(m);
    m->SetEnabled(true);
    c->MarkRendered();
    Take("creation");
    m->InitMask(false);
    EXPECT_EQ(Take(k.Label), Named(k.Expected, c->GetJSControl())) << k.Label;
    c->Free();
  }
}

TEST_F(MaskTest, InitMaskRunsOnceForAnEnabledMaskAndAlwaysWhenForced) {
  auto* c = Rendered("Btn");
  zol::TZolMask* m = c->GetScreenMask();
  const String params = Named("~.zolMask={ldMask:false,maskWaitData:false,maskUseMsg:true};"
                              "~.zolMask.targetObj=null;",
                              c->GetJSControl());
  // A disabled mask is not set up unless forced. A forced set-up writes ldMask:false and still
  // counts as done.
  m->InitMask(false);
  EXPECT_EQ(Take("disabled"), "");
  EXPECT_FALSE(m->Inited());
  m->InitMask(true);
  EXPECT_EQ(Take("forced while disabled"), params);
  EXPECT_TRUE(m->Inited());
  auto* d = Rendered("Other");
  // Enabling after the render sets the mask up at once, so a later unforced InitMask finds it
  // already set up and writes nothing.
  d->GetScreenMask()->SetEnabled(true);
  EXPECT_EQ(Take("enabled after render: set up at once"),
            Named("~.zolMask={ldMask:true,maskWaitData:false,maskUseMsg:true};~.zolMask.targetObj=null;",
                  d->GetJSControl()));
  d->GetScreenMask()->InitMask(false);
  EXPECT_EQ(Take("already set up"), "");
}

TEST_F(MaskTest, TheFirstRenderOfAControlOrComponentSetsUpAnEnabledMask) {
  auto* c = New<TDragControl>("Btn", WebForm);
  c->GetScreenMask()->SetEnabled(true);
  // Both calls together make the first render. An enabled mask is set up as part of it, and find
  // is used because the render writes other text too.
  c->DoBeforeLoadCompleted();
  c->DoLoadCompleted(true);
  EXPECT_NE(Take("control").find(Named("~.zolMask={ldMask:true", c->GetJSControl())), String::npos);
  EXPECT_TRUE(c->GetScreenMask()->Inited());

  auto* component = New<TMaskComponent>("Timer1");
  auto* proxy = NewProxy();
  // The proxy becomes the component's browser object, so the component's mask writes to the proxy.
  component->SetJSComponent(proxy);
  component->GetScreenMask()->SetEnabled(true);
  component->DoBeforeLoadCompleted();
  component->DoLoadCompleted(true);
  EXPECT_NE(Take("component").find(Named("~.zolMask={ldMask:true", proxy)), String::npos);

  auto* quiet = New<TDragControl>("Quiet", WebForm);
  Take("creation");
  quiet->DoBeforeLoadCompleted();
  quiet->DoLoadCompleted(true);
  EXPECT_EQ(Take("disabled mask").find("zolMask"), String::npos);
}

TEST_F(MaskTest, OpacityIsClampedOnEverySet) {
  // Opacity is kept within 0 to 1: NaN gives 0 and infinity gives 1. After the loop the last set
  // was infinity, so the stored opacity is 1, which differs from the default 0.5 and is written.
  const std::pair<float, float> cases[] = {{1.5f, 1.0f},
                                           {-2.0f, 0.0f},
                                           {0.3f, 0.3f},
                                           {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           {std::numeric_limits<float>::infinity(), 1.0f}};
  zol::TZolMask* m = Rendered("Btn")->GetScreenMask();
  for (const auto& [set, stored] : cases) {
    m->SetOpacity(set);
    EXPECT_EQ(m->GetOpacity(), stored) << set;
  }
  const plat::PPropInfo opacity = plat::GetPropInfo(m, "Opacity");
  ASSERT_NE(opacity, nullptr);
  ASSERT_TRUE(opacity->StoredProc);
  EXPECT_TRUE(opacity->StoredProc(m));
  m->SetOpacity(0.5f);
  // 0.5 is the default, so StoredProc reports that it is not written.
  EXPECT_FALSE(opacity->StoredProc(m)) << "the default is not stored";
}

TEST(MaskResourceTest, SettingsThatDifferFromTheirDefaultsAreStoredAndReadBack) {
  plat::TAutoFree<TMaskHolder> source(plat::NewComponent<TMaskHolder>(nullptr));
  source->SetName("Holder");
  // A holder left at its defaults writes no mask or draggable keys at all.
  const String plain = ResourceText(source.get());
  EXPECT_EQ(plain.find("ScreenMask."), String::npos) << plain;
  EXPECT_EQ(plain.find("Draggable."), String::npos) << plain;

  zol::TZolMask* m = source->ScreenMask();
  m->SetEnabled(true);
  m->SetWaitData(true);
  m->SetMessage("Loading");
  m->SetShowMessage(false);
  m->SetColor(plat::clRed);
  m->SetOpacity(0.25f);
  source->Draggable()->SetEnabled(true);
  const String text = ResourceText(source.get());
  // The resource text is read into a new holder, so every value checked below must come from the
  // text and not from shared state.
  plat::TAutoFree<TMaskHolder> back(plat::NewComponent<TMaskHolder>(nullptr));
  ReadResource(back.get(), text);
  zol::TZolMask* r = back->ScreenMask();
  EXPECT_TRUE(r->GetEnabled()) << text;
  EXPECT_TRUE(r->GetWaitData());
  EXPECT_EQ(r->GetMessage(), "Loading");
  EXPECT_FALSE(r->GetShowMessage());
  EXPECT_EQ(r->GetColor(), plat::clRed);
  EXPECT_EQ(r->GetOpacity(), 0.25f);
  EXPECT_TRUE(back->Draggable()->GetEnabled());
}

// ---- the screen mask: single changes after the first render

TEST_F(MaskTest, AfterTheFirstRenderEachSetterSendsItsOwnChange) {
  struct Case {
    // Each case gets a new control whose mask is set up once before the change. Wait data,
    // message, enabled state and target each send a single assignment. Removing the target writes
    // undefined, not the null written at set-up. Colour, opacity and the message switch write
    // nothing, and setting a value it already has writes nothing either.
    const char* Label;
    std::function<void(zol::TZolMask*, TDragControl* Other)> Change;
    const char* Expected; // "~": the control, "$": the other control
  };
  const Case cases[] = {
      {"wait data", [](auto* m, auto*) { m->SetWaitData(true); }, "~.zolMask.maskWaitData=true;"},
      {"message", [](auto* m, auto*) { m->SetMessage("Busy"); }, "~.zolMask.maskMsg=\"Busy\";"},
      {"disabled", [](auto* m, auto*) { m->SetEnabled(false); }, "~.zolMask.ldMask=false;"},
      {"target", [](auto* m, auto* o) { m->SetTarget(o); }, "~.zolMask.targetObj=$;"},
      {"no target",
       [](auto* m, auto* o) {
         m->SetTarget(o);
         m->SetTarget(nullptr);
       },
       "~.zolMask.targetObj=$;~.zolMask.targetObj=undefined;"},
      {"colour, opacity and message switch are only kept",
       [](auto* m, auto*) {
         m->SetColor(plat::clRed);
         m->SetOpacity(0.1f);
         m->SetShowMessage(false);
       },
       ""},
      {"the same value again", [](auto* m, auto*) { m->SetEnabled(true); }, ""},
  };
  auto* other = Rendered("Other");
  for (const Case& k : cases) {
    auto* c = New<TDragControl>("Btn", WebForm);
    zol::TZolMask* m = c->GetScreenMask();
    m->SetEnabled(true);
    c->MarkRendered();
    c->InitMask();
    Take("set-up");
    k.Change(m, other);
    EXPECT_EQ(Take(k.Label), Named(k.Expected, c->GetJSControl(), other->GetJSControl())) << k.Label;
    c->Free();
  }
}

TEST_F(MaskTest, EnablingAfterTheFirstRenderSetsTheMaskUpWithItsTarget) {
  auto* c = Rendered("Btn");
  auto* other = Rendered("Other");
  zol::TZolMask* m = c->GetScreenMask();
  m->SetTarget(other);
  m->SetMessage("Busy");
  // The mask is not enabled yet, so its target and message are only kept.
  EXPECT_EQ(Take("not set up yet: only kept"), "");
  m->SetEnabled(true);
  EXPECT_EQ(Take("enabled"),
            Named("~.zolMask={ldMask:true,maskMsg:\"Busy\",maskWaitData:false,maskUseMsg:true};"
                  "~.zolMask.targetObj=$;",
                  c->GetJSControl(), other->GetJSControl()));
  // Turning it off writes only ldMask=false. Turning it on again writes the whole set-up again,
  // target included.
  m->SetEnabled(false);
  m->SetEnabled(true);
  EXPECT_EQ(Take("off and on"),
            Named("~.zolMask.ldMask=false;~.zolMask={ldMask:true,maskMsg:\"Busy\",maskWaitData:false,"
                  "maskUseMsg:true};~.zolMask.targetObj=$;",
                  c->GetJSControl(), other->GetJSControl()));
}

TEST_F(MaskTest, BeforeTheFirstRenderSettersOnlyKeepTheirValues) {
  auto* c = New<TDragControl>("Btn", WebForm);
  auto* other = New<TDragControl>("Other", WebForm);
  Take("creation");
  zol::TZolMask* m = c->GetScreenMask();
  m->SetEnabled(true);
  m->SetWaitData(true);
  m->SetMessage("Busy");
  m->SetTarget(other);
  // Before the first render nothing is written, yet every getter returns the value that was set.
  EXPECT_EQ(Take("loading"), "");
  EXPECT_TRUE(m->GetEnabled());
  EXPECT_TRUE(m->GetWaitData());
  EXPECT_EQ(m->GetMessage(), "Busy");
  EXPECT_EQ(m->GetTarget(), other);
}

TEST_F(MaskTest, AFreedTargetIsForgotten) {
  auto* c = Rendered("Btn");
  auto* other = Rendered("Other");
  zol::TZolMask* m = c->GetScreenMask();
  m->SetTarget(other);
  // Freeing the target clears the mask's reference to it. The next set-up then writes
  // targetObj=null instead of pointing at the freed object.
  other->Free();
  EXPECT_EQ(m->GetTarget(), nullptr);
  Take("end of the target");
  m->InitMask(true);
  EXPECT_EQ(Take("set-up"), Named("~.zolMask={ldMask:false,maskWaitData:false,maskUseMsg:true};"
                                  "~.zolMask.targetObj=null;",
                                  c->GetJSControl()));
}

TEST_F(MaskTest, TheMaskTargetOfEachKindOfObject) {
  auto* control = Rendered("Btn");
  auto* panel = NewProxy();
  auto* frame = New<TTestFrame>("Frame1");
  frame->Panel = New<TTestContainer>("FramePanel", nullptr, frame);
  auto* plain = New<TPlainComponent>("Plain");
  // A rendered control is its own target. A web form with a border gives its own browser object,
  // and the form gives its web form's. A borderless web form gives its FormPanel instead, and a
  // frame gives its panel's object. A plain component and nullptr give nullptr.
  EXPECT_EQ(zol::TZolMask::GetMaskTarget(control), control->GetJSComponent());
  EXPECT_EQ(zol::TZolMask::GetMaskTarget(WebForm), WebForm->GetJSComponent()) << "a web form with a border";
  EXPECT_EQ(zol::TZolMask::GetMaskTarget(Form), WebForm->GetJSComponent())
      << "a form stands for its web form";
  WebForm->Borderless = true;
  WebForm->FormPanel = panel;
  EXPECT_EQ(zol::TZolMask::GetMaskTarget(WebForm), panel) << "a borderless web form: its panel";
  EXPECT_EQ(zol::TZolMask::GetMaskTarget(Form), panel);
  EXPECT_EQ(zol::TZolMask::GetMaskTarget(frame), frame->Panel->GetJSComponent());
  EXPECT_EQ(zol::TZolMask::GetMaskTarget(plain), nullptr);
  EXPECT_EQ(zol::TZolMask::GetMaskTarget(nullptr), nullptr);
  // Only FormPanel is reset; Borderless stays true for the rest of the test.
  WebForm->FormPanel = nullptr;
}

TEST_F(MaskTest, TheChosenHandlerCarriesTheMaskAndShowAndHideGoToTheOwner) {
  auto* c = Rendered("Btn");
  zol::TZolMask* m = c->GetScreenMask();
  // Without a chosen handler, the control's browser object carries the mask.
  EXPECT_EQ(m->GetMaskHandler(), c->GetJSControl());
  auto* handler = NewProxy();
  Take("handler");
  m->SetMaskHandler(handler);
  EXPECT_EQ(m->GetMaskHandler(), handler);
  m->InitMask(true);
  m->SetWaitData(true);
  EXPECT_EQ(Take("on the handler"), Named("$.zolMask={ldMask:false,maskWaitData:false,maskUseMsg:true};"
                                          "$.zolMask.targetObj=null;$.zolMask.maskWaitData=true;",
                                          nullptr, handler));
  auto* given = NewProxy();
  Take("given");
  // SetMaskParams writes the full current set-up onto the given object. maskWaitData is already
  // true from the earlier change, and ldMask stays false because the mask was never enabled.
  m->SetMaskParams(given);
  EXPECT_EQ(Take("on the given object"), Named("$.zolMask={ldMask:false,maskWaitData:true,maskUseMsg:true};"
                                               "$.zolMask.targetObj=null;",
                                               nullptr, given));
  // Show and hide are sent to the owning control, not to the handler, and the message is escaped.
  c->ShowMask("Saving \"now\"");
  c->HideMask();
  EXPECT_EQ(Take("show and hide"),
            Named("~.showMask(\"Saving \\\"now\\\"\");~.hideMask();", c->GetJSControl()));
}

TEST_F(MaskTest, AMaskWithoutABrowserObjectWritesNothing) {
  auto* component = New<TMaskComponent>("Timer1");
  component->DoBeforeLoadCompleted();
  component->DoLoadCompleted(true);
  zol::TZolMask* m = component->GetScreenMask();
  m->SetEnabled(true);
  // A component without a browser object writes no mask text, even when the set-up is forced.
  m->InitMask(true);
  m->SetWaitData(true);
  EXPECT_EQ(Take("no object").find("zolMask"), String::npos);
  // A mask with no owner writes nothing at all, including for ShowMask, and is freed by hand.
  auto* owned = plat::NewObject<zol::TZolMask>(static_cast<plat::TComponent*>(nullptr));
  owned->SetEnabled(true);
  owned->InitMask(false);
  owned->ShowMask("x");
  EXPECT_EQ(Take("no owner"), "");
  owned->Free();
}

TEST_F(MaskTest, AssigningAMaskCopiesEverySettingAndSendsTheChangesOfARenderedOwner) {
  auto* source = New<TDragControl>("Source", WebForm);
  auto* target = Rendered("Target");
  auto* dest = Rendered("Dest");
  dest->GetScreenMask()->SetEnabled(true);
  Take("dest set up");
  zol::TZolMask* s = source->GetScreenMask();
  s->SetEnabled(true);
  s->SetWaitData(true);
  s->SetMessage("Busy");
  s->SetTarget(target);
  s->SetColor(plat::clRed);
  s->SetOpacity(0.25f);
  s->SetShowMessage(false);
  Take("source");
  // All seven settings are copied. Because dest is rendered and its mask is already enabled, only
  // wait data, message and target send changes. Colour, opacity and the message switch are only
  // kept, and Enabled does not change, so no new set-up is written.
  dest->SetScreenMask(s);
  zol::TZolMask* d = dest->GetScreenMask();
  EXPECT_TRUE(d->GetEnabled());
  EXPECT_TRUE(d->GetWaitData());
  EXPECT_EQ(d->GetMessage(), "Busy");
  EXPECT_EQ(d->GetTarget(), target);
  EXPECT_EQ(d->GetColor(), plat::clRed);
  EXPECT_EQ(d->GetOpacity(), 0.25f);
  EXPECT_FALSE(d->GetShowMessage());
  EXPECT_EQ(Take("assigned"),
            Named("~.zolMask.maskWaitData=true;~.zolMask.maskMsg=\"Busy\";~.zolMask.targetObj=$;",
                  dest->GetJSControl(), target->GetJSControl()));
}

// ---- dragging

TEST_F(MaskTest, DraggingSwitchedBeforeTheFirstRenderGoesWithTheRender) {
  auto* c = New<TDragControl>("Btn", WebForm);
  zol::TZolDraggable* d = c->GetDraggable();
  // A disabled draggable gives no attribute text, and an enabled one gives "{}". That text is
  // added to the first render, after which Sent is true.
  EXPECT_EQ(d->AttribsToStr(), "");
  d->SetEnabled(true);
  EXPECT_EQ(d->AttribsToStr(), "{}");
  c->DoBeforeLoadCompleted();
  c->DoLoadCompleted(true);
  const String render = Take("render");
  EXPECT_NE(render.find("draggable:{}"), String::npos) << render;
  EXPECT_TRUE(d->Sent());
  // After the render, each change of state sends one _sdrg_ call. The repeated true writes
  // nothing.
  d->SetEnabled(false);
  d->SetEnabled(true);
  d->SetEnabled(true);
  EXPECT_EQ(Take("switched"), Named("_sdrg_(~,false);_sdrg_(~,true);", c->GetJSControl()));
}

TEST_F(MaskTest, DraggingSwitchedOnAfterTheFirstRenderIsSetUpOnceWithItsEndDragListener) {
  auto* c = Rendered("Btn");
  zol::TZolDraggable* d = c->GetDraggable();
  // Disabling a draggable that is already off writes nothing.
  d->SetEnabled(false);
  EXPECT_EQ(Take("no change"), "");
  d->SetEnabled(true);
  // The first time it is turned on after the render, the draggable is set up in the browser, and
  // the end-drag listener is switched on once.
  EXPECT_EQ(Take("first on"), Named("~.draggable={};~.initDraggable();", c->GetJSControl()));
  EXPECT_EQ(c->EndDragSwitches, std::vector<bool>{true});
  d->SetEnabled(false);
  d->SetEnabled(true);
  // Later switches only send _sdrg_ calls and leave the listener alone, so EndDragSwitches still
  // holds a single entry.
  EXPECT_EQ(Take("off and on"), Named("_sdrg_(~,false);_sdrg_(~,true);", c->GetJSControl()));
  EXPECT_EQ(c->EndDragSwitches, std::vector<bool>{true});
}

} // namespace controltest
