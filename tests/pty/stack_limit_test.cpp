// The real program under a small stack limit, set before it starts as
// `ulimit -s` would: a deep chain of screens ends in the program's own
// "Out of stack space" report and a terminal put back as it was; a stack too
// small to start on gives one line on stderr and the fatal status, with the
// terminal never touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

std::unique_ptr<PtyProcess> SpawnWithStack(std::uint64_t kib) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.stackLimit = kib * 1024;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  EXPECT_TRUE(p) << error;
  return p;
}

bool AltSendsEscape(const PtyProcess& p) {
  return PrivateModeSet(p.output(), 1036) || PrivateModeSet(p.output(), 1039);
}

struct StackCase {
  std::uint64_t kib;
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.kib << " KiB"; }

std::string CaseName(const ::testing::TestParamInfo<StackCase>& param) {
  return std::to_string(param.param.kib) + "KiB";
}

class PtyDeepChain : public ::testing::TestWithParam<StackCase> {};

// Options, Reload, again and again: two more activations each time round,
// until the chain is at the limit taken from the stack.
TEST_P(PtyDeepChain, EndsInTheReportAndARestoredTerminal) {
  auto p = SpawnWithStack(GetParam().kib);
  ASSERT_TRUE(p);
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPrompt("i")) << j;  // i ends the notice and stays for the desktop's prompt
  p->write("\rl\r");
  constexpr int kMostRounds = 1000;
  int rounds = 1;
  std::optional<int> ended;
  while (rounds < kMostRounds && !AnyRowHas(*p, "Out of stack space") && !ended) {
    for (int i = 0; i < 10; ++i) p->write("i\rl\r");
    rounds += 10;
    p->settle(Millis{30}, Millis{2000});
    ended = p->waitExit(Millis{0});
  }
  ASSERT_FALSE(ended) << "ended after " << rounds << " rounds with wait status " << *ended << ", no report";
  ASSERT_TRUE(p->waitFor([](const PtyProcess& t) { return AnyRowHas(t, "Hit any key to return to system"); }))
      << "after " << rounds << " rounds: " << p->rowText(2);
  EXPECT_TRUE(AnyRowHas(*p, "Out of stack space in module NUVO     at address 0E1B:0208"));
  // Room for a few dozen activations at the least, even with the sanitizers.
  EXPECT_GE(rounds, 15);
  std::optional<int> status;
  for (int tries = 0; tries < 50 && !status; ++tries) {
    p->write("k");
    status = p->waitExit(Millis{200});
  }
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255) << "wait status " << *status;
  EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
  EXPECT_TRUE(LastSgrIsReset(p->output()));
  EXPECT_FALSE(AltSendsEscape(*p));
  EXPECT_TRUE(p->cursorVisible());
  EXPECT_TRUE(ScreenIsEmpty(*p));
}

INSTANTIATE_TEST_SUITE_P(Limits, PtyDeepChain, ::testing::Values(StackCase{192}, StackCase{256}, StackCase{512}),
                         CaseName);

class PtyTooSmallStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(PtyTooSmallStack, OneLineOnStderrAndTheTerminalUntouched) {
  auto p = SpawnWithStack(GetParam().kib);
  ASSERT_TRUE(p);
  const auto status = p->waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255) << "wait status " << *status;
  const std::string& out = p->output();
  const std::string line =
      "nuvo: the stack limit (" + std::to_string(GetParam().kib) + " KiB) is too small; nuvo needs at least 192 KiB";
  EXPECT_EQ(out.rfind(line, 0), 0u) << ::testing::PrintToString(out);
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_EQ(out.find('\n'), out.size() - 1) << ::testing::PrintToString(out);
  EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
}

// From the least stack the loader and the C and C++ libraries start on
// (about 16 KiB) the program itself says the stack is too small.
INSTANTIATE_TEST_SUITE_P(Limits, PtyTooSmallStack,
                         ::testing::Values(StackCase{16}, StackCase{24}, StackCase{32}, StackCase{48}, StackCase{64},
                                           StackCase{128}, StackCase{191}),
                         CaseName);

class PtyTinyStack : public ::testing::TestWithParam<StackCase> {};

// Below that the kernel and the loader may not get as far as the program:
// exec ends in SIGSEGV before the first instruction of it, as it does for
// any program (`true` included), more or less often as the stack's start is
// placed at random. So each try ends either in the one line or in that
// SIGSEGV with nothing written, the terminal untouched, and never anything
// else.
TEST_P(PtyTinyStack, EndsInTheLineOrBeforeTheProgramRuns) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto p = SpawnWithStack(GetParam().kib);
    ASSERT_TRUE(p);
    const auto status = p->waitExit();
    ASSERT_TRUE(status);
    const std::string& out = p->output();
    if (WIFSIGNALED(*status)) {
      EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
      EXPECT_EQ(out, "");
    } else {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255) << "wait status " << *status;
      EXPECT_EQ(out.rfind("nuvo: the stack limit (" + std::to_string(GetParam().kib) + " KiB) is too small", 0), 0u)
          << ::testing::PrintToString(out);
    }
    EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, PtyTinyStack, ::testing::Values(StackCase{4}, StackCase{8}, StackCase{12}), CaseName);

}  // namespace
}  // namespace nuvo::pty
