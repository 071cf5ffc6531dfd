// Signals from outside in every kind of moment: the start-up notice, a
// prompt, the running clock, a dialog's pause, the break report, the notice
// of a terminal too small. Every signal whose default action ends the
// program leaves the terminal clean and the conventional status; every stop
// signal hands the terminal back and a continue takes it again with the
// whole picture; a signal ignored by whoever started the program stays
// ignored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

// xterm still asked to send Alt as an Esc prefix.
bool AltSendsEscape(const PtyProcess& p) {
  return PrivateModeSet(p.output(), 1036) || PrivateModeSet(p.output(), 1039);
}

// What a handed-back terminal looks like.
bool TerminalIsClean(const PtyProcess& p) {
  return ScreenIsEmpty(p) && p.cursorVisible() && p.cursorRow() == 1 && p.cursorCol() == 1 &&
         SameModes(p.modes(), p.initialModes()) && LastSgrIsReset(p.output()) && !AltSendsEscape(p);
}

std::string Describe(const PtyProcess& p) {
  return "row 1: " + p.rowText(1) + "\nrow 2: " + p.rowText(2) + "\ncursor " + std::to_string(p.cursorRow()) + "," +
         std::to_string(p.cursorCol()) + (p.cursorVisible() ? " shown" : " hidden") +
         (SameModes(p.modes(), p.initialModes()) ? ", modes as found" : ", modes changed") +
         (LastSgrIsReset(p.output()) ? "" : ", colours left set") + (AltSendsEscape(p) ? ", Alt left as Esc" : "");
}

// The fake xterm has answered the first frame's queries: Alt sends Esc.
bool Answered(const PtyProcess& p) { return p.xtermMode(1036); }

// A moment of the program, and the journey there.
struct Moment {
  const char* name;
  int rows;
  std::function<void(PtyJourney&)> reach;
};

const std::vector<Moment>& Moments() {
  static const std::vector<Moment> moments = {
      {"StartUpNotice", 30, [](PtyJourney& j) { j.notice(); }},
      {"Prompt", 30, [](PtyJourney& j) { j.toPromptCursor("q"); }},
      {"RunningClock", 30,
       [](PtyJourney& j) {
         if (!j.toClock("a")) return;
         const std::string before = j.process().text(5, 23, 11);
         j.typeUntil("", "the clock's next second", [&](const PtyProcess& t) { return t.text(5, 23, 11) != before; });
       }},
      {"DialogPause", 30,
       [](PtyJourney& j) {
         j.toPrompt("f")
             .typeUntil("\r", "the File menu's Find, the cursor shown",
                        [](const PtyProcess& t) { return t.cursorVisible() && t.text(3, 5, 4) == "Find"; })
             .typeUntil("f\r", "Find's question, the cursor shown",
                        [](const PtyProcess& t) { return t.cursorVisible() && t.text(6, 7, 11) == "Find what? "; })
             .typeUntil("letter.txt\r", "FILE NOT FOUND",
                        [](const PtyProcess& t) { return AnyRowHas(t, "FILE NOT FOUND"); });
       }},
      {"BreakReport", 30,
       [](PtyJourney& j) {
         j.toPromptCursor("q").typeUntil("\x03", "the break report", [](const PtyProcess& t) {
           return AnyRowHas(t, "Hit any key to return to system");
         });
       }},
      {"TooSmallNotice", 24,
       [](PtyJourney& j) {
         j.notice().typeUntil("k", "the notice of a terminal too small",
                              [](const PtyProcess& t) { return AnyRowHas(t, "80x30"); });
       }},
  };
  return moments;
}

// Reaches moment `m` on `p`, then waits for the terminal's answers (answers
// still on their way when the program ends would be echoed by the terminal
// driver: the moments come once the terminal has answered). False, and a
// failure that says where the journey stopped, when it does not get there.
bool Reach(PtyJourney& j, const Moment& m) {
  m.reach(j);
  if (j.typeUntil("", "the terminal's answers (Alt sends Esc)", Answered)) return true;
  ADD_FAILURE() << "did not reach " << m.name << "\n" << j << Describe(j.process());
  return false;
}

std::unique_ptr<PtyProcess> StartAt(const Moment& m) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.rows = m.rows;
  o.fake = FakeTerminal::kXterm;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  EXPECT_TRUE(p) << error;
  if (!p) return nullptr;
  PtyJourney j(*p);
  if (!Reach(j, m)) return nullptr;
  return p;
}

