// A long seeded random walk through the real binary: commands, menus,
// windows, the clock, dialogs with keys during their pauses, line editing,
// pastes and resizes. Each step is also played on the headless console model;
// after every step the terminal must come to show the model's picture (the
// cells that show the time excepted), and every run must end with the status
// the model ends with and a clean terminal. Nothing but escape sequences and
// \r \n \b \a may be written as control bytes.
//
// NUVO_SOAK_SECONDS (60) bounds the walk, NUVO_SOAK_SEED (1) picks it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "headless/headless_backend.h"
#include "console/reports.h"
#include "terminal/input/key_decoder.h"
#include "terminal/output/palette.h"
#include "console/text_console.h"
#include "desktop/desktop.h"
#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

using Clock = std::chrono::steady_clock;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One thing the model is told, in the order it happened on the terminal.
struct ModelItem {
  enum Kind { kKey, kAdvance } kind = kKey;
  InputEvent event{};
  long ms = 0;
};

// The keys the program decodes from `bytes`, sent in one write.
std::vector<ModelItem> KeysOf(std::string_view bytes) {
  KeyDecoder decoder(true);
  decoder.feed(bytes, KeyDecoder::Micros{0});
  decoder.advance(KeyDecoder::Micros{10'000'000});
  std::vector<ModelItem> out;
  while (auto d = decoder.next()) {
    if (d->type == DecodedInput::Type::kEvent) out.push_back(ModelItem{ModelItem::kKey, d->event, 0});
  }
  return out;
}

// What the model shows after a script: the picture at the first wait after
// the last item, and at the wait that needs a key (after pauses ran out).
struct ModelResult {
  ScreenState first;
  ScreenState last;
  std::optional<int> status;  // the program ended
  bool looping = false;       // still polling (the running clock)
};

ModelResult RunModel(const std::vector<ModelItem>& items, const WallClock& clock) {
  HeadlessBackend b;
  b.setClock(clock);
  long scripted = 0;
  for (const ModelItem& i : items) {
    if (i.kind == ModelItem::kAdvance) {
      b.advanceMs(i.ms);
      scripted += i.ms;
    } else if (i.event.kind == InputKind::kBreak) {
      b.ctrlBreak();
    } else {
      b.press(i.event.key);
    }
  }
  ModelResult r;
  bool sawFirst = false;
  b.check([&](const ScreenState& s) {
    r.first = s;
    sawFirst = true;
  });
  TextConsole console(b);
  try {
    r.status = RunWithReports(console, [&] { TopLevelSequence(console); });
  } catch (const ScriptExhausted&) {
  }
  r.last = b.shown();
  if (!sawFirst) r.first = r.last;
  // Only a polling loop lets minutes pass with nothing left to say.
  r.looping = !r.status && b.monotonic().count() / 1000 > scripted + 5 * 60 * 1000;
  return r;
}

// Cells that show the time: they differ between runs at different clocks.
using Mask = std::vector<bool>;

const WallClock kClocks[] = {{2011, 1, 3, 1, 7, 5, 13}, {2022, 12, 28, 14, 38, 46, 67}, {2033, 9, 16, 23, 59, 29, 92}};

Mask TimeCells(const ScreenState& a, const ScreenState& b, const ScreenState& c) {
  Mask m(kColumns * kMode12Rows, false);
  for (int row = 1; row <= kMode12Rows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& x = a.at(row, col);
      if (!(x == b.at(row, col)) || !(x == c.at(row, col))) m[(row - 1) * kColumns + col - 1] = true;
    }
  }
  return m;
}

// The terminal shows the model's picture: every cell but the masked ones,
// with its colours, and the cursor.
std::string Difference(const PtyProcess& p, const ScreenState& s, const Mask& mask) {
  if (p.cursorVisible() != s.cursorVisible) return "cursor visibility";
  if (s.cursorVisible && (p.cursorRow() != s.cursorRow || p.cursorCol() != s.shownCursorCol())) {
    return "cursor at " + std::to_string(p.cursorRow()) + "," + std::to_string(p.cursorCol()) + " not " +
           std::to_string(s.cursorRow) + "," + std::to_string(s.shownCursorCol());
  }
  for (int row = 1; row <= s.rows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      if (mask[(row - 1) * kColumns + col - 1]) continue;
      const Cell& want = s.at(row, col);
      const CellInfo got = p.cell(row, col);
      const bool solid = want.ch == 219 && !want.blink;
      const std::string where = "row " + std::to_string(row) + " col " + std::to_string(col);
      if (got.text != (solid ? std::string(" ") : Utf8(Cp437ToUnicode(want.ch)))) {
        return where + " shows '" + got.text + "' not code " + std::to_string(want.ch) + "; row: " + p.rowText(row);
      }
      const TermColour bg = MapColour(solid ? want.fg : want.bg, ColourDepth::k256, false);
      if (!got.bg.isIndex(bg.index)) return where + " background";
      if (!solid && want.ch != 32 && !got.fg.isIndex(MapColour(want.fg, ColourDepth::k256, true).index)) {
        return where + " foreground";
      }
    }
  }
  return {};
}

