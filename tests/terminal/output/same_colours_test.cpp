// The terminal and the VGA picture show the same 16 colours: the terminal's
// 24-bit colour of each PC colour is the picture's palette entry.
#include <gtest/gtest.h>

#include "console/colours.h"
#include "terminal/output/palette.h"
#include "vga/vga_picture.h"

namespace nuvo {
namespace {

TEST(SameColours, TheTerminalsDirectColoursAreThePicturesPalette) {
  for (int pc = 0; pc < 16; ++pc) {
    const auto& [r, g, b] = kVgaPalette[static_cast<std::size_t>(pc)];
    const TermColour picture{true, 0, std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b, false};
    EXPECT_EQ(MapColour(pc, ColourDepth::kDirect, true), picture) << "foreground " << pc;
    EXPECT_EQ(MapColour(pc, ColourDepth::kDirect, false), picture) << "background " << pc;
  }
  // Brown is the one colour the card does not make from two levels alone.
  EXPECT_EQ(kVgaPalette[kBrown], (std::array<std::uint8_t, 3>{0xAA, 0x55, 0x00}));
  EXPECT_EQ(kVgaPalette[kLightBlue], (std::array<std::uint8_t, 3>{0x55, 0x55, 0xFF}));
}

}  // namespace
}  // namespace nuvo
