// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What kelvory answers in the terminal instead of opening its window: --help, --version,
// and a line of its own when there is no graphical session to open it in.

#include <optional>

// The exit status when the program should end without a window; none when the window
// should open.
std::optional<int> AnswerInTerminal(int argc, char* argv[]);
