# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the scripts that drive the real kelvory window on a virtual display, most of
# them listening to a synthetic pass (bench/listen_hour.sh, tools/listen-picture.sh,
# tools/partial-picture.sh). The caller sets `set -euo pipefail`,
# keeps its own `pids` array (ended by live_cleanup) and chooses a scratch folder.

# Ends what live_* started, the newest first.
live_cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
}

live_need() { # programs...: stops with a message when one is missing
    local program
    for program in "$@"; do
        if [[ $program == */* ]]; then
            [[ -x $program ]] || {
                echo "$0: $program is not built" >&2
                exit 1
            }
        else
            command -v "$program" >/dev/null || {
                echo "$0: $program is not installed" >&2
                exit 1
            }
        fi
    done
}

# A sound server of our own in folder: a null sink "beacon" to play into, and a real source
# "radio" remapped from its monitor and made the default, as a radio's sound card would be.
# Exports PULSE_SERVER.
live_sound_server() { # folder
    local folder=$1 i
    mkdir -p "$folder"
    export PULSE_SERVER=unix:$folder/native
    HOME=$folder XDG_RUNTIME_DIR=$folder XDG_CONFIG_HOME=$folder \
        pulseaudio --daemonize=no --system=false -n --exit-idle-time=-1 --use-pid-file=false \
        --log-level=error --disable-shm=true \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$folder/native" \
        -L "module-null-sink sink_name=beacon sink_properties=device.description=Receiver-output" \
        -L "module-remap-source source_name=radio master=beacon.monitor source_properties=device.description=Radio" \
        >/dev/null 2>"$folder/server.log" &
    pids+=($!)
    for ((i = 0; ; ++i)); do
        pactl info >/dev/null 2>&1 && break
        ((i < 100)) || {
            echo "$0: pulseaudio does not answer" >&2
            cat "$folder/server.log" >&2
            exit 1
        }
        sleep 0.1
    done
    pactl set-default-source radio
}

# A virtual display on the first free number. Exports DISPLAY.
live_display() { # WIDTHxHEIGHT
    local display
    exec 5<> <(:)
    Xvfb -displayfd 5 -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    read -r -t 10 display <&5 || {
        echo "$0: Xvfb did not start" >&2
        exit 1
    }
    exec 5<&-
    export DISPLAY=:$display
}

# Starts kelvory with home as its home folder and settings of its own, and chooses File,
# Listen from its menu. Sets kelvory_pid and log (the log File, Listen began).
live_listen() { # kelvory home output-file
    local kelvory=$1 home=$2 output=$3 window i
    mkdir -p "$home"
    HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=xcb "$kelvory" >"$output" 2>&1 &
    kelvory_pid=$!
    pids+=("$kelvory_pid")
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kelvory$' | head -n 1) || {
        echo "$0: the window did not appear" >&2
        exit 1
    }
    # File, Listen: the second entry of the File menu, at the left of the menu bar.
    sleep 1
    xdotool mousemove --window "$window" 15 10 click 1
    sleep 0.5
    xdotool key Down Down Return
    log=
    for ((i = 0; i < 100; ++i)); do
        log=$(find "$home" -maxdepth 1 -name 'ao7-*.txt' | head -n 1)
        [[ -n $log ]] && return 0
        sleep 0.1
    done
    echo "$0: File, Listen wrote no log" >&2
    cat "$output" >&2
    exit 1
}
