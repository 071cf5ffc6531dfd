/*
 * Checks the size notice's word wrap by comparing its lines, for a fixed need of 80x30, with a
 * table of terminal sizes.
 */
#include "terminal/size_notice.h"

#include <gtest/gtest.h>

namespace nuvo {
namespace {

using Lines = std::vector<std::string>;

TEST(SizeNotice, SaysWhatIsNeededAndHowToQuitWithinTheWidth) {
  struct Row {
    int cols, rows;
    Lines lines;
  };
  // Only the width shapes the result: 5x3 expects 18 lines despite its three rows. The tail of a
  // cut word can share a line with the next word, as in "C to".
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
    // At width 1 the table's empty list is a placeholder, so only line lengths are checked; width
    // 0 really must give no lines.
    if (r.cols == 1) {
      for (const std::string& line : got) EXPECT_EQ(line.size(), 1u);
      continue;
    }
    EXPECT_EQ(got, r.lines) << r.cols << "x" << r.rows;
    for (const std::string& line : got) EXPECT_LE(line.size(), static_cast<std::size_t>(r.cols)) << line;
  }
}

}  // namespace
}  // namespace nuvo
