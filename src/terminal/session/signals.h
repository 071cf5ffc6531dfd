// Signal handling for the terminal back end. Every signal whose default
// action ends or stops the program (SIGKILL and SIGSTOP aside) puts the
// terminal back the way it was found first, from a handler, with a byte
// sequence and terminal modes prepared beforehand; after a stop the program
// takes the terminal over again. Signals the program reacts to (interrupt,
// window size, continue) are noted and wake the input wait through a
// self-pipe. A signal ignored when the program started stays ignored.
//
// The handlers never block on the terminal: the restore goes out without
// waiting more than a moment for a reader that has stopped reading, and
// what the terminal does not take is given up.
#pragma once

#include <termios.h>

#include <cstddef>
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

// Replaces the sequence written before the program ends or stops by a
// signal (the modes it undoes have changed).
void SetRestore(std::string_view restore);

// The output's file status flags as they were found, before the back end
// made its writes non-blocking: the handlers put them back on the way out.
void SetOutputFlags(int flags);

// The output stopped inside a frame (part of a control sequence may be out):
// the handlers' restore then begins with a CAN, which ends any sequence.
void SetOutputCut(bool cut);

// True when a signal is waiting to be taken (cheap: no system call).
bool AnyPending();

// Puts back the previous handler of each signal whose handler is still ours
// (one installed since by someone else stays), and closes the self-pipe.
void Uninstall();

// Gives `sig` its default action again.
void SetDefault(int sig);

// Writes what `fd` takes of `data`, riding out interruptions and waiting
// for room a moment at most in all (about 200 ms): a reader that has stopped
// reading does not hold the program up, and the rest is given up. `fd` must
// be non-blocking for that bound to hold. Safe in a signal handler. True
// when all of it was written.
bool WriteBriefly(int fd, const char* data, std::size_t length);

// The read end of the self-pipe: readable when a signal is pending.
int WakeFd();

// Drains the self-pipe and returns (and clears) the pending signals.
unsigned TakePending();

// True (once) when a handler has written the restore since the last call:
// the modes it undoes must be set again, once, however many signals told
// of the stop.
bool TakeHandedBack();

}  // namespace nuvo::terminal_signals
