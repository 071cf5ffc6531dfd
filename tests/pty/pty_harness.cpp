/*
 * Runs a real program on a pseudo-terminal and plays the terminal for it: output goes through
 * feed() into a libvterm screen, and the replies go back as the program's input. Nothing is read
 * in the background, so the screen and output_ move on only inside pump(), pumpAtMost() and the
 * functions built on them. With a fake terminal chosen, some sequences are answered and taken out
 * before libvterm sees the rest. PtyJourney chains keys with waits for what they should show, and
 * after the first step that fails the later ones do nothing.
 */
#include "pty/pty_harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <thread>

#include "console/cp437.h"
#include "terminal/session/terminfo.h"

namespace nuvo::pty {
namespace {

using Clock = std::chrono::steady_clock;

// libvterm flags a default colour beside its indexed or RGB kind, so the default is tested first;
// otherwise the emulator's own choice for it would pass for a colour the program had set.
Colour ColourOf(const VTermColor& c, bool foreground) {
  Colour out;
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.kind = Colour::Kind::kIndexed;
    out.index = c.indexed.idx;
  } else {
    out.kind = Colour::Kind::kRgb;
    // Packed as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 become 0x123456.
    out.rgb = (static_cast<std::uint32_t>(c.rgb.red) << 16) | (static_cast<std::uint32_t>(c.rgb.green) << 8) |
              c.rgb.blue;
  }
  return out;
}

void OnOutput(const char* s, size_t len, void* user) {
  // Replies of the emulator (to queries the program makes) go back as input.
  const int fd = *static_cast<int*>(user);
  // A negative descriptor stands for a terminal that answers nothing, and the reply is dropped. A
  // short write goes on with what is left.
  while (fd >= 0 && len > 0) {
    const ssize_t n = ::write(fd, s, len);
    if (n <= 0) return;
    s += n;
    len -= static_cast<size_t>(n);
  }
}

// NAME=value, for the environment.
std::string Var(std::string_view name, std::string_view value) {
  std::string s;
  s.reserve(name.size() + value.size() + 1);
  s.append(name);
  s.push_back('=');
  s.append(value);
  return s;
}

}  // namespace

// Compared field by field, since a memcmp of the whole struct would also compare its padding.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// libvterm hands over a union, so the member read has to match the property: boolean for
// visibility, number for shape. Returning 1 says the property was taken.
int PtyProcess::OnTermProp(int prop, void* val, void* user) {
  auto* self = static_cast<PtyProcess*>(user);
  auto* v = static_cast<VTermValue*>(val);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = v->number;
  return 1;
}

int PtyProcess::OnBell(void* user) {
  ++static_cast<PtyProcess*>(user)->bells_;
  return 1;
}

