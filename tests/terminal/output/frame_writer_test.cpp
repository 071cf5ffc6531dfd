#include "terminal/output/frame_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>

#include "support/frame_check.h"

namespace nuvo {
namespace {

using check::Terminal;

struct Depth {
  ColourDepth depth;
  const char* name;
};
constexpr Depth kDepths[] = {{ColourDepth::k8, "8"}, {ColourDepth::k16, "16"}, {ColourDepth::k256, "256"},
                             {ColourDepth::kDirect, "direct"}};

struct Size {
  int rows, cols;
};
// The picture's own size, larger windows (centred, odd margins), and the
// start-up mode's smallest window.
constexpr Size kSizes[] = {{30, 80}, {40, 120}, {33, 81}, {31, 83}};

// Random pictures and small changes to them, through the writer into
// libvterm: after every frame the emulator shows exactly that picture.
TEST(FrameWriter, EmulatorShowsEveryFrameForEveryTerminalDepthAndCharset) {
  std::mt19937 rng(20261223);
  const check::Pick pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (const std::string& term : check::TerminalTypes()) {
    TerminalCapabilities caps;
    if (!check::CapabilitiesOf(term, &caps)) {
      ADD_FAILURE() << "no terminfo entry for " << term;
      continue;
    }
    for (const Depth& d : kDepths) {
      for (const int charset : {0, 1, 2}) {
        const bool utf8 = charset == 0, latin1 = charset == 1;
        const Size size = kSizes[pick(4)];
        // Full blocks as glyphs, as on a terminal that draws them edge to
        // edge: from the start, never, or from a frame on (as once the
        // terminal's name comes), a third of the time each.
        TerminalCapabilities used = caps;
        const int joins = pick(3);
        used.blockGlyphJoins = joins == 0;
        Terminal t(used, d.depth, utf8, size.rows, size.cols, latin1);
        // The shorter of the two painters, or either alone.
        const FrameSetup::Painter painters[] = {FrameSetup::Painter::kShorter, FrameSetup::Painter::kRows,
                                                FrameSetup::Painter::kStretches};
        const FrameSetup::Painter painter = painters[pick(3)];
        t.setPainter(painter);
        ScreenState s = check::RandomFrame(pick, true);
        for (int frame = 0; frame < 30; ++frame) {
          if (frame > 0) s = check::Mutate(s, pick, true);
          if (frame == 4 && joins == 2) t.joinBlocks();
          if (frame == 15) t.forget();  // as after a change of colour depth: all anew
          const std::string bytes = t.show(s);
          const std::string why = t.mismatch(s);
          ASSERT_EQ(why, "") << term << ", " << d.name << " colours, " << (utf8 ? "UTF-8" : latin1 ? "Latin-1" : "ASCII") << ", "
                             << size.cols << "x" << size.rows << ", painter " << static_cast<int>(painter) << ", frame "
                             << frame << "\n"
                             << ::testing::PrintToString(bytes);
        }
      }
    }
  }
}

// The start-up mode in a window of 24 rows: the rows that fit, nothing below.
TEST(FrameWriter, StartUpModeInAShortWindowShowsTheRowsThatFit) {
  TerminalCapabilities caps;
  ASSERT_TRUE(check::CapabilitiesOf("xterm-256color", &caps));
  std::mt19937 rng(7);
  const check::Pick pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Terminal t(caps, ColourDepth::k256, true, 24, 80);
  for (int frame = 0; frame < 30; ++frame) {
    ScreenState s = check::RandomFrame(pick);
    s.mode = DisplayMode::kStartUp;
    s.rows = kStartUpRows;
    t.show(s);
    ASSERT_EQ(t.mismatch(s), "") << frame;
  }
}

ScreenState Prompt() {
  ScreenState s;
  s.mode = DisplayMode::kMode12;
  s.rows = kMode12Rows;
  for (Cell& c : s.cells) c = Cell{219, 1, 0, false};  // a blue desktop
  for (int c = 1; c <= kColumns; ++c) s.at(2, c) = Cell{' ', 15, 0, false};
  s.cursorVisible = true;
  s.cursorRow = 2;
  s.cursorCol = 78;
  return s;
}

// What a few everyday changes cost, and what they must not use. Each case
// shows the prompt, makes a first change (so that the terminal's pen stands
// where the program last wrote) and then measures a second one.
TEST(FrameWriter, EverydayChangesAreShortAndUseOnlyWhatTheTerminalHas) {
  using Change = std::function<void(ScreenState&)>;
  const Change none = [](ScreenState&) {};
  const Change typeX = [](ScreenState& s) { s.at(2, 78).ch = 'x', s.cursorCol = 79; };
  const Change typeY = [](ScreenState& s) { s.at(2, 79).ch = 'y', s.cursorCol = 80; };
  const Change tick8 = [](ScreenState& s) { s.cursorVisible = false, s.at(5, 33) = Cell{'8', 2, 0, false}; };
  const Change tick9 = [](ScreenState& s) { s.at(5, 33).ch = '9'; };
  const Change noCursor = [](ScreenState& s) { s.cursorVisible = false; };
  const Change blackRow = [](ScreenState& s) {
    for (int c = 1; c <= kColumns; ++c) s.at(10, c) = Cell{' ', 15, 0, false};
  };
  struct Case {
    const char* term;
    Change first, second;
    std::size_t most;        // bytes at most for the second change
    const char* forbidden;   // a sequence that must not be sent, or nullptr
    const char* what;
    bool typing = false;  // the first change is typing: the cursor stays on
  };
  const Case cases[] = {
      {"xterm-256color", none, none, 0, nullptr, "nothing changed: nothing sent"},
      {"xterm-256color", typeX, typeY, 1, nullptr, "a key echoed at the cursor: the letter alone", true},
      {"tmux-256color", typeX, typeY, 1, nullptr, "the same without bce", true},
      {"xterm-256color", typeX, none, 0, nullptr, "the cursor stays on while typing", true},
      {"xterm-256color", tick8, tick9, 2, nullptr, "a digit turns: a backspace and the digit"},
      {"linux", tick8, tick9, 2, nullptr, "the same on the Linux console"},
      {"xterm-256color", noCursor, blackRow, 12, nullptr, "a row turned black: one erase"},
      {"xterm-256color", none, blackRow, 40, nullptr, "the same with the cursor on show: hidden meanwhile"},
      {"tmux-256color", noCursor, blackRow, 200, "\x1b[K", "no erase where the terminal erases in its own background"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ": " + c.what);
    TerminalCapabilities caps;
    ASSERT_TRUE(check::CapabilitiesOf(c.term, &caps));
    Terminal t(caps, ColourDepth::k256, true, 30, 80);
    ScreenState s = Prompt();
    t.show(s);
    c.first(s);
    const std::string first = t.show(s);
    if (c.typing) {
      EXPECT_EQ(first.find(caps.hideCursor), std::string::npos) << ::testing::PrintToString(first);
    }
    c.second(s);
    const std::string bytes = t.show(s);
    EXPECT_LE(bytes.size(), c.most) << ::testing::PrintToString(bytes);
    if (c.forbidden != nullptr) {
      EXPECT_EQ(bytes.find(c.forbidden), std::string::npos) << ::testing::PrintToString(bytes);
    }
    EXPECT_EQ(t.mismatch(s), "");
  }
}

// A run written as one (letters with a repeat, medium shades in the
// alternate set), the cursor hidden, ending two short of the last column,
// one short (the cursor then stands in the last column, not waiting) and in
// it (waiting to wrap): the writer knows which, as the emulator has it.
TEST(FrameWriter, AfterARunToTheRowsEndTheWriterKnowsWhetherTheCursorWaitsToWrap) {
  struct Kind {
    const char* term;
    std::uint8_t ch;
    const char* as;  // the bytes the run is written with, after its first cell
  };
  const Kind kinds[] = {{"xterm-256color", 'A', "b"}, {"tmux-256color", 177, "\x0e"}};
  for (const Kind& kind : kinds) {
    TerminalCapabilities caps;
    ASSERT_TRUE(check::CapabilitiesOf(kind.term, &caps));
    for (const int last : {78, 79, 80}) {
      SCOPED_TRACE(std::string(kind.term) + ", a run to column " + std::to_string(last));
      Terminal t(caps, ColourDepth::k256, true, 30, 80);
      ScreenState s = Prompt();
      t.show(s);
      s.cursorVisible = false;
      for (int col = last - 9; col <= last; ++col) s.at(10, col) = Cell{kind.ch, 14, 1, false};
      const std::string bytes = t.show(s);
      EXPECT_NE(bytes.find(kind.as), std::string::npos) << "not written as one: " << ::testing::PrintToString(bytes);
      EXPECT_EQ(t.mismatch(s), "") << ::testing::PrintToString(bytes);
    }
  }
}

// Rows of text in one colour on a grey desktop, each row its own: what a
// scroll moves.
ScreenState Lines() {
  ScreenState s = Prompt();
  s.cursorVisible = false;
  for (int r = 3; r <= kMode12Rows; ++r) {
    for (int c = 1; c <= 20 + r; ++c) s.at(r, c) = Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 14, 0, false};
  }
  return s;
}

ScreenState MovedUp(const ScreenState& before, int by) {
  ScreenState s = before;
  for (int r = 1; r <= s.rows; ++r) {
    for (int c = 1; c <= kColumns; ++c) s.at(r, c) = r + by <= s.rows ? before.at(r + by, c) : Cell{' ', 7, 0, false};
  }
  return s;
}

// A picture moved up by whole rows is a scroll: of the whole screen where
// the picture fills it, of the picture's rows in a margin (set and reset)
// where it does not; a few bytes where a repaint takes hundreds.
TEST(FrameWriter, APictureMovedUpIsScrolledNotRepainted) {
  struct Case {
    const char* term;
    int rows, cols, by;
    const char* scroll;  // the bytes of the scroll itself
    std::size_t most;
  };
  const Case cases[] = {
      // The first scroll puts back the whole screen's margins, whatever was
      // left there; that homes the cursor, and a counted scroll is shorter
      // than a move to the last row and line feeds.
      {"xterm-256color", 30, 80, 2, "\x1b[r\x1b[2S", 20},
      {"xterm-256color", 40, 120, 3, "\x1b[6;35r", 100},
      // Without bce the row brought in is written out, 80 blanks.
      {"tmux-256color", 30, 80, 1, "\x1b[r\x1b[S", 120},
      // No indn: line feeds on the last row.
      {"linux", 30, 80, 2, "\n\n", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.cols) + "x" + std::to_string(c.rows));
    TerminalCapabilities caps;
    ASSERT_TRUE(check::CapabilitiesOf(c.term, &caps));
    Terminal t(caps, ColourDepth::k256, true, c.rows, c.cols);
    const ScreenState before = Lines();
    t.show(before);
    const ScreenState after = MovedUp(before, c.by);
    const std::string bytes = t.show(after);
    EXPECT_NE(bytes.find(c.scroll), std::string::npos) << ::testing::PrintToString(bytes);
    EXPECT_LE(bytes.size(), c.most) << ::testing::PrintToString(bytes);
    EXPECT_EQ(t.mismatch(after), "");
    if (c.rows > kMode12Rows) {
      EXPECT_NE(bytes.find("\x1b[r"), std::string::npos) << "the margins put back";
    }
  }
}

