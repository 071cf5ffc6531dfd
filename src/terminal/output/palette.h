// The 16 PC colours as terminal colours, and the SGR sequence that selects a
// cell's look.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nuvo {

enum class ColourDepth {
  k8,             // 30-37/40-47 only: bright foregrounds by bold, no bright backgrounds
  k16Foreground,  // bright foregrounds 90-97, backgrounds only the dark 8 (the Linux console)
  k16,            // the 16 colours, both as foreground and background
  k256,
  kDirect,
};

// The depth a terminal's description and the environment give. Entries of
// xterm, rxvt, tmux and GNU screen that say 8 colours are taken at 16: those
// terminals take the bright forms 90-97 and 100-107 all the same; the Linux
// console takes only the bright foregrounds.
ColourDepth DepthFor(std::string_view term, int colours, bool rgb, bool envRgb);

// The depth once the terminal has said how many colours it has (never less
// than what was known before).
ColourDepth DepthWithColours(ColourDepth known, int colours);

// True when the PC colour can be a cell's background exactly at this depth.
bool ShowsAsBackground(int pc, ColourDepth depth);

// Swaps bits 0 and 2: PC colour order <-> ANSI colour order (either way).
constexpr int PcToAnsi(int pc) { return (pc & 0b1010) | ((pc & 1) << 2) | ((pc >> 2) & 1); }

// The VGA palette as 0xRRGGBB.
std::uint32_t VgaRgb(int pc);

// The entry of the 256-colour palette (cube 16-231 or grey ramp 232-255)
// nearest to the PC colour.
int Nearest256(int pc);

// A colour as the terminal is told it.
struct TermColour {
  bool rgb = false;
  int index = 0;           // palette index when !rgb
  std::uint32_t value = 0;  // 0xRRGGBB when rgb
  bool bold = false;       // foreground only: bright half on 8-colour terminals
  friend bool operator==(const TermColour&, const TermColour&) = default;
};

// A background that cannot be had is the nearest dark colour.
TermColour MapColour(int pc, ColourDepth depth, bool foreground);

// The attributes a cell is drawn with, as the terminal holds them.
struct Look {
  TermColour fg;
  TermColour bg;
  bool blink = false;
  friend bool operator==(const Look&, const Look&) = default;
};

// The shortest SGR sequence that turns the terminal's attributes `held`
// (nothing: not known) into `wanted`, empty when none is needed. A blank
// shows no foreground, so with `foregroundShows` false the foreground is
// left as it is. `held` becomes what the terminal then has.
std::string SgrChange(std::optional<Look>& held, const Look& wanted, bool foregroundShows);
// The same, appended to `out`.
void AppendSgrChange(std::string& out, std::optional<Look>& held, const Look& wanted, bool foregroundShows);
// The size of that sequence, counted without writing it; `held` stays.
std::size_t SgrChangeSize(const std::optional<Look>& held, const Look& wanted, bool foregroundShows);

}  // namespace nuvo
