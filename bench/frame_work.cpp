#include "frame_work.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <utility>

#include "curses_peer.h"
#include "support/output_tour.h"
#include "terminal/output/frame_writer.h"
#include "terminal/output/palette.h"

namespace nuvo::bench {

struct Case {
  std::string name;
  std::string term;
  int rows = kMode12Rows;
  int cols = kColumns;
  std::vector<ScreenState> lead;     // drawn before each repetition's counted frames, not counted
  std::vector<ScreenState> counted;  // the frames measured
  double goal = 1;
};

namespace {

constexpr std::uint8_t kBlock = 219;

// What the terminal is to show for a picture standing at `o` in a window of
// rows x cols, as ncurses is given it: the picture's area alone (black where
// the picture is shorter), the window around it left as ncurses cleared it,
// as a lean client would; a blank carries the cell's colour as its
// foreground.
PeerFrame PeerCells(const ScreenState& s, ColourDepth depth, const TerminalCapabilities& caps, int rows, int cols,
                    Origin o) {
  PeerFrame f;
  f.rows = std::min(kMode12Rows, rows - o.row);
  f.cols = std::min(kColumns, cols - o.col);
  f.top = o.row;
  f.left = o.col;
  DrawnCell black = BlackCell(depth);
  black.look.fg = MapColour(7, depth, true);
  f.cells.assign(static_cast<std::size_t>(f.rows) * static_cast<std::size_t>(f.cols), black);
  for (int r = 1; r <= std::min(s.rows, f.rows); ++r) {
    for (int c = 1; c <= f.cols; ++c) {
      const Cell& m = s.at(r, c);
      DrawnCell d = DrawCell(m, depth, true, caps);
      if (d.blank) d.look.fg = MapColour(m.fg, depth, true);
      f.cells[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(f.cols) + static_cast<std::size_t>(c - 1)] = d;
    }
  }
  f.cursorVisible = s.cursorVisible && s.cursorRow <= s.rows;
  f.cursorRow = s.cursorRow + o.row;
  f.cursorCol = s.shownCursorCol() + o.col;
  return f;
}

// Pictures of random glyphs (blanks, blocks, shades, letters) in random
// colours, every cell its own.
std::vector<ScreenState> RandomPictures(int count) {
  std::mt19937 rng(20261229);
  std::vector<ScreenState> out;
  for (int i = 0; i < count; ++i) {
    ScreenState s;
    s.mode = DisplayMode::kMode12;
    s.rows = kMode12Rows;
    for (Cell& c : s.cells) {
      const std::uint8_t glyphs[] = {' ', kBlock, 177, 'A', 'x', '#'};
      c.ch = glyphs[rng() % 6];
      c.fg = static_cast<std::uint8_t>(rng() % 16);
      c.bg = 0;
    }
    out.push_back(s);
  }
  return out;
}

// A varied picture (random glyphs, foregrounds and backgrounds: many more
// looks than a screen of the program has), then `count` frames, each with
// `cells` cells of the one before changed at random places.
std::pair<std::vector<ScreenState>, std::vector<ScreenState>> ScatteredChanges(int count, int cells) {
  std::mt19937 rng(20270104);
  const std::uint8_t glyphs[] = {' ', kBlock, 177, 'A', 'x', '#'};
  const auto randomCell = [&](Cell& c) {
    c.ch = glyphs[rng() % 6];
    c.fg = static_cast<std::uint8_t>(rng() % 16);
    c.bg = static_cast<std::uint8_t>(rng() % 8);
  };
  ScreenState s;
  s.mode = DisplayMode::kMode12;
  s.rows = kMode12Rows;
  for (Cell& c : s.cells) randomCell(c);
  std::vector<ScreenState> lead{s}, out;
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < cells; ++k) randomCell(s.cells[rng() % s.cells.size()]);
    out.push_back(s);
  }
  return {lead, out};
}

std::vector<Case> Cases() {
  const tour::Frames tour = tour::RecordTour();
  std::vector<ScreenState> all;
  for (const auto& [name, picture] : tour) all.push_back(picture);
  // A step of the tour alone, the step before it drawn first.
  const auto step = [&](const std::string& name) {
    for (std::size_t i = 1; i < tour.size(); ++i) {
      if (tour[i].first == name) return std::make_pair(std::vector<ScreenState>{all[i - 1]}, std::vector<ScreenState>{all[i]});
    }
    return std::make_pair(std::vector<ScreenState>{}, std::vector<ScreenState>{});
  };
  std::vector<Case> cases;
  cases.push_back(Case{"tour, xterm-256color", "xterm-256color", kMode12Rows, kColumns, {}, all, 1});
  cases.push_back(Case{"tour, tmux-256color", "tmux-256color", kMode12Rows, kColumns, {}, all, 1});
  auto [echoLead, echo] = step("key echo at the prompt");
  cases.push_back(Case{"key echo, xterm-256color", "xterm-256color", kMode12Rows, kColumns, echoLead, echo, 0.5});
  auto [clockLead, clock] = step("Clock, a later second");
  cases.push_back(Case{"Clock second, xterm-256color", "xterm-256color", kMode12Rows, kColumns, clockLead, clock, 0.5});
  auto [tenLead, ten] = ScatteredChanges(30, 10);
  cases.push_back(Case{"10 scattered cells, xterm-256color", "xterm-256color", kMode12Rows, kColumns, tenLead, ten, 1});
  auto [hundredLead, hundred] = ScatteredChanges(30, 100);
  cases.push_back(
      Case{"100 scattered cells, xterm-256color", "xterm-256color", kMode12Rows, kColumns, hundredLead, hundred, 1});
  cases.push_back(Case{"random pictures, xterm-256color", "xterm-256color", kMode12Rows, kColumns, {}, RandomPictures(8), 1.5});
  cases.push_back(Case{"random pictures, tmux-256color", "tmux-256color", kMode12Rows, kColumns, {}, RandomPictures(8), 1.5});
  cases.push_back(Case{"tour 300 x 100, xterm-256color", "xterm-256color", 100, 300, {}, all, 1});
  cases.push_back(Case{"tour 300 x 100, tmux-256color", "tmux-256color", 100, 300, {}, all, 1});
  return cases;
}

}  // namespace

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

