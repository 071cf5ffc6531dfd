// The terminal handed back as it was, whatever way the program leaves: the
// keyboard protocol's flags popped, xterm's Alt modes as the user had them,
// user's cursor shape. Run under a shell with job control, in a fake kitty and
// a fake xterm (with its defaults, and with metaSendsEscape and an underline
// cursor).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

struct Terminal {
  const char* name;
  FakeTerminal fake;
  bool metaSendsEscape;
  int cursorShape;  // the user's (DECSCUSR value)
};

// kSigtermAtNotice: before any key, the cursor hidden and its shape never set.
// kFatalReport: a chain of activations too deep ("Out of stack space"), then a key.
enum class WayOut { kNormalEnd, kSigterm, kSighup, kStopContinueEnd, kSigtermAtNotice, kFatalReport };

struct HandBackCase {
  Terminal terminal;
  WayOut way;
};

const char* Name(WayOut w) {
  switch (w) {
    case WayOut::kNormalEnd: return "NormalEnd";
    case WayOut::kSigterm: return "Sigterm";
    case WayOut::kSighup: return "Sighup";
    case WayOut::kStopContinueEnd: return "StopContinueEnd";
    case WayOut::kSigtermAtNotice: return "SigtermAtNotice";
    case WayOut::kFatalReport: return "FatalReport";
  }
  return "?";
}

void PrintTo(const HandBackCase& c, std::ostream* os) { *os << c.terminal.name << ", " << Name(c.way); }

bool Kitty(const Terminal& t) { return t.fake == FakeTerminal::kKitty; }

// Keys as each terminal sends them: kitty with the flags the program pushed
// (every key an escape code, releases reported), xterm as plain bytes.
std::string AnyKey(const Terminal& t) { return Kitty(t) ? "\x1b[57441u\x1b[57441;2:3u" : " "; }  // kitty: Shift alone
std::string Enter(const Terminal& t) { return Kitty(t) ? "\x1b[13u\x1b[13;1:3u" : "\r"; }
std::string Letter(const Terminal& t, char c) {
  const std::string code = std::to_string(static_cast<int>(c));
  return Kitty(t) ? "\x1b[" + code + ";;" + code + "u" : std::string(1, c);
}

// Options, Reload (i, l) adds two activations each time: enough of them end
// in the fatal report. Typed in batches the keyboard buffer holds.
bool ToFatalReport(PtyProcess& p, const Terminal& t) {
  // Small batches, each looked at before the next: keys still on their way
  // once the report shows would end it (it takes any key after a moment),
  // and the shell would then have them.
  const std::string pair = Letter(t, 'i') + Enter(t) + Letter(t, 'l') + Enter(t);
  std::string keys;
  for (int i = 0; i < 20; ++i) keys += pair;
  for (int batch = 0; batch < 600 && !AnyRowHas(p, "Out of stack space"); ++batch) {
    p.write(keys);
    p.settle(Millis{20}, Millis{2000});
  }
  // A slow machine (the sanitizers, a loaded CI) may still be working
  // through the keys when the batches end: the report is given its time.
  return p.waitFor(
      [](const PtyProcess& s) {
        return AnyRowHas(s, "Out of stack space") && AnyRowHas(s, "Hit any key to return to system");
      },
      Millis{30000});
}

// The modes the entry (xterm-256color) asks for: keypad transmit, and the
// mouse's button presses in the SGR form (it has kmous).
constexpr int kEntryModes[] = {1, 1000, 1006};

// The program's modes are in effect.
bool Running(const PtyProcess& p, const Terminal& t) {
  for (const int mode : kEntryModes) {
    if (!PrivateModeSet(p.output(), mode)) return false;
  }
  if (Kitty(t)) return p.keyboardFlags() == 27;
  return p.xtermMode(1036) && p.xtermMode(1039);
}

std::string Describe(const PtyProcess& p) {
  return "keyboard flags " + std::to_string(p.keyboardFlags()) + ", 1036 " + (p.xtermMode(1036) ? "set" : "reset") +
         ", 1039 " + (p.xtermMode(1039) ? "set" : "reset") + ", last cursor shape " +
         std::to_string(LastCursorShape(p.output())) + ", cursor shape " + std::to_string(p.fakeCursorShape()) +
         ", unknown mode sets " + std::to_string(p.unknownModeSets());
}

void ExpectAsFound(const PtyProcess& p, const Terminal& t, bool shapeSet, const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(p.keyboardFlags(), 0) << Describe(p);
  EXPECT_EQ(p.xtermMode(1036), t.metaSendsEscape) << Describe(p);
  EXPECT_FALSE(p.xtermMode(1039)) << Describe(p);
  // The user's shape back where the program set one, and no shape sent at all where it did not.
  EXPECT_EQ(p.fakeCursorShape(), t.cursorShape) << Describe(p);
  if (!shapeSet) {
    EXPECT_EQ(LastCursorShape(p.output()), -1) << Describe(p);
  }
  EXPECT_EQ(p.unknownModeSets(), 0) << "no mode the terminal does not know; " << Describe(p);
  for (const int mode : kEntryModes) EXPECT_FALSE(PrivateModeSet(p.output(), mode)) << "mode " << mode << " left set";
}

