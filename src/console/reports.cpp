/*
 * Runs the program inside two nested try blocks, so a ProgramExit thrown while a report is being
 * made still becomes the returned status.
 */
#include "console/reports.h"

namespace nuvo {

int RunWithReports(TextConsole& console, const std::function<void()>& program) {
  try {
    try {
      program();
      console.EndProgram();
    } catch (const BreakCondition&) {
      console.BreakReport();
    } catch (const FatalCondition& condition) {
      console.FatalReport(condition);
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}

}  // namespace nuvo