// One case ready to run: the writer's and ncurses's terminals, and the
// frames in both forms.
struct Runner {
  Case c;
  TerminalCapabilities caps;
  ColourDepth depth = ColourDepth::k256;
  Origin origin;
  ShownFrame shown;
  CursesPeer peer;
  std::vector<std::size_t> leadCells, countedCells;  // the frames as the peer prepared them
  std::size_t bytes = 0;  // the writer's, so that nothing of its work can be left out

  bool start(Case what, std::string* error) {
    c = std::move(what);
    const int null = open("/dev/null", O_WRONLY);
    const bool known = ReadTerminfo(c.term, null, &caps, error);
    if (null >= 0) close(null);
    if (!known) return false;
    if (caps.clearScreen.empty()) caps.clearScreen = "\x1b[H\x1b[2J";
    depth = DepthFor(c.term, caps.colours, caps.rgb, false);
    origin = PictureOrigin(c.rows, c.cols);
    shown.forget(c.rows, c.cols);
    if (!peer.start(c.term, c.rows, c.cols, error)) return false;
    for (const ScreenState& s : c.lead) leadCells.push_back(peer.prepare(PeerCells(s, depth, caps, c.rows, c.cols, origin)));
    for (const ScreenState& s : c.counted) {
      countedCells.push_back(peer.prepare(PeerCells(s, depth, caps, c.rows, c.cols, origin)));
    }
    return true;
  }
  FrameSetup setup() const { return FrameSetup{caps, depth, true, origin.row, origin.col, false}; }
};

}  // namespace nuvo::bench

// The counted frames, each side in a function of its own that callgrind can
// collect alone; the seconds of CPU time they took.
extern "C" __attribute__((noinline)) double NuvoCountedFrames(nuvo::bench::Runner* run) {
  const double t0 = nuvo::bench::ThreadSeconds();
  for (const nuvo::ScreenState& s : run->c.counted) run->bytes += nuvo::WriteFrame(run->shown, s, run->setup()).size();
  return nuvo::bench::ThreadSeconds() - t0;
}

// One of ncurses's counted frames: what it sent is collected outside.
extern "C" __attribute__((noinline)) double CursesCountedFrame(nuvo::bench::Runner* run, std::size_t i) {
  const double t0 = nuvo::bench::ThreadSeconds();
  run->peer.draw(run->countedCells[i]);
  return nuvo::bench::ThreadSeconds() - t0;
}

namespace nuvo::bench {
namespace {

// One repetition: the lead-in frames on both sides, then the counted ones.
std::pair<double, double> Repeat(Runner& run) {
  for (const ScreenState& s : run.c.lead) WriteFrame(run.shown, s, run.setup());
  for (const std::size_t f : run.leadCells) run.peer.show(f);
  const double nuvo = NuvoCountedFrames(&run);
  double curses = 0;
  for (std::size_t i = 0; i < run.countedCells.size(); ++i) {
    curses += CursesCountedFrame(&run, i);
    run.peer.collect();
  }
  return {nuvo, curses};
}

}  // namespace

std::vector<std::string> WorkCaseNames() {
  std::vector<std::string> names;
  for (const Case& c : Cases()) names.push_back(c.name);
  return names;
}

int WorkCaseFrames(const std::string& name) {
  for (const Case& c : Cases()) {
    if (c.name == name) return static_cast<int>(c.counted.size());
  }
  return 0;
}

double WorkCaseGoal(const std::string& name) {
  for (const Case& c : Cases()) {
    if (c.name == name) return c.goal;
  }
  return 0;
}

std::vector<Work> MeasureWork(int repetitions, std::string* error) {
  std::vector<Work> out;
  for (Case& c : Cases()) {
    Runner run;
    const int frames = static_cast<int>(c.counted.size());
    const double goal = c.goal;
    const std::string name = c.name;
    if (!run.start(std::move(c), error)) return {};
    std::vector<double> nuvo, curses;
    for (int i = 0; i < repetitions; ++i) {
      const auto [n, k] = Repeat(run);
      nuvo.push_back(n);
      curses.push_back(k);
    }
    out.push_back(Work{name, frames, Median(nuvo) * 1e6 / frames, Median(curses) * 1e6 / frames, goal});
  }
  return out;
}

bool RunWorkCase(const std::string& name, int repetitions, std::string* error) {
  for (Case& c : Cases()) {
    if (c.name != name) continue;
    Runner run;
    if (!run.start(std::move(c), error)) return false;
    for (int i = 0; i < repetitions; ++i) Repeat(run);
    return true;
  }
  *error = "no case named '" + name + "'";
  return false;
}

}  // namespace nuvo::bench
