#include "terminal/session/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/colours.h"
#include "terminal/session/colour_query.h"
#include "terminal/output/glyphs.h"
#include "terminal/session/input_path.h"
#include "terminal/session/signals.h"
#include "terminal/session/size_notice.h"
#include "terminal/session/terminal_features.h"

namespace nuvo {
namespace {

constexpr std::string_view kDeviceAttributes = "\x1b[c";

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr int kStartUpMinRows = 24;

// Adopts the character type of the user's locale (only that category; the
// others stay as they were) and tells its character set.
GlyphSet::Charset AdoptLocaleCtypeCharset() {
  const char* before = std::setlocale(LC_ALL, nullptr);
  const std::string saved = before ? before : "C";
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  const std::string name = codeset ? codeset : "";
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  const std::string keepCtype = ctype ? ctype : "C";
  std::setlocale(LC_ALL, saved.c_str());
  std::setlocale(LC_CTYPE, keepCtype.c_str());
  if (name == "UTF-8" || name == "utf8") return GlyphSet::Charset::kUtf8;
  if (name == "ISO-8859-1" || name == "ISO8859-1") return GlyphSet::Charset::kLatin1;
  return GlyphSet::Charset::kAscii;
}

ColourDepth DepthOf(const std::string& term, const TerminalCapabilities& caps) {
  const char* ct = std::getenv("COLORTERM");
  const bool envRgb = ct != nullptr && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
  return DepthFor(term, caps.colours, caps.rgb, envRgb);
}


}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string* error, const TerminalOptions& options) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return std::unique_ptr<TerminalBackend>();
  };
  if (!isatty(kIn)) return fail("standard input is not a terminal");
  if (!isatty(kOut)) return fail("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return fail("TERM is not set: the terminal type is not known");

  std::unique_ptr<TerminalBackend> b(new TerminalBackend());
  std::string why;
  if (!ReadTerminfo(term, kOut, &b->caps_, &why)) return fail(why);
  if (tcgetattr(kIn, &b->saved_) != 0) return fail(std::string("cannot read the terminal modes: ") + std::strerror(errno));
  const GlyphSet::Charset charset = AdoptLocaleCtypeCharset();
  b->utf8_ = charset == GlyphSet::Charset::kUtf8;
  b->latin1_ = charset == GlyphSet::Charset::kLatin1;
  b->decoder_ = KeyDecoder(b->utf8_);
  b->depth_ = DepthOf(term, b->caps_);
  b->answeredDepth_ = b->depth_;
  // Keypad transmit mode from the first frame on, and the entry's key
  // strings: what the terminal then sends; the mouse where it is to be taken.
  const MouseUse mouse = !options.mouse              ? MouseUse::kNever
                         : b->caps_.reportsMouse ? MouseUse::kAlways
                                                 : MouseUse::kIfAnswered;
  b->entryModes_ = EntryModes{b->caps_.keypadTransmit, b->caps_.keypadLocal, mouse, FeaturesOfEntry(term).titleStack};
  b->modes_ = PlanModes(TerminalAnswers{}, b->entryModes_);
  b->decoder_.setKeyStrings(b->caps_.keys);
  b->decoder_.setMouseReports(b->modes_.mouse);
  b->firstOutput_ = b->caps_.enableAcs + b->modes_.enter;
  // Sent with the first frame: the queries so that they never hold up the
  // picture, the device attributes request last. A terminal that would show
  // them (the Linux console knows none but the last) is not asked.
  if (FeaturesOfEntry(term).answersQueries) {
    b->firstOutput_ += ModeQueries();
    // The colour queries end with the device attributes request themselves.
    b->firstOutput_ += ShouldQueryColours(term, b->depth_) ? ColourQueries() : std::string(kDeviceAttributes);
    b->queried_ = true;
  }
  // Appended to the empty strings (an assignment of a short literal trips
  // GCC 12's -Wrestrict in a Release build).
  if (b->caps_.clearScreen.empty()) b->caps_.clearScreen.append("\x1b[H\x1b[2J");
  if (b->caps_.bellSound.empty()) b->caps_.bellSound.push_back('\a');

  if (!terminal_signals::Install(kIn, kOut, b->saved_, b->restoreSequence(), &why)) return fail(why);
  b->raw_ = b->saved_;
  b->raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  b->raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  b->raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  b->raw_.c_cflag |= CS8;
  b->raw_.c_cc[VMIN] = 1;
  b->raw_.c_cc[VTIME] = 0;
  b->finished_ = false;
  b->heardAt_ = b->monotonic();
  b->limits_ = SessionLimits(options.limits, b->heardAt_);
  b->enterRawMode(false);
  b->querySize();
  b->invalidate();
  return b;
}

