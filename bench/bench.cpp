// Nuvo's figures, measured side by side in one run: output size per screen
// change against the least a terminal needs, the clock's cost, key latency,
// start-up, memory and the cost of a deep chain of activations.
//
//   build/nuvo_bench            (prints one table; exit status 0)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/apps.h"
#include "console/headless_backend.h"
#include "console/reports.h"
#include "console/text_console.h"
#include "desktop/desktop.h"
#include "pty/pty_harness.h"
#include "screens/activation.h"

namespace {

using nuvo::pty::CellInfo;
using nuvo::pty::Millis;
using nuvo::pty::PtyProcess;
using SteadyClock = std::chrono::steady_clock;

struct Figure {
  std::string name;
  double value;
  std::string unit;
  double bound;      // the goal; a figure at or below it meets it
  std::string note;  // how the bound reads
};

std::vector<Figure> figures;

void Report(std::string name, double value, std::string unit, double bound, std::string note) {
  figures.push_back({std::move(name), value, std::move(unit), bound, std::move(note)});
}

// --- output size -------------------------------------------------------------

using Snapshot = std::vector<CellInfo>;

Snapshot Take(const PtyProcess& p) { return nuvo::pty::ScreenCells(p); }
using nuvo::pty::SameColour;

// The shortest SGR that sets one colour.
std::size_t SgrLength(const nuvo::pty::Colour& c, bool fg) {
  if (c.kind == nuvo::pty::Colour::Kind::kDefault) return 5;  // ESC [ 3 9 m
  if (c.kind == nuvo::pty::Colour::Kind::kRgb) return std::string("\x1b[38;2;170;170;170m").size();
  if (c.index < 8) return 5;               // ESC [ 3 n m
  if (c.index < 16) return fg ? 5 : 6;     // ESC [ 9 n m  /  ESC [ 1 0 n m
  return std::to_string(c.index).size() + 7;  // ESC [ 3 8 ; 5 ; n m
}

// What a terminal needs at the least to turn one screen into the other: the
// glyph bytes of every changed cell, a cursor move before each cell that
// does not follow the last one written, and a colour change where it differs.
std::size_t LeastBytes(const Snapshot& before, const Snapshot& after, int cols) {
  std::size_t bytes = 0;
  int lastIndex = -2;
  nuvo::pty::Colour fg, bg;
  bool colourKnown = false;
  for (int i = 0; i < static_cast<int>(after.size()); ++i) {
    const CellInfo& a = after[i];
    const CellInfo& b = before[i];
    const bool same = a.text == b.text && SameColour(a.fg, b.fg) && SameColour(a.bg, b.bg);
    if (same) continue;
    if (i != lastIndex + 1) {
      bytes += ("\x1b[" + std::to_string(i / cols + 1) + ";" + std::to_string(i % cols + 1) + "H").size();
    }
    const bool blank = a.text == " ";
    if (!colourKnown || !SameColour(bg, a.bg)) bytes += SgrLength(a.bg, false), bg = a.bg;
    if (!blank && (!colourKnown || !SameColour(fg, a.fg))) bytes += SgrLength(a.fg, true), fg = a.fg;
    colourKnown = true;
    bytes += a.text.size();
    lastIndex = i;
  }
  return bytes + 8;  // the cursor put back where the program waits
}

// Every cell written, row by row, colour changes included.
std::size_t FullRepaintBytes(const Snapshot& after, int cols) {
  return LeastBytes(Snapshot(after.size(), CellInfo{"\x01", U'\x01', {}, {}, false, false, false}), after, cols);
}

struct Tour {
  std::unique_ptr<PtyProcess> p;
  Snapshot shown;
  std::size_t written = 0;

  void step(const std::string& name, const std::string& keys,
            const std::function<bool(const PtyProcess&)>& arrived) {
    p->write(keys);
    if (!p->waitFor(arrived, Millis{8000})) std::fprintf(stderr, "bench: %s did not arrive\n", name.c_str());
    p->settle(Millis{60});
    const Snapshot now = Take(*p);
    const std::size_t sent = p->outputSize() - written;
    const std::size_t least = LeastBytes(shown, now, p->cols());
    Report("bytes: " + name, static_cast<double>(sent), "B", 1.3 * static_cast<double>(least),
           "1.3 x least " + std::to_string(least) + " B; full repaint " +
               std::to_string(FullRepaintBytes(now, p->cols())) + " B");
    shown = now;
    written = p->outputSize();
  }
};

// Time the process has run on a processor, in nanoseconds' resolution.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  schedstat >> ns;
  return ns / 1e9;
}

long PeakResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void MeasureTerminal() {
  nuvo::pty::SpawnOptions options;
  options.program = NUVO_BINARY;
  options.term = "xterm-256color";
  std::string error;
  const auto started = SteadyClock::now();
  Tour t{PtyProcess::Spawn(options, &error), {}, 0};
  if (!t.p) {
    std::fprintf(stderr, "bench: cannot start nuvo: %s\n", error.c_str());
    return;
  }
  PtyProcess& p = *t.p;
  t.shown = Take(p);
  p.waitForText(12, 35, "Press any key!");
  const double startup = std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
  Report("start-up to the splash", startup, "ms", 100, "a tenth of a second");
  p.settle(Millis{60});
  {
    const Snapshot now = Take(p);
    const std::size_t least = LeastBytes(t.shown, now, p.cols());
    Report("bytes: start -> splash", static_cast<double>(p.outputSize()), "B", 1.3 * static_cast<double>(least),
           "1.3 x least " + std::to_string(least) + " B (start-up modes included)");
    t.shown = now;
    t.written = p.outputSize();
  }

  t.step("splash -> desktop", "a", [](const PtyProcess& q) { return q.text(2, 68, 11) == "Command:? a"; });
  t.step("desktop -> Applications", "\r", [](const PtyProcess& q) { return q.text(9, 23, 12) == "Applications"; });
  t.step("Applications -> Clock", "c\r", [](const PtyProcess& q) { return q.text(9, 19, 4) == "Hold"; });

  // One second of the clock: from one change of the seconds to the next.
  auto seconds = [&] { return p.text(5, 23, 11); };
  std::string before = seconds();
  p.waitFor([&](const PtyProcess&) { return seconds() != before; }, Millis{3000});
  p.settle(Millis{5});
  t.shown = Take(p);
  t.written = p.outputSize();
  before = seconds();
  p.waitFor([&](const PtyProcess&) { return seconds() != before; }, Millis{3000});
  p.settle(Millis{20});
  {
    const Snapshot now = Take(p);
    const std::size_t least = LeastBytes(t.shown, now, p.cols());
    Report("bytes: clock, one second", static_cast<double>(p.outputSize() - t.written), "B",
           1.3 * static_cast<double>(least), "1.3 x least " + std::to_string(least) + " B");
    t.shown = now;
    t.written = p.outputSize();
  }

  // The clock's cost, and how soon the seconds turn on screen.
  const double cpuBefore = ProcessCpuSeconds(p.pid());
  const auto wallBefore = SteadyClock::now();
  double worstLag = 0;
  for (int turns = 0; turns < 4; ++turns) {
    before = seconds();
    p.waitFor([&](const PtyProcess&) { return seconds() != before; }, Millis{3000});
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The time text rounds to the nearest second: it turns at each half second.
    const double intoSecond = static_cast<double>(now.tv_nsec) / 1e6;
    const double lag = std::fmod(intoSecond + 500.0, 1000.0);
    if (lag < 500) worstLag = std::max(worstLag, lag);
  }
  const double wall = std::chrono::duration<double>(SteadyClock::now() - wallBefore).count();
  const double cpu = ProcessCpuSeconds(p.pid()) - cpuBefore;
  Report("clock: CPU of one core", 100.0 * cpu / wall, "%", 5, "a few percent");
  Report("clock: seconds shown late by", worstLag, "ms", 1000.0 / 60, "within a frame (60 Hz)");

  t.step("Clock -> prompt (Ctrl+A)", "\x01", [](const PtyProcess& q) { return q.text(2, 68, 8) == "Command:"; });
  t.step("Clock -> desktop", "b\r", [](const PtyProcess& q) { return q.text(26, 64, 15) == "Time came here:"; });
  t.step("desktop -> File menu", "f\r", [](const PtyProcess& q) { return q.text(7, 5, 4) == "Exit"; });
  t.step("File menu -> Find", "f\r", [](const PtyProcess& q) { return q.text(6, 7, 11) == "Find what? "; });
  t.step("Find -> outcome", "notes.txt\r", [](const PtyProcess& q) { return q.text(6, 18, 14) == "FILE NOT FOUND"; });
  t.step("outcome -> desktop", "", [](const PtyProcess& q) {
    return q.text(26, 64, 15) == "Time came here:" && q.text(6, 18, 4) != "FILE";
  });

  // Key latency at the desktop prompt: a key in, its echo back.
  std::vector<double> latencies;
  for (int i = 0; i < 300; ++i) {
    const auto sent = SteadyClock::now();
    p.write("x");
    p.waitFor([](const PtyProcess& q) { return q.text(2, 78, 1) == "x" && q.cursorCol() == 79; }, Millis{2000});
    latencies.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - sent).count());
    p.write("\x7f");
    p.waitFor([](const PtyProcess& q) { return q.text(2, 78, 1) != "x"; }, Millis{2000});
  }
  Report("key to echo, median", Percentile(latencies, 0.5), "ms", 1, "well under a millisecond");
  Report("key to echo, 99th percentile", Percentile(latencies, 0.99), "ms", 1, "well under a millisecond");
  Report("peak resident memory", static_cast<double>(PeakResidentKib(p.pid())) / 1024.0, "MiB", 16, "16 MiB");

  p.write("q\r");
  p.waitExit(Millis{5000});
}

