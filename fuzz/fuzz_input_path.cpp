// The terminal back end's input path with time and signals as data: chunks
// of bytes (keys, and the terminal's replies whole, cut anywhere and split
// across chunks) with gaps of up to 5 s between them, resizes (to any size
// from 1 x 1 to 65535 x 65535) that may bring up the size notice, stop and
// continue, hang-up and Ctrl+C, taken through the steps waitInput takes
// (signals first, then the decoder's results through the gate, then the
// held keys), in its order. A model of the
// terminal keeps what the program has written. Checked:
// - in inputs of replies only, no key, beep or other event ever comes out;
// - the plan is made once, from the answers up to the device attributes, and
//   nothing that comes after changes it;
// - every way out (hang-up, a quit at the notice, a stop) writes a restore
//   that pops the keyboard flags pushed, puts back the Alt modes, and leaves
//   the cursor visible;
// - every redraw after a resize (the notice, or the picture drawn anew)
//   takes a bounded number of bytes, and the frame writer keeps the
//   picture's cells alone, whatever the window's size.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_state.h"
#include "terminal/output/frame_writer.h"
#include "terminal/session/input_path.h"
#include "terminal/session/size_notice.h"

namespace {

using nuvo::InputEvent;
using nuvo::InputKind;
using nuvo::KeyDecoder;
using nuvo::TerminalReply;
using Micros = KeyDecoder::Micros;
namespace sig = nuvo::terminal_signals;

// The rows the start-up picture needs below which the notice shows.
constexpr int kNeedRows = 24;
// The largest everyday window.
constexpr int kEverydayRows = 60;
constexpr int kEverydayCols = 200;
// The most bytes a redraw may take, whatever the window's size.
constexpr std::size_t kMostRedrawBytes = std::size_t{4} << 20;
// The most cells the frame writer keeps: the picture's.
constexpr std::size_t kMostKeptCells = std::size_t{nuvo::kColumns} * nuvo::kMode12Rows;

void Require(bool ok) {
  if (!ok) std::abort();
}

// What the program's writes have done to the terminal: keyboard flags
// pushed, private modes set, modes saved with XTSAVE, the cursor's state.
struct TerminalModel {
  int pushed = 0;
  std::map<int, bool> modes;  // private mode -> set; absent: as found
  std::map<int, bool> saved;
  bool cursorVisible = true;

  void privateMode(int mode, bool set) {
    if (mode == 25) {
      cursorVisible = set;
    } else {
      modes[mode] = set;
    }
  }

  void apply(std::string_view s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      if (s[i] != '\x1b' || s[i + 1] != '[') continue;
      std::size_t j = i + 2;
      const char prefix = j < s.size() && (s[j] == '?' || s[j] == '>' || s[j] == '<') ? s[j++] : '\0';
      std::vector<int> params;
      int value = 0;
      bool any = false;
      for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'); ++j) {
        if (s[j] == ';') {
          params.push_back(value);
          value = 0;
        } else {
          value = value * 10 + (s[j] - '0');
        }
        any = true;
      }
      if (any) params.push_back(value);
      if (j >= s.size()) return;
      sequence(prefix, params, s[j]);
      i = j;
    }
  }

  void sequence(char prefix, const std::vector<int>& params, char final) {
    if (prefix == '>' && final == 'u') ++pushed;
    if (prefix == '<' && final == 'u') pushed = pushed > 0 ? pushed - 1 : 0;
    if (prefix != '?') return;
    for (const int mode : params) {
      if (final == 'h' || final == 'l') privateMode(mode, final == 'h');
      if (final == 's') saved[mode] = modes.count(mode) != 0 ? modes[mode] : false;
      if (final == 'r' && saved.count(mode) != 0) {
        modes.erase(mode);  // as it was when saved: as found, here
        saved.erase(mode);
      }
    }
  }

  // The terminal as it was found, the cursor shown.
  bool given_back() const {
    for (const auto& [mode, set] : modes) {
      if (set) return false;
    }
    return pushed == 0 && cursorVisible;
  }
};

