// Nuvo's figures, measured in one run: output per screen change side by side
// with ncursesw drawing the same cells, the clock's wake-ups and cost, key
// latency, start-up, memory, the cost of strings received unasked and of a
// deep chain of activations.
//
//   build/nuvo_bench            (prints the tables; exit status 0)
//   build/nuvo_bench --markdown (writes doc/figures.md: see figures_markdown.h)
//   NUVO_BENCH_OUTPUT_ONLY=1    only the bytes per screen change
//   NUVO_BENCH_STRINGS_ONLY=1   only the cost of strings received unasked
//   NUVO_BENCH_DEBUG=1          where the emulators' screens differ, if they do
//   NUVO_BENCH_BYTES='name'     the frame writer's bytes for that screen change
//   NUVO_BENCH_WORK_LIST=1      the names of the work-per-frame cases
//   NUVO_BENCH_WORK_CASE='name' that case alone, NUVO_BENCH_WORK_REPEAT times
//                               (for bench/callgrind.sh); with
//   NUVO_BENCH_WORK_FRAMES=1    only the frames it counts a repetition
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/apps.h"
#include "headless/headless_backend.h"
#include "console/reports.h"
#include "console/text_console.h"
#include "desktop/desktop.h"
#include "figures_markdown.h"
#include "frame_work.h"
#include "output_tour.h"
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

std::vector<Figure> g_figures;

void Report(std::string name, double value, std::string unit, double bound, std::string note) {
  nuvo::bench::KeepFigure(name, value, unit, bound, note);
  g_figures.push_back({std::move(name), value, std::move(unit), bound, std::move(note)});
}

// --- output size -------------------------------------------------------------

// What the real program sends up to its start-up notice, and at its end:
// from the Enter of a command that ends it until it has left.
nuvo::bench::RealEnds RealEnds(const std::string& term) {
  nuvo::pty::SpawnOptions options;
  options.program = NUVO_BINARY;
  options.term = term;
  std::string error;
  auto p = PtyProcess::Spawn(options, &error);
  if (!p) return {};
  nuvo::bench::RealEnds ends;
  p->waitForText(12, 35, "Press any key!");
  p->settle(Millis{60});
  ends.start = p->outputSize();
  p->write("q");
  p->waitForText(2, 76, "? q");
  p->settle(Millis{60});
  const std::size_t before = p->outputSize();
  p->write("\r");
  p->waitExit(Millis{5000});
  ends.end = p->outputSize() - before;
  return ends;
}

// The side-by-side table for one terminal type, and its goals.
void MeasureOutput(const std::string& term) {
  std::string error;
  const auto rows = nuvo::bench::MeasureOutput(term, RealEnds(term), &error);
  if (rows.empty()) {
    std::fprintf(stderr, "bench: no output figures for %s: %s\n", term.c_str(), error.c_str());
    return;
  }
  nuvo::bench::KeepTour(term, rows);
  std::printf("%s, 80 x 30: bytes per screen change\n", term.c_str());
  std::printf("  %-34s %7s %9s %9s %8s %7s\n", "transition", "Nuvo", "nc U+2588", "nc blank", "repaint", "ratio");
  std::size_t nuvo = 0, best = 0;
  double worst = 0;
  std::string worstName;
  bool equal = true;
  // A change of more than a few bytes must cost less than the best peer's;
  // a cursor move of a few bytes can only tie.
  constexpr std::size_t kFewBytes = 16;
  int notBelow = 0;
  std::string notBelowName;
  for (const auto& t : rows) {
    const double ratio = t.best() > 0 ? static_cast<double>(t.nuvo) / static_cast<double>(t.best()) : 0;
    std::printf("  %-34s %7zu %9zu %9zu %8zu %7.2f%s\n", t.name.c_str(), t.nuvo, t.cursesGlyph, t.cursesBlank,
                t.repaint, ratio, t.equal ? "" : "  screens differ!");
    nuvo += t.nuvo;
    best += t.best();
    equal = equal && t.equal;
    if (ratio >= worst) worst = ratio, worstName = t.name;
    if (t.best() > kFewBytes && t.nuvo >= t.best()) ++notBelow, notBelowName = t.name;
  }
  const double tour = static_cast<double>(nuvo) / static_cast<double>(best);
  std::printf("  %-34s %7zu %19s %8s %7.2f\n\n", "whole tour", nuvo, ("best " + std::to_string(best)).c_str(), "", tour);
  const double tourGoal = term == "xterm-256color" ? 0.45 : 0.6;
  Report("bytes " + term + ": Nuvo / best ncurses, tour", tour, "", tourGoal,
         std::to_string(nuvo) + " B against " + std::to_string(best) + " B");
  Report("bytes " + term + ": worst transition", worst, "", 1.0, "never above the best peer: " + worstName);
  Report("bytes " + term + ": changes not below", notBelow, "", 0,
         "below the peer wherever it sends more than 16 B" + (notBelow > 0 ? ": " + notBelowName : std::string()));
  Report("bytes " + term + ": screens equal", equal ? 0 : 1, "", 0, "Nuvo's and ncurses' emulators alike");
  for (const auto& t : rows) {
    if (t.name == "key echo at the prompt") {
      // The writer before sent an echo as: hide the cursor, the letter, show it.
      const double before = term == "tmux-256color" ? 18 : 19;
      Report("bytes " + term + ": key echo", static_cast<double>(t.nuvo), "B", before, "no more than before");
    }
  }
}

