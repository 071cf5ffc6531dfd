// Replies of the terminal that come late or pause in their middle, sent to
// the real binary on a pseudo-terminal: they must type nothing at the prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

using Clock = std::chrono::steady_clock;

// A reply in pieces: each piece is written after `pause`.
struct Piece {
  Millis pause;
  std::string bytes;
};

struct LateReply {
  const char* name;
  Millis after;  // from the start, when the first piece goes
  std::vector<Piece> pieces;
};

void PrintTo(const LateReply& r, std::ostream* os) {
  *os << r.name << ": at " << r.after.count() << " ms";
  for (const Piece& p : r.pieces) *os << ", +" << p.pause.count() << " ms " << ::testing::PrintToString(p.bytes);
}

class PtyLateReply : public ::testing::TestWithParam<LateReply> {};

bool AtPrompt(const PtyProcess& p, std::string_view typed) {
  return p.text(2, 68, 8) == "Command:" && p.text(2, 76, static_cast<int>(typed.size()) + 3) == "? " + std::string(typed) + " ";
}

TEST_P(PtyLateReply, TypesNothingAtThePrompt) {
  const LateReply& r = GetParam();
  const auto start = Clock::now();
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.term = "xterm";  // a terminal that is asked for its colours with XTGETTCAP
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice().typeUntil("q", "the prompt with q alone", [](const PtyProcess& t) { return AtPrompt(t, "q"); }))
      << j;
  const std::string below = p->rowText(3);
  // Long after the program stopped waiting for replies.
  while (Clock::now() - start < r.after) p->pump(Millis{50});
  for (const Piece& piece : r.pieces) {
    const auto until = Clock::now() + piece.pause;
    while (Clock::now() < until) p->pump(Millis{20});
    p->write(piece.bytes);
  }
  p->pump(Millis{100});
  EXPECT_TRUE(j.typeUntil("w", "the prompt with qw alone", [](const PtyProcess& t) { return AtPrompt(t, "qw"); })) << j;
  p->settle(Millis{200});
  EXPECT_TRUE(AtPrompt(*p, "qw")) << p->rowText(2);
  EXPECT_EQ(p->rowText(3), below) << "nothing typed past the prompt's row";
  EXPECT_FALSE(p->exited());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PtyLateReply,
    ::testing::Values(LateReply{"XTGETTCAP_4_s_late", Millis{4000}, {{Millis{0}, "\x1bP1+r436f=323536\x1b\\"}}},
                      LateReply{"XTGETTCAP_paused_1_s_mid_way",
                                Millis{4000},
                                {{Millis{0}, "\x1bP1+r43"}, {Millis{1000}, "6f=323536\x1b\\"}}},
                      LateReply{"OSC_4_and_device_attributes_paused_1_s",
                                Millis{3500},
                                {{Millis{0}, "\x1b]4;255;rgb:ee"}, {Millis{1000}, "ee/eeee/eeee\x1b\\\x1b[?6"},
                                 {Millis{1000}, "4;1;2c"}}}),
    [](const ::testing::TestParamInfo<LateReply>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace nuvo::pty
