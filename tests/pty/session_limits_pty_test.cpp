// The host's limits on a run (--idle, --lifetime): the program ends when one
// passes, whatever the terminal does (also one that has stopped reading),
// gives the terminal back, says why in one line and ends with the limit's
// status. Keys start the idle time again; the lifetime holds anyway.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

using Clock = std::chrono::steady_clock;

struct LimitCase {
  const char* name;
  std::vector<std::string> args;
  bool inClock;      // the Clock drawing every second, or the start-up notice
  bool reading;      // the terminal reads, or has stopped reading
  bool typing;       // a key every half second (Down, which changes nothing here)
  int status;        // the exit status
  Millis least;      // from the start
  const char* said;  // the line it ends with
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class PtySessionLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PtySessionLimits, EndsWhenALimitPassesAndSaysWhy) {
  const LimitCase& c = GetParam();
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.args = c.args;
  std::string error;
  const auto started = Clock::now();
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(c.inClock ? j.toClock("a") : j.notice()) << j;
  const Millis most{12'000};  // every case ends within a few seconds; room for a busy machine
  std::optional<int> status;
  auto lastKey = Clock::now();
  while (!status && Clock::now() - started < most) {
    if (c.typing && Clock::now() - lastKey >= Millis{500}) {
      p->write("\x1b[B");
      lastKey = Clock::now();
    }
    if (c.reading) {
      p->pump(Millis{50});
      status = p->waitExit(Millis{0});
    } else {
      std::this_thread::sleep_for(Millis{50});
      status = p->waitExitUnread(Millis{0});
    }
  }
  const auto after = std::chrono::duration_cast<Millis>(Clock::now() - started);
  ASSERT_TRUE(status) << "still running after " << after.count() << " ms";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.status) << "wait status " << *status;
  EXPECT_GE(after, c.least) << "ended too soon";
  if (c.reading) {
    p->pump(Millis{100});
    EXPECT_NE(p->output().find(c.said), std::string::npos) << p->output().substr(p->output().size() - 200);
    EXPECT_TRUE(AnyRowHas(*p, c.said));
    EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PtySessionLimits,
    ::testing::Values(
        LimitCase{"IdleAtTheNotice", {"--idle", "2"}, false, true, false, 124, Millis{2000},
                  "Nuvo: no key for 2 seconds; the session has ended."},
        LimitCase{"KeysKeepTheIdleTimeButNotTheLifetime", {"--idle=2", "--lifetime", "4"}, false, true, true, 125,
                  Millis{4000}, "Nuvo: the session has lasted 4 seconds; it has ended."},
        LimitCase{"IdleInTheClockOnATerminalThatStoppedReading", {"--idle", "3"}, true, false, false, 124,
                  Millis{3000}, ""}),
    [](const ::testing::TestParamInfo<LimitCase>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace nuvo::pty
