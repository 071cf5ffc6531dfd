// Screens are routines that activate one another as nested calls. A command
// screen reads one command at the prompt and tries every rule of its list.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_console.h"
#include "screens/activation_chain.h"

namespace nuvo {

using Screen = void (*)(TextConsole&);

// The stack the chain itself may not use: the program below the first
// activation, the deepest drawing and waiting at the top of the chain, and
// the unwinding of an end of the program from there.
constexpr std::uint64_t kStackReserve = std::uint64_t{64} * 1024;

// Stack bytes one activation takes, with room to spare, in this build.
std::uint64_t StackPerActivation();

// The activation limit for a stack of `stackBytes` (nothing: a stack without
// limit): as many activations as fit beside kStackReserve, at most
// kMaxActivations, at least 1.
int ActivationCapForStack(std::optional<std::uint64_t> stackBytes);

// Runs `screen` as a nested activation and returns when it returns. Stops
// the program with "Out of stack space" when the console's chain is at its
// limit.
void Activate(TextConsole& console, Screen screen);

// Activations on the console's chain right now.
int ActivationDepth(const TextConsole& console);

struct CommandRule {
  char letter;  // lowercase; its uppercase matches too
  Screen target;
};

// The prompt at the top right: "Command:" in the colour in effect at row 2,
// column 68, and the line read at column 76.
std::string CommandPrompt(TextConsole& console);
// The same prompt, offering while it reads the words the screen marked (see
// MarkWord) whose letter is one of `letters`; the marks go when it returns.
std::string CommandPrompt(TextConsole& console, std::string_view letters);

// Tries every rule in order against the whole command, exactly as typed;
// a match activates its screen, and the next rule is tried when it returns.
void RunRules(TextConsole& console, const std::string& command, std::initializer_list<CommandRule> rules);

// The prompt, offering the marked words whose letter one of `rules` takes.
std::string PromptForRules(TextConsole& console, std::initializer_list<CommandRule> rules);
// A command screen's last two steps: that prompt, then the rules against
// what it read. Inlined into the screen, so that the deepest chain of
// screens carries no frame of its own for it: in the browser the chain's
// frames share one fixed stack.
[[gnu::always_inline]] inline void PromptAndRunRules(TextConsole& console, std::initializer_list<CommandRule> rules) {
  RunRules(console, PromptForRules(console, rules), rules);
}

}  // namespace nuvo
