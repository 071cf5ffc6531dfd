/*
 * Escapes outside text piece by piece, up to a limit.
 */
#include "terminal/session/outside_text.h"

namespace nuvo {

std::string OutsideText(std::string_view text, std::size_t most) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : text) {
    // Unsigned, as a negative char would index kHex out of bounds.
    const auto byte = static_cast<unsigned char>(c);
    std::string piece;
    if (c == '\\') {
      piece = "\\\\";
    } else if (byte >= 0x20 && byte < 0x7f) {
      piece = std::string(1, c);
    } else {
      piece = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    }
    // At 62 of 64 characters, a four-character escape is left out whole.
    if (shown.size() + piece.size() > most) return shown + "...";
    shown += piece;
  }
  return shown;
}

}  // namespace nuvo
