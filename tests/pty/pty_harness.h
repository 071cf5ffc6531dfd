// Runs a program on a pseudo-terminal and watches its screen through
// libvterm. Meant for tests, soak runs and benchmarks of the real binary.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace nuvo::pty {

using Millis = std::chrono::milliseconds;

// A terminal beyond what libvterm answers. The harness answers, as that
// terminal does, the queries for the keyboard protocol's flags, xterm's Alt
// modes (DECRQM), synchronized output, the cursor shape (DECRQSS), the name
// (XTVERSION) and secondary device attributes, and keeps the modes and the
// cursor shape the program sets, so that a test can read them after the end.
// DECSCUSR 0 is the user's shape in kitty and a block in xterm (as xterm 379
// does whatever its cursorUnderLine says). With kNone libvterm answers alone (every DECRQM
// with 0, no name, type 0).
enum class FakeTerminal {
  kNone,
  kXterm,  // xterm 379: modes 1036/1039 with XTSAVE/XTRESTORE, no keyboard protocol
  kKitty,  // kitty 0.26: the keyboard protocol's flag stack, mode 2026; no 1036/1039
};

struct SpawnOptions {
  std::string program;             // path of the binary
  std::vector<std::string> args;   // arguments after the program name
  int rows = 30;
  int cols = 80;
  // The emulator's own size where it is not the window's (0: the window's):
  // a window far too large to emulate is then still a window to the program.
  int emulatorRows = 0;
  int emulatorCols = 0;
  std::string term = "xterm-256color";  // TERM; empty: TERM is not set
  std::string locale = "C.UTF-8";       // LANG and LC_ALL
  std::string colorterm;                // COLORTERM; empty: not set
  std::vector<std::pair<std::string, std::string>> env;  // more variables
  bool utf8Emulator = true;             // the emulator decodes UTF-8
  // Standard input and output are the terminal; false runs the program with
  // stdin from /dev/null (stdout and stderr still the terminal).
  bool stdinIsTerminal = true;
  // Signals the program starts with ignored, as a parent that ignores them
  // (nohup, a shell's `trap ''`) leaves them.
  std::vector<int> ignoredSignals;
  // The program's stack limit (RLIMIT_STACK, as `ulimit -s` sets it), in
  // bytes; nothing: the limit the tests run with.
  std::optional<std::uint64_t> stackLimit;
  // libvterm answers the device attributes request but neither XTGETTCAP
  // nor an OSC 4 query. With a count here the harness answers them as a
  // terminal with that many colours would (OSC 4 for entries it has),
  // ahead of the emulator's own device attributes.
  std::optional<int> answerColours;
  FakeTerminal fake = FakeTerminal::kNone;
  bool metaSendsEscape = false;  // kXterm: mode 1036 as the user set it (XTerm*metaSendsEscape)
  int cursorShape = 2;  // the fake terminal's cursor shape as the user set it (DECSCUSR value)
  // false: a terminal that answers nothing (a serial line, a link that drops
  // the replies): no reply of the emulator's or the harness's reaches the program.
  bool answers = true;
};

// One cell of the emulator's screen. Colours are either the emulator's
// default, a palette index or RGB.
struct Colour {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int index = 0;
  std::uint32_t rgb = 0;  // 0xRRGGBB
  bool isIndex(int i) const { return kind == Kind::kIndexed && index == i; }
  bool isRgb(std::uint32_t v) const { return kind == Kind::kRgb && rgb == v; }
};

