// The real binary on a pseudo-terminal, watched through libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "console/cp437.h"
#include "headless/headless_backend.h"
#include "terminal/output/palette.h"
#include "console/text_console.h"
#include "desktop/desktop.h"
#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

std::unique_ptr<PtyProcess> Start(SpawnOptions o = {}) {
  o.program = NUVO_BINARY;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  EXPECT_TRUE(p) << error;
  return p;
}

bool TerminfoHas(const std::string& term) {
  const std::string cmd = "infocmp " + term + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The start-up notice as the console model draws it.
ScreenState ModelSplash() {
  HeadlessBackend headless;
  ScreenState shown;
  headless.check([&](const ScreenState& s) { shown = s; });
  TextConsole console(headless);
  try {
    Splash(console);
  } catch (const ScriptExhausted&) {
  }
  return shown;
}

void ExpectColour(const Colour& got, const TermColour& want, const std::string& where) {
  if (want.rgb) {
    EXPECT_TRUE(got.isRgb(want.value)) << where << " rgb " << std::hex << got.rgb << " want " << want.value;
  } else {
    EXPECT_TRUE(got.isIndex(want.index)) << where << " kind " << static_cast<int>(got.kind) << " index "
                                         << got.index << " want " << want.index;
  }
}

// Every cell of rows 1..rows on the emulator against the model's cell.
void ExpectScreenIs(const PtyProcess& p, const ScreenState& s, int rows, ColourDepth depth) {
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& want = s.at(row, col);
      const CellInfo got = p.cell(row, col);
      const std::string where = "row " + std::to_string(row) + " col " + std::to_string(col);
      const bool solid = want.ch == 219 && !want.blink && !(depth == ColourDepth::k16Foreground && want.fg >= 8);
      EXPECT_EQ(got.text, solid ? std::string(" ") : Utf8(Cp437ToUnicode(want.ch))) << where;
      ExpectColour(got.bg, MapColour(solid ? want.fg : want.bg, depth, false), where + " bg");
      if (!solid && want.ch != 32) {
        const TermColour fg = MapColour(want.fg, depth, true);
        ExpectColour(got.fg, fg, where + " fg");
        EXPECT_EQ(got.bold, fg.bold) << where;
      }
      EXPECT_EQ(got.blink, want.blink) << where;
      if (::testing::Test::HasFailure()) return;  // one cell tells enough
    }
  }
}

// The terminal as the program must leave it: empty, default colours, cursor
// top-left and shown, the modes it was started with.
void ExpectCleanTerminal(PtyProcess& p) {
  EXPECT_TRUE(p.waitFor(ScreenIsEmpty, Millis{2000})) << "row 1: " << p.rowText(1) << "\nrow 2: " << p.rowText(2);
  EXPECT_EQ(p.cursorRow(), 1);
  EXPECT_EQ(p.cursorCol(), 1);
  EXPECT_TRUE(p.cursorVisible());
  EXPECT_TRUE(SameModes(p.modes(), p.initialModes()));
  // Default colours in effect: text written now has no colour of ours.
  EXPECT_TRUE(LastSgrIsReset(p.output()));
}

// Black as any colour depth says it: ANSI 0, the 256-colour cube's 16, or RGB 0.
bool IsBlack(const nuvo::pty::Colour& c) {
  return c.isIndex(0) || c.isIndex(16) || c.isRgb(0);
}

bool AtDesktop(const PtyProcess& p) { return p.text(2, 68, 8) == "Command:"; }

TEST(PtySplash, MatchesTheModelCellForCell) {
  auto p = Start();
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice()) << j;
  p->settle(Millis{50});
  const ScreenState model = ModelSplash();
  ExpectScreenIs(*p, model, kStartUpRows, ColourDepth::k256);
  // The facts on their own: yellow text in the cyan box, whose blocks are cyan blanks.
  EXPECT_TRUE(p->cell(12, 35).fg.isIndex(Nearest256(14)));
  EXPECT_TRUE(p->cell(12, 34).bg.isIndex(Nearest256(3)));
  EXPECT_EQ(p->cell(4, 25).text, " ");
  EXPECT_TRUE(p->cell(4, 25).bg.isIndex(Nearest256(3)));
  EXPECT_EQ(p->cell(14, 30).text, "\u2592");
  EXPECT_TRUE(p->cell(1, 1).bg.isIndex(16)) << "the background is an explicit black";
  EXPECT_FALSE(p->cursorVisible());
}

