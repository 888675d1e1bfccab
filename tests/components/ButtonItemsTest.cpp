// Button items: the browser objects a row of tool buttons becomes, their clicks, setters, masks
// and action links; and the image-list helpers they use.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"

#include <functional>

namespace controltest {

namespace {

using zol::TZolButtonItems;
using zol::TZolCustomButtonItem;

// Gives an object's script name with every \x04 character removed; every expected string in these
// tests is built from this form of the name, through Named.
String NameOf(zol::TExtObject* Obj) {
  String name = Obj->JSName();
  std::erase(name, '\x04');
  return name;
}

// Text with every "~" replaced by Name.
String Named(const String& Text, const String& Name) {
  // For example Named("~.setText(\"A\");", "O1") gives "O1.setText(\"A\");", since all occurrences
  // are replaced, not just the first.
  return plat::StringReplace(Text, "~", Name, {plat::TReplaceFlag::rfReplaceAll});
}

// A component that is no image list.
class TPlainZolComponent : public zol::TZolComponent {
  PLAT_CLASS(TPlainZolComponent, zol::TZolComponent)
};
PLAT_IMPLEMENT_CLASS(TPlainZolComponent, zol::TZolComponent)

// An owner with the JavaScript operations but without the helper's contract.
class TJSOnlyOwner : public plat::TComponent, public zol::TZolJSInterfaceForwarder {
  PLAT_CLASS(TJSOnlyOwner, plat::TComponent)
public:
  // Returning no helper gives this owner the forwarder base without the helper, so InsertButtons
  // raises the IZolCommon message for it rather than the IZolJSInterface one.
  zol::TZolJSHelper* GetJSHelper() const override { return nullptr; }
};
PLAT_IMPLEMENT_CLASS(TJSOnlyOwner, plat::TComponent)

// Writes down the items that were clicked.
class TClickLog : public plat::TObject {
  PLAT_CLASS(TClickLog, plat::TObject)
public:
  void Create() {}
  void Clicked(TZolCustomButtonItem* Item) { Items.push_back(Item); }
  // Binds Clicked on this log, so the log must outlive every collection given the handler;
  // TearDown frees Items before Clicks for that reason.
  zol::TZolButtonClickEvent Handler() { return zol::TZolButtonClickEvent(this, &TClickLog::Clicked); }
  // Items in the order the handler received them; a click that does not fire leaves it unchanged.
  std::vector<TZolCustomButtonItem*> Items;
};
PLAT_IMPLEMENT_CLASS(TClickLog, plat::TObject)

} // namespace

class ButtonItemsTest : public ControlTest {
protected:
  // Items gets Bar as its owner, so InsertButtons finds Bar's script operations and the
  // registrations name "Bar"; Bar's Images is the list whose icon classes and image files the
  // cases see.
  void SetUp() override {
    ControlTest::SetUp();
    Bar = New<TTestImagesContainer>("Bar", WebForm);
    Images = New<TTestImageList>("Images");
    Bar->Images = Images;
    Items = NewItems(Bar);
    Clicks = plat::NewObject<TClickLog>();
  }
  void TearDown() override {
    plat::FreeAndNil(Items);
    plat::FreeAndNil(Clicks);
    ControlTest::TearDown();
  }
  // The owner given here is only checked when InsertButtons runs, so a collection with an unusable
  // owner can still be built and filled.
  static TZolButtonItems* NewItems(plat::TPersistent* Owner) {
    return plat::NewObject<TZolButtonItems>(Owner);
  }
  // The bar after its first render, with the response emptied.
  void Render() {
    // Tests that call this before inserting see the setters write straight to the browser objects
    // and the buttons added to the target with ".add(".
    Bar->MarkRendered();
    Take("render");
  }
  // The browser object the buttons join; expected output names it as the receiver of ".add(".
  zol::TExtObject* Target() const { return Bar->GetContainer(); }
  // Sends a click of the browser object named Th to the collection's handler.
  void Click(TZolButtonItems* AItems, const String& Th) {
    // An empty Th sends no "th" entry at all, one of the cases a click must ignore.
    auto* params = plat::NewObject<zol::TZolStrings>();
    if (!Th.empty())
      params->Add("th=" + Th);
    // The handler runs with no sender and the event name "click"; the parameters are freed only
    // after it returns.
    AItems->H_OnButtonClick(nullptr, "click", params);
    plat::FreeAndNil(params);
  }