struct CellInfo {
  std::string text;  // UTF-8; a blank for an empty cell
  char32_t ch = U' ';
  Colour fg;
  Colour bg;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class PtyProcess {
 public:
  // Starts the program. nullptr and *error when that fails.
  static std::unique_ptr<PtyProcess> Spawn(const SpawnOptions& options, std::string* error);
  // Kills the program if it still runs.
  ~PtyProcess();

  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Sends bytes as typed keys.
  void write(std::string_view bytes);

  // Feeds whatever the program wrote within `wait` to the emulator. True when
  // something arrived.
  bool pump(Millis wait = Millis{0});
  // Feeds at most `most` bytes of what the program wrote, without waiting;
  // how many. The rest stays in the terminal for later.
  std::size_t pumpAtMost(std::size_t most);
  // Reads as a slow terminal does, at about `bytesPerSecond`, for
  // `duration`; how many bytes it read.
  std::size_t readSlowly(std::size_t bytesPerSecond, Millis duration);
  // Pumps until `pred` holds or `timeout` passes; the predicate's last answer.
  bool waitFor(const std::function<bool(const PtyProcess&)>& pred, Millis timeout = Millis{5000});
  // Waits for `text` to stand at row, col (from 1).
  bool waitForText(int row, int col, std::string_view text, Millis timeout = Millis{5000});
  // Pumps until no output has arrived for `quiet`, at most `timeout`.
  void settle(Millis quiet = Millis{100}, Millis timeout = Millis{3000});

  // The screen, rows and columns from 1.
  CellInfo cell(int row, int col) const;
  std::string rowText(int row) const;             // the row's characters, UTF-8
  std::string text(int row, int col, int length) const;
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int cursorRow() const;  // from 1
  int cursorCol() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }  // libvterm's VTERM_PROP_CURSORSHAPE value
  int bells() const { return bells_; }

  // Everything the program wrote, in order.
  const std::string& output() const { return output_; }
  std::size_t outputSize() const { return output_.size(); }

  // Changes the terminal's size (the program gets SIGWINCH) and the
  // emulator's; with `emulatorToo` false the emulator keeps its size.
  void resize(int rows, int cols, bool emulatorToo = true);
  // The same without first reading what the program wrote for the old size
  // (a terminal that has stopped reading).
  void resizeUnread(int rows, int cols, bool emulatorToo = true);
  void signal(int sig);
  pid_t pid() const { return pid_; }
  // The terminal's foreground process group (a job started by a shell).
  pid_t foregroundGroup() const;

  // Waits for the program to end, pumping its output; the wait status
  // (as from waitpid), or nothing after `timeout`.
  std::optional<int> waitExit(Millis timeout = Millis{5000});
  bool exited() const { return status_.has_value(); }
  // The same wait, reading nothing of what the program writes.
  std::optional<int> waitExitUnread(Millis timeout = Millis{5000});

  // The fake terminal's state: the keyboard protocol's flags in effect, how
  // many times a mode xterm's Alt modes set was sent to a terminal that does
  // not know them (kitty logs a parse error each time), and DEC private mode
  // 1036 or 1039 as set now (kXterm).
  int keyboardFlags() const { return fakeState_.flags.empty() ? 0 : fakeState_.flags.back(); }
  int unknownModeSets() const { return fakeState_.unknownModeSets; }
  bool xtermMode(int mode) const { return mode == 1036 ? fakeState_.meta : fakeState_.alt; }
  int fakeCursorShape() const { return fakeState_.shape; }

  // The terminal modes of the pty now (also after the program ended), and
  // those it was started with.
  termios modes() const;
  const termios& initialModes() const { return initial_; }

 private:
  PtyProcess() = default;
  static int OnTermProp(int prop, void* val, void* user);
  static int OnBell(void* user);
  void answerQueries(std::string_view chunk);
  void feed(const char* buffer, std::size_t n);
  // Answers and keeps what the fake terminal handles; returns the rest, for libvterm.
  std::string fakeTerminal(std::string_view chunk);
  // The fake terminal's answer to one control sequence (empty when it takes
  // it silently); nothing when libvterm is to have it.
  std::optional<std::string> fakeControl(std::string_view params, char final);

  struct FakeState {
    std::vector<int> flags;  // the keyboard protocol's stack
    bool meta = false;       // modes 1036, 1039
    bool alt = false;
    bool savedMeta = false;  // as XTSAVE kept them
    bool savedAlt = false;
    int unknownModeSets = 0;
    int shape = 2;
    int userShape = 2;
  };
  FakeTerminal fake_ = FakeTerminal::kNone;
  FakeState fakeState_;
  std::string fakeCarry_;  // an unfinished control sequence at the end of a chunk

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can be read after the program ends
  int replyFd_ = -1;  // where replies go: the master, or nowhere (-1)
  VTerm* vt_ = nullptr;
  // The terminal type draws U+2588 edge to edge: such a block in a colour
  // is seen as a blank of that colour.
  bool blockJoins_ = false;
  VTermScreen* screen_ = nullptr;
  int rows_ = 0;
  int cols_ = 0;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  int bells_ = 0;
  std::string output_;
  std::optional<int> answerColours_;
  termios initial_{};
  std::optional<int> status_;
};

