/*
 * Checks the GUI settings types from three sides: the compact literals their ToJson methods
 * render, how Assign copies values into objects the owner already holds while refusing other
 * classes, and how they stream to and from component resource text. Small helpers create objects
 * under TAutoFree and set a key's fields in one call. TSettingsHolder publishes the settings
 * objects as a component would, so the platform's writer and reader apply each object's defaults
 * and stored rules. ReadResourceText converts text to binary before reading it back. Server
 * message defaults, pictures, bitmaps, interface lookup, enumeration names and dialog button sets
 * are covered alongside.
 */
#include "components/zolGUITypes.h"

#include "components/gui_texts.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

using namespace zol;

TEST(ServerMessages, StartWithTheFrameworksTexts) {
  plat::TAutoFree<TZolServerMessages> m(plat::NewObject<TZolServerMessages>());
  EXPECT_EQ(m->InvalidSessionMessage(), "Invalid session or session Timeout.");
  EXPECT_EQ(m->TerminateMessage(), "Web session terminated.");
  EXPECT_EQ(m->LoadingMessage(), "Loading...");
  EXPECT_EQ(m->UnavailableErrMsg(), "Communication Error");
  // The default exception page has seven lines, and index 2 is its heading paragraph.
  EXPECT_EQ(m->ExceptionTemplate()->Count(), 7);
  EXPECT_EQ(m->ExceptionTemplate()->Strings(2),
            "<p style=\"text-align:center;color:#A05050\">An Exception has occured in application:</p>");
  EXPECT_EQ(m->InvalidSessionTemplate()->Count(), 6);
  // The terminate page starts with the same text as the invalid-session page, which holds
  // placeholders for the message and the restart address.
  EXPECT_EQ(m->TerminateTemplate()->Text(), m->InvalidSessionTemplate()->Text());
  EXPECT_NE(m->InvalidSessionTemplate()->Text().find("[###message###]"), std::string::npos);
  EXPECT_NE(m->InvalidSessionTemplate()->Text().find("<a href=\"[###url###]\">Restart application</a>"),
            std::string::npos);
  EXPECT_TRUE(m->IsDefault());
}

TEST(ServerMessages, AreStoredOnlyWhenTheyDifferFromTheDefaults) {
  plat::TAutoFree<TZolServerMessages> m(plat::NewObject<TZolServerMessages>());
  // Blank lines added at either end still compare equal to the default page, so the template is
  // not stored.
  m->ExceptionTemplate()->Add("");
  m->ExceptionTemplate()->Insert(0, "  ");
  EXPECT_FALSE(m->IsExceptionTemplateStored()) << "blank lines around the page do not count";
  EXPECT_TRUE(m->IsDefault());
  m->TerminateTemplate()->Put(3, "<p>changed</p>");
  EXPECT_TRUE(m->IsTerminateTemplateStored());
  EXPECT_FALSE(m->IsDefault());
  // The terminate page is set from kZolMessageTemplate before the loading message changes; the
  // trailing space alone makes that message stored.
  m->TerminateTemplate()->SetText(kZolMessageTemplate);
  m->SetLoadingMessage("Loading... ");
  EXPECT_TRUE(m->IsLoadingMessageStored()) << "messages compare exactly";
  EXPECT_FALSE(m->IsDefault());
}

TEST(ServerMessages, AssignCopiesTextsAndTemplates) {
  plat::TAutoFree<TZolServerMessages> a(plat::NewObject<TZolServerMessages>());
  plat::TAutoFree<TZolServerMessages> b(plat::NewObject<TZolServerMessages>());
  a->SetTerminateMessage("Bye.");
  a->ExceptionTemplate()->SetText("<p>[###message###]</p>");
  b->Assign(a.get());
  EXPECT_EQ(b->TerminateMessage(), "Bye.");
  EXPECT_EQ(b->ExceptionTemplate()->Text(), a->ExceptionTemplate()->Text());
  // Assign copies the contents of the lists, not the list objects.
  EXPECT_NE(b->ExceptionTemplate(), a->ExceptionTemplate()) << "each keeps its own lists";
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  // A plain string list cannot take server messages and raises the platform's conversion error.
  EXPECT_THROW(list->Assign(a.get()), plat::EConvertError);
}

