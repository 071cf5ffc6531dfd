#include "figures_markdown.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace nuvo::bench {
namespace {

struct Tour {
  std::string term;
  std::vector<Transition> rows;
};

struct KeptFigure {
  std::string name;
  double value;
  std::string unit;
  double bound;
  std::string note;
};

struct KeptInstructions {
  std::string name;
  double nuvo;
  double curses;
  double goal;
};

std::vector<Tour> g_tours;
std::vector<KeptInstructions> g_instructions;
std::string g_noInstructions;
std::vector<KeptFigure> g_kept;
int g_document = -1;        // where the document goes: the standard output the bench was given
std::string g_loadAtStart;  // the load average when the run began

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string LoadAverage() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 1) return "unknown";
  return Format("%.1f", load[0]);
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "an unknown processor";
}

std::string Machine() {
  utsname name{};
  std::string system = uname(&name) == 0 ? std::string(name.sysname) + " " + name.release + " " + name.machine
                                         : std::string("an unknown system");
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  char date[16] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
#if defined(__OPTIMIZE__)
  const char* build = "optimised";
#else
  const char* build = "unoptimised";
#endif
  return system + ", " + CpuModel() + ", " + std::to_string(processors) + " processors online; load average " +
         g_loadAtStart + " at the start of the run and " + LoadAverage() + " at its end; " + date + "; the bench " +
         build + ", built by " +
#if defined(__clang__)
         "clang " + __clang_version__;
#elif defined(__GNUC__)
         "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__);
#else
         "an unknown compiler";
#endif
}

// A figure whose value is a time, or a share of a processor's time: what a
// loaded machine moves.
bool IsTiming(const KeptFigure& f) {
  for (const char* unit : {"ms", "us", "ns", "s", "%"}) {
    if (f.unit == unit) return true;
  }
  return false;
}

std::string Value(double value, const std::string& unit) {
  std::string text = value == static_cast<double>(static_cast<long long>(value)) && value < 1e12
                         ? std::to_string(static_cast<long long>(value))
                         : Format("%.2f", value);
  return unit.empty() ? text : text + " " + unit;
}

void TourTable(std::string& out, const Tour& tour) {
  out += "### " + tour.term + "\n\n";
  out += "| step | Nuvo | ncurses, U+2588 | ncurses, blank | repaint | ratio |\n";
  out += "|---|---:|---:|---:|---:|---:|\n";
  std::size_t nuvo = 0;
  std::size_t best = 0;
  for (const Transition& t : tour.rows) {
    const double ratio = t.best() > 0 ? static_cast<double>(t.nuvo) / static_cast<double>(t.best()) : 0;
    out += "| " + t.name + " | " + std::to_string(t.nuvo) + " | " + std::to_string(t.cursesGlyph) + " | " +
           std::to_string(t.cursesBlank) + " | " + std::to_string(t.repaint) + " | " + Format("%.2f", ratio) +
           (t.equal ? "" : " (screens differ!)") + " |\n";
    nuvo += t.nuvo;
    best += t.best();
  }
  out += "| whole tour | " + std::to_string(nuvo) + " | | best " + std::to_string(best) + " | | " +
         Format("%.2f", best > 0 ? static_cast<double>(nuvo) / static_cast<double>(best) : 0) + " |\n\n";
}

void FigureTable(std::string& out, bool timings) {
  out += timings ? "| figure | measured | aim | this run | what the aim means |\n"
                 : "| figure | measured | goal | met | what the goal means |\n";
  out += "|---|---:|---:|---|---|\n";
  for (const KeptFigure& f : g_kept) {
    if (IsTiming(f) != timings) continue;
    const bool met = f.value <= f.bound;
    out += "| " + f.name + " | " + Value(f.value, f.unit) + " | " + Value(f.bound, f.unit) + " | " +
           (met ? (timings ? "within it" : "yes") : (timings ? "missed it" : "**no**")) + " | " + f.note + " |\n";
  }
  out += "\n";
}

void InstructionTable(std::string& out) {
  if (g_instructions.empty()) {
    out += "Not counted in this run: " + g_noInstructions + ".\n\n";
    return;
  }
  out += "| case | Nuvo | ncurses | ratio | goal | met |\n";
  out += "|---|---:|---:|---:|---:|---|\n";
  for (const KeptInstructions& k : g_instructions) {
    const double ratio = k.curses > 0 ? k.nuvo / k.curses : 0;
    out += "| " + k.name + " | " + Format("%.0f", k.nuvo) + " | " + Format("%.0f", k.curses) + " | " +
           Format("%.2f", ratio) + " | " + Format("%.2f", k.goal) + " | " + (ratio <= k.goal ? "yes" : "**no**") +
           " |\n";
  }
  if (!g_noInstructions.empty()) out += "Not all counted in this run: " + g_noInstructions + ".\n";
  out += "\n";
}

constexpr const char* kUsage = "usage: nuvo_bench [--markdown]\n";

}  // namespace

bool StartMarkdown(int argc, char** argv) {
  if (argc == 1) return false;
  if (argc != 2 || std::strcmp(argv[1], "--markdown") != 0) {
    std::fputs(kUsage, stderr);
    std::exit(2);
  }
  g_loadAtStart = LoadAverage();
  std::fflush(stdout);
  g_document = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  return true;
}