TEST(PtyDesktop, KeyShowsAtThePromptAndEnterEndsCleanly) {
  auto p = Start();
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPrompt("q")) << j;
  EXPECT_TRUE(p->waitFor([](const PtyProcess& t) { return t.cursorVisible() && t.cursorCol() == 79; }));
  EXPECT_EQ(p->cursorRow(), 2);
  EXPECT_FALSE(SameModes(p->modes(), p->initialModes())) << "raw mode while running";
  ASSERT_TRUE(j.type("\x7f", 2, 76, "?  ")) << j;
  p->write("\r");
  const auto status = p->waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  ExpectCleanTerminal(*p);
}

TEST(PtyDesktop, SleepsWithoutOutputWhileWaitingAtThePrompt) {
  auto p = Start();
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPrompt("a")) << j;
  p->settle(Millis{100});
  const std::size_t before = p->outputSize();
  p->pump(Millis{400});
  EXPECT_EQ(p->outputSize(), before) << "bytes written while idle";
}

TEST(PtyDesktop, TypingSendsOnlyTheCellsThatChanged) {
  auto p = Start();
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPrompt("a")) << j;
  p->settle(Millis{50});
  const std::size_t before = p->outputSize();
  ASSERT_TRUE(j.type("b", 2, 76, "? ab")) << j;
  p->settle(Millis{50});
  // One cell, the cursor and its visibility: a few dozen bytes, not a picture.
  EXPECT_LT(p->outputSize() - before, 80u) << ::testing::PrintToString(p->output().substr(before));
}

TEST(PtyKeys, EditingKeysReachTheLineEditor) {
  auto p = Start();
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPrompt("a")) << j;
  // Home, insert mode, Alt+6 Alt+6 = 'B', End, UTF-8 e-acute, Left, Delete.
  ASSERT_TRUE(j.type("\x1b[H\x1b[2~\x1b" "6\x1b" "6\x1b[F\xc3\xa9x\x1b[D\x1b[3~", 2, 76, "? Ba\u00e9")) << j;
  EXPECT_EQ(p->text(3, 1, 1), " ");
  // Ctrl+U empties the line; Esc too; unknown sequences leave nothing.
  ASSERT_TRUE(j.type("\x15zz\x1b\x1b[99;9~\x1b[?5c", 2, 76, "?   ")) << j;
  ASSERT_TRUE(j.type("\x1b" "7\x1b" "0", 2, 76, "? F")) << j;  // Alt+7 Alt+0: code 70, 'F'
}

TEST(PtyKeys, InsertModeChangesTheCursorShape) {
  auto p = Start();
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice().typeUntil("a", "a at the prompt, the cursor shown",
                                   [](const PtyProcess& t) { return t.cursorVisible() && t.text(2, 78, 1) == "a"; }))
      << j;
  const int overwrite = p->cursorShape();
  p->write("\x1b[2~");
  EXPECT_TRUE(p->waitFor([&](const PtyProcess& t) { return t.cursorShape() != overwrite; }));
}

// What a stock xterm (no resources set, UTF-8 locale) sends for Alt held with
// a digit key: Esc and the digit once the program has asked for that (the Meta
// or the Alt key sending Esc), else the digit with its eighth bit set, as UTF-8
// ("\u00b1" for Alt+1).
std::string XtermAlt(const PtyProcess& p, char digit) {
  if (PrivateModeSet(p.output(), 1036) || PrivateModeSet(p.output(), 1039)) return std::string("\x1b") + digit;
  const auto eightBit = static_cast<unsigned char>(digit | 0x80);
  return {static_cast<char>(0xC0 | (eightBit >> 6)), static_cast<char>(0x80 | (eightBit & 0x3F))};
}