  TTestImagesContainer* Bar = nullptr;
  TTestImageList* Images = nullptr;
  TZolButtonItems* Items = nullptr; // owned
  TClickLog* Clicks = nullptr;      // owned
};

// ---- what one item becomes

TEST_F(ButtonItemsTest, EachItemGetsItsPairsInOrderAndOnlyThoseWhoseConditionHolds) {
  struct Case {
    const char* Label;
    std::function<void(TZolButtonItems*, TZolCustomButtonItem*, TTestImageList*)> Setup;
    bool WithImages;
    const char* Class;
    const char* Config; // behind the id
  };
  // Each case makes a single item of a fresh collection, so the id is always 0 and the
  // registration name "ButtonItem0".
  const Case cases[] = {
      {"caption only", [](auto*, auto* i, auto*) { i->SetCaption("A"); }, true, "Ext.Button",
       ",buttonId:0,text:\"A\""},
      {"every pair",
       [](auto* items, auto* i, auto*) {
         // The pairs come out in a fixed order, not in setter order: width is set before the
         // weight, yet weight:5 precedes width:40 in the expected config.
         i->SetHint("H");
         i->SetCaption("C");
         i->SetUI("round");
         i->SetPressed(true);
         i->SetVisible(false);
         i->SetWidth(40);
         items->SetItemWeight(5);
       },
       true, "Ext.Button",
       ",buttonId:0,tooltip:\"H\",text:\"C\",ui:\"round\",pressed:true,hidden:true,weight:5,width:40"},
      {"nothing to show", [](auto*, auto*, auto*) {}, true, "Ext.Button", ",buttonId:0,text:\"&nbsp\""},
      {"an image file", [](auto*, auto* i, auto*) { i->SetImageIndex(1); }, true, "Ext.Button",
       ",buttonId:0,icon:\"img/1.png\""},
      {"an image without a list", [](auto*, auto* i, auto*) { i->SetImageIndex(1); }, false, "Ext.Button",
       ",buttonId:0"},
      {"an image-list icon class behind the extra class",
       [](auto* items, auto* i, auto* list) {
         // The collection's extra class goes first, then the list's class for index 2, joined by a
         // space: "ex x-cls".
         list->IconClasses.push_back({2, "x-cls"});
         items->SetIconClsEx("ex");
         i->SetImageIndex(2);
       },
       true, "Ext.Button", ",buttonId:0,iconCls:\"ex x-cls\""},
      {"the item's own icon class", [](auto*, auto* i, auto*) { i->SetIconCls("x-fa fa-home"); }, true,
       "Ext.Button", ",buttonId:0,iconCls:\"x-fa fa-home\""},
      {"the list's icon class before the item's own",
       [](auto*, auto* i, auto* list) {
         // When the list has a class for the item's image, it replaces the item's own "own" class
         // rather than joining it.
         list->IconClasses.push_back({0, "x-cls"});
         i->SetImageIndex(0);
         i->SetIconCls("own");
       },
       true, "Ext.Button", ",buttonId:0,iconCls:\"x-cls\""},
      {"a hidden separator",
       [](auto*, auto* i, auto*) {
         // A separator becomes an Ext.Spacer, and still gets the "&nbsp" text.
         i->SetSeparator(true);
         i->SetVisible(false);
       },
       true, "Ext.Spacer", ",buttonId:0,text:\"&nbsp\",hidden:true"},
      {"a native object",
       [](auto* items, auto* i, auto*) {
         // With native objects set, the class is "Object" even though the item is also a
         // separator.
         items->SetNativeObjects(true);
         i->SetSeparator(true);
         i->SetCaption("N");
       },
       true, "Object", ",buttonId:0,text:\"N\""},
  };
  // Rendering first makes each insert end with the target's ".add(" call checked below.
  Render();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // The list is shared by all cases, so classes pushed by an earlier case must not reach a later
    // one.
    Images->IconClasses.clear();
    auto* items = NewItems(Bar);
    TZolCustomButtonItem* item = items->Add();
    c.Setup(items, item, Images);
    // No click handler is set, so the "click" event name adds no listener to the expected output.
    items->InsertButtons(Target(), c.WithImages ? Images : nullptr, "click", false);
    const String n = NameOf(item->JSItem());
    // The expected order is: construction with the id, the nm name, the _cdo_ registration under
    // Bar, then adding to the target.
    EXPECT_EQ(Take(c.Label), Named(String("~=new ") + c.Class + "({id:\"~_id\"" + c.Config +
                                       "});~.nm=\"~\";_cdo_(\"Bar\",~,\"ButtonItem0\",MainForm);" +
                                       NameOf(Target()) + ".add(~);",
                                   n));
    // The browser object keeps a pointer back to the item it was made for.
    EXPECT_EQ(item->JSItem()->AttachedButton(), item);
    plat::FreeAndNil(items);
  }
}

