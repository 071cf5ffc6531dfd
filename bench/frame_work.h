// The work each frame costs: the frame writer against ncursesw's drawing
// calls (each row set from cells made beforehand, wnoutrefresh, doupdate)
// for the same frames, on the tour, a key echo, a clock second, scattered
// changes, random pictures and a large window.
// CPU time here, median of many repetitions; bench/callgrind.sh counts the
// instructions of the same frames.
#pragma once

#include <string>
#include <vector>

namespace nuvo::bench {

struct Runner;
double ThreadSeconds();  // CPU time of the calling thread

struct Work {
  std::string name;
  int frames = 0;         // frames counted a repetition
  double nuvoMicros = 0;  // CPU time a frame, median of the repetitions
  double cursesMicros = 0;
  double goal = 0;  // Nuvo / ncurses at most
};

// The names of the cases, in the order they are measured.
std::vector<std::string> WorkCaseNames();
// The frames a repetition of the case counts; 0 when there is no such case.
int WorkCaseFrames(const std::string& name);
// The case's goal, Nuvo's work over ncurses's at most; 0 when there is no such case.
double WorkCaseGoal(const std::string& name);

// Every case, `repetitions` times each. Empty with *error when a terminal
// type or ncurses is missing.
std::vector<Work> MeasureWork(int repetitions, std::string* error);

// One case, once, its counted frames drawn inside NuvoCountedFrames and
// CursesCountedFrame (for callgrind's --toggle-collect). False when the
// case is not known or cannot run.
bool RunWorkCase(const std::string& name, int repetitions, std::string* error);

}  // namespace nuvo::bench