void KeepTour(const std::string& term, const std::vector<Transition>& rows) { g_tours.push_back({term, rows}); }

void KeepFigure(const std::string& name, double value, const std::string& unit, double bound,
                const std::string& note) {
  g_kept.push_back({name, value, unit, bound, note});
}

void KeepInstructions(const std::string& name, double nuvo, double curses, double goal) {
  g_instructions.push_back({name, nuvo, curses, goal});
}

void NoInstructions(const std::string& why) { g_noInstructions = why; }

void FinishMarkdown() {
  std::fflush(stdout);
  const std::string text = FiguresMarkdown(Machine());
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = write(g_document, text.data() + sent, text.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
}

std::string FiguresMarkdown(const std::string& machine) {
  std::string out;
  out += "# Figures\n\n";
  out += "<!-- Written by the bench: ./build/nuvo_bench --markdown > doc/figures.md. Do not edit by hand. -->\n\n";
  out += "Every figure here comes from one run of the bench (`bench/`): after `./build.sh build`,\n"
         "`./build/nuvo_bench --markdown > doc/figures.md` measures them all and writes this file\n"
         "again (`./build/nuvo_bench` alone prints the same figures as plain tables). The test\n"
         "`FiguresDocument.BytesAreTheByteBudgets` holds the bytes below to the byte budget\n"
         "(`tests/support/output_budget.h`), the figures the unit suite holds every step of the tour\n"
         "to, so the two cannot drift apart: when the budget changes, this file is written again.\n\n";
  out += "Measured on " + machine + ".\n\n";
  out += "**What a loaded machine can move.** Bytes and counts (the bytes per screen change, how often\n"
         "the process wakes, the frames it sends, memory) are the program's own: the same on any\n"
         "machine and in any run, so their goals are met or missed by the code alone. Timings\n"
         "(milliseconds, shares of a processor) are as measured on the machine above and move with\n"
         "its load: their aims are for a quiet machine, and a loaded run can miss them with nothing\n"
         "wrong in the code. No timing here is a promise.\n\n";

  out += "## Bytes per screen change\n\n";
  out += "A tour through the program (the start-up notice, the desktop, Applications, the Clock, File,\n"
         "Find, a key echoed and erased at the prompt, Games, Solitaire and its menu, Help, About,\n"
         "Type's rejected lines down to the last row and as they scroll, the save box, Draw and its\n"
         "File menu, the exit confirmation and the end), 80 x 30. The pictures come from the program\n"
         "run in process (`tests/support/output_tour.h`); Nuvo's frame writer turns them into bytes,\n"
         "and in the same run ncursesw draws the very same cells on a pseudo-terminal of its own\n"
         "(`wnoutrefresh`/`doupdate` with its defaults, every cell set each frame), once with the full\n"
         "block as the glyph U+2588 in its colour and once as a blank on a background of its colour.\n"
         "Each output goes to a libvterm of its own, and after every change the three screens must\n"
         "look alike (a difference is marked). `repaint` is what the writer sends to draw the whole\n"
         "picture onto a cleared screen; `ratio` is Nuvo over the better of the two ncurses forms.\n"
         "The first and the last rows count what the real program sends on a pseudo-terminal: its\n"
         "start-up modes and queries with the first picture (the writer's own share of that row is\n"
         "its repaint), and the restore at its end. ncurses sets the modes the program sets too and\n"
         "gives them back at its end, as a curses program that used them would: the keypad and the\n"
         "mouse through its own calls, and bracketed paste through the entry's `BE` with its first\n"
         "picture and `BD` before `endwin`; their bytes are counted on both sides.\n\n";
  for (const Tour& tour : g_tours) TourTable(out, tour);

  out += "## Instructions a frame\n\n";
  out += "The work the frame writer does for a frame, against ncursesw's drawing calls for the same\n"
         "frames as a lean curses client makes them (each row of the picture set at once with\n"
         "`mvwadd_wchnstr` from ncurses's own cells, made before the counted part, then\n"
         "`wnoutrefresh` and `doupdate`), as instructions counted by callgrind (`bench/callgrind.sh`,\n"
         "which the bench runs for this document): counts, not timings, so a loaded machine does not\n"
         "move them. The cases: the tour above on both terminal types, a key echoed at the prompt, a\n"
         "later second of the Clock, 10 and 100 cells changed a frame at random places of a varied\n"
         "picture (random glyphs, foregrounds and backgrounds), a picture of random glyphs and\n"
         "colours changing every frame on both types, and the tour in a 300 x 100 window (ncurses\n"
         "given the picture's cells alone there, the window around them left as it cleared it).\n"
         "`goal` is the most the ratio may be.\n\n";
  InstructionTable(out);

  out += "## Other figures\n\n";
  out += "From the real binary on a pseudo-terminal (`xterm-256color`, 80 x 30) watched through\n"
         "libvterm, and from the program run in process (the clock loop, the chain of activations).\n\n";
  out += "### Bytes and counts\n\n";
  FigureTable(out, false);
  out += "### Timings, as measured on the machine above\n\n";
  FigureTable(out, true);
  out += "The Clock wakes once a second: when a pass of its loop has changed nothing, the key poll\n"
         "waits for a key until the next instant a reading of the clock can change, and the frame it\n"
         "then sends changes one digit. At a prompt the program sleeps in the kernel and writes\n"
         "nothing.\n";
  return out;
}

}  // namespace nuvo::bench