// A journey through the program on the terminal, the way most tests begin
// one: wait for the start-up notice, type a key, wait for its echo at the
// desktop's prompt, and so on. Each step types keys (or none) and waits for
// what they bring; the first sight that does not come stops the journey (the
// later steps do nothing), and failure() says which step it was, what it
// waited for and what the screen showed. Test with the journey itself:
//   PtyJourney j(*p);
//   ASSERT_TRUE(j.toPrompt("q")) << j;
// `top` and `left` are the window's rows above and columns left of the
// picture; the steps' rows and columns are the picture's, from 1.
class PtyJourney {
 public:
  using Sight = std::function<bool(const PtyProcess&)>;

  explicit PtyJourney(PtyProcess& p, int top = 0, int left = 0) : p_(p), top_(top), left_(left) {}

  // Waits for the shell's prompt ("$" on the first row), then types
  // `program` as its command line, quoted for the shell.
  PtyJourney& fromShell(std::string_view program);
  // The start-up notice: "Press any key!" in its box.
  PtyJourney& notice();
  // Types `keys`, then waits for `text` at the picture's row and column.
  PtyJourney& type(std::string_view keys, int row, int col, std::string_view text, Millis timeout = Millis{5000});
  // Types `keys`, then waits for `sight`, which `what` names in a failure.
  PtyJourney& typeUntil(std::string_view keys, std::string_view what, const Sight& sight, Millis timeout = Millis{5000});
  // The start-up notice, then `keys`, which end it: the desktop's prompt
  // ("Command:" on the picture's row 2), whatever the keys echo there.
  PtyJourney& toDesktop(std::string_view keys);
  // The start-up notice, then `key`, which ends it and stands echoed at the
  // desktop's prompt ("Command:? key", the picture's row 2).
  PtyJourney& toPrompt(std::string_view key);
  // The same, then the prompt's cursor shown just after the echo.
  PtyJourney& toPromptCursor(std::string_view key);
  // The start-up notice, `key` at the desktop's prompt, Enter (the
  // Applications window), then c and Enter: the running Clock ("Hold ALT
  // press 1 then B to go back"). `key` is any that no rule of the desktop
  // takes before Enter.
  PtyJourney& toClock(std::string_view key = "a");
  // Pumps until no output has come for `quiet` (PtyProcess::settle).
  PtyJourney& settle(Millis quiet = Millis{100});

  bool ok() const { return failure_.empty(); }
  explicit operator bool() const { return ok(); }
  // Empty while every step has come; else the step that did not, and the screen.
  const std::string& failure() const { return failure_; }
  PtyProcess& process() const { return p_; }

 private:
  void fail(std::string_view step);

  PtyProcess& p_;
  int top_;
  int left_;
  int steps_ = 0;
  std::string failure_;
};

std::ostream& operator<<(std::ostream& os, const PtyJourney& j);

// `word` quoted for a POSIX shell, whatever it holds (a space, a quote).
std::string ShellQuoted(std::string_view word);

// bash with job control but without start files or line editing, its prompt
// "$ ": the parent a job of the program runs under (PtyJourney::fromShell).
SpawnOptions JobShell();

// True when every cell is a blank in the emulator's default colours.
bool ScreenIsEmpty(const PtyProcess& p);

// True when the two sets of terminal modes are the same in every field that
// matters (flags, control characters, speeds).
bool SameModes(const termios& a, const termios& b);

// Every cell of the screen, row by row.
std::vector<CellInfo> ScreenCells(const PtyProcess& p);

// The same colour, said the same way.
bool SameColour(const Colour& a, const Colour& b);

// The same to the eye: a blank's foreground shows nothing.
bool SameCell(const CellInfo& a, const CellInfo& b);

// True when some row of the screen holds `text`.
bool AnyRowHas(const PtyProcess& p, std::string_view text);

// True when `out` sets the DEC private mode `mode` ("CSI ? mode h") and does
// not reset it after.
bool PrivateModeSet(const std::string& out, int mode);

// The parameter of the last cursor shape (DECSCUSR, "CSI Ps SP q") in `out`;
// -1 when none was sent.
int LastCursorShape(const std::string& out);

// True when the last SGR sequence in `out` is a reset (or none was ever
// sent): whatever is written after it has the terminal's own colours.
bool LastSgrIsReset(const std::string& out);

}  // namespace nuvo::pty