// ---- Keys ----

namespace {

// Wraps NewObject in TAutoFree, so every object a test makes is freed when it leaves scope.
template <class T> plat::TAutoFree<T> New() {
  return plat::TAutoFree<T>(plat::NewObject<T>());
}

// Monitored keys take an owner component; these are made without one.
plat::TAutoFree<TZolMonitoredKeys> NewMonitoredKeys() {
  return plat::TAutoFree<TZolMonitoredKeys>(plat::NewObject<TZolMonitoredKeys>(nullptr));
}

// The collection's Add returns the base item, and ObjectAs gives it the monitored item type.
TZolMonitoredKeyItem* AddItem(TZolMonitoredKeys* Keys) {
  return plat::ObjectAs<TZolMonitoredKeyItem>(Keys->Keys()->Add());
}

void SetKey(TZolKey* Key, uint16_t Code, TZolShiftState Shift, bool HandleBrowser) {
  Key->SetKey(Code);
  Key->SetShiftState(Shift);
  Key->SetHandleBrowser(HandleBrowser);
}

} // namespace

TEST(NavigateKeys, LiteralsAsConstructedAndAsSet) {
  auto keys = New<TZolNavigateKeys>();
  // Defaults are enabled, HandleTabs (t) and Cycle (c) on, and the four keys with no code and
  // shift 0.
  EXPECT_EQ(keys->ToJson(), "{e:true,t:true,c:true,gn:{s:0},gp:{s:0},gs:{s:0},gc:{s:0}}");
  auto formKeys = New<TZolFormNavigateKeys>();
  // Form keys start disabled, and a disabled set renders as {} whatever else it holds, as the
  // navigate keys show further on.
  EXPECT_EQ(formKeys->ToJson(), "{}");
  EXPECT_FALSE(formKeys->Enabled());
  EXPECT_TRUE(formKeys->HandleTabs());

  // Shift state is written as a bit sum: Shift is 1, Alt 2 and Ctrl 4. So Shift+Ctrl gives s:5 and
  // all three give s:7.
  SetKey(keys->Next(), 13, {zssShift, zssCtrl}, true);
  EXPECT_EQ(keys->ToJson(), "{e:true,t:true,c:true,gn:{k:13,h:true,s:5},gp:{s:0},gs:{s:0},gc:{s:0}}");

  keys->SetSelectText(true);
  keys->SetHandleTabs(false);
  keys->SetCycle(false);
  SetKey(keys->Prior(), 9, {zssShift}, false);
  SetKey(keys->KeySubmit(), 0, {zssShift, zssAlt, zssCtrl}, true);
  SetKey(keys->KeyCancel(), 27, {zssAlt}, false);
  // Turning off tabs and cycling drops t and c, and SelectText adds st. A key code of 0 leaves k
  // out, as gs shows, and HandleBrowser appears only when true.
  EXPECT_EQ(keys->ToJson(),
            "{e:true,st:true,gn:{k:13,h:true,s:5},gp:{k:9,s:1},gs:{h:true,s:7},gc:{k:27,s:2}}");
  keys->SetEnabled(false);
  EXPECT_EQ(keys->ToJson(), "{}");

  formKeys->SetEnabled(true);
  formKeys->SetSelectText(true);
  EXPECT_EQ(formKeys->ToJson(), "{e:true,st:true,t:true,c:true,gn:{s:0},gp:{s:0},gs:{s:0},gc:{s:0}}");
}

