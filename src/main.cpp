// Nuvo: the top-level sequence on the real terminal.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "console/reports.h"
#include "terminal/terminal_backend.h"
#include "desktop/desktop.h"

namespace {

constexpr const char* kUsage =
    "usage: nuvo [--help | --version]\n"
    "\n"
    "Nuvo shows \"Tolbarn Inc. Nuvo\", a pretend DOS-era desktop, in this terminal\n"
    "(80 x 30 or larger). Press any key at the start-up notice; then type the\n"
    "highlighted letter of an item and press Enter: on the desktop f opens File,\n"
    "i Options, p Help, g Games, m Main and a Applications.\n"
    "\n"
    "To leave: File > Exit (f, Enter, x, Enter, then y, Enter), or Enter alone at the\n"
    "first desktop, or Ctrl+C at any prompt and then any key.\n"
    "\n"
    "The manual page has the rest: man 6 nuvo (in the source tree: man -l doc/nuvo.6).\n";

// The answer to the command line, when it asks for one; nothing when the
// program is to run.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const char* arg = argv[1];
  if (argc == 2 && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(arg, "--version") == 0) {
    std::printf("nuvo %s\n", NUVO_VERSION);
    return 0;
  }
  // The first argument that is not understood: the one after a lone option,
  // or the first.
  const bool optionFirst = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 ||
                           std::strcmp(arg, "--version") == 0;
  std::fprintf(stderr, "nuvo: unknown argument '%s'\n\n%s", optionFirst ? argv[2] : arg, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
  std::string error;
  std::unique_ptr<nuvo::TerminalBackend> terminal = nuvo::TerminalBackend::Open(&error);
  if (!terminal) {
    std::fprintf(stderr, "nuvo: %s\n", error.c_str());
    return 255;
  }
  nuvo::TextConsole console(*terminal);
  const int status = nuvo::RunWithReports(console, [&] { nuvo::TopLevelSequence(console); });
  terminal->finish();
  return status;
}
