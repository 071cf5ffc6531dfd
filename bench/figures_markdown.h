// doc/figures.md, written by the bench from the figures of the run itself:
//
//   build/nuvo_bench --markdown > doc/figures.md
//
// With --markdown the bench's usual report goes to standard error, and the
// document alone to standard output once every figure is measured.
#pragma once

#include <string>
#include <vector>

#include "output_tour.h"

namespace nuvo::bench {

// True when the command line asks for the document (and then sends what
// is printed until FinishMarkdown to standard error). Any other argument:
// a usage line, and the program ends with status 2.
bool StartMarkdown(int argc, char** argv);

// The figures of the run, kept as they are measured.
void KeepTour(const std::string& term, const std::vector<Transition>& rows);
void KeepFigure(const std::string& name, double value, const std::string& unit, double bound,
                const std::string& note);

// Instructions a frame counted by callgrind (bench/callgrind.sh --tsv) for
// one work case, Nuvo's and ncurses's, with the case's goal for their ratio.
void KeepInstructions(const std::string& name, double nuvo, double curses, double goal);
// Why there are no instruction counts in this run (valgrind missing, say).
void NoInstructions(const std::string& why);

// Writes the document to standard output.
void FinishMarkdown();

// The document for the figures kept so far, on the machine described.
std::string FiguresMarkdown(const std::string& machine);

}  // namespace nuvo::bench