// A counted scroll leaves the cursor where it is, and waiting to wrap where
// it was: tmux keeps it past the last column then, so that a move left from
// it lands a column further right than in xterm. The first move after the
// scroll starts with a carriage return, or is absolute.
TEST(FrameWriter, AScrollKeepsTheCursorWaitingToWrap) {
  TerminalCapabilities caps;
  ASSERT_TRUE(check::CapabilitiesOf("tmux-256color", &caps));
  const FrameSetup setup{caps, ColourDepth::k256, true, 0, 0, false};
  ShownFrame shown;
  shown.forget(30, 80);
  const ScreenState before = Lines();
  WriteFrame(shown, before, setup);
  // As after an earlier scroll (the margins are the whole screen's), and
  // after the last column of row 10 was written.
  shown.fullMargins = true;
  shown.cursorRow = 10;
  shown.cursorCol = 80;
  shown.pendingWrap = true;
  ScreenState after = MovedUp(before, 1);
  after.at(10, 63) = Cell{'#', 12, 0, false};
  const std::string bytes = WriteFrame(shown, after, setup);
  const std::size_t scroll = bytes.find("\x1b[S");
  ASSERT_NE(scroll, std::string::npos) << ::testing::PrintToString(bytes);
  const std::size_t move = bytes.find_first_of("\r\b", scroll);
  const std::size_t csi = bytes.find_first_of("DCGH", scroll + 3);
  ASSERT_TRUE(move != std::string::npos || csi != std::string::npos) << ::testing::PrintToString(bytes);
  if (move == std::string::npos || (csi != std::string::npos && csi < move)) {
    EXPECT_TRUE(bytes[csi] == 'G' || bytes[csi] == 'H') << "a relative move from a pending wrap: "
                                                       << ::testing::PrintToString(bytes);
  } else {
    EXPECT_EQ(bytes[move], '\r') << ::testing::PrintToString(bytes);
  }
}

