// The real binary inside tmux: what tmux shows in its pane is what a person
// in tmux sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "pty/pty_harness.h"

namespace {

// Runs the program in a detached tmux session and checks it through shell commands alone. Each
// test gets a fresh server from the fixture, sends keys to it, and polls the captured pane text
// until the expected words appear. Shell returns a command's standard output, or an empty string
// if no pipe opens, and drops the exit status.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

class Tmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    socket_ = "nuvo-test-" + std::to_string(getpid());
    tmux_ = "tmux -L " + socket_ + " -f /dev/null ";
    // The pane's command goes through two shells: popen's, then tmux's own.
    Shell(tmux_ + "new-session -d -x 80 -y 30 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 " +
          nuvo::pty::ShellQuoted(nuvo::pty::ShellQuoted(NUVO_BINARY) + "; echo status=$?; sleep 30"));
  }
  void TearDown() override {
    if (!tmux_.empty()) Shell(tmux_ + "kill-server 2>/dev/null");
  }
  std::string pane(const char* flags = "") { return Shell(tmux_ + "capture-pane -p " + flags); }
  bool waitFor(const std::string& text, const char* flags = "") {
    for (int i = 0; i < 200; ++i) {
      if (pane(flags).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  void keys(const std::string& k) { Shell(tmux_ + "send-keys " + k); }

  std::string socket_, tmux_;
};

TEST_F(Tmux, SplashDesktopAndACleanEnd) {
  ASSERT_TRUE(waitFor("Press any key!")) << pane();
  // The shade column of the box stands right of every body row.
  EXPECT_NE(pane().find("by everyone!                       \u2592"), std::string::npos) << pane();
  // The key that ends the splash also lands in the desktop's prompt, so one q does both.
  keys("q");
  ASSERT_TRUE(waitFor("Command:? q")) << pane();
  EXPECT_NE(pane().find("Tolbarn Inc. Nuvo"), std::string::npos);
  EXPECT_NE(pane().find("Games"), std::string::npos);
  keys("Enter");
  ASSERT_TRUE(waitFor("status=0")) << pane();
  // The screen was left empty: only the shell's line is on it.
  const std::string shown = pane();
  EXPECT_EQ(shown.find("Tolbarn"), std::string::npos) << shown;
}

TEST_F(Tmux, CtrlALeavesTheClock) {
  ASSERT_TRUE(waitFor("Press any key!"));
  keys("a Enter");
  ASSERT_TRUE(waitFor("Applications"));
  keys("c Enter");
  ASSERT_TRUE(waitFor("Hold ALT press 1 then B to go back")) << pane();
  // Ctrl-A sends the character with code 1, the one that stops the clock.
  keys("C-a");
  keys("b Enter");
  ASSERT_TRUE(waitFor("Time came here:")) << pane();
  keys("q Enter");
  EXPECT_TRUE(waitFor("status=0")) << pane();
}

}  // namespace
