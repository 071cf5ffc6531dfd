// Nuvo: the top-level sequence on the real terminal.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "console/reports.h"
#include "desktop/desktop.h"
#include "screens/activation.h"
#include "terminal/outside_text.h"
#include "terminal/terminal_backend.h"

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
  std::fprintf(stderr, "nuvo: unknown argument '%s'\n\n%s", nuvo::OutsideText(optionFirst ? argv[2] : arg).c_str(),
               kUsage);
  return 2;
}

// The least stack the program starts on: the terminal library reads the
// terminfo entry with large buffers of its own (it needs about 130 KiB to
// get through, 145 KiB unoptimised), and the chain of screens wants room
// beside that for a few dozen activations.
constexpr std::uint64_t kMinimumStack = std::uint64_t{192} * 1024;

// The limit of this process's stack; nothing when there is none.
std::optional<std::uint64_t> StackLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
  const std::optional<std::uint64_t> stack = StackLimit();
  if (stack && *stack < kMinimumStack) {
    std::fprintf(stderr, "nuvo: the stack limit (%llu KiB) is too small; nuvo needs at least %llu KiB (ulimit -s)\n",
                 static_cast<unsigned long long>(*stack / 1024),
                 static_cast<unsigned long long>(kMinimumStack / 1024));
    return 255;
  }
  std::string error;
  std::unique_ptr<nuvo::TerminalBackend> terminal = nuvo::TerminalBackend::Open(&error);
  if (!terminal) {
    std::fprintf(stderr, "nuvo: %s\n", error.c_str());
    return 255;
  }
  nuvo::TextConsole console(*terminal);
  console.setActivationLimit(nuvo::ActivationCapForStack(stack));
  const int status = nuvo::RunWithReports(console, [&] { nuvo::TopLevelSequence(console); });
  terminal->finish();
  return status;
}
