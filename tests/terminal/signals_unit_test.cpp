// Installing and removing the terminal's signal handlers, in process.
#include "terminal/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace nuvo {
namespace {

void Handler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void (*Installed(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

void Someone(int) {}

TEST(TerminalSignals, UninstallLeavesAHandlerInstalledSinceByAnotherPart) {
  Handler(SIGWINCH, SIG_DFL);
  Handler(SIGTERM, SIG_DFL);
  std::string error;
  ASSERT_TRUE(terminal_signals::Install(-1, -1, termios{}, "", &error)) << error;
  EXPECT_NE(Installed(SIGTERM), SIG_DFL);
  Handler(SIGWINCH, Someone);  // another part of the process takes SIGWINCH over
  terminal_signals::Uninstall();
  EXPECT_EQ(Installed(SIGWINCH), &Someone);
  EXPECT_EQ(Installed(SIGTERM), SIG_DFL);  // ours until the end: the previous one is back
  Handler(SIGWINCH, SIG_DFL);
}

}  // namespace
}  // namespace nuvo