// The setters copy into the key each object holds, so a key handed in stays the caller's.
TEST(NavigateKeys, AssignmentCopiesIntoTheHeldKeys) {
  auto source = New<TZolNavigateKeys>();
  source->SetEnabled(false);
  source->SetCycle(false);
  source->SetHandleTabs(false);
  source->SetSelectText(true);
  SetKey(source->Prior(), 38, {zssCtrl}, true);
  SetKey(source->Next(), 40, {}, false);
  SetKey(source->KeySubmit(), 13, {zssShift}, false);
  SetKey(source->KeyCancel(), 27, {}, true);

  auto dest = New<TZolFormNavigateKeys>();
  // Assign copies into the key object dest already holds rather than replacing it.
  TZolKey* heldPrior = dest->Prior();
  dest->Assign(source.get());
  EXPECT_EQ(dest->Prior(), heldPrior);
  EXPECT_FALSE(dest->Enabled());
  // Both sets are enabled only so that ToJson shows more than {}.
  dest->SetEnabled(true);
  source->SetEnabled(true);
  EXPECT_EQ(dest->ToJson(), source->ToJson());
  EXPECT_EQ(dest->ToJson(),
            "{e:true,st:true,gn:{k:40,s:0},gp:{k:38,h:true,s:4},gs:{k:13,s:1},gc:{k:27,h:true,s:0}}");

  auto key = New<TZolKey>();
  SetKey(key.get(), 112, {zssAlt}, true);
  // SetKeyCancel copies the values, so the later change to key is not seen and dest keeps its own
  // object.
  dest->SetKeyCancel(key.get());
  key->SetKey(113);
  EXPECT_EQ(dest->KeyCancel()->Key(), 112);
  EXPECT_NE(dest->KeyCancel(), key.get());
  EXPECT_EQ(dest->KeyCancel()->ShiftState(), TZolShiftState{zssAlt});
  EXPECT_TRUE(dest->KeyCancel()->HandleBrowser());
}

TEST(MonitoredKeys, Literals) {
  auto keys = NewMonitoredKeys();
  // An empty set renders only its item array. KeyHandleAll starts true and shows as ha:false once
  // it is turned off.
  EXPECT_EQ(keys->ToJson(), "{a:[]}");
  keys->SetKeyHandleAll(false);
  TZolMonitoredKeyItem* letters = AddItem(keys.get());
  letters->SetKeyStart(65);
  letters->SetKeyEnd(90);
  letters->SetHandleBrowser(false);
  EXPECT_EQ(keys->ToJson(), "{ha:false,a:[{ks:65,ke:90,h:false}]}");

  keys->SetEnabled(true);
  keys->SetKeyEnableAll(true);
  keys->SetKeyHandleAll(true);
  TZolMonitoredKeyItem* chars = AddItem(keys.get());
  chars->SetCharStart(u'a');
  chars->SetCharEnd(u'z');
  AddItem(keys.get());
  // e and ea appear once true, ha disappears again, and an item with nothing set renders as {}.
  EXPECT_EQ(keys->ToJson(), "{e:true,ea:true,a:[{ks:65,ke:90,h:false},{cs:\"a\",ce:\"z\"},{}]}");
  EXPECT_EQ(keys->Keys()->Items(1), chars);
}

TEST(MonitoredKeys, ItemLiterals) {
  auto keys = NewMonitoredKeys();
  TZolMonitoredKeyItem* item = AddItem(keys.get());
  EXPECT_EQ(item->ToJson(), "{}");
  const struct {
    const char* Label;
    uint16_t KeyStart, KeyEnd;
    char16_t CharStart, CharEnd;
    bool HandleBrowser;
    const char* Json;
  } cases[] = {
      {"letters", 0, 0, u'a', u'z', true, "{cs:\"a\",ce:\"z\"}"},
      {"start key only", 112, 0, 0, 0, true, "{ks:112}"},
      {"end key only", 0, 65535, 0, 0, true, "{ke:65535}"},
      {"browser left out", 0, 0, 0, 0, false, "{h:false}"},
      {"all", 48, 57, u'0', u'9', false, "{ks:48,ke:57,cs:\"0\",ce:\"9\",h:false}"},
      {"quote and backslash", 0, 0, u'"', u'\\', true, "{cs:\"\\\"\",ce:\"\\\\\"}"},
      {"beyond ASCII", 0, 0, u'\u00e4', u'\u20ac', true, "{cs:\"\u00e4\",ce:\"\u20ac\"}"},
      {"the bridge's marks", 0, 0, 1, 3, true, "{cs:\"\\u0001\",ce:\"\\u0003\"}"},
      {"control characters", 0, 0, 6, 31, true, "{cs:\"\x06\",ce:\"\x1f\"}"},
  };
  // One item is reused, so every case sets all five fields to keep earlier values out.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    item->SetKeyStart(c.KeyStart);
    item->SetKeyEnd(c.KeyEnd);
    item->SetCharStart(c.CharStart);
    item->SetCharEnd(c.CharEnd);
    item->SetHandleBrowser(c.HandleBrowser);
    EXPECT_EQ(item->ToJson(), c.Json);
  }
}

