// The ways the program stops: a normal end, and the two conditions that end
// in a report. They are thrown from wherever they arise and handled once, at
// the top of the program, so no activation resumes after them.
#pragma once

#include <cstdint>
#include <string>

namespace nuvo {

// EndProgram has run: leave with this status.
struct ProgramExit {
  int status = 0;
};

// A value the console cannot carry out, or the activation chain at its cap.
struct FatalCondition {
  std::string message;        // "Illegal function call", "Out of stack space"
  std::uint16_t segment = 0;  // the place of the failure, shown in the report
  std::uint16_t offset = 0;
};

// Ctrl+C at the line editor, or a Ctrl+Break that has come due.
struct BreakCondition {};

// Raised by the value services and the console for out-of-range values.
[[noreturn]] void IllegalFunctionCall(std::uint16_t offset);

}  // namespace nuvo
