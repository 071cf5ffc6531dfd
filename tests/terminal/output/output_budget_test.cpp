// The frame writer's bytes for each step of the output tour, held to the
// figures last committed: a change that makes any step's output larger fails
// here, and the figures (tests/support/output_budget.h, and doc/figures.md
// from the bench) are then updated on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/output_budget.h"
#include "support/output_tour.h"
#include "terminal/output/frame_writer.h"

namespace nuvo {
namespace {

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
  ASSERT_EQ(frames.size(), std::size(tour::kBudgets)) << "the tour's steps changed; the figures now:\n" << table;
  std::size_t xtermTotal = 0, tmuxTotal = 0, xtermBudget = 0, tmuxBudget = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const tour::Budget& b = tour::kBudgets[i];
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
