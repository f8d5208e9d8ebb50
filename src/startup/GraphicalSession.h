// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether Qt can reach a display, judged before QApplication exists: without one, Qt's xcb
// plugin aborts the program with a message that blames the installation.

#include <string>

// True when the environment names a display (DISPLAY or WAYLAND_DISPLAY), or when Qt's
// platform is chosen by hand (QT_QPA_PLATFORM, or -platform among the arguments), as the
// offscreen tests do: Qt is then trusted to know what it does.
bool GraphicalSessionExpected(int argc, char* argv[]);

// The folder that holds kelvory-csv and kelvory-listen: beside this program once
// installed, in tools/ beside src/ in a build tree; empty when neither holds them.
std::string CommandLineProgramsFolder();