struct EndCase {
  int moment;  // index into Moments()
  int sig;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << sigabbrev_np(c.sig) << " at " << Moments()[static_cast<std::size_t>(c.moment)].name;
}

constexpr int kPromptMoment = 1;
constexpr int kClockMoment = 2;

// The usual ways to end a program at every moment; every other signal whose
// default action ends it at a prompt (the cursor shown) and in the running
// clock (colours set, a frame going out every second).
std::vector<EndCase> EndCases() {
  std::vector<EndCase> cases;
  for (int m = 0; m < static_cast<int>(Moments().size()); ++m) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) cases.push_back({m, sig});
  }
  for (int m : {kPromptMoment, kClockMoment}) {
    for (int sig : {SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                    SIGILL, SIGTRAP, SIGSYS, SIGSTKFLT, SIGPWR, SIGBUS, SIGFPE}) {
      cases.push_back({m, sig});
    }
  }
  return cases;
}

class PtyEndingSignal : public ::testing::TestWithParam<EndCase> {};

TEST_P(PtyEndingSignal, LeavesTheTerminalAsFoundWithTheSignalsStatus) {
  const EndCase& c = GetParam();
  auto p = StartAt(Moments()[c.moment]);
  ASSERT_TRUE(p);
  p->signal(c.sig);
  const auto status = p->waitExit();
  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
  EXPECT_EQ(WTERMSIG(*status), c.sig);
  EXPECT_TRUE(p->waitFor(TerminalIsClean, Millis{2000})) << Describe(*p);
}

INSTANTIATE_TEST_SUITE_P(Moments, PtyEndingSignal, ::testing::ValuesIn(EndCases()), [](const auto& i) {
  return std::string(Moments()[i.param.moment].name) + "_" + sigabbrev_np(i.param.sig);
});

// The cells that stay the same for a second (the running clock's time does not).
struct Snapshot {
  std::vector<CellInfo> cells;
  int cursorRow = 0;
  int cursorCol = 0;
  bool cursorVisible = false;
};

Snapshot Take(const PtyProcess& p) { return Snapshot{ScreenCells(p), p.cursorRow(), p.cursorCol(), p.cursorVisible()}; }

// A stop takes effect only for a job of a shell (in the pseudo-terminal's own
// session the process group is orphaned and the kernel drops the stop), so
// the program runs under bash without line editing, as a job with a group of
// its own, and comes back with fg.
std::unique_ptr<PtyProcess> StartAsJobAt(const Moment& m) {
  SpawnOptions o = JobShell();
  o.rows = m.rows;
  o.fake = FakeTerminal::kXterm;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  EXPECT_TRUE(p) << error;
  if (!p) return nullptr;
  PtyJourney j(*p);
  if (!Reach(j.fromShell(NUVO_BINARY), m)) return nullptr;
  return p;
}

bool NoPictureLeft(const PtyProcess& p) {
  for (int row = 1; row <= p.rows(); ++row) {
    for (int col = 1; col <= p.cols(); ++col) {
      if (p.cell(row, col).bg.kind != Colour::Kind::kDefault) return false;
    }
  }
  return p.cursorVisible() && LastSgrIsReset(p.output()) && !AltSendsEscape(p);
}

struct StopCase {
  int moment;  // index into Moments()
  int sig;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << sigabbrev_np(c.sig) << " at " << Moments()[static_cast<std::size_t>(c.moment)].name;
}

// The stable cells of the picture before a stop, to compare with after it.
struct Stable {
  std::vector<bool> cells;
  Snapshot b;
};

Stable TakeStable(PtyProcess& p) {
  p.settle(Millis{100});
  const Snapshot a = Take(p);
  p.pump(Millis{1100});
  Stable s{std::vector<bool>(a.cells.size(), true), Take(p)};
  // Rows where anything changed in that second (the clock's) are left out.
  const auto cols = static_cast<std::size_t>(p.cols());
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    if (!SameCell(a.cells[i], s.b.cells[i])) {
      for (std::size_t k = i - i % cols; k < i - i % cols + cols; ++k) s.cells[k] = false;
    }
  }
  return s;
}

