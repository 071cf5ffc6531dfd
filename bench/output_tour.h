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

// What the real program sends up to its first picture (its modes and
// queries with it) and at its end, measured on a pseudo-terminal.
struct RealEnds {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The tour for a terminal type of 80 x 30. The first and the last rows count
// the real program's bytes: the writer alone draws the first picture and
// nothing at the end. Empty with *error when it cannot run.
std::vector<Transition> MeasureOutput(const std::string& term, const RealEnds& real, std::string* error);

}  // namespace nuvo::bench
