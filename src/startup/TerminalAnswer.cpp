// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/TerminalAnswer.h"

#include "startup/GraphicalSession.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// KELVORY_EXAMPLES_DIR is joined to the neighbouring literals at compile time, so the help names
// the examples' folder.
constexpr char Usage[] =
    "Usage: kelvory\n"
    "       kelvory --help | --version\n"
    "Opens Kelvory's window, which reads logs and recordings of the CW telemetry beacon of\n"
    "AMSAT-OSCAR 7 (AO-7), listens to a receiver's audio (File, Listen) and shows each\n"
    "frame's 24 channels in engineering units. Everything else is done in the window.\n"
    "\n"
    "The window needs a graphical session (DISPLAY or WAYLAND_DISPLAY). Without one, use\n"
    "the command-line programs: kelvory-csv prints the table of every frame in a log or a\n"
    "recording, kelvory-listen prints the beacon log of a recording (see their --help).\n"
    "A sample log and recording to try are in " KELVORY_EXAMPLES_DIR ".\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// Reports failure when either the write or the flush fails, so a failed write to stdout shows in
// the exit status.
bool Print(const char* text)
{
    return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

} // namespace

std::optional<int> AnswerInTerminal(int argc, char* argv[])
{
    // Help and version are answered only when the option is the sole argument; anything else falls
    // through to the session check.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        return Print(Usage) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        return Print("kelvory " KELVORY_VERSION "\n") ? 0 : 1;
    }
    // A display or a hand-picked platform means the window opens, so no exit status is returned.
    if (GraphicalSessionExpected(argc, argv)) {
        return std::nullopt;
    }
    const std::string folder = CommandLineProgramsFolder();
    // With a folder, " in " and its path follow kelvory-listen; with none, both %s are empty.
    std::fprintf(stderr,
                 "kelvory: the window needs a graphical session (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set); the command-line programs kelvory-csv and "
                 "kelvory-listen%s%s work without one.\n",
                 folder.empty() ? "" : " in ", folder.c_str());
    return 1;
}
