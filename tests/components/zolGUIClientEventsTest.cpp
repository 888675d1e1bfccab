#include "components/zolGUIClientEvents.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::String;
using zol::TZolClientEvents;

// A component that keeps client events in its resource as a control does.
class TEventsHolder : public plat::TComponent {
  PLAT_CLASS(TEventsHolder, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override {
    inherited::Create(AOwner);
    FClientEvents = plat::NewObject<TZolClientEvents>(this);
  }
  TZolClientEvents* ClientEvents() const { return FClientEvents; }
  void SetClientEvents(TZolClientEvents* Value) { FClientEvents->Assign(Value); }

protected:
  void Destroy() override {
    plat::FreeAndNil(FClientEvents);
    inherited::Destroy();
  }

private:
  TZolClientEvents* FClientEvents = nullptr; // owned
};

PLAT_IMPLEMENT_PUBLISHED(TEventsHolder, plat::TComponent) {
  P.Property("ClientEvents", &TEventsHolder::ClientEvents, &TEventsHolder::SetClientEvents)
      .Stored([](TEventsHolder& H) { return H.ClientEvents()->IsStored(); });
}

plat::TAutoFree<TEventsHolder> holder(const String& Name) {
  plat::TAutoFree<TEventsHolder> h(plat::NewComponent<TEventsHolder>(nullptr));
  h->SetName(Name);
  return h;
}

String resourceText(TEventsHolder* Holder) {
  return testsupport::ComponentResourceText(Holder);
}

void readResource(TEventsHolder* Holder, const String& Text) {
  plat::TAutoFree<plat::TStringStream> text(plat::NewObject<plat::TStringStream>(Text));
  plat::TAutoFree<plat::TStringStream> binary(plat::NewObject<plat::TStringStream>(String()));
  plat::ObjectTextToBinary(text.get(), binary.get());
  binary->SetPosition(0);
  plat::ReadComponent(binary.get(), Holder);
}

} // namespace

TEST(ZolClientEvents, StartEnabledAndEmptyAndCopyLinesIntoTheirOwnLists) {
  auto h = holder("H");
  TZolClientEvents* events = h->ClientEvents();
  EXPECT_EQ(events->owner(), h.get());
  EXPECT_TRUE(events->Enabled());
  EXPECT_EQ(events->ExtEvents()->Count(), 0);
  EXPECT_EQ(events->ZolEvents()->Count(), 0);
  EXPECT_NE(events->ExtEvents(), events->ZolEvents());

  plat::TAutoFree<plat::TStringList> lines(plat::NewObject<plat::TStringList>());
  lines->Add("click=function(){}");
  events->SetExtEvents(lines.get());
  events->SetZolEvents(lines.get());
  lines->Clear();
  EXPECT_EQ(events->ExtEvents()->Text(), "click=function(){}\r\n");
  EXPECT_EQ(events->ZolEvents()->Text(), "click=function(){}\r\n");
}

TEST(ZolClientEvents, AssignTakesBothListsButNotEnabledAndRefusesOtherObjects) {
  auto from = holder("From");
  auto to = holder("To");
  from->ClientEvents()->SetEnabled(false);
  from->ClientEvents()->ExtEvents()->Add("store.load=function(s){}");
  from->ClientEvents()->ZolEvents()->Add("afterrender=function(c){}");
  to->ClientEvents()->ExtEvents()->Add("old=1");
  to->ClientEvents()->Assign(from->ClientEvents());
  EXPECT_TRUE(to->ClientEvents()->Enabled());
  EXPECT_EQ(to->ClientEvents()->ExtEvents()->ToStringArray(),
            std::vector<String>{"store.load=function(s){}"});
  EXPECT_EQ(to->ClientEvents()->ZolEvents()->ToStringArray(),
            std::vector<String>{"afterrender=function(c){}"});
  EXPECT_EQ(to->ClientEvents()->owner(), to.get());

  plat::TAutoFree<plat::TStringList> lines(plat::NewObject<plat::TStringList>());
  try {
    to->ClientEvents()->Assign(lines.get());
    ADD_FAILURE() << "no error";
  } catch (const plat::EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TStringList to a TZolClientEvents");
  }
}

TEST(ZolClientEvents, ResourcesKeepThemOnlyWhenThereIsCodeOrTheyAreSwitchedOff) {
  struct Case {
    bool enabled;
    std::vector<String> ext, zol;
    bool stored;
  };
  const std::vector<Case> cases = {
      {true, {}, {}, false},
      {false, {}, {}, true},
      {true, {"click=function(){alert(1)}"}, {}, true},
      {true, {}, {"btn.click=function(b){}", "show=function(){}"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.enabled ? "enabled" : "disabled") + " " + std::to_string(c.ext.size()) + "/" +
                 std::to_string(c.zol.size()));
    auto h = holder("H");
    h->ClientEvents()->SetEnabled(c.enabled);
    for (const String& l : c.ext)
      h->ClientEvents()->ExtEvents()->Add(l);
    for (const String& l : c.zol)
      h->ClientEvents()->ZolEvents()->Add(l);
    const String text = resourceText(h.get());
    EXPECT_EQ(text.find("ClientEvents") != String::npos, c.stored) << text;

    auto back = holder("Other");
    readResource(back.get(), text);
    EXPECT_EQ(back->ClientEvents()->Enabled(), c.enabled);
    EXPECT_EQ(back->ClientEvents()->ExtEvents()->ToStringArray(), c.ext);
    EXPECT_EQ(back->ClientEvents()->ZolEvents()->ToStringArray(), c.zol);
  }
}

TEST(ZolClientEvents, ListsAreMadeOnlyWhenLinesComeAndReadingLeavesThemUnmade) {
  auto a = holder("A");
  auto b = holder("B");
  TZolClientEvents* events = a->ClientEvents();
  // Unmade lists read as one shared empty list.
  EXPECT_EQ(&events->ExtLines(), &b->ClientEvents()->ZolLines());
  EXPECT_FALSE(events->IsStored());
  b->ClientEvents()->Assign(events);
  EXPECT_EQ(&b->ClientEvents()->ExtLines(), &events->ZolLines()) << "nothing to copy, nothing made";

  events->ZolEvents()->Add("afterCreate=function(){}");
  EXPECT_EQ(&events->ZolLines(), events->ZolEvents());
  EXPECT_EQ(events->ZolLines().Count(), 1);
  EXPECT_EQ(events->ExtLines().Count(), 0);
  EXPECT_TRUE(events->IsStored());

  // A target whose source has no list of that kind ends empty.
  auto c = holder("C");
  c->ClientEvents()->Assign(events);
  EXPECT_EQ(c->ClientEvents()->ZolLines().ToStringArray(), std::vector<String>{"afterCreate=function(){}"});
  events->Assign(b->ClientEvents());
  EXPECT_EQ(events->ZolLines().Count(), 0);
  EXPECT_FALSE(events->IsStored());
}