TEST(MonitoredKeys, AssignmentCopiesSettingsAndItems) {
  auto source = NewMonitoredKeys();
  source->SetEnabled(true);
  source->SetKeyHandleAll(false);
  TZolMonitoredKeyItem* item = AddItem(source.get());
  item->SetKeyStart(112);
  item->SetKeyEnd(123);
  item->SetCharStart(u'x');
  item->SetHandleBrowser(false);

  auto dest = NewMonitoredKeys();
  AddItem(dest.get());
  AddItem(dest.get());
  TZolMonitoredKeysCollection* held = dest->Keys();
  // dest keeps its collection object, and its two items are replaced by one copy of the source
  // item.
  dest->Assign(source.get());
  EXPECT_EQ(dest->Keys(), held);
  EXPECT_EQ(dest->Keys()->Count(), 1);
  EXPECT_NE(dest->Keys()->Items(0), item);
  EXPECT_EQ(dest->ToJson(), "{e:true,ha:false,a:[{ks:112,ke:123,cs:\"x\",h:false}]}");
  EXPECT_EQ(dest->ToJson(), source->ToJson());

  auto other = NewMonitoredKeys();
  // SetKeys copies only the items; the Enabled and KeyHandleAll settings of source stay behind.
  other->SetKeys(source->Keys());
  EXPECT_EQ(other->ToJson(), "{a:[{ks:112,ke:123,cs:\"x\",h:false}]}") << "Keys copies the items only";
  // SetItems copies the blank item just added to dest into other's first slot, overwriting the
  // values that slot held.
  other->Keys()->SetItems(0, AddItem(dest.get()));
  EXPECT_EQ(other->ToJson(), "{a:[{}]}");
}

// Each settings object takes its own class only; anything else is refused with the platform's
// conversion error, whichever side is asked.
TEST(SettingsObjects, RefuseUnrelatedClasses) {
  auto key = New<TZolKey>();
  auto navigate = New<TZolNavigateKeys>();
  auto monitored = NewMonitoredKeys();
  auto messages = New<TZolServerMessages>();
  auto picture = New<TZolPicture>();
  TZolMonitoredKeyItem* item = AddItem(monitored.get());
  EXPECT_THROW(key->Assign(navigate.get()), plat::EConvertError);
  EXPECT_THROW(navigate->Assign(key.get()), plat::EConvertError);
  EXPECT_THROW(monitored->Assign(key.get()), plat::EConvertError);
  EXPECT_THROW(key->Assign(monitored.get()), plat::EConvertError);
  EXPECT_THROW(item->Assign(key.get()), plat::EConvertError);
  EXPECT_THROW(key->Assign(item), plat::EConvertError);
  EXPECT_THROW(messages->Assign(navigate.get()), plat::EConvertError);
  EXPECT_THROW(picture->Assign(key.get()), plat::EConvertError);
  EXPECT_THROW(key->Assign(picture.get()), plat::EConvertError);
  // A key refuses nil, unlike TZolPicture, which empties itself when assigned nil.
  EXPECT_THROW(key->Assign(nullptr), plat::EConvertError);
  // The message names the source class first, then the destination.
  try {
    navigate->Assign(monitored.get());
    ADD_FAILURE() << "no error";
  } catch (const plat::EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TZolMonitoredKeys to a TZolNavigateKeys");
  }
}