TEST(PtyKeys, AltDigitLeavesTheRunningClock) {
  SpawnOptions o;
  o.fake = FakeTerminal::kXterm;
  auto p = Start(o);
  PtyJourney j(*p);
  ASSERT_TRUE(j.toClock("a")) << j;
  const std::string before = p->text(5, 23, 11);
  EXPECT_TRUE(p->waitFor([&](const PtyProcess& t) { return t.text(5, 23, 11) != before; })) << "the clock runs";
  // Alt+1 in a stock xterm: the code is complete once no further Alt+digit follows.
  p->write(XtermAlt(*p, '1'));
  // The loop ends and a prompt waits: the cursor shows and the seconds stop.
  ASSERT_TRUE(p->waitFor([](const PtyProcess& t) { return t.cursorVisible(); })) << p->rowText(9);
  p->settle(Millis{50});
  const std::string stopped = p->text(5, 23, 11);
  p->pump(Millis{1200});
  EXPECT_EQ(p->text(5, 23, 11), stopped);
  EXPECT_FALSE(p->exited());
}

// Each code typed with Alt enters its character, also the codes of Ctrl+C,
// Enter, Esc and Backspace; only a real Ctrl+C gives the break report. On the
// way out xterm gets its own Alt back.
TEST(PtyKeys, AltCodesEnterTheirCharacterInAStockXterm) {
  SpawnOptions o;
  o.fake = FakeTerminal::kXterm;
  auto p = Start(o);
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice()) << j;
  EXPECT_TRUE(p->waitFor([](const PtyProcess& t) { return t.xtermMode(1036) && t.xtermMode(1039); }))
      << "Alt sends Esc while Nuvo runs";
  ASSERT_TRUE(j.type(" ", 2, 68, "Command:")
                  .typeUntil("\x7f", "an empty line, the cursor shown",
                             [](const PtyProcess& t) { return t.text(2, 76, 3) == "?  " && t.cursorVisible(); }))
      << j;
  struct Typed {
    const char* digits;
    int row, col;
    const char* shown;
  };
  const Typed typed[] = {{"3", 2, 78, "\u2665"}, {"13", 2, 79, "\u266a"}, {"27", 2, 80, "\u2190"},
                         {"8", 3, 1, "\u25d8"},  {"65", 3, 2, "A"}};
  for (const Typed& t : typed) {
    for (const char* d = t.digits; *d != '\0'; ++d) p->write(XtermAlt(*p, *d));
    EXPECT_TRUE(p->waitForText(t.row, t.col, t.shown)) << "Alt+" << t.digits << ": " << p->rowText(t.row);
  }
  EXPECT_FALSE(AnyRowHas(*p, "*Break*"));
  EXPECT_FALSE(p->exited());
  p->write("\r");  // a command no rule knows: the program ends
  const auto status = p->waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  ExpectCleanTerminal(*p);
  EXPECT_FALSE(p->xtermMode(1036) || p->xtermMode(1039)) << "xterm's Alt is its own again";
}

struct DepthCase {
  const char* term;
  const char* colorterm;
  ColourDepth depth;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
  constexpr const char* kDepths[] = {"8 colours", "16 foregrounds", "16 colours", "256 colours", "direct colour"};
  *os << "TERM=" << c.term << " COLORTERM=" << c.colorterm << ": " << kDepths[static_cast<int>(c.depth)];
}

class PtyColours : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PtyColours, SplashUsesTheTerminalsColours) {
  const DepthCase& c = GetParam();
  if (!TerminfoHas(c.term)) GTEST_SKIP() << "no terminfo entry for " << c.term;
  SpawnOptions o;
  o.term = c.term;
  o.colorterm = c.colorterm;
  auto p = Start(o);
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice()) << j;
  p->settle(Millis{50});
  ExpectScreenIs(*p, ModelSplash(), kStartUpRows, c.depth);
}

