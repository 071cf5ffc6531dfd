// Typing a character by its code with Alt held: the rule both back ends use.
#include "console/alt_code.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace nuvo {
namespace {

// Feeds digits to an AltCodeEntry and takes the finished character. The entry gathers digits until
// take() yields a key or nothing; either way it is empty again, as it is after clear(), so one
// entry serves run after run. Having digits pending does not promise a character, since the value
// may come to 0.
TEST(AltCodeEntry, DigitsBuildOneCodeModulo256AndZeroEntersNothing) {
  struct Row {
    const char* name;
    std::vector<int> digits;
    std::optional<int> code;  // nothing: no character
  };
  // 999 is 3 * 256 + 231, so it enters 231; 256 leaves 0, which is no character.
  const Row rows[] = {
      {"no digit", {}, std::nullopt},
      {"one digit", {1}, 1},
      {"two", {6, 5}, 65},
      {"three", {1, 3, 0}, 130},
      {"the last code", {2, 5, 5}, 255},
      {"256 wraps to 0: nothing", {2, 5, 6}, std::nullopt},
      {"257 wraps to 1", {2, 5, 7}, 1},
      {"999", {9, 9, 9}, 231},
      {"leading zeros", {0, 0, 6, 5}, 65},
      {"zero alone", {0}, std::nullopt},
      {"a long run keeps only its value modulo 256", {1, 2, 3, 4, 5, 6}, 123456 % 256},
      {"codes other keys share are still typed codes", {1, 3}, 13},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AltCodeEntry entry;
    EXPECT_FALSE(entry.pending());
    for (const int d : r.digits) entry.digit(d);
    // A lone 0 or 2, 5, 6 is pending too, though take() then gives nothing.
    EXPECT_EQ(entry.pending(), !r.digits.empty());
    const std::optional<Key> key = entry.take();
    ASSERT_EQ(key.has_value(), r.code.has_value());
    if (key) {
      EXPECT_EQ(*key, Key::AltCode(static_cast<std::uint8_t>(*r.code)));
      EXPECT_TRUE(key->altCode) << "entered as a character, never as the key that shares its code";
    }
    EXPECT_FALSE(entry.pending()) << "afresh after the code is entered";
    EXPECT_FALSE(entry.take());
  }
}

TEST(AltCodeEntry, ClearStartsAfresh) {
  AltCodeEntry entry;
  entry.digit(4);
  entry.clear();
  EXPECT_FALSE(entry.pending());
  // Had the 4 survived clear(), this would give 42 rather than 2.
  entry.digit(2);
  EXPECT_EQ(entry.take(), Key::AltCode(2));
  entry.digit(7);
  entry.digit(0);
  EXPECT_EQ(entry.take(), Key::AltCode(70)) << "a run after another begins at 0";
}

}  // namespace
}  // namespace nuvo