// Bytes written that are control bytes outside escape sequences, and
// broken UTF-8 or C1 controls in the text.
std::string StrayControls(const std::string& out) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(out[k]); };
  while (i < out.size()) {
    const unsigned char b = at(i);
    if (b == 0x1b) {
      if (i + 1 >= out.size()) return "ESC at the very end";
      const unsigned char k = at(i + 1);
      if (k == '[') {  // CSI: parameters and intermediates, then a final byte
        std::size_t j = i + 2;
        while (j < out.size() && at(j) >= 0x20 && at(j) <= 0x3f) ++j;
        if (j >= out.size() || at(j) < 0x40 || at(j) > 0x7e) return "broken CSI at byte " + std::to_string(i);
        i = j + 1;
      } else if (k == ']' || k == 'P') {  // OSC, DCS: up to BEL or ST
        std::size_t j = i + 2;
        while (j < out.size() && at(j) != 0x07 && !(at(j) == 0x1b && j + 1 < out.size() && at(j + 1) == '\\')) ++j;
        if (j >= out.size()) return "unterminated string at byte " + std::to_string(i);
        i = j + (at(j) == 0x07 ? 1 : 2);
      } else if (k == '(' || k == ')' || k == '#') {
        i += 3;
      } else {
        i += 2;
      }
      continue;
    }
    if (b < 0x20 || b == 0x7f) {
      if (b != '\r' && b != '\n' && b != '\b' && b != '\a') return "control byte " + std::to_string(b) + " at " + std::to_string(i);
      ++i;
      continue;
    }
    if (b < 0x80) {
      ++i;
      continue;
    }
    // UTF-8: a lead byte, continuation bytes, no C1 control.
    const int need = (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : (b & 0xf8) == 0xf0 ? 3 : -1;
    if (need < 0) return "byte " + std::to_string(b) + " is no UTF-8 lead at " + std::to_string(i);
    if (i + static_cast<std::size_t>(need) >= out.size()) return "UTF-8 cut off at the end";
    char32_t ch = b & (0x3f >> need);
    for (int k = 1; k <= need; ++k) {
      if ((at(i + k) & 0xc0) != 0x80) return "broken UTF-8 at " + std::to_string(i);
      ch = (ch << 6) | (at(i + k) & 0x3f);
    }
    if (ch >= 0x80 && ch <= 0x9f) return "C1 control at " + std::to_string(i);
    i += need + 1;
  }
  return {};
}

// Keys for the line editor, as the terminal sends them. Ctrl+C (which ends
// the program), Enter and a lone Esc (which needs a pause after it) are left
// out; Alt+digits too, whose codes wait for more digits.
const std::vector<std::string> kEditKeys = {
    "a", "Q", "7", " ", ",", "\"", "~", "\x7f", "\t", "\x01", "\x02", "\x05", "\x06", "\x0a", "\x0b", "\x0e",
    "\x12", "\x14", "\x15", "\x1a", "\x1c", "\x1d", "\x1e", "\x1f", "\x08", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D",
    "\x1b[H", "\x1b[F", "\x1b[1~", "\x1b[4~", "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~", "\x1b[1;5D", "\x1b[1;5C",
    "\x1b[1;5F", "\x1b[1;5H", "\x1bOP", "\x1b[15~", "\x1b[24~", "\xc3\xa9", "\xe2\x96\x88", "\xe2\x96\x92",
    "\xe2\x82\xac", "\xc0\xaf", "\x1b[99;9~", "\x1b[?5c", "\x1bx"};
const std::string kLetters = "abcdefghilmnoqrstuvwxyABCDEFGHILMNOQRSTUVWXY";

