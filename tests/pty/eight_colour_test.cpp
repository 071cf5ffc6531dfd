// The real binary under the terminal types whose descriptions say 8 colours,
// and under locales that are not UTF-8: what the emulator shows, cell by
// cell, against the picture the headless model draws for the same keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "terminal/output/palette.h"
#include "pty/pty_harness.h"
#include "support/journey.h"

namespace nuvo::pty {
namespace {

using nuvo::testing::Journey;

bool TerminfoHas(const std::string& term) {
  const std::string cmd = "infocmp " + term + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A screen, and the cells of it that show the time of day (they differ
// between runs at different times).
struct Picture {
  ScreenState screen;
  std::vector<bool> timeCells;
  bool timeCell(int row, int col) const { return timeCells[static_cast<std::size_t>((row - 1) * kColumns + col - 1)]; }
};

ScreenState ModelAfter(const std::vector<std::string>& keys, const WallClock& clock) {
  Journey j;
  j.backend.setClock(clock);
  for (const std::string& k : keys) j.backend.type(k);
  ScreenState seen;
  j.backend.advanceMs(1500).check([&](const ScreenState& s) { seen = s; });
  j.run();
  return seen;
}

Picture ModelPicture(const std::vector<std::string>& keys) {
  Picture p;
  p.screen = ModelAfter(keys, WallClock{2024, 5, 9, 13, 45, 7, 0});
  p.timeCells.assign(kColumns * kMode12Rows, false);
  // Other times, one of them with an hour of two digits (the time then
  // stands a column further left).
  for (const WallClock& at : {WallClock{2031, 11, 22, 2, 18, 51, 50}, WallClock{2029, 2, 3, 22, 37, 29, 0}}) {
    const ScreenState other = ModelAfter(keys, at);
    for (int row = 1; row <= p.screen.rows; ++row) {
      for (int col = 1; col <= kColumns; ++col) {
        if (!(p.screen.at(row, col) == other.at(row, col))) {
          p.timeCells[static_cast<std::size_t>((row - 1) * kColumns + col - 1)] = true;
        }
      }
    }
  }
  return p;
}

// The palette index the emulator should hold for a PC colour: the 16
// colours apart by the bright forms at 16, the cube and ramp at 256.
int Index(int pc, ColourDepth depth) { return depth == ColourDepth::k256 ? Nearest256(pc) : PcToAnsi(pc); }

// How the emulator should show one cell of the picture; empty when it does.
// A block is a blank in its colour (no gap between cells), or, on the Linux
// console, whose bright backgrounds cannot be had, the block glyph of its
// font (`fontBlock`: what the emulator shows for it); the shade stays a
// shade; nothing is bold.
std::string CellDifference(const CellInfo& got, const Cell& want, ColourDepth depth, const std::string& fontBlock) {
  const bool glyph = want.ch == 219 && depth == ColourDepth::k16Foreground && want.fg >= 8;
  const bool blank = want.ch == 32 || (want.ch == 219 && !glyph);
  const std::string text = want.ch == 219 ? (glyph ? fontBlock : " ") : Utf8(Cp437ToUnicode(want.ch));
  if (got.text != text) return "shows '" + got.text + "' not '" + text + "'";
  const int bg = Index(want.ch == 219 && !glyph ? want.fg : want.bg, depth);
  if (!got.bg.isIndex(bg)) return "background " + std::to_string(got.bg.index) + " not " + std::to_string(bg);
  if (!blank && !got.fg.isIndex(Index(want.fg, depth))) {
    return "foreground " + std::to_string(got.fg.index) + " not " + std::to_string(Index(want.fg, depth));
  }
  if (got.bold) return "bold";
  return {};
}

std::string ScreenDifference(const PtyProcess& p, const Picture& want, ColourDepth depth, const std::string& fontBlock) {
  for (int row = 1; row <= want.screen.rows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      if (want.timeCell(row, col)) continue;
      const std::string d = CellDifference(p.cell(row, col), want.screen.at(row, col), depth, fontBlock);
      if (!d.empty()) {
        return "row " + std::to_string(row) + " col " + std::to_string(col) + ": " + d + "\n  row: " + p.rowText(row);
      }
    }
  }
  return {};
}

struct Scene {
  const char* name;
  std::vector<std::string> keys;
};

const Scene kScenes[] = {
    {"start-up notice", {}},
    {"desktop", {"f"}},
    {"File menu", {"f", "\r"}},
    {"Clock", {"a", "\r", "c", "\r"}},
    {"Solitaire dealt", {"g", "\r", "o", "\r", "l", "\r", "d", "\r"}},
};

struct Locale {
  const char* name;
  bool utf8;
};

#ifdef NUVO_TEST_LOCPATH
constexpr const char* kLocales = NUVO_TEST_LOCPATH;
#else
constexpr const char* kLocales = "";
#endif
constexpr const char* kLatin1 = "en_US.ISO-8859-1";

bool HasLatin1() {
  struct stat st {};
  return stat((std::string(kLocales) + "/" + kLatin1 + "/LC_CTYPE").c_str(), &st) == 0;
}

SpawnOptions Options(const std::string& term, const Locale& locale) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.term = term;
  o.locale = locale.name;
  o.utf8Emulator = locale.utf8;
  if (std::string(locale.name) == kLatin1) o.env.emplace_back("LOCPATH", kLocales);
  return o;
}

// Runs the binary through every scene; the first difference, or empty.
// Without UTF-8 the Linux console's block is character '0' of its
// line-drawing set (shifted out to G1); libvterm's line-drawing set has no
// block there and shows the '0' itself, so that is what such a cell must show.
std::string RunScenes(const SpawnOptions& o, ColourDepth depth) {
  const std::string fontBlock = o.utf8Emulator ? "\u2588" : "0";
  for (const Scene& scene : kScenes) {
    std::string error;
    auto p = PtyProcess::Spawn(o, &error);
    if (!p) return error;
    if (PtyJourney j(*p); !j.notice()) return std::string(scene.name) + ": " + j.failure();
    for (const std::string& k : scene.keys) {
      p->write(k);
      p->settle(Millis{60});
    }
    const Picture want = ModelPicture(scene.keys);
    // The picture may still be on its way (a redraw after the colour answer).
    std::string d;
    p->waitFor([&](const PtyProcess& t) { return (d = ScreenDifference(t, want, depth, fontBlock)).empty(); },
               Millis{3000});
    if (!d.empty()) return std::string(scene.name) + ": " + d;
    if (!o.utf8Emulator && depth == ColourDepth::k16Foreground && scene.keys.size() > 0 &&
        p->output().find("\x0e" "0\x0f") == std::string::npos) {
      return std::string(scene.name) + ": no block from the line-drawing set";
    }
  }
  return {};
}

struct Case {
  const char* term;
  Locale locale;
  ColourDepth depth;  // what the terminal shows when it answers no query
};

void PrintTo(const Case& c, std::ostream* os) {
  constexpr const char* kDepths[] = {"8 colours", "16 foregrounds", "16 colours", "256 colours", "direct colour"};
  *os << "TERM=" << c.term << ", locale " << c.locale.name << ": " << kDepths[static_cast<int>(c.depth)];
}

class PtyEightColours : public ::testing::TestWithParam<Case> {};

TEST_P(PtyEightColours, EveryScreenLooksLikeThePicture) {
  const Case& c = GetParam();
  if (!TerminfoHas(c.term)) GTEST_SKIP() << "no terminfo entry for " << c.term;
  if (std::string(c.locale.name) == kLatin1 && !HasLatin1()) GTEST_SKIP() << "no Latin-1 locale was built";
  const SpawnOptions o = Options(c.term, c.locale);
  EXPECT_EQ(RunScenes(o, c.depth), "");
}

const Locale kC{"C", false};
const Locale kLatin1Locale{kLatin1, false};
const Locale kUtf8{"C.UTF-8", true};

INSTANTIATE_TEST_SUITE_P(
    Terminals, PtyEightColours,
    ::testing::Values(Case{"xterm", kC, ColourDepth::k16}, Case{"xterm", kLatin1Locale, ColourDepth::k16},
                      Case{"xterm", kUtf8, ColourDepth::k16}, Case{"screen", kC, ColourDepth::k16},
                      Case{"screen", kLatin1Locale, ColourDepth::k16}, Case{"screen", kUtf8, ColourDepth::k16},
                      Case{"linux", kC, ColourDepth::k16Foreground},
                      Case{"linux", kLatin1Locale, ColourDepth::k16Foreground},
                      Case{"linux", kUtf8, ColourDepth::k16Foreground}, Case{"rxvt", kC, ColourDepth::k16},
                      Case{"rxvt", kUtf8, ColourDepth::k16}, Case{"rxvt-unicode", kLatin1Locale, ColourDepth::k16},
                      Case{"rxvt-unicode", kUtf8, ColourDepth::k16}),
    [](const auto& i) {
      std::string n = std::string(i.param.term) + "_" + i.param.locale.name;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST(PtyColourQuery, AnAnsweredQueryRedrawsInTheColoursTheTerminalHas) {
  for (const Locale& locale : {kUtf8, kC}) {
    SpawnOptions o = Options("xterm", locale);
    o.answerColours = 256;
    EXPECT_EQ(RunScenes(o, ColourDepth::k256), "") << locale.name;
  }
}

TEST(PtyColourQuery, SentWithTheFirstFrameAndAnAnswerOfEightChangesNothing) {
  SpawnOptions o = Options("xterm", kUtf8);
  o.answerColours = 8;  // the query is answered, with what terminfo says
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice()) << j;
  const std::string& out = p->output();
  const std::size_t query = out.find("\x1bP+q436f\x1b\\");
  ASSERT_NE(query, std::string::npos);
  EXPECT_LT(query, out.find("Press any key!")) << "the notice comes with the query, not after an answer";
  EXPECT_LT(out.find("\x1b[c", query), out.find("Press any key!")) << "device attributes asked last";
  EXPECT_TRUE(p->cell(12, 35).fg.isIndex(PcToAnsi(14)));
  p->settle(Millis{200});
  const std::size_t before = p->outputSize();
  p->pump(Millis{300});
  EXPECT_EQ(p->outputSize(), before) << "no redraw: the answer changed nothing";
  // libvterm answers only the device attributes: nothing of the answers leaks into the line.
  ASSERT_TRUE(j.type("k", 2, 76, "? k")) << j;
  EXPECT_EQ(p->text(2, 79, 2), "  ");
  EXPECT_TRUE(p->cell(12, 35).fg.kind == Colour::Kind::kIndexed);
}

TEST(PtyColourQuery, TheLinuxConsoleIsNotAsked) {
  SpawnOptions o = Options("linux", kUtf8);
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice()) << j;
  EXPECT_EQ(p->output().find("\x1bP"), std::string::npos);
  EXPECT_EQ(p->output().find("\x1b]"), std::string::npos);
}

}  // namespace
}  // namespace nuvo::pty
