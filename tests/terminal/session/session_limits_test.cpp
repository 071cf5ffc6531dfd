/*
 * Checks the two limits on a session, one on the time without a key and one on its whole length,
 * from the text that sets them to the words and status that go with the end. Times are passed in
 * as plain values, so the tests need no waiting. A limit left unset ends nothing, and of two set
 * limits the earlier end gives the deadline.
 */
#include "terminal/session/session_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace nuvo {
namespace {

using std::chrono::seconds;
using Micros = SessionLimits::Micros;
using End = SessionLimits::End;

TEST(SessionLimits, ParsesWholeSecondsZeroForNoneAndRefusesTheRest) {
  struct Row {
    const char* text;
    bool ok;
    std::optional<seconds> limit;
  };
  const Row rows[] = {
      {"900", true, seconds{900}},       {"1", true, seconds{1}},  {"0", true, std::nullopt},
      {"2678400", true, seconds{2678400}},  // 31 days
      {"2678401", false, seconds{7}},    {"", false, seconds{7}},  {"-5", false, seconds{7}},
      {"15m", false, seconds{7}},        {" 9", false, seconds{7}}, {"99999999999", false, seconds{7}},
  };
  for (const Row& row : rows) {
    // Starts at 7, which no accepted row gives, so a refused text shows that it left the value
    // alone and "0" shows that it cleared it.
    std::optional<seconds> limit = seconds{7};
    EXPECT_EQ(ParseLimitSeconds(row.text, &limit), row.ok) << row.text;
    EXPECT_EQ(limit, row.limit) << row.text;
  }
}

TEST(SessionLimits, TheIdleTimeStartsAgainWithEachKeyAndTheLifetimeDoesNot) {
  // Not zero, so a deadline reckoned from zero instead of from the start would fail.
  const Micros start{5'000'000};
  SessionLimits limits({seconds{10}, seconds{25}}, start);
  EXPECT_EQ(limits.deadline(), start + seconds{10});
  EXPECT_FALSE(limits.passed(start + seconds{9}));
  EXPECT_EQ(limits.passed(start + seconds{10}), End::kIdle);
  limits.keyAt(start + seconds{8});
  EXPECT_EQ(limits.deadline(), start + seconds{18});
  EXPECT_FALSE(limits.passed(start + seconds{17}));
  limits.keyAt(start + seconds{3});  // an older moment changes nothing
  EXPECT_EQ(limits.deadline(), start + seconds{18});
  // Keys every few seconds: the lifetime still passes, and comes first.
  for (int t = 10; t <= 24; t += 2) limits.keyAt(start + seconds{t});
  // The last key, at 24 s, puts the idle end at 34 s; the lifetime ends at 25 s, so it wins.
  EXPECT_EQ(limits.deadline(), start + seconds{25});
  EXPECT_EQ(limits.passed(start + seconds{25}), End::kLifetime);
}

TEST(SessionLimits, NoLimitsNoDeadlineAndOneAlone) {
  const Micros start{0};
  EXPECT_FALSE(SessionLimits({}, start).deadline());
  EXPECT_FALSE(SessionLimits({}, start).passed(start + seconds{100000000}));
  EXPECT_EQ(SessionLimits({std::nullopt, seconds{60}}, start).passed(start + seconds{3600}), End::kLifetime);
  EXPECT_EQ(SessionLimits({seconds{60}, std::nullopt}, start).passed(start + seconds{3600}), End::kIdle);
}

TEST(SessionLimits, WordsAndStatuses) {
  const SessionLimits limits({seconds{900}, seconds{7200}}, Micros{0});
  EXPECT_EQ(limits.words(End::kIdle), "Nuvo: no key for 15 minutes; the session has ended.");
  EXPECT_EQ(limits.words(End::kLifetime), "Nuvo: the session has lasted 2 hours; it has ended.");
  EXPECT_EQ(SessionLimits::Status(End::kIdle), 124);
  EXPECT_EQ(SessionLimits::Status(End::kLifetime), 125);
  EXPECT_EQ(DescribeSeconds(seconds{1}), "1 second");
  EXPECT_EQ(DescribeSeconds(seconds{10}), "10 seconds");
  EXPECT_EQ(DescribeSeconds(seconds{60}), "1 minute");
  // The larger unit is used only where it comes out whole: 900 is 15 minutes, 90 stays in seconds.
  EXPECT_EQ(DescribeSeconds(seconds{90}), "90 seconds");
  EXPECT_EQ(DescribeSeconds(seconds{3600}), "1 hour");
}

}  // namespace
}  // namespace nuvo
