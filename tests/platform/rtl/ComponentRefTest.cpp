// Weak references to components: they answer the component while it lives and null from the
// moment it starts to go, and they never keep it alive.
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A component that looks at a reference to itself while it goes, and one whose construction
// fails after the reference was taken.
class TWatched : public TComponent {
  PLAT_CLASS(TWatched, TComponent)
public:
  void Create(TComponent* AOwner) override {
    inherited::Create(AOwner);
    if (Self)
      *Self = this;
    if (FailConstruction)
      throw Exception("refused");
  }
  TComponentRef<TWatched>* Self = nullptr;
  TComponent** SeenWhileGoing = nullptr;
  static inline bool FailConstruction = false;

protected:
  void Destroy() override {
    if (Self && SeenWhileGoing)
      *SeenWhileGoing = Self->Get();
    inherited::Destroy();
  }
};

PLAT_IMPLEMENT_CLASS(TWatched, TComponent)

} // namespace

TEST(ComponentRef, AnswersTheComponentUntilItStartsToGo) {
  auto* c = NewComponent<TWatched>(nullptr);
  TComponentRef<TWatched> a = c;
  TComponentRef<TWatched> b;
  b = a;
  EXPECT_EQ(a.Get(), c);
  EXPECT_EQ(b.Get(), c);
  EXPECT_TRUE(a);
  TComponent* seen = c;
  c->Self = &a;
  c->SeenWhileGoing = &seen;
  c->Free();
  EXPECT_EQ(seen, nullptr) << "null already while the component is being destroyed";
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_EQ(b.Get(), nullptr);
  EXPECT_FALSE(b);
}

TEST(ComponentRef, NullEmptyResetAndReassign) {
  TComponentRef<TComponent> r;
  EXPECT_EQ(r.Get(), nullptr);
  r = nullptr;
  EXPECT_EQ(r.Get(), nullptr);
  auto* one = NewComponent<TComponent>(nullptr);
  auto* two = NewComponent<TComponent>(nullptr);
  r = one;
  r = two;
  one->Free();
  EXPECT_EQ(r.Get(), two) << "the first component's end does not touch a reference moved on";
  r.Reset();
  EXPECT_EQ(r.Get(), nullptr);
  two->Free();
}

TEST(ComponentRef, AnOwnerFreesItsComponentsAndTheirReferencesFollow) {
  auto* owner = NewComponent<TComponent>(nullptr);
  auto* child = NewComponent<TComponent>(owner);
  TComponentRef<TComponent> r = child;
  owner->Free();
  EXPECT_EQ(r.Get(), nullptr);
}

TEST(ComponentRef, AFailedConstructionLeavesTheReferenceNull) {
  TComponentRef<TWatched> r;
  TWatched::FailConstruction = true;
  struct TReset {
    ~TReset() { TWatched::FailConstruction = false; }
  } reset;
  auto* c = new TWatched();
  c->Self = &r;
  EXPECT_THROW(Construct(c, static_cast<TComponent*>(nullptr)), Exception);
  EXPECT_EQ(r.Get(), nullptr);
}
