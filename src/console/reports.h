// Runs the program and turns every way it stops into an exit status: a
// normal end, the break report, or the fatal report.
#pragma once

#include <functional>

#include "console/text_console.h"

namespace nuvo {

int RunWithReports(TextConsole& console, const std::function<void()>& program);

}  // namespace nuvo