TerminalBackend::~TerminalBackend() { finish(); }

std::string TerminalBackend::restoreSequence() const { return RestoreSequence(modes_, caps_, shapeChanged_); }

// Called before a mode is changed, so that a signal in between undoes at
// most something that was never done.
void TerminalBackend::updateRestore() { terminal_signals::SetRestore(restoreSequence()); }

// What the terminal has not taken of the last frame is given up (the screen
// is cleared anyway), and the restore is tried without waiting on a reader
// that has stopped reading. The modes are put back at once: the bytes
// already written were processed as they were written.
void TerminalBackend::finish() {
  if (finished_) return;
  finished_ = true;
  const bool cut = unsentFrom_ < unsent_.size();
  dropUnsent();
  std::string restore = cut ? std::string("\x18") : std::string();  // CAN: ends a sequence cut short
  restore += restoreSequence();
  terminal_signals::WriteBriefly(kOut, restore.data(), restore.size());
  while (tcsetattr(kIn, TCSANOW, &saved_) != 0 && errno == EINTR) {
  }
  giveOutputFlagsBack();
  terminal_signals::Uninstall();
}

// At the start and again after a stop, whose restore undid it all (the
// output's flags too).
void TerminalBackend::enterRawMode(bool modes) {
  while (tcsetattr(kIn, TCSANOW, &raw_) != 0 && errno == EINTR) {
  }
  makeOutputNonBlocking();
  if (modes && !modes_.enter.empty()) writeOut(modes_.enter);
}

// The flags belong to the open terminal, which the shell that started the
// program shares: they are given back on every way out (the signal handlers
// do it from what they are told here).
void TerminalBackend::makeOutputNonBlocking() {
  if (outFlags_ < 0) {
    outFlags_ = fcntl(kOut, F_GETFL);
    if (outFlags_ < 0) return;
    terminal_signals::SetOutputFlags(outFlags_);
  }
  fcntl(kOut, F_SETFL, outFlags_ | O_NONBLOCK);
}

void TerminalBackend::giveOutputFlagsBack() const {
  if (outFlags_ >= 0) fcntl(kOut, F_SETFL, outFlags_);
}

void TerminalBackend::querySize() {
  winsize ws{};
  if (ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    termRows_ = ws.ws_row;
    termCols_ = ws.ws_col;
  } else if (caps_.defaultLines > 0 && caps_.defaultColumns > 0) {
    termRows_ = caps_.defaultLines;
    termCols_ = caps_.defaultColumns;
  }
}

void TerminalBackend::invalidate() {
  shown_.forget(termRows_, termCols_);
  noticeShown_ = false;
}

void TerminalBackend::writeOut(std::string_view out) {
  if (out.empty()) return;
  if (unsentFrom_ == unsent_.size()) {
    unsent_.clear();
    unsentFrom_ = 0;
  }
  unsent_.append(out);
  drewSinceHeard_ = true;
  flushOut();
}

std::optional<Backend::Micros> TerminalBackend::aliveDeadline() const {
  if (!answersIn_) return std::nullopt;
  if (askedAliveAt_) return *askedAliveAt_ + kAnswerWithin;
  if (drewSinceHeard_) return heardAt_ + kQuietBeforeAsking;
  return std::nullopt;
}

void TerminalBackend::checkAlive(Micros now) {
  const std::optional<Micros> due = aliveDeadline();
  if (!due || now < *due) return;
  if (askedAliveAt_) hangUp();
  askedAliveAt_ = now;
  writeOut(kDeviceAttributes);
  decoder_.expectReplies(now);
}

// Writes what the terminal takes now. A terminal that is gone takes nothing
// more: what is left is dropped, and the next read finds the hang-up.
void TerminalBackend::flushOut() {
  while (unsentFrom_ < unsent_.size()) {
    const ssize_t n = write(kOut, unsent_.data() + unsentFrom_, unsent_.size() - unsentFrom_);
    if (n > 0) {
      unsentFrom_ += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      dropUnsent();
      bellOwed_ = false;
      break;
    }
  }
  if (unsentFrom_ == unsent_.size()) {
    unsent_.clear();
    unsentFrom_ = 0;
    if (bellOwed_) {
      bellOwed_ = false;
      writeOut(caps_.bellSound);
    }
  }
  terminal_signals::SetOutputCut(unsentFrom_ > 0 && unsentFrom_ < unsent_.size());
}

// Gives up what the terminal has not taken; the shown frame no longer says
// what the terminal shows, so the next frame is a whole one.
void TerminalBackend::dropUnsent() {
  if (!unsent_.empty() && unsentFrom_ < unsent_.size()) invalidate();
  unsent_.clear();
  unsentFrom_ = 0;
  terminal_signals::SetOutputCut(false);
}