int Drawn(const Stable& s) {
  int drawn = 0;
  for (std::size_t i = 0; i < s.cells.size(); ++i) {
    if (s.cells[i] && (s.b.cells[i].text != " " || s.b.cells[i].bg.kind != Colour::Kind::kDefault)) ++drawn;
  }
  return drawn;
}

// The first stable cell that is not as it was; empty when all are.
std::string Lost(const PtyProcess& p, const Stable& s) {
  for (std::size_t i = 0; i < s.cells.size(); ++i) {
    const int row = static_cast<int>(i) / p.cols() + 1;
    const int col = static_cast<int>(i) % p.cols() + 1;
    if (s.cells[i] && !SameCell(p.cell(row, col), s.b.cells[i])) {
      return "row " + std::to_string(row) + " col " + std::to_string(col) + " shows '" + p.cell(row, col).text +
             "' not '" + s.b.cells[i].text + "'; the row: " + p.rowText(row);
    }
  }
  return "";
}

bool BackAsBefore(const PtyProcess& p, const Stable& s) {
  return Lost(p, s).empty() && p.cursorVisible() == s.b.cursorVisible &&
         (!s.b.cursorVisible || (p.cursorRow() == s.b.cursorRow && p.cursorCol() == s.b.cursorCol));
}

bool HandedBack(const PtyProcess& p) {
  return NoPictureLeft(p) && !AnyRowHas(p, "Command:") && !AnyRowHas(p, "Press any key!") && !AnyRowHas(p, "80x30");
}

class PtyStopContinue : public ::testing::TestWithParam<StopCase> {};

TEST_P(PtyStopContinue, StopHandsTheTerminalBackAndContinueRedrawsItAll) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  const StopCase& c = GetParam();
  auto p = StartAsJobAt(Moments()[static_cast<std::size_t>(c.moment)]);
  ASSERT_TRUE(p);
  const pid_t job = p->foregroundGroup();
  ASSERT_GT(job, 0);
  ASSERT_NE(job, p->pid());
  const Stable before = TakeStable(*p);
  ASSERT_GT(Drawn(before), 20) << "a picture to lose";

  kill(-job, c.sig);
  ASSERT_TRUE(p->waitFor([&](const PtyProcess& t) { return t.foregroundGroup() != job; })) << "not stopped";
  // The shell has the terminal: none of the picture, the cursor shown, our colours reset.
  EXPECT_TRUE(p->waitFor(HandedBack, Millis{3000})) << "stopped: " << Describe(*p);

  p->write("fg\r");
  EXPECT_TRUE(p->waitFor([&](const PtyProcess& t) { return BackAsBefore(t, before); }, Millis{3000}))
      << "after fg: " << Lost(*p, before) << "\n"
      << Describe(*p);
  EXPECT_EQ(p->foregroundGroup(), job);
  EXPECT_FALSE(SameModes(p->modes(), p->initialModes())) << "raw mode again";
  EXPECT_TRUE(AltSendsEscape(*p)) << "Alt as Esc again";
  kill(-job, SIGTERM);
}

// The dialog's pause runs out while stopped, so only the steady moments for
// the keyboard's stop; the terminal's own stops at a prompt and in the clock.
std::vector<StopCase> StopCases() {
  std::vector<StopCase> cases;
  for (int m : {0, 1, 2, 4, 5}) cases.push_back({m, SIGTSTP});
  for (int m : {kPromptMoment, kClockMoment}) {
    for (int sig : {SIGTTIN, SIGTTOU}) cases.push_back({m, sig});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, PtyStopContinue, ::testing::ValuesIn(StopCases()), [](const auto& i) {
  return std::string(Moments()[static_cast<std::size_t>(i.param.moment)].name) + "_" + sigabbrev_np(i.param.sig);
});

// Continued in the background (bg), the program does not draw over the
// shell: taking the terminal over stops it again (the terminal's SIGTTOU),
// and it hands back nothing it does not have. In the foreground again (fg)
// the whole picture comes back.
TEST(PtyStopContinue, ContinuedInTheBackgroundLeavesTheShellsTerminalAlone) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  auto p = StartAsJobAt(Moments()[kClockMoment]);
  ASSERT_TRUE(p);
  const pid_t job = p->foregroundGroup();
  ASSERT_GT(job, 0);
  const Stable before = TakeStable(*p);
  ASSERT_GT(Drawn(before), 20) << "a picture to lose";
  kill(-job, SIGTSTP);
  ASSERT_TRUE(p->waitFor([&](const PtyProcess& t) { return t.foregroundGroup() != job; })) << "not stopped";
  ASSERT_TRUE(p->waitFor(HandedBack, Millis{3000})) << "stopped: " << Describe(*p);
  const termios shells = p->modes();

  p->write("bg\r");
  // bash says so when its job stops again.
  EXPECT_TRUE(p->waitFor([](const PtyProcess& t) { return AnyRowHas(t, "Stopped"); }, Millis{3000}));
  p->settle(Millis{1200}, Millis{3000});
  EXPECT_TRUE(HandedBack(*p)) << "in the background: " << Describe(*p);
  EXPECT_TRUE(SameModes(p->modes(), shells)) << "the shell's modes changed";
  EXPECT_NE(p->foregroundGroup(), job);

  p->write("fg\r");
  EXPECT_TRUE(p->waitFor([&](const PtyProcess& t) { return BackAsBefore(t, before); }, Millis{3000}))
      << "after fg: " << Lost(*p, before) << "\n"
      << Describe(*p);
  EXPECT_EQ(p->foregroundGroup(), job);
  kill(-job, SIGTERM);
}

