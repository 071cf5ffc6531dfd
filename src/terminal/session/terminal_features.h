// What the back end knows of particular terminals, by name: one row per
// terminal, the place to add one. A terminal is found by its terminfo
// entry's name (TERM) before the first frame, and by the name it answers
// XTVERSION with once the answers are in.
#pragma once

#include <string_view>

namespace nuvo {

struct TerminalFeatures {
  // The name the terminal answers XTVERSION with, before its version ("kitty"
  // in "kitty(0.26.5)", "WezTerm" in "WezTerm 20230712-..."), spelled as it
  // spells it; empty where it answers none of its own.
  std::string_view answerName{};
  // Its own entries: those whose TERM up to the first '-' is this family,
  // and one entry it goes by under another family's name; empty: none.
  std::string_view entryFamily{};
  std::string_view entryName{};
  // It draws U+2588 edge to edge (it draws the block elements itself,
  // not from the font): full blocks may be sent as the glyph.
  bool drawsBlocks = false;
  // It keeps a checkerboard sent in the alternate character set as U+2592
  // (a multiplexer that turns it into that character).
  bool acsShadeIsText = false;
  // xterm itself: its Alt modes are saved and restored even unreported.
  bool xtermModes = false;
  // It answers queries: false where it would show them instead (the Linux
  // console knows only the device attributes request).
  bool answersQueries = true;
  // It keeps a stack of window titles (CSI 22 ; 0 t pushes, CSI 23 ; 0 t
  // pops): the program may name the window and give the user's title back.
  bool titleStack = false;
};

// The features of the terminal TERM names: its row, or a row of defaults.
const TerminalFeatures& FeaturesOfEntry(std::string_view term);

// The features of the terminal that answered XTVERSION with `answer` (a
// name and a version); nullptr when no row has that name, or no version came.
const TerminalFeatures* FeaturesOfAnswer(std::string_view answer);

}  // namespace nuvo
