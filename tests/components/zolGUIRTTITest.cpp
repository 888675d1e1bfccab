#include "components/zolGUIRTTI.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtti/PropAccess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::String;
using plat::Variant;

PLAT_ENUM(TRttiBit, rb0, rb1, rb2, rb3, rb4, rb5, rb6, rb7, rb8, rb9, rb10, rb11, rb12, rb13, rb14, rb15,
          rb16, rb17, rb18, rb19, rb20, rb21, rb22, rb23, rb24, rb25, rb26, rb27, rb28, rb29, rb30, rb31)
using TRttiBits = plat::TSet<TRttiBit>;

// A platform class whose descendants redeclare its properties; each accessor leaves a mark, so
// a test sees whose accessor ran.
class TRttiBase : public plat::TComponent {
  PLAT_CLASS(TRttiBase, plat::TComponent)
public:
  String Caption() const { return "base(" + FCaption + ")"; }
  void SetCaption(const String& V) { FCaption = "base:" + V; }
  String Title() const { return "base(" + FTitle + ")"; }
  void SetTitle(const String& V) { FTitle = "base:" + V; }
  TRttiBase* Link() const { return FLink; }
  void SetLink(TRttiBase* V) {
    FLink = V;
    Marks.push_back("base link");
  }
  int32_t Count = 0;
  TRttiBits Bits;
  bool Flag = false;
  plat::TNotifyEvent OnChange;
  std::vector<String> Marks;

  void Changed(plat::TObject*) { Marks.push_back("changed"); }

protected:
  String FCaption;
  String FTitle;
  TRttiBase* FLink = nullptr;
};

PLAT_IMPLEMENT_PUBLISHED(TRttiBase, plat::TComponent) {
  using T = TRttiBase;
  P.Property("Caption", &T::Caption, &T::SetCaption);
  P.Property("Title", &T::Title, &T::SetTitle);
  P.Property("Count", &T::Count, &T::Count).Default(0);
  P.Property("Bits", &T::Bits, &T::Bits);
  P.Property("Flag", &T::Flag, &T::Flag);
  P.Property("Link", &T::Link, &T::SetLink);
  P.Property("OnChange", &T::OnChange, &T::OnChange);
}

// Redeclares Caption, Link and OnChange with accessors of its own, Title with its own setter,
// and Count with the same accessors.
class TRttiProxy : public TRttiBase {
  PLAT_CLASS(TRttiProxy, TRttiBase)
public:
  String ProxyCaption() const { return "proxy(" + FCaption + ")"; }
  void SetProxyCaption(const String& V) { FCaption = "proxy:" + V; }
  void SetProxyTitle(const String& V) { FTitle = "proxy:" + V; }
  void SetProxyLink(TRttiBase* V) {
    FLink = V;
    Marks.push_back("proxy link");
  }
  const plat::TNotifyEvent& ProxyOnChange() const { return OnChange; }
  void SetProxyOnChange(const plat::TNotifyEvent& V) {
    OnChange = V;
    Marks.push_back("proxy event");
  }
};

PLAT_IMPLEMENT_PUBLISHED(TRttiProxy, TRttiBase) {
  using T = TRttiProxy;
  P.Property("Caption", &T::ProxyCaption, &T::SetProxyCaption);
  P.Property("Title", &T::Title, &T::SetProxyTitle);
  P.Property("Count", &T::Count, &T::Count).Default(0);
  P.Property("Link", &T::Link, &T::SetProxyLink);
  P.Property("OnChange", &T::ProxyOnChange, &T::SetProxyOnChange);
}

// Redeclares Caption and Count keeping the accessors, and Title with its own getter.
class TRttiKeeper : public TRttiProxy {
  PLAT_CLASS(TRttiKeeper, TRttiProxy)
public:
  String KeeperTitle() const { return "keeper(" + FTitle + ")"; }
};

PLAT_IMPLEMENT_PUBLISHED(TRttiKeeper, TRttiProxy) {
  using T = TRttiKeeper;
  P.Property("Caption", &T::ProxyCaption, &T::SetProxyCaption);
  P.Property("Count", &T::Count, &T::Count).Default(0);
  P.Property("Title", &T::KeeperTitle, &T::SetProxyTitle);
}

// Classes that answer to the names of the framework's component and control, and a descendant
// of one: they take the plain published property.
template <const char* kName> class TNamedAs : public TRttiProxy {
public:
  static plat::TClass StaticClass() {
    static const plat::TClassInfo info{kName, TRttiProxy::StaticClass(), nullptr};
    return &info;
  }
  plat::TClass ClassType() const override { return StaticClass(); }
};
constexpr char kZolComponent[] = "TZolComponent";
constexpr char kZolControl[] = "TZolControl";
using TFakeZolComponent = TNamedAs<kZolComponent>;
using TFakeZolControl = TNamedAs<kZolControl>;

