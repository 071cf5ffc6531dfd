// The back end on a real character terminal: draws the console's picture
// with its own diffing, reads keys from the terminal in raw mode and decodes
// them itself, and puts the terminal back as it found it on every way out.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "terminal/output/frame_writer.h"
#include "terminal/output/glyphs.h"
#include "terminal/input/input_gate.h"
#include "terminal/input/key_decoder.h"
#include "terminal/output/palette.h"
#include "terminal/session/session_limits.h"
#include "terminal/session/terminal_modes.h"
#include "terminal/session/terminfo.h"

namespace nuvo {

// What the user chose on the command line.
struct TerminalOptions {
  bool mouse = true;  // false: the terminal's mouse is left to the terminal (its own selection)
  SessionLimitOptions limits;  // the host's idle time and lifetime (none by default)
};

class TerminalBackend final : public Backend {
 public:
  // Opens the terminal on stdin/stdout. When stdin or stdout is not a
  // terminal, or the terminal type cannot be used, returns nullptr and sets
  // *error to one line that says what is missing; nothing is touched then.
  static std::unique_ptr<TerminalBackend> Open(std::string* error, const TerminalOptions& options = {});
  ~TerminalBackend() override;

  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Leaves the terminal clean: empty screen, cursor top-left and visible in
  // the terminal's own shape, default colours, every mode undone, termios
  // exactly as found. Idempotent.
  void finish();

  void present(const ScreenState& state) override;
  std::optional<InputEvent> waitInput(std::optional<Micros> timeout) override;
  void beep() override;
  bool enterMode12() override;
  Micros monotonic() const override;
  WallClock wallClock() const override;

 private:
  TerminalBackend() = default;

  // Raw mode, and the modes' way in where `modes` (they go with the first
  // frame at the start, and again after a stop that gave them back).
  void enterRawMode(bool modes);
  void querySize();
  void invalidate();
  void render();
  void renderNotice(std::string& out, int needRows);
  void takeReply(const TerminalReply& reply);
  // A decoded event as the console takes it: a press of the pointer on
  // the terminal's cell as one on the picture's, or nothing off the picture.
  std::optional<InputEvent> onPicture(const InputEvent& e) const;
  void takeAnswers();
  // The parts of a wait: signals noted since the last pass, what the decoder
  // has, and the sleep until input, a signal or the deadline.
  std::optional<InputEvent> takeSignals();
  std::optional<InputEvent> takeDecoded();
  void sleepAndRead(Micros now, std::optional<Micros> deadline);
  // The output: written as far as the terminal takes it without waiting,
  // the rest kept as not yet shown and sent as the terminal takes more.
  void writeOut(std::string_view out);
  // Whether anyone is still at the terminal (see heardAt_): when to look
  // next, and the look itself, which may ask the terminal or hang up.
  std::optional<Micros> aliveDeadline() const;
  void checkAlive(Micros now);
  void flushOut();
  void dropUnsent();
  void makeOutputNonBlocking();
  void giveOutputFlagsBack() const;
  std::string restoreSequence() const;
  void updateRestore();
  [[noreturn]] void hangUp();
  // The host's limits: a key or press starts the idle time again; once a
  // limit has passed the run ends, whatever the terminal does.
  std::optional<InputEvent> noteKey(std::optional<InputEvent> e);
  void endIfLimitPassed(Micros now);

  TerminalCapabilities caps_;
  ColourDepth depth_ = ColourDepth::k16;
  bool utf8_ = true;
  bool latin1_ = false;  // not UTF-8 but ISO 8859-1
  termios saved_{};
  termios raw_{};
  bool finished_ = true;  // until Open() has taken the terminal over
  int termRows_ = 24;
  int termCols_ = 80;
  KeyDecoder decoder_;
  InputGate gate_;
  // When the terminal was last asked for input and had none waiting beyond
  // what was read: a wait with no time to spend right after that takes what
  // the decoder has without asking again.
  std::optional<Micros> askedAt_;
  static constexpr Micros kFreshAnswer{5'000};
  // What goes out ahead of the first frame (making the alternate character
  // set ready, the queries), whether queries were sent, and the depth the
  // answers so far say.
  std::string firstOutput_;
  bool queried_ = false;
  ColourDepth answeredDepth_ = ColourDepth::k16;
  // The terminal's answers, and once they are all in, the modes set for the
  // program's run and how they are given back.
  TerminalAnswers answers_;
  bool answersIn_ = false;
  EntryModes entryModes_;
  ModePlan modes_;
  // A cursor shape was sent: the terminal's own goes back at the end (the
  // entry's shapes are DECSCUSR).
  bool shapeChanged_ = false;

  // Bytes written for the terminal that it has not taken yet (from
  // unsentFrom_ on). While there are any no new frame is made: the newest
  // picture is drawn once they are all out, against the frame they leave,
  // and the pictures presented meanwhile are never drawn. Beeps meanwhile
  // make one bell after them.
  std::string unsent_;
  std::size_t unsentFrom_ = 0;
  bool bellOwed_ = false;
  // Whether anyone is still there. A terminal that answered the first
  // frame's device attributes request, and has sent nothing (no key, no
  // answer) for kQuietBeforeAsking while the program drew, is asked again
  // (every terminal answers that request, and answers it after what it was
  // sent before it); when neither an answer nor a key has come kAnswerWithin
  // later, the terminal has stopped reading or its client is frozen (an SSH
  // server takes the program's output in whatever its client does) and the
  // program hangs up as on SIGHUP. A terminal left alone with nothing drawn
  // is never asked: a person may be at it, thinking.
  static constexpr Micros kQuietBeforeAsking{15'000'000};
  static constexpr Micros kAnswerWithin{30'000'000};
  Micros heardAt_{0};
  bool drewSinceHeard_ = false;
  std::optional<Micros> askedAliveAt_;
  // The idle time and lifetime, counted from Open().
  SessionLimits limits_;
  // The output's file status flags as found (-1 until read).
  int outFlags_ = -1;

  // The last picture presented, and what the terminal shows.
  ScreenState last_{};
  bool hasLast_ = false;
  bool drawPending_ = false;  // presented, not yet drawn
  ShownFrame shown_;
  bool noticeShown_ = false;
  int noticeRows_ = 0;
  int noticeCols_ = 0;
};

}  // namespace nuvo
