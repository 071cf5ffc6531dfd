// The bytes the frame writer took for each step of the output tour when
// last measured, on xterm-256color and tmux-256color. The byte budget test
// holds every step at or under them; the figures document's test holds
// doc/figures.md, written by the bench, to them. Updated on purpose, when a
// change sends fewer bytes or a change to a screen needs more.
#pragma once

#include <cstddef>

namespace nuvo::tour {

struct Budget {
  const char* step;
  std::size_t xterm;  // xterm-256color
  std::size_t tmux;   // tmux-256color
};

// The tour's steps in order (tour::RecordTour), with the bytes each took.
inline constexpr Budget kBudgets[] = {
    {"start -> splash", 381, 2732},
    {"splash -> desktop", 502, 2691},
    {"desktop -> Applications", 419, 685},
    {"Applications -> Clock", 355, 516},
    {"Clock, its first second", 18, 18},
    {"Clock, a later second", 2, 2},
    {"Clock -> prompt (Ctrl+A)", 36, 36},
    {"Clock -> desktop", 359, 893},
    {"desktop -> File menu", 249, 253},
    {"File menu -> Find", 200, 393},
    {"Find -> outcome", 31, 20},
    {"outcome -> desktop", 114, 385},
    {"key echo at the prompt", 1, 1},
    {"Backspace at the prompt", 3, 3},
    {"desktop -> Games", 313, 493},
    {"Games -> Solitaire", 255, 2165},
    {"Solitaire -> its menu", 130, 134},
    {"menu -> Solitaire dealt", 201, 380},
    {"dealt -> menu", 140, 144},
    {"menu -> desktop", 496, 2471},
    {"desktop -> Help menu", 206, 228},
    {"Help menu -> About", 405, 588},
    {"About -> desktop", 123, 527},
    {"desktop -> Applications", 437, 702},
    {"Applications -> Type", 203, 1193},
    {"Type: Redo from start", 48, 37},
    {"Type: down to the last row", 201, 312},
    {"a line typed at the last row", 3, 3},
    {"Redo from start as it scrolls", 42, 296},
    {"Redo from start, scrolled again", 47, 302},
    {"Type -> save box", 245, 431},
    {"save box -> desktop", 496, 2090},
    {"desktop -> Applications", 433, 701},
    {"Applications -> Draw", 300, 1243},
    {"Draw -> its File menu", 218, 228},
    {"File menu -> Draw", 228, 296},
    {"Draw -> desktop", 382, 1506},
    {"desktop -> File menu", 249, 253},
    {"File menu -> exit confirmation", 254, 342},
};

}  // namespace nuvo::tour
