// The frame writer's painter row by row: each changed row in the shortest
// of its encodings (the erases and the repeat the terminal has, or not;
// runs of cells in their other form), top to bottom.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/output/cell_runs.h"

namespace nuvo {

// Which of the shorter encodings a row may use; every row is tried with
// each set that applies and the shortest wins.
struct RowTools {
  bool eraseTail = false;
  bool eraseRuns = false;
  bool repeat = false;
};

// The sets of tools tried on each row: none, all the terminal has, and all
// but the erase of runs (which can cost a move on).
std::vector<RowTools> ToolSets(const TerminalCapabilities& caps);

struct RowJob;
struct RowForm;

class RowPainter {
 public:
  RowPainter(const CellRuns& runs, const std::vector<RowTools>& toolSets) : runs_(runs), toolSets_(toolSets) {}

  // The changed rows' bytes, row by row from the shown frame's pen; the
  // shown frame told what they leave. `rowsChanged` says which rows differ
  // where that is known already. Past `most` bytes the rows are left
  // unfinished (the way has lost already).
  std::string body(ShownFrame& shown, const std::vector<char>* rowsChanged = nullptr,
                   std::size_t most = static_cast<std::size_t>(-1)) const;

 private:
  void bestRow(ShownFrame& shown, int r, Pen& pen, std::string& out) const;
  bool anyOtherForm(int r, const RowForm& form, const std::vector<char>& changes, const Pen& pen) const;
  std::optional<DrawnCell> otherFormToTry(int r, int c, int end, const RowForm& form, const std::vector<char>& changes,
                                          const Pen& pen) const;
  void otherForms(int r, const Pen& pen, RowForm& form, const std::vector<char>& changes, RowTools tools,
                  std::size_t& bestSize) const;
  // A row's job, its bytes put on to `room` (a trial's only counted).
  RowJob newJob(int r, const Pen& pen, const RowForm& form, const std::vector<char>& changes, RowTools tools,
                std::string room) const;
  // The size of the row's bytes in that encoding, counted without writing
  // them; at least `most` where they come to that many (the trial is then
  // left unfinished).
  std::size_t tryRow(int r, const Pen& pen, const RowForm& form, const std::vector<char>& changes, RowTools tools,
                     std::size_t most) const;
  void row(RowJob& job) const;
  int tailStart(const RowJob& job, int first, int last) const;
  void gap(RowJob& job, int& c, int limit) const;
  void writeRun(RowJob& job, int& c, int limit, int tail) const;
  bool eraseRun(RowJob& job, int c, int k, int afterCol) const;
  bool repeatRun(RowJob& job, int c, int k, const DrawnCell& cell) const;
  void moveTo(RowJob& job, int c) const;

  const CellRuns& runs_;
  const std::vector<RowTools>& toolSets_;
};

}  // namespace nuvo
