// The frame writer's bytes for each step of the output tour, held to the
// figures last committed: a change that makes any step's output larger fails
// here, and the figures (and the README's table) are then updated on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/output_tour.h"
#include "terminal/frame_writer.h"

namespace nuvo {
namespace {

struct Budget {
  const char* step;
  std::size_t xterm;  // xterm-256color
  std::size_t tmux;   // tmux-256color
};

// The tour's steps in order, with the bytes each took when last measured.
constexpr Budget kBudgets[] = {
    {"start -> splash", 381, 2732},
    {"splash -> desktop", 502, 2691},
    {"desktop -> Applications", 419, 685},
    {"Applications -> Clock", 355, 516},
    {"Clock, its first second", 18, 18},
    {"Clock, a later second", 2, 2},
    {"Clock -> prompt (Ctrl+A)", 36, 36},
    {"Clock -> desktop", 359, 893},
    {"desktop -> File menu", 249, 253},
    {"File menu -> Find", 200, 393},
    {"Find -> outcome", 31, 20},
    {"outcome -> desktop", 114, 385},
    {"key echo at the prompt", 1, 1},
    {"Backspace at the prompt", 3, 3},
    {"desktop -> Games", 313, 493},
    {"Games -> Solitaire", 255, 2165},
    {"Solitaire -> its menu", 130, 134},
    {"menu -> Solitaire dealt", 201, 380},
    {"dealt -> menu", 140, 144},
    {"menu -> desktop", 496, 2471},
    {"desktop -> Help menu", 206, 228},
    {"Help menu -> About", 405, 588},
    {"About -> desktop", 123, 527},
    {"desktop -> Applications", 437, 702},
    {"Applications -> Type", 203, 1193},
    {"Type: Redo from start", 48, 37},
    {"Type: down to the last row", 201, 312},
    {"a line typed at the last row", 3, 3},
    {"Redo from start as it scrolls", 42, 296},
    {"Redo from start, scrolled again", 47, 302},
    {"Type -> save box", 245, 431},
    {"save box -> desktop", 496, 2090},
    {"desktop -> Applications", 433, 701},
    {"Applications -> Draw", 300, 1243},
    {"Draw -> its File menu", 218, 228},
    {"File menu -> Draw", 228, 296},
    {"Draw -> desktop", 382, 1506},
    {"desktop -> File menu", 249, 253},
    {"File menu -> exit confirmation", 254, 342},
};

// Each step's bytes on an 80 x 30 terminal of that type, the writer
// starting from a terminal it knows nothing of.
std::vector<std::size_t> TourBytes(const std::string& term, const tour::Frames& frames) {
  TerminalCapabilities caps;
  std::string error;
  const int null = open("/dev/null", O_WRONLY);
  const bool known = ReadTerminfo(term, null, &caps, &error);
  if (null >= 0) close(null);
  if (!known) return {};
  if (caps.clearScreen.empty()) caps.clearScreen = "\x1b[H\x1b[2J";
  const FrameSetup setup{caps, DepthFor(term, caps.colours, caps.rgb, false), true, 0, 0, false};
  ShownFrame shown;
  shown.forget(kMode12Rows, kColumns);
  std::vector<std::size_t> bytes;
  for (const auto& [name, picture] : frames) bytes.push_back(WriteFrame(shown, picture, setup).size());
  return bytes;
}

TEST(OutputBudget, EveryStepOfTheTourAtOrUnderItsCommittedBytes) {
  const tour::Frames frames = tour::RecordTour();
  const std::vector<std::size_t> xterm = TourBytes("xterm-256color", frames);
  const std::vector<std::size_t> tmux = TourBytes("tmux-256color", frames);
  if (xterm.empty() || tmux.empty()) GTEST_SKIP() << "no terminfo entry for xterm-256color or tmux-256color";
  // The figures as they are now, to paste into the table when it changes.
  std::string table;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    table += "    {\"" + frames[i].first + "\", " + std::to_string(xterm[i]) + ", " + std::to_string(tmux[i]) + "},\n";
  }
  ASSERT_EQ(frames.size(), std::size(kBudgets)) << "the tour's steps changed; the figures now:\n" << table;
  std::size_t xtermTotal = 0, tmuxTotal = 0, xtermBudget = 0, tmuxBudget = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Budget& b = kBudgets[i];
    SCOPED_TRACE(frames[i].first);
    EXPECT_EQ(frames[i].first, b.step);
    EXPECT_LE(xterm[i], b.xterm) << "xterm-256color";
    EXPECT_LE(tmux[i], b.tmux) << "tmux-256color";
    xtermTotal += xterm[i], tmuxTotal += tmux[i], xtermBudget += b.xterm, tmuxBudget += b.tmux;
  }
  EXPECT_LE(xtermTotal, xtermBudget);
  EXPECT_LE(tmuxTotal, tmuxBudget);
  if (HasFailure()) std::printf("the figures now:\n%s", table.c_str());
}

}  // namespace
}  // namespace nuvo
