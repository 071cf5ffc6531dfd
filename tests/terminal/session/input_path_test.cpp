// The steps the back end takes while it waits: the restore written on every
// way out, and what the decoder's results become at the size notice.
#include "terminal/session/input_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nuvo {
namespace {

TEST(InputPath, RestoreUndoesThePlanAndShowsTheCursorLast) {
  TerminalAnswers kitty;
  kitty.keyboardProtocol = true;
  kitty.cursorShape = 1;
  TerminalAnswers xterm;
  xterm.xterm = true;
  TerminalCapabilities caps;
  caps.clearScreen = "\x1b[H\x1b[2J";
  caps.exitAcs = "\x1b(B";
  caps.blockCursor = "\x1b[2 q";
  caps.showCursor = "\x1b[?12l\x1b[?25h";
  TerminalCapabilities civisOnly = caps;  // the reader keeps neither civis nor cnorm
  civisOnly.showCursor.clear();
  civisOnly.blockCursor.clear();
  struct Row {
    const char* name;
    TerminalAnswers answers;
    const TerminalCapabilities& caps;
    bool shapeChanged;
    std::string restore;
  };
  const Row rows[] = {
      {"keyboard flags popped, the shape put back", kitty, caps, true,
       "\x1b[0m\x1b[<u\x1b[?2004l\x1b(B\x1b[H\x1b[2J\x1b[1 q\x1b[?12l\x1b[?25h"},
      {"the shape left alone where the program kept it", kitty, caps, false,
       "\x1b[0m\x1b[<u\x1b[?2004l\x1b(B\x1b[H\x1b[2J\x1b[?12l\x1b[?25h"},
      {"xterm's saved Alt modes restored", xterm, caps, false,
       "\x1b[0m\x1b[?1036;1039r\x1b[?2004l\x1b(B\x1b[H\x1b[2J\x1b[?12l\x1b[?25h"},
      {"an entry that cannot show the cursor, nor shape it", kitty, civisOnly, true,
       "\x1b[0m\x1b[<u\x1b[?2004l\x1b(B\x1b[H\x1b[2J"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RestoreSequence(PlanModes(row.answers), row.caps, row.shapeChanged), row.restore) << row.name;
  }
  // The entry's keypad transmit mode is reset after the answers' modes.
  const ModePlan st = PlanModes(xterm, EntryModes{"\x1b[?1h\x1b=", "\x1b[?1l\x1b>"});
  EXPECT_EQ(RestoreSequence(st, caps, false), "\x1b[0m\x1b[?1036;1039r\x1b[?2004l\x1b[?1l\x1b>\x1b(B\x1b[H\x1b[2J\x1b[?12l\x1b[?25h");
}

// A press on the terminal's cell is one on the picture's where the picture
// sits in a bigger window; off the picture it is nothing. Keys pass as they are.
TEST(InputPath, PointerPressesLandOnThePicturesCells) {
  struct Row {
    const char* name;
    int termRow, termCol, top, left, pictureRows;
    std::optional<std::pair<int, int>> cell;
  };
  const Row rows[] = {
      {"a window the picture's size: the same cell", 1, 1, 0, 0, 30, std::pair{1, 1}},
      {"its last cell", 30, 80, 0, 0, 30, std::pair{30, 80}},
      {"centred in 100 x 40", 6, 11, 5, 10, 30, std::pair{1, 1}},
      {"centred, its last cell", 35, 90, 5, 10, 30, std::pair{30, 80}},
      {"above the picture", 5, 40, 5, 10, 30, std::nullopt},
      {"left of it", 10, 10, 5, 10, 30, std::nullopt},
      {"right of it", 10, 91, 5, 10, 30, std::nullopt},
      {"below it", 36, 40, 5, 10, 30, std::nullopt},
      {"below the start-up picture's 25 rows", 31, 40, 5, 10, 25, std::nullopt},
      {"on the start-up picture's last row", 30, 40, 5, 10, 25, std::pair{25, 30}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto e = PointerOnPicture(InputEvent::Pointer(r.termRow, r.termCol), r.top, r.left, r.pictureRows);
    ASSERT_EQ(e.has_value(), r.cell.has_value());
    if (e) {
      EXPECT_EQ(e->kind, InputKind::kPointer);
      EXPECT_EQ(std::pair(e->row, e->col), *r.cell);
    }
  }
  const auto key = PointerOnPicture(InputEvent::Pressed(Key::Char('a')), 5, 10, 30);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->kind, InputKind::kKey);
  EXPECT_EQ(key->key, Key::Char('a'));
}

// At the notice Ctrl+C quits at once; the replies before it are taken, the
// keys before it held, and what comes after it is left for the next wait.
TEST(InputPath, CtrlCAtTheNoticeQuitsBetweenRepliesAndHeldKeys) {
  KeyDecoder decoder;
  InputGate gate;
  const KeyDecoder::Micros now{1'000'000};
  decoder.expectReplies(now);
  decoder.feed(
      "a\x1b[?15u\x03"
      "b\x1b[?62c",
      now);
  std::vector<TerminalReply> replies;
  int beeps = 0;
  const auto take = [&](bool notice) {
    return TakeDecodedInputs(
        decoder, gate, now, [&] { ++beeps; }, [&](const TerminalReply& r) { replies.push_back(r); },
        [notice] { return notice; });
  };
  const std::optional<InputEvent> quit = take(true);
  ASSERT_TRUE(quit.has_value());
  EXPECT_EQ(quit->kind, InputKind::kQuit);
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].kind, TerminalReply::Kind::kKeyboardFlags);
  EXPECT_EQ(gate.held(), 1U);
  EXPECT_FALSE(take(true).has_value());
  ASSERT_EQ(replies.size(), 2U);
  EXPECT_EQ(replies[1].kind, TerminalReply::Kind::kDeviceAttributes);
  EXPECT_EQ(gate.held(), 2U);
  EXPECT_EQ(beeps, 0);
}

TEST(InputPath, SignalBitsReenterThenRedrawThenInterrupt) {
  struct Row {
    unsigned bits;
    bool notice;
    std::string steps;
    std::optional<InputKind> event;
  };
  namespace sig = terminal_signals;
  const Row rows[] = {
      {sig::kResize, false, "d", std::nullopt},
      {sig::kContinued, false, "rd", std::nullopt},
      {sig::kContinued | sig::kResize | sig::kInterrupt, false, "rd", InputKind::kBreak},
      {sig::kInterrupt, true, "", InputKind::kQuit},
  };
  for (const Row& row : rows) {
    std::string steps;
    const auto e = TakeSignalBits(
        row.bits, [&] { steps += 'r'; }, [&] { steps += 'd'; }, [&] { return row.notice; });
    EXPECT_EQ(steps, row.steps) << row.bits;
    EXPECT_EQ(e ? std::optional<InputKind>(e->kind) : std::nullopt, row.event) << row.bits;
  }
}

}  // namespace
}  // namespace nuvo
