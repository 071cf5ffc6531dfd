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

#include <cstring>

#include "console/cp437.h"

namespace nuvo::pty {
namespace {

using Clock = std::chrono::steady_clock;

Colour ColourOf(const VTermColor& c, bool foreground) {
  Colour out;
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.kind = Colour::Kind::kIndexed;
    out.index = c.indexed.idx;
  } else {
    out.kind = Colour::Kind::kRgb;
    out.rgb = (static_cast<std::uint32_t>(c.rgb.red) << 16) | (static_cast<std::uint32_t>(c.rgb.green) << 8) |
              c.rgb.blue;
  }
  return out;
}

void OnOutput(const char* s, size_t len, void* user) {
  // Replies of the emulator (to queries the program makes) go back as input.
  const int fd = *static_cast<int*>(user);
  while (len > 0) {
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

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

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

std::unique_ptr<PtyProcess> PtyProcess::Spawn(const SpawnOptions& o, std::string* error) {
  std::unique_ptr<PtyProcess> p(new PtyProcess());
  // The kernel's defaults for a new terminal, made explicit so tests can
  // compare against them.
  {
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
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (auto& a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);

  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &p->initial_, &ws);
  if (pid < 0) {
    if (error) *error = std::string("forkpty: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT and crashes leave no core file behind
    if (o.stackLimit) {
      const rlimit stack{static_cast<rlim_t>(*o.stackLimit), static_cast<rlim_t>(*o.stackLimit)};
      if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
    }
    if (!o.stdinIsTerminal) {
      const int devnull = open("/dev/null", O_RDONLY);
      dup2(devnull, STDIN_FILENO);
      close(devnull);
    }
    execve(argvp[0], argvp.data(), envp.data());
    _exit(127);
  }
  p->pid_ = pid;
  p->master_ = master;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const char* name = ptsname(master);
  if (name) p->slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  p->rows_ = o.rows;
  p->cols_ = o.cols;
  p->answerColours_ = o.answerColours;
  p->vt_ = vterm_new(o.rows, o.cols);
  vterm_set_utf8(p->vt_, o.utf8Emulator ? 1 : 0);
  vterm_output_set_callback(p->vt_, OnOutput, &p->master_);
  p->screen_ = vterm_obtain_screen(p->vt_);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
    return OnTermProp(static_cast<int>(prop), val, user);
  };
  callbacks.bell = [](void* user) { return OnBell(user); };
  vterm_screen_set_callbacks(p->screen_, &callbacks, p.get());
  vterm_screen_reset(p->screen_, 1);
  return p;
}

PtyProcess::~PtyProcess() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (vt_) vterm_free(vt_);
}

void PtyProcess::answerQueries(std::string_view chunk) {
  if (!answerColours_) return;
  std::string reply;
  if (chunk.find("\x1bP+q436f\x1b\\") != std::string_view::npos) {
    std::string hex;
    for (const char c : std::to_string(*answerColours_)) {
      static constexpr char kHex[] = "0123456789abcdef";
      hex += kHex[(c >> 4) & 15];
      hex += kHex[c & 15];
    }
    reply += "\x1bP1+r436f=" + hex + "\x1b\\";
  }
  if (chunk.find("\x1b]4;255;?\x1b\\") != std::string_view::npos && *answerColours_ >= 256) {
    reply += "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\";
  }
  if (!reply.empty()) OnOutput(reply.data(), reply.size(), &master_);
}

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

bool PtyProcess::pump(Millis wait) {
  bool any = false;
  pollfd pfd{master_, POLLIN, 0};
  int timeout = static_cast<int>(wait.count());
  while (poll(&pfd, 1, timeout) > 0 && (pfd.revents & POLLIN) != 0) {
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
    answerQueries(std::string_view(buffer, static_cast<std::size_t>(n)));
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    any = true;
    timeout = 0;
  }
  return any;
}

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
  for (const char c : t) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return waitFor([&](const PtyProcess& p) { return p.text(row, col, static_cast<int>(chars)) == t; }, timeout);
}

void PtyProcess::settle(Millis quiet, Millis timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    if (!pump(quiet)) return;
  }
}

CellInfo PtyProcess::cell(int row, int col) const {
  CellInfo out;
  VTermPos pos{row - 1, col - 1};
  VTermScreenCell c{};
  if (row < 1 || col < 1 || row > rows_ || col > cols_ || !vterm_screen_get_cell(screen_, pos, &c)) return out;
  out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) out.text += Utf8(c.chars[i]);
  if (out.text.empty()) out.text.push_back(' ');
  out.fg = ColourOf(c.fg, true);
  out.bg = ColourOf(c.bg, false);
  out.bold = c.attrs.bold != 0;
  out.blink = c.attrs.blink != 0;
  out.reverse = c.attrs.reverse != 0;
  return out;
}

std::string PtyProcess::text(int row, int col, int length) const {
  std::string s;
  for (int c = col; c < col + length && c <= cols_; ++c) s += cell(row, c).text;
  return s;
}

std::string PtyProcess::rowText(int row) const { return text(row, 1, cols_); }

int PtyProcess::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtyProcess::cursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

void PtyProcess::resize(int rows, int cols) {
  pump(Millis{0});
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyProcess::signal(int sig) { kill(pid_, sig); }

pid_t PtyProcess::foregroundGroup() const { return tcgetpgrp(master_); }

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
  const std::string n = "\x1b[?" + std::to_string(mode);
  const std::size_t set = out.rfind(n + "h");
  const std::size_t reset = out.rfind(n + "l");
  return set != std::string::npos && (reset == std::string::npos || set > reset);
}

bool LastSgrIsReset(const std::string& out) {
  std::size_t at = out.size();
  while ((at = out.rfind("\x1b[", at == 0 ? 0 : at - 1)) != std::string::npos) {
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';' || out[end] == ':')) ++end;
    if (end < out.size() && out[end] == 'm') {
      const std::string params = out.substr(at + 2, end - at - 2);
      return params.empty() || params == "0";
    }
    if (at == 0) break;
  }
  return true;  // no colour was ever set
}

bool ScreenIsEmpty(const PtyProcess& p) {
  for (int row = 1; row <= p.rows(); ++row) {
    for (int col = 1; col <= p.cols(); ++col) {
      const CellInfo c = p.cell(row, col);
      if (c.text != " " || c.bg.kind != Colour::Kind::kDefault) return false;
    }
  }
  return true;
}

}  // namespace nuvo::pty