void TerminalBackend::renderNotice(std::string& out, int needRows) {
  out += SizeNoticeBytes(caps_, depth_, kColumns, needRows, termCols_, termRows_);
  noticeShown_ = true;
  noticeRows_ = termRows_;
  noticeCols_ = termCols_;
}

void TerminalBackend::render() {
  if (!hasLast_ || finished_) return;
  if (unsentFrom_ < unsent_.size()) {
    drawPending_ = true;  // drawn when the terminal has taken the last frame
    return;
  }
  drawPending_ = false;
  const ScreenState& s = last_;
  const int needRows = s.mode == DisplayMode::kMode12 ? kMode12Rows : kStartUpMinRows;
  std::string out;
  if (!firstOutput_.empty()) {
    out = std::move(firstOutput_);
    firstOutput_.clear();
    if (queried_) decoder_.expectReplies(monotonic());
  }
  if (termCols_ < kColumns || termRows_ < needRows) {
    if (!noticeShown_ || noticeRows_ != termRows_ || noticeCols_ != termCols_) {
      invalidate();
      renderNotice(out, needRows);
      shown_.cursor = ShownFrame::Cursor::kHidden;
    }
  } else {
    if (noticeShown_) invalidate();
    const Origin origin = PictureOrigin(termRows_, termCols_);
    out += WriteFrame(shown_, s,
                      FrameSetup{caps_, depth_, utf8_, origin.row, origin.col, latin1_, modes_.synchronizedOutput});
    if (!shapeChanged_ && shown_.cursorShape >= 0) {
      shapeChanged_ = true;
      updateRestore();
    }
  }
  if (!out.empty()) writeOut(out);
}

void TerminalBackend::takeReply(const TerminalReply& reply) {
  answeredDepth_ = DepthAfterReply(answeredDepth_, reply);
  answers_.take(reply);
  // All answers are in once the device attributes come.
  if (reply.kind == TerminalReply::Kind::kDeviceAttributes && !answersIn_) takeAnswers();
}

void TerminalBackend::takeAnswers() {
  answersIn_ = true;
  const ModePlan was = modes_;
  modes_ = PlanModes(answers_, entryModes_);
  // The cells shown in the blank form stay right: the glyph form is only
  // another way to draw them from now on.
  if (modes_.blockGlyphJoins) caps_.blockGlyphJoins = true;
  decoder_.setKeyboardProtocol(modes_.keyboardProtocol);
  decoder_.setMouseReports(modes_.mouse);
  updateRestore();
  if (const std::string added = ModesAdded(was, modes_); !added.empty()) writeOut(added);
  if (answeredDepth_ != depth_) {  // one redraw at most
    depth_ = answeredDepth_;
    invalidate();
    render();
  }
}

// The picture is drawn when the program next waits: the last one before the
// end is never drawn, as the terminal is cleared on the way out anyway.
void TerminalBackend::present(const ScreenState& state) {
  last_ = state;
  hasLast_ = true;
  drawPending_ = true;
}

void TerminalBackend::hangUp() {
  finish();
  terminal_signals::SetDefault(SIGHUP);
  raise(SIGHUP);
  _exit(129);
}

std::optional<InputEvent> TerminalBackend::noteKey(std::optional<InputEvent> e) {
  if (e && e->kind != InputKind::kQuit) limits_.keyAt(monotonic());
  return e;
}

// The terminal is handed back as on every way out (finish() gives up on a
// reader that takes nothing), then the line that says why, written the same
// way, and the limit's own status.
void TerminalBackend::endIfLimitPassed(Micros now) {
  const std::optional<SessionLimits::End> end = limits_.passed(now);
  if (!end) return;
  finish();
  const std::string line = limits_.words(*end) + "\r\n";
  terminal_signals::WriteBriefly(kOut, line.data(), line.size());
  _exit(SessionLimits::Status(*end));
}

std::optional<InputEvent> TerminalBackend::waitInput(std::optional<Micros> timeout) {
  const std::optional<Micros> deadline = timeout ? std::optional<Micros>(monotonic() + *timeout) : std::nullopt;
  for (bool asked = false;; asked = true) {
    if (drawPending_) render();
    if (auto e = takeSignals()) return e;
    if (auto e = noteKey(takeDecoded())) return e;
    if (auto e = noteKey(gate_.release(noticeShown_))) return e;
    const Micros now = monotonic();
    // The terminal is asked at least once, even with no time left, unless
    // it has just said that nothing more is there.
    const bool fresh = askedAt_ && now - *askedAt_ < kFreshAnswer;
    if (deadline && now >= *deadline && (asked || fresh)) return std::nullopt;
    endIfLimitPassed(now);
    checkAlive(now);
    sleepAndRead(now, deadline);
  }
}