// --- in process ----------------------------------------------------------------

// A back end with real time and no terminal: the clock loop's own cost.
class RealTimeBackend final : public nuvo::Backend {
 public:
  explicit RealTimeBackend(Micros runFor) : until_(monotonic() + runFor) {}
  void present(const nuvo::ScreenState&) override { ++presents; }
  std::optional<nuvo::InputEvent> waitInput(std::optional<Micros> timeout) override {
    if (monotonic() >= until_) {
      if (!leftClock_) {
        leftClock_ = true;
        return nuvo::InputEvent::Pressed(nuvo::Key::Char(1));
      }
      return nuvo::InputEvent::Pressed(nuvo::Key::Char('\r'));
    }
    if (timeout && timeout->count() > 0) {
      ++pacedPolls;
      std::this_thread::sleep_for(*timeout);
    }
    return std::nullopt;
  }
  void beep() override {}
  bool enterMode12() override { return true; }
  Micros monotonic() const override {
    return std::chrono::duration_cast<Micros>(SteadyClock::now().time_since_epoch());
  }
  nuvo::WallClock wallClock() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return nuvo::WallClock{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, static_cast<int>(ts.tv_nsec / 10'000'000)};
  }
  long pacedPolls = 0;
  long presents = 0;

 private:
  Micros until_;
  bool leftClock_ = false;
};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void MeasureClockLoop() {
  RealTimeBackend backend(std::chrono::seconds(6));
  nuvo::TextConsole console(backend);
  const double cpu = ThreadCpuSeconds();
  const auto wall = SteadyClock::now();
  nuvo::RunWithReports(console, [&] {
    console.SetDisplayMode(12);
    nuvo::Activate(console, nuvo::Clock);
  });
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - wall).count();
  const double used = ThreadCpuSeconds() - cpu;
  Report("clock loop: passes per second", static_cast<double>(backend.pacedPolls) / seconds, "/s", 1000,
         "no busy loop (at most 1000)");
  Report("clock loop: CPU, console and screen", 100.0 * used / seconds, "%", 5, "a few percent");
  // A frame for each turn of the second (one more than the whole seconds),
  // the first pass, the second pass ("Time:" turns yellow) and the prompt.
  Report("clock loop: frames per second", static_cast<double>(backend.presents) / seconds, "/s",
         (std::floor(seconds) + 4) / seconds, "a frame only when a cell changed");
}

const char* stackTop = nullptr;
std::size_t deepestStack = 0;

void MeasureDeepChain() {
  // "i" then "l" (Options, Reload) adds two activations each time.
  constexpr int kPairs = 2000;
  nuvo::HeadlessBackend backend;
  nuvo::TextConsole console(backend);
  backend.setClock(nuvo::WallClock{2024, 5, 9, 13, 45, 7, 0});
  backend.modifier();
  for (int i = 0; i < kPairs; ++i) backend.type("i\rl\r");
  int depth = 0;
  backend.check([&](const nuvo::ScreenState&) {
    char here = 0;
    deepestStack = static_cast<std::size_t>(stackTop - &here);
    depth = nuvo::ActivationDepth(console);
  });
  backend.type("q\r");
  char top = 0;
  stackTop = &top;
  const auto start = SteadyClock::now();
  const int status = nuvo::RunWithReports(console, [&] { nuvo::TopLevelSequence(console); });
  const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
  Report("chain of " + std::to_string(depth) + " activations: time", ms, "ms", 1000,
         status == 0 ? "a second; ended normally" : "did not end normally");
  Report("chain of " + std::to_string(depth) + " activations: stack", static_cast<double>(deepestStack) / 1024.0,
         "KiB", 8 * 1024 / 2, "half the usual 8 MiB stack");
}

}  // namespace

int main() {
  MeasureTerminal();
  MeasureClockLoop();
  MeasureDeepChain();
  std::printf("%-44s %12s %12s %7s  %s\n", "figure", "measured", "goal", "ratio", "goal means");
  bool allMet = true;
  for (const Figure& f : figures) {
    const double ratio = f.bound > 0 ? f.value / f.bound : 0;
    allMet = allMet && ratio <= 1.0;
    std::printf("%-44s %9.2f %-3s %9.2f %-3s %6.2f%s  %s\n", f.name.c_str(), f.value, f.unit.c_str(), f.bound,
                f.unit.c_str(), ratio, ratio <= 1.0 ? " " : "!", f.note.c_str());
  }
  std::printf("%s\n", allMet ? "every figure meets its goal" : "figures marked ! miss their goal");
  return 0;
}