// Time the process has run on a processor, in nanoseconds' resolution.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  schedstat >> ns;
  return ns / 1e9;
}

long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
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
  auto startedProcess = PtyProcess::Spawn(options, &error);
  if (!startedProcess) {
    std::fprintf(stderr, "bench: cannot start nuvo: %s\n", error.c_str());
    return;
  }
  PtyProcess& p = *startedProcess;
  p.waitForText(12, 35, "Press any key!");
  const double startup = std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
  Report("start-up to the splash", startup, "ms", 100, "a tenth of a second");
  auto step = [&](const char* name, const std::string& keys, const std::function<bool(const PtyProcess&)>& arrived) {
    p.write(keys);
    if (!p.waitFor(arrived, Millis{8000})) std::fprintf(stderr, "bench: %s did not arrive\n", name);
  };
  step("splash -> desktop", "a", [](const PtyProcess& q) { return q.text(2, 68, 11) == "Command:? a"; });
  step("desktop -> Applications", "\r", [](const PtyProcess& q) { return q.text(9, 23, 12) == "Applications"; });
  step("Applications -> Clock", "c\r", [](const PtyProcess& q) { return q.text(9, 19, 4) == "Hold"; });
  auto seconds = [&] { return p.text(5, 23, 11); };
  std::string before = seconds();
  p.waitFor([&](const PtyProcess&) { return seconds() != before; }, Millis{3000});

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
  // Ten seconds more of the clock: how often the process wakes (each sleep
  // it ends is one voluntary switch) and what it costs.
  const long switchesBefore = VoluntarySwitches(p.pid());
  const auto tenBefore = SteadyClock::now();
  p.waitFor([](const PtyProcess&) { return false; }, Millis{10000});
  const double ten = std::chrono::duration<double>(SteadyClock::now() - tenBefore).count();
  const double wakeUps = static_cast<double>(VoluntarySwitches(p.pid()) - switchesBefore) / ten;
  const double wall = std::chrono::duration<double>(SteadyClock::now() - wallBefore).count();
  const double cpu = ProcessCpuSeconds(p.pid()) - cpuBefore;
  Report("clock: wake-ups per second", wakeUps, "/s", 2, "at most two a second");
  Report("clock: CPU of one core", 100.0 * cpu / wall, "%", 0.05, "a twentieth of a percent");
  Report("clock: seconds shown late by", worstLag, "ms", 10, "within 10 ms of the half second");

  const auto ctrlA = SteadyClock::now();
  // The clock's prompt shows the cursor, which the running clock keeps hidden.
  step("Clock -> prompt (Ctrl+A)", "\x01",
       [](const PtyProcess& q) { return q.cursorVisible() && q.cursorRow() == 2 && q.cursorCol() == 78; });
  Report("clock: Ctrl+A to its prompt", std::chrono::duration<double, std::milli>(SteadyClock::now() - ctrlA).count(),
         "ms", 1, "as a key at a prompt");
  step("Clock -> desktop", "b\r", [](const PtyProcess& q) { return q.text(26, 64, 15) == "Time came here:"; });
  p.settle(Millis{60});
  const std::size_t idleBefore = p.outputSize();
  const long idleSwitches = VoluntarySwitches(p.pid());
  p.waitFor([](const PtyProcess&) { return false; }, Millis{2000});
  Report("prompt, idle 2 s: wake-ups", static_cast<double>(VoluntarySwitches(p.pid()) - idleSwitches), "", 0,
         "none");
  Report("prompt, idle 2 s: bytes", static_cast<double>(p.outputSize() - idleBefore), "B", 0, "none");

  // An Alt code ends when no digit follows for a while, at a prompt as in the
  // Clock: Alt+6 Alt+5 ("A") at the desktop prompt, then Alt+1 in the Clock.
  const auto altAtPrompt = SteadyClock::now();
  step("Alt+65 at the prompt", "\x1b" "6\x1b" "5", [](const PtyProcess& q) { return q.text(2, 78, 1) == "A"; });
  const double promptAlt = std::chrono::duration<double, std::milli>(SteadyClock::now() - altAtPrompt).count();
  step("Backspace", "\x7f", [](const PtyProcess& q) { return q.text(2, 78, 1) == " " && q.cursorCol() == 78; });
  step("desktop -> Applications", "a\r", [](const PtyProcess& q) { return q.text(9, 23, 12) == "Applications"; });
  step("Applications -> Clock", "c\r", [](const PtyProcess& q) { return q.text(9, 19, 4) == "Hold"; });
  p.settle(Millis{100});
  const auto altInClock = SteadyClock::now();
  step("Clock -> prompt (Alt+1)", "\x1b" "1",
       [](const PtyProcess& q) { return q.cursorVisible() && q.cursorRow() == 2 && q.cursorCol() == 78; });
  Report("clock: Alt+1 to its prompt", std::chrono::duration<double, std::milli>(SteadyClock::now() - altInClock).count(),
         "ms", promptAlt + 2, "as Alt+65 at a prompt (" + std::to_string(static_cast<int>(promptAlt)) + " ms), within 2 ms");
  step("Clock -> desktop", "b\r", [](const PtyProcess& q) { return q.text(26, 64, 15) == "Time came here:"; });
  p.settle(Millis{60});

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

