// Screens are routines that activate one another as nested calls. A command
// screen reads one command at the prompt and tries every rule of its list.
#pragma once

#include <initializer_list>
#include <string>

#include "console/text_console.h"

namespace nuvo {

using Screen = void (*)(TextConsole&);

// How deep the chain of activations may grow before the program stops with
// "Out of stack space".
constexpr int kMaxActivations = 4096;

// Runs `screen` as a nested activation and returns when it returns.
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

// Tries every rule in order against the whole command, exactly as typed;
// a match activates its screen, and the next rule is tried when it returns.
void RunRules(TextConsole& console, const std::string& command, std::initializer_list<CommandRule> rules);

}  // namespace nuvo
