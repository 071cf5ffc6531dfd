/*
 * Plays the recorded tour of screen pictures through the frame writer and two ncurses peers, and
 * yields a row of byte counts for each picture plus one for the end. For each picture the writer's
 * bytes and each peer's bytes go to an emulator of their own, and the three resulting screens are
 * compared. One peer is given full blocks as glyphs, the other as coloured blanks. Writer, peers
 * and emulators all carry state from one picture to the next, so the pictures must be drawn and
 * fed in tour order.
 */
#include "output_tour.h"

#include <fcntl.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "terminal/output/frame_writer.h"
#include "terminal/output/palette.h"
#include "curses_peer.h"
#include "support/output_tour.h"

namespace nuvo::bench {
namespace {

constexpr int kRows = 30;
constexpr int kCols = 80;
constexpr std::uint8_t kBlock = 219;

// What the terminal is to show for a picture: the picture's cells at the
// top-left corner, black below it. `glyphBlock`: the full block as U+2588 in
// its colour (the form a program would first write) instead of a coloured
// blank. A blank carries the cell's colour as its foreground.
PeerFrame PeerCells(const ScreenState& s, ColourDepth depth, const TerminalCapabilities& caps, bool glyphBlock) {
  PeerFrame f;
  f.rows = kRows;
  f.cols = kCols;
  f.cells.assign(static_cast<std::size_t>(kRows) * kCols, BlackCell(depth));
  // Cells below a shorter picture stay as set here, so they get a foreground as the picture's own
  // blanks do.
  for (DrawnCell& d : f.cells) d.look.fg = MapColour(7, depth, true);
  for (int r = 1; r <= s.rows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& m = s.at(r, c);
      DrawnCell d = DrawCell(m, depth, true, caps);
      if (glyphBlock && m.ch == kBlock) {
        d.blank = false;
        d.text = "\u2588";
        // The background is masked to its low three bits, so 12 becomes 4, while the foreground
        // keeps its full value.
        d.look = Look{MapColour(m.fg, depth, true), MapColour(m.bg & 7, depth, false), m.blink};
      }
      if (d.blank) d.look.fg = MapColour(m.fg, depth, true);
      // Picture rows and columns count from 1 and the vector from 0: row 2, column 3 lands at 1 *
      // 80 + 2 = 82.
      f.cells[static_cast<std::size_t>(r - 1) * kCols + static_cast<std::size_t>(c - 1)] = d;
    }
  }
  const int rows = s.rows;
  f.cursorVisible = s.cursorVisible && s.cursorRow <= rows;
  f.cursorRow = s.cursorRow;
  f.cursorCol = s.shownCursorCol();
  return f;
}

// An emulator, and what it shows as a person sees it: a full block glyph
// is its colour as a blank; a blank shows no foreground.
class Screen {
 public:
  Screen() {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this table, so it must outlive the constructor; one table
    // serves all screens because the object itself travels as the user pointer.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &Screen::OnProp;
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Screen() { vterm_free(vt_); }
  // A copy would free the same emulator twice, and the callback would still point at the first
  // object.
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Stops at the first difference. A cursor position counts only when the cursor is visible, since
  // a hidden one cannot be seen wherever it stands.
  bool sameAs(const Screen& o) const {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        if (!(seen(r, c) == o.seen(r, c))) {
          if (std::getenv("NUVO_BENCH_DEBUG")) {
            const Seen a = seen(r, c), b = o.seen(r, c);
            std::fprintf(stderr, "r%d c%d: %x %x %x vs %x %x %x\n", r + 1, c + 1, a.ch, a.fg, a.bg, b.ch, b.fg, b.bg);
          }
          return false;
        }
      }
    }
    if (cursorVisible_ != o.cursorVisible_) {
      if (std::getenv("NUVO_BENCH_DEBUG")) std::fprintf(stderr, "cursor visible %d vs %d\n", cursorVisible_, o.cursorVisible_);
      return false;
    }
    if (cursorVisible_ && std::getenv("NUVO_BENCH_DEBUG") && cursor() != o.cursor()) {
      std::fprintf(stderr, "cursor %d,%d vs %d,%d\n", cursor().first, cursor().second, o.cursor().first, o.cursor().second);
    }
    return !cursorVisible_ || cursor() == o.cursor();
  }

