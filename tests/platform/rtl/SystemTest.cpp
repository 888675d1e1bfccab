/*
 * Checks the exit-procedure machinery and the program argument store. Procedures reached through
 * SetExitProc run before those added by AddExitProc, which run newest first. gCalls records the
 * order, and gSaved carries the chain's next link from one chain procedure to the next.
 */
#include "platform/rtl/System.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

std::vector<std::string> gCalls;
TExitProcedure gSaved = nullptr;

void chainFirst() {
  gCalls.push_back("chain first");
  // Handing control on this way is what makes chainSecond run after chainFirst in the chain.
  SetExitProc(gSaved);
}
void chainSecond() {
  gCalls.push_back("chain second");
}
void refuse() {
  gCalls.push_back("refuse");
  // Reinstalling itself before Abort lets the test check that ExitProc still points here after the
  // exception.
  SetExitProc(&refuse);
  Abort();
}
void registeredA() {
  gCalls.push_back("A");
}
void registeredB() {
  gCalls.push_back("B:" + std::to_string(ExitCode.load()));
  throw Exception("ignored");
}

} // namespace

TEST(ExitProcedures, TheChainRunsFirstThenTheRegisteredOnesNewestFirst) {
  gCalls.clear();
  SetExitProc(&chainSecond);
  gSaved = ExitProc();
  SetExitProc(&chainFirst);
  AddExitProc(&registeredA);
  AddExitProc(&registeredB);
  // The recorded B:3 shows that ExitCode already holds the argument when registered procedures
  // run. A still runs after B's exception.
  RunExitProcedures(3);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"chain first", "chain second", "B:3", "A"}));
  EXPECT_EQ(ExitProc(), nullptr);
  gCalls.clear();
  RunExitProcedures(0);
  EXPECT_TRUE(gCalls.empty()) << "each procedure runs once";
  ExitCode = 0;
}

TEST(ExitProcedures, AChainProcedureThatRaisesRefusesTheEnd) {
  gCalls.clear();
  SetExitProc(&refuse);
  AddExitProc(&registeredA);
  EXPECT_THROW(RunExitProcedures(1), EAbort);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"refuse"})) << "nothing after the refusal ran";
  EXPECT_EQ(ExitProc(), &refuse);
  SetExitProc(nullptr);
  gCalls.clear();
  RunExitProcedures(0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A"}));
  ExitCode = 0;
}

TEST(ProgramArguments, AreKeptAsGiven) {
  const char* argv[] = {"prog", "/port=1", "two words"};
  SetProgramArguments(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(0), "prog");
  EXPECT_EQ(ParamStr(2), "two words");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");
  SetProgramArguments(0, nullptr);
  EXPECT_EQ(ParamCount(), 0);
}