// A row of short block runs between text in the blocks' colour: as U+2588
// in that colour where the terminal draws it edge to edge (no colour change
// at all), as blanks on a background of it where not. xterm's entry is not
// one that joins (xterm draws the glyph from its font); its name can turn
// the glyph form on after the first frame, and what that frame drew in the
// blank form is still right then: nothing of it is sent again.
TEST(FrameWriter, ShortBlockRunsBetweenTextAreGlyphsWhereTheyJoin) {
  ScreenState s = Prompt();
  s.cursorVisible = false;
  const std::string menu = "  File   Options   Help  Games  Solitaire";
  for (int c = 1; c <= kColumns; ++c) s.at(2, c) = Cell{219, 7, 0, false};
  for (std::size_t i = 0; i < menu.size(); ++i) {
    if (menu[i] != ' ') s.at(2, static_cast<int>(i) + 1) = Cell{static_cast<std::uint8_t>(menu[i]), 7, 0, false};
  }
  struct Case {
    const char* term;
    bool entryJoins;  // the entry names a terminal that draws U+2588 edge to edge
    bool joinLater;   // the terminal's name says so after the first frame
  };
  for (const Case& c : {Case{"xterm-256color", false, false}, Case{"xterm-256color", false, true},
                        Case{"xterm-kitty", true, false}, Case{"tmux-256color", false, false}}) {
    SCOPED_TRACE(std::string(c.term) + (c.joinLater ? ", joined later" : ""));
    TerminalCapabilities caps;
    ASSERT_TRUE(check::CapabilitiesOf(c.term, &caps));
    ASSERT_EQ(caps.blockGlyphJoins, c.entryJoins);
    Terminal t(caps, ColourDepth::k256, true, 30, 80);
    t.show(Prompt());
    if (c.joinLater) {
      t.joinBlocks();
      EXPECT_EQ(t.show(Prompt()), "") << "the blue blocks drawn as blanks stay";
    }
    const std::string bytes = t.show(s);
    const bool joins = c.entryJoins || c.joinLater;
    EXPECT_EQ(bytes.find("\u2588") != std::string::npos, joins) << ::testing::PrintToString(bytes);
    EXPECT_EQ(t.mismatch(s), "");
    // Written again from nothing, the terminal shows the same picture.
    t.forget();
    t.show(s);
    EXPECT_EQ(t.mismatch(s), "");
  }
}

