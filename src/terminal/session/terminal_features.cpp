#include "terminal/session/terminal_features.h"

#include <array>

namespace nuvo {
namespace {

// Not xterm's entries: xterm and the many terminals that go by them draw
// U+2588 from the font, which leaves a line between rows; tmux and screen
// answer for themselves while another terminal draws.
constexpr std::array<TerminalFeatures, 9> kTerminals{{
    {.answerName = "kitty", .entryFamily = "kitty", .entryName = "xterm-kitty", .drawsBlocks = true, .titleStack = true},
    {.answerName = "foot", .entryFamily = "foot", .drawsBlocks = true},
    {.answerName = "WezTerm", .entryFamily = "wezterm", .drawsBlocks = true},
    {.answerName = "contour", .entryFamily = "contour", .drawsBlocks = true},
    {.entryFamily = "alacritty", .drawsBlocks = true},
    {.answerName = "XTerm", .xtermModes = true, .titleStack = true},
    {.answerName = "tmux", .entryFamily = "tmux", .acsShadeIsText = true},
    {.answerName = "screen"},
    {.entryFamily = "linux", .answersQueries = false},
}};

constexpr TerminalFeatures kUnknown{};

}  // namespace

const TerminalFeatures& FeaturesOfEntry(std::string_view term) {
  for (const TerminalFeatures& t : kTerminals) {
    if (!t.entryName.empty() && term == t.entryName) return t;
  }
  const std::string_view family = term.substr(0, term.find('-'));
  for (const TerminalFeatures& t : kTerminals) {
    if (!t.entryFamily.empty() && family == t.entryFamily) return t;
  }
  return kUnknown;
}

const TerminalFeatures* FeaturesOfAnswer(std::string_view answer) {
  const std::string_view name = answer.substr(0, answer.find_first_of("( "));
  if (name.size() == answer.size()) return nullptr;  // no version: not a form these send
  for (const TerminalFeatures& t : kTerminals) {
    if (!t.answerName.empty() && name == t.answerName) return &t;
  }
  return nullptr;
}

}  // namespace nuvo
