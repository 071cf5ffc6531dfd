// From the terminal's answers to the modes set for the run and given back.
#include "terminal/session/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvo {
namespace {

using Kind = TerminalReply::Kind;

TerminalReply Flags(int flags) { return {Kind::kKeyboardFlags, flags, 0, ""}; }
// The two arguments change places: the state is the reply's value and the mode's number follows
// it, so Mode(1036, 2) is {kModeReport, 2, 1036, ""}. The states are DECRPM's: 0 unknown, 1 set, 2
// reset, 3 always set, 4 always reset.
TerminalReply Mode(int mode, int state) { return {Kind::kModeReport, state, mode, ""}; }
TerminalReply Name(const char* text) { return {Kind::kTerminalName, 0, 0, text}; }
TerminalReply Secondary(int type, int version) { return {Kind::kSecondaryAttributes, type, version, ""}; }

// Bracketed paste on and off, and the title pushed and set, then popped.
const std::string kPasteOn = "\x1b[?2004h";
const std::string kPasteOff = "\x1b[?2004l";
// The push (22;0t) has to come before OSC 0 sets the new title; the other way round the stack
// would hold "Nuvo" and the pop would give that back.
const std::string kTitleOn = "\x1b[22;0t\x1b]0;Nuvo\x07";
const std::string kTitleOff = "\x1b[23;0t";

// The plan from the bytes a terminal answers with, read as the back end
// reads them: through the key decoder, every one of them a reply.
ModePlan PlanFromBytes(const std::string& bytes) {
  KeyDecoder decoder;
  // Replies are expected from time 0 and the bytes come at 1000, the order of a real query and its
  // answer.
  decoder.expectReplies(KeyDecoder::Micros{0});
  decoder.feed(bytes, KeyDecoder::Micros{1000});
  TerminalAnswers answers;
  while (const auto d = decoder.next()) {
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a ModePlan cannot do.
    EXPECT_EQ(d->type, DecodedInput::Type::kReply) << "no key from an answer";
    answers.take(d->reply);
  }
  // No entry modes are passed, so what differs between two plans comes from the answers alone.
  return PlanModes(answers);
}

// An answer with keyboard flags settles it: the protocol is used and 1036 and 1039 are left alone,
// even where they are reported reset. Without one, each Alt mode goes by its own report: 2 is set
// now and reset after, while 0, 1, 3 and 4 are left as they are. A mode with no report is touched
// only in a terminal known as xterm, and is then saved first and restored after, since its state
// is not known.
TEST(TerminalModes, TheAnswersDecideTheKeyboardTheAltModesAndSynchronizedOutput) {
  struct Row {
    const char* name;
    std::vector<TerminalReply> replies;
    bool keyboard;
    // True for 2026 in state 1, 2 or 3, false for 0, 4 or no report. It is only a flag of the
    // plan: no row has bytes for it in enter or leave.
    bool synchronized;
    // Only the bytes that the keyboard and Alt modes add; bracketed paste and the title are put
    // around them in the checks below.
    const char* enter;
    const char* leave;
  };
  // The mixed case shows both ways at once: 1036 is reported as 2 and 1039 not at all, with type
  // 41 for xterm. So 1039 is saved and set, then 1036 set; on the way out 1036 is reset and 1039
  // restored.
  const Row rows[] = {
      {"kitty: the keyboard protocol, never the Alt modes",
       {Flags(0), Mode(1036, 0), Mode(1039, 0), Mode(2026, 2), Name("kitty(0.26.5)"), Secondary(1, 4000)},
       true, true, "\x1b[>27u", "\x1b[<u"},
      {"a terminal with the protocol that also knows the Alt modes",
       {Flags(0), Mode(1036, 2), Mode(1039, 2), Name("XTerm(400)")},
       true, false, "\x1b[>27u", "\x1b[<u"},
      {"xterm with its defaults: both set, both reset after",
       {Mode(1036, 2), Mode(1039, 2), Mode(2026, 0), Name("XTerm(379)"), Secondary(41, 379)},
       false, false, "\x1b[?1036h\x1b[?1039h", "\x1b[?1036l\x1b[?1039l"},
      {"xterm with metaSendsEscape: 1036 left as it is",
       {Mode(1036, 1), Mode(1039, 2), Name("XTerm(379)")},
       false, false, "\x1b[?1039h", "\x1b[?1039l"},
      {"xterm by name that does not report the modes: saved and restored",
       {Name("XTerm(354)")},
       false, false, "\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h", "\x1b[?1036;1039r"},
      {"xterm by its secondary attributes alone",
       {Secondary(41, 330)},
       false, false, "\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h", "\x1b[?1036;1039r"},
      {"xterm reporting one mode: the other saved",
       {Mode(1036, 2), Secondary(41, 330)},
       false, false, "\x1b[?1039s\x1b[?1039h\x1b[?1036h", "\x1b[?1036l\x1b[?1039r"},
      {"another terminal that reports the modes reset",
       {Mode(1036, 2), Mode(1039, 2), Name("mlterm(3.9.3)")},
       false, false, "\x1b[?1036h\x1b[?1039h", "\x1b[?1036l\x1b[?1039l"},
      {"libvterm: nothing known, nothing sent",
       {Mode(1036, 0), Mode(1039, 0), Mode(2026, 0), Secondary(0, 100)},
       false, false, "", ""},
      {"xterm reporting the modes unknown: left alone",
       {Mode(1036, 0), Mode(1039, 0), Name("XTerm(379)")},
       false, false, "", ""},
      {"modes that cannot change",
       {Mode(1036, 3), Mode(1039, 4), Name("XTerm(379)")},
       false, false, "", ""},
      {"a terminal that answers nothing but the device attributes", {}, false, false, "", ""},
      {"tmux by name: not xterm", {Name("tmux 3.3a"), Secondary(84, 0)}, false, false, "", ""},
      {"synchronized output set", {Mode(2026, 1)}, false, true, "", ""},
      {"synchronized output always set", {Mode(2026, 3)}, false, true, "", ""},
      {"synchronized output always reset", {Mode(2026, 4)}, false, false, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TerminalAnswers answers;
    for (const TerminalReply& reply : r.replies) answers.take(reply);
    const ModePlan plan = PlanModes(answers);
    EXPECT_EQ(plan.keyboardProtocol, r.keyboard);
    EXPECT_EQ(plan.synchronizedOutput, r.synchronized);
    // Built from the plan's own title flag, so these rows do not check whether that flag is right;
    // the title has a test of its own below.
    const TitleModes title = WindowTitleModes(plan.title);
    EXPECT_EQ(plan.enter, kPasteOn + r.enter + title.enter);
    // Paste is turned on before the answers' modes and off after them, so the two nest; the title
    // comes last both ways.
    EXPECT_EQ(plan.leave, r.leave + kPasteOff + title.leave);
  }
}

// The terminal's answers as it sends them, through the key decoder: the
// cursor shape goes back as reported, DECSCUSR 0 where it is not known.
TEST(TerminalModes, TheCursorShapeGoesBackAsTheTerminalReportedIt) {
  struct Row {
    const char* name;
    std::string bytes;
    const char* shape;
  };
  // In a DECRQSS answer the digit before $r is 1 where the terminal knew the request and 0 where
  // it did not. The first row's 1$r4 q carries shape 4 and gives ESC [ 4 SP q; an answer with no
  // number, a refusal and no answer all give 0.
  const Row rows[] = {
      {"xterm 379 set to an underline", "\x1bP1$r4 q\x1b\\\x1b[?64;1;2c", "\x1b[4 q"},
      {"xterm 379 with its defaults", "\x1bP1$r2 q\x1b\\\x1b[?64;1;2c", "\x1b[2 q"},
      {"kitty 0.26", "\x1b[?0u\x1bP1$r1 q\x1b\\\x1b[?62;c", "\x1b[1 q"},
      {"a shape reported without a number", "\x1bP1$r q\x1b\\\x1b[?62;c", "\x1b[0 q"},
      {"DECRQSS not known", "\x1bP0$r\x1b\\\x1b[?62;c", "\x1b[0 q"},
      {"no answer but the device attributes", "\x1b[?1;2c", "\x1b[0 q"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(PlanFromBytes(r.bytes).cursorShape, r.shape);
  }
}

// The terminal's name as it answers XTVERSION, through the key decoder:
// only kitty, foot, WezTerm and contour by their own spelling draw full
// blocks edge to edge; xterm draws them from the font, and tmux and screen
// answer for themselves while another terminal draws.
TEST(TerminalModes, OnlyTheNamesOfTerminalsThatDrawBlocksTurnTheGlyphFormOn) {
  struct Row {
    const char* name;
    std::string bytes;
    bool joins;
  };
  // Wraps a name as an XTVERSION answer, DCS > | text ST, and adds the device attributes that end
  // a terminal's answers. The std::string is needed because two C strings cannot be joined with +.
  const auto answer = [](const char* text) { return "\x1bP>|" + std::string(text) + "\x1b\\\x1b[?62;c"; };
  // The name has to match in case and be followed by a version, so Kitty(0.26.5), kittyish(1.0)
  // and a bare kitty all fail. The xterm row has its secondary attributes behind the device
  // attributes, and they too must decode as a reply.
  const Row rows[] = {
      {"kitty 0.26", "\x1b[?0u" + answer("kitty(0.26.5)"), true},
      {"foot", answer("foot(1.16.2)"), true},
      {"WezTerm", answer("WezTerm 20230712-072601-f4abf8fd"), true},
      {"contour", answer("contour 0.3.12.262"), true},
      {"xterm 379", answer("XTerm(379)") + "\x1b[>41;379;0c", false},
      {"tmux, whatever draws outside", answer("tmux 3.3a"), false},
      {"screen", answer("screen 4.09.00"), false},
      {"mlterm", answer("mlterm(3.9.3)"), false},
      {"another spelling", answer("Kitty(0.26.5)"), false},
      {"a longer name", answer("kittyish(1.0)"), false},
      {"a name without a version", answer("kitty"), false},
      {"an empty name", answer(""), false},
      {"kitty's type in the secondary attributes alone", "\x1b[>1;4000;29c\x1b[?62;c", false},
      {"no answer but the device attributes", "\x1b[?1;2c", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(PlanFromBytes(r.bytes).blockGlyphJoins, r.joins);
  }
}

// The entry's modes (keypad transmit) are set before any answer comes: they
// come first on the way in and last on the way out, and the plan made once
// the answers are in sends only what it adds.
TEST(TerminalModes, TheEntrysModesComeFirstAndLaterPlansOnlyAdd) {
  // Application cursor keys and application keypad; lx below puts both back to normal.
  const std::string kx = "\x1b[?1h\x1b=";
  const std::string lx = "\x1b[?1l\x1b>";
  const EntryModes st{kx, lx};
  const EntryModes rxvt{"\x1b=", "\x1b>"};
  // The last value says that the entry promises a title stack, so the title can be set before the
  // terminal has answered.
  const EntryModes kittyEntry{kx, lx, MouseUse::kNever, true};
  const std::string altOn = "\x1b[?1036h\x1b[?1039h";
  // Saved before they are set: a save made afterwards would store the new state, and the restore
  // would change nothing.
  const std::string altSaved = "\x1b[?1036;1039s" + altOn;
  struct Row {
    const char* name;
    EntryModes entry;
    std::vector<TerminalReply> replies;
    std::string enter;
    std::string leave;
    std::string added;  // sent when the answers are in
  };
  // The title's place in enter depends on when the stack is known: from the entry it leads
  // everything, from the terminal's name it ends the added bytes. On the way out it is popped last
  // either way. Bracketed paste waits for no answer, so it is never among the added bytes.
  const Row rows[] = {
      {"st: keypad transmit and bracketed paste", st, {}, kx + kPasteOn, kPasteOff + lx, ""},
      {"xterm: then the Alt modes, and the title by its name", st, {Mode(1036, 2), Mode(1039, 2), Name("XTerm(379)")},
       kx + kPasteOn + altOn + kTitleOn, "\x1b[?1036l\x1b[?1039l" + kPasteOff + lx + kTitleOff, altOn + kTitleOn},
      {"a terminal with the keyboard protocol and no name", st, {Flags(0)}, kx + kPasteOn + "\x1b[>27u",
       "\x1b[<u" + kPasteOff + lx, "\x1b[>27u"},
      {"kitty by its entry: the title first, before any answer", kittyEntry, {Flags(0), Name("kitty(0.26.5)")},
       kTitleOn + kx + kPasteOn + "\x1b[>27u", "\x1b[<u" + kPasteOff + lx + kTitleOff, "\x1b[>27u"},
      {"rxvt: its own keypad strings", rxvt, {}, "\x1b=" + kPasteOn, kPasteOff + "\x1b>", ""},
      {"an entry without keypad transmit", {}, {Name("XTerm(354)")}, kPasteOn + altSaved + kTitleOn,
       "\x1b[?1036;1039r" + kPasteOff + kTitleOff, altSaved + kTitleOn},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TerminalAnswers answers;
    for (const TerminalReply& reply : r.replies) answers.take(reply);
    // The plan with no answers yet, which stands for what was already sent at the start.
    const ModePlan before = PlanModes(TerminalAnswers{}, r.entry);
    const ModePlan plan = PlanModes(answers, r.entry);
    EXPECT_EQ(plan.enter, r.enter);
    EXPECT_EQ(plan.leave, r.leave);
    // Bytes already sent cannot be taken back, so the full plan must begin with the early one. A
    // mode that depends on an answer therefore has to be placed behind those that do not.
    EXPECT_EQ(before.enter + ModesAdded(before, plan), plan.enter);
    // Needed beside the check above, which would still hold if the early plan sent too much and
    // the addition were shorter by as much.
    EXPECT_EQ(ModesAdded(before, plan), r.added);
  }
}

// The title: named "Nuvo" only where the terminal keeps a title stack to
// give the user's title back from, by its entry or by its XTVERSION name.
TEST(TerminalModes, TheTitleIsSetOnlyWhereTheTerminalKeepsATitleStack) {
  struct Row {
    const char* name;
    bool entryStack;
    std::vector<TerminalReply> replies;
    bool title;
  };
  // Type 41 in the secondary attributes is enough for the Alt modes but not for the title, which
  // wants the name or the entry.
  const Row rows[] = {
      {"xterm by its name", false, {Name("XTerm(379)"), Secondary(41, 379)}, true},
      {"kitty by its name", false, {Flags(0), Name("kitty(0.26.5)")}, true},
      {"kitty by its entry, before any answer", true, {}, true},
      {"xterm by its secondary attributes alone: maybe another that goes by xterm's", false, {Secondary(41, 330)}, false},
      {"tmux", false, {Name("tmux 3.3a")}, false},
      {"mlterm", false, {Name("mlterm(3.9.3)")}, false},
      {"a terminal that answers nothing", false, {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TerminalAnswers answers;
    for (const TerminalReply& reply : r.replies) answers.take(reply);
    const ModePlan plan = PlanModes(answers, EntryModes{"", "", MouseUse::kNever, r.entryStack});
    EXPECT_EQ(plan.title, r.title);
    // Compared with the flag rather than just searched for, so the rows without a title also prove
    // that none is sent.
    EXPECT_EQ(plan.enter.find(kTitleOn) != std::string::npos, r.title);
    EXPECT_EQ(plan.leave.find(kTitleOff) != std::string::npos, r.title);
    EXPECT_EQ(plan.leave.find("\x1b]"), std::string::npos) << "the way out sets no title of its own: it pops the user's";
  }
}

// The mouse: from the start where the entry says the terminal reports it,
// once the terminal answers as one that does otherwise, never where the
// user keeps it; given back before the entry's keypad mode.
TEST(TerminalModes, TheMouseIsTakenWhereTheTerminalReportsItAndTheUserLetsIt) {
  // Mode 1000 reports button presses and 1006 selects the SGR form of the reports; they are turned
  // off in the reverse order.
  const std::string on = "\x1b[?1000;1006h";
  const std::string off = "\x1b[?1006;1000l";
  const std::string kx = "\x1b[?1h\x1b=";
  const std::string lx = "\x1b[?1l\x1b>";
  struct Row {
    const char* name;
    MouseUse use;
    std::vector<TerminalReply> replies;
    bool mouse;
    std::string enter;
    std::string leave;
    std::string added;
  };
  // With kAlways the mouse is in the early plan, so it is missing from the added bytes. With
  // kIfAnswered it takes a report of 1006 as changeable, or xterm's type 41 without such a report;
  // states 0 and 4 do not do. kNever overrules both. In the third row the early plan is kx and
  // paste, the report of 1006 adds the mouse, and the two together make enter.
  const Row rows[] = {
      {"the entry has kmous: from the start", MouseUse::kAlways, {}, true, kx + kPasteOn + on, off + kPasteOff + lx, ""},
      {"the entry has kmous, kitty answers", MouseUse::kAlways, {Flags(0)}, true, kx + kPasteOn + on + "\x1b[>27u",
       "\x1b[<u" + off + kPasteOff + lx, "\x1b[>27u"},
      {"no kmous, the terminal knows mode 1006", MouseUse::kIfAnswered, {Mode(1006, 2)}, true, kx + kPasteOn + on,
       off + kPasteOff + lx, on},
      {"no kmous, the terminal is xterm", MouseUse::kIfAnswered, {Mode(1036, 2), Mode(1039, 2), Secondary(41, 379)},
       true, kx + kPasteOn + on + "\x1b[?1036h\x1b[?1039h", "\x1b[?1036l\x1b[?1039l" + off + kPasteOff + lx,
       on + "\x1b[?1036h\x1b[?1039h"},
      {"no kmous, mode 1006 unknown", MouseUse::kIfAnswered, {Mode(1006, 0)}, false, kx + kPasteOn, kPasteOff + lx, ""},
      {"no kmous, mode 1006 that cannot be set", MouseUse::kIfAnswered, {Mode(1006, 4)}, false, kx + kPasteOn,
       kPasteOff + lx, ""},
      {"no kmous, no answers", MouseUse::kIfAnswered, {}, false, kx + kPasteOn, kPasteOff + lx, ""},
      {"--no-mouse, even in xterm", MouseUse::kNever, {Mode(1006, 2), Secondary(41, 379)}, false,
       kx + kPasteOn + "\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h", "\x1b[?1036;1039r" + kPasteOff + lx,
       "\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TerminalAnswers answers;
    for (const TerminalReply& reply : r.replies) answers.take(reply);
    // No row answers with a name, so the expected strings hold no title bytes.
    const EntryModes entry{kx, lx, r.use};
    const ModePlan before = PlanModes(TerminalAnswers{}, entry);
    const ModePlan plan = PlanModes(answers, entry);
    EXPECT_EQ(plan.mouse, r.mouse);
    EXPECT_EQ(plan.enter, r.enter);
    EXPECT_EQ(plan.leave, r.leave);
    EXPECT_EQ(before.enter + ModesAdded(before, plan), plan.enter);
    EXPECT_EQ(ModesAdded(before, plan), r.added);
  }
}

TEST(TerminalModes, TheQueriesAskForEveryAnswerThePlanUses) {
  const std::string q = ModeQueries();
  // In order: the keyboard flags, the states of the two Alt modes, synchronized output and the SGR
  // mouse, the cursor shape by DECRQSS, the name by XTVERSION, and the secondary attributes. A
  // query dropped here would leave its part of the plan at what it is for a silent terminal.
  for (const char* query : {"\x1b[?u", "\x1b[?1036$p", "\x1b[?1039$p", "\x1b[?2026$p", "\x1b[?1006$p",
                            "\x1bP$q q\x1b\\", "\x1b[>0q", "\x1b[>c"}) {
    // PrintToString writes the control bytes as escapes, so a failure's message does not send the
    // query to the terminal it is read on.
    EXPECT_NE(q.find(query), std::string::npos) << ::testing::PrintToString(std::string(query));
  }
  // The secondary request, ESC [ > c, does not match this search because of its >. Terminals
  // answer in order, so the device attributes can mark the end of the answers only if nothing is
  // asked after them.
  EXPECT_EQ(q.find("\x1b[c"), std::string::npos) << "the device attributes request is sent last, by the caller";
}

}  // namespace
}  // namespace nuvo