std::string Hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : s) {
    out += kDigits[(static_cast<unsigned char>(c) >> 4) & 15];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// A reply the program asks for, and how many of its first bytes it takes to
// show that it is one (a cut before then must not pause).
struct Reply {
  std::string bytes;
  std::size_t shape;
};

Reply MakeReply(FuzzedDataProvider& in) {
  const auto number = [&in](int most) { return std::to_string(in.ConsumeIntegralInRange<int>(0, most)); };
  const std::string st = in.ConsumeBool() ? "\x1b\\" : "\x07";
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: {
      static constexpr std::array<std::string_view, 3> kNames = {"Co", "colors", "RGB"};
      const std::string_view name = kNames[in.ConsumeIntegralInRange<std::size_t>(0, kNames.size() - 1)];
      return {"\x1bP1+r" + Hex(name) + "=" + Hex(number(16777216)) + "\x1b\\", 5};
    }
    case 1: return {in.ConsumeBool() ? "\x1bP0+r\x1b\\" : "\x1bP0+r" + Hex("Co") + "\x1b\\", 5};
    case 2:
      return {"\x1b]4;" + number(255) + ";rgb:" + Hex(in.ConsumeBytesAsString(2)) + "/" +
                  Hex(in.ConsumeBytesAsString(2)) + "/" + Hex(in.ConsumeBytesAsString(2)) + st,
              4};
    case 3: return {"\x1b[?" + number(65) + ";" + number(30) + ";" + number(30) + "c", 3};
    case 4: return {"\x1b[>" + number(99) + ";" + number(400) + ";" + number(1) + "c", 3};
    case 5: return {"\x1b[?" + number(31) + "u", 3};
    case 6: {
      static constexpr std::array<int, 4> kModes = {1036, 1039, 2026, 2004};
      return {"\x1b[?" + std::to_string(kModes[in.ConsumeIntegralInRange<std::size_t>(0, kModes.size() - 1)]) + ";" +
                  number(4) + "$y",
              3};
    }
    case 7: {
      static constexpr std::array<std::string_view, 5> kNames = {"XTerm(380)", "kitty(0.26.5)", "foot(1.16.2)",
                                                                 "WezTerm 20230712", "tmux 3.3a"};
      return {"\x1bP>|" + std::string(kNames[in.ConsumeIntegralInRange<std::size_t>(0, kNames.size() - 1)]) + "\x1b\\",
              4};
    }
    case 8: return {in.ConsumeBool() ? "\x1bP1$r" + number(6) + " q\x1b\\" : "\x1bP0$r\x1b\\", 5};
    default: return {"\x1b[?62;22c", 3};  // the device attributes that end the answers
  }
}

// Keys as terminals send them, legacy and CSI u, Ctrl+C among them.
std::string MakeKeys(FuzzedDataProvider& in) {
  static constexpr std::array<std::string_view, 22> kKeys = {
      "a",        "Q",         "\r",           "\x03",        "\x1b",
      "\x1b[A",   "\x1b[1;5D", "\x1bOP",       "\x1b[2~",     "\x1bp",
      "\x1bP",    "\x1b[97u",  "\x1b[99;5u",   "\x1b[57441u", "\x1b[57443;3:3u",
      "\x1b[27u", "\x1b[13u",  "\x1b[97;1:3u", "\xc3\xa9",    "\x7f",
      "\x1b]",    "\x1b[?"};
  if (in.ConsumeIntegralInRange<int>(0, 5) == 0) return in.ConsumeRandomLengthString(32);
  std::string out;
  for (int n = in.ConsumeIntegralInRange<int>(1, 4); n > 0; --n) {
    out += kKeys[in.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1)];
  }
  return out;
}

// The cursor strings of three kinds of entry: cnorm with its blink tail,
// plain, and civis without cnorm (taken by the terminfo reader as neither).
nuvo::TerminalCapabilities MakeCaps(int kind) {
  nuvo::TerminalCapabilities caps;
  caps.clearScreen = "\x1b[H\x1b[2J";
  caps.exitAcs = "\x1b(B";
  caps.blockCursor = kind == 2 ? "" : "\x1b[2 q";
  if (kind == 0) {
    caps.hideCursor = "\x1b[?25l";
    caps.showCursor = "\x1b[?12l\x1b[?25h";
  } else if (kind == 1) {
    caps.hideCursor = "\x1b[?25l";
    caps.showCursor = "\x1b[?25h";
  }
  return caps;
}

// The back end's state that the input path touches, run as waitInput runs it.
class InputPath {
 public:
  InputPath(nuvo::TerminalCapabilities caps, bool repliesOnly, int rows, int cols, bool picture)
      : caps_(std::move(caps)), repliesOnly_(repliesOnly), rows_(rows), cols_(cols), picturesLeft_(picture ? 1 : 0) {
    handlerRestore_ = restore();
    decoder_.expectReplies(now_);  // the first frame carries the queries
    redraw();
  }

  bool over() const { return over_; }

