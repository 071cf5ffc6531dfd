// A terminal that has stopped reading (a frozen SSH client behind it) is
// hung up by the program itself: asked for its device attributes after a
// quiet spell while the program draws, it never answers. A terminal that
// reads and answers keeps its session however long nobody types.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

using Clock = std::chrono::steady_clock;

// The program asks after 15 s of quiet and waits 30 s for the answer.
constexpr Millis kMostBeforeHangUp{55'000};  // with room for a busy machine
constexpr Millis kLeastBeforeHangUp{40'000};

struct LivenessCase {
  const char* name;
  bool inClock;   // the Clock drawing every second, or the desktop still
  bool reading;   // the terminal reads (and so answers) or has stopped
};

void PrintTo(const LivenessCase& c, std::ostream* os) { *os << c.name; }

class PtyLiveness : public ::testing::TestWithParam<LivenessCase> {};

TEST_P(PtyLiveness, HangsUpOnlyATerminalThatHasStoppedReading) {
  const LivenessCase& c = GetParam();
  SpawnOptions o;
  o.program = NUVO_BINARY;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(c.inClock ? j.toClock("a") : j.toPrompt("q")) << j;
  p->settle(Millis{200});
  const auto quietFrom = Clock::now();
  std::optional<int> status;
  while (!status && Clock::now() - quietFrom < kMostBeforeHangUp) {
    if (c.reading) {
      p->pump(Millis{100});
    } else {
      std::this_thread::sleep_for(Millis{100});
    }
    status = p->waitExitUnread(Millis{0});
  }
  const auto after = std::chrono::duration_cast<Millis>(Clock::now() - quietFrom);
  if (c.reading) {
    EXPECT_FALSE(status) << "ended after " << after.count() << " ms with wait status " << *status;
    EXPECT_FALSE(AnyRowHas(*p, "[?")) << "an answer shown as typed text: " << p->rowText(2);
    if (c.inClock) {
      EXPECT_TRUE(AnyRowHas(*p, "Present Date:"));
    }
  } else {
    ASSERT_TRUE(status) << "still running " << after.count() << " ms after the terminal stopped reading";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << "wait status " << *status;
    EXPECT_GE(after, kLeastBeforeHangUp) << "hung up too soon";
    EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PtyLiveness,
                         ::testing::Values(LivenessCase{"StoppedInTheClock", true, false},
                                           LivenessCase{"StoppedAtTheDesktop", false, false},
                                           LivenessCase{"ReadingInTheClock", true, true},
                                           LivenessCase{"ReadingAtTheDesktop", false, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace nuvo::pty
