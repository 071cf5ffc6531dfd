#include "console/terminal/glyphs.h"

#include <string_view>

#include "console/cp437.h"

namespace nuvo {
namespace {

constexpr std::string_view kControlStandIns = " oov***.#o#mf!!*><|!PS_|^v><L-^v";
// Codes 176 to 223 have no entry here, so AsciiStandIn settles them before it indexes the table.
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"  // 128-175
    "aBGpSsutFTOd8fen=+><()/~o..Vn2# ";                 // 224-255

constexpr char kFullBlock = static_cast<char>(219);
constexpr std::uint8_t kMediumShade = 177;

}  // namespace

char AsciiStandIn(std::uint8_t code) {
  if (code < 32) return kControlStandIns[code];
  if (code == 127) return '^';
  if (code < 128) return static_cast<char>(code);
  if (code >= 176 && code <= 223) {
    if (code == 176) return '.';
    if (code == 177) return ':';
    if (code == 178 || code >= 219) return '#';
    if (code == 179 || code == 186) return '|';
    if (code == 196) return '-';
    if (code == 205) return '=';
    return '+';
  }
  if (code < 176) return kHighStandIns[code - 128];
  // Skips the 48 entries for 128 to 175: code 225 reads index 49, 'B'.
  return kHighStandIns[code - 224 + 48];
}

Glyph GlyphFor(std::uint8_t code, bool utf8, char acsCheckerboard, bool solidOk) {
  // When solidOk is false, a full block falls through to its UTF-8 character or to '#'.
  if (code == static_cast<std::uint8_t>(kFullBlock) && solidOk) return Glyph{true, false, " "};
  if (utf8) return Glyph{false, false, Utf8(Cp437ToUnicode(code))};
  if (code == kMediumShade && acsCheckerboard != 0) return Glyph{false, true, std::string(1, acsCheckerboard)};
  return Glyph{false, false, std::string(1, AsciiStandIn(code))};
}

}  // namespace nuvo