class Walk {
 public:
  explicit Walk(unsigned seed) : rng_(seed) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }

  std::string noise() {
    std::string s;
    const int n = pick(10);
    for (int i = 0; i < n; ++i) s += kEditKeys[pick(static_cast<int>(kEditKeys.size()))];
    if (chance(8)) s += std::string(256 + pick(400), static_cast<char>('a' + pick(26)));  // a long paste
    return s;
  }

  // A line that ends at Enter: mostly a command letter after some editing.
  std::string line() {
    std::string s = chance(60) ? noise() + "\x15" : "";
    const int form = pick(10);
    const std::string letter(1, kLetters[pick(static_cast<int>(kLetters.size()))]);
    if (form < 6) {
      s += letter;
    } else if (form == 6) {
      s += "  " + letter + " ";
    } else if (form == 7) {
      s += "\"" + letter + "\"";
    } else if (form == 8) {
      s += letter + ",x";  // rejected: Redo from start
    } else {
      s += noise();
    }
    return s + "\r";
  }

 private:
  std::mt19937 rng_;
};

struct SoakFigures {
  long steps = 0;
  long runs = 0;
  long pauseKeys = 0;
  long clocks = 0;
  long resizes = 0;
};

class Soak {
 public:
  Soak(Walk& walk, SoakFigures& figures) : walk_(walk), figures_(figures) {}

