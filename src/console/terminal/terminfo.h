// The few terminfo facts the terminal back end uses, read once at start.
// Kept apart so that nothing else sees the macros of <term.h>.
#pragma once

#include <string>

namespace nuvo {

struct TerminalCapabilities {
  int colours = 0;
  bool rgb = false;  // the entry says it takes direct (24-bit) colour
  bool canMoveCursor = false;
  std::string clearScreen;
  std::string hideCursor;
  std::string showCursor;
  std::string veryVisibleCursor;  // cvvis: the other shape where there is no Ss
  std::string blockCursor;      // DECSCUSR-style shapes, empty without Ss
  std::string underlineCursor;
  std::string resetCursor;      // Se
  std::string bellSound;
  std::string enterAcs;
  std::string exitAcs;
  // What shows the solid block ('0') and the checkerboard ('a') in the
  // alternate character set; 0 where the entry has none.
  char acsBlock = 0;
  char acsShade = 0;
  int defaultLines = 0;
  int defaultColumns = 0;
};

// Reads the entry for `term`. False with *error when there is none or it
// cannot be used.
bool ReadTerminfo(const std::string& term, int fd, TerminalCapabilities* caps, std::string* error);

}  // namespace nuvo
