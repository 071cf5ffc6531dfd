// Nuvo: the top-level sequence on the real terminal.
#include <cstdio>
#include <memory>
#include <string>

#include "console/reports.h"
#include "console/terminal/terminal_backend.h"
#include "desktop/desktop.h"

int main() {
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