// The attribute changes (ESC [ ... m) in some bytes.
int SgrCount(const std::string& bytes) {
  int n = 0;
  for (std::size_t at = 0; (at = bytes.find("\x1b[", at)) != std::string::npos; ++at) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 || bytes[end] == ';')) ++end;
    n += end < bytes.size() && bytes[end] == 'm' ? 1 : 0;
  }
  return n;
}

// Icons in a window: columns of brown and cyan blocks on grey, the same on
// six rows, with a caption of two colours under each. Painted row by row
// every row would change colour five times; each colour is set about once
// instead, and the caption's letter is written where its colour is on.
TEST(FrameWriter, ColumnsOfOneColourAreSetOnceNotOnEveryRow) {
  ScreenState s = Prompt();
  for (int r = 5; r <= 11; ++r) {
    for (int c = 3; c <= 40; ++c) s.at(r, c) = Cell{' ', 0, 7, false};
  }
  for (int r = 5; r <= 10; ++r) {
    for (int c = 5; c <= 9; ++c) s.at(r, c) = Cell{219, 6, 7, false};
    for (int c = 15; c <= 19; ++c) s.at(r, c) = Cell{219, 3, 7, false};
    for (int c = 25; c <= 29; ++c) s.at(r, c) = Cell{219, 6, 7, false};
  }
  const std::string caption = "Draw Type Clock";
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const bool hotkey = i == 0 || i == 5 || i == 10;
    s.at(11, 5 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(caption[i]), static_cast<std::uint8_t>(hotkey ? 14 : 0), 7, false};
  }
  struct Case {
    const char* term;
    int most;  // attribute changes at most
  };
  for (const Case& c : {Case{"xterm-256color", 7}, Case{"tmux-256color", 7}, Case{"screen", 7}}) {
    SCOPED_TRACE(c.term);
    TerminalCapabilities caps;
    ASSERT_TRUE(check::CapabilitiesOf(c.term, &caps));
    Terminal t(caps, ColourDepth::k256, true, 30, 80);
    t.show(Prompt());
    const std::string bytes = t.show(s);
    EXPECT_LE(SgrCount(bytes), c.most) << ::testing::PrintToString(bytes);
    EXPECT_EQ(t.mismatch(s), "");
  }
}