TEST(SettingsObjects, KeyAssignmentCopiesEverySetting) {
  auto source = New<TZolKey>();
  // 65535 is the largest code a uint16_t key holds.
  SetKey(source.get(), 65535, {zssShift, zssAlt}, true);
  auto dest = New<TZolKey>();
  dest->Assign(source.get());
  EXPECT_EQ(dest->Key(), 65535);
  EXPECT_EQ(dest->ShiftState(), (TZolShiftState{zssShift, zssAlt}));
  EXPECT_TRUE(dest->HandleBrowser());
}

// ---- Pictures, bitmaps and interfaced items ----

namespace {

// Fills every pixel, so the bitmap's contents are defined for the pixel comparison in the round
// trip.
plat::TAutoFree<plat::TBitmap> NewBitmap(int Width, int Height, plat::TColor Color) {
  plat::TAutoFree<plat::TBitmap> bitmap(plat::NewObject<plat::TBitmap>());
  bitmap->SetSize(Width, Height);
  bitmap->Canvas()->Brush()->SetColor(Color);
  bitmap->Canvas()->FillRect(plat::TRect{0, 0, Width, Height});
  return bitmap;
}

} // namespace

TEST(ZolPicture, HoldsAPictureMadeOnFirstRead) {
  auto picture = New<TZolPicture>();
  // The first read creates an empty picture, and later reads return that same object.
  plat::TPicture* held = picture->Picture();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Graphic(), nullptr);
  EXPECT_EQ(picture->Picture(), held);
  auto bitmap = NewBitmap(3, 2, plat::clRed);
  picture->Picture()->SetGraphic(bitmap.get());
  picture->ClearBuf();
  EXPECT_EQ(picture->Picture()->Graphic(), nullptr) << "a cleared picture comes back empty";
}

TEST(ZolPicture, AssignmentCopiesPicturesAndGraphics) {
  auto bitmap = NewBitmap(3, 2, plat::clRed);
  auto picture = New<TZolPicture>();
  // Assigning a platform bitmap copies it into the held picture's graphic.
  picture->Assign(bitmap.get());
  ASSERT_NE(picture->Picture()->Graphic(), nullptr);
  EXPECT_EQ(picture->Picture()->Width(), 3);
  EXPECT_NE(picture->Picture()->Graphic(), bitmap.get()) << "a copy";

  plat::TAutoFree<plat::TPicture> platform(plat::NewObject<plat::TPicture>());
  // The bitmap's TAutoFree is a temporary freed at the end of this statement, so the widths read
  // later come from copies.
  platform->SetGraphic(NewBitmap(5, 4, plat::clBlue).get());
  picture->SetPicture(platform.get());
  EXPECT_EQ(picture->Picture()->Width(), 5);

  picture->SetUrl("/files/back.png");
  picture->SetFit(true);
  auto copy = New<TZolPicture>();
  // Assigning another TZolPicture copies the picture, URL and Fit, and the copy keeps a separate
  // picture object.
  copy->Assign(picture.get());
  EXPECT_EQ(copy->Picture()->Width(), 5);
  EXPECT_NE(copy->Picture(), picture->Picture());
  EXPECT_EQ(copy->Url(), "/files/back.png");
  EXPECT_TRUE(copy->Fit());

  auto empty = New<TZolPicture>();
  copy->Assign(empty.get());
  EXPECT_EQ(copy->Picture()->Graphic(), nullptr) << "a picture without one empties the copy";
  EXPECT_EQ(copy->Url(), "");
  picture->Assign(nullptr);
  EXPECT_EQ(picture->Picture()->Graphic(), nullptr);
}

TEST(ZolBitmap, Is32BitFromTheStart) {
  auto bitmap = New<TZolBitmap>();
  // TZolBitmap is 32-bit from creation, and SetSize keeps that format.
  EXPECT_EQ(bitmap->PixelFormat(), plat::pf32bit);
  bitmap->SetSize(2, 2);
  EXPECT_EQ(bitmap->PixelFormat(), plat::pf32bit);
}

