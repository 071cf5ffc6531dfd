#include "terminal/session/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace nuvo::terminal_signals {
namespace {

// Room for the modes every part of the back end gives back, with a wide
// margin: a sequence cut short would leave the cursor hidden.
constexpr std::size_t kRestoreMax = 2048;

// The ending handlers wait this long at most for the terminal to take the
// restore: a reader that has stopped reading does not hold the end up.
constexpr int kRestorePolls = 20;
constexpr int kRestorePollMillis = 10;

// The stack the ending handlers run on: the program's own may be the very
// thing that ran out (a SIGSEGV from an overflow has no room left to call a
// handler on it). The restore needs little: a few system calls.
constexpr std::size_t kHandlerStackSize = std::size_t{64} * 1024;
alignas(16) char g_handlerStack[kHandlerStackSize];
stack_t g_previousStack{};
bool g_stackInstalled = false;

// Everything the handlers touch: written before the handlers are installed.
int g_inFd = -1;
int g_outFd = -1;
termios g_saved{};
char g_restore[kRestoreMax];
std::size_t g_restoreLength = 0;
int g_outFlags = -1;  // the output's file status flags as found; -1: never changed
volatile sig_atomic_t g_cut = 0;  // the output stopped inside a frame
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_handedBack = 0;  // the restore was written by a handler
bool g_installed = false;

// Every signal whose default action ends the program. The faults come first:
// they end it whatever was ignored before (the kernel sees to that).
constexpr std::array<int, 7> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};
constexpr std::array kEndSignals = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,  SIGABRT,
                                    SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,   SIGUSR1, SIGUSR2, SIGALRM,
                                    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGSTKFLT
                                    SIGSTKFLT,
#endif
#ifdef SIGPWR
                                    SIGPWR,
#endif
};
// The signals whose default action stops the program (SIGSTOP cannot be caught).
constexpr std::array<int, 3> kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::array<int, 3> kNotedSignals = {SIGINT, SIGWINCH, SIGCONT};

bool IsFault(int sig) {
  for (const int f : kFaultSignals) {
    if (f == sig) return true;
  }
  return false;
}

// Signals ignored when the program started (nohup, a daemon's children)
// stay ignored: nothing of theirs ends or stops it then.
bool WasIgnored(int sig);

struct sigaction g_previous[NSIG];

void Wake() {
  const int saved = errno;
  const char b = 0;
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &b, 1);
  errno = saved;
}

// `blockAll`: every other signal waits while the handler runs, so that a
// second one cannot stop or end the program in the middle of the restore.
void SetHandler(int sig, void (*handler)(int), int flags = SA_RESTART, bool blockAll = false) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  if (blockAll) {
    sigfillset(&sa.sa_mask);
  } else {
    sigemptyset(&sa.sa_mask);
  }
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// Gives this thread the handlers' own stack, keeping the one it had (if any)
// for Uninstall. Without it (the call refused) the handlers still run, on the
// program's stack, as they would have anyway.
void InstallHandlerStack() {
  stack_t ours{};
  ours.ss_sp = g_handlerStack;
  ours.ss_size = kHandlerStackSize;
  ours.ss_flags = 0;
  g_stackInstalled = sigaltstack(&ours, &g_previousStack) == 0;
}

void UninstallHandlerStack() {
  if (!g_stackInstalled) return;
  stack_t now{};
  // Only ours is taken down: a stack installed since by someone else stays.
  if (sigaltstack(nullptr, &now) == 0 && now.ss_sp == g_handlerStack) {
    if ((g_previousStack.ss_flags & SS_DISABLE) != 0) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    } else {
      sigaltstack(&g_previousStack, nullptr);
    }
  }
  g_stackInstalled = false;
}

// True when another process group has the terminal (the program runs in
// the background, or was stopped before): there is nothing to hand back, the
// terminal was handed back at the stop. Where the group cannot be told (not
// the controlling terminal, or no terminal) the restore goes ahead.
bool TerminalIsElsewhere() {
  const pid_t owner = tcgetpgrp(g_inFd);
  return owner > 0 && owner != getpgrp();
}

// The async-signal-safe restore itself: writes the sequence (after a CAN
// that ends a control sequence cut short, when the output stopped inside a
// frame) without blocking, resets the modes and the output's flags.
void RestoreTerminal() {
  if (g_outFd < 0) return;
  const int saved = errno;
  if (!TerminalIsElsewhere()) {
    const int flags = g_outFlags >= 0 ? g_outFlags : fcntl(g_outFd, F_GETFL);
    if (flags >= 0) fcntl(g_outFd, F_SETFL, flags | O_NONBLOCK);
    // When not even the CAN fits, the terminal takes nothing: the restore
    // is not waited for a second time.
    if (g_cut == 0 || WriteBriefly(g_outFd, "\x18", 1)) WriteBriefly(g_outFd, g_restore, g_restoreLength);
    g_handedBack = 1;
    tcsetattr(g_inFd, TCSANOW, &g_saved);
    if (flags >= 0) fcntl(g_outFd, F_SETFL, flags);
  }
  errno = saved;
}

}  // namespace

