/*
 * Tests the object and component model. It checks when Create, AfterConstruction,
 * BeforeDestruction and Destroy run, including after a failed construction, and creation by class
 * reference with its checks. It also covers owners freeing their components, name rules, free
 * notifications, Assign errors, method-pointer events, exception classes, and SupportsKept
 * compared against dynamic_cast. Overridden hooks append to gTrace, and a test clears it before
 * the steps whose exact call order it compares.
 */
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ObjectCast.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

using namespace plat;

namespace {

// Shared call log filled by the hooks of TBase, TDerived and TStepped. It keeps its content across
// tests until one clears it.
std::vector<std::string> gTrace;

// Logs each construction and destruction hook. Create logs Kind(), which already answers the
// derived override during construction, as shown by "Base.Create:derived".
class TBase : public TComponent {
  PLAT_CLASS(TBase, TComponent)
public:
  void Create(TComponent* AOwner) override {
    inherited::Create(AOwner);
    gTrace.push_back("Base.Create:" + Kind());
  }
  virtual std::string Kind() const { return "base"; }
  void AfterConstruction() override { gTrace.push_back("After:" + Kind()); }
  void BeforeDestruction() override { gTrace.push_back("Before:" + Name()); }

protected:
  void Destroy() override {
    gTrace.push_back("Destroy:" + Name());
    inherited::Destroy();
  }
};
PLAT_IMPLEMENT_CLASS(TBase, TComponent)

class TDerived : public TBase {
  PLAT_CLASS(TDerived, TBase)
public:
  std::string Kind() const override { return "derived"; }
  bool FailInCreate = false;
  // Makes the next TDerived construction throw. It resets itself before throwing, so only one
  // construction fails.
  static inline bool NextFails = false;
  void Create(TComponent* AOwner) override {
    inherited::Create(AOwner);
    if (NextFails) {
      NextFails = false;
      throw EConvertError("broken");
    }
  }
};
PLAT_IMPLEMENT_CLASS(TDerived, TBase)

// Holds a reference to another component and clears it when that one goes.
class TWatcher : public TComponent {
  PLAT_CLASS(TWatcher, TComponent)
public:
  TComponent* Target = nullptr;
  // FreeNotification asks c to call this watcher's Notification with opRemove when c goes.
  void SetTarget(TComponent* c) {
    Target = c;
    if (c)
      c->FreeNotification(this);
  }
  int Removals = 0;

protected:
  // The inherited handler runs first. Target is cleared only for the watched component, and each
  // such removal is counted.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Target) {
      Target = nullptr;
      ++Removals;
    }
  }
};
PLAT_IMPLEMENT_CLASS(TWatcher, TComponent)

class TAbstractPart : public TComponent {
  PLAT_CLASS(TAbstractPart, TComponent)
public:
  virtual void Run() = 0;
};
PLAT_IMPLEMENT_CLASS(TAbstractPart, TComponent)

class TPart : public TAbstractPart {
  PLAT_CLASS(TPart, TAbstractPart)
public:
  void Run() override {}
};
PLAT_IMPLEMENT_CLASS(TPart, TAbstractPart)

// Ends only through Free, as the proxies of the bridge do.
class TFreedOnly : public TComponent {
  PLAT_CLASS(TFreedOnly, TComponent)
protected:
  // Outside code cannot delete it directly, yet its class still gets a factory, as a later test
  // checks.
  ~TFreedOnly() override = default;
};
PLAT_IMPLEMENT_CLASS(TFreedOnly, TComponent)

} // namespace

TEST(Object, OverrideRunsDuringConstruction) {
  gTrace.clear();
  TDerived* d = NewComponent<TDerived>(nullptr);
  // Create sees the derived Kind, and AfterConstruction runs once, after the whole Create chain.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"Base.Create:derived", "After:derived"}));
  EXPECT_EQ(d->ClassName(), "TDerived");
  EXPECT_TRUE(d->InheritsFrom(TComponent::StaticClass()));
  EXPECT_TRUE(d->Is<TBase>());
  EXPECT_FALSE(d->Is<TWatcher>());
  d->Free();
}

TEST(Object, ThrowingConstructionRunsDestroyPath) {
  TComponent* owner = NewComponent<TComponent>(nullptr);
  gTrace.clear();
  TDerived::NextFails = true;
  EXPECT_THROW(NewComponent<TDerived>(owner), EConvertError);
  // Destroy ran (and took the half-built component out of its owner); AfterConstruction did not.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"Base.Create:derived", "Destroy:"}));
  EXPECT_EQ(owner->ComponentCount(), 0);
  owner->Free();
}