namespace {

// The protected non-virtual destructor keeps the interface from being deleted through its pointer.
class IHasCaption {
public:
  virtual std::string Caption() const = 0;

protected:
  ~IHasCaption() = default;
};
class IUnused {
public:
  virtual void Nothing() = 0;

protected:
  ~IUnused() = default;
};

// Implements IHasCaption but not IUnused, so the test sees both a found and a missing interface.
class TCaptionItem : public TZolInterfacedCollectionItem, public IHasCaption {
  PLAT_CLASS(TCaptionItem, TZolInterfacedCollectionItem)
public:
  std::string Caption() const override { return "item"; }
};
PLAT_IMPLEMENT_CLASS(TCaptionItem, TZolInterfacedCollectionItem)

} // namespace

TEST(InterfacedCollectionItem, AnswersItsInterfaces) {
  plat::TAutoFree<plat::TCollection> items(plat::NewObject<plat::TCollection>(TCaptionItem::StaticClass()));
  auto* item = static_cast<TCaptionItem*>(items->Add());
  IHasCaption* caption = nullptr;
  // A found interface returns 0 and fills the pointer. A missing one returns the failure code
  // below and leaves the pointer null.
  EXPECT_EQ(item->QueryInterface(caption), 0);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Caption(), "item");
  IUnused* unused = nullptr;
  EXPECT_EQ(item->QueryInterface(unused), int32_t(0x80004002));
  EXPECT_EQ(unused, nullptr);
  EXPECT_EQ(item->QueryInterface(caption), TZolInterfacedCollectionItem::S_OK);
}

// ---- Enumerations and dialog constants ----

TEST(Enumerations, FormBorderStyleAddsASizeableNoneBesideThePlatforms) {
  // The added style sits at index 6, and GetEnumValue matches names without regard to case. The
  // platform's type does not know the name and gives -1, while the shared styles keep the
  // platform's values.
  EXPECT_EQ(plat::GetEnumName(plat::TypeInfo<TFormBorderStyle>(), 6), "bsNoneSizeable");
  EXPECT_EQ(plat::GetEnumValue(plat::TypeInfo<TFormBorderStyle>(), "bsnonesizeable"), 6);
  EXPECT_EQ(plat::GetEnumValue(plat::TypeInfo<plat::TFormBorderStyle>(), "bsNoneSizeable"), -1);
  EXPECT_EQ(int(zol::bsSizeToolWin), int(plat::bsSizeToolWin));
}

TEST(Enumerations, SetsNameTheirMembers) {
  // SetToString writes the members comma-separated, with no spaces or brackets; StringToSet reads
  // the bracketed form back.
  EXPECT_EQ(plat::SetToString(plat::TypeInfo<TZolDBGridOptions>(),
                              int64_t(TZolDBGridOptions{dgEditing, dgDontReloadAfterEdit}.Bits())),
            "dgEditing,dgDontReloadAfterEdit");
  EXPECT_EQ(TZolLibraryFileOptions::FromBits(uint64_t(
                plat::StringToSet(plat::TypeInfo<TZolLibraryFileOptions>(), "[zpoAsync,zopAddFirst]"))),
            (TZolLibraryFileOptions{zpoAsync, zopAddFirst}));
}

TEST(DialogConstants, GroupThePlatformsButtons) {
  // Each grouped constant equals the platform's button set with the same members.
  EXPECT_EQ(mbYesNo, (plat::TMsgDlgButtons{plat::mbYes, plat::mbNo}));
  EXPECT_EQ(mbYesNoCancel, (plat::TMsgDlgButtons{mbYes, mbNo, mbCancel}));
  EXPECT_EQ(mbYesAllNoAllCancel, (plat::TMsgDlgButtons{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel}));
  EXPECT_EQ(mbOKCancel, (plat::TMsgDlgButtons{mbOK, mbCancel}));
  EXPECT_EQ(mbAbortRetryIgnore, (plat::TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}));
  EXPECT_EQ(mbAbortIgnore, (plat::TMsgDlgButtons{mbAbort, mbIgnore}));
  EXPECT_EQ(plat::MsgDlgTypeCaption(mtConfirmation), "Confirm");
}

// ---- Resources ----