void SetRestore(std::string_view restore) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  g_restoreLength = restore.size() < kRestoreMax ? restore.size() : kRestoreMax;
  std::memcpy(g_restore, restore.data(), g_restoreLength);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

namespace {

bool WasIgnored(int sig) {
  return !IsFault(sig) && (g_previous[sig].sa_flags & SA_SIGINFO) == 0 && g_previous[sig].sa_handler == SIG_IGN;
}

// True while `handler` is the one installed for `sig`.
bool Ours(int sig, void (*handler)(int)) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == handler;
}

void OnEnd(int sig) {
  RestoreTerminal();
  SetDefault(sig);
  raise(sig);
  // Unblocked, the signal ends the program here with its default action (a
  // fault's comes again when the faulting instruction does).
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void OnStop(int sig) {
  const int saved = errno;
  RestoreTerminal();
  SetDefault(sig);
  raise(sig);
  // Unblocking lets the stop happen here; the kernel ignores it in an
  // orphaned process group. Either way the program goes on below, and takes
  // the terminal over again (a background job is stopped again by the
  // terminal's SIGTTOU when it tries, until it is in the foreground).
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  SetHandler(sig, OnStop, SA_RESTART, true);
  g_pending = g_pending | kContinued | kResize;
  Wake();
  errno = saved;
}

void OnNoted(int sig) {
  if (sig == SIGINT) g_pending = g_pending | kInterrupt;
  if (sig == SIGWINCH) g_pending = g_pending | kResize;
  Wake();
}

void OnContinue(int) {
  g_pending = g_pending | kContinued | kResize;
  Wake();
}

}  // namespace

void SetDefault(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void SetOutputFlags(int flags) { g_outFlags = flags; }

void SetOutputCut(bool cut) { g_cut = cut ? 1 : 0; }

bool WriteBriefly(int fd, const char* data, std::size_t length) {
  int stalls = 0;
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && ++stalls <= kRestorePolls) {
      pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, kRestorePollMillis);
    } else {
      return false;  // the terminal is gone, or takes nothing: the rest is given up
    }
  }
  return true;
}

bool Install(int inFd, int outFd, const termios& saved, std::string_view restore, std::string* error) {
  if (g_installed) Uninstall();
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    if (error) *error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  g_saved = saved;
  SetRestore(restore);
  g_pending = 0;
  g_inFd = inFd;
  g_outFd = outFd;
  g_outFlags = -1;
  g_cut = 0;
  for (const int sig : kEndSignals) sigaction(sig, nullptr, &g_previous[sig]);
  for (const int sig : kStopSignals) sigaction(sig, nullptr, &g_previous[sig]);
  for (const int sig : kNotedSignals) sigaction(sig, nullptr, &g_previous[sig]);
  InstallHandlerStack();
  for (const int sig : kEndSignals) {
    if (!WasIgnored(sig)) SetHandler(sig, OnEnd, SA_RESTART | SA_ONSTACK, true);
  }
  for (const int sig : kStopSignals) {
    if (!WasIgnored(sig)) SetHandler(sig, OnStop, SA_RESTART, true);
  }
  SetHandler(SIGINT, OnNoted);
  SetHandler(SIGWINCH, OnNoted);
  SetHandler(SIGCONT, OnContinue);
  g_installed = true;
  return true;
}

void Uninstall() {
  if (!g_installed) return;
  for (const int sig : kEndSignals) {
    if (Ours(sig, OnEnd)) sigaction(sig, &g_previous[sig], nullptr);
  }
  for (const int sig : kStopSignals) {
    if (Ours(sig, OnStop)) sigaction(sig, &g_previous[sig], nullptr);
  }
  if (Ours(SIGINT, OnNoted)) sigaction(SIGINT, &g_previous[SIGINT], nullptr);
  if (Ours(SIGWINCH, OnNoted)) sigaction(SIGWINCH, &g_previous[SIGWINCH], nullptr);
  if (Ours(SIGCONT, OnContinue)) sigaction(SIGCONT, &g_previous[SIGCONT], nullptr);
  UninstallHandlerStack();
  g_inFd = g_outFd = -1;
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
  g_installed = false;
}

int WakeFd() { return g_pipe[0]; }

bool AnyPending() { return g_pending != 0; }

bool TakeHandedBack() {
  const bool handedBack = g_handedBack != 0;
  g_handedBack = 0;
  return handedBack;
}

unsigned TakePending() {
  char buffer[64];
  while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
  }
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  const auto pending = static_cast<unsigned>(g_pending);
  g_pending = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return pending;
}

}  // namespace nuvo::terminal_signals