class TFakeZolButton : public TFakeZolControl {
  PLAT_CLASS(TFakeZolButton, TFakeZolControl)
};
PLAT_IMPLEMENT_CLASS(TFakeZolButton, TFakeZolControl)

template <class T> plat::TAutoFree<T> make() {
  return plat::TAutoFree<T>(plat::NewComponent<T>(nullptr));
}

// The declaration that AClass itself makes.
plat::PPropInfo declared(plat::TClass AClass, const char* Name) {
  for (const plat::TPropInfo& info : AClass->Published()->Properties)
    if (info.Name == Name)
      return &info;
  return nullptr;
}

// The message of what Action raises, "" when it raises nothing.
String raised(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const plat::Exception& e) {
    return e.Message;
  }
  return "";
}

} // namespace

TEST(ZolWebMode, DesignFlagMakesMirrorObjectsOnEveryThreadAfterwardsOnlyRequestThreadsAreWeb) {
  auto onOtherThread = [] {
    bool web = true;
    std::thread t([&] { web = zol::ZolWebMode(); });
    t.join();
    return web;
  };
  const bool designBefore = zol::ZolDesignMode.load();
  const plat::TThreadID threadBefore = zol::VCLThreadId.load();
  {
    zol::TZolWebModeScope scope(true, plat::GetCurrentThreadId());
    EXPECT_FALSE(zol::ZolWebMode());
    EXPECT_FALSE(onOtherThread());
  }
  {
    zol::TZolWebModeScope scope(false, plat::GetCurrentThreadId());
    EXPECT_FALSE(zol::ZolWebMode());
    EXPECT_TRUE(onOtherThread());
    zol::TZolWebModeScope inner(true, 0);
    EXPECT_FALSE(onOtherThread());
  }
  EXPECT_EQ(zol::ZolDesignMode.load(), designBefore);
  EXPECT_EQ(zol::VCLThreadId.load(), threadBefore);
}

TEST(ZolRTTI, ByNameAccessWithAndWithoutThePublishedCheck) {
  auto obj = make<TRttiBase>();
  auto other = make<TRttiBase>();

  zol::SetProperty(obj.get(), "count", Variant("12"), true);
  zol::SetProperty(obj.get(), "Caption", Variant("a"), false);
  Variant v("stale");
  zol::GetProperty(obj.get(), "Count", true, v);
  EXPECT_EQ(v.AsInteger(), 12);
  zol::GetProperty(obj.get(), "Caption", false, v);
  EXPECT_EQ(v.AsString(), "base(base:a)");

  zol::SetClassProperty(obj.get(), "Link", other.get(), true);
  plat::TObject* link = nullptr;
  zol::GetClassProperty(obj.get(), "Link", true, link);
  EXPECT_EQ(link, other.get());

  plat::TNotifyEvent handler(other.get(), &TRttiBase::Changed);
  plat::TMethod m = handler.ToMethod();
  zol::SetMethodProperty(obj.get(), "OnChange", true, m.code, m.data);
  obj->OnChange(obj.get());
  EXPECT_EQ(other->Marks, std::vector<String>{"changed"});

  // With the check a name that is not published does nothing and reads as empty; without it the
  // platform's error. A null object is passed over either way.
  zol::SetProperty(obj.get(), "Nope", Variant(1), true);
  zol::SetClassProperty(obj.get(), "Nope", other.get(), true);
  zol::SetMethodProperty(obj.get(), "Nope", true, m.code, m.data);
  v = Variant("stale");
  zol::GetProperty(obj.get(), "Nope", true, v);
  EXPECT_TRUE(plat::VarIsEmpty(v));
  link = other.get();
  zol::GetClassProperty(obj.get(), "Nope", true, link);
  EXPECT_EQ(link, nullptr);
  EXPECT_THROW(zol::SetProperty(obj.get(), "Nope", Variant(1), false), plat::EPropertyError);
  EXPECT_THROW(zol::GetProperty(obj.get(), "Nope", false, v), plat::EPropertyError);
  EXPECT_THROW(zol::SetMethodProperty(obj.get(), "Nope", false, m.code, m.data), plat::EPropertyError);
  zol::SetProperty(nullptr, "Count", Variant(1), false);
  v = Variant("stale");
  zol::GetProperty(nullptr, "Count", false, v);
  EXPECT_TRUE(plat::VarIsEmpty(v));
}

