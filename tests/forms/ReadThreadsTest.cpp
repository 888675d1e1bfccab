// Sessions on their own threads read forms at the same time; one holds a frame read inline
// inside its form's read, one leaves references pending.
#include "components/zolGUIRTTI.h"
#include "forms/zolGUIModuleReg.h"
#include "platform/sys/Threads.h"

#include "FakeSessions.h"
#include "FormTestClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace formtest;

struct ThreadRead {
  plat::TClass Class;
  const char* Name;
  const char* Child; // a component the read must have made
};

TEST(ReadThreads, SessionsReadAtOnceAndFinish) {
  // The loader alone is under test: its forms' controls stay off the browser road whatever mode an
  // earlier test left behind (a started server module switches the process to web mode).
  zol::TZolWebModeScope designMode{true, plat::GetCurrentThreadId()};
  RegisterFormTestClasses();
  FakeSessionRoad road;
  zol::zolGUI_InitModuleReg();
  const std::vector<ThreadRead> reads = {
      {TFormTestWithFrame::StaticClass(), "FormWithFrame", "Frame"},
      {TFormTestRef::StaticClass(), "FormRef", "Button2"},
      {TFormTestLevel3::StaticClass(), "FormLevel3", "Button3"},
      {TFormTestLevel1::StaticClass(), "FormLevel1", "Panel1"},
  };
  constexpr int kReads = 20;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (const ThreadRead& r : reads)
    threads.emplace_back([&wrong, r] {
      TFakeSession session;
      SessionScope scope(&session);
      for (int i = 0; i < kReads; ++i) {
        plat::TComponent* form = ReadForm(r.Class);
        session.Forms.push_back(form);
        if (form->Name() != r.Name || !form->FindComponent(r.Child) ||
            (r.Class == TFormTestRef::StaticClass() &&
             plat::ObjectAs<stest::TTestControl>(form->FindComponent("Button2"))->Link))
          ++wrong;
        std::erase(session.Forms, form);
        form->Free();
      }
    });
  for (std::thread& t : threads)
    t.join();
  zol::zolGUI_DoneModuleReg();
  EXPECT_EQ(wrong.load(), 0);
}

} // namespace
