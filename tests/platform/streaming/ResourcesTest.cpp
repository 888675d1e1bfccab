/*
 * Registers binary form images as named resources and reads components from them. The suite turns
 * two form texts into binary once and registers each under a class name. The tests look resources
 * up by name, read them through a read-only stream, and use InitInheritedComponent to fill a
 * derived form from every class level's image, ancestor first, in one loading phase. The last test
 * checks that the global name-space lock nests for the thread holding it.
 */
#include "platform/streaming/test_classes.h"

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/GlobalNames.h"
#include "platform/streaming/Resources.h"

#include <gtest/gtest.h>

#include <string>

using namespace plat;
using namespace stest;

namespace {

void registerText(const char* name, const std::string& text) {
  // Resources point into memory that lives as long as the program.
  static std::vector<std::string> kept;
  // Reserving room stops the vector from reallocating for up to 16 entries, so data() pointers
  // already handed to RegisterResource stay valid. Only two are registered here.
  kept.reserve(16);
  kept.push_back(TextToBinary(text));
  RegisterResource(name, reinterpret_cast<const uint8_t*>(kept.back().data()), kept.back().size());
}

class Resources : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    RegisterTestClasses();
    registerText("TTestForm", "object Form1: TTestForm\n"
                              "  Caption = 'Base'\n"
                              "  object Button1: TTestControl\n"
                              "    Count = 1\n"
                              "    Link = Button1\n"
                              "  end\n"
                              "end\n");
    // Registered in lower case; the lookup ignores case, so it is still found for
    // TTestDerivedForm.
    registerText("ttestderivedform", "inherited Form1: TTestDerivedForm\n"
                                     "  Caption = 'Derived'\n"
                                     "  inherited Button1: TTestControl\n"
                                     "    Count = 2\n"
                                     "  end\n"
                                     "  object Panel1: TTestControl\n"
                                     "    Link = Button1\n"
                                     "  end\n"
                                     "end\n");
  }
};

} // namespace

TEST_F(Resources, AreFoundWithoutRegardToCase) {
  ASSERT_NE(FindResource("TTESTFORM"), nullptr);
  EXPECT_EQ(FindResource("ttestform"), FindResource("TTestForm"));
  EXPECT_EQ(FindResource("TNOPE"), nullptr);

  TAutoFree<TResourceStream> stream(NewObject<TResourceStream>("TTestForm"));
  char sig[4];
  stream->ReadBuffer(sig, 4);
  EXPECT_EQ(std::string(sig, 4), "TPF0");
  EXPECT_EQ(stream->Size(), int64_t(FindResource("TTESTFORM")->Size));
  // A negative position is not clamped: Seek returns -1.
  EXPECT_EQ(stream->Seek(-1, soBeginning), -1);
  EXPECT_EQ(stream->Seek(0, soEnd), stream->Size());
  // At the end, Read returns 0 instead of raising, unlike ReadBuffer.
  EXPECT_EQ(stream->Read(sig, 4), 0);
  try {
    stream->WriteBuffer(sig, 1);
    ADD_FAILURE();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, "Can't write to a read-only resource stream");
  }
  try {
    TAutoFree<TResourceStream> missing(NewObject<TResourceStream>("TNOPE"));
    ADD_FAILURE();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource TNOPE not found");
  }
}

TEST_F(Resources, EveryClassLevelIsReadDeepestAncestorFirst) {
  TAutoFree<TTestDerivedForm> form(NewComponent<TTestDerivedForm>(nullptr));
  // The walk stops at TTestControl and reads TTestForm's image, then TTestDerivedForm's, into the
  // same form.
  EXPECT_TRUE(InitInheritedComponent(form.get(), TTestControl::StaticClass()));
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption, "Derived");
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Button1->Count, 2);
  // Button1's self-reference comes from the base level, while its Count of 2 comes from the
  // derived level.
  EXPECT_EQ(form->Button1->Link, form->Button1);
  ASSERT_NE(form->Panel1, nullptr);
  EXPECT_EQ(form->Panel1->Link, form->Button1);
  EXPECT_EQ(form->ComponentCount(), 2);
  // One loading phase for both levels: Loaded once each, after everything.
  EXPECT_EQ(form->LoadedCalls, 1);
  EXPECT_EQ(form->Button1->LoadedCalls, 1);
  EXPECT_EQ(form->Panel1->LoadedCalls, 1);
  // No loading list is left over once both levels are done.
  EXPECT_EQ(GlobalLoaded(), nullptr);

  // The walk stops at the root ancestor: only the first level is read.
  TAutoFree<TTestForm> base(NewComponent<TTestForm>(nullptr));
  EXPECT_TRUE(InitInheritedComponent(base.get(), TTestControl::StaticClass()));
  EXPECT_EQ(base->Caption, "Base");

  // No level has a resource.
  TAutoFree<TTestControl> none(NewComponent<TTestControl>(nullptr));
  // False when no class level has an image. ReadComponentRes then raises EResNotFound.
  EXPECT_FALSE(InitInheritedComponent(none.get(), TComponent::StaticClass()));
  EXPECT_THROW(ReadComponentRes("TTestControl", none.get()), EResNotFound);
}

TEST_F(Resources, NameSpaceLockIsReentrantForItsWriter) {
  TMultiReadExclusiveWriteSynchronizer& sync = GlobalNameSpace();
  sync.BeginWrite();
  // The second BeginWrite, and the BeginRead inside the write, come from the same thread and must
  // nest rather than wait for themselves.
  sync.BeginWrite();
  sync.BeginRead();
  sync.EndRead();
  sync.EndWrite();
  sync.EndWrite();
  sync.BeginRead();
  sync.BeginRead();
  sync.EndRead();
  sync.EndRead();
}
