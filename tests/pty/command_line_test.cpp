// The command line of the real binary: --help, --version and an unknown
// argument answer without a terminal and never touch one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

// What one run of the binary left behind. A status of -1 means there is no exit code to report:
// the pipes could not be made, or the child did not exit by itself.
struct Answer {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads until end of file or an error, then closes fd, so the caller must not use it again. End of
// file comes only once every write end of the pipe is closed, the caller's own copies included.
std::string Drain(int fd) {
  std::string s;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) s.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return s;
}

// Runs the binary with stdin from /dev/null and stdout/stderr into pipes:
// no terminal anywhere, and no TERM.
Answer RunWithoutTerminal(const std::vector<std::string>& args) {
  int out[2], err[2];
  // An empty answer keeps status -1, which no test here expects, so a failed setup shows up as a
  // failed check.
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    unsetenv("TERM");
    // execv wants an array of non-const pointers ended by a null one. The strings belong to args,
    // which stays alive in the child until the exec replaces it.
    std::vector<char*> argv{const_cast<char*>(NUVO_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(NUVO_BINARY, argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and 127 matches neither 0 nor 2, the statuses expected below.
    _exit(127);
  }
  // The parent's write ends go before the reading starts; with them open, Drain would wait for an
  // end of file that never comes.
  close(out[1]);
  close(err[1]);
  Answer r;
  r.out = Drain(out[0]);  // small answers: the pipes never fill
  r.err = Drain(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and is reported as -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  bool usageOnStdout;
  bool usageOnStderr;
  const char* named = nullptr;  // the argument the error names
  const char* said = nullptr;   // another word of the error
};

TEST(CommandLine, AnswersWithoutATerminal) {
  // The limit case is one second past 31 days: 31 * 86400 = 2678400, so 2678401 must be refused.
  const std::vector<Case> cases = {
      {"--help", {"--help"}, 0, true, false},
      {"-h", {"-h"}, 0, true, false},
      {"unknown word", {"desktop"}, 2, false, true, "'desktop'"},
      {"unknown option", {"--colour"}, 2, false, true, "'--colour'"},
      {"help with more", {"--help", "extra"}, 2, false, true, "'extra'"},
      {"version with more", {"--version", "extra"}, 2, false, true, "'extra'"},
      {"--no-mouse beside --help", {"--no-mouse", "--help"}, 0, true, false},
      {"--no-mouse with an unknown word", {"--no-mouse", "desktop"}, 2, false, true, "'desktop'"},
      {"--idle and --lifetime beside --help", {"--idle", "900", "--lifetime=7200", "--help"}, 0, true, false},
      {"--idle in minutes", {"--idle", "15m"}, 2, false, true, nullptr, "--idle wants whole seconds"},
      {"--lifetime without its value", {"--lifetime"}, 2, false, true, nullptr, "--lifetime wants whole seconds"},
      {"--lifetime= beyond 31 days", {"--lifetime=2678401"}, 2, false, true, nullptr, "not '2678401'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer r = RunWithoutTerminal(c.args);
    EXPECT_EQ(r.status, c.status);
    // rfind from position 0 matches only at the very start, so stdout has to open with the usage;
    // on stderr it may follow the error message.
    const bool outUsage = r.out.rfind("usage: nuvo", 0) == 0;
    const bool errUsage = r.err.find("usage: nuvo") != std::string::npos;
    EXPECT_EQ(outUsage, c.usageOnStdout) << r.out;
    EXPECT_EQ(errUsage, c.usageOnStderr) << r.err;
    if (c.named != nullptr) {
      EXPECT_NE(r.err.find(std::string("unknown argument ") + c.named), std::string::npos) << r.err;
    }
    if (c.said != nullptr) {
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    if (c.usageOnStdout) {
      EXPECT_TRUE(r.err.empty()) << r.err;
      for (const char* what : {"Enter", "Ctrl+C", "man 6 nuvo"}) EXPECT_NE(r.out.find(what), std::string::npos) << what;
    }
    // No escape character may appear on either stream, whichever way the arguments were judged.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  }
}

TEST(CommandLine, VersionIsOneLine) {
  const Answer r = RunWithoutTerminal({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("nuvo ") + NUVO_VERSION + "\n");
  EXPECT_TRUE(r.err.empty());
}

// On a terminal the answers are plain text: no mode is changed, nothing is
// cleared, and the terminal's modes are as they were.
TEST(CommandLine, LeavesATerminalAlone) {
  for (const char* arg : {"--help", "--version", "--bogus"}) {
    SCOPED_TRACE(arg);
    SpawnOptions o;
    o.program = NUVO_BINARY;
    o.args = {arg};
    std::string error;
    auto p = PtyProcess::Spawn(o, &error);
    ASSERT_TRUE(p) << error;
    const auto status = p->waitExit();
    // Only that the program ended is checked here; the exit codes are covered by the runs without
    // a terminal.
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(p->output().find('\x1b'), std::string::npos) << p->output();
    EXPECT_NE(p->output().find("nuvo"), std::string::npos);
    EXPECT_TRUE(SameModes(p->modes(), p->initialModes()));
  }
}

}  // namespace
}  // namespace nuvo::pty