// Null, with the reason in *error, means that no pseudo-terminal or child could be made. A program
// that cannot be executed still yields a process here; it shows later as exit status 127, or 126
// when the stack limit was refused.
std::unique_ptr<PtyProcess> PtyProcess::Spawn(const SpawnOptions& o, std::string* error) {
  std::unique_ptr<PtyProcess> p(new PtyProcess());
  {
    nuvo::TerminalCapabilities caps;
    std::string unknown;
    const int null = open("/dev/null", O_WRONLY);
    // By its entry, or by the name kitty answers with (the program then
    // draws full blocks as the glyph whatever TERM says).
    p->blockJoins_ = (!o.term.empty() && nuvo::ReadTerminfo(o.term, null, &caps, &unknown) && caps.blockGlyphJoins) ||
                     o.fake == FakeTerminal::kKitty;
    if (null >= 0) close(null);
  }
  // The kernel's defaults for a new terminal, made explicit so tests can
  // compare against them.
  {
    // This pair is opened only to read its modes and is closed again. The same modes go to forkpty
    // below, so a test can compare the modes at the end with those the program started from.
    int m = -1, s = -1;
    if (openpty(&m, &s, nullptr, nullptr, nullptr) != 0) {
      if (error) *error = std::string("openpty: ") + std::strerror(errno);
      return nullptr;
    }
    tcgetattr(s, &p->initial_);
    close(m);
    close(s);
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(o.rows);
  ws.ws_col = static_cast<unsigned short>(o.cols);

  // Built from nothing rather than inherited, so the TERM, locale and colour settings of whoever
  // runs the tests cannot change what the program does.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "TZ=UTC"};
  if (!o.term.empty()) env.push_back(Var("TERM", o.term));
  if (!o.locale.empty()) {
    env.push_back(Var("LANG", o.locale));
    env.push_back(Var("LC_ALL", o.locale));
  }
  if (!o.colorterm.empty()) env.push_back(Var("COLORTERM", o.colorterm));
  for (const auto& [k, v] : o.env) env.push_back(Var(k, v));
  std::vector<std::string> argv = {o.program};
  argv.insert(argv.end(), o.args.begin(), o.args.end());
  std::vector<char*> envp, argvp;
  // These pointers aim into the strings of env and argv, so neither vector may change from here to
  // execve. Both lists end in a null pointer, as execve requires, and are built before the fork to
  // spare the child any allocation.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (auto& a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);

  int master = -1;
  // The child gets the terminal as its controlling terminal and standard streams, with modes and
  // size already set, so even its first size query sees the requested window.
  const pid_t pid = forkpty(&master, nullptr, &p->initial_, &ws);
  if (pid < 0) {
    if (error) *error = std::string("forkpty: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT and crashes leave no core file behind
    if (o.stackLimit) {
      // Soft and hard limit are both lowered, so an unprivileged program cannot raise its stack
      // again.
      const rlimit stack{static_cast<rlim_t>(*o.stackLimit), static_cast<rlim_t>(*o.stackLimit)};
      if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
    }
    // An ignored signal stays ignored across execve, whereas a handler would be reset.
    for (const int sig : o.ignoredSignals) ::signal(sig, SIG_IGN);
    // Only the input is swapped; output and errors still reach the terminal.
    if (!o.stdinIsTerminal) {
      const int devnull = open("/dev/null", O_RDONLY);
      dup2(devnull, STDIN_FILENO);
      close(devnull);
    }
    execve(argvp[0], argvp.data(), envp.data());
    // _exit rather than exit: the child must not run the test process's exit handlers or flush its
    // copied stdio buffers.
    _exit(127);
  }
  p->pid_ = pid;
  p->master_ = master;
  // With a non-blocking master, pumpAtMost() ends when nothing is waiting, and write() gets EAGAIN
  // and can read in between instead of hanging.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const char* name = ptsname(master);
  // Holding the other end open lets modes() still read the terminal after the program has ended.
  // O_NOCTTY keeps it from becoming the test's own controlling terminal, and O_CLOEXEC from
  // leaking into programs spawned later.
  if (name) p->slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The emulator may differ in size from the window the program is told of; zero or less means the
  // same size.
  p->rows_ = o.emulatorRows > 0 ? o.emulatorRows : o.rows;
  p->cols_ = o.emulatorCols > 0 ? o.emulatorCols : o.cols;
  p->answerColours_ = o.answerColours;
  p->fake_ = o.fake;
  p->fakeState_.meta = o.metaSendsEscape;
  p->fakeState_.shape = p->fakeState_.userShape = o.cursorShape;
  p->vt_ = vterm_new(p->rows_, p->cols_);
  vterm_set_utf8(p->vt_, o.utf8Emulator ? 1 : 0);
  // libvterm is given the address of replyFd_, not its value, so the member has to live as long as
  // vt_. The faked answers use it too, so -1 silences both.
  p->replyFd_ = o.answers ? master : -1;
  vterm_output_set_callback(p->vt_, OnOutput, &p->replyFd_);
  p->screen_ = vterm_obtain_screen(p->vt_);
  // libvterm keeps the pointer to this table, so it must outlive the call; being static, it is
  // shared by the processes, and the user pointer tells them apart.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
    return OnTermProp(static_cast<int>(prop), val, user);
  };
  callbacks.bell = [](void* user) { return OnBell(user); };
  vterm_screen_set_callbacks(p->screen_, &callbacks, p.get());
  // The reset comes after the callbacks are set, so the cursor's first visibility and shape are
  // reported to this object as well.
  vterm_screen_reset(p->screen_, 1);
  return p;
}

PtyProcess::~PtyProcess() {
  // Once status_ is set the child has been reaped and its number may belong to another process, so
  // only an unreaped child is killed. The wait then leaves no zombie.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (vt_) vterm_free(vt_);
}

// Plays the terminal's side of two colour queries, and does nothing unless answerColours_ holds a
// number. The queries are not removed: the emulator still gets them.
void PtyProcess::answerQueries(std::string_view chunk) {
  if (!answerColours_) return;
  std::string reply;
  if (chunk.find("\x1bP+q436f\x1b\\") != std::string_view::npos) {
    std::string hex;
    // XTGETTCAP values travel as the hex of their characters: 256 is the digits 2, 5 and 6, bytes
    // 0x32, 0x35 and 0x36, so the reply carries 323536.
    for (const char c : std::to_string(*answerColours_)) {
      static constexpr char kHex[] = "0123456789abcdef";
      hex += kHex[(c >> 4) & 15];
      hex += kHex[c & 15];
    }
    reply += "\x1bP1+r436f=" + hex + "\x1b\\";
  }
  // Colour 255 exists only in a palette of at least 256, so a smaller terminal stays silent.
  if (chunk.find("\x1b]4;255;?\x1b\\") != std::string_view::npos && *answerColours_ >= 256) {
    reply += "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\";
  }
  if (!reply.empty()) OnOutput(reply.data(), reply.size(), &replyFd_);
}

namespace {

// The numbers of a parameter list such as "1036;1039" (after any private marker).
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  // Characters that are neither digits nor semicolons are passed over, so "?1036$" gives just
  // 1036.
  for (const char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      out.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  // The last number has no semicolon after it and is added here. "1036;" gives 1036 and 0, while
  // an empty list gives no numbers at all.
  if (any || !out.empty()) out.push_back(any ? value : 0);
  return out;
}

// The two modes FakeState keeps: 1036 in meta, 1039 in alt.
bool AltMode(int mode) { return mode == 1036 || mode == 1039; }

}  // namespace

// Splits the output into sequences the fake terminal takes and the rest, which is returned for
// libvterm in its old order. A control sequence cut off at the chunk's end waits in fakeCarry_ and
// is put before the next chunk.
std::string PtyProcess::fakeTerminal(std::string_view chunk) {
  const std::string data = fakeCarry_ + std::string(chunk);
  fakeCarry_.clear();
  std::string rest;
  std::string replies;
  std::size_t i = 0;
  while (i < data.size()) {
    if (data[i] != '\x1b') {
      rest += data[i++];
      continue;
    }
    // A lone Esc at the end cannot be told apart yet, so it waits for the next byte.
    if (i + 1 == data.size()) {
      fakeCarry_ = data.substr(i);
      break;
    }
    // This query is a DCS string, not a CSI sequence, so it has to be matched before the test for
    // '[' below hands it on.
    static constexpr std::string_view kShapeQuery = "\x1bP$q q\x1b\\";
    if (std::string_view(data).substr(i, kShapeQuery.size()) == kShapeQuery) {
      replies += "\x1bP1$r" + std::to_string(fakeState_.shape) + " q\x1b\\";
      i += kShapeQuery.size();
      continue;
    }
    // Only the Esc is moved here; the bytes after it follow as plain ones in the next rounds, so
    // the sequence reaches libvterm unchanged.
    if (data[i + 1] != '[') {
      rest += data[i++];
      continue;
    }
    // A CSI sequence ends at its first byte from 0x40 to 0x7e. In "\x1b[?1036$p" that is the p,
    // which leaves "?1036$" as the parameters.
    std::size_t end = i + 2;
    while (end < data.size() && (data[end] < 0x40 || data[end] > 0x7e)) ++end;
    if (end == data.size()) {
      fakeCarry_ = data.substr(i);
      break;
    }
    const auto answer = fakeControl(std::string_view(data).substr(i + 2, end - i - 2), data[end]);
    // An empty answer still counts as taken: the sequence is swallowed without a reply. Only
    // nullopt passes it on.
    if (answer) {
      replies += *answer;
    } else {
      rest.append(data, i, end + 1 - i);
    }
    i = end + 1;
  }
  if (!replies.empty()) OnOutput(replies.data(), replies.size(), &replyFd_);
  return rest;
}

// Has three outcomes: text to send back, an empty string for a sequence taken in silence, and
// nullopt for one that libvterm should handle.
std::optional<std::string> PtyProcess::fakeControl(std::string_view params, char final) {
  const bool kitty = fake_ == FakeTerminal::kKitty;
  const char marker = params.empty() ? '\0' : params[0];
  const std::vector<int> n = Numbers(params);
  const int first = n.empty() ? 0 : n[0];
  FakeState& st = fakeState_;
  if (final == 'u' && (marker == '?' || marker == '>' || marker == '<' || marker == '=')) {
    if (!kitty) return std::string();  // xterm takes no part in the keyboard protocol
    // The flags form a stack whose top is in force; an empty stack reports 0.
    if (marker == '?') return "\x1b[?" + std::to_string(st.flags.empty() ? 0 : st.flags.back()) + "u";
    if (marker == '>') st.flags.push_back(first);
    if (marker == '<') {
      // A missing count pops one entry. A count beyond the stack's depth just empties it: 3 with
      // two entries leaves none.
      for (int k = std::max(first, 1); k > 0 && !st.flags.empty(); --k) st.flags.pop_back();
    }
    if (marker == '=' && !st.flags.empty()) st.flags.back() = first;
    return std::string();
  }
  if (final == 'p' && marker == '?' && params.back() == '$') {
    // In this reply 0 means the mode is not known, 1 set and 2 reset. On the fake xterm with meta
    // on, a query for 1036 is answered "\x1b[?1036;1$y"; on kitty it is answered with 0.
    int state = 0;
    if (first == 1036 && !kitty) state = st.meta ? 1 : 2;
    if (first == 1039 && !kitty) state = st.alt ? 1 : 2;
    if (first == 2026 && kitty) state = 2;
    if (!AltMode(first) && first != 2026) return std::nullopt;
    return "\x1b[?" + std::to_string(first) + ";" + std::to_string(state) + "$y";
  }
  // Taken only when every parameter is one of the two modes; a mixed list goes to libvterm whole.
  const bool altModes = marker == '?' && !n.empty() && std::all_of(n.begin(), n.end(), AltMode);
  if (altModes && (final == 'h' || final == 'l' || final == 's' || final == 'r')) {
    // The fake kitty does not know these modes. It counts each such sequence, saves and restores
    // included, and changes nothing.
    if (kitty) {
      ++st.unknownModeSets;
      return std::string();
    }
    for (const int mode : n) {
      // References pick the pair for this mode. If meta is on, s stores that, l turns it off and r
      // brings it back on.
      bool& now = mode == 1036 ? st.meta : st.alt;
      bool& saved = mode == 1036 ? st.savedMeta : st.savedAlt;
      if (final == 'h' || final == 'l') now = final == 'h';
      if (final == 's') saved = now;
      if (final == 'r') now = saved;
    }
    return std::string();
  }
  if (final == 'q' && !params.empty() && params.back() == ' ') {  // DECSCUSR: libvterm has it too
    // Remembered so that the shape query can be answered, then passed on so that libvterm's cursor
    // changes too. Shape 0 asks for the default: the user's own shape on kitty, 2 on xterm.
    st.shape = first != 0 ? first : kitty ? st.userShape : 2;
    return std::nullopt;
  }
  // Name and version here, device attributes below: both have to tell of the same terminal.
  if (final == 'q' && marker == '>') return std::string(kitty ? "\x1bP>|kitty(0.26.5)\x1b\\" : "\x1bP>|XTerm(379)\x1b\\");
  if (final == 'c' && marker == '>') return std::string(kitty ? "\x1b[>1;4000;29c" : "\x1b[>41;379;0c");
  return std::nullopt;
}

// Reads the program's output whenever the terminal takes no more input. A program blocked on its
// own output would otherwise never read, and both sides would wait for each other. Errors other
// than EAGAIN and EINTR drop the rest.
void PtyProcess::write(std::string_view bytes) {
  const char* s = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(master_, s, left);
    if (n > 0) {
      s += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pump(Millis{1});
    } else {
      return;
    }
  }
}

