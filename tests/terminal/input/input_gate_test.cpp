// The gate between decoded keys and the program while the size notice may
// hide the picture.
#include "terminal/input/input_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace nuvo {
namespace {

// Compares kind and key alone; a pointer's row and column would not count, and no row below holds
// a pointer event.
bool Same(const InputEvent& a, const InputEvent& b) { return a.kind == b.kind && a.key == b.key; }

// Offers each row's event to a gate of its own. Code 3 typed as Ctrl+C quits at the notice, while
// the same code entered as Alt+3 is only queued, so the gate has to tell how the key was made and
// cannot go by its code.
TEST(InputGate, AtTheNoticeOnlyCtrlCAndCtrlBreakGetThroughAndTheyQuit) {
  struct Row {
    const char* name;
    InputEvent event;
    bool notice;
    bool quits;
    std::size_t held;  // queued after the offer
  };
  const Row rows[] = {
      {"Ctrl+C at the notice", InputEvent::Pressed(Key::Char(code::kCtrlC)), true, true, 0},
      {"Ctrl+Break at the notice", InputEvent::Break(), true, true, 0},
      {"Alt+3 (code 3) at the notice", InputEvent::Pressed(Key::AltCode(code::kCtrlC)), true, false, 1},
      {"a letter at the notice", InputEvent::Pressed(Key::Char('a')), true, false, 1},
      {"an extended key at the notice", InputEvent::Pressed(Key::Extended(scan::kShiftTab)), true, false, 1},
      {"a modifier alone at the notice", InputEvent::Modifier(), true, false, 0},
      {"Ctrl+C with the picture shown", InputEvent::Pressed(Key::Char(code::kCtrlC)), false, false, 1},
      {"Ctrl+Break with the picture shown", InputEvent::Break(), false, false, 1},
      {"a modifier alone with the picture shown", InputEvent::Modifier(), false, false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    InputGate gate;
    const std::optional<InputEvent> got = gate.offer(r.event, r.notice);
    EXPECT_EQ(got.has_value(), r.quits);
    if (got) {
      EXPECT_EQ(got->kind, InputKind::kQuit);
    }
    // A quit leaves nothing queued, and a modifier alone is dropped at the notice but queued with
    // the picture shown.
    EXPECT_EQ(gate.held(), r.held);
    // This call must also leave the queue as it was: the release(false) below still has to give
    // the event.
    EXPECT_FALSE(gate.release(true)) << "nothing is handed on while the notice shows";
    if (r.held == 1) {
      const std::optional<InputEvent> released = gate.release(false);
      ASSERT_TRUE(released);
      EXPECT_TRUE(Same(*released, r.event));
    }
  }
}

TEST(InputGate, TheInterruptQuitsAtTheNoticeAndIsABreakElsewhere) {
  EXPECT_EQ(InputGate::Interrupt(true).kind, InputKind::kQuit);
  EXPECT_EQ(InputGate::Interrupt(false).kind, InputKind::kBreak);
}

TEST(InputGate, KeysTypedAtTheNoticeWaitInOrderUpToTheLimit) {
  InputGate gate;
  // The 44 keys too many are the last ones typed. The loop below expects the letters from the
  // first key on, so a full queue has to drop the newest key and keep the oldest.
  const std::size_t typed = InputGate::kTypeAheadLimit + 44;
  for (std::size_t i = 0; i < typed; ++i) {
    EXPECT_FALSE(gate.offer(InputEvent::Pressed(Key::Char(static_cast<std::uint8_t>('a' + i % 26))), true));
  }
  EXPECT_EQ(gate.held(), InputGate::kTypeAheadLimit);
  EXPECT_FALSE(gate.release(true));
  for (std::size_t i = 0; i < InputGate::kTypeAheadLimit; ++i) {
    const std::optional<InputEvent> e = gate.release(false);
    ASSERT_TRUE(e) << i;
    EXPECT_EQ(e->key, Key::Char(static_cast<std::uint8_t>('a' + i % 26))) << i;
  }
  EXPECT_FALSE(gate.release(false));
  // With the picture shown nothing is dropped.
  for (std::size_t i = 0; i < typed; ++i) gate.offer(InputEvent::Pressed(Key::Char('x')), false);
  EXPECT_EQ(gate.held(), typed);
}

}  // namespace
}  // namespace nuvo