namespace {

// A component that publishes the settings objects, as forms and modules do.
class TSettingsHolder : public plat::TComponent {
  PLAT_CLASS(TSettingsHolder, plat::TComponent)
public:
  // Makes the four settings objects once the component exists. The monitored keys get the holder
  // as their owner.
  void Create(plat::TComponent* AOwner) override {
    inherited::Create(AOwner);
    NavigateKeys = plat::NewObject<TZolNavigateKeys>();
    FormKeys = plat::NewObject<TZolFormNavigateKeys>();
    MonitoredKeys = plat::NewObject<TZolMonitoredKeys>(this);
    Background = plat::NewObject<TZolPicture>();
  }
  TZolNavigateKeys* GetNavigateKeys() const { return NavigateKeys; }
  // Each setter assigns into the object the holder keeps, so neither the reader nor a caller
  // replaces the pointers. Assign's class check then refuses other types.
  void SetNavigateKeys(TZolNavigateKeys* Value) { NavigateKeys->Assign(Value); }
  TZolFormNavigateKeys* GetFormKeys() const { return FormKeys; }
  void SetFormKeys(TZolFormNavigateKeys* Value) { FormKeys->Assign(Value); }
  TZolMonitoredKeys* GetMonitoredKeys() const { return MonitoredKeys; }
  void SetMonitoredKeys(TZolMonitoredKeys* Value) { MonitoredKeys->Assign(Value); }
  TZolPicture* GetBackground() const { return Background; }
  void SetBackground(TZolPicture* Value) { Background->Assign(Value); }

  TZolNavigateKeys* NavigateKeys = nullptr;   // owned
  TZolFormNavigateKeys* FormKeys = nullptr;   // owned
  TZolMonitoredKeys* MonitoredKeys = nullptr; // owned
  TZolPicture* Background = nullptr;          // owned
  // Plain fields published with defaults, so only changed values reach the resource.
  TFormBorderStyle BorderStyle = bsSizeable;
  TZolFormModes Modes;

protected:
  // Frees the owned settings before the inherited teardown runs.
  void Destroy() override {
    plat::FreeAndNil(NavigateKeys);
    plat::FreeAndNil(FormKeys);
    plat::FreeAndNil(MonitoredKeys);
    plat::FreeAndNil(Background);
    inherited::Destroy();
  }
};

// The publication order sets the order of the lines in the resource text, as
// ChangedSettingsRoundTrip shows.
PLAT_IMPLEMENT_PUBLISHED(TSettingsHolder, plat::TComponent) {
  using T = TSettingsHolder;
  P.Property("NavigateKeys", &T::GetNavigateKeys, &T::SetNavigateKeys);
  P.Property("FormKeys", &T::GetFormKeys, &T::SetFormKeys);
  P.Property("MonitoredKeys", &T::GetMonitoredKeys, &T::SetMonitoredKeys);
  P.Property("Background", &T::GetBackground, &T::SetBackground);
  P.Property("BorderStyle", &T::BorderStyle, &T::BorderStyle).Default(bsSizeable);
  P.Property("Modes", &T::Modes, &T::Modes).Default(TZolFormModes{});
}

plat::TAutoFree<TSettingsHolder> NewHolder() {
  plat::TAutoFree<TSettingsHolder> holder(plat::NewObject<TSettingsHolder>(nullptr));
  // The name becomes the header of the object line, object Holder.
  holder->SetName("Holder");
  return holder;
}

std::string ResourceText(plat::TComponent* Root) {
  return testsupport::ComponentResourceText(Root);
}

void ReadResourceText(const std::string& Text, plat::TComponent* Root) {
  plat::TAutoFree<plat::TStringStream> text(plat::NewObject<plat::TStringStream>(Text));
  plat::TAutoFree<plat::TStringStream> binary(plat::NewObject<plat::TStringStream>(std::string()));
  // The reader takes the binary form, so the text is converted first. The stream is then rewound
  // to its start before reading into the existing Root.
  plat::ObjectTextToBinary(text.get(), binary.get());
  binary->SetPosition(0);
  plat::ReadComponent(binary.get(), Root);
}

} // namespace