namespace {

// Built by a named construction step; either step or AfterConstruction may be told to raise.
class TStepped : public TObject {
  PLAT_CLASS(TStepped, TObject)
public:
  static inline bool StepFails = false;
  static inline bool AfterFails = false;
  // A construction step with arguments. Called with "x" and 2, it logs Step:x2 and raises when
  // StepFails is set.
  void CreateWith(const std::string& Label, int Count) {
    gTrace.push_back("Step:" + Label + std::to_string(Count));
    if (StepFails)
      throw EConvertError("step");
  }
  void AfterConstruction() override {
    gTrace.push_back("After");
    if (AfterFails)
      throw EListError("after");
  }
  void BeforeDestruction() override { gTrace.push_back("Before"); }

protected:
  void Destroy() override { gTrace.push_back("Destroy"); }
};
PLAT_IMPLEMENT_CLASS(TStepped, TObject)

} // namespace

// A named construction step is a constructor call like Create: AfterConstruction follows it, and
// when either raises the destroy path runs (BeforeDestruction does not) and the error goes on.
TEST(Object, NamedConstructionStepsFollowTheConstructorRules) {
  struct Case {
    const char* name;
    bool stepFails;
    bool afterFails;
    std::vector<std::string> trace;
  } const cases[] = {
      {"built", false, false, {"Step:x2", "After"}},
      {"step raises", true, false, {"Step:x2", "Destroy"}},
      {"AfterConstruction raises", false, true, {"Step:x2", "After", "Destroy"}},
  };
  for (const Case& c : cases) {
    gTrace.clear();
    TStepped::StepFails = c.stepFails;
    TStepped::AfterFails = c.afterFails;
    TStepped* obj = nullptr;
    // When construction raises, NewObjectBy never returns, so obj stays null and nothing is freed.
    if (c.stepFails || c.afterFails)
      EXPECT_ANY_THROW(obj = NewObjectBy<TStepped>(&TStepped::CreateWith, "x", 2)) << c.name;
    else
      obj = NewObjectBy<TStepped>(&TStepped::CreateWith, "x", 2);
    EXPECT_EQ(gTrace, c.trace) << c.name;
    if (obj)
      obj->Free();
  }
  // Clearing both switches keeps the construction below, and later tests, from failing.
  TStepped::StepFails = false;
  TStepped::AfterFails = false;

  // A step may also be any callable taking the object first.
  gTrace.clear();
  // NewInstanceOf runs no step, since the trace shows none. ConstructBy calls the lambda as the
  // step and then AfterConstruction.
  TStepped* obj = ConstructBy(NewInstanceOf<TStepped>(TStepped::StaticClass()),
                              [](TStepped* o) { o->CreateWith("y", 1); });
  EXPECT_EQ(gTrace, (std::vector<std::string>{"Step:y1", "After"}));
  obj->Free();
}

TEST(Object, InstancesByClassReferenceOnlyOfClassesThatFitAndCanBeMade) {
  // Null, a class outside TAbstractPart's hierarchy, and an abstract class each raise
  // EInvalidCast.
  for (TClass bad : {TClass(nullptr), TWatcher::StaticClass(), TAbstractPart::StaticClass()})
    EXPECT_THROW(NewInstanceOf<TAbstractPart>(bad), EInvalidCast) << (bad ? bad->Name : "null");
  // A concrete subclass passes, and the instance has TPart's class although it is typed as the
  // base.
  TAbstractPart* part = NewInstanceOf<TAbstractPart>(TPart::StaticClass());
  EXPECT_EQ(part->ClassType(), TPart::StaticClass());
  // Construct finishes the instance with a null owner and returns it, so it can be freed.
  Construct(part, nullptr)->Free();
}

TEST(Object, OwnerFreesComponentsLastFirst) {
  TComponent* owner = NewComponent<TComponent>(nullptr);
  for (const char* n : {"A", "B", "C"})
    NewComponent<TBase>(owner)->SetName(n);
  EXPECT_EQ(owner->ComponentCount(), 3);
  // FindComponent matches names without regard to case.
  EXPECT_EQ(owner->FindComponent("b")->Name(), "B");
  EXPECT_EQ(owner->FindComponent("x"), nullptr);
  gTrace.clear();
  owner->Free();
  // An owner frees its components newest first, and each one gets BeforeDestruction before
  // Destroy.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"Before:C", "Destroy:C", "Before:B", "Destroy:B", "Before:A",
                                              "Destroy:A"}));
}

TEST(Object, FreeingAComponentTakesItOutOfItsOwner) {
  TComponent* owner = NewComponent<TComponent>(nullptr);
  TBase* a = NewComponent<TBase>(owner);
  TBase* b = NewComponent<TBase>(owner);
  a->Free();
  ASSERT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), b);
  // After a goes, b moves to index 0, and index 1 is out of range.
  EXPECT_THROW(owner->Components(1), EListError);
  owner->Free();
}