void PtyProcess::feed(const char* buffer, std::size_t n) {
  // The raw bytes are stored before the fake terminal takes anything out, so searches of the
  // output also find the sequences that libvterm never got.
  output_.append(buffer, n);
  answerQueries(std::string_view(buffer, n));
  if (fake_ == FakeTerminal::kNone) {
    vterm_input_write(vt_, buffer, n);
  } else {
    const std::string rest = fakeTerminal(std::string_view(buffer, n));
    vterm_input_write(vt_, rest.data(), rest.size());
  }
}

// The wait applies to the first bytes only; after that the timeout is 0 and the loop just drains
// what is already there. The result says whether anything came.
bool PtyProcess::pump(Millis wait) {
  bool any = false;
  pollfd pfd{master_, POLLIN, 0};
  int timeout = static_cast<int>(wait.count());
  while (poll(&pfd, 1, timeout) > 0 && (pfd.revents & POLLIN) != 0) {
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    feed(buffer, static_cast<std::size_t>(n));
    any = true;
    timeout = 0;
  }
  return any;
}

// Never waits for output. What lies beyond the limit stays in the kernel's buffer, so a program
// that writes faster feels a slow terminal.
std::size_t PtyProcess::pumpAtMost(std::size_t most) {
  std::size_t got = 0;
  while (got < most) {
    char buffer[8192];
    const ssize_t n = read(master_, buffer, std::min(sizeof buffer, most - got));
    if (n <= 0) break;
    feed(buffer, static_cast<std::size_t>(n));
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::size_t PtyProcess::readSlowly(std::size_t bytesPerSecond, Millis duration) {
  constexpr Millis kStep{50};
  // At 9600 bytes a second each 50 ms step may read 480. At least one byte is read per step, so
  // the slowest possible rate is 20 a second.
  const std::size_t perStep = std::max<std::size_t>(1, bytesPerSecond * kStep.count() / 1000);
  const auto end = Clock::now() + duration;
  std::size_t got = 0;
  for (auto next = Clock::now(); next < end; next += kStep) {
    got += pumpAtMost(perStep);
    // Sleeps to a fixed timetable rather than for a fixed span, so the time spent reading does not
    // lower the rate.
    std::this_thread::sleep_until(std::min(next + kStep, end));
  }
  return got;
}

// Waits without reading the terminal, as one that has stopped would. A zero timeout makes a single
// check. The status is kept in status_ because a child can be reaped only once.
std::optional<int> PtyProcess::waitExitUnread(Millis timeout) {
  const auto end = Clock::now() + timeout;
  while (!status_) {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = st;
      break;
    }
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(Millis{5});
  }
  return status_;
}

// The sight is tested before the deadline, so even a zero timeout gets one look at the output
// already waiting.
bool PtyProcess::waitFor(const std::function<bool(const PtyProcess&)>& pred, Millis timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    pump(Millis{0});
    if (pred(*this)) return true;
    if (Clock::now() >= end) return false;
    pump(Millis{10});
  }
}