INSTANTIATE_TEST_SUITE_P(Depths, PtyColours,
                         ::testing::Values(DepthCase{"xterm", "", ColourDepth::k16},
                                           DepthCase{"rxvt-unicode", "", ColourDepth::k16},
                                           DepthCase{"xterm-256color", "", ColourDepth::k256},
                                           DepthCase{"xterm-256color", "truecolor", ColourDepth::kDirect},
                                           DepthCase{"tmux-256color", "", ColourDepth::k256},
                                           DepthCase{"tmux-256color", "24bit", ColourDepth::kDirect},
                                           DepthCase{"screen", "", ColourDepth::k16},
                                           DepthCase{"linux", "", ColourDepth::k16Foreground},
                                           DepthCase{"xterm-direct", "", ColourDepth::kDirect}),
                         [](const auto& i) {
                           std::string n = i.param.term;
                           if (*i.param.colorterm != '\0') n += std::string("_") + i.param.colorterm;
                           for (char& ch : n) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

TEST(PtyGlyphs, WithoutUtf8TheShadeIsTheCheckerboardAndTheRestAscii) {
  SpawnOptions o;
  o.locale = "C";
  o.utf8Emulator = false;
  o.term = "xterm";
  auto p = Start(o);
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice()) << j;
  p->settle(Millis{50});
  EXPECT_EQ(p->cell(14, 30).text, "\u2592") << "drawn with the alternate character set";
  EXPECT_EQ(p->cell(4, 25).text, " ");
  for (unsigned char b : p->output()) EXPECT_LT(b, 0x80) << "a byte above ASCII";
}

TEST(PtySize, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  SpawnOptions o;
  o.rows = 24;
  auto p = Start(o);
  // Start-up mode shows on 24 rows.
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice().typeUntil("k", "the notice of a terminal too small, 80x24 of 80x30", [](const PtyProcess& t) {
    return t.rowText(1).find("80x30") != std::string::npos && t.rowText(2).find("80x24") != std::string::npos;
  })) << j;
  p->resize(30, 80);
  ASSERT_TRUE(p->waitFor(AtDesktop)) << p->rowText(1);
  EXPECT_TRUE(p->waitForText(2, 76, "? k"));
  EXPECT_TRUE(p->waitForText(1, 30, "Tolbarn Inc. Nuvo"));
  // Too narrow again, then wide: the whole picture comes back, centred.
  p->resize(30, 60);
  ASSERT_TRUE(p->waitFor([](const PtyProcess& t) { return t.rowText(2).find("60x30") != std::string::npos; }));
  p->resize(40, 120);
  ASSERT_TRUE(p->waitFor([](const PtyProcess& t) { return t.text(2 + 5, 68 + 20, 8) == "Command:"; }));
  EXPECT_TRUE(p->waitForText(2 + 5, 76 + 20, "? k"));
  EXPECT_TRUE(p->waitForText(19 + 5, 4 + 20, "Games"));
  EXPECT_TRUE(p->waitFor([](const PtyProcess& t) { return t.cursorVisible() && t.cursorRow() == 7 && t.cursorCol() == 99; }));
}

