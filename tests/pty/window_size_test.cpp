// Windows of any size, from 1 x 1 to 65535 x 65535, at the start and by
// resizes while the clock runs: the program keeps working (the notice or the
// picture) and its memory stays that of the picture, not of the window. The
// emulator stays small: the window's size is only what the program is told.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

constexpr int kHuge = 65535;
// Peak resident memory the program may reach, whatever the window (about
// 5 MiB is seen); the address sanitizer's own bookkeeping takes far more,
// but a picture kept for every cell of the window would still be far over.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMostResidentKib = 512 * 1024;
#else
constexpr long kMostResidentKib = 24 * 1024;
#endif

long PeakResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

bool InClock(const PtyProcess& p) { return p.text(9, 19, 4) == "Hold"; }

TEST(PtyWindowSize, AnySizeAtTheStartAndByResizesKeepsItWorkingInLittleMemory) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    SpawnOptions o;
    o.program = NUVO_BINARY;
    o.term = term;
    o.rows = kHuge;
    o.cols = kHuge;
    o.emulatorRows = 30;
    o.emulatorCols = 80;
    std::string error;
    auto p = PtyProcess::Spawn(o, &error);
    ASSERT_TRUE(p) << error;
    // The splash in a window of 65535 x 65535, then blind to the clock: the
    // key that ends the splash, Enter, and the Applications' letter for it.
    p->settle(Millis{200}, Millis{5000});
    ASSERT_FALSE(p->exited());
    EXPECT_LT(p->outputSize(), 64U * 1024) << "the first picture's bytes do not grow with the window";
    p->write("a");
    p->settle(Millis{100});
    p->write("\r");
    p->settle(Millis{100});
    p->write("c\r");
    p->settle(Millis{300});
    ASSERT_FALSE(p->exited());
    p->resize(30, 80);
    ASSERT_TRUE(p->waitFor(InClock)) << p->rowText(9);
    // Huge again while the clock runs, then the smallest window (the
    // notice), then the picture's size: the clock is still there.
    const std::size_t before = p->outputSize();
    p->resize(kHuge, kHuge, false);
    p->pump(Millis{1500});
    ASSERT_FALSE(p->exited());
    EXPECT_LT(p->outputSize() - before, 64U * 1024) << "a second of the clock in the huge window";
    p->resize(1, 1);
    p->settle(Millis{200});
    ASSERT_FALSE(p->exited());
    p->resize(kHuge, 1, false);
    p->settle(Millis{200});
    p->resize(1, kHuge, false);
    p->settle(Millis{200});
    ASSERT_FALSE(p->exited());
    p->resize(30, 80);
    EXPECT_TRUE(p->waitFor(InClock)) << p->rowText(9);
    const long peak = PeakResidentKib(p->pid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMostResidentKib) << "peak resident memory, KiB";
    std::printf("[ %s: peak resident memory %ld KiB ]\n", term, peak);
  }
}

}  // namespace
}  // namespace nuvo::pty