bool PtyProcess::waitForText(int row, int col, std::string_view t, Millis timeout) {
  std::size_t chars = 0;
  // Counts characters, not bytes, by leaving out UTF-8 continuation bytes: the two bytes 0xC3 0xA9
  // count as one, for one cell.
  for (const char c : t) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return waitFor([&](const PtyProcess& p) { return p.text(row, col, static_cast<int>(chars)) == t; }, timeout);
}

// Returns after a whole `quiet` span without output; each new output starts the span again. The
// timeout bounds this for a program that never stops drawing.
void PtyProcess::settle(Millis quiet, Millis timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    if (!pump(quiet)) return;
  }
}

// Rows and columns count from 1, and a place outside the screen gives a default CellInfo. The cell
// comes back as it looks, not as it was sent, so two ways of drawing the same picture compare
// equal.
CellInfo PtyProcess::cell(int row, int col) const {
  CellInfo out;
  VTermPos pos{row - 1, col - 1};
  VTermScreenCell c{};
  if (row < 1 || col < 1 || row > rows_ || col > cols_ || !vterm_screen_get_cell(screen_, pos, &c)) return out;
  out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  // A cell may hold a base character with combining marks: text keeps them all, ch only the first.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) out.text += Utf8(c.chars[i]);
  if (out.text.empty()) out.text.push_back(' ');
  out.fg = ColourOf(c.fg, true);
  out.bg = ColourOf(c.bg, false);
  out.bold = c.attrs.bold != 0;
  out.blink = c.attrs.blink != 0;
  out.reverse = c.attrs.reverse != 0;
  // A medium shade looks the same with its two colours either way round (the
  // frame writer sends whichever order is shorter): seen here in the order
  // the pictures have it, dots of a colour on black.
  const auto black = [](const Colour& k) { return k.isIndex(0) || k.isIndex(16) || k.isRgb(0); };
  if (out.ch == U'\u2592' && black(out.fg) && !black(out.bg)) std::swap(out.fg, out.bg);
  // A full block that is not blinking, on a terminal that draws it edge to
  // edge, looks like a blank of its colour (the writer sends whichever form
  // costs less).
  if (blockJoins_ && out.ch == U'\u2588' && !out.blink) {
    out.ch = U' ';
    out.text = " ";
    out.bg = out.fg;
  }
  return out;
}