TEST(Object, NamesAreValidatedAndUniqueWithinOwner) {
  TComponent* owner = NewComponent<TComponent>(nullptr);
  TBase* a = NewComponent<TBase>(owner);
  TBase* b = NewComponent<TBase>(owner);
  a->SetName("Button1");
  try {
    // Uniqueness ignores case, so BUTTON1 clashes with Button1.
    b->SetName("BUTTON1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message, "A component named BUTTON1 already exists");
  }
  try {
    // A name that starts with a digit is rejected.
    b->SetName("1x");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message, "'1x' is not a valid component name");
  }
  a->SetName("button1"); // renaming itself with another case is allowed
  EXPECT_EQ(a->Name(), "button1");
  owner->Free();
}

TEST(Object, FreeNotificationClearsReferences) {
  struct Case {
    const char* what;
    bool sameOwner;
    bool freeOwnerFirst;
  };
  // The cases are a target under another owner, a sibling under the same owner, and a shared owner
  // freed while the target is still alive.
  for (Case c :
       {Case{"other owners", false, false}, Case{"siblings", true, false}, Case{"owner freed", true, true}}) {
    SCOPED_TRACE(c.what);
    TComponent* ownerA = NewComponent<TComponent>(nullptr);
    TComponent* ownerB = c.sameOwner ? ownerA : NewComponent<TComponent>(nullptr);
    TWatcher* w = NewComponent<TWatcher>(ownerA);
    TBase* target = NewComponent<TBase>(ownerB);
    w->SetTarget(target);
    if (c.freeOwnerFirst) {
      // The target is the last component: it goes first and the watcher hears of it.
      ownerA->Free();
      continue;
    }
    // Freeing the target calls the watcher's Notification, which clears the pointer and counts
    // exactly one removal.
    target->Free();
    EXPECT_EQ(w->Target, nullptr);
    EXPECT_EQ(w->Removals, 1);
    ownerA->Free();
    if (ownerB != ownerA)
      ownerB->Free();
  }
}

TEST(Object, WatcherFreedFirstUnlinksItself) {
  TWatcher* w = NewComponent<TWatcher>(nullptr);
  TBase* target = NewComponent<TBase>(nullptr);
  w->SetTarget(target);
  // The watcher goes first, so the target must drop it from its notification list before it is
  // freed itself.
  w->Free();
  target->Free(); // must not touch the freed watcher (AddressSanitizer checks)
}

TEST(Object, CreateComponentByClassReference) {
  TComponent* c = CreateComponent(TDerived::StaticClass(), nullptr);
  EXPECT_EQ(c->ClassName(), "TDerived");
  c->Free();
  // TObject is no component class, so CreateComponent refuses it.
  EXPECT_THROW(CreateComponent(TObject::StaticClass(), nullptr), EInvalidCast);
}

TEST(Object, OnlyClassesThatCanBeMadeHaveAFactory) {
  // An abstract class gets no NewInstance factory at all.
  EXPECT_EQ(TAbstractPart::StaticClass()->NewInstance, nullptr);
  EXPECT_THROW(CreateComponent(TAbstractPart::StaticClass(), nullptr), EInvalidCast);
  // Both concrete classes are made through their factories and freed through Free.
  for (TClass made : {TPart::StaticClass(), TFreedOnly::StaticClass()}) {
    TComponent* c = CreateComponent(made, nullptr);
    EXPECT_EQ(c->ClassType(), made);
    c->Free();
  }
}

TEST(Object, AssignWithoutSupportRaises) {
  TComponent* a = NewComponent<TComponent>(nullptr);
  TBase* b = NewComponent<TBase>(nullptr);
  try {
    // TComponent cannot assign from a TBase, and the message names both classes.
    a->Assign(b);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TBase to a TComponent");
  }
  a->Free();
  b->Free();
}

namespace {
// OnClick counts calls and keeps the last sender. Other is there only to build an event that
// differs.
class TReceiver : public TObject {
public:
  void Create() {}

public:
  int Calls = 0;
  TObject* LastSender = nullptr;
  void OnClick(TObject* Sender) {
    ++Calls;
    LastSender = Sender;
  }
  void Other(TObject*) {}
};
} // namespace