TEST_F(ButtonItemsTest, WhileLoadingTheItemsJoinTheTargetsItemsInOrderUnderTheirIds) {
  TZolCustomButtonItem* a = Items->Add();
  TZolCustomButtonItem* b = Items->Add();
  a->SetCaption("A");
  b->SetCaption("B");
  b->SetButtonId(7);
  // With loading true the buttons go into the target's items list, in collection order, instead of
  // being added one by one.
  Items->InsertButtons(Target(), Images, String(), true);
  const String out = Take("loading");
  const String an = NameOf(a->JSItem()), bn = NameOf(b->JSItem());
  EXPECT_NE(out.find("items:[" + an + "," + bn + "]"), String::npos) << out;
  EXPECT_NE(out.find(Named("~=new Ext.Button({id:\"~_id\",buttonId:0,text:\"A\"});", an)), String::npos)
      << out;
  EXPECT_NE(out.find(Named("~=new Ext.Button({id:\"~_id\",buttonId:7,text:\"B\"});", bn)), String::npos)
      << out;
  // The registration name follows the button id, 7 here, not the item's index 1.
  EXPECT_NE(out.find(Named("_cdo_(\"Bar\",~,\"ButtonItem7\",MainForm);", bn)), String::npos) << out;
  EXPECT_EQ(out.find(".add("), String::npos) << out;
}

TEST_F(ButtonItemsTest, AButtonIdStartsAsTheItemsIndexAndNamesTheItem) {
  // Ids start as indexes: the second item of a collection gets 1.
  Items->Add();
  TZolCustomButtonItem* second = Items->Add();
  EXPECT_EQ(second->ButtonId(), 1);
  EXPECT_EQ(second->GetDisplayName(), "TZolCustomButtonItem-1");
  second->SetButtonId(9);
  // The display name follows the id, while the item keeps its place in the collection at index 1.
  EXPECT_EQ(second->GetDisplayName(), "TZolCustomButtonItem-9");
  EXPECT_EQ(Items->GetItem(1), second);
}

TEST_F(ButtonItemsTest, TheUINamesAreTheTenOfTheList) {
  auto* list = plat::NewObject<plat::TStringList>();
  Items->Add()->GetUIList(list);
  // The ten UI names, in exactly this order.
  EXPECT_EQ(list->CommaText(), "normal,back,round,action,forward,decline,confirm,small,plain,raised");
  plat::FreeAndNil(list);
}

// ---- the click

