// The VGA's 8 x 16 character font: 256 glyphs in code page 437 order, 16
// rows of 8 pixels each, the leftmost pixel in the high bit.
#pragma once

#include <array>
#include <cstdint>

namespace nuvo {

using VgaGlyph = std::array<std::uint8_t, 16>;
using VgaFont = std::array<VgaGlyph, 256>;

// The table generated at build time from a PC console font (tools/vga_font.py).
extern const VgaFont kVgaFont;

}  // namespace nuvo
