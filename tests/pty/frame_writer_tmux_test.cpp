// A second opinion on the frame writer: tmux as the emulator. The writer's
// bytes for tmux-256color are pasted into a pane where a raw `cat` hands them
// to tmux, and the characters and the cursor tmux then shows must be the
// picture's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "console/terminal/drawn_cell.h"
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