TEST(ZolRTTI, SetPropertiesGoThroughBuffersOfAtMostFourBytes) {
  auto obj = make<TRttiBase>();
  struct Case {
    int size;
    TRttiBits set;
    uint32_t bytes; // as the buffer holds them, little end first
  };
  const std::vector<Case> cases = {
      {1, TRttiBits{rb0, rb7}, 0x81},
      {2, TRttiBits{rb1, rb8, rb15}, 0x8102},
      {3, TRttiBits{rb16, rb23}, 0x810000},
      {4, TRttiBits{rb0, rb24, rb31}, 0x81000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    unsigned char buffer[4];
    for (int i = 0; i < 4; ++i)
      buffer[i] = static_cast<unsigned char>(c.bytes >> (8 * i));
    obj->Bits = TRttiBits{rb30}; // beyond every buffer but the widest: replaced all the same
    zol::SetSetProperty(obj.get(), "Bits", c.size, buffer);
    EXPECT_EQ(obj->Bits, c.set);

    unsigned char out[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    zol::GetSetProperty(obj.get(), "bits", c.size, out);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(out[i], i < c.size ? buffer[i] : 0xAA) << "byte " << i;
  }
  // A narrower buffer than the set takes its low bytes.
  obj->Bits = TRttiBits{rb3, rb9};
  unsigned char one = 0;
  zol::GetSetProperty(obj.get(), "Bits", 1, &one);
  EXPECT_EQ(one, 0x08);

  unsigned char big[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  for (int size : {5, 8, -1}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(raised([&] { zol::SetSetProperty(obj.get(), "Bits", size, big); }),
              "SetSetProperty: Unexpected buffer size!");
    EXPECT_EQ(raised([&] { zol::GetSetProperty(obj.get(), "Bits", size, big); }),
              "GetSetProperty: Unexpected buffer size!");
  }
  EXPECT_EQ(obj->Bits, (TRttiBits{rb3, rb9}));
  EXPECT_EQ(big[1], 0);
}

TEST(ZolRTTI, AncestorDeclarationPassesOverRedeclarationsThatKeepTheAccessor) {
  auto base = make<TRttiBase>();
  auto proxy = make<TRttiProxy>();
  auto keeper = make<TRttiKeeper>();
  const plat::TClass B = TRttiBase::StaticClass(), P = TRttiProxy::StaticClass();
  struct Case {
    plat::TObject* obj;
    const char* name;
    plat::PPropInfo setter; // expected declarations
    plat::PPropInfo getter;
  };
  const std::vector<Case> cases = {
      // Declared once: that declaration.
      {base.get(), "Caption", declared(B, "Caption"), declared(B, "Caption")},
      {proxy.get(), "Flag", declared(B, "Flag"), declared(B, "Flag")},
      // Own accessors: the ancestor's.
      {proxy.get(), "Caption", declared(B, "Caption"), declared(B, "Caption")},
      // The keeper's and the proxy's Caption have one setter: up to the base's.
      {keeper.get(), "caption", declared(B, "Caption"), declared(B, "Caption")},
      // Every declaration keeps the accessors: the topmost one.
      {keeper.get(), "Count", declared(B, "Count"), declared(B, "Count")},
      // Setter new in the proxy, getter new in the keeper.
      {keeper.get(), "Title", declared(B, "Title"), declared(P, "Title")},
      {proxy.get(), "Title", declared(B, "Title"), declared(B, "Title")},
      // Not published, no object.
      {keeper.get(), "Nope", nullptr, nullptr},
      {nullptr, "Caption", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.obj ? c.obj->ClassName() : "null") + "." + c.name);
    ASSERT_TRUE(c.setter || String(c.name) == "Nope" || !c.obj);
    EXPECT_EQ(zol::GetInheritedPropInfo_SetProc(c.obj, c.name), c.setter);
    EXPECT_EQ(zol::GetInheritedPropInfo_GetProc(c.obj, c.name), c.getter);
  }
}

TEST(ZolRTTI, InheritedValueRunsTheAncestorsAccessorsAndNamesAMissingProperty) {
  auto keeper = make<TRttiKeeper>();
  zol::SetInheritedPropValue(keeper.get(), "Caption", Variant("x"));
  Variant v;
  zol::GetInheritedPropValue(keeper.get(), "Caption", v);
  EXPECT_EQ(v.AsString(), "base(base:x)");
  EXPECT_EQ(plat::GetStrProp(keeper.get(), "Caption"), "proxy(base:x)");
  zol::SetInheritedPropValue(keeper.get(), "Title", Variant("t"));
  zol::GetInheritedPropValue(keeper.get(), "Title", v);
  EXPECT_EQ(v.AsString(), "base(base:t)");

  EXPECT_EQ(raised([&] { zol::SetInheritedPropValue(keeper.get(), "Nope", Variant(1)); }),
            "SetInheritedPropValue: Property [Nope] not found.");
  EXPECT_EQ(raised([&] { zol::GetInheritedPropValue(keeper.get(), "Nope", v); }),
            "GetInheritedPropValue: Property [Nope] not found.");
}

TEST(ZolRTTI, InheritedPropertyIsPlainOnFrameworkObjectsAndTheAncestorsOnOthers) {
  auto proxy = make<TRttiProxy>();
  auto component = make<TFakeZolComponent>();
  auto control = make<TFakeZolControl>();
  auto button = make<TFakeZolButton>();
  auto other = make<TRttiBase>();
  const plat::TMethod handler = plat::TNotifyEvent(other.get(), &TRttiBase::Changed).ToMethod();
  struct Case {
    TRttiProxy* acted;
    plat::TObject* obj;
    plat::TObject* target;
    const char* who; // whose accessors run
  };
  const std::vector<Case> cases = {
      {proxy.get(), proxy.get(), nullptr, "base"},          {proxy.get(), other.get(), proxy.get(), "base"},
      {component.get(), component.get(), nullptr, "proxy"}, {control.get(), control.get(), nullptr, "proxy"},
      {button.get(), other.get(), button.get(), "proxy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acted->ClassName());
    const String who = c.who;
    c.acted->Marks.clear();

    zol::SetInheritedProperty(c.obj, "Caption", Variant("c"), c.target);
    Variant v;
    zol::GetInheritedProperty(c.obj, "Caption", c.target, v);
    EXPECT_EQ(v.AsString(), who + "(" + who + ":c)");

    zol::SetInheritedClassProperty(c.obj, "Link", other.get(), c.target);
    plat::TObject* link = nullptr;
    zol::GetInheritedClassProperty(c.obj, "Link", c.target, link);
    EXPECT_EQ(link, other.get());

    zol::SetInheritedMethod(c.obj, "OnChange", handler, c.target);
    plat::TMethod m;
    zol::GetInheritedMethod(c.obj, "OnChange", c.target, m);
    EXPECT_EQ(m, handler);

    std::vector<String> marks = {who + " link"};
    if (who == "proxy")
      marks.push_back("proxy event");
    EXPECT_EQ(c.acted->Marks, marks);
  }
  // A property that is not there: the inherited routines' messages, the platform's error on a
  // framework object.
  Variant v;
  plat::TMethod m;
  plat::TObject* o = nullptr;
  EXPECT_EQ(raised([&] { zol::SetInheritedProperty(proxy.get(), "Nope", Variant(1)); }),
            "SetInheritedPropValue: Property [Nope] not found.");
  EXPECT_EQ(raised([&] { zol::GetInheritedProperty(other.get(), "Nope", proxy.get(), v); }),
            "GetInheritedPropValue: Property [Nope] not found.");
  EXPECT_EQ(raised([&] { zol::SetInheritedMethod(proxy.get(), "Nope", m); }),
            "SetInheritedPropValue: Property [Nope] not found.");
  EXPECT_EQ(raised([&] { zol::GetInheritedClassProperty(proxy.get(), "Nope", nullptr, o); }),
            "GetInheritedPropValue: Property [Nope] not found.");
  EXPECT_THROW(zol::SetInheritedProperty(control.get(), "Nope", Variant(1)), plat::EPropertyError);
}

TEST(ZolRTTI, ComponentPropsFromLinesAndFormPropertyLists) {
  auto obj = make<TRttiBase>();
  plat::TAutoFree<plat::TStringList> lines(plat::NewObject<plat::TStringList>());
  lines->SetText("Count=12\nCaption=a=b\nNope=1\nno separator\nFlag=True\n");
  zol::SetComponentProps(obj.get(), lines.get());
  EXPECT_EQ(obj->Count, 12);
  EXPECT_EQ(obj->Caption(), "base(base:a=b)");
  EXPECT_TRUE(obj->Flag);
  zol::SetComponentProps(obj.get(), nullptr);

  plat::TStringList* list = nullptr;
  zol::GetExtFormProps(TRttiKeeper::StaticClass(), list);
  plat::TAutoFree<plat::TStringList> owned(list);
  ASSERT_NE(list, nullptr);
  std::vector<String> expected = {"Name", "Tag",  "Caption", "Title",   "Count",
                                  "Bits", "Flag", "Link",    "OnChange"};
  EXPECT_EQ(list->ToStringArray(), expected);
  plat::TStringList* again = list;
  zol::GetExtFormProps(TRttiBase::StaticClass(), again);
  EXPECT_EQ(again, list);
  EXPECT_EQ(list->Count(), int(expected.size()));

  zol::RemoveFormProps(list, "TITLE");
  zol::RemoveFormProps(list, "Nope");
  zol::RemoveFormProps(nullptr, "Name");
  expected.erase(expected.begin() + 3);
  EXPECT_EQ(list->ToStringArray(), expected);
}