// Outside the picture every cell is black, in both modes, and both modes
// stand at the same corner of a large window; at exactly 80 x 30 the
// start-up mode keeps row 1, column 1.
TEST(PtySize, LargeWindowCentresThePictureOnBlack) {
  struct Case {
    const char* term;
    int rows, cols;
    int top, left;  // terminal rows above and columns left of the picture
  };
  const Case cases[] = {{"xterm-256color", 40, 120, 5, 20}, {"tmux-256color", 41, 85, 5, 2},
                        {"xterm-256color", 30, 80, 0, 0}, {"screen", 33, 80, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.cols) + "x" + std::to_string(c.rows));
    if (!TerminfoHas(c.term)) continue;
    SpawnOptions o;
    o.term = c.term;
    o.rows = c.rows;
    o.cols = c.cols;
    auto p = Start(o);
    auto allBlackOutside = [&](int pictureRows) {
      for (int r = 1; r <= c.rows; ++r) {
        for (int col = 1; col <= c.cols; ++col) {
          const bool inside = r > c.top && r <= c.top + pictureRows && col > c.left && col <= c.left + 80;
          if (inside) continue;
          const CellInfo cell = p->cell(r, col);
          if (cell.text != " " || !IsBlack(cell.bg)) return ::testing::AssertionFailure() << "row " << r << " col " << col;
        }
      }
      return ::testing::AssertionSuccess();
    };
    PtyJourney j(*p, c.top, c.left);
    ASSERT_TRUE(j.notice()) << j;
    p->settle(Millis{50});
    EXPECT_TRUE(allBlackOutside(25));
    ASSERT_TRUE(j.type("k", 2, 68, "Command:")) << j;
    p->settle(Millis{50});
    EXPECT_TRUE(allBlackOutside(30));
    p->write("q\r");
    p->waitExit(Millis{5000});
  }
}

TEST(PtySize, TinyTerminalAtStartShowsTheNotice) {
  SpawnOptions o;
  o.rows = 20;
  o.cols = 60;
  auto p = Start(o);
  ASSERT_TRUE(p->waitFor([](const PtyProcess& t) {
    return t.rowText(1).find("80x24") != std::string::npos && t.rowText(2).find("60x20") != std::string::npos;
  })) << p->rowText(1);
  p->resize(25, 80);
  PtyJourney j(*p);
  EXPECT_TRUE(j.notice()) << j;
}

bool ShowsNotice(const PtyProcess& t) { return t.rowText(1).find("needs a terminal") != std::string::npos; }

TEST(PtySize, KeysAtTheNoticeWaitUntilThePictureIsBack) {
  SpawnOptions o;
  o.rows = 24;
  auto p = Start(o);
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice().typeUntil("f", "the notice of a terminal too small", ShowsNotice)) << j;
  p->write("\r");  // would open the File menu, unseen
  p->settle(Millis{300});
  EXPECT_FALSE(p->exited());
  EXPECT_TRUE(ShowsNotice(*p)) << "nothing drawn over the notice";
  p->resize(30, 80);
  // The desktop comes back with the f, and then the Enter takes effect.
  ASSERT_TRUE(p->waitForText(3, 5, "Find")) << p->rowText(3);
  EXPECT_FALSE(p->exited());
}

class PtyQuitAtNotice : public ::testing::TestWithParam<bool> {};

TEST_P(PtyQuitAtNotice, EndsAtOnceWithStatusZeroAndNoBreakReport) {
  const bool ctrlBreak = GetParam();
  SpawnOptions o;
  o.rows = 24;
  auto p = Start(o);
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice().typeUntil("x", "the notice of a terminal too small", ShowsNotice)) << j;
  const std::size_t before = p->outputSize();
  if (ctrlBreak) {
    p->signal(SIGINT);
  } else {
    p->write("\x03");
  }
  const auto status = p->waitExit(Millis{2000});
  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(p->output().find("Break", before), std::string::npos) << "no break report";
  ExpectCleanTerminal(*p);
}

INSTANTIATE_TEST_SUITE_P(Keys, PtyQuitAtNotice, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "CtrlBreak" : "CtrlC"); });