std::optional<InputEvent> TerminalBackend::takeSignals() {
  if (!terminal_signals::AnyPending()) return std::nullopt;
  return TakeSignalBits(
      terminal_signals::TakePending(),
      [this] {
        // The stop's restore went out after whatever of the last frame the
        // terminal had taken: the rest is no use now, the picture is redrawn.
        dropUnsent();
        // Once for each restore the handlers wrote: the title stack is
        // pushed as often as it is popped.
        enterRawMode(terminal_signals::TakeHandedBack());
        // Whatever ran meanwhile may have put the character sets back.
        if (!caps_.enableAcs.empty()) writeOut(caps_.enableAcs);
      },
      [this] {
        querySize();
        invalidate();
        render();
      },
      [this] { return noticeShown_; });
}

std::optional<InputEvent> TerminalBackend::onPicture(const InputEvent& e) const {
  if (e.kind != InputKind::kPointer) return e;
  if (!hasLast_ || noticeShown_) return std::nullopt;
  const Origin origin = PictureOrigin(termRows_, termCols_);
  return PointerOnPicture(e, origin.row, origin.col, last_.rows);
}

// Beeps and replies are dealt with here; events go through the gate.
std::optional<InputEvent> TerminalBackend::takeDecoded() {
  return TakeDecodedInputs(
      decoder_, gate_, monotonic(), [this] { beep(); }, [this](const TerminalReply& r) { takeReply(r); },
      [this] { return noticeShown_; }, [this](const InputEvent& e) { return onPicture(e); });
}

// Sleeps until input comes, a signal is noted, or the caller's deadline or
// the decoder's passes, whichever is first, and feeds what came to the decoder.
void TerminalBackend::sleepAndRead(Micros now, std::optional<Micros> deadline) {
  std::optional<Micros> until = deadline;
  if (const auto d = decoder_.deadline(); d && (!until || *d < *until)) until = d;
  if (const auto d = aliveDeadline(); d && (!until || *d < *until)) until = d;
  if (const auto d = limits_.deadline(); d && (!until || *d < *until)) until = d;
  timespec ts{};
  timespec* tsp = nullptr;
  if (until) {
    const Micros left = std::max(*until - now, Micros{0});
    ts.tv_sec = static_cast<time_t>(left.count() / 1'000'000);
    ts.tv_nsec = static_cast<long>((left.count() % 1'000'000) * 1000);
    tsp = &ts;
  }
  const bool unsent = unsentFrom_ < unsent_.size();
  std::array<pollfd, 3> fds{{{kIn, POLLIN, 0}, {terminal_signals::WakeFd(), POLLIN, 0}, {kOut, POLLOUT, 0}}};
  const int ready = ppoll(fds.data(), unsent ? 3 : 2, tsp, nullptr);
  if (ready < 0 && errno != EINTR) hangUp();
  if (unsent && ready > 0 && fds[2].revents != 0) flushOut();
  askedAt_.reset();
  if (ready == 0) askedAt_ = monotonic();
  if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  std::array<char, 512> buffer{};
  const ssize_t n = read(kIn, buffer.data(), buffer.size());
  if (n > 0) {
    const Micros at = monotonic();
    heardAt_ = at;
    drewSinceHeard_ = false;
    askedAliveAt_.reset();
    decoder_.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), at);
    // Less than a full buffer: that was all there was.
    if (static_cast<std::size_t>(n) < buffer.size() && fds[1].revents == 0) askedAt_ = at;
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    hangUp();  // the terminal is gone
  }
}

void TerminalBackend::beep() {
  if (unsentFrom_ < unsent_.size()) {
    bellOwed_ = true;
  } else {
    writeOut(caps_.bellSound);
  }
}

bool TerminalBackend::enterMode12() {
  // Open() only succeeds on a terminal with colours; the size is dealt with
  // by the notice in render().
  return true;
}

Backend::Micros TerminalBackend::monotonic() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Micros{static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000};
}

WallClock TerminalBackend::wallClock() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t seconds = ts.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  WallClock w;
  w.year = local.tm_year + 1900;
  w.month = local.tm_mon + 1;
  w.day = local.tm_mday;
  w.hour = local.tm_hour;
  w.minute = local.tm_min;
  w.second = local.tm_sec;
  w.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  w.microseconds = static_cast<int>(ts.tv_nsec % 10'000'000 / 1000);
  return w;
}

}  // namespace nuvo
