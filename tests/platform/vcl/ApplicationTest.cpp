/*
 * Tests the process-wide TApplication, which the fixture creates in SetUp and ends in TearDown.
 * Posted callbacks are handled in the order posted. Run loops until Terminate and passes
 * exceptions to OnException, where Recorder keeps the sender and message of each. A replaced run
 * routine and HandleMessage's passing on of exceptions are checked separately.
 */
#include "platform/vcl/Application.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

using namespace plat;

namespace {

class Recorder : public TObject {
  PLAT_CLASS(Recorder, TObject)
public:
  // Rethrows the exception_ptr to reach the Exception's Message.
  void OnException(TObject* Sender, std::exception_ptr E) {
    Senders.push_back(Sender);
    try {
      std::rethrow_exception(E);
    } catch (const Exception& e) {
      Messages.push_back(e.Message);
    }
  }
  std::vector<TObject*> Senders;
  std::vector<std::string> Messages;
};
PLAT_IMPLEMENT_CLASS(Recorder, TObject)

class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override { App = CreateApplication(); }
  void TearDown() override { DoneApplication(); }
  TApplication* App = nullptr;
};

} // namespace

TEST_F(ApplicationTest, OneApplicationPerProcess) {
  EXPECT_EQ(Application(), App);
  // A second CreateApplication returns the instance that already exists.
  EXPECT_EQ(CreateApplication(), App);
  DoneApplication();
  EXPECT_EQ(Application(), nullptr);
  // Created again so TearDown's DoneApplication has an application to end.
  App = CreateApplication();
}

TEST_F(ApplicationTest, MessagesAreHandledInTheOrderPosted) {
  std::vector<int> order;
  // An empty queue reports false.
  EXPECT_FALSE(App->ProcessMessage());
  App->PostMessage([&] { order.push_back(1); });
  // A message without a callback is handled without effect and leaves the order alone.
  App->PostMessage();
  App->PostMessage([&] { order.push_back(2); });
  App->ProcessMessages();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(App->Terminated());
}

TEST_F(ApplicationTest, TheDefaultRunEndsWithTerminateAndSurvivesExceptions) {
  Recorder rec;
  App->OnException = TExceptionEvent(&rec, &Recorder::OnException);
  App->PostMessage([] { throw EConvertError("first"); });
  // Abort raises an exception that reaches no handler, so only "first" is recorded.
  App->PostMessage([] { Abort(); });
  // Another thread ends the loop once both messages have been handled.
  std::promise<void> handled;
  // Queued after the first two, so the promise, and with it Terminate, comes only after both have
  // been handled.
  App->PostMessage([&handled] { handled.set_value(); });
  std::thread other([this, &handled] {
    handled.get_future().wait();
    App->Terminate();
  });
  // Blocks on this thread until the other thread calls Terminate.
  App->Run();
  other.join();
  EXPECT_TRUE(App->Terminated());
  EXPECT_EQ(rec.Messages, (std::vector<std::string>{"first"})) << "an abort is silent";
  EXPECT_EQ(rec.Senders, (std::vector<TObject*>{App}));
}

TEST_F(ApplicationTest, AReplacedRunRoutineRunsInstead) {
  bool ran = false;
  // The replacement runs instead of the loop and never calls Terminate, so Terminated stays false.
  App->SetRunProc([&] { ran = true; });
  App->Run();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(App->Terminated());
}

TEST_F(ApplicationTest, HandleMessageLetsTheExceptionGoToItsCaller) {
  App->PostMessage([] { throw EConvertError("out"); });
  // Unlike Run, HandleMessage does not give the exception to OnException.
  EXPECT_THROW(App->HandleMessage(), EConvertError);
}

TEST_F(ApplicationTest, WithoutAHandlerExceptionsGoToStandardError) {
  testing::internal::CaptureStderr();
  try {
    throw EConvertError("shown");
  } catch (...) {
    // Called inside the catch so the exception being handled is current; with no handler its
    // message is written to stderr followed by a newline.
    App->HandleException(nullptr);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
}
