#include "terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace nuvo::terminal_signals {
namespace {

constexpr std::size_t kRestoreMax = 512;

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
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_pending = 0;
bool g_installed = false;

constexpr std::array<int, 7> kEndSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array<int, 4> kNotedSignals = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};

struct sigaction g_previous[NSIG];

void Wake() {
  const int saved = errno;
  const char b = 0;
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &b, 1);
  errno = saved;
}

void SetHandler(int sig, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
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

// The async-signal-safe restore itself: writes the sequence, resets the modes.
void RestoreTerminal() {
  if (g_outFd < 0) return;
  const int saved = errno;
  WriteAll(g_outFd, g_restore, g_restoreLength);
  tcsetattr(g_inFd, TCSANOW, &g_saved);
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

// True while `handler` is the one installed for `sig`.
bool Ours(int sig, void (*handler)(int)) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == handler;
}

void OnEnd(int sig) {
  RestoreTerminal();
  SetDefault(sig);
  raise(sig);  // delivered with the default action once this handler returns
}

void OnContinue(int);

void OnStop(int) {
  const int saved = errno;
  RestoreTerminal();
  SetDefault(SIGTSTP);
  raise(SIGTSTP);
  // Unblocking lets the stop happen here; the kernel ignores it in an
  // orphaned process group. Either way the program goes on below.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  SetHandler(SIGTSTP, OnStop);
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

void WriteAll(int fd, const char* data, std::size_t length) {
  int stalls = 0;
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && ++stalls < 1000) {
      pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, 10);
    } else {
      return;  // the terminal is gone; nothing more can be shown
    }
  }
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
  for (const int sig : kEndSignals) sigaction(sig, nullptr, &g_previous[sig]);
  for (const int sig : kNotedSignals) sigaction(sig, nullptr, &g_previous[sig]);
  InstallHandlerStack();
  for (const int sig : kEndSignals) SetHandler(sig, OnEnd, SA_RESTART | SA_ONSTACK);
  SetHandler(SIGINT, OnNoted);
  SetHandler(SIGWINCH, OnNoted);
  SetHandler(SIGCONT, OnContinue);
  SetHandler(SIGTSTP, OnStop);
  g_installed = true;
  return true;
}

void Uninstall() {
  if (!g_installed) return;
  for (const int sig : kEndSignals) {
    if (Ours(sig, OnEnd)) sigaction(sig, &g_previous[sig], nullptr);
  }
  if (Ours(SIGINT, OnNoted)) sigaction(SIGINT, &g_previous[SIGINT], nullptr);
  if (Ours(SIGWINCH, OnNoted)) sigaction(SIGWINCH, &g_previous[SIGWINCH], nullptr);
  if (Ours(SIGCONT, OnContinue)) sigaction(SIGCONT, &g_previous[SIGCONT], nullptr);
  if (Ours(SIGTSTP, OnStop)) sigaction(SIGTSTP, &g_previous[SIGTSTP], nullptr);
  UninstallHandlerStack();
  g_inFd = g_outFd = -1;
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
  g_installed = false;
}

int WakeFd() { return g_pipe[0]; }

bool AnyPending() { return g_pending != 0; }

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