// The notice is wrapped to the window and stands on black over all of it,
// whether the terminal erases in the current colour (xterm) or not (tmux).
TEST(PtySize, TheNoticeSaysHowToQuitWrappedToTheWidthOnBlack) {
  for (const char* term : {"xterm-256color", "tmux-256color", "screen"}) {
    SCOPED_TRACE(term);
    if (!TerminfoHas(term)) continue;
    SpawnOptions o;
    o.term = term;
    o.rows = 10;
    o.cols = 20;
    auto p = Start(o);
    const std::vector<std::string> want = {"This screen needs a", "terminal of 80x24.", "This one is 20x10.",
                                           "Press Ctrl+C to", "quit."};
    ASSERT_TRUE(p->waitForText(5, 1, "quit.")) << p->rowText(1) << "|" << p->rowText(4);
    p->settle(Millis{50});
    for (std::size_t i = 0; i < want.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      EXPECT_EQ(p->text(row, 1, static_cast<int>(want[i].size())), want[i]) << row;
      EXPECT_EQ(p->text(row, static_cast<int>(want[i].size()) + 1, 1), " ") << row;
    }
    for (int row = 1; row <= o.rows; ++row) {
      for (int col = 1; col <= o.cols; ++col) {
        EXPECT_TRUE(IsBlack(p->cell(row, col).bg)) << "row " << row << " col " << col;
      }
    }
  }
}

struct NoTerminalCase {
  const char* name;
  bool stdinIsTerminal;
  const char* term;
  const char* message;
};

void PrintTo(const NoTerminalCase& c, std::ostream* os) {
  *os << c.name << ": TERM=" << c.term << (c.stdinIsTerminal ? "" : ", standard input no terminal");
}

class PtyNoTerminal : public ::testing::TestWithParam<NoTerminalCase> {};

TEST_P(PtyNoTerminal, EndsWith255AndOneLineAndTouchesNothing) {
  const NoTerminalCase& c = GetParam();
  SpawnOptions o;
  o.stdinIsTerminal = c.stdinIsTerminal;
  o.term = c.term;
  auto p = Start(o);
  const auto status = p->waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 255);
  const std::string out = p->output();
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no escape sequence: the screen stays as it was";
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
  EXPECT_NE(out.find(c.message), std::string::npos) << out;
  EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PtyNoTerminal,
                         ::testing::Values(NoTerminalCase{"StdinNotATerminal", false, "xterm", "standard input"},
                                           NoTerminalCase{"TermUnset", true, "", "TERM"},
                                           NoTerminalCase{"TermUnknown", true, "no-such-terminal", "no-such-terminal"},
                                           NoTerminalCase{"TermDumb", true, "dumb", "dumb"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PtySignals, InterruptIsCtrlBreak) {
  auto p = Start();
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice().typeUntil("b\x7f", "an empty line, the cursor shown",
                                   [](const PtyProcess& t) { return t.text(2, 76, 3) == "?  " && t.cursorVisible(); }))
      << j;
  p->signal(SIGINT);
  ASSERT_TRUE(p->waitFor([](const PtyProcess& t) { return AnyRowHas(t, "Hit any key to return to system"); }));
  EXPECT_TRUE(p->waitForText(2, 78, "*Br")) << p->rowText(2);
  EXPECT_TRUE(p->waitForText(3, 1, "eak*")) << p->rowText(3);
  p->settle(Millis{300});  // the report's short delay; keys before it are dropped
  ASSERT_FALSE(p->exited());
  for (int i = 0; i < 50 && !p->waitExit(Millis{100}); ++i) p->write(" ");
  const auto status = p->waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  ExpectCleanTerminal(*p);
}

TEST(PtySignals, CtrlCAndCtrlZAreKeysNotSignals) {
  auto p = Start();
  PtyJourney j(*p);
  ASSERT_TRUE(j.toDesktop("\x1a")) << j;  // Ctrl+Z: a character (code 26) at the prompt, not a stop
  EXPECT_TRUE(p->waitForText(2, 78, "\u2192")) << p->rowText(2);
  p->write("\x1c\x11\x13");  // Ctrl+\ (Right: enters a blank), Ctrl+Q, Ctrl+S
  EXPECT_TRUE(p->waitForText(2, 78, "\u2192 \u25c4")) << p->rowText(2);
  EXPECT_TRUE(p->waitForText(3, 1, "\u203c")) << p->rowText(3);
  EXPECT_FALSE(p->exited());
}

}  // namespace
}  // namespace nuvo::pty
