#include "terminal/session/terminal_modes.h"

#include <string_view>

#include "terminal/session/terminal_features.h"

namespace nuvo {
namespace {

constexpr int kMetaSendsEscape = 1036;
constexpr int kAltSendsEscape = 1039;
constexpr int kSynchronizedOutput = 2026;
constexpr int kSgrMouse = 1006;
// Button presses (and releases) reported, in the SGR form.
// Both modes in one sequence each way: DEC private modes take several at once.
constexpr std::string_view kMouseOn = "\x1b[?1000;1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006;1000l";
constexpr int kXtermType = 41;  // xterm's type in the secondary device attributes

// Disambiguated keys (1), event types (2), all keys as escape codes (8) and
// the text a key types (16), which carries the layout's character.
constexpr std::string_view kPushKeyboardFlags = "\x1b[>27u";
constexpr std::string_view kPopKeyboardFlags = "\x1b[<u";

constexpr int kStateReset = 2;  // DECRQM: the mode is known and reset

std::string PrivateMode(int mode, char action) { return "\x1b[?" + std::to_string(mode) + action; }

}  // namespace

void TerminalAnswers::take(const TerminalReply& reply) {
  switch (reply.kind) {
    case TerminalReply::Kind::kKeyboardFlags: keyboardProtocol = true; break;
    case TerminalReply::Kind::kModeReport:
      if (reply.mode == kMetaSendsEscape) metaSendsEscape = reply.value;
      if (reply.mode == kAltSendsEscape) altSendsEscape = reply.value;
      if (reply.mode == kSynchronizedOutput) synchronizedOutput = reply.value;
      if (reply.mode == kSgrMouse) sgrMouse = reply.value;
      break;
    case TerminalReply::Kind::kTerminalName: {
      const TerminalFeatures* features = FeaturesOfAnswer(reply.text);
      if (features != nullptr && features->xtermModes) xterm = true;
      drawsBlocks = features != nullptr && features->drawsBlocks;
      titleStack = features != nullptr && features->titleStack;
      break;
    }
    case TerminalReply::Kind::kSecondaryAttributes:
      if (reply.value == kXtermType) xterm = true;
      break;
    case TerminalReply::Kind::kCursorShape: cursorShape = reply.value; break;
    case TerminalReply::Kind::kColours:
    case TerminalReply::Kind::kPaletteEntry:
    case TerminalReply::Kind::kDeviceAttributes: break;
  }
}

std::string ModeQueries() {
  return "\x1b[?u"          // the keyboard protocol's flags
         "\x1b[?1036$p"     // DECRQM: Meta sends Esc
         "\x1b[?1039$p"     // Alt sends Esc
         "\x1b[?2026$p"     // synchronized output
         "\x1b[?1006$p"     // SGR mouse reports
         "\x1bP$q q\x1b\\"   // DECRQSS: the cursor shape
         "\x1b[>0q"         // XTVERSION
         "\x1b[>c";         // secondary device attributes
}

namespace {

// The modes the answers ask for.
ModePlan PlanAnswered(const TerminalAnswers& a) {
  ModePlan plan;
  plan.synchronizedOutput = a.synchronizedOutput >= 1 && a.synchronizedOutput <= 3;
  plan.blockGlyphJoins = a.drawsBlocks;
  if (a.cursorShape >= 0) plan.cursorShape = "\x1b[" + std::to_string(a.cursorShape) + " q";
  if (a.keyboardProtocol) {
    plan.keyboardProtocol = true;
    plan.enter = kPushKeyboardFlags;
    plan.leave = kPopKeyboardFlags;
    return plan;
  }
  // Modes xterm did not report are saved with XTSAVE and put back with XTRESTORE.
  std::string saved;
  std::string setSaved;
  for (const auto& [mode, state] : {std::pair{kMetaSendsEscape, a.metaSendsEscape},
                                    std::pair{kAltSendsEscape, a.altSendsEscape}}) {
    if (state == kStateReset) {
      plan.enter += PrivateMode(mode, 'h');
      plan.leave += PrivateMode(mode, 'l');
    } else if (state < 0 && a.xterm) {
      saved += (saved.empty() ? "" : ";") + std::to_string(mode);
      setSaved += PrivateMode(mode, 'h');
    }
  }
  if (!saved.empty()) {
    plan.enter = "\x1b[?" + saved + "s" + setSaved + plan.enter;
    plan.leave += "\x1b[?" + saved + "r";
  }
  return plan;
}

}  // namespace

PasteModes BracketedPasteModes() { return {"\x1b[?2004h", "\x1b[?2004l"}; }

TitleModes WindowTitleModes(bool titleStack) {
  if (!titleStack) return {};
  // Both the window title and the icon name, pushed together and set together.
  return {"\x1b[22;0t\x1b]0;Nuvo\x07", "\x1b[23;0t"};
}

// The title known from the entry comes first on the way in; one known only
// from the answers comes last, so that the plan still only adds to the one
// made before them.
ModePlan PlanModes(const TerminalAnswers& answers, const EntryModes& entry) {
  ModePlan plan = PlanAnswered(answers);
  const bool answeredMouse = (answers.sgrMouse >= 1 && answers.sgrMouse <= 3) || answers.xterm;
  plan.mouse = entry.mouse == MouseUse::kAlways || (entry.mouse == MouseUse::kIfAnswered && answeredMouse);
  plan.title = entry.titleStack || answers.titleStack;
  const TitleModes title = WindowTitleModes(plan.title);
  const PasteModes paste = BracketedPasteModes();
  std::string enter = (entry.titleStack ? title.enter : std::string()) + entry.keypadTransmit + paste.enter;
  if (plan.mouse) enter += kMouseOn;
  plan.enter = enter + plan.enter;
  if (!entry.titleStack) plan.enter += title.enter;
  if (plan.mouse) plan.leave += kMouseOff;
  plan.leave += paste.leave;
  plan.leave += entry.keypadLocal;
  plan.leave += title.leave;
  return plan;
}

std::string ModesAdded(const ModePlan& was, const ModePlan& now) {
  if (now.enter.compare(0, was.enter.size(), was.enter) == 0) return now.enter.substr(was.enter.size());
  return now.enter;
}

}  // namespace nuvo
