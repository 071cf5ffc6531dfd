// What one terminal cell shows: the characters written there and the
// attributes they were written with. The one place where a console cell
// becomes a glyph and a look.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_state.h"
#include "terminal/output/palette.h"
#include "terminal/session/terminfo.h"

namespace nuvo {

// The characters written in one cell (one character of a few bytes), kept in
// the cell itself: cells are copied and compared by the thousand a frame.
class CellText {
 public:
  static constexpr std::size_t kMost = 7;
  CellText() = default;
  // From anything that reads as text; past kMost bytes it is cut short
  // (no character a cell shows is that long).
  template <typename T>
    requires std::convertible_to<const T&, std::string_view>
  CellText(const T& text) {  // NOLINT(google-explicit-constructor): text is assigned as text
    const std::string_view v = text;
    size_ = static_cast<std::uint8_t>(std::min(v.size(), kMost));
    std::copy_n(v.data(), size_, bytes_.data());
  }
  operator std::string_view() const { return {bytes_.data(), size_}; }  // NOLINT(google-explicit-constructor)
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return bytes_.data(); }
  const char* begin() const { return bytes_.data(); }
  const char* end() const { return bytes_.data() + size_; }
  char operator[](std::size_t i) const { return bytes_[i]; }
  // The bytes and their number as one word: equal for equal texts only.
  std::uint64_t key() const { return word(); }
  // The bytes past the size stay zero: equal texts are equal words.
  friend bool operator==(const CellText& a, const CellText& b) { return a.word() == b.word(); }

 private:
  std::uint64_t word() const {
    std::uint64_t w = 0;
    std::memcpy(&w, this, sizeof w);
    return w;
  }
  std::array<char, kMost> bytes_{};
  std::uint8_t size_ = 0;
};
static_assert(sizeof(CellText) == sizeof(std::uint64_t));

struct DrawnCell {
  bool known = false;  // false: the terminal may show anything there
  // A blank shows only its background: for a blank, `look.fg` and
  // `look.blink` mean nothing and are kept empty.
  bool blank = false;
  // A blank in the terminal's own default background (left by a clear or an
  // erase on a terminal that does not erase in the current colour).
  bool defaultBackground = false;
  bool acs = false;  // `text` is a character of the alternate character set
  // U+2588 in its foreground colour, standing for a blank of that colour on a
  // terminal that draws it edge to edge: its background is not seen.
  bool joinedBlock = false;
  // A checkerboard (the medium shade): its two colours swapped draw the same
  // picture.
  bool evenShade = false;
  CellText text;  // what is written: UTF-8 or one byte
  Look look;
  // Memberwise, the fields that tell most cells apart first.
  friend bool operator==(const DrawnCell& a, const DrawnCell& b) {
    return a.text == b.text && a.look == b.look && a.known == b.known && a.blank == b.blank &&
           a.defaultBackground == b.defaultBackground && a.acs == b.acs && a.joinedBlock == b.joinedBlock &&
           a.evenShade == b.evenShade;
  }
};

// True when a terminal cell showing `shown` looks as `wanted` asks: the same
// cell, a joined block of a blank's colour, or a shade with its colours
// swapped.
bool ShowsOtherwiseSame(const DrawnCell& shown, const DrawnCell& wanted);
inline bool ShowsSame(const DrawnCell& shown, const DrawnCell& wanted) {
  if (shown == wanted) return shown.known;  // the usual case, at once
  // Only a joined block or a pair of shades can look alike otherwise.
  if (!shown.joinedBlock && !(shown.evenShade && wanted.evenShade)) return false;
  return ShowsOtherwiseSame(shown, wanted);
}

// The other way to draw `wanted` that looks the same, if there is one: a
// blank as a joined block (where `blockJoins`), a checkerboard with its
// colours swapped (where both can be either colour at `depth`). A joined
// block's background is left to the writer.
std::optional<DrawnCell> OtherForm(const DrawnCell& wanted, ColourDepth depth, bool blockJoins);

// How the terminal is to show a console cell (latin1: not UTF-8 but ISO 8859-1).
DrawnCell DrawCell(const Cell& cell, ColourDepth depth, bool utf8, const TerminalCapabilities& caps,
                   bool latin1 = false);

// A black blank: what the terminal shows outside the picture.
DrawnCell BlackCell(ColourDepth depth);

// What a clear or an erase leaves when the terminal's attributes are `held`
// (nothing: the defaults): a blank in that background where the terminal
// erases in the current background (bce), else in its own default one.
DrawnCell ErasedCell(const Look* held, bool erasesInCurrentBackground);

}  // namespace nuvo
