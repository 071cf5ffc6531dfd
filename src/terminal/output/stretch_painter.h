// The frame writer's painter by looks: the changed cells cut into stretches
// that one look writes, painted one after another, each the next in reading
// order unless another costs less to move to and set the look of.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/output/cell_runs.h"

namespace nuvo {

// What a stretch of cells needs in effect to be written with no change of
// attributes on the way: a blank only its background, a joined block only
// its foreground, any other cell all of its look.
struct Needs {
  std::optional<TermColour> fg, bg;
  std::optional<bool> blink;
  bool foregroundShows = false;
  friend bool operator==(const Needs&, const Needs&) = default;

  // Takes in what the cell needs too, where that fits what is needed
  // already; nothing changes where it does not.
  bool take(const DrawnCell& d) {
    const Look& l = d.look;
    if (d.blank) {
      if (bg && !(*bg == l.bg)) return false;
      bg = l.bg;
      return true;
    }
    if ((fg && !(*fg == l.fg)) || (blink && *blink != l.blink) || (!d.joinedBlock && bg && !(*bg == l.bg))) return false;
    fg = l.fg;
    blink = l.blink;
    if (!d.joinedBlock) bg = l.bg;
    foregroundShows = true;
    return true;
  }
  bool metBy(const Look& held) const {
    return (!fg || held.fg == *fg) && (!bg || held.bg == *bg) && (!blink || held.blink == *blink);
  }
  // The look to set: what is needed, the rest as held (or as the first cell
  // has it where nothing is known).
  Look from(const std::optional<Look>& held, const DrawnCell& first) const {
    Look l = held ? *held : first.look;
    if (fg) l.fg = *fg;
    if (bg) l.bg = *bg;
    if (blink) l.blink = *blink;
    return l;
  }
};

// Changed cells of one row next to each other that one look writes: the
// unit the painter by looks goes between. `toEnd`: one erase of the rest of
// the row draws it (the row ends in a stretch of equal erasable cells).
struct Stretch {
  int row = 0;
  int first = 0;
  int last = 0;
  Needs needs;
  bool toEnd = false;
  bool done = false;
};

class LookCosts;

class StretchPainter {
 public:
  explicit StretchPainter(const CellRuns& runs) : runs_(runs) {}

  // The stretches of the rows that `rowsChanged` names, or that differ, in
  // reading order.
  std::vector<Stretch> find(const ShownFrame& shown, const std::vector<char>* rowsChanged) const;
  // The stretches painted from the shown frame's pen, each chosen as it
  // goes, or in `order` where a first pass (only the bytes made) found it
  // already. `commit`: the shown frame is told what they leave; *held is
  // what they leave in effect. Past `most` bytes a search is left
  // unfinished (the way has lost already; its order is not one to replay).
  std::string paint(ShownFrame& shown, std::vector<Stretch> stretches, std::vector<std::size_t>& order, bool commit,
                    std::optional<Look>* held, std::size_t most = static_cast<std::size_t>(-1)) const;

 private:
  int tailOf(const DrawnCell* want) const;
  void findStretches(const ShownFrame& shown, int r, std::vector<Stretch>& out) const;
  std::size_t nextStretch(const Pen& pen, const std::vector<Stretch>& stretches, std::size_t next,
                          LookCosts& costs) const;
  void paintOne(ShownFrame* shown, Pen& pen, std::vector<Stretch>& all, std::size_t i, std::string& out) const;
  void stretchBody(const Stretch& s, Pen& pen, DrawnCell* cells, ShownFrame::Margin* margin, std::string& out) const;
  int equalCells(const DrawnCell& cell, int c, int same, Pen& pen, DrawnCell* cells, std::string& out) const;

  const CellRuns& runs_;
};

}  // namespace nuvo
