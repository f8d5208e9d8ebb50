#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The folders of the QtCore-only library include nothing from the windows or from the
# handlers that reach into them, and no Qt header beyond QtCore's: the compiler alone
# would let a handler's header that needs only QtCore slip back into the core.
# Usage: core-layers.sh SOURCE-DIR
set -u
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

core=("$source_dir"/src/decoding "$source_dir"/src/loading "$source_dir"/src/presentation)
qtcore=$(ls /usr/include/x86_64-linux-gnu/qt6/QtCore /usr/include/qt6/QtCore 2>/dev/null)
check "QtCore's headers are found" grep -qx QString <<<"$qtcore"

upward=$(grep -rn --include='*.h' --include='*.cpp' -E '#include "(windows|handlers)/' "${core[@]}")
check "no core file includes a window or handler header" test -z "$upward"
[ -z "$upward" ] || echo "$upward"

foreign=""
while IFS= read -r header; do
    grep -qx "$header" <<<"$qtcore" || foreign+="$header "
done < <(grep -rhoE --include='*.h' --include='*.cpp' '#include <Q[A-Za-z]*>' "${core[@]}" |
    sed -E 's/#include <(.*)>/\1/' | sort -u)
check "every Qt header of the core is a QtCore header" test -z "$foreign"
[ -z "$foreign" ] || echo "not in QtCore: $foreign"

end_checks
