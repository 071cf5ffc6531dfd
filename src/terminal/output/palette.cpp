#include "terminal/output/palette.h"

#include <array>

#include "console/colours.h"

namespace nuvo {
namespace {

constexpr const std::array<std::uint32_t, 16>& kVga = kVgaRgb;

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

int Square(int v) { return v * v; }

int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (Square(kCubeLevels[i] - v) < Square(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

void Append(std::string& s, int n) { s += std::to_string(n); }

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

int Nearest256(int pc) {
  const std::uint32_t rgb = VgaRgb(pc);
  const int r = Channel(rgb, 16), g = Channel(rgb, 8), b = Channel(rgb, 0);
  const int ri = NearestLevel(r), gi = NearestLevel(g), bi = NearestLevel(b);
  int best = 16 + 36 * ri + 6 * gi + bi;
  int bestDistance = Square(kCubeLevels[ri] - r) + Square(kCubeLevels[gi] - g) + Square(kCubeLevels[bi] - b);
  for (int k = 0; k < 24; ++k) {
    const int grey = 8 + 10 * k;
    const int d = Square(grey - r) + Square(grey - g) + Square(grey - b);
    if (d < bestDistance) {
      bestDistance = d;
      best = 232 + k;
    }
  }
  return best;
}

bool ShowsAsBackground(int pc, ColourDepth depth) {
  return (pc & 15) < 8 || (depth != ColourDepth::k8 && depth != ColourDepth::k16Foreground);
}

ColourDepth DepthFor(std::string_view term, int colours, bool rgb, bool envRgb) {
  if (envRgb || rgb) return ColourDepth::kDirect;
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::k16;
  const std::string_view family = term.substr(0, term.find('-'));
  if (family == "xterm" || family == "rxvt" || family == "screen" || family == "tmux") return ColourDepth::k16;
  if (family == "linux") return ColourDepth::k16Foreground;
  return ColourDepth::k8;
}

ColourDepth DepthWithColours(ColourDepth known, int colours) {
  if (known == ColourDepth::kDirect) return known;
  if (colours >= 256) return ColourDepth::k256;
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
  return TermColour{false, PcToAnsi(pc & 7), 0, pc >= 8};
}

namespace {

bool SameColour(const TermColour& a, const TermColour& b) { return a.rgb == b.rgb && a.index == b.index && a.value == b.value; }

// From a reset: every attribute the wanted look needs, appended.
void FromReset(std::string& s, const Look& wanted, Look& now) {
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
  if (out.size() == parameters) {
    out.resize(start);
    return;
  }
  out += 'm';
}

std::string SgrChange(std::optional<Look>& held, const Look& wanted, bool foregroundShows) {
  std::string s;
  AppendSgrChange(s, held, wanted, foregroundShows);
  return s;
}

}  // namespace nuvo