TEST(Object, EventsCompareCallAndConvert) {
  TReceiver* r = NewObject<TReceiver>();
  TNotifyEvent e;
  EXPECT_FALSE(e.Assigned());
  e = TNotifyEvent(r, &TReceiver::OnClick);
  EXPECT_TRUE(Assigned(e));
  e(r);
  EXPECT_EQ(r->Calls, 1);
  EXPECT_EQ(r->LastSender, r);
  // Events compare equal only when both object and method match, so the same object with Other is
  // unequal.
  EXPECT_EQ(e, TNotifyEvent(r, &TReceiver::OnClick));
  EXPECT_FALSE(e == TNotifyEvent(r, &TReceiver::Other));
  // Converting to the untyped method form and back gives an event that still calls OnClick, even
  // with a null sender.
  TNotifyEvent back = TNotifyEvent::FromMethod(e.ToMethod());
  back(nullptr);
  EXPECT_EQ(r->Calls, 2);
  e.Clear();
  EXPECT_FALSE(e.Assigned());
  r->Free();
}

TEST(Exceptions, ClassNamesAndMessages) {
  try {
    // Abort raises EAbort with a fixed message.
    Abort();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EAbort");
    EXPECT_EQ(e.Message, "Operation aborted");
  }
  try {
    const Exception& base = EStringListError("List index out of bounds (3)");
    // Raise, called through a base reference, throws the object's own class, so the
    // EStringListError handler catches it.
    base.Raise();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.ClassName(), "EStringListError");
  }
}

namespace {

// Classes for the casts: a polymorphic base held twice (once beside each interface), so that the
// same class is reached through pointers at different offsets, and many classes besides, more
// than the casts' table of remembered answers holds.
struct INode {
  virtual ~INode() = default;
  int Pad = 0;
};
struct IFirst {
  virtual ~IFirst() = default;
};
struct ISecond {
  virtual ~ISecond() = default;
};
struct IThird {
  virtual ~IThird() = default;
};
struct TLeft : INode, IFirst {};
struct TRight : INode, ISecond {};
struct TBoth : TLeft, TRight {};
// Even N derive from IFirst and odd N from ISecond, so each of the many classes has a known answer
// for both casts.
template <int N> struct TMany : INode, std::conditional_t<N % 2 == 0, IFirst, ISecond> {};

// Every answer of SupportsKept checked against dynamic_cast, twice (the second from what was kept).
template <class I> void expectCastsAsDynamicCast(INode* Node, const char* What) {
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(SupportsKept<I>(Node), dynamic_cast<I*>(Node)) << What << ", round " << round;
}

// Holds one object of each TMany<N> in a tuple and checks both interface casts on every one, over
// the whole set twice.
template <int... N> void expectManyCasts(std::integer_sequence<int, N...>) {
  std::tuple<TMany<N>...> objects;
  for (int round = 0; round < 2; ++round)
    std::apply(
        [](auto&... o) {
          (expectCastsAsDynamicCast<IFirst>(static_cast<INode*>(&o), "many, first"), ...);
          (expectCastsAsDynamicCast<ISecond>(static_cast<INode*>(&o), "many, second"), ...);
        },
        objects);
}

} // namespace

TEST(Object, KeptCastsAnswerAsDynamicCastForEverySubobject) {
  TBoth both;
  TLeft left;
  TRight right;
  const struct {
    INode* Node;
    const char* What;
  } cases[] = {
      {static_cast<TLeft*>(&both), "both through its left node"},
      {static_cast<TRight*>(&both), "both through its right node"},
      {&left, "left"},
      {&right, "right"},
  };
  // Interleaved, so that an answer kept for one pointer is never taken for another.
  for (int round = 0; round < 3; ++round)
    for (const auto& c : cases) {
      expectCastsAsDynamicCast<IFirst>(c.Node, c.What);
      expectCastsAsDynamicCast<ISecond>(c.Node, c.What);
      expectCastsAsDynamicCast<IThird>(c.Node, c.What);
      expectCastsAsDynamicCast<TBoth>(c.Node, c.What);
    }
  // IFirst lies in TBoth's left branch, so a cast from the right node must go through the full
  // object and land on its IFirst part.
  EXPECT_EQ(SupportsKept<IFirst>(static_cast<INode*>(static_cast<TRight*>(&both))),
            static_cast<IFirst*>(&both));
  // A null pointer casts to null.
  EXPECT_EQ(SupportsKept<IFirst>(static_cast<INode*>(nullptr)), nullptr);

  // Runs 200 distinct classes through the casts.
  expectManyCasts(std::make_integer_sequence<int, 200>());

  TAutoFree<TComponent> base(NewComponent<TBase>(nullptr));
  TAutoFree<TComponent> derived(NewComponent<TDerived>(nullptr));
  for (int round = 0; round < 2; ++round) {
    // Kept casts also work on components: a TBase is not a TDerived, while a TDerived is both.
    EXPECT_EQ(SupportsKept<TDerived>(base.get()), nullptr);
    EXPECT_EQ(SupportsKept<TDerived>(derived.get()), derived.get());
    EXPECT_EQ(SupportsKept<TBase>(derived.get()), derived.get());
  }
}