// Alt+1 in the Clock where the terminal reports Alt's release (the keyboard
// protocol, here the harness's fake kitty): from the release to the prompt.
// What strings the terminal sends unasked cost the program: 1 MiB of each
// kind at the desktop's prompt, each string 1,000 bytes, in the CPU the
// program spends on them. None is a reply; all are skipped whole.
void MeasureStrings() {
  struct Kind {
    const char* name;
    const char* intro;
  };
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (const Kind& k : {Kind{"OSC", "\x1b]"}, Kind{"DCS", "\x1bP"}, Kind{"APC", "\x1b_"}, Kind{"PM", "\x1b^"},
                        Kind{"SOS", "\x1bX"}}) {
    nuvo::pty::SpawnOptions options;
    options.program = NUVO_BINARY;
    std::string error;
    auto started = PtyProcess::Spawn(options, &error);
    if (!started) {
      std::fprintf(stderr, "bench: cannot start nuvo: %s\n", error.c_str());
      return;
    }
    PtyProcess& p = *started;
    p.waitForText(12, 35, "Press any key!");
    p.write("q");
    p.waitFor([](const PtyProcess& q) { return q.text(2, 68, 11) == "Command:? q"; }, Millis{8000});
    const std::string one = std::string(k.intro) + "9;" + std::string(994, 'a') + "\x1b\\";
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += one;
    const double before = ProcessCpuSeconds(p.pid());
    std::size_t sent = 0;
    while (sent < kMiB) {
      p.write(chunk);
      sent += chunk.size();
      p.pump();
    }
    p.settle(Millis{300});
    const double cpu = ProcessCpuSeconds(p.pid()) - before;
    const double perMiB = cpu * static_cast<double>(kMiB) / static_cast<double>(sent);
    Report(std::string("received ") + k.name + " strings: CPU per MiB", perMiB, "s", 0.05, "skipped at the cost of OSC");
    p.signal(SIGTERM);
    p.waitExit();
  }
}

