// Lines shared by many holders until one of them changes its own.
#include "components/gui_texts.h"
#include "components/zolGUITypes.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using zol::TZolServerMessages;
using zol::TZolSharedLines;

// Server messages freed when the returned TAutoFree leaves scope.
plat::TAutoFree<TZolServerMessages> newMessages() {
  return plat::TAutoFree<TZolServerMessages>(plat::NewObject<TZolServerMessages>());
}

TEST(SharedLines, ReadingNeverCopiesAndEditingCopiesOnceForItsHolderOnly) {
  // Make wraps the text as shared lines; both holders below read them without a copy.
  const TZolSharedLines::TShared text = TZolSharedLines::Make("a\nb");
  TZolSharedLines first(text);
  TZolSharedLines second;
  second.Assign(first);
  EXPECT_EQ(&first.Read(), text.get());
  EXPECT_EQ(&second.Read(), text.get()) << "a holder without its own lines shares them";

  // Edit copies the shared lines into the holder's own list on first use and returns that list
  // afterwards.
  plat::TStringList* own = second.Edit();
  EXPECT_TRUE(second.HasOwn());
  EXPECT_EQ(second.Edit(), own) << "copied once";
  EXPECT_EQ(own->Text(), "a\r\nb\r\n");
  own->Add("c");
  EXPECT_EQ(second.Read().Count(), 3);
  EXPECT_EQ(text->Count(), 2) << "the shared lines never change";
  EXPECT_FALSE(first.HasOwn());

  // From a holder with its own lines comes a copy; from one without, the shared lines again.
  TZolSharedLines third;
  // Assigning from a holder with its own lines gives a separate copy, so later edits to the source
  // do not reach it.
  third.Assign(second);
  EXPECT_TRUE(third.HasOwn());
  EXPECT_EQ(third.Read().Text(), "a\r\nb\r\nc\r\n");
  second.Edit()->Clear();
  EXPECT_EQ(third.Read().Count(), 3);
  // Assigning from a holder without its own lines drops the copy and shares again.
  third.Assign(first);
  EXPECT_FALSE(third.HasOwn());
  EXPECT_EQ(&third.Read(), text.get());

  // A holder with no lines reads as empty and can still be edited.
  TZolSharedLines none;
  EXPECT_EQ(none.Read().Count(), 0);
  none.Edit()->Add("x");
  EXPECT_EQ(none.Read().Text(), "x\r\n");
}

TEST(SharedLines, MessageTemplatesShareTheDefaultsUntilOneHolderChangesItsOwn) {
  auto a = newMessages();
  auto b = newMessages();
  // New message sets share the default templates, and IsDefault checks them without copying.
  EXPECT_EQ(&a->TerminateLines().Read(), &b->TerminateLines().Read());
  EXPECT_EQ(&a->ExceptionLines().Read(), &b->ExceptionLines().Read());
  EXPECT_TRUE(a->IsDefault()) << "checking the defaults copies nothing";
  EXPECT_FALSE(a->TerminateLines().HasOwn());

  // Changing one holder's template gives it its own lines and marks that template as stored.
  a->TerminateTemplate()->SetText("<p>[###message###]</p>");
  EXPECT_EQ(a->TerminateLines().Read().Text(), "<p>[###message###]</p>\r\n");
  EXPECT_EQ(b->TerminateLines().Read().Text(), a->InvalidSessionLines().Read().Text())
      << "the other holder keeps the default";
  EXPECT_TRUE(a->IsTerminateTemplateStored());
  EXPECT_FALSE(b->IsTerminateTemplateStored());

  // Assign shares what the source shares and copies what it changed.
  b->Assign(a.get());
  // The changed template is copied and the unchanged one still shared, so clearing the source
  // afterwards leaves the copy at one line.
  EXPECT_EQ(b->TerminateLines().Read().Text(), "<p>[###message###]</p>\r\n");
  EXPECT_NE(&b->TerminateLines().Read(), &a->TerminateLines().Read());
  EXPECT_EQ(&b->ExceptionLines().Read(), &a->ExceptionLines().Read());
  a->TerminateTemplate()->Clear();
  EXPECT_EQ(b->TerminateLines().Read().Count(), 1);
}

TEST(SharedLines, HoldersReadTheSharedDefaultsWhileOthersChangeTheirOwn) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  const std::string page = newMessages()->TerminateLines().Read().Text();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &page] {
      for (int i = 0; i < kRounds; ++i) {
        auto m = newMessages();
        auto copy = newMessages();
        copy->Assign(m.get());
        // Half the rounds change the source after it was copied; the copy must keep the defaults
        // either way.
        if ((t + i) % 2 == 0) {
          m->TerminateTemplate()->Add("<p>" + std::to_string(i) + "</p>");
          m->ExceptionTemplate()->Clear();
          // Adding one line to the default gives 7, so the default terminate template holds 6
          // lines.
          ASSERT_EQ(m->TerminateLines().Read().Count(), 7);
          ASSERT_TRUE(m->IsExceptionTemplateStored());
        }
        ASSERT_EQ(copy->TerminateLines().Read().Text(), page);
        ASSERT_FALSE(copy->IsExceptionTemplateStored());
      }
    });
  for (std::thread& t : threads)
    t.join();
}

} // namespace
