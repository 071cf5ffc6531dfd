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
    {"start -> splash", 502, 2964},
    {"splash -> desktop", 657, 3080},
    {"desktop -> Applications", 604, 900},
    {"Applications -> Clock", 491, 703},
    {"Clock, its first second", 26, 26},
    {"Clock, a later second", 2, 2},
    {"Clock -> prompt (Ctrl+A)", 36, 36},
    {"Clock -> desktop", 498, 1046},
    {"desktop -> File menu", 417, 437},
    {"File menu -> Find", 235, 504},
    {"Find -> outcome", 39, 39},
    {"outcome -> desktop", 114, 385},
    {"key echo at the prompt", 1, 1},
    {"Backspace at the prompt", 3, 3},
    {"desktop -> Games", 417, 645},
    {"Games -> Solitaire", 305, 2200},
    {"Solitaire -> its menu", 186, 206},
    {"menu -> Solitaire dealt", 241, 380},
    {"dealt -> menu", 177, 197},
    {"menu -> desktop", 651, 2753},
    {"desktop -> Help menu", 306, 360},
    {"Help menu -> About", 555, 792},
    {"About -> desktop", 131, 530},
    {"desktop -> Applications", 624, 912},
    {"Applications -> Type", 255, 1224},
    {"Type: Redo from start", 47, 47},
    {"Type: down to the last row", 201, 312},
    {"a line typed at the last row", 3, 3},
    {"Redo from start as it scrolls", 41, 296},
    {"Redo from start, scrolled again", 47, 302},
    {"Type -> save box", 407, 649},
    {"save box -> desktop", 642, 2344},
    {"desktop -> Applications", 616, 912},
    {"Applications -> Draw", 585, 1469},
    {"Draw -> its File menu", 391, 411},
    {"File menu -> Draw", 358, 479},
    {"Draw -> desktop", 571, 1686},
    {"desktop -> File menu", 416, 436},
    {"File menu -> exit confirmation", 331, 484},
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
