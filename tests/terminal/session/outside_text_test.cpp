// Outside text as it stands in a message: nothing of it reaches the terminal
// as a control byte, and a long one is cut.
#include "terminal/session/outside_text.h"

#include <gtest/gtest.h>

#include <string>

namespace nuvo {
namespace {

struct Case {
  const char* name;
  std::string text;
  std::string shown;
};

TEST(OutsideText, EscapesEveryByteThatIsNotPrintableAscii) {
  const Case cases[] = {
      {"plain", "xterm-256color", "xterm-256color"},
      {"empty", "", ""},
      {"title and clear", "\x1b]0;x\a\x1b[2J", "\\x1b]0;x\\x07\\x1b[2J"},
      {"C1 and DEL", std::string("a\x9b" "1m\x7f", 5), "a\\x9b1m\\x7f"},
      {"newline and tab", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
      {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
      {"backslash", "a\\x1b", "a\\\\x1b"},
      {"UTF-8", "caf\xc3\xa9", "caf\\xc3\\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutsideText(c.text), c.shown);
  }
}

TEST(OutsideText, CutsAfterTheLimitNeverInsideAnEscape) {
  EXPECT_EQ(OutsideText(std::string(64, 'a')), std::string(64, 'a'));
  EXPECT_EQ(OutsideText(std::string(65, 'a')), std::string(64, 'a') + "...");
  EXPECT_EQ(OutsideText(std::string(10'000, 'x')).size(), 67u);
  // 62 letters and an escape of four: the escape does not fit, and is left
  // out whole.
  EXPECT_EQ(OutsideText(std::string(62, 'a') + "\x1b" + "b"), std::string(62, 'a') + "...");
  EXPECT_EQ(OutsideText(std::string(60, 'a') + "\x1b"), std::string(60, 'a') + "\\x1b");
  const std::string escapes = OutsideText(std::string(1000, '\x1b'));
  EXPECT_EQ(escapes, [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "\\x1b";
    return s + "...";
  }());
}

}  // namespace
}  // namespace nuvo
