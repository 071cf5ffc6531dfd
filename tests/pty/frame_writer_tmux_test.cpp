// A second opinion on the frame writer: tmux as the emulator. The writer's
// bytes for tmux-256color are pasted into a pane where a raw `cat` hands them
// to tmux, and the characters, colours and cursor tmux then shows must be
// the picture's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "terminal/output/drawn_cell.h"
#include "support/frame_check.h"

namespace nuvo {
namespace {

std::string Shell(const std::string& command, const std::string& input = {}) {
  std::string out;
  if (!input.empty()) {
    if (FILE* pipe = popen(command.c_str(), "w")) {
      std::fwrite(input.data(), 1, input.size(), pipe);
      pclose(pipe);
    }
    return out;
  }
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// The rows as tmux's capture shows them: the glyphs, trailing blanks cut.
std::string Expected(const ScreenState& s, const TerminalCapabilities& caps) {
  std::string out;
  for (int r = 1; r <= 30; ++r) {
    std::string row;
    for (int c = 1; c <= kColumns; ++c) {
      const DrawnCell d = r <= s.rows ? DrawCell(s.at(r, c), ColourDepth::k256, true, caps) : BlackCell(ColourDepth::k256);
      row += d.blank ? " " : d.text;
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row + "\n";
  }
  return out;
}

// The picture moved up by whole rows, black rows brought in at the bottom.
ScreenState MovedUp(const ScreenState& before, int by) {
  ScreenState s = before;
  for (int r = 1; r <= s.rows; ++r) {
    for (int c = 1; c <= kColumns; ++c) s.at(r, c) = r + by <= s.rows ? before.at(r + by, c) : Cell{};
  }
  return s;
}

// One cell of `capture-pane -e`: its character and the colours in effect
// (-1: the default).
struct PaneCell {
  std::string ch;
  int fg = -1, bg = -1;
  bool blink = false;
};

// One SGR parameter of the 16 colours, the defaults or blink applied to the pen.
void ApplyOne(int v, PaneCell& pen) {
  if (v == 0) pen = PaneCell{}, pen.ch.clear();
  if (v == 5) pen.blink = true;
  if (v == 25) pen.blink = false;
  if (v >= 30 && v <= 37) pen.fg = v - 30;
  if (v >= 40 && v <= 47) pen.bg = v - 40;
  if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
  if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
  if (v == 39) pen.fg = -1;
  if (v == 49) pen.bg = -1;
}

// One SGR sequence's parameters applied to the pen.
void ApplySgr(const std::vector<int>& p, PaneCell& pen) {
  for (std::size_t k = 0; k < p.size(); ++k) {
    const int v = p[k];
    ApplyOne(v, pen);
    if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[k + 2];
      k += 2;
    }
  }
}

// The numbers of ESC [ ... m from `from` (just after the '[') to `end` (the 'm').
std::vector<int> SgrParameters(const std::string& line, std::size_t from, std::size_t end) {
  std::vector<int> p;
  std::string number;
  for (std::size_t k = from; k <= end; ++k) {
    if (line[k] == ';' || k == end) {
      p.push_back(number.empty() ? 0 : std::stoi(number));
      number.clear();
    } else {
      number += line[k];
    }
  }
  return p;
}

std::size_t Utf8Length(unsigned char b) {
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  return b >= 0xC0 ? 2 : 1;
}

// Reads one captured row: characters and the SGR sequences between them.
// The colours carry over from the row before.
std::vector<PaneCell> ParseRow(const std::string& line, PaneCell& pen) {
  std::vector<PaneCell> cells;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      const std::size_t end = line.find('m', i);
      if (end == std::string::npos) break;
      ApplySgr(SgrParameters(line, i + 2, end), pen);
      i = end + 1;
      continue;
    }
    // Shifts into and out of the alternate set: no cell of their own.
    if (line[i] == '\x0e' || line[i] == '\x0f') {
      ++i;
      continue;
    }
    const std::size_t n = Utf8Length(static_cast<unsigned char>(line[i]));
    PaneCell c = pen;
    c.ch = line.substr(i, n);
    cells.push_back(c);
    i += n;
  }
  return cells;
}

// How a captured cell differs from the one wanted; empty when it does not.
// A full block glyph stands for a blank of its colour, and the medium shade
// may have its colours either way round.
std::string CellDifference(const PaneCell& got, const DrawnCell& d) {
  if (d.blank && got.ch == "\u2588") {
    return got.fg == d.look.bg.index ? "" : "block in " + std::to_string(got.fg);
  }
  if (d.evenShade && got.fg == d.look.bg.index && got.bg == d.look.fg.index && !got.blink) return {};
  if (got.bg != d.look.bg.index) return "background " + std::to_string(got.bg);
  if (d.blank) return {};
  if (got.fg != d.look.fg.index) return "foreground " + std::to_string(got.fg);
  if (got.blink != d.look.blink) return "blink";
  return {};
}

// The first cell where the captured pane and the picture differ in colour;
// empty when none does. Cells tmux leaves out at the end of a row are not
// looked at.
std::string ColourMismatch(const std::string& pane, const ScreenState& s, const TerminalCapabilities& caps) {
  std::size_t from = 0;
  PaneCell pen;
  for (int r = 1; r <= 30; ++r) {
    const std::size_t end = pane.find('\n', from);
    const std::vector<PaneCell> cells = ParseRow(pane.substr(from, end - from), pen);
    from = end + 1;
    for (int c = 1; c <= static_cast<int>(cells.size()) && c <= kColumns; ++c) {
      const DrawnCell d = r <= s.rows ? DrawCell(s.at(r, c), ColourDepth::k256, true, caps) : BlackCell(ColourDepth::k256);
      const std::string why = CellDifference(cells[static_cast<std::size_t>(c - 1)], d);
      if (!why.empty()) return "row " + std::to_string(r) + " col " + std::to_string(c) + ": " + why;
    }
  }
  return {};
}

// The text of the rows with every full block glyph as the blank it stands for.
std::string BlocksAsBlanks(std::string text) {
  for (std::size_t at; (at = text.find("\u2588")) != std::string::npos;) text.replace(at, 3, " ");
  std::string out;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    std::string row = text.substr(from, end - from);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row + "\n";
  }
  return out;
}