  void bytes(std::string_view b) { decoder_.feed(b, now_); }
  // Time passes as the back end sleeps through it: woken at every deadline
  // the decoder sets, and asked for input then; or, on a loaded machine,
  // not scheduled until the whole gap has gone.
  void pass(Micros gap, bool stalled = false) {
    const Micros until = now_ + gap;
    for (int wakes = 0; wakes < 64 && !over_ && !stalled; ++wakes) {
      const std::optional<Micros> d = decoder_.deadline();
      if (!d || *d > until) break;
      now_ = std::max(now_, *d);
      pump();
    }
    now_ = until;
  }
  void signal(unsigned bits) { pending_ |= bits; }
  void resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    pending_ |= sig::kResize;
  }
  // The program has set a cursor shape of its own.
  void shapeSet() {
    if (shapeChanged_) return;
    shapeChanged_ = true;
    handlerRestore_ = restore();
  }

  // A stop: the handler writes the restore it was last given. Then, maybe,
  // the continue, which takes the terminal over again.
  void stop(bool continued) {
    wayOut(handlerRestore_);
    if (continued) {
      pending_ |= sig::kContinued;
    } else {
      over_ = true;
    }
  }

  void hangUp() {
    wayOut(restore());
    over_ = true;
  }

  // The program asks for input until nothing more is there.
  void pump() {
    for (int guard = 0; guard < 1000 && !over_; ++guard) {
      std::optional<InputEvent> e = waitOnce();
      if (!e) return;
      if (repliesOnly_) Require(fromSignal_);
      if (e->kind == InputKind::kQuit) {
        Require(noticeShown_);
        hangUp();  // finish(): the same restore as every way out
      }
    }
  }

  void end() {
    if (over_) return;
    // Past any pause a reply may take: nothing stays pending, and in inputs
    // of replies only nothing comes out.
    pass(KeyDecoder::kLateReplyDelay + Micros{1'000'000});
    pump();
    if (over_) return;
    Require(decoder_.idle());
    // Every late reply changed nothing the plan says.
    if (answersIn_) {
      Require(nuvo::PlanModes(answersAtPlan_).enter == modes_.enter);
      Require(decoder_.keyboardProtocol() == modes_.keyboardProtocol);
    }
    hangUp();
  }

 private:
  std::string restore() const { return nuvo::RestoreSequence(modes_, caps_, shapeChanged_); }

  void write(std::string_view s) { terminal_.apply(s); }

  void wayOut(const std::string& r) {
    Require(r == restore());  // the handler's copy is never behind
    write(r);
    Require(terminal_.given_back());
    if (!caps_.showCursor.empty())
      Require(r.size() >= caps_.showCursor.size() &&
              r.compare(r.size() - caps_.showCursor.size(), std::string::npos, caps_.showCursor) == 0);
    Require(caps_.hideCursor.empty() || !caps_.showCursor.empty());
  }

  void redraw() {
    noticeShown_ = cols_ < nuvo::kColumns || rows_ < kNeedRows;
    // The notice hides the cursor; the picture may too.
    write(caps_.hideCursor);
    // What the redraw sends, the notice or the picture drawn anew, and what
    // the writer keeps, stay bounded whatever the window's size. The picture
    // is drawn in a window beyond the everyday ones, once in an input of
    // eight at most (the writer has a target of its own; here it would take
    // most of the time).
    std::string bytes;
    if (noticeShown_) {
      bytes = nuvo::SizeNoticeBytes(caps_, nuvo::ColourDepth::k256, nuvo::kColumns, kNeedRows, cols_, rows_);
    } else if ((rows_ > kEverydayRows || cols_ > kEverydayCols) && picturesLeft_ > 0) {
      --picturesLeft_;
      shown_.forget(rows_, cols_);
      const nuvo::Origin o = nuvo::PictureOrigin(rows_, cols_);
      bytes = nuvo::WriteFrame(shown_, picture_, nuvo::FrameSetup{caps_, nuvo::ColourDepth::k256, true, o.row, o.col});
      Require(shown_.cells.size() <= kMostKeptCells && shown_.room.size() <= kMostKeptCells);
    }
    Require(bytes.size() <= kMostRedrawBytes);
  }

  // A picture with a line of text on black (cheap to draw: the fuzzer's
  // time goes to the input path).
  static nuvo::ScreenState Picture() {
    nuvo::ScreenState s;
    s.mode = nuvo::DisplayMode::kMode12;
    s.rows = nuvo::kMode12Rows;
    for (int c = 1; c <= nuvo::kColumns; ++c) s.at(2, c) = nuvo::Cell{static_cast<std::uint8_t>('A' + c % 26), 15, 0, false};
    return s;
  }

  std::optional<InputEvent> waitOnce() {
    fromSignal_ = false;
    if (pending_ != 0) {
      const unsigned bits = pending_;
      pending_ = 0;
      auto e = nuvo::TakeSignalBits(
          bits, [this] { write(modes_.enter); }, [this] { redraw(); }, [this] { return noticeShown_; });
      if (e) {
        fromSignal_ = true;
        return e;
      }
    }
    const std::size_t heldBefore = gate_.held();
    auto e = nuvo::TakeDecodedInputs(
        decoder_, gate_, now_, [this] { Require(!repliesOnly_); }, [this](const TerminalReply& r) { take(r); },
        [this] { return noticeShown_; });
    if (repliesOnly_) Require(!e && gate_.held() == 0);
    // At the notice no key is typed ahead past the limit (keys held while the
    // picture showed are the program's already).
    if (noticeShown_) Require(gate_.held() <= std::max(heldBefore, nuvo::InputGate::kTypeAheadLimit));
    if (e) return e;
    return gate_.release(noticeShown_);
  }

  void take(const TerminalReply& reply) {
    answers_.take(reply);
    if (reply.kind != TerminalReply::Kind::kDeviceAttributes || answersIn_) return;
    answersIn_ = true;
    answersAtPlan_ = answers_;
    modes_ = nuvo::PlanModes(answers_);
    decoder_.setKeyboardProtocol(modes_.keyboardProtocol);
    handlerRestore_ = restore();  // before the modes change
    write(modes_.enter);
  }

  nuvo::TerminalCapabilities caps_;
  bool repliesOnly_;
  int rows_;
  int cols_;
  Micros now_{1'000'000};
  unsigned pending_ = 0;
  bool fromSignal_ = false;
  bool noticeShown_ = false;
  bool over_ = false;
  bool shapeChanged_ = false;
  bool answersIn_ = false;
  KeyDecoder decoder_;
  nuvo::InputGate gate_;
  nuvo::TerminalAnswers answers_;
  nuvo::TerminalAnswers answersAtPlan_;
  nuvo::ModePlan modes_;
  std::string handlerRestore_;
  TerminalModel terminal_;
  nuvo::ShownFrame shown_;
  nuvo::ScreenState picture_ = Picture();
  int picturesLeft_;
};

