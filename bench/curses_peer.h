// ncursesw as the peer of the frame writer: draws the same terminal cells
// with wnoutrefresh/doupdate and its defaults, on a pseudo-terminal of its
// own, and counts what it sends. As a lean curses client would: the cells
// are turned into ncurses's own (cchar_t, colour pairs) beforehand, and a
// frame sets each row at once (mvwadd_wchnstr), then updates.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "terminal/output/drawn_cell.h"

namespace nuvo::bench {

struct PeerFrame {
  int rows = 0;  // the cells' rows and columns
  int cols = 0;
  // Where they stand: the rows above them and the columns left of them (the
  // rest of the window is not set).
  int top = 0;
  int left = 0;
  std::vector<DrawnCell> cells;  // row by row; a blank's foreground is the cell's colour
  bool cursorVisible = false;
  int cursorRow = 1;  // from 1
  int cursorCol = 1;
};

class CursesPeer {
 public:
  // False (with *error) when ncurses cannot start for the terminal type.
  CursesPeer();
  bool start(const std::string& term, int rows, int cols, std::string* error);
  ~CursesPeer();

  // The frame in ncurses's own cells, kept by the peer: the number that
  // draws it.
  std::size_t prepare(const PeerFrame& frame);
  // Sets every cell and the cursor, then one update; the bytes it sent.
  std::string show(const PeerFrame& frame) { return show(prepare(frame)); }
  std::string show(std::size_t prepared);
  // The same in two parts: the drawing calls alone (a frame prepared
  // before), then the bytes they sent.
  void draw(std::size_t prepared);
  std::string collect() { return drain(); }
  // endwin(): the bytes it sent.
  std::string end();

 private:
  std::string drain();
  short pairFor(int fg, int bg);
  void writeCapability(const char* name);

  void* screen_ = nullptr;  // SCREEN*
  void* out_ = nullptr;     // FILE*
  void* in_ = nullptr;      // FILE*
  int master_ = -1;
  int slave_ = -1;
  // A reader keeps the pseudo-terminal from filling while ncurses writes.
  std::thread reader_;
  std::mutex lock_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::vector<std::pair<long, short>> pairs_;  // (fg << 16 | bg, pair number)
  struct Prepared;
  std::vector<std::unique_ptr<Prepared>> prepared_;
};

}  // namespace nuvo::bench