// A run of medium shades in the alternate set, where that set's
// checkerboard is the very character (tmux turns it into U+2592 for its
// client): shift in, one byte a shade, shift out. Elsewhere the shades stay
// UTF-8 (repeated where the entry can), and one shade alone stays UTF-8
// everywhere.
TEST(FrameWriter, ShadeRunsGoInTheAlternateSetWhereItIsTheSameCharacter) {
  struct Case {
    const char* term;
    int shades;
    const char* wanted;  // found in the bytes
    bool alternate;      // the alternate set is used
  };
  const Case cases[] = {
      {"tmux-256color", 20, "\x0e" "aaaaaaaaaaaaaaaaaaaa" "\x0f", true},
      {"tmux-256color", 1, "\u2592", false},
      {"xterm-256color", 20, "\u2592\x1b[19b", false},
      {"screen", 20, "\u2592\u2592\u2592", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ", " + std::to_string(c.shades));
    TerminalCapabilities caps;
    ASSERT_TRUE(check::CapabilitiesOf(c.term, &caps));
    Terminal t(caps, ColourDepth::k256, true, 30, 80);
    t.show(Prompt());
    ScreenState s = Prompt();
    for (int col = 10; col < 10 + c.shades; ++col) s.at(6, col) = Cell{177, 7, 1, false};
    const std::string bytes = t.show(s);
    EXPECT_NE(bytes.find(c.wanted), std::string::npos) << ::testing::PrintToString(bytes);
    EXPECT_EQ(bytes.find(caps.enterAcs) != std::string::npos, c.alternate) << ::testing::PrintToString(bytes);
    EXPECT_EQ(t.mismatch(s), "");
  }
}

// A window far larger than the picture: its margin is painted black once
// (erased in black, or written out as blanks where the terminal erases only
// in its own background) and costs nothing after; the emulator shows the
// picture centred and black around it through changes, scrolls and a
// terminal forgotten.
TEST(FrameWriter, AWideMarginIsPaintedOnceAndStaysBlack) {
  std::mt19937 rng(20261229);
  const check::Pick pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (const std::string& term : check::TerminalTypes()) {
    TerminalCapabilities caps;
    if (!check::CapabilitiesOf(term, &caps)) continue;
    for (const Size size : {Size{100, 300}, Size{57, 161}}) {
      SCOPED_TRACE(term + " " + std::to_string(size.cols) + "x" + std::to_string(size.rows));
      Terminal t(caps, ColourDepth::k256, true, size.rows, size.cols);
      Terminal own(caps, ColourDepth::k256, true, kMode12Rows, kColumns);  // the same frames at the picture's size
      ScreenState s = check::RandomFrame(pick);
      t.show(s);
      own.show(s);
      ASSERT_EQ(t.mismatch(s), "");
      EXPECT_EQ(t.show(s), "") << "nothing changed, the margin included";
      for (int frame = 0; frame < 12; ++frame) {
        s = check::Mutate(s, pick);
        if (frame == 6) t.forget(), own.forget();
        own.show(s);
        const std::string bytes = t.show(s);
        ASSERT_EQ(t.mismatch(s), "") << "frame " << frame << "\n" << ::testing::PrintToString(bytes);
      }
      ScreenState one = s;
      one.at(5, 5).ch = one.at(5, 5).ch == 'x' ? 'y' : 'x';
      // The longer moves' digits aside, as much as in a window of the picture's size.
      EXPECT_LE(t.show(one).size(), own.show(one).size() + 16) << "one cell costs what it does, whatever the window";
      EXPECT_EQ(t.mismatch(one), "");
    }
  }
}