TEST_F(ButtonItemsTest, AClickListenerIsAddedOnlyWithAnEventNameAndAHandler) {
  Render();
  struct Case {
    const char* Label;
    const char* Event;
    bool Handler;
    bool Listener;
  };
  // A listener needs both a non-empty event name and a handler; either one missing gives none.
  const Case cases[] = {{"event and handler", "tap", true, true},
                        {"no event name", "", true, false},
                        {"no handler", "tap", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    auto* items = NewItems(Bar);
    items->Add()->SetCaption("A");
    if (c.Handler)
      items->SetButtonClick(Clicks->Handler());
    items->InsertButtons(Target(), nullptr, c.Event, false);
    const String out = Take(c.Label);
    const String n = NameOf(items->GetItem(0)->JSItem());
    EXPECT_EQ(out.find(n + ".on(\"tap\"") != String::npos, c.Listener) << out;
    if (c.Listener) {
      // The owner's web form adds its own parameters behind the item's.
      EXPECT_NE(out.find("(\"th=\"+P0.nm+\"\"+_gv_("), String::npos) << out;
      // The listener call ends with the item's name and the event name.
      EXPECT_NE(out.find("," + n + ",\"tap\")"), String::npos) << out;
    }
    plat::FreeAndNil(items);
  }
}

TEST_F(ButtonItemsTest, AClickFiresOnlyForAButtonOfItsOwnCollection) {
  Render();
  TZolCustomButtonItem* mine = Items->Add();
  Items->SetButtonClick(Clicks->Handler());
  Items->InsertButtons(Target(), nullptr, "click", false);
  // A second collection on the same Bar with no handler and no event name, so its item has a
  // browser object but no listener.
  auto* others = NewItems(Bar);
  others->Add();
  others->InsertButtons(Target(), nullptr, String(), false);
  Take("insert");

  // The first click, naming this collection's own item, is logged once.
  Click(Items, NameOf(mine->JSItem()));
  ASSERT_EQ(Clicks->Items.size(), 1u);
  EXPECT_EQ(Clicks->Items[0], mine);

  // The other collection's item, the target itself, an unknown name and no name at all each leave
  // the log at one entry.
  for (const String& th :
       {NameOf(others->GetItem(0)->JSItem()), NameOf(Target()), String("O999"), String()}) {
    SCOPED_TRACE(th);
    Click(Items, th);
  }
  EXPECT_EQ(Clicks->Items.size(), 1u);
  plat::FreeAndNil(others);
}

TEST_F(ButtonItemsTest, AClickReachesTheHandlerThroughTheOwnersHelper) {
  Render();
  TZolCustomButtonItem* item = Items->Add();
  Items->SetButtonClick(Clicks->Handler());
  Items->InsertButtons(Target(), nullptr, "click", false);
  Take("insert");
  auto* params = plat::NewObject<zol::TZolStrings>();
  params->Add("th=" + NameOf(item->JSItem()));
  // The click goes through Bar's helper with the item's browser object as sender, not through the
  // collection's handler directly.
  Bar->GetJSHelper()->HandleEvent("click", item->JSItem(), params);
  plat::FreeAndNil(params);
  ASSERT_EQ(Clicks->Items.size(), 1u);
  EXPECT_EQ(Clicks->Items[0], item);
}

TEST_F(ButtonItemsTest, AClickNamingTheButtonOfADeletedItemIsIgnored) {
  Render();
  TZolCustomButtonItem* item = Items->Add();
  Items->SetButtonClick(Clicks->Handler());
  Items->InsertButtons(Target(), nullptr, "click", false);
  Take("insert");
  const String name = NameOf(item->JSItem());
  // After deleting, the name still arrives but maps to no item of the collection, so nothing is
  // logged.
  Items->Delete(0);
  Click(Items, name);
  EXPECT_TRUE(Clicks->Items.empty());
}

// ---- failures

TEST_F(ButtonItemsTest, AnOwnerChainWithoutTheOperationsRaisesBeforeAnythingIsWritten) {
  Render();
  auto* plain = New<plat::TComponent>("Plain");
  auto* jsOnly = New<TJSOnlyOwner>("JSOnly");
  struct Case {
    plat::TPersistent* Owner;
    const char* Message;
  };
  // A plain component lacks the first operations; the forwarder-only owner passes that check and
  // fails the second; no owner at all gives the first message.
  const Case cases[] = {{plain, "TZolButtonItems: Owner does not support <IZolJSInterface>"},
                        {jsOnly, "TZolButtonItems: Owner does not support <IZolCommon>"},
                        {nullptr, "TZolButtonItems: Owner does not support <IZolJSInterface>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    auto* items = NewItems(c.Owner);
    items->Add();
    try {
      items->InsertButtons(Target(), nullptr, "click", false);
      ADD_FAILURE() << "no exception";
    } catch (const plat::Exception& e) {
      EXPECT_EQ(String(e.what()), c.Message);
    }
    // The raise comes before any browser object is made or any script is written.
    EXPECT_EQ(items->GetItem(0)->JSItem(), nullptr);
    EXPECT_EQ(Take(c.Message), "");
    plat::FreeAndNil(items);
  }
}

TEST_F(ButtonItemsTest, TheOwnerChainIsWalkedToTheFirstOwnerWithTheOperations) {
  Render();
  // The holder has no script operations of its own, yet the registration below names "Bar", which
  // shows the walk went on past it.
  auto* holder = New<plat::TComponent>("Holder", nullptr, Bar);
  auto* items = NewItems(holder);
  items->Add()->SetCaption("A");
  items->InsertButtons(Target(), nullptr, String(), false);
  EXPECT_NE(Take("insert").find("_cdo_(\"Bar\","), String::npos);
  plat::FreeAndNil(items);
}

// ---- setters

TEST_F(ButtonItemsTest, SettersWriteToTheItemsObjectOnlyAfterTheOwnersFirstRender) {
  TZolCustomButtonItem* item = Items->Add();
  // Inserted while loading and before Bar's first render, so the setters that follow only store
  // their values.
  Items->InsertButtons(Target(), Images, String(), true);
  item->SetCaption("Early");
  item->SetImageIndex(1);
  item->SetVisible(false);
  item->SetHint("H");
  item->SetWidth(3);
  const String loading = Take("loading");
  EXPECT_EQ(loading.find("setText"), String::npos) << loading;
  EXPECT_EQ(loading.find("setHidden"), String::npos) << loading;

  Bar->MarkRendered();
  Take("render");
  const String n = NameOf(item->JSItem());
  item->SetCaption("A");
  item->SetImageIndex(2);
  // Setting the same index again writes nothing, and the pressed and UI setters write nothing
  // after render either; only caption, icon and hidden appear, in call order.
  item->SetImageIndex(2);
  item->SetVisible(true);
  item->SetPressed(true);
  item->SetUI("back");
  EXPECT_EQ(Take("rendered"), Named("~.setText(\"A\");~.setIcon(\"img/2.png\");~.setHidden(false);", n));
}

TEST_F(ButtonItemsTest, AnOwnerWithoutImagesSendsNoIconButTheOtherSetters) {
  auto* plainBar = New<TTestContainer>("Plain", WebForm);
  plainBar->MarkRendered();
  Take("render");
  auto* items = NewItems(plainBar);
  TZolCustomButtonItem* item = items->Add();
  // The icon is left out because the owner has no images, although a list is passed to
  // InsertButtons here.
  items->InsertButtons(plainBar->GetContainer(), Images, String(), false);
  Take("insert");
  item->SetImageIndex(1);
  item->SetCaption("A");
  EXPECT_EQ(Take("set"), Named("~.setText(\"A\");", NameOf(item->JSItem())));
  plat::FreeAndNil(items);
}

TEST_F(ButtonItemsTest, BeforeInsertingTheSettersOnlyStore) {
  Render();
  TZolCustomButtonItem* item = Items->Add();
  item->SetCaption("A");
  item->SetImageIndex(1);
  item->SetVisible(false);
  // Before InsertButtons there is no browser object, so nothing is written, but the getters
  // already return the new values.
  EXPECT_EQ(Take("set"), "");
  EXPECT_EQ(item->GetCaption(), "A");
  EXPECT_EQ(item->GetImageIndex(), 1);
  EXPECT_FALSE(item->GetVisible());
}

TEST_F(ButtonItemsTest, AssigningAnItemCopiesItsSettings) {
  TZolCustomButtonItem* source = Items->Add();
  source->SetCaption("C");
  source->SetImageIndex(4);
  source->SetButtonId(8);
  source->SetIconCls("ic");
  source->SetUI("plain");
  source->SetSeparator(true);
  source->SetPressed(true);
  source->SetVisible(false);
  source->GetScreenMask()->SetMessage("wait");
  TZolCustomButtonItem* dest = Items->Add();
  // Assigning source onto index 1 copies every setting listed below, including a mask with the
  // same message.
  Items->SetItem(1, source);
  EXPECT_EQ(dest->GetCaption(), "C");
  EXPECT_EQ(dest->GetImageIndex(), 4);
  EXPECT_EQ(dest->ButtonId(), 8);
  EXPECT_EQ(dest->IconCls(), "ic");
  EXPECT_EQ(dest->UI(), "plain");
  EXPECT_TRUE(dest->Separator());
  EXPECT_TRUE(dest->Pressed());
  EXPECT_FALSE(dest->GetVisible());
  ASSERT_TRUE(dest->HasScreenMask());
  EXPECT_EQ(dest->GetScreenMask()->GetMessage(), "wait");
}

// ---- masks

TEST_F(ButtonItemsTest, AnEnabledItemMaskIsSetUpOnTheItemsObject) {
  Render();
  TZolCustomButtonItem* masked = Items->Add();
  TZolCustomButtonItem* disabled = Items->Add();
  TZolCustomButtonItem* none = Items->Add();
  masked->GetScreenMask()->SetEnabled(true);
  // Asking for the mask creates it without enabling it, so this item has a mask but gets no
  // zolMask.
  disabled->GetScreenMask();
  Items->InsertButtons(Target(), nullptr, String(), false);
  const String out = Take("insert");
  EXPECT_EQ(masked->GetScreenMask()->GetMaskHandler(), masked->JSItem());
  EXPECT_NE(out.find(NameOf(masked->JSItem()) + ".zolMask="), String::npos) << out;
  EXPECT_EQ(out.find(NameOf(disabled->JSItem()) + ".zolMask"), String::npos) << out;
  EXPECT_EQ(out.find(NameOf(none->JSItem()) + ".zolMask"), String::npos) << out;
  // An item whose mask was never asked for has none.
  EXPECT_FALSE(none->HasScreenMask());
  // The mask belongs to Bar rather than to the collection, and its handler is the item's browser
  // object.
  EXPECT_EQ(masked->GetScreenMask()->Owner(), Bar);
}

// ---- actions

TEST_F(ButtonItemsTest, AnActionIsTakenOverOnceWithTheDefaultsCheckWhileItLoads) {
  struct Case {
    const char* Label;
    bool Loading;
    const char* Caption;
    int Index;
    bool Visible;
  };
  // The item has caption "Own", image 2 and is visible; the action says "Act", 5, hidden.
  const Case cases[] = {{"not loading", false, "Act", 5, false}, {"loading", true, "Own", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    auto* action = New<plat::TAction>("Act");
    action->SetCaption("Act");
    action->SetImageIndex(5);
    action->SetVisible(false);
    if (c.Loading)
      action->Loading();
    TZolCustomButtonItem* item = Items->Add();
    item->SetCaption("Own");
    item->SetImageIndex(2);
    item->SetAction(action);
    EXPECT_EQ(item->GetAction(), action);
    EXPECT_EQ(item->GetCaption(), c.Caption);
    EXPECT_EQ(item->GetImageIndex(), c.Index);
    EXPECT_EQ(item->GetVisible(), c.Visible);
    item->SetAction(nullptr);
    // Clearing the action also removes the link.
    EXPECT_EQ(item->ActionLink(), nullptr);
    plat::FreeAndNil(action);
  }
}

TEST_F(ButtonItemsTest, TheLinkPassesChangesOnWhileTheItemShowsTheActionsValue) {
  auto* action = New<plat::TAction>("Act");
  action->SetCaption("&Save");
  action->SetImageIndex(1);
  TZolCustomButtonItem* item = Items->Add();
  item->SetAction(action);
  // Equal to the action's caption once the "&" is stripped, so the item still counts as showing
  // the action's value and the next changes reach it.
  item->SetCaption("Save"); // the same caption without its accelerator mark
  action->SetCaption("Keep");
  action->SetImageIndex(3);
  action->SetVisible(false);
  EXPECT_EQ(item->GetCaption(), "Keep");
  EXPECT_EQ(item->GetImageIndex(), 3);
  EXPECT_FALSE(item->GetVisible());

  // Now the item's caption and image differ from the action's, so the action's later changes stop
  // at the link for these two.
  item->SetCaption("Mine");
  item->SetImageIndex(0);
  action->SetCaption("Other");
  action->SetImageIndex(4);
  action->SetEnabled(false);
  action->SetHint("hint");
  EXPECT_EQ(item->GetCaption(), "Mine");
  EXPECT_EQ(item->GetImageIndex(), 0);

  zol::TZolCustomButtonActionLink* link = item->ActionLink();
  // None of enabled, hint, help context or execute passes through this link.
  EXPECT_FALSE(link->IsEnabledLinked());
  EXPECT_FALSE(link->IsHintLinked());
  EXPECT_FALSE(link->IsHelpContextLinked());
  EXPECT_FALSE(link->IsOnExecuteLinked());
  plat::FreeAndNil(action);
  // Freeing the action clears it from the item.
  EXPECT_EQ(item->GetAction(), nullptr);
}

TEST_F(ButtonItemsTest, AfterRenderAnActionsChangeReachesTheBrowserAndInsertingMarksTheActions) {
  auto* action = New<plat::TAction>("Act");
  action->SetCaption("A");
  TZolCustomButtonItem* item = Items->Add();
  Items->Add();
  Items->InsertButtons(Target(), nullptr, String(), true);
  // The first insert happens with no item holding an action, so nothing is marked; the second
  // insert marks the collection.
  EXPECT_FALSE(Items->HasAction());
  item->SetAction(action);
  Items->InsertButtons(Target(), nullptr, String(), true);
  EXPECT_TRUE(Items->HasAction());
  Bar->MarkRendered();
  Take("render");
  action->SetCaption("B");
  // After render a caption change on the action writes straight to the item's browser object.
  EXPECT_EQ(Take("change"), Named("~.setText(\"B\");", NameOf(item->JSItem())));
  // The action is detached before it is freed.
  item->SetAction(nullptr);
  plat::FreeAndNil(action);
}

TEST_F(ButtonItemsTest, ALinkWhoseClientIsNotActionableRaises) {
  auto* notActionable = plat::NewObject<plat::TStringList>();
  try {
    // A link needs an actionable client; a string list makes the constructor raise.
    plat::NewObject<zol::TZolCustomButtonActionLink>(notActionable);
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(String(e.what()), "IZolActionable needed.");
  }
  plat::FreeAndNil(notActionable);
}

// ---- image-list helpers

TEST_F(ButtonItemsTest, ImageListHelpersAskTheListOnlyForAnIndexOfZeroOrMore) {
  auto* notAList = New<TPlainZolComponent>("NotAList");
  Images->IconClasses.push_back({1, "cls"});
  struct Case {
    zol::TZolComponent* List;
    int Index;
    const char* Url;
    const char* Cls;
  };
  // No list, a component that is no image list, and a negative index all give empty results; only
  // indexes 0 and 1 reach the list.
  const Case cases[] = {{nullptr, 1, "", ""},
                        {notAList, 1, "", ""},
                        {Images, -1, "", ""},
                        {Images, 0, "img/0.png", ""},
                        {Images, 1, "img/1.png", "cls"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(zol::zolImgListToURL(c.List, c.Index), c.Url);
    EXPECT_EQ(zol::zolImgListToIconCls(c.List, c.Index), c.Cls);
  }
  // The list was asked only for indexes 0 and 1, a URL then a class each time, in case order; the
  // -1 case asked nothing.
  EXPECT_EQ(Images->Asked, (std::vector<String>{"url 0", "cls 0", "url 1", "cls 1"}));
  auto* action = New<plat::TAction>("Act");
  EXPECT_EQ(zol::zolGetImages(Images, action), Images);
  EXPECT_EQ(zol::zolGetImages(nullptr, action), nullptr);
  // With the list given the action's images are not used; with no list they are.
  EXPECT_FALSE(zol::zolHasActionImages(Images, action));
  EXPECT_TRUE(zol::zolHasActionImages(nullptr, action));
}

} // namespace controltest
