// Signal handling for the terminal back end. Signals that end or stop the
// program put the terminal back the way it was found, from a handler, with a
// byte sequence and terminal modes prepared beforehand. Signals the program
// reacts to (interrupt, window size, continue) are noted and wake the input
// wait through a self-pipe.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace nuvo::terminal_signals {

enum Pending : unsigned {
  kInterrupt = 1u,  // SIGINT: Ctrl+Break
  kResize = 2u,     // SIGWINCH
  kContinued = 4u,  // SIGCONT after a stop: raw mode and the picture need redoing
};

// Installs the handlers. `restore` is written to `outFd` and `saved` put back
// on `inFd` before the program ends or stops by a signal. False (and *error)
// when the self-pipe cannot be made.
bool Install(int inFd, int outFd, const termios& saved, std::string_view restore, std::string* error);

// True when a signal is waiting to be taken (cheap: no system call).
bool AnyPending();

// Puts the previous handlers back and closes the self-pipe.
void Uninstall();

// Replaces the sequence and modes restored by a signal (for example once the
// cursor shape has been changed).
void SetRestore(std::string_view restore);

// The read end of the self-pipe: readable when a signal is pending.
int WakeFd();

// Drains the self-pipe and returns (and clears) the pending signals.
unsigned TakePending();

// The async-signal-safe restore itself: writes the sequence, resets the modes.
void RestoreTerminal();

}  // namespace nuvo::terminal_signals