 private:
  struct Seen {
    std::uint32_t ch;
    std::uint32_t fg, bg;
    bool operator==(const Seen&) const = default;
  };
  // Keeps the three kinds of colour apart in one number: an RGB value is at most 0xFFFFFF, index 4
  // becomes 0x1000004, and a default colour is all ones.
  static std::uint32_t Key(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0xFFFFFFFF;
    if (VTERM_COLOR_IS_INDEXED(&c)) return 0x1000000u | c.indexed.idx;
    return (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
  }
  Seen seen(int r, int c) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    std::uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    std::uint32_t fg = Key(cell.fg), bg = Key(cell.bg);
    // Reverse has to be resolved before the block and blank rules, which depend on which colour is
    // really in front. A U+2588 with foreground index 4 then becomes a space with background
    // 0x1000004 and foreground 0, equal to a blank on that colour.
    if (cell.attrs.reverse) std::swap(fg, bg);
    if (ch == 0x2588) ch = ' ', bg = fg;
    if (ch == ' ') fg = 0;
    // The medium shade in either colour order is the same picture.
    if (ch == 0x2592 && fg > bg) std::swap(fg, bg);
    return Seen{ch, fg, bg};
  }
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
  }
  static int OnProp(VTermProp prop, VTermValue* v, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Screen*>(user)->cursorVisible_ = v->boolean != 0;
    return 1;
  }

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
};

}  // namespace

// Returns an empty list when the terminal type cannot be read or a peer fails to start.
std::vector<Transition> MeasureOutput(const std::string& term, const RealEnds& real, std::string* error) {
  TerminalCapabilities caps;
  const int null = open("/dev/null", O_WRONLY);
  const bool known = ReadTerminfo(term, null, &caps, error);
  if (null >= 0) close(null);
  if (!known) return {};
  if (caps.clearScreen.empty()) caps.clearScreen = "\x1b[H\x1b[2J";
  const ColourDepth depth = DepthFor(term, caps.colours, caps.rgb, false);
  const tour::Frames frames = tour::RecordTour();

  CursesPeer glyphPeer, blankPeer;
  if (!glyphPeer.start(term, kRows, kCols, error) || !blankPeer.start(term, kRows, kCols, error)) return {};
  Screen nuvoScreen, glyphScreen, blankScreen;
  ShownFrame shown;
  shown.forget(kRows, kCols);
  const FrameSetup setup{caps, depth, true, 0, 0, false};
  std::vector<Transition> out;
  // The program readies the alternate character set with its first output.
  nuvoScreen.feed(caps.enableAcs);
  for (const auto& [name, frame] : frames) {
    Transition t;
    t.name = name;
    const std::string nuvo = WriteFrame(shown, frame, setup);
    if (std::getenv("NUVO_BENCH_BYTES") != nullptr && name == std::getenv("NUVO_BENCH_BYTES")) {
      for (const unsigned char ch : nuvo) {
        if (ch < 32 || ch > 126) std::fprintf(stderr, "\\x%02X", ch); else std::fputc(ch, stderr);
      }
      std::fputc('\n', stderr);
    }
    // A new state for each picture makes the writer draw it whole, while `shown` carries over and
    // so gives only the cost of the change.
    ShownFrame fresh;
    fresh.forget(kRows, kCols);
    t.repaint = WriteFrame(fresh, frame, setup).size();
    const std::string glyph = glyphPeer.show(PeerCells(frame, depth, caps, true));
    const std::string blank = blankPeer.show(PeerCells(frame, depth, caps, false));
    nuvoScreen.feed(nuvo);
    glyphScreen.feed(glyph);
    blankScreen.feed(blank);
    // The first row takes the count passed in for the real start; the screens are still compared
    // from the writer's own bytes.
    t.nuvo = out.empty() ? real.start : nuvo.size();
    t.cursesGlyph = glyph.size();
    t.cursesBlank = blank.size();
    t.equal = nuvoScreen.sameAs(glyphScreen) && nuvoScreen.sameAs(blankScreen);
    out.push_back(t);
  }
  // The closing row has no picture: its repaint and equality keep their defaults, and the peers
  // are ended only now that their last frame has been drawn.
  Transition end;
  end.name = "exit confirmation -> the end";
  end.nuvo = real.end;
  end.cursesGlyph = glyphPeer.end().size();
  end.cursesBlank = blankPeer.end().size();
  out.push_back(end);
  return out;
}

}  // namespace nuvo::bench