void MeasureAltWithKeyboardProtocol() {
  nuvo::pty::SpawnOptions options;
  options.program = NUVO_BINARY;
  options.term = "xterm-kitty";
  options.fake = nuvo::pty::FakeTerminal::kKitty;
  std::string error;
  auto started = PtyProcess::Spawn(options, &error);
  if (!started) return;
  PtyProcess& p = *started;
  auto step = [&](const char* name, const std::string& keys, const std::function<bool(const PtyProcess&)>& arrived) {
    p.write(keys);
    if (!p.waitFor(arrived, Millis{8000})) std::fprintf(stderr, "bench: %s did not arrive\n", name);
  };
  p.waitForText(12, 35, "Press any key!");
  p.waitFor([](const PtyProcess& q) { return q.keyboardFlags() != 0; });
  step("splash -> desktop (Shift alone)", "\x1b[57441;2u\x1b[57441;2:3u",
       [](const PtyProcess& q) { return q.text(2, 68, 8) == "Command:"; });
  step("desktop -> Applications", "\x1b[97;;97u\x1b[13u",
       [](const PtyProcess& q) { return q.text(9, 23, 12) == "Applications"; });
  step("Applications -> Clock", "\x1b[99;;99u\x1b[13u", [](const PtyProcess& q) { return q.text(9, 19, 4) == "Hold"; });
  p.settle(Millis{100});
  p.write("\x1b[57443u\x1b[49;3u\x1b[49;3:3u");  // Alt down, 1 typed and released
  p.settle(Millis{20});
  const auto released = SteadyClock::now();
  step("Clock -> prompt (Alt released)", "\x1b[57443;3:3u",
       [](const PtyProcess& q) { return q.cursorVisible() && q.cursorRow() == 2 && q.cursorCol() == 78; });
  Report("clock: Alt+1 to its prompt, keyboard protocol",
         std::chrono::duration<double, std::milli>(SteadyClock::now() - released).count(), "ms", 1,
         "from Alt's release, as a key at a prompt");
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

const char* g_stackTop = nullptr;
std::size_t g_deepestStack = 0;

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
    g_deepestStack = static_cast<std::size_t>(g_stackTop - &here);
    depth = nuvo::ActivationDepth(console);
  });
  backend.type("q\r");
  char top = 0;
  g_stackTop = &top;
  const auto start = SteadyClock::now();
  const int status = nuvo::RunWithReports(console, [&] { nuvo::TopLevelSequence(console); });
  const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
  Report("chain of " + std::to_string(depth) + " activations: time", ms, "ms", 1000,
         status == 0 ? "a second; ended normally" : "did not end normally");
  Report("chain of " + std::to_string(depth) + " activations: stack", static_cast<double>(g_deepestStack) / 1024.0,
         "KiB", 8.0 * 1024 / 2, "half the usual 8 MiB stack");
}

}  // namespace

// --- work per frame -------------------------------------------------------

// For the figures document: every work case's instructions a frame, counted
// by bench/callgrind.sh running this very bench under callgrind.
void CountInstructions() {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
    nuvo::bench::NoInstructions("valgrind is missing (tools/apt.sh install valgrind)");
    return;
  }
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    nuvo::bench::NoInstructions("the bench could not name its own binary");
    return;
  }
  self[length] = '\0';
  const std::string command =
      std::string("NUVO_BENCH='") + self + "' '" + NUVO_SOURCE_DIR + "/bench/callgrind.sh' --tsv";
  std::fprintf(stderr, "counting instructions: %s\n", command.c_str());
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) {
    nuvo::bench::NoInstructions("bench/callgrind.sh could not be started");
    return;
  }
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::string text(line);
    const std::size_t tab1 = text.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    const std::string name = text.substr(0, tab1);
    nuvo::bench::KeepInstructions(name, std::atof(text.c_str() + tab1 + 1), std::atof(text.c_str() + tab2 + 1),
                                  nuvo::bench::WorkCaseGoal(name));
  }
  if (pclose(out) != 0) nuvo::bench::NoInstructions("bench/callgrind.sh failed");
}

