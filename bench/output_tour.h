// The bytes of each screen change of a tour through Nuvo, written by the
// frame writer and by ncursesw for the same cells, each on an emulator of its
// own, the screens compared after every change.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace nuvo::bench {

struct Transition {
  std::string name;
  std::size_t nuvo = 0;
  std::size_t cursesGlyph = 0;  // ncurses, the full block as U+2588
  std::size_t cursesBlank = 0;  // ncurses, the full block as a coloured blank
  std::size_t repaint = 0;      // the frame writer drawing the picture onto a cleared screen
  bool equal = true;            // the three emulators show the same picture afterwards
  std::size_t best() const { return cursesGlyph < cursesBlank ? cursesGlyph : cursesBlank; }
};

// The tour for a terminal type of 80 x 30. `endBytes` is what the real
// program sends at its end (measured on a pseudo-terminal), as the writer
// draws nothing then. Empty with *error when it cannot run.
std::vector<Transition> MeasureOutput(const std::string& term, std::size_t endBytes, std::string* error);

}  // namespace nuvo::bench
