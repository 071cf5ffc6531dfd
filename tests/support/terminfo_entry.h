// Terminfo entries made for a test: compiled with tic into a directory of
// their own, which TERMINFO then points at. Removed with the object.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace nuvo::testing {

class TerminfoEntries {
 public:
  // `source` in terminfo source form; entries may `use=` any entry of the
  // system's database. ok() is false when tic is missing or refuses it.
  explicit TerminfoEntries(const std::string& source) {
    char pattern[] = "/tmp/nuvo-terminfo-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root_ = pattern;
    const std::string file = root_ + "/entries.src";
    std::ofstream(file) << source;
    const std::string command = "tic -x -o '" + directory() + "' '" + file + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());  // NOLINT(cert-env33-c): a test's own fixed command
    ok_ = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~TerminfoEntries() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  TerminfoEntries(const TerminfoEntries&) = delete;
  TerminfoEntries& operator=(const TerminfoEntries&) = delete;

  bool ok() const { return ok_; }
  // The value for TERMINFO.
  std::string directory() const { return root_ + "/db"; }

 private:
  std::string root_;
  bool ok_ = false;
};

// Entries like xterm-256color but for their cursor capabilities.
inline constexpr const char* kCursorEntries =
    "nuvo-civis-only|civis without cnorm or cvvis,\n"
    "\tcnorm@, cvvis@, use=xterm-256color,\n"
    "nuvo-cvvis-only|civis and cvvis without cnorm,\n"
    "\tcnorm@, use=xterm-256color,\n"
    "nuvo-cvvis-no-ss|civis and cvvis without cnorm or cursor shapes,\n"
    "\tcnorm@, Ss@, Se@, use=xterm-256color,\n";

}  // namespace nuvo::testing
