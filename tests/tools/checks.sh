# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the shell test scripts: counts checks and closes with the summary CTest shows.
passed=0
failed=0

check() { # name, then a command that succeeds when the case holds
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}

# The closing line, and the script's status: failure when any check failed.
end_checks() {
    echo "$passed passed, $failed failed"
    test "$failed" -eq 0
}
