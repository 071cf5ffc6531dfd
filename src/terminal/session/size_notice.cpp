/*
 * Builds the text and the terminal bytes of the size notice. Three sentences are wrapped to the
 * window's width, then placed row by row after a clear in the notice's colours. Nothing is written
 * to the terminal here: the caller gets a string and sends it.
 */
#include "terminal/session/size_notice.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/colours.h"

namespace nuvo {
namespace {

// The most cells written out as blanks where an erase does not colour them:
// a window too small for the picture is narrower than it or shorter, so
// this is one of 79 x 800 or 2800 x 23.
constexpr std::size_t kMostBlanks = std::size_t{1} << 16;

std::string Size(int cols, int rows) { return std::to_string(cols) + "x" + std::to_string(rows); }

// Fills lines greedily and appends them to `out`, so successive calls stack up. `width` must be at
// least 1: at 0 the cutting loop would never shorten the word.
void Wrap(std::string_view text, std::size_t width, std::vector<std::string>& out) {
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    i = end;
    if (word.empty()) break;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line.clear();
    }
    // With width 4, "terminal" puts out "term" and leaves "inal" to start the next line.
    while (word.size() > width) {  // a word longer than a line: cut
      if (!line.empty()) {
        out.push_back(line);
        line.clear();
      }
      out.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) out.push_back(line);
}

}  // namespace

std::vector<std::string> SizeNoticeLines(int needCols, int needRows, int cols, int rows) {
  std::vector<std::string> out;
  if (cols < 1) return out;
  const auto width = static_cast<std::size_t>(cols);
  Wrap("This screen needs a terminal of " + Size(needCols, needRows) + ".", width, out);
  Wrap("This one is " + Size(cols, rows) + ".", width, out);
  Wrap("Press Ctrl+C to quit.", width, out);
  return out;
}

std::string SizeNoticeBytes(const TerminalCapabilities& caps, ColourDepth depth, int needCols, int needRows, int cols,
                            int rows) {
  std::string out;
  std::optional<Look> held;
  // The colours go out before the clear, so a terminal that erases in the current background fills
  // the window with them.
  out += SgrChange(held, Look{MapColour(kLightGrey, depth, true), MapColour(kBlack, depth, false), false}, true);
  out += caps.hideCursor;
  out += caps.clearScreen;
  const std::vector<std::string> lines = SizeNoticeLines(needCols, needRows, cols, rows);
  const std::size_t cells = static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(cols, 0));
  const bool paintRows = !caps.erasesInCurrentBackground && cells <= kMostBlanks;
  // Without painting, rows past the window are dropped: three lines in two rows lose the last.
  const int count = paintRows ? rows : std::min(static_cast<int>(lines.size()), rows);
  for (int row = 1; row <= count; ++row) {
    const std::string line = row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
    out += "\x1b[";
    out += std::to_string(row);
    out += ";1H";
    out += line;
    // Wrapping kept the line within `cols`, so this difference does not wrap round.
    if (paintRows) out.append(static_cast<std::size_t>(cols) - line.size(), ' ');
  }
  return out;
}

}  // namespace nuvo
