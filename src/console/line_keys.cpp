/*
 * Maps a key to its line editor action by searching one constant table in order, with a fallback
 * for keys it does not hold. The same table is handed out whole, so a reader of the bindings and
 * the lookup cannot disagree. Several keys may share one edit, but a key listed twice would take
 * only its first entry.
 */
#include "console/line_keys.h"

#include <algorithm>

namespace nuvo {
namespace {

// X and C only shorten the table's rows: X wraps a scan code, C a character code. The two number
// ranges overlap, so the wrapper matters: X(75) is the left arrow, C(75) the letter K.
constexpr Key X(std::uint8_t s) { return Key::Extended(s); }
constexpr Key C(std::uint8_t c) { return Key::Char(c); }

// Users find these keys described in the manual page (doc/nuvo.6, LINE
// EDITING): a change here is a change there.
constexpr KeyBinding kBindings[] = {
    {C(code::kEnter), Edit::kFinish},
    {C(code::kBackspace), Edit::kBackspace},
    {X(scan::kDelete), Edit::kDelete},
    {C(code::kEsc), Edit::kEmpty},
    {C(code::kCtrlU), Edit::kEmpty},
    {X(scan::kLeft), Edit::kLeft},
    {C(code::kCtrlBracket), Edit::kLeft},
    {X(scan::kRight), Edit::kRight},
    {C(code::kCtrlBackslash), Edit::kRight},
    {X(scan::kHome), Edit::kHome},
    {C(code::kCtrlK), Edit::kHome},
    {X(scan::kEnd), Edit::kEnd},
    {C(code::kCtrlN), Edit::kEnd},
    {X(scan::kCtrlLeft), Edit::kWordLeft},
    {C(code::kCtrlB), Edit::kWordLeft},
    {X(scan::kCtrlRight), Edit::kWordRight},
    {C(code::kCtrlF), Edit::kWordRight},
    {X(scan::kCtrlEnd), Edit::kDeleteToEnd},
    {C(code::kCtrlE), Edit::kDeleteToEnd},
    {X(scan::kInsert), Edit::kToggleInsert},
    {C(code::kCtrlR), Edit::kToggleInsert},
    {C(code::kTab), Edit::kTab},
    {C(code::kCtrlJ), Edit::kIgnore},
    {C(code::kCtrlT), Edit::kIgnore},  // the function-key line is not shown
    {C(code::kCtrlC), Edit::kBreak},
    {C(code::kCtrlG), Edit::kBeep},
    {C(code::kCtrlL), Edit::kBeep},
    {C(code::kCtrlCaret), Edit::kBeep},
    {C(code::kCtrlUnderscore), Edit::kBeep},
    // The function keys have no definitions.
    {X(scan::FunctionKey(scan::kF1, 1)), Edit::kIgnore},
    {X(scan::FunctionKey(scan::kF1, 2)), Edit::kIgnore},
    {X(scan::FunctionKey(scan::kF1, 3)), Edit::kIgnore},
    {X(scan::FunctionKey(scan::kF1, 4)), Edit::kIgnore},
    {X(scan::FunctionKey(scan::kF1, 5)), Edit::kIgnore},
    {X(scan::FunctionKey(scan::kF1, 6)), Edit::kIgnore},
    {X(scan::FunctionKey(scan::kF1, 7)), Edit::kIgnore},
    {X(scan::FunctionKey(scan::kF1, 8)), Edit::kIgnore},
    {X(scan::FunctionKey(scan::kF1, 9)), Edit::kIgnore},
    {X(scan::kF10), Edit::kIgnore},
    {X(scan::kF11), Edit::kIgnore},
    {X(scan::kF12), Edit::kIgnore},
};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const KeyBinding> LineEditorBindings() { return kBindings; }

// Char(13) finds the table's Enter row and gives kFinish, but AltCode(13) returns kEnterChar
// before the search and puts character 13 into the line.
Edit EditFor(Key key) {
  if (key.altCode) return Edit::kEnterChar;  // the table's keys are never typed as codes
  // Key equality compares code, scan and altCode together, so a row matches only the exact form of
  // key it was built with.
  const auto* found = std::find_if(std::begin(kBindings), std::end(kBindings),
                                   [key](const KeyBinding& b) { return b.key == key; });
  if (found != std::end(kBindings)) return found->edit;
  return key.extended() ? Edit::kBeep : Edit::kEnterChar;
}

}  // namespace nuvo
