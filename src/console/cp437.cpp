/*
 * Translates between code page 437 codes and Unicode, and encodes a character as UTF-8. Two
 * picture arrays and the ASCII range are merged into one 256-entry table on first use, and the
 * reverse map is built from that same table, so the two directions agree. Neither changes once
 * built.
 */
#include "console/cp437.h"

#include <array>
#include <unordered_map>

namespace nuvo {
namespace {

// Codes 0..31, then 127, then 128..255, written out as their pictures.
constexpr char32_t kLow[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Indexed by code minus 128, so the order is the code page's own: entry 0 is code 128 and entry
// 127 is code 255, the no-break space.
constexpr char32_t kHigh[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0'};

std::array<char32_t, 256> BuildTable() {
  std::array<char32_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    if (i < 32) {
      table[i] = kLow[i];
    } else if (i < 127) {
      table[i] = static_cast<char32_t>(i);
    } else if (i == 127) {
      table[i] = U'\u2302';
    } else {
      table[i] = kHigh[i - 128];
    }
  }
  return table;
}

// The table is built on the first call and shared from then on; the lookup needs no range check
// because a std::uint8_t cannot exceed 255.
const std::array<char32_t, 256>& Table() {
  static const std::array<char32_t, 256> kTable = BuildTable();
  return kTable;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) { return Table()[code]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t ch) {
  // Keys are the pictures, not the codes. The low loop starts at 1 because code 0 is drawn as a
  // blank, and a blank must come back as 32.
  static const std::unordered_map<char32_t, std::uint8_t> kReverse = [] {
    std::unordered_map<char32_t, std::uint8_t> map;
    for (int i = 128; i < 256; ++i) map.emplace(Table()[i], static_cast<std::uint8_t>(i));
    map.emplace(U'\u2302', 127);
    // Typing a picture of a control code gives that code too.
    for (int i = 1; i < 32; ++i) map.emplace(Table()[i], static_cast<std::uint8_t>(i));
    return map;
  }();
  // Printable ASCII is answered before the map, which holds no entries for it. Control characters
  // and U+007F miss both and give nullopt, while the house picture U+2302 gives 127.
  if (ch >= 32 && ch < 127) return static_cast<std::uint8_t>(ch);
  auto it = kReverse.find(ch);
  if (it == kReverse.end()) return std::nullopt;
  return it->second;
}

// The lead byte carries the length and the top bits, and each following byte carries six more
// under 0x80. U+2302 takes the three-byte branch: 0xE0 | 2, 0x80 | 0x0C, 0x80 | 0x02, giving E2 8C
// 82.
std::string Utf8(char32_t ch) {
  std::string out;
  auto c = static_cast<std::uint32_t>(ch);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace nuvo