std::string PtyProcess::text(int row, int col, int length) const {
  // Cut at the right edge, so a comparison with text that would run past it fails.
  std::string s;
  for (int c = col; c < col + length && c <= cols_; ++c) s += cell(row, c).text;
  return s;
}

std::string PtyProcess::rowText(int row) const { return text(row, 1, cols_); }

int PtyProcess::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // libvterm counts from 0, the harness from 1.
  return pos.row + 1;
}

int PtyProcess::cursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

void PtyProcess::resize(int rows, int cols, bool emulatorToo) {
  // Output already waiting was drawn for the old size, so it has to reach the emulator before the
  // size changes.
  pump(Millis{0});
  resizeUnread(rows, cols, emulatorToo);
}

void PtyProcess::resizeUnread(int rows, int cols, bool emulatorToo) {
  // The emulator changes first, so the redraw that follows the window change meets a screen of the
  // new size. Without emulatorToo only the program hears of the change.
  if (emulatorToo) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // Setting a different size makes the kernel send SIGWINCH to the terminal's foreground process
  // group.
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyProcess::signal(int sig) { kill(pid_, sig); }

pid_t PtyProcess::foregroundGroup() const { return tcgetpgrp(master_); }

// Reads while it waits, unlike waitExitUnread(): a program stuck writing to a full terminal could
// never end.
std::optional<int> PtyProcess::waitExit(Millis timeout) {
  const auto end = Clock::now() + timeout;
  while (!status_) {
    int st = 0;
    const pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      status_ = st;
      break;
    }
    if (Clock::now() >= end) return std::nullopt;
    pump(Millis{10});
  }
  // The last output may still be in the kernel after the program has gone, so it is fetched before
  // the caller looks.
  pump(Millis{20});
  return status_;
}