// A new window size: mostly an everyday one, now and then an extreme one
// (1 or 65535 either way, or anything up to that).
void Resize(FuzzedDataProvider& in, InputPath& path) {
  const auto size = [&](int usual) {
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
      case 0: return 1;
      case 1: return 65535;
      case 2: return in.ConsumeIntegralInRange<int>(1, 65535);
      default: return in.ConsumeIntegralInRange<int>(1, usual);
    }
  };
  const int rows = size(kEverydayRows);
  path.resize(rows, size(kEverydayCols));
}

// A gap of up to 5 s, now and then one the back end sleeps through unscheduled.
void Pass(FuzzedDataProvider& in, InputPath& path) {
  const Micros gap{in.ConsumeIntegralInRange<std::int64_t>(0, 5'000'000)};
  path.pass(gap, in.ConsumeIntegralInRange<int>(0, 3) == 0);
}

// A reply in pieces; in inputs of replies only, a piece cut before the reply
// shows its shape arrives at once with the next.
void SendReply(FuzzedDataProvider& in, InputPath& path, bool repliesOnly) {
  const Reply reply = MakeReply(in);
  std::size_t at = 0;
  while (at < reply.bytes.size() && !path.over()) {
    std::size_t cut = reply.bytes.size();
    if (in.ConsumeBool()) cut = in.ConsumeIntegralInRange<std::size_t>(at + 1, reply.bytes.size());
    path.bytes(std::string_view(reply.bytes).substr(at, cut - at));
    at = cut;
    if (at >= reply.bytes.size()) break;
    if (!repliesOnly || at >= reply.shape) {
      Pass(in, path);
      if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
        Resize(in, path);
      path.pump();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool repliesOnly = in.ConsumeBool();
  const int capsKind = in.ConsumeIntegralInRange<int>(0, 2);
  const int rows = in.ConsumeBool() ? 30 : in.ConsumeIntegralInRange<int>(1, 60);
  const int cols = in.ConsumeBool() ? 80 : in.ConsumeIntegralInRange<int>(1, 200);
  const bool picture = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  InputPath path(MakeCaps(capsKind), repliesOnly, rows, cols, picture);
  for (int steps = 0; steps < 200 && in.remaining_bytes() > 0 && !path.over(); ++steps) {
    switch (in.ConsumeIntegralInRange<int>(0, 8)) {
      case 0:
        if (repliesOnly) {
          SendReply(in, path, repliesOnly);
        } else {
          path.bytes(MakeKeys(in));
        }
        break;
      case 1:
      case 2: SendReply(in, path, repliesOnly); break;
      case 3: Pass(in, path); break;
      case 4: Resize(in, path); break;
      case 5: path.stop(in.ConsumeIntegralInRange<int>(0, 7) != 0); break;
      case 6:
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) path.hangUp();
        break;
      case 7: path.signal(sig::kInterrupt); break;
      default: path.shapeSet(); break;
    }
    path.pump();
  }
  path.end();
  return 0;
}
