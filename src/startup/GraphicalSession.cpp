// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/GraphicalSession.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// A variable set to the empty string counts as unset, just as if it were absent.
bool Set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt reads "-platform NAME", and "--platform NAME" alike.
bool PlatformArgument(int argc, char* argv[])
{
    // The loop stops one argument short of the end, so the option counts only when a name follows
    // it.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool GraphicalSessionExpected(int argc, char* argv[])
{
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM") ||
           PlatformArgument(argc, argv);
}

std::string CommandLineProgramsFolder()
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Where the program's own path cannot be read, no folder is reported.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const fs::path folder = program.parent_path();
    // The installed layout, beside the program, is tried before the build tree's tools folder;
    // only kelvory-csv is looked for.
    for (const fs::path& candidate : {folder, folder.parent_path() / "tools"}) {
        if (fs::exists(candidate / "kelvory-csv", error)) {
            return candidate.lexically_normal().string();
        }
    }
    return {};
}
