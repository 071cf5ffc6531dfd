#include "terminal/session/size_notice.h"

#include <gtest/gtest.h>

namespace nuvo {
namespace {

using Lines = std::vector<std::string>;

TEST(SizeNotice, SaysWhatIsNeededAndHowToQuitWithinTheWidth) {
  struct Row {
    int cols, rows;
    Lines lines;
  };
  const Row rows[] = {
      {80, 24, {"This screen needs a terminal of 80x30.", "This one is 80x24.", "Press Ctrl+C to quit."}},
      {40, 30, {"This screen needs a terminal of 80x30.", "This one is 40x30.", "Press Ctrl+C to quit."}},
      {20, 10, {"This screen needs a", "terminal of 80x30.", "This one is 20x10.", "Press Ctrl+C to", "quit."}},
      // Words longer than the line are cut.
      {5, 3, {"This", "scree", "n", "needs", "a", "termi", "nal", "of", "80x30", ".", "This", "one", "is", "5x3.",
              "Press", "Ctrl+", "C to", "quit."}},
      {1, 1, {}},
      {0, 0, {}},
  };
  for (const Row& r : rows) {
    const Lines got = SizeNoticeLines(80, 30, r.cols, r.rows);
    if (r.cols == 1) {
      for (const std::string& line : got) EXPECT_EQ(line.size(), 1u);
      continue;
    }
    EXPECT_EQ(got, r.lines) << r.cols << "x" << r.rows;
    for (const std::string& line : got) EXPECT_LE(line.size(), static_cast<std::size_t>(r.cols)) << line;
  }
}

// The notice's bytes: with an erase in the colour set, the clear colours the
// window; without, rows are written out to the window's end, but never more
// than a bound of blanks, however large the window.
TEST(SizeNotice, BytesColourTheWindowWithinABound) {
  struct Row {
    bool bce;
    int cols, rows;
    std::size_t least, most;
  };
  const Row rows[] = {
      {true, 79, 40, 0, 400},          {false, 79, 40, 79 * 40, 79 * 40 + 600},
      {true, 65535, 23, 0, 400},       {false, 65535, 23, 0, 400},
      {false, 79, 65535, 0, 400},      {false, 1, 1, 0, 400},
  };
  for (const Row& r : rows) {
    TerminalCapabilities caps;
    caps.erasesInCurrentBackground = r.bce;
    caps.clearScreen = "\x1b[H\x1b[2J";
    caps.hideCursor = "\x1b[?25l";
    const std::string bytes = SizeNoticeBytes(caps, ColourDepth::k256, 80, 30, r.cols, r.rows);
    SCOPED_TRACE(std::to_string(r.cols) + "x" + std::to_string(r.rows) + (r.bce ? " bce" : ""));
    EXPECT_GE(bytes.size(), r.least);
    EXPECT_LE(bytes.size(), r.most);
    if (r.cols > 1) {
      EXPECT_NE(bytes.find("Press Ctrl+C to quit."), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace nuvo