// When nothing changed, only the monitored key collection is written, as an empty <> list.
TEST(SettingsResources, DefaultsAreNotWritten) {
  auto holder = NewHolder();
  EXPECT_EQ(ResourceText(holder.get()), "object Holder: TSettingsHolder\n"
                                        "  MonitoredKeys.Keys = <>\n"
                                        "end\n");
}

TEST(SettingsResources, ChangedSettingsRoundTrip) {
  auto holder = NewHolder();
  holder->NavigateKeys->SetCycle(false);
  holder->NavigateKeys->SetSelectText(true);
  SetKey(holder->NavigateKeys->Next(), 13, {zssShift, zssCtrl}, true);
  holder->FormKeys->SetEnabled(true);
  holder->MonitoredKeys->SetEnabled(true);
  holder->MonitoredKeys->SetKeyHandleAll(false);
  TZolMonitoredKeyItem* item = AddItem(holder->MonitoredKeys);
  item->SetKeyStart(65);
  item->SetCharEnd(u'z');
  item->SetHandleBrowser(false);
  holder->Background->SetUrl("/files/back.png");
  holder->Background->SetFit(true);
  holder->BorderStyle = bsNoneSizeable;
  holder->Modes = {fmMain, fmMaster};

  // Nested settings are written as dotted property paths, and the item only with the values that
  // differ from its defaults.
  const std::string text = ResourceText(holder.get());
  EXPECT_EQ(text, "object Holder: TSettingsHolder\n"
                  "  NavigateKeys.Cycle = False\n"
                  "  NavigateKeys.Next.Key = 13\n"
                  "  NavigateKeys.Next.ShiftState = [zssShift, zssCtrl]\n"
                  "  NavigateKeys.Next.HandleBrowser = True\n"
                  "  NavigateKeys.SelectText = True\n"
                  "  FormKeys.Enabled = True\n"
                  "  MonitoredKeys.Enabled = True\n"
                  "  MonitoredKeys.KeyHandleAll = False\n"
                  "  MonitoredKeys.Keys = <\n"
                  "    item\n"
                  "      KeyStart = 65\n"
                  "      CharEnd = 'z'\n"
                  "      HandleBrowser = False\n"
                  "    end>\n"
                  "  Background.Url = '/files/back.png'\n"
                  "  Background.Fit = True\n"
                  "  BorderStyle = bsNoneSizeable\n"
                  "  Modes = [fmMain, fmMaster]\n"
                  "end\n");

  auto copy = NewHolder();
  ReadResourceText(text, copy.get());
  EXPECT_EQ(copy->NavigateKeys->ToJson(), holder->NavigateKeys->ToJson());
  EXPECT_EQ(copy->FormKeys->ToJson(), holder->FormKeys->ToJson());
  EXPECT_EQ(copy->MonitoredKeys->ToJson(), "{e:true,ha:false,a:[{ks:65,ce:\"z\",h:false}]}");
  EXPECT_EQ(copy->Background->Url(), "/files/back.png");
  EXPECT_TRUE(copy->Background->Fit());
  EXPECT_EQ(copy->BorderStyle, bsNoneSizeable);
  EXPECT_EQ(copy->Modes, (TZolFormModes{fmMain, fmMaster}));
  // Writing the read copy must give the same text, so reading and writing agree both ways.
  EXPECT_EQ(ResourceText(copy.get()), text);
}

TEST(SettingsResources, BackgroundPictureRoundTrips) {
  auto holder = NewHolder();
  holder->Background->Picture()->SetGraphic(NewBitmap(3, 2, plat::clRed).get());
  const std::string text = ResourceText(holder.get());
  // The picture's graphic is streamed as a binary data block.
  EXPECT_NE(text.find("  Background.Picture.Data = {"), std::string::npos) << text;
  auto copy = NewHolder();
  ReadResourceText(text, copy.get());
  plat::TGraphic* graphic = copy->Background->Picture()->Graphic();
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->Width(), 3);
  EXPECT_EQ(graphic->Height(), 2);
  // Comparing pixels shows that the image data itself came back, not only its size.
  EXPECT_EQ(graphic->Image().Pixels, holder->Background->Picture()->Graphic()->Image().Pixels);
}
