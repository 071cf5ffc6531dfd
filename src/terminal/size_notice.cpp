/*
 * Composes three sentences about the needed and actual terminal size and wraps each separately
 * into one shared list, so every sentence starts a new line.
 */
#include "terminal/size_notice.h"

#include <string_view>

namespace nuvo {
namespace {

std::string Size(int cols, int rows) { return std::to_string(cols) + "x" + std::to_string(rows); }

// Fills lines greedily and appends to out; width must be at least 1, or the cutting loop would
// never end.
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
    // The 1 is the joining space: at width 10, "This one" plus "is" makes 11, so "is" starts the
    // next line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line.clear();
    }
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
  // Also keeps a negative count from becoming a huge width in the cast.
  if (cols < 1) return out;
  const auto width = static_cast<std::size_t>(cols);
  Wrap("This screen needs a terminal of " + Size(needCols, needRows) + ".", width, out);
  Wrap("This one is " + Size(cols, rows) + ".", width, out);
  Wrap("Press Ctrl+C to quit.", width, out);
  return out;
}

}  // namespace nuvo
