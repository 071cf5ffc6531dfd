// The real program on a terminal that reads slowly (1 KB/s) or not at all,
// with the terminal's buffer already full: keys still act, in order; the
// Clock keeps its time; once the terminal catches up it shows the newest
// picture, right to the cell, without the ones it missed; and an ending
// signal ends the program at once, terminal modes given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

constexpr std::size_t kSlow = 1000;  // bytes a second

std::unique_ptr<PtyProcess> Start() {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  // Under AddressSanitizer freed memory is held back for a while: without
  // that, the resident size says what is in use (other builds ignore it).
  o.env = {{"ASAN_OPTIONS", "quarantine_size_mb=0"}};
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  EXPECT_TRUE(p) << error;
  return p;
}

// At the desktop's prompt, with the terminal's answers in.
PtyJourney& ToDesktop(PtyJourney& j) { return j.toPrompt("q").type("\x7f", 2, 76, "?  ").settle(Millis{200}); }

PtyJourney& ToClock(PtyJourney& j) {
  return ToDesktop(j)
      .type("a\r", 9, 23, "Applications")
      .type("c\r", 9, 19, "Hold ALT press 1 then B to go back")
      .settle(Millis{200});
}

// The terminal stops reading, and the window is resized back and forth until
// the terminal's buffer holds a backlog: every resize wants the whole picture
// again. Returns the bytes one whole picture takes (measured beforehand on a
// terminal that reads).
std::size_t FillTheTerminal(PtyProcess& p) {
  const std::size_t before = p.outputSize();
  p.resize(31, 81);
  p.settle(Millis{150});
  p.resize(30, 80);
  p.settle(Millis{150});
  const std::size_t frame = (p.outputSize() - before) / 2;
  // Sixty pictures of a few hundred bytes each: more than the terminal's
  // buffer (about 17 KB for a pseudo-terminal) holds.
  for (int i = 0; i < 60; ++i) {
    p.resizeUnread(i % 2 == 0 ? 31 : 30, i % 2 == 0 ? 81 : 80);
    std::this_thread::sleep_for(Millis{10});
  }
  std::this_thread::sleep_for(Millis{200});
  return frame;
}

long RssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The seconds the Clock shows: the last two digits of its time line.
int ShownSecond(const PtyProcess& p) {
  const std::string line = p.text(5, 23, 14);
  const std::size_t end = line.find_last_of("0123456789");
  if (end == std::string::npos || end < 1) return -1;
  return std::stoi(line.substr(end - 1, 2));
}

int SecondNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return utc.tm_sec;
}

struct ReaderCase {
  const char* name;
  std::size_t bytesPerSecond;  // 0: reads nothing at all
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class PtySlowReader : public ::testing::TestWithParam<ReaderCase> {};

// File, Exit, Yes typed while the terminal is behind by many seconds: the
// program acts on them in that order and ends with status 0 in moments.
TEST_P(PtySlowReader, KeysTypedMeanwhileActInOrder) {
  auto p = Start();
  ASSERT_TRUE(p);
  PtyJourney j(*p);
  ASSERT_TRUE(ToDesktop(j)) << j;
  FillTheTerminal(*p);
  std::optional<int> status;
  for (const char* keys : {"f\r", "x\r", "y\r"}) {
    p->write(keys);
    p->readSlowly(GetParam().bytesPerSecond, Millis{300});
  }
  for (int i = 0; i < 20 && !status; ++i) {
    p->readSlowly(GetParam().bytesPerSecond, Millis{200});
    status = p->waitExitUnread(Millis{0});
  }
  ASSERT_TRUE(status) << "still running 5 s after the keys";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
  EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
}

INSTANTIATE_TEST_SUITE_P(Readers, PtySlowReader,
                         ::testing::Values(ReaderCase{"OneKilobyteASecond", kSlow}, ReaderCase{"Stopped", 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// The Clock runs on while the terminal is behind; what it shows once the
// terminal has caught up is the newest picture: the time of now, every other
// cell as a program that never fell behind shows it, and of the pictures in
// between (a whole one for every resize) none was sent.
TEST(PtySlowReaderClock, TheNewestPictureOnceCaughtUpAndNoneInBetween) {
  auto p = Start();
  ASSERT_TRUE(p);
  PtyJourney j(*p);
  ASSERT_TRUE(ToClock(j)) << j;
  const long rssBefore = RssKib(p->pid());
  const std::size_t frame = FillTheTerminal(*p);
  const std::size_t start = p->outputSize();
  p->readSlowly(kSlow, Millis{3000});
  const long rssAfter = RssKib(p->pid());
  EXPECT_LT(rssAfter - rssBefore, 1024) << "KiB more while behind";

  // Caught up: the time is now's.
  EXPECT_TRUE(p->waitFor(
      [](const PtyProcess& t) {
        const int shown = ShownSecond(t);
        const int now = SecondNow();
        return shown >= 0 && ((now - shown + 60) % 60) <= 1;
      },
      Millis{3000}))
      << "the Clock shows " << p->text(5, 23, 14);
  p->settle(Millis{100});
  const std::size_t sent = p->outputSize() - start;
  // The terminal's buffer, what was left of the frame it was taking, the
  // newest picture, the seconds: nowhere near the sixty pictures asked for.
  EXPECT_LT(sent, 30'000 + 3 * frame) << "bytes after the backlog, one whole picture being " << frame;

  auto fresh = Start();
  ASSERT_TRUE(fresh);
  PtyJourney freshJourney(*fresh);
  ASSERT_TRUE(ToClock(freshJourney)) << freshJourney;
  p->settle(Millis{100});
  for (int row = 1; row <= 30; ++row) {
    if (row == 5 || row == 27) continue;  // the time now, and the time the desktop was come to
    for (int col = 1; col <= 80; ++col) {
      ASSERT_TRUE(SameCell(p->cell(row, col), fresh->cell(row, col)))
          << "row " << row << " col " << col << ": '" << p->cell(row, col).text << "' not '"
          << fresh->cell(row, col).text << "'\n"
          << p->rowText(row) << "\n"
          << fresh->rowText(row);
    }
  }
}

class PtySlowReaderEnd : public ::testing::TestWithParam<int> {};

// The terminal takes nothing at all: an ending signal still ends the program
// within a second, by that signal, with the terminal's modes given back.
TEST_P(PtySlowReaderEnd, EndsWithinASecond) {
  auto p = Start();
  ASSERT_TRUE(p);
  PtyJourney j(*p);
  ASSERT_TRUE(ToClock(j)) << j;
  FillTheTerminal(*p);
  std::this_thread::sleep_for(Millis{200});
  p->signal(GetParam());
  const auto status = p->waitExitUnread(Millis{1000});
  ASSERT_TRUE(status) << "still running a second after the signal";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam()) << "wait status " << *status;
  EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
}

INSTANTIATE_TEST_SUITE_P(Signals, PtySlowReaderEnd, ::testing::Values(SIGTERM, SIGHUP, SIGXCPU),
                         [](const auto& i) { return std::string(sigabbrev_np(i.param)); });

}  // namespace
}  // namespace nuvo::pty