// Whatever the window's size, what the writer keeps is the picture's cells
// alone and a frame's bytes stay bounded: a clear and the picture where the
// terminal erases in black or the margin is too large to write out, the
// margin's blanks once where it is not. Another frame changes nothing, one
// cell costs a few bytes, and the window back at the picture's size is
// drawn whole.
TEST(FrameWriter, AHugeWindowKeepsOnlyThePicturesCells) {
  struct Case {
    const char* term;
    int rows, cols;
    std::size_t most;  // bytes of the first frame at most
  };
  const Case cases[] = {
      {"xterm-256color", 65535, 65535, 16'000}, {"tmux-256color", 65535, 65535, 16'000},
      {"xterm-256color", 65535, 80, 16'000},    {"tmux-256color", 30, 65535, 16'000},
      {"linux", 65535, 65535, 16'000},          {"tmux-256color", 1000, 1000, 16'000},
      {"tmux-256color", 300, 400, 150'000},  // its margin written out, blank by blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.cols) + "x" + std::to_string(c.rows));
    TerminalCapabilities caps;
    ASSERT_TRUE(check::CapabilitiesOf(c.term, &caps));
    ShownFrame shown;
    shown.forget(c.rows, c.cols);
    const Origin o = PictureOrigin(c.rows, c.cols);
    const FrameSetup setup{caps, ColourDepth::k256, true, o.row, o.col, false};
    ScreenState s = Prompt();
    const std::string first = WriteFrame(shown, s, setup);
    EXPECT_LE(first.size(), c.most);
    EXPECT_LE(shown.cells.size(), std::size_t{kColumns} * kMode12Rows);
    EXPECT_LE(shown.room.size(), std::size_t{kColumns} * kMode12Rows);
    EXPECT_EQ(WriteFrame(shown, s, setup), "");
    s.at(2, 78) = Cell{'b', 15, 0, false};
    s.cursorCol = 79;
    EXPECT_LT(WriteFrame(shown, s, setup).size(), 40U);
    // Back at the picture's own size, through the emulator.
    Terminal t(caps, ColourDepth::k256, true, 30, 80);
    t.show(s);
    EXPECT_EQ(t.mismatch(s), "");
  }
}

// The cursor: shown again by the short form once the entry's own has been
// sent; nothing when neither its visibility nor its place change; and with
// synchronized output each frame marked as one and the cursor left on show.
TEST(FrameWriter, CursorBytesAndSynchronizedFrames) {
  TerminalCapabilities caps;
  ASSERT_TRUE(check::CapabilitiesOf("xterm-256color", &caps));
  ShownFrame shown;
  shown.forget(30, 80);
  FrameSetup setup{caps, ColourDepth::k256, true, 0, 0, false};
  ScreenState s = Prompt();
  const std::string first = WriteFrame(shown, s, setup);
  EXPECT_NE(first.find(caps.showCursor), std::string::npos) << "the first show is the entry's own";
  s.cursorVisible = false;
  EXPECT_EQ(WriteFrame(shown, s, setup), caps.hideCursor);
  s.cursorVisible = true;
  EXPECT_EQ(WriteFrame(shown, s, setup), "\x1b[?25h");
  EXPECT_EQ(WriteFrame(shown, s, setup), "");

  setup.synchronizedOutput = true;
  s.at(10, 10) = Cell{'x', 15, 0, false};
  const std::string frame = WriteFrame(shown, s, setup);
  EXPECT_EQ(frame.rfind("\x1b[?2026h", 0), 0U) << ::testing::PrintToString(frame);
  EXPECT_EQ(frame.substr(frame.size() - 8), "\x1b[?2026l");
  EXPECT_EQ(frame.find(caps.hideCursor), std::string::npos) << "the frame is shown whole: no need to hide";
  EXPECT_EQ(WriteFrame(shown, s, setup), "") << "an empty frame stays empty";
}

}  // namespace
}  // namespace nuvo
