// Installing and removing the terminal's signal handlers, in process.
#include "terminal/session/signals.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

TEST(TerminalSignals, TheHandlersOwnStackIsInstalledAndTakenDownAgain) {
  stack_t before{};
  ASSERT_EQ(sigaltstack(nullptr, &before), 0);
  std::string error;
  ASSERT_TRUE(terminal_signals::Install(-1, -1, termios{}, "", &error)) << error;
  stack_t during{};
  ASSERT_EQ(sigaltstack(nullptr, &during), 0);
  EXPECT_EQ(during.ss_flags & SS_DISABLE, 0);
  EXPECT_NE(during.ss_sp, before.ss_sp);
  terminal_signals::Uninstall();
  stack_t after{};
  ASSERT_EQ(sigaltstack(nullptr, &after), 0);
  EXPECT_EQ(after.ss_sp, before.ss_sp);
  EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
}

// Deeper and deeper until the stack is gone; the frame is kept big and used
// after the call so that no compiler turns the recursion into a loop.
volatile bool g_deeper = true;
int Bottomless(int depth) {
  volatile char frame[512];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  if (!g_deeper) return 0;
  return Bottomless(depth + 1) + frame[(depth + 1) % sizeof frame];
}

// The program's stack running out ends in SIGSEGV on a stack with no room
// for a handler: the restore still reaches the terminal (here a pipe) and
// the process still ends by the signal.
TEST(TerminalSignals, AnOverflowedStackStillRestoresAndEndsBySegv) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    const rlimit small{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_STACK, &small);
    std::string error;
    if (!terminal_signals::Install(-1, out[1], termios{}, "restored", &error)) _exit(3);
    _exit(Bottomless(0) == 0 ? 4 : 5);
  }
  close(out[1]);
  std::string written;
  char buffer[64];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "wait status " << status;
  EXPECT_EQ(written, "restored");
}

// A reader that has stopped reading: the restore's write takes what fits
// and gives the rest up within a moment, never waiting on the reader; and a
// reader that reads meanwhile gets all of it.
TEST(TerminalSignals, TheRestoresWriteGivesUpOnAReaderThatStopped) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_NONBLOCK), 0);
  const std::string chunk(4096, 'x');
  while (write(out[1], chunk.data(), chunk.size()) > 0) {
  }
  const auto start = std::chrono::steady_clock::now();
  const std::string restore(300, 'r');
  EXPECT_FALSE(terminal_signals::WriteBriefly(out[1], restore.data(), restore.size()));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(600));
  EXPECT_GE(took, std::chrono::milliseconds(100)) << "gave up without waiting for room at all";
  std::string drained;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) drained.append(buffer, static_cast<std::size_t>(n));
  EXPECT_EQ(drained.find('r'), std::string::npos) << "nothing of it fitted";

  // Room made while it waits: all of it goes.
  while (write(out[1], chunk.data(), chunk.size()) > 0) {
  }
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 4; ++i) {
      [[maybe_unused]] const ssize_t n = read(out[0], buffer, sizeof buffer);
    }
  });
  EXPECT_TRUE(terminal_signals::WriteBriefly(out[1], restore.data(), restore.size()));
  reader.join();
  drained.clear();
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) drained.append(buffer, static_cast<std::size_t>(n));
  EXPECT_EQ(drained.substr(drained.size() - restore.size()), restore);
  close(out[0]);
  close(out[1]);
}

}  // namespace
}  // namespace nuvo