bool ShellHasTheTerminal(const PtyProcess& p) { return p.foregroundGroup() == p.pid(); }

class PtyHandBack : public ::testing::TestWithParam<HandBackCase> {};

TEST_P(PtyHandBack, EveryWayOutLeavesTheTerminalsModesAsTheyWere) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  const Terminal& t = GetParam().terminal;
  SpawnOptions o = JobShell();
  o.fake = t.fake;
  o.metaSendsEscape = t.metaSendsEscape;
  o.cursorShape = t.cursorShape;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(j.fromShell(NUVO_BINARY).notice()) << j;
  ASSERT_TRUE(p->waitFor([&](const PtyProcess& s) { return Running(s, t); })) << Describe(*p);
  const pid_t job = p->foregroundGroup();
  ASSERT_NE(job, p->pid());
  const WayOut way = GetParam().way;
  if (way == WayOut::kSigtermAtNotice) {
    kill(-job, SIGTERM);
    ASSERT_TRUE(p->waitFor(ShellHasTheTerminal)) << "still running";
    p->settle(Millis{50});
    ExpectAsFound(*p, t, false, "ended at the notice");
    return;
  }
  // The prompt's cursor: the program has set a cursor shape of its own.
  ASSERT_TRUE(j.typeUntil(AnyKey(t), "the desktop's prompt, its cursor shown",
                          [](const PtyProcess& s) { return s.text(2, 68, 8) == "Command:" && s.cursorVisible(); }))
      << j;

  switch (way) {
    case WayOut::kNormalEnd: p->write(Enter(t)); break;
    case WayOut::kSigterm: kill(-job, SIGTERM); break;
    case WayOut::kSighup: kill(-job, SIGHUP); break;
    case WayOut::kStopContinueEnd:
      kill(-job, SIGTSTP);
      ASSERT_TRUE(p->waitFor(ShellHasTheTerminal)) << "not stopped";
      p->settle(Millis{50});
      ExpectAsFound(*p, t, true, "stopped");
      p->write("fg\r");
      ASSERT_TRUE(p->waitFor([&](const PtyProcess& s) { return s.foregroundGroup() == job && Running(s, t); }))
          << "continued: " << Describe(*p);
      ASSERT_TRUE(p->waitFor([](const PtyProcess& s) { return s.text(2, 68, 8) == "Command:"; }));
      p->write(Enter(t));
      break;
    case WayOut::kFatalReport:
      ASSERT_TRUE(ToFatalReport(*p, t)) << p->rowText(27);
      p->settle(Millis{600});  // the report takes no key at once
      p->write(Enter(t));
      break;
    case WayOut::kSigtermAtNotice: break;
  }
  ASSERT_TRUE(p->waitFor(ShellHasTheTerminal)) << "still running";
  p->settle(Millis{50});
  ExpectAsFound(*p, t, true, "ended");
}

// libvterm answers every DECRQM with 0, has no name and no keyboard protocol:
// under TERM=xterm-256color nothing beyond the picture is set, nor undone.
TEST(PtyHandBack, WhereTheTerminalKnowsNoneOfTheModesNoneIsSent) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(j.toDesktop(" ")) << j;
  p->write("\r");
  ASSERT_TRUE(p->waitExit());
  for (const char* sent : {"\x1b[>27u", "\x1b[<u", "\x1b[?1036h", "\x1b[?1039h", "\x1b[?1036l", "\x1b[?1039l",
                           "\x1b[?1036;1039s", "\x1b[?1036;1039r"}) {
    EXPECT_EQ(p->output().find(sent), std::string::npos) << ::testing::PrintToString(std::string(sent));
  }
}

std::vector<HandBackCase> Cases() {
  const Terminal terminals[] = {{"Kitty", FakeTerminal::kKitty, false, 1},
                                {"Xterm", FakeTerminal::kXterm, false, 2},
                                {"XtermMetaSendsEscapeUnderline", FakeTerminal::kXterm, true, 4}};
  std::vector<HandBackCase> cases;
  for (const Terminal& t : terminals) {
    for (const WayOut w : {WayOut::kNormalEnd, WayOut::kSigterm, WayOut::kSighup, WayOut::kStopContinueEnd,
                           WayOut::kSigtermAtNotice, WayOut::kFatalReport}) {
      cases.push_back({t, w});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Terminals, PtyHandBack, ::testing::ValuesIn(Cases()), [](const auto& i) {
  return std::string(i.param.terminal.name) + "_" + Name(i.param.way);
});

}  // namespace
}  // namespace nuvo::pty
