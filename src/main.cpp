// Nuvo: the top-level sequence on the real terminal.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/reports.h"
#include "desktop/desktop.h"
#include "screens/activation.h"
#include "terminal/session/outside_text.h"
#include "terminal/session/session_limits.h"
#include "terminal/session/terminal_backend.h"

namespace {

constexpr const char* kUsage =
    "usage: nuvo [--no-mouse] [--idle SECONDS] [--lifetime SECONDS] | --help | --version\n"
    "\n"
    "Nuvo shows \"Tolbarn Inc. Nuvo\", a pretend DOS-era desktop, in this terminal\n"
    "(80 x 30 or larger). Press a key at the start-up notice: it is kept as the\n"
    "desktop's first key, so Enter there ends the program at once. Then type the\n"
    "highlighted letter of an item and press Enter: on the desktop f opens File,\n"
    "i Options, p Help, g Games, m Main and a Applications.\n"
    "\n"
    "To leave: File > Exit (f, Enter, x, Enter, then y, Enter), or Enter alone at the\n"
    "first desktop, or Ctrl+C at any prompt and then any key.\n"
    "\n"
    "Where the terminal reports the mouse, a click on an item chooses it (Shift with\n"
    "a drag still selects text); --no-mouse leaves the mouse to the terminal.\n"
    "\n"
    "--idle and --lifetime end the program (status 124 and 125) after so many\n"
    "seconds without a key, or in all; a host serving Nuvo to many sets them.\n"
    "\n"
    "The manual page has the rest: man 6 nuvo (in the source tree: man -l doc/nuvo.6).\n";

bool IsHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }
bool IsVersion(const char* arg) { return std::strcmp(arg, "--version") == 0; }

// The limit a --idle or --lifetime option names in *limit, as "--idle N"
// (the next argument, taken: *i moves on) or "--idle=N". False when the
// argument is not that option; *status 2 after a word when its value is
// not whole seconds.
bool TakeLimit(const char* name, int argc, char** argv, int* i, std::optional<std::chrono::seconds>* limit,
               std::optional<int>* status) {
  const std::size_t length = std::strlen(name);
  const char* arg = argv[*i];
  if (std::strncmp(arg, name, length) != 0 || (arg[length] != '\0' && arg[length] != '=')) return false;
  const char* value = nullptr;
  if (arg[length] == '=') {
    value = arg + length + 1;
  } else if (*i + 1 < argc) {
    value = argv[++*i];
  }
  if (value == nullptr || !nuvo::ParseLimitSeconds(value, limit)) {
    std::fprintf(stderr, "nuvo: %s wants whole seconds up to %lld (0 for none), not '%s'\n\n%s", name,
                 static_cast<long long>(nuvo::kLongestLimit.count()), nuvo::OutsideText(value ? value : "").c_str(),
                 kUsage);
    *status = 2;
  }
  return true;
}

// The answer to the command line, when it asks for one; nothing when the
// program is to run, with the options it gives in *options. --no-mouse,
// --idle and --lifetime may stand anywhere; --help and --version answer only
// alone beside them.
std::optional<int> AnswerCommandLine(int argc, char** argv, nuvo::TerminalOptions* options) {
  std::vector<const char*> rest;
  for (int i = 1; i < argc; ++i) {
    std::optional<int> status;
    if (TakeLimit("--idle", argc, argv, &i, &options->limits.idle, &status) ||
        TakeLimit("--lifetime", argc, argv, &i, &options->limits.lifetime, &status)) {
      if (status) return status;
    } else if (std::strcmp(argv[i], "--no-mouse") == 0) {
      options->mouse = false;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (rest.empty()) return std::nullopt;
  if (rest.size() == 1 && IsHelp(rest[0])) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (rest.size() == 1 && IsVersion(rest[0])) {
    std::printf("nuvo %s\n", NUVO_VERSION);
    return 0;
  }
  // The first argument that is not understood: the one after a lone option,
  // or the first.
  const bool optionFirst = IsHelp(rest[0]) || IsVersion(rest[0]);
  std::fprintf(stderr, "nuvo: unknown argument '%s'\n\n%s", nuvo::OutsideText(optionFirst ? rest[1] : rest[0]).c_str(),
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

// The refusal of a stack too small, written without the C library's
// formatted output (which wants kilobytes of stack of its own), from a
// buffer that is not on the stack.
int RefuseStack(std::uint64_t stack) {
  static char line[160];
  std::size_t at = 0;
  auto put = [&](const char* text) {
    for (; *text != '\0' && at < sizeof line; ++text) line[at++] = *text;
  };
  auto number = [&](std::uint64_t n) {
    char digits[24];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (count > 0 && at < sizeof line) line[at++] = digits[--count];
  };
  put("nuvo: the stack limit (");
  number(stack / 1024);
  put(" KiB) is too small; nuvo needs at least ");
  number(kMinimumStack / 1024);
  put(" KiB (ulimit -s)\n");
  for (std::size_t done = 0; done < at;) {
    const ssize_t n = write(STDERR_FILENO, line + done, at - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return 255;
}

// Everything after the checks, in a frame of its own: main's stays small,
// so that the check of the stack runs on the least there can be.
[[gnu::noinline]] int Run(std::optional<std::uint64_t> stack, const nuvo::TerminalOptions& options) {
  std::string error;
  std::unique_ptr<nuvo::TerminalBackend> terminal = nuvo::TerminalBackend::Open(&error, options);
  if (!terminal) {
    std::fprintf(stderr, "nuvo: %s\n", error.c_str());
    return 255;
  }
  nuvo::TextConsole console(*terminal);
  const nuvo::ActivationChain chain(console, nuvo::ActivationCapForStack(stack));
  const int status = nuvo::RunWithReports(console, [&] { nuvo::TopLevelSequence(console); });
  terminal->finish();
  return status;
}

}  // namespace

// The stack's limit is checked first of all, before anything big is on it:
// under a limit of a few dozen KiB the program would otherwise end in a
// SIGSEGV without a word.
int main(int argc, char** argv) {
  const std::optional<std::uint64_t> stack = StackLimit();
  if (stack && *stack < kMinimumStack) return RefuseStack(*stack);
  nuvo::TerminalOptions options;
  if (const std::optional<int> status = AnswerCommandLine(argc, argv, &options)) return *status;
  return Run(stack, options);
}
