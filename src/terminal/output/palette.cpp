/*
 * Maps the 16 PC colours to what a terminal of a given depth can show, and writes the SGR sequence
 * between two looks. DepthFor and DepthWithColours pick the depth, MapColour turns a PC colour
 * into a TermColour, and AppendSgrChange spells the difference from the held look, which it
 * updates so that the next call starts from there. SgrChangeSize repeats that reckoning in numbers
 * only, so a change to the bytes must be made in the count too.
 */
#include "terminal/output/palette.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "console/colours.h"

namespace nuvo {
namespace {

constexpr const std::array<std::uint32_t, 16>& kVga = kVgaRgb;

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

int Square(int v) { return v * v; }

// Ties keep the lower level. A channel of 170 is 5 from 175 and 35 from 135, giving index 3.
int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (Square(kCubeLevels[i] - v) < Square(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

void Append(std::string& s, int n) {
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  s.append(digits, static_cast<std::size_t>(end - digits));
}

// The number of digits of a number from 0.
std::size_t Digits(int n) {
  std::size_t d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

// What AppendColour appends, counted.
std::size_t ColourSize(const TermColour& c, bool foreground) {
  // The 8 is the six-character prefix ";38;2;" and the two separators between the channels.
  if (c.rgb) return 8 + Digits(Channel(c.value, 16)) + Digits(Channel(c.value, 8)) + Digits(Channel(c.value, 0));
  if (c.index >= 16) return 6 + Digits(c.index);
  if (c.index >= 8) return 1 + Digits((foreground ? 90 : 100) + c.index - 8);
  return 1 + Digits((foreground ? 30 : 40) + c.index);
}

void AppendColour(std::string& s, const TermColour& c, bool foreground) {
  if (c.rgb) {
    s += foreground ? ";38;2;" : ";48;2;";
    Append(s, Channel(c.value, 16));
    s += ';';
    Append(s, Channel(c.value, 8));
    s += ';';
    Append(s, Channel(c.value, 0));
  } else if (c.index >= 16) {
    s += foreground ? ";38;5;" : ";48;5;";
    Append(s, c.index);
  } else if (c.index >= 8) {
    s += ';';
    Append(s, (foreground ? 90 : 100) + c.index - 8);
  } else {
    s += ';';
    Append(s, (foreground ? 30 : 40) + c.index);
  }
}

}  // namespace

std::uint32_t VgaRgb(int pc) { return kVga[static_cast<std::size_t>(pc & 15)]; }

namespace {

int FindNearest256(int pc) {
  const std::uint32_t rgb = VgaRgb(pc);
  const int r = Channel(rgb, 16), g = Channel(rgb, 8), b = Channel(rgb, 0);
  const int ri = NearestLevel(r), gi = NearestLevel(g), bi = NearestLevel(b);
  // Cube entries start at 16, red stepping by 36 and green by 6: (170, 0, 0) has levels 3, 0, 0
  // and gives 124.
  int best = 16 + 36 * ri + 6 * gi + bi;
  int bestDistance = Square(kCubeLevels[ri] - r) + Square(kCubeLevels[gi] - g) + Square(kCubeLevels[bi] - b);
  for (int k = 0; k < 24; ++k) {
    const int grey = 8 + 10 * k;
    const int d = Square(grey - r) + Square(grey - g) + Square(grey - b);
    // A grey must be strictly nearer, so the cube wins ties. For (85, 85, 85) the cube's 95s are
    // 300 away and grey 88 only 27, giving 240.
    if (d < bestDistance) {
      bestDistance = d;
      best = 232 + k;
    }
  }
  return best;
}

}  // namespace

int Nearest256(int pc) {
  // Worked out once, at the first call, since the search depends only on the fixed palette.
  static const std::array<int, 16> kNearest = [] {
    std::array<int, 16> t{};
    for (int i = 0; i < 16; ++i) t[static_cast<std::size_t>(i)] = FindNearest256(i);
    return t;
  }();
  return kNearest[static_cast<std::size_t>(pc & 15)];
}

bool ShowsAsBackground(int pc, ColourDepth depth) {
  return (pc & 15) < 8 || (depth != ColourDepth::k8 && depth != ColourDepth::k16Foreground);
}

ColourDepth DepthFor(std::string_view term, int colours, bool rgb, bool envRgb) {
  if (envRgb || rgb) return ColourDepth::kDirect;
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::k16;
  // Only the part before the first '-' counts: "xterm-color" is xterm. With no '-', find gives
  // npos and the whole name is taken.
  const std::string_view family = term.substr(0, term.find('-'));
  if (family == "xterm" || family == "rxvt" || family == "screen" || family == "tmux") return ColourDepth::k16;
  if (family == "linux") return ColourDepth::k16Foreground;
  return ColourDepth::k8;
}

ColourDepth DepthWithColours(ColourDepth known, int colours) {
  if (known == ColourDepth::kDirect) return known;
  if (colours >= 256) return ColourDepth::k256;
  // A known k256 is not lowered by an answer of 16, but k8 and k16Foreground rise to k16.
  if (colours >= 16 && known != ColourDepth::k256) return ColourDepth::k16;
  return known;
}

TermColour MapColour(int pc, ColourDepth depth, bool foreground) {
  pc &= 15;
  switch (depth) {
    case ColourDepth::kDirect: return TermColour{true, 0, VgaRgb(pc), false};
    case ColourDepth::k256: return TermColour{false, Nearest256(pc), 0, false};
    case ColourDepth::k16: return TermColour{false, PcToAnsi(pc), 0, false};
    case ColourDepth::k16Foreground:
    case ColourDepth::k8: break;
  }
  if (!foreground) {
    // No bright background: the dark one of the same hue; dark grey is
    // nearer light grey than black, and shows against the black around it.
    return TermColour{false, PcToAnsi(pc == 8 ? 7 : pc & 7), 0, false};
  }
  if (depth == ColourDepth::k16Foreground) return TermColour{false, PcToAnsi(pc), 0, false};
  // PC colour 12 becomes ANSI index 1 with bold here, where the line above gives index 9, sent as
  // 91.
  return TermColour{false, PcToAnsi(pc & 7), 0, pc >= 8};
}

namespace {

// Bold is left out because it is an SGR parameter of its own: a change of bold alone need not send
// the colour again.
bool SameColour(const TermColour& a, const TermColour& b) { return a.rgb == b.rgb && a.index == b.index && a.value == b.value; }

// From a reset: every attribute the wanted look needs, appended.
void FromReset(std::string& s, const Look& wanted, Look& now) {
  // The 0 clears whatever was in effect, so this works from an unknown state.
  s += '0';
  if (wanted.fg.bold) s += ";1";
  if (wanted.blink) s += ";5";
  AppendColour(s, wanted.fg, true);
  AppendColour(s, wanted.bg, false);
  now = wanted;
}

// From what is held: bold and blink turned off alone (22, 25) where they
// must go, then only what differs; appended, each with a separator before
// it.
void FromHeld(std::string& s, const Look& wanted, bool foregroundShows, Look& now) {
  // Bold goes off even for a blank, while turning it on waits for a cell whose foreground shows.
  if (now.fg.bold && !wanted.fg.bold) {
    s += ";22";
    now.fg.bold = false;
  }
  if (now.blink && !wanted.blink) s += ";25";
  if (wanted.fg.bold && !now.fg.bold && foregroundShows) {
    s += ";1";
    now.fg.bold = true;
  }
  if (wanted.blink && !now.blink) s += ";5";
  now.blink = wanted.blink;
  if (foregroundShows && !SameColour(now.fg, wanted.fg)) AppendColour(s, wanted.fg, true);
  // With no foreground showing, the old colour stays recorded, so the next visible cell still
  // sends its own where it differs.
  if (foregroundShows) now.fg = wanted.fg;
  if (!(now.bg == wanted.bg)) {
    AppendColour(s, wanted.bg, false);
    now.bg = wanted.bg;
  }
}

}  // namespace

void AppendSgrChange(std::string& out, std::optional<Look>& held, const Look& wanted, bool foregroundShows) {
  const std::size_t start = out.size();
  out += "\x1b[";
  const std::size_t parameters = out.size();
  Look now;
  if (!held) {
    FromReset(out, wanted, now);
  } else {
    now = *held;
    FromHeld(out, wanted, foregroundShows, now);
    if (out.size() > parameters) out.erase(parameters, 1);  // no leading separator
    // Only a turn-off can make the reset shorter; otherwise the held route sends a subset of the
    // same parameters without the 0. Dropping bold and blink with both colours changed costs
    // "22;25;37;40", 11 bytes, against "0;37;40", 7.
    const bool turnsOff = (held->fg.bold && !wanted.fg.bold) || (held->blink && !wanted.blink);
    if (turnsOff) {
      std::string fromReset;
      Look reset;
      FromReset(fromReset, wanted, reset);
      if (fromReset.size() < out.size() - parameters) {
        out.replace(parameters, std::string::npos, fromReset);
        now = reset;
      }
    }
  }
  held = now;
  // Nothing to change: the introducer is taken back, as ESC [ m with no parameters would reset
  // every attribute.
  if (out.size() == parameters) {
    out.resize(start);
    return;
  }
  out += 'm';
}

namespace {

// FromReset's parameters, counted.
std::size_t FromResetSize(const Look& wanted) {
  return 1 + (wanted.fg.bold ? 2 : 0) + (wanted.blink ? 2 : 0) + ColourSize(wanted.fg, true) +
         ColourSize(wanted.bg, false);
}

}  // namespace

// AppendSgrChange's bytes counted, step for step, without writing them.
std::size_t SgrChangeSize(const std::optional<Look>& held, const Look& wanted, bool foregroundShows) {
  if (!held) return 2 + FromResetSize(wanted) + 1;
  const Look& now = *held;
  std::size_t n = 0;
  bool bold = now.fg.bold;
  if (bold && !wanted.fg.bold) {
    n += 3;
    bold = false;
  }
  if (now.blink && !wanted.blink) n += 3;
  if (wanted.fg.bold && !bold && foregroundShows) n += 2;
  if (wanted.blink && !now.blink) n += 2;
  if (foregroundShows && !SameColour(now.fg, wanted.fg)) n += ColourSize(wanted.fg, true);
  if (!(now.bg == wanted.bg)) n += ColourSize(wanted.bg, false);
  if (n > 0) --n;  // no leading separator
  const bool turnsOff = (now.fg.bold && !wanted.fg.bold) || (now.blink && !wanted.blink);
  // The writer replaces its bytes only when the reset is strictly shorter; at equal sizes the
  // count is the same either way.
  if (turnsOff) n = std::min(n, FromResetSize(wanted));
  return n == 0 ? 0 : 2 + n + 1;
}

std::string SgrChange(std::optional<Look>& held, const Look& wanted, bool foregroundShows) {
  std::string s;
  AppendSgrChange(s, held, wanted, foregroundShows);
  return s;
}

}  // namespace nuvo
