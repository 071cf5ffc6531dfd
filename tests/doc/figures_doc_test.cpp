// doc/figures.md is written by the bench (nuvo_bench --markdown); its bytes
// per screen change must be the byte budget's, and the README's headline
// figures the document's, so neither can drift from what was measured.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/output_budget.h"

namespace nuvo {
namespace {

const char* const kRewrite =
    "write it again: ./build/nuvo_bench --markdown > doc/figures.md (and, when the bytes changed on purpose, "
    "the budget in tests/support/output_budget.h first)";

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(NUVO_FIXTURES) + "/../../" + relative);
  std::ostringstream text;
  if (in.is_open()) text << in.rdbuf();
  return text.str();
}

// The cells of each row of the first table under "### <heading>" (or
// another level's), the header and the separator left out.
std::vector<std::vector<std::string>> TableUnder(const std::string& doc, const std::string& heading,
                                                 const std::string& level = "###") {
  std::vector<std::vector<std::string>> rows;
  const std::string title = "\n" + level + " " + heading + "\n";
  const std::size_t at = doc.find(title);
  if (at == std::string::npos) return rows;
  std::istringstream in(doc.substr(at + title.size()));
  std::string line;
  int seen = 0;
  while (std::getline(in, line)) {
    // Before the table, text of the section (up to the next heading).
    if (seen == 0 && line.rfind('#', 0) != 0 && line.rfind('|', 0) != 0) continue;
    if (line.rfind('|', 0) != 0) break;
    if (++seen <= 2) continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
      const std::size_t first = cell.find_first_not_of(' ');
      const std::size_t last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    rows.push_back(cells);
  }
  return rows;
}

struct TermColumn {
  const char* term;
  std::size_t tour::Budget::*bytes;
};

constexpr TermColumn kTerms[] = {{"xterm-256color", &tour::Budget::xterm}, {"tmux-256color", &tour::Budget::tmux}};

// Every step of the tour, in order and by name, with the budget's bytes: the
// frame writer's, which the first row (the real program's start, its modes
// with the first picture) shows as its repaint. Then the end's row and the
// whole tour.
TEST(FiguresDocument, BytesAreTheByteBudgets) {
  const std::string doc = ReadSourceFile("doc/figures.md");
  ASSERT_FALSE(doc.empty()) << "no doc/figures.md; " << kRewrite;
  for (const TermColumn& t : kTerms) {
    SCOPED_TRACE(t.term);
    const auto rows = TableUnder(doc, t.term);
    ASSERT_EQ(rows.size(), std::size(tour::kBudgets) + 2) << "the table's steps are not the budget's; " << kRewrite;
    for (std::size_t i = 0; i < std::size(tour::kBudgets); ++i) {
      const tour::Budget& b = tour::kBudgets[i];
      ASSERT_GE(rows[i].size(), 5u) << b.step;
      EXPECT_EQ(rows[i][0], b.step) << kRewrite;
      EXPECT_EQ(rows[i][i == 0 ? 4 : 1], std::to_string(b.*t.bytes)) << b.step << ": " << kRewrite;
    }
    EXPECT_EQ(rows[std::size(tour::kBudgets)][0], "exit confirmation -> the end");
    EXPECT_EQ(rows.back()[0], "whole tour");
  }
}

