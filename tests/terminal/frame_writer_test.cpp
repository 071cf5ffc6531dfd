#include "terminal/frame_writer.h"

#include <gtest/gtest.h>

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
        Terminal t(caps, d.depth, utf8, size.rows, size.cols, latin1);
        ScreenState s = check::RandomFrame(pick);
        for (int frame = 0; frame < 30; ++frame) {
          if (frame > 0) s = check::Mutate(s, pick);
          if (frame == 15) t.forget();  // as after a change of colour depth: all anew
          const std::string bytes = t.show(s);
          const std::string why = t.mismatch(s);
          ASSERT_EQ(why, "") << term << ", " << d.name << " colours, " << (utf8 ? "UTF-8" : latin1 ? "Latin-1" : "ASCII") << ", "
                             << size.cols << "x" << size.rows << ", frame " << frame << "\n"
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

}  // namespace
}  // namespace nuvo
