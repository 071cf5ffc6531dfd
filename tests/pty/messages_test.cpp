// The program's refusals carry outside text (TERM, an argument) escaped and
// cut: whatever is in it, the terminal gets one line of plain text, and its
// modes are as they were.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

struct MessageCase {
  const char* name;
  std::string term;
  std::vector<std::string> args;
  std::string starts;  // the line's beginning
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class PtyMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(PtyMessage, IsOneLineOfPlainText) {
  const MessageCase& c = GetParam();
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.term = c.term;
  o.args = c.args;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  const auto status = p->waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << "wait status " << *status;
  const std::string& out = p->output();
  std::string line = out.substr(0, out.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();  // the terminal's own, for the newline
  EXPECT_EQ(line.rfind(c.starts, 0), 0u) << ::testing::PrintToString(line);
  for (const char ch : line) {
    const auto byte = static_cast<unsigned char>(ch);
    ASSERT_TRUE(byte >= 0x20 && byte < 0x7f) << "a byte " << static_cast<int>(byte) << " in "
                                             << ::testing::PrintToString(line);
  }
  EXPECT_LT(line.size(), 300u) << ::testing::PrintToString(line);  // the outside text cut at 64
  EXPECT_EQ(p->rowText(1).rfind("nuvo: ", 0), 0u) << "the screen shows: " << p->rowText(1);
  EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PtyMessage,
    ::testing::Values(
        MessageCase{"TermWithTitleAndClear", "\x1b]0;x\a\x1b[2J", {},
                    "nuvo: terminal type '\\x1b]0;x\\x07\\x1b[2J' is not known"},
        MessageCase{"TermOfTenKilobytes", std::string(10'000, 'x'), {},
                    "nuvo: terminal type '" + std::string(64, 'x') + "...' is not known"},
        MessageCase{"TermOfEscapes", std::string(5'000, '\x1b'), {}, "nuvo: terminal type '\\x1b\\x1b"},
        MessageCase{"ArgumentWithEscapes", "xterm-256color", {"\x1b[2J\x1b]0;owned\a"},
                    "nuvo: unknown argument '\\x1b[2J\\x1b]0;owned\\x07'"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace nuvo::pty