// The README's few lines of figures are the document's whole-tour figures.
TEST(FiguresDocument, TheReadmesHeadlineIsTheDocuments) {
  const std::string doc = ReadSourceFile("doc/figures.md");
  const std::string readme = ReadSourceFile("README.md");
  const std::regex headline(
      "sends\\s+([0-9]+)\\s+bytes\\s+on\\s+`xterm-256color`\\s+and\\s+([0-9]+)\\s+on\\s+`tmux-256color`,\\s+"
      "([0-9.]+)\\s+and\\s+([0-9.]+)\\s+of\\s+what");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(readme, found, headline)) << "the README's Figures section has no headline line";
  for (std::size_t i = 0; i < std::size(kTerms); ++i) {
    SCOPED_TRACE(kTerms[i].term);
    const auto rows = TableUnder(doc, kTerms[i].term);
    ASSERT_FALSE(rows.empty()) << kRewrite;
    ASSERT_GE(rows.back().size(), 5u);
    EXPECT_EQ(found[1 + i].str(), rows.back()[1]) << "the README's Figures line: the document's bytes for the whole tour";
    EXPECT_EQ(found[3 + i].str(), rows.back()[5]) << "the README's Figures line: the document's ratio for the whole tour";
  }
  // The smallest changes, the same on both types.
  const std::regex small("echoed\\s+at\\s+the\\s+prompt\\s+takes\\s+([0-9]+)\\s+bytes?\\s+and\\s+a\\s+later\\s+"
                         "second\\s+of\\s+the\\s+Clock\\s+([0-9]+)\\s+on\\s+both");
  ASSERT_TRUE(std::regex_search(readme, found, small)) << "the README's Figures section has no line for a key echo";
  for (const TermColumn& t : kTerms) {
    SCOPED_TRACE(t.term);
    for (const auto& row : TableUnder(doc, t.term)) {
      ASSERT_GE(row.size(), 2u);
      if (row[0] == "key echo at the prompt") {
        EXPECT_EQ(found[1].str(), row[1]) << "the README's key echo";
      }
      if (row[0] == "Clock, a later second") {
        EXPECT_EQ(found[2].str(), row[1]) << "the README's Clock second";
      }
    }
  }
}

// The README's instruction ratios are the document's: the tour on both
// types, a key echo and a Clock second, scattered changes of 10 and 100
// cells, random pictures on both types.
TEST(FiguresDocument, TheReadmesInstructionRatiosAreTheDocuments) {
  const std::string doc = ReadSourceFile("doc/figures.md");
  const std::string readme = ReadSourceFile("README.md");
  std::map<std::string, std::string> ratio;
  for (const auto& row : TableUnder(doc, "Instructions a frame", "##")) {
    ASSERT_GE(row.size(), 4u);
    ratio[row[0]] = row[3];
  }
  ASSERT_FALSE(ratio.empty()) << "doc/figures.md has no table of instructions; " << kRewrite;
  const std::regex work(
      "work\\s+for\\s+those\\s+frames\\s+is\\s+([0-9.]+)\\s+and\\s+([0-9.]+)\\s+of\\s+ncurses's\\s+instructions"
      "[^,]*,\\s+a\\s+key\\s+echo\\s+([0-9.]+)\\s+and\\s+a\\s+Clock\\s+second\\s+([0-9.]+),[^,]*,\\s+10\\s+and\\s+100\\s+"
      "cells\\s+changed\\s+at\\s+random\\s+places\\s+a\\s+frame\\s+([0-9.]+)\\s+and\\s+([0-9.]+),\\s+and\\s+a\\s+picture\\s+"
      "of\\s+random\\s+glyphs\\s+changing\\s+every\\s+frame\\s+([0-9.]+)\\s+and\\s+([0-9.]+)\\.");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(readme, found, work)) << "the README's Figures section has no line of instructions";
  const struct {
    std::size_t group;
    const char* row;
  } kFigures[] = {{1, "tour, xterm-256color"},
                  {2, "tour, tmux-256color"},
                  {3, "key echo, xterm-256color"},
                  {4, "Clock second, xterm-256color"},
                  {5, "10 scattered cells, xterm-256color"},
                  {6, "100 scattered cells, xterm-256color"},
                  {7, "random pictures, xterm-256color"},
                  {8, "random pictures, tmux-256color"}};
  for (const auto& f : kFigures) {
    ASSERT_EQ(ratio.count(f.row), 1u) << "doc/figures.md has no row for " << f.row << "; " << kRewrite;
    EXPECT_EQ(found[f.group].str(), ratio[f.row]) << "the README's instruction ratio for " << f.row;
  }
}

}  // namespace
}  // namespace nuvo