// Each case's CPU time a frame for Nuvo and ncurses, side by side.
void MeasureWork() {
  std::string error;
  const std::vector<nuvo::bench::Work> rows = nuvo::bench::MeasureWork(50, &error);
  if (rows.empty()) {
    std::fprintf(stderr, "bench: no work figures: %s\n", error.c_str());
    return;
  }
  std::printf("work per frame: CPU time, median of 50 repetitions (bench/callgrind.sh counts instructions)\n");
  std::printf("  %-34s %7s %11s %11s %7s %6s\n", "case", "frames", "Nuvo us", "ncurses us", "ratio", "goal");
  for (const auto& w : rows) {
    const double ratio = w.cursesMicros > 0 ? w.nuvoMicros / w.cursesMicros : 0;
    std::printf("  %-34s %7d %11.1f %11.1f %7.2f %6.2f\n", w.name.c_str(), w.frames, w.nuvoMicros, w.cursesMicros,
                ratio, w.goal);
    Report("work " + w.name + ": Nuvo / ncurses", ratio, "", w.goal,
           "CPU time a frame (timing: a loaded machine moves it)");
  }
  std::printf("\n");
}

int main(int argc, char** argv) {
  // bench/callgrind.sh: one case of the work per frame, then nothing else.
  if (const char* work = std::getenv("NUVO_BENCH_WORK_CASE")) {
    if (std::getenv("NUVO_BENCH_WORK_FRAMES") != nullptr) {
      std::printf("%d\n", nuvo::bench::WorkCaseFrames(work));
      return 0;
    }
    std::string error;
    const char* times = std::getenv("NUVO_BENCH_WORK_REPEAT");
    if (nuvo::bench::RunWorkCase(work, times != nullptr ? std::atoi(times) : 1, &error)) return 0;
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return 1;
  }
  if (std::getenv("NUVO_BENCH_WORK_LIST") != nullptr) {
    for (const std::string& name : nuvo::bench::WorkCaseNames()) std::printf("%s\n", name.c_str());
    return 0;
  }
  const bool markdown = nuvo::bench::StartMarkdown(argc, argv);
  const bool stringsOnly = std::getenv("NUVO_BENCH_STRINGS_ONLY") != nullptr;
  const bool outputOnly = std::getenv("NUVO_BENCH_OUTPUT_ONLY") != nullptr;
  if (!stringsOnly) {
    MeasureOutput("xterm-256color");
    MeasureOutput("tmux-256color");
  }
  if (!stringsOnly && !outputOnly) {
    MeasureWork();
    MeasureTerminal();
    MeasureAltWithKeyboardProtocol();
  }
  if (!outputOnly) MeasureStrings();
  if (!stringsOnly && !outputOnly) {
    MeasureClockLoop();
    MeasureDeepChain();
  }
  std::printf("%-44s %12s %12s %7s  %s\n", "figure", "measured", "goal", "ratio", "goal means");
  bool allMet = true;
  for (const Figure& f : g_figures) {
    const double ratio = f.bound > 0 ? f.value / f.bound : 0;
    allMet = allMet && ratio <= 1.0;
    std::printf("%-44s %9.2f %-3s %9.2f %-3s %6.2f%s  %s\n", f.name.c_str(), f.value, f.unit.c_str(), f.bound,
                f.unit.c_str(), ratio, ratio <= 1.0 ? " " : "!", f.note.c_str());
  }
  std::printf("%s\n", allMet ? "every figure meets its goal" : "figures marked ! miss their goal");
  if (markdown) {
    CountInstructions();
    nuvo::bench::FinishMarkdown();
  }
  return 0;
}
