// The frame writer's differential check: random pictures, written for a
// terminal type, fed to libvterm, and the emulator's screen compared cell by
// cell (and cursor) with what the picture says, and the writer's idea of the
// terminal's cursor (row, column, waiting to wrap) with the emulator's. Used
// by the property test and by the fuzz target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/screen_state.h"
#include "terminal/output/frame_writer.h"
#include "terminal/output/palette.h"
#include "terminal/session/terminfo.h"

namespace nuvo::check {

// A source of choices: a number in [0, n).
using Pick = std::function<int(int n)>;

// A random picture: runs of equal cells, blocks, shades, letters, any code,
// colours, blinking cells in the start-up mode, a cursor of either shape;
// with `noise`, now and then over noise, every cell its own (stretches by
// the thousand).
ScreenState RandomFrame(const Pick& pick, bool noise = false);
// A few changes to a picture: runs, single cells, the cursor; now and then
// the picture moved up by a few rows, the other mode or a new picture.
ScreenState Mutate(const ScreenState& before, const Pick& pick, bool noise = false);

// The terminal types of the pseudo-terminal suite.
const std::vector<std::string>& TerminalTypes();
// The entry of a terminal type; false when this machine has none.
bool CapabilitiesOf(const std::string& term, TerminalCapabilities* caps);

// One terminal: the frame writer's idea of it and an emulator fed its bytes.
class Terminal {
 public:
  // latin1: not UTF-8 but ISO 8859-1 (without either, ASCII).
  Terminal(const TerminalCapabilities& caps, ColourDepth depth, bool utf8, int rows, int cols, bool latin1 = false);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Writes the picture; the bytes it took.
  std::string show(const ScreenState& picture);
  // The writer forgets what the terminal shows (the emulator keeps it).
  void forget() { shown_.forget(); }
  // The picture written for a window of rows x cols that the emulator does
  // not show (one too large to emulate), as after a resize to it, and then
  // the window back at the emulator's size: the writer knows nothing of it
  // then. The bytes of the frame in that window.
  std::string showElsewhere(const ScreenState& picture, int rows, int cols);
  // The cells the writer keeps, of what the terminal shows and its room.
  std::size_t keptCells() const { return shown_.cells.size() + shown_.room.size(); }
  // Full blocks may be drawn as U+2588 from the next frame on (as once the
  // terminal's name says it draws them edge to edge).
  void joinBlocks() { caps_.blockGlyphJoins = true; }
  // Empty when the emulator shows exactly `expected` (at the centred
  // origin, black around it) with its cursor, the writer's idea of where
  // the cursor stands and whether it waits to wrap is the emulator's (where
  // the writer has one), and every frame's bytes were those of a comparison
  // of every row and a search of every stretch; else the first difference.
  std::string mismatch(const ScreenState& picture) const;

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // The terminal turned out to have another colour depth: the writer writes
  // for it and the check expects it (the emulator keeps what it shows).
  void setDepth(ColourDepth depth) { depth_ = depth; }
  // Which painter the writer uses (each can be checked alone).
  void setPainter(FrameSetup::Painter painter) { painter_ = painter; }

 private:
  struct Emulator;
  ScreenState showable(const ScreenState& s) const;
  // A cell as the writer draws it, with the character the emulator shows
  // for its bytes (none for a blank).
  struct Wanted {
    DrawnCell cell;
    std::uint32_t glyph = 0;
  };
  std::string bytesOf(const DrawnCell& d) const;
  Wanted wanted(const DrawnCell& d) const;
  std::string cellMismatch(int row, int col, const DrawnCell& want, std::uint32_t glyph) const;
  std::string wantedMismatch(int row, int col, const Wanted& want) const;
  std::string cursorMismatch(const ScreenState& expected, int pictureRows) const;
  void feed(const std::string& bytes);
  std::string penMismatch() const;
  bool emulatorWaitsToWrap() const;
  TerminalCapabilities caps_;
  ColourDepth depth_;
  bool utf8_;
  bool latin1_;
  int rows_;
  int cols_;
  ShownFrame shown_;
  std::string mismatchOfShortcuts_;  // the changed rows or the search's bounds missed something
  FrameSetup::Painter painter_ = FrameSetup::Painter::kShorter;
  std::unique_ptr<Emulator> vt_;
  std::string fed_;  // every byte the emulator was given, in order
};

}  // namespace nuvo::check