// Both with the writer's own choices for tmux and with full blocks allowed
// as glyphs, noisy pictures among the others, every few frames the picture
// moved up (a scroll).
TEST(FrameWriterInTmux, TmuxShowsEveryFrameToo) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TerminalCapabilities caps;
  ASSERT_TRUE(check::CapabilitiesOf("tmux-256color", &caps));
  const std::string tmux = "tmux -L nuvo-writer-" + std::to_string(getpid()) + " -f /dev/null ";
  Shell(tmux + "new-session -d -x 80 -y 30 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 'stty raw -echo; exec cat'");
  // What a person sees: a client attached to that session, inside a second
  // tmux whose pane holds what the first sent its client (the first's own
  // capture shows a character of the alternate set as its byte). The client's
  // status line is below the 30 rows.
  const std::string viewer = "tmux -L nuvo-viewer-" + std::to_string(getpid()) + " -f /dev/null ";
  Shell(viewer + "new-session -d -x 80 -y 31 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 'env -u TMUX " + tmux + "-u attach'");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto seen = [&] {
    const std::string all = Shell(viewer + "capture-pane -p");
    std::string rows;
    std::size_t at = 0;
    for (int r = 0; r < 30 && at < all.size(); ++r) {
      const std::size_t end = all.find('\n', at);
      rows += all.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      at = end == std::string::npos ? all.size() : end + 1;
    }
    return rows;
  };
  std::mt19937 rng(1913);
  const check::Pick pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (const bool glyphs : {false, true}) {
    TerminalCapabilities used = caps;
    used.blockGlyphJoins = glyphs;
    ShownFrame shown;
    shown.forget(30, 80);
    const FrameSetup setup{used, ColourDepth::k256, true, 0, 0, false};
    // The alternate character set made ready, as the program's first output does.
    Shell(tmux + "load-buffer -b frame -", caps.enableAcs);
    Shell(tmux + "paste-buffer -r -d -b frame");
    ScreenState s = check::RandomFrame(pick, true);
    for (int frame = 0; frame < 12; ++frame) {
      SCOPED_TRACE((glyphs ? "block glyphs, frame " : "frame ") + std::to_string(frame));
      if (frame > 0) s = check::Mutate(s, pick, true);
      if (frame % 3 == 2) s = MovedUp(s, 1 + frame % 4);
      // Only what tmux measures as one column wide: letters, blanks and blocks.
      for (Cell& c : s.cells) {
        if (c.ch < 32 || c.ch > 126) c.ch = c.ch % 2 == 0 ? 219 : 177;
      }
      const std::string bytes = WriteFrame(shown, s, setup);
      if (!bytes.empty()) {
        Shell(tmux + "load-buffer -b frame -", bytes);
        Shell(tmux + "paste-buffer -r -d -b frame");
      }
      const std::string want = BlocksAsBlanks(Expected(s, caps));
      std::string got;
      for (int i = 0; i < 100 && got != want; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        got = BlocksAsBlanks(seen());
      }
      ASSERT_EQ(got, want);
      EXPECT_EQ(ColourMismatch(Shell(tmux + "capture-pane -p -e"), s, caps), "");
      const std::string cursor = Shell(tmux + "display -p '#{cursor_flag} #{cursor_y} #{cursor_x}'");
      if (s.cursorVisible) {
        EXPECT_EQ(cursor, "1 " + std::to_string(s.cursorRow - 1) + " " + std::to_string(s.shownCursorCol() - 1) + "\n");
      } else {
        EXPECT_EQ(cursor.substr(0, 1), "0");
      }
    }
  }
  Shell(viewer + "kill-server 2>/dev/null");
  Shell(tmux + "kill-server 2>/dev/null");
}

}  // namespace
}  // namespace nuvo
