#include "curses_peer.h"

// Must precede curses.h, which then declares the wide-character calls used below, such as
// setcchar().
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <clocale>
#include <cwchar>
#include <utility>

namespace nuvo::bench {
namespace {

// The one Unicode character of a UTF-8 text (the cells hold one each).
wchar_t Decode(const std::string& s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return L' ';
  if (b(0) < 0x80) return static_cast<wchar_t>(b(0));
  // Two bytes, for example C3 A9: (3 << 6) | 0x29 = U+00E9. The size check keeps a cut-off
  // sequence from being read past its end.
  if ((b(0) & 0xE0) == 0xC0 && s.size() >= 2) return static_cast<wchar_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
  if ((b(0) & 0xF0) == 0xE0 && s.size() >= 3) {
    return static_cast<wchar_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
  }
  // Four-byte sequences, stray continuation bytes and cut-off text end here.
  return L'?';
}

int IndexOf(const TermColour& c) { return c.index; }

}  // namespace

// A frame as ncurses's cells, row by row, and where its cursor goes.
struct CursesPeer::Prepared {
  int rows = 0;
  int cols = 0;
  int top = 0;
  int left = 0;
  std::vector<cchar_t> cells;
  bool cursorVisible = false;
  int cursorRow = 0;  // from 0
  int cursorCol = 0;
};

CursesPeer::CursesPeer() = default;

bool CursesPeer::start(const std::string& term, int rows, int cols, std::string* error) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    *error = "no pseudo-terminal";
    return false;
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  reader_ = std::thread([this] {
    char buffer[65536];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      std::lock_guard<std::mutex> hold(lock_);
      for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) received_.append(buffer, static_cast<std::size_t>(n));
    }
  });
  FILE* out = fdopen(dup(slave_), "w");
  FILE* in = fdopen(dup(slave_), "r");
  out_ = out;
  in_ = in;
  // ncursesw writes wide characters in the locale's encoding: UTF-8 here.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    *error = "no C.UTF-8 locale";
    return false;
  }
  SCREEN* s = newterm(term.c_str(), out, in);
  if (s == nullptr) {
    *error = "ncurses does not start for " + term;
    return false;
  }
  screen_ = s;
  set_term(s);
  start_color();
  // What the program asks of the terminal too, as a curses program would:
  // the keypad's transmit mode, the mouse's button presses and bracketed
  // paste (the entry's BE, which ncurses leaves to the program), each given
  // back at the end.
  keypad(stdscr, TRUE);
  mousemask(BUTTON1_PRESSED, nullptr);
  writeCapability("BE");
  return true;
}

// An extended string capability of the entry, written as it is (BE and BD
// need no padding), where the entry has it.
void CursesPeer::writeCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;  // NOLINT: tigetstr's "not a string"
  std::fputs(value, static_cast<FILE*>(out_));
  std::fflush(static_cast<FILE*>(out_));
}

CursesPeer::~CursesPeer() {
  stop_ = true;
  // The reader polls master_, so it ends before that is closed; it was never started if openpty()
  // failed.
  if (reader_.joinable()) reader_.join();
  if (screen_ != nullptr) delscreen(static_cast<SCREEN*>(screen_));
  if (out_ != nullptr) std::fclose(static_cast<FILE*>(out_));
  if (in_ != nullptr) std::fclose(static_cast<FILE*>(in_));
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// Everything written so far. The pseudo-terminal hands bytes on a little
// later, so a marker written after them says when all have come.
std::string CursesPeer::drain() {
  static const std::string kMarker = "\x1bP!end of frame\x1b\\";
  // The marker bypasses stdio, so buffered output must go out first or it would land behind the
  // marker.
  std::fflush(static_cast<FILE*>(out_));
  for (std::size_t left = kMarker.size(); left > 0;) {
    const ssize_t n = write(slave_, kMarker.data() + (kMarker.size() - left), left);
    if (n <= 0) break;
    left -= static_cast<std::size_t>(n);
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      // The whole buffer is searched because the marker may arrive split over several reads.
      const std::size_t at = received_.find(kMarker);
      if (at != std::string::npos) {
        std::string bytes = received_.substr(0, at);
        received_.erase(0, at + kMarker.size());
        return bytes;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

short CursesPeer::pairFor(int fg, int bg) {
  // Foreground 1 on background 4 gives 65536 + 4 = 65540.
  const long key = (static_cast<long>(fg) << 16) | bg;
  for (const auto& [k, p] : pairs_) {
    if (k == key) return p;
  }
  // Numbers start at 1 because curses reserves pair 0 for the default colours.
  const auto pair = static_cast<short>(pairs_.size() + 1);
  init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
  pairs_.emplace_back(key, pair);
  return pair;
}

std::size_t CursesPeer::prepare(const PeerFrame& f) {
  set_term(static_cast<SCREEN*>(screen_));
  auto p = std::make_unique<Prepared>();
  p->rows = f.rows;
  p->cols = f.cols;
  p->top = f.top;
  p->left = f.left;
  p->cells.resize(f.cells.size());
  for (std::size_t i = 0; i < f.cells.size(); ++i) {
    const DrawnCell& d = f.cells[i];
    const short pair = pairFor(IndexOf(d.look.fg), IndexOf(d.look.bg));
    attr_t attrs = A_NORMAL;
    if (d.look.blink) attrs |= A_BLINK;
    if (d.look.fg.bold) attrs |= A_BOLD;
    const wchar_t text[2] = {d.blank ? L' ' : Decode(std::string(d.text)), L'\0'};
    setcchar(&p->cells[i], text, attrs, pair, nullptr);
  }
  p->cursorVisible = f.cursorVisible;
  p->cursorRow = f.cursorRow - 1;
  p->cursorCol = f.cursorCol - 1;
  prepared_.push_back(std::move(p));
  return prepared_.size() - 1;
}

std::string CursesPeer::show(std::size_t prepared) {
  draw(prepared);
  return drain();
}

// Each row set at once from cells made before, then one update.
void CursesPeer::draw(std::size_t prepared) {
  set_term(static_cast<SCREEN*>(screen_));
  const Prepared& p = *prepared_[prepared];
  for (int r = 0; r < p.rows; ++r) {
    mvwadd_wchnstr(stdscr, p.top + r, p.left, &p.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(p.cols)], p.cols);
  }
  // A hidden cursor is left at the last cell, as if the cells had been
  // written one after another.
  if (p.cursorVisible) {
    wmove(stdscr, p.cursorRow, p.cursorCol);
  } else {
    wmove(stdscr, p.top + p.rows - 1, p.left + p.cols - 1);
  }
  curs_set(p.cursorVisible ? 1 : 0);
  wnoutrefresh(stdscr);
  doupdate();
}

std::string CursesPeer::end() {
  set_term(static_cast<SCREEN*>(screen_));
  writeCapability("BD");
  endwin();
  return drain();
}

}  // namespace nuvo::bench
