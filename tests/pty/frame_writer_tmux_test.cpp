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

#include "terminal/drawn_cell.h"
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

// One cell of `capture-pane -e`: its character and the colours in effect
// (-1: the default).
struct PaneCell {
  std::string ch;
  int fg = -1, bg = -1;
  bool blink = false;
};

// Reads one captured row: characters and the SGR sequences between them.
// The colours carry over from the row before.
std::vector<PaneCell> ParseRow(const std::string& line, PaneCell& pen) {
  std::vector<PaneCell> cells;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      const std::size_t end = line.find('m', i);
      if (end == std::string::npos) break;
      std::vector<int> p;
      std::string number;
      for (std::size_t k = i + 2; k <= end; ++k) {
        if (line[k] == ';' || k == end) {
          p.push_back(number.empty() ? 0 : std::stoi(number));
          number.clear();
        } else {
          number += line[k];
        }
      }
      for (std::size_t k = 0; k < p.size(); ++k) {
        const int v = p[k];
        if (v == 0) pen = PaneCell{}, pen.ch.clear();
        if (v == 5) pen.blink = true;
        if (v == 25) pen.blink = false;
        if (v >= 30 && v <= 37) pen.fg = v - 30;
        if (v >= 40 && v <= 47) pen.bg = v - 40;
        if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
        if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
        if (v == 39) pen.fg = -1;
        if (v == 49) pen.bg = -1;
        if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
          (v == 38 ? pen.fg : pen.bg) = p[k + 2];
          k += 2;
        }
      }
      i = end + 1;
      continue;
    }
    std::size_t n = 1;
    const auto b = static_cast<unsigned char>(line[i]);
    if (b >= 0xF0) n = 4; else if (b >= 0xE0) n = 3; else if (b >= 0xC0) n = 2;
    PaneCell c = pen;
    c.ch = line.substr(i, n);
    cells.push_back(c);
    i += n;
  }
  return cells;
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
      const PaneCell& got = cells[static_cast<std::size_t>(c - 1)];
      const std::string where = "row " + std::to_string(r) + " col " + std::to_string(c);
      if (got.bg != d.look.bg.index) return where + ": background " + std::to_string(got.bg);
      if (d.blank) continue;
      if (got.fg != d.look.fg.index) return where + ": foreground " + std::to_string(got.fg);
      if (got.blink != d.look.blink) return where + ": blink";
    }
  }
  return {};
}

TEST(FrameWriterInTmux, TmuxShowsEveryFrameToo) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TerminalCapabilities caps;
  ASSERT_TRUE(check::CapabilitiesOf("tmux-256color", &caps));
  const std::string tmux = "tmux -L nuvo-writer-" + std::to_string(getpid()) + " -f /dev/null ";
  Shell(tmux + "new-session -d -x 80 -y 30 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 'stty raw -echo; exec cat'");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::mt19937 rng(1913);
  const check::Pick pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  ShownFrame shown;
  shown.forget(30, 80);
  const FrameSetup setup{caps, ColourDepth::k256, true, 0, 0, false};
  ScreenState s = check::RandomFrame(pick);
  for (int frame = 0; frame < 12; ++frame) {
    if (frame > 0) s = check::Mutate(s, pick);
    // Only what tmux measures as one column wide: letters, blanks and blocks.
    for (Cell& c : s.cells) {
      if (c.ch < 32 || c.ch > 126) c.ch = c.ch % 2 == 0 ? 219 : 177;
    }
    const std::string bytes = WriteFrame(shown, s, setup);
    Shell(tmux + "load-buffer -b frame -", bytes);
    Shell(tmux + "paste-buffer -r -d -b frame");
    const std::string want = Expected(s, caps);
    std::string got;
    for (int i = 0; i < 100 && got != want; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      got = Shell(tmux + "capture-pane -p");
    }
    ASSERT_EQ(got, want) << "frame " << frame;
    EXPECT_EQ(ColourMismatch(Shell(tmux + "capture-pane -p -e"), s, caps), "") << "frame " << frame;
    const bool visible = s.cursorVisible;
    const std::string cursor = Shell(tmux + "display -p '#{cursor_flag} #{cursor_y} #{cursor_x}'");
    if (visible) {
      EXPECT_EQ(cursor, "1 " + std::to_string(s.cursorRow - 1) + " " + std::to_string(s.shownCursorCol() - 1) + "\n")
          << "frame " << frame;
    } else {
      EXPECT_EQ(cursor.substr(0, 1), "0") << "frame " << frame;
    }
  }
  Shell(tmux + "kill-server 2>/dev/null");
}

}  // namespace
}  // namespace nuvo