  // One run of the program, from start to its end. False after a failure.
  bool run(Clock::time_point deadline) {
    SpawnOptions o;
    o.program = NUVO_BINARY;
    std::string error;
    p_ = PtyProcess::Spawn(o, &error);
    if (!p_) {
      ADD_FAILURE() << error;
      return false;
    }
    ++figures_.runs;
    items_.clear();
    model_ = RunModel(items_, kClocks[0]);
    if (!expectPicture("start")) return false;
    const int length = 20 + walk_.pick(120);
    for (int step = 0; step < length && !model_.status && Clock::now() < deadline; ++step) {
      if (!oneStep()) return false;
      ++figures_.steps;
    }
    // The end: an unmatched command until the chain has unwound, or File then
    // Exit, or Ctrl+C and a key after the break report.
    const int ending = walk_.pick(3);
    for (int i = 0; i < 400 && !model_.status; ++i) {
      if (model_.looping || !model_.last.cursorVisible) {  // the clock, the notice, a report
        if (!oneStep()) return false;
        ++figures_.steps;
        continue;
      }
      std::string bytes;
      if (ending == 0) {
        bytes = "\x15zz\r";
      } else if (ending == 1) {
        bytes = i % 2 == 0 ? "\x15" "f\r" : "\x15x\r";
      } else {
        bytes = "\x03";
      }
      if (!send(bytes, true)) return false;
      ++figures_.steps;
    }
    if (!model_.status) {
      ADD_FAILURE() << "the model did not end";
      return false;
    }
    const auto status = p_->waitExit(Millis{10'000});
    if (!status) {
      ADD_FAILURE() << "the program did not end after " << trail_;
      return false;
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == *model_.status) << "status " << *status << " after " << trail_;
    EXPECT_TRUE(p_->waitFor(ScreenIsEmpty, Millis{2000})) << "row 1: " << p_->rowText(1);
    EXPECT_EQ(p_->cursorRow(), 1);
    EXPECT_EQ(p_->cursorCol(), 1);
    EXPECT_TRUE(p_->cursorVisible());
    EXPECT_TRUE(SameModes(p_->modes(), p_->initialModes()));
    EXPECT_NE(p_->output().rfind("\x1b[0m"), std::string::npos) << "colours reset";
    const std::string stray = StrayControls(p_->output());
    EXPECT_EQ(stray, "") << "in " << p_->outputSize() << " bytes";
    return !::testing::Test::HasFailure();
  }

 private:
  bool oneStep() {
    if (model_.looping) {  // the running clock: let it run a little, then leave it
      ++figures_.clocks;
      const long ms = 100 + walk_.pick(800);  // at least one pass of the clock, here and in the model
      std::this_thread::sleep_for(Millis{ms});
      items_.push_back(ModelItem{ModelItem::kAdvance, {}, ms});
      const std::string bytes = (walk_.chance(30) ? std::string("q") : std::string()) + "\x01";
      return send(bytes, false);
    }
    if (!model_.last.cursorVisible) {  // the start-up notice or a report
      if (model_.last.mode == DisplayMode::kMode12 || walk_.chance(50)) {
        // After a report, keys are dropped until its short delay is over.
        std::this_thread::sleep_for(Millis{400});
        items_.push_back(ModelItem{ModelItem::kAdvance, {}, 400});
      }
      return send(std::string(1, kLetters[walk_.pick(static_cast<int>(kLetters.size()))]), false);
    }
    if (walk_.chance(4)) return resize();
    // A line that keeps the program going, most of the time.
    std::string bytes;
    for (int tries = 0; tries < 40; ++tries) {
      bytes = walk_.line();
      std::vector<ModelItem> trial = items_;
      for (const ModelItem& k : KeysOf(bytes)) trial.push_back(k);
      if (!RunModel(trial, kClocks[0]).status || walk_.chance(1)) break;
    }
    return send(bytes, false);
  }

  // Sends one chunk and waits for the picture the model shows after it; in a
  // pause, maybe a key while it lasts.
  bool send(const std::string& bytes, bool ending) {
    trail_ += ::testing::PrintToString(bytes) + " ";
    if (trail_.size() > 600) trail_.erase(0, trail_.size() - 600);
    const std::vector<ModelItem> keys = KeysOf(bytes);
    items_.insert(items_.end(), keys.begin(), keys.end());
    p_->write(bytes);
    ModelResult r = RunModel(items_, kClocks[0]);
    const bool paused = !r.status && !r.looping && !r.first.cursorVisible && !(r.first == r.last);
    if (paused && !ending && walk_.chance(60)) {
      // A dialog's or notice's pause: a key while it lasts ends it and waits
      // in the buffer for the next prompt.
      model_ = r;
      if (!expectPicture("the pause", true)) return false;
      ++figures_.pauseKeys;
      const std::string key(1, walk_.chance(85) ? kLetters[walk_.pick(static_cast<int>(kLetters.size()))] : ' ');
      trail_ += "(in the pause) " + key + " ";
      const std::vector<ModelItem> more = KeysOf(key);
      items_.insert(items_.end(), more.begin(), more.end());
      p_->write(key);
      r = RunModel(items_, kClocks[0]);
    }
    model_ = r;
    if (model_.status) return true;
    return expectPicture("step");
  }

  bool resize() {
    ++figures_.resizes;
    if (walk_.chance(50)) {
      p_->resize(24, 80);
    } else {
      p_->resize(30, 60);
    }
    p_->pump(Millis{walk_.pick(150)});
    p_->resize(30, 80);
    trail_ += "(resize) ";
    return expectPicture("after a resize");
  }

  // Waits for the terminal to show the model's picture: the first wait's
  // picture in a pause, otherwise the one at the prompt.
  bool expectPicture(const char* what, bool first = false) {
    std::vector<ScreenState> at;
    for (const WallClock& c : kClocks) {
      const ModelResult r = RunModel(items_, c);
      at.push_back(first ? r.first : r.last);
    }
    const Mask mask = TimeCells(at[0], at[1], at[2]);
    const ScreenState& want = first ? model_.first : model_.last;
    std::string diff;
    const bool ok = p_->waitFor(
        [&](const PtyProcess& t) {
          diff = Difference(t, want, mask);
          return diff.empty();
        },
        Millis{first ? 1500 : 8000});
    if (!ok) {
      ADD_FAILURE() << "at " << what << ": " << diff << "\nafter " << trail_;
      return false;
    }
    return true;
  }

  Walk& walk_;
  SoakFigures& figures_;
  std::unique_ptr<PtyProcess> p_;
  std::vector<ModelItem> items_;
  ModelResult model_;
  std::string trail_;
};

TEST(PtySoak, SeededWalkStaysResponsiveAndConsistentAndEndsClean) {
  const long seconds = EnvNumber("NUVO_SOAK_SECONDS", 60);
  const auto seed = static_cast<unsigned>(EnvNumber("NUVO_SOAK_SEED", 1));
  Walk walk(seed);
  SoakFigures figures;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    Soak soak(walk, figures);
    if (!soak.run(deadline)) break;
  }
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << "soak: seed " << seed << ", " << figures.steps << " steps in " << figures.runs << " runs, "
            << figures.pauseKeys << " keys in pauses, " << figures.clocks << " clock visits, " << figures.resizes
            << " resizes, " << took << " s\n";
  RecordProperty("steps", static_cast<int>(figures.steps));
  RecordProperty("runs", static_cast<int>(figures.runs));
  EXPECT_GT(figures.steps, 0);
}

}  // namespace
}  // namespace nuvo::pty