termios PtyProcess::modes() const {
  termios t{};
  tcgetattr(slave_ >= 0 ? slave_ : master_, &t);
  return t;
}

std::vector<CellInfo> ScreenCells(const PtyProcess& p) {
  std::vector<CellInfo> cells;
  for (int row = 1; row <= p.rows(); ++row) {
    for (int col = 1; col <= p.cols(); ++col) cells.push_back(p.cell(row, col));
  }
  return cells;
}

bool SameColour(const Colour& a, const Colour& b) { return a.kind == b.kind && a.index == b.index && a.rgb == b.rgb; }

// A blank shows no foreground, so that colour counts only where there is a character. Bold, blink
// and reverse are not compared.
bool SameCell(const CellInfo& a, const CellInfo& b) {
  return a.text == b.text && SameColour(a.bg, b.bg) && (a.text == " " || SameColour(a.fg, b.fg));
}

bool AnyRowHas(const PtyProcess& p, std::string_view text) {
  for (int row = 1; row <= p.rows(); ++row) {
    if (p.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool PrivateModeSet(const std::string& out, int mode) {
  // Every CSI ? Pm h or l in order, each of its parameters a mode.
  bool set = false;
  for (std::size_t at = out.find("\x1b[?"); at != std::string::npos; at = out.find("\x1b[?", at + 1)) {
    std::size_t end = at + 3;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    // Other sequences with the same start, such as a query ending in "$p", set nothing.
    if (end >= out.size() || (out[end] != 'h' && out[end] != 'l')) continue;
    const std::string params = out.substr(at + 3, end - at - 3);
    for (std::size_t from = 0; from <= params.size();) {
      const std::size_t semi = std::min(params.find(';', from), params.size());
      if (semi > from && params.compare(from, semi - from, std::to_string(mode)) == 0 &&
          semi - from == std::to_string(mode).size()) {
        set = out[end] == 'h';
      }
      // In "1000;1006" the parameters start at 0 and 5; the next start, 10, lies past the length
      // of 9 and ends the loop.
      from = semi + 1;
    }
  }
  return set;
}

// Searches from the end for the last shape sequence: "\x1b[4 q" gives 4, "\x1b[ q" gives 0, and
// output without one gives -1. A " q" in ordinary text fails the test for "\x1b[" before it and is
// passed over.
int LastCursorShape(const std::string& out) {
  for (std::size_t at = out.rfind(" q"); at != std::string::npos && at > 0; at = out.rfind(" q", at - 1)) {
    std::size_t start = at;
    while (start > 0 && out[start - 1] >= '0' && out[start - 1] <= '9') --start;
    if (start >= 2 && out.compare(start - 2, 2, "\x1b[") == 0) {
      return start == at ? 0 : std::stoi(out.substr(start, at - start));
    }
  }
  return -1;
}

bool LastSgrIsReset(const std::string& out) {
  std::size_t at = out.size();
  while ((at = out.rfind("\x1b[", at == 0 ? 0 : at - 1)) != std::string::npos) {
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';' || out[end] == ':')) ++end;
    if (end < out.size() && out[end] == 'm') {
      const std::string params = out.substr(at + 2, end - at - 2);
      // Only an empty list or a single 0 counts; "0;1" resets but then sets bold.
      return params.empty() || params == "0";
    }
    // A match at the very start would be found again on each round, so the search stops there.
    if (at == 0) break;
  }
  return true;  // no colour was ever set
}

bool ScreenIsEmpty(const PtyProcess& p) {
  for (int row = 1; row <= p.rows(); ++row) {
    for (int col = 1; col <= p.cols(); ++col) {
      const CellInfo c = p.cell(row, col);
      // A blank on a coloured background still counts as something drawn.
      if (c.text != " " || c.bg.kind != Colour::Kind::kDefault) return false;
    }
  }
  return true;
}

namespace {

// Keys as a C string literal would write them: Esc, Enter and the other
// controls escaped.
std::string Printable(std::string_view keys) {
  std::string out = "\"";
  for (const char c : keys) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      constexpr const char* kHex = "0123456789abcdef";
      out += "\\x";
      // One hex digit for each half of the byte: 0x1b gives 1 and then b.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

// Types the program's name at a shell instead of executing it directly. The prompt is looked for
// in the window's own row 1, without the picture's offset.
PtyJourney& PtyJourney::fromShell(std::string_view program) {
  typeUntil("", "the shell's prompt ($ on row 1)",
            [](const PtyProcess& t) { return t.rowText(1).find('$') != std::string::npos; });
  if (ok()) p_.write(ShellQuoted(program) + "\r");
  return *this;
}

// No keys are sent here, so this only waits for the notice.
PtyJourney& PtyJourney::notice() { return type("", 12, 35, "Press any key!"); }

PtyJourney& PtyJourney::type(std::string_view keys, int row, int col, std::string_view text, Millis timeout) {
  std::size_t chars = 0;
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  // Places are given within the picture. With the picture offset by 5 rows and 10 columns, row 2,
  // column 68 is read at row 7, column 78 of the window, while the failure message keeps the
  // picture's numbers.
  const int r = top_ + row;
  const int c = left_ + col;
  const std::string want(text);
  return typeUntil(keys, "\"" + want + "\" at row " + std::to_string(row) + ", column " + std::to_string(col),
                   [&](const PtyProcess& t) { return t.text(r, c, static_cast<int>(chars)) == want; }, timeout);
}

// Each step goes through here. After a failure nothing more is typed, so the message keeps the
// first step that went wrong. The sight is tested right after the keys are written, so one that
// was already on the screen passes before they take effect.
PtyJourney& PtyJourney::typeUntil(std::string_view keys, std::string_view what, const Sight& sight, Millis timeout) {
  if (!ok()) return *this;
  ++steps_;
  if (!keys.empty()) p_.write(keys);
  if (!p_.waitFor(sight, timeout)) {
    fail((keys.empty() ? std::string() : "typed " + Printable(keys) + ", then ") + "waited " +
         std::to_string(timeout.count()) + " ms for " + std::string(what));
  }
  return *this;
}

PtyJourney& PtyJourney::toDesktop(std::string_view keys) { return notice().type(keys, 2, 68, "Command:"); }

PtyJourney& PtyJourney::toPrompt(std::string_view key) {
  // The key that ends the notice is also expected on the command line: q gives "Command:? q".
  return notice().type(key, 2, 68, "Command:? " + std::string(key));
}

PtyJourney& PtyJourney::toPromptCursor(std::string_view key) {
  const int row = top_ + 2;
  // "Command:? " takes ten columns from 68, so typed text starts at 78; after q the cursor stands
  // at 79.
  const int col = left_ + 78 + static_cast<int>(key.size());
  return toPrompt(key).typeUntil(
      "", "the prompt's cursor at row 2, column " + std::to_string(col - left_),
      [&](const PtyProcess& t) { return t.cursorVisible() && t.cursorRow() == row && t.cursorCol() == col; });
}

PtyJourney& PtyJourney::toClock(std::string_view key) {
  // The key must be a command that Enter turns into the Applications window, because the next step
  // waits for that title.
  return toPrompt(key).type("\r", 9, 23, "Applications").type("c\r", 9, 19, "Hold ALT press 1 then B to go back");
}

PtyJourney& PtyJourney::settle(Millis quiet) {
  if (ok()) p_.settle(quiet);
  return *this;
}

void PtyJourney::fail(std::string_view step) {
  // Takes a picture of the screen at the moment of failure, since later output would change it
  // before a test prints the journey.
  failure_ = "the journey's step " + std::to_string(steps_) + " did not come: " + std::string(step) + "\n";
  if (p_.exited()) failure_ += "(the program has ended)\n";
  failure_ += "the screen, the cursor at row " + std::to_string(p_.cursorRow()) + ", column " +
              std::to_string(p_.cursorCol()) + (p_.cursorVisible() ? ", shown" : ", hidden") + ":\n";
  for (int row = 1; row <= p_.rows(); ++row) {
    std::string text = p_.rowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    failure_ += (row < 10 ? " " : "") + std::to_string(row) + " |" + text + "\n";
  }
}

std::ostream& operator<<(std::ostream& os, const PtyJourney& j) { return os << j.failure(); }

std::string ShellQuoted(std::string_view word) {
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the string is closed, an escaped
      // quote added and the string opened again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

SpawnOptions JobShell() {
  SpawnOptions o;
  o.program = "/bin/bash";
  // No startup files, so the user's settings play no part, and no line editing, so the shell does
  // not switch the terminal's modes at its prompt. -i gives it prompts and job control.
  o.args = {"--norc", "--noprofile", "--noediting", "-i"};
  // fromShell() looks for this "$" to know that the shell is ready.
  o.env = {{"PS1", "$ "}};
  return o;
}

}  // namespace nuvo::pty
