// The number and text services, from their worked examples.
#include "console/values.h"

#include <gtest/gtest.h>

#include "console/conditions.h"

namespace nuvo {
namespace {

// Blanks are skipped even between digits, so "1 2" reads 12, and reading stops at the first
// character that cannot continue the number, so "13:45:07" gives 13. Text with no leading number
// gives 0 rather than an error.
TEST(NumberValue, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // E and D both mark a power of ten: "2d-1" is 2 times 0.1. An exponent mark without digits is
  // dropped, leaving 7 for "7E". &H reads base 16 (1*16 + 15 = 31) and &O base 8 (1*8 + 7 = 15).
  for (const Case& c : {Case{"13:45:07", 13}, Case{"09", 9}, Case{" 1:", 1}, Case{"2024", 2024}, Case{"07", 7},
                        Case{" 10", 10}, Case{"1 2", 12}, Case{"", 0}, Case{"abc", 0}, Case{"-5", -5},
                        Case{"+3.5x", 3.5}, Case{"1.5.2", 1.5}, Case{"2E3", 2000}, Case{"2d-1", 0.2},
                        Case{"7E", 7}, Case{"7Ex", 7}, Case{"&H1F", 31}, Case{"&O17", 15}, Case{".5", 0.5},
                        Case{"\t\r\n4", 4}}) {
    EXPECT_DOUBLE_EQ(NumberValue(c.text), c.value) << "[" << c.text << "]";
  }
  // Only the first 128 characters count.
  EXPECT_EQ(NumberValue(std::string(127, ' ') + "12"), 1);
}

TEST(NumberText, SignDigitsAndNotation) {
  struct Case {
    double number;
    const char* single;
    const char* dbl;
  };
  // Single precision keeps seven significant digits and double fifteen; a whole number needing
  // more switches to exponent form. So 10000000, with eight digits, is " 1E+07" as a single but is
  // written out as a double. A blank takes the place of a plus sign, and the zero before a decimal
  // point is dropped.
  for (const Case& c : {Case{12, " 12", " 12"}, Case{-5, "-5", "-5"}, Case{0, " 0", " 0"},
                        Case{0.5, " .5", " .5"}, Case{2024, " 2024", " 2024"}, Case{1234567, " 1234567", " 1234567"},
                        Case{10'000'000, " 1E+07", " 10000000"}, Case{1.25, " 1.25", " 1.25"},
                        Case{1e15, " 1E+15", " 1D+15"}, Case{123456789012345, " 1.234568E+14", " 123456789012345"},
                        // Half up, also at an exact tie, carrying into a new digit.
                        Case{1234568.5, " 1234569", " 1234568.5"}, Case{9999999.5, " 1E+07", " 9999999.5"},
                        Case{0.25, " .25", " .25"}}) {
    // 1234568.5 survives the cast exactly, so the tie is settled in NumberText: rounding half to
    // even would give 1234568. 9999999.5 has no exact float and is already 10000000 after the
    // cast.
    EXPECT_EQ(NumberText(static_cast<float>(c.number)), c.single) << c.number;
    EXPECT_EQ(NumberTextDouble(c.number), c.dbl) << c.number;
  }
}

// Too large an exponent must end as the largest finite double, not as infinity. Its digits
// 1.797693134862315... round up to fifteen places, hence the final 232.
TEST(NumberText, ValuesBeyondRangeStillGiveANumberText) {
  EXPECT_EQ(NumberTextDouble(NumberValue("1E999")), " 1.79769313486232D+308");
  EXPECT_EQ(NumberTextDouble(-NumberValue("1E999")), "-1.79769313486232D+308");
}

TEST(TextServices, CutTrimAndJoin) {
  EXPECT_EQ(RightPart("13:45:07", 6), ":45:07");
  EXPECT_EQ(RightPart("13:45:07", 2), "07");
  EXPECT_EQ(RightPart("07", 9), "07");
  EXPECT_EQ(LeftPart(" 1:45:07 PM", 5), " 1:45");
  EXPECT_EQ(LeftPart("ab", 0), "");
  EXPECT_EQ(LeftPart("ab", 5), "ab");
  EXPECT_EQ(MidPart("05-09-2024", 1, 2), "05");
  EXPECT_EQ(MidPart("05-09-2024", 4, 2), "09");
  EXPECT_EQ(MidPart("05-09-2024", 7, 4), "2024");
  // Positions count from 1, so 11 is just past the ten characters and gives empty text, not an
  // error.
  EXPECT_EQ(MidPart("05-09-2024", 11, 2), "");
  EXPECT_EQ(MidPart("05-09-2024", 9, 5), "24");
  EXPECT_EQ(TrimLeft(" 9:15 AM"), "9:15 AM");
  EXPECT_EQ(TrimLeft("   "), "");
  // Only blanks are trimmed; a leading tab stays and also shields the blank after it.
  EXPECT_EQ(TrimLeft("\t x"), "\t x");
  EXPECT_EQ(CharText(1), std::string(1, '\x01'));
  // The count constructor is needed: a plain "\0" literal would compare as empty text.
  EXPECT_EQ(CharText(0), std::string(1, '\0'));
  EXPECT_EQ(Concat("ab", "cd"), "abcd");
}

TEST(TextServices, OutOfRangeValuesAreIllegalFunctionCalls) {
  EXPECT_THROW(LeftPart("a", -1), FatalCondition);
  EXPECT_THROW(RightPart("a", -1), FatalCondition);
  EXPECT_THROW(MidPart("a", 0, 1), FatalCondition);
  EXPECT_THROW(MidPart("a", 1, -1), FatalCondition);
  EXPECT_THROW(CharText(256), FatalCondition);
  EXPECT_THROW(CharText(-1), FatalCondition);
  // The limit is on the joined length: kMaxText + 1 characters fail, while exactly kMaxText are
  // accepted.
  EXPECT_THROW(Concat(std::string(kMaxText, 'a'), "b"), FatalCondition);
  EXPECT_NO_THROW(Concat(std::string(kMaxText - 1, 'a'), "b"));
}

}  // namespace
}  // namespace nuvo