// The file status flags of open file `fd` of process `pid`; -1 when not seen.
long FileFlags(pid_t pid, int fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string key;
  std::string value;
  while (info >> key >> value) {
    if (key == "flags:") return std::stol(value, nullptr, 8);
  }
  return -1;
}

// The only child of `parent`; 0 until there is one.
pid_t OnlyChild(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

struct WayOut {
  const char* name;
  std::function<void(PtyProcess&, pid_t)> take;
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class PtyOutputFlags : public ::testing::TestWithParam<WayOut> {};

// While it runs the program writes without blocking; the terminal it writes
// to is an open file it shares with whoever started it (here a shell that
// waits for it), so every way out gives back the blocking output it found.
TEST_P(PtyOutputFlags, TheParentGetsItsBlockingOutputBack) {
  SpawnOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", ShellQuoted(NUVO_BINARY) + "; sleep 5"};
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPromptCursor("q")) << j;
  const pid_t nuvo = OnlyChild(p->pid());
  ASSERT_GT(nuvo, 0);
  EXPECT_NE(FileFlags(nuvo, 1) & O_NONBLOCK, 0) << "not non-blocking while it runs";
  GetParam().take(*p, nuvo);
  ASSERT_TRUE(p->waitFor([&](const PtyProcess&) { return OnlyChild(p->pid()) != nuvo; })) << "still running";
  const long flags = FileFlags(p->pid(), 1);
  ASSERT_GE(flags, 0);
  EXPECT_EQ(flags & O_NONBLOCK, 0) << "flags 0" << std::oct << flags;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PtyOutputFlags,
    ::testing::Values(WayOut{"UnknownCommand", [](PtyProcess& p, pid_t) { p.write("\r"); }},
                      WayOut{"Terminated", [](PtyProcess&, pid_t nuvo) { kill(nuvo, SIGTERM); }},
                      WayOut{"CpuLimit", [](PtyProcess&, pid_t nuvo) { kill(nuvo, SIGXCPU); }},
                      WayOut{"Fault", [](PtyProcess&, pid_t nuvo) { kill(nuvo, SIGSEGV); }}),
    [](const auto& i) { return std::string(i.param.name); });

// Signals the program was started with ignored (nohup, `trap '' USR1`)
// stay ignored: the program goes on drawing, and the usual end still works.
TEST(PtyIgnoredSignals, StayIgnored) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.fake = FakeTerminal::kXterm;
  o.ignoredSignals = {SIGHUP, SIGUSR1, SIGPIPE, SIGTTIN};
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPromptCursor("q").typeUntil("", "the terminal's answers (Alt sends Esc)", Answered)) << j;
  for (const int sig : o.ignoredSignals) p->signal(sig);
  EXPECT_FALSE(p->waitExit(Millis{300})) << "ended by an ignored signal";
  p->write("\b");
  EXPECT_TRUE(p->waitFor([](const PtyProcess& t) { return t.text(2, 76, 3) == "?  "; })) << p->rowText(2);
  p->signal(SIGTERM);
  const auto status = p->waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "status " << *status;
  EXPECT_TRUE(p->waitFor(TerminalIsClean, Millis{2000})) << Describe(*p);
}

}  // namespace
}  // namespace nuvo::pty
