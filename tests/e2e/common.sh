# SPDX-License-Identifier: MIT
# Sourced by the end-to-end tests: a private X server, the program under test
# started in it, its windows found and pictured, and everything ended on exit,
# after the program's standard error has been shown if the test failed. Sets
# e2e_dir, work (a temporary folder), runtime (XDG_RUNTIME_DIR in it), patience
# and sanitized; defines the functions below and those of tests/checks.sh.

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$e2e_dir/../checks.sh"
runtime=$work/runtime
mkdir -m 700 "$runtime"
started=()

# Where the windows' own layout tables put things, in pixels: client_width and
# client_height of the main window below its menu bar, scene_left and scene_top
# of the scene in it, centre_<button> of each button there, about_width and
# about_height of the About dialog.
layout=$(XDG_RUNTIME_DIR=$runtime "${TAMBERLOW_WINDOW_LAYOUT:?must name the window-layout tool, as CTest sets it}") \
    || die "the window-layout tool could not say where the windows put things"
eval "$layout"

# Asks everything started to end, the last first, so that servers remove their
# sockets and lock files; what lingers is killed.
end_all() {
    local i pid
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        pid=${started[i]}
        if kill -TERM "$pid" 2>/dev/null; then
            poll 2 ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
}
# Whether process PID is gone, or has ended and is only waiting to be reaped.
ended() { ! grep -qs '^State:[[:space:]]*[^Z]' "/proc/$1/status"; }
# A failed test shows what the program said, which goes with the work folder.
show_program_errors() {
    if [ "$exit_status" != 0 ] && [ -s "$work/stderr" ]; then
        echo "The program's standard error:" >&2
        cat "$work/stderr" >&2
    fi
}
at_exit+=(end_all show_program_errors)

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# The sanitizers slow the program down several times, so the tests wait longer
# and assert the same: CTest gives the factor, by which it also lengthens their
# time-outs, and sanitized is 1 under them.
patience=${TAMBERLOW_PATIENCE:-1}
sanitized=$((patience > 1))

# Milliseconds to wait for something that takes SECONDS in an optimised build.
limit_ms() { awk -v s="$1" -v p="$patience" 'BEGIN { printf "%d", s * p * 1000 }'; }

# Every wait ends as soon as what it waits for has come: its limit costs time
# only when something is wrong, and a busy machine only makes it wait longer.
# The fixed sleeps left in the tests are the spans over which a check sees that
# nothing happens (no stamp, no window closing): a busy machine can hide a fault
# from them, never fail a sound program.

# Runs COMMAND every 50 ms until it succeeds or SECONDS (times the patience)
# pass. Its arguments are expanded once, by the caller, so a condition that
# must be looked at afresh each time goes into a function: poll 3 no_window_titled
# "About The Author", not poll 3 test -z "$(windows_titled "About The Author")".
poll() {
    local end=$(($(now_ms) + $(limit_ms "$1")))
    shift
    until "$@"; do
        (($(now_ms) < end)) || return 1
        sleep 0.05
    done
}

# await PID SECONDS COMMAND...: polls as poll does while process PID runs, and
# gives up at once when it has ended, since what it was to bring will not come.
# A start on a loaded machine, paging in its libraries beside parallel builds,
# can take many times as long as on a quiet one: starts wait up to start_limit.
await() {
    local pid=$1 end=$(($(now_ms) + $(limit_ms "$2")))
    shift 2
    until "$@"; do
        ! ended "$pid" && (($(now_ms) < end)) || return 1
        sleep 0.05
    done
}
readonly start_limit=60

# A server that resets when its last client leaves also drops every connection
# still in its handshake: a poll's xdotool leaving just as the program connects
# would leave the program "could not connect to display". So it never resets.
start_x_server() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    started+=($!)
    await $! $start_limit grep -q '^[0-9][0-9]*$' "$work/display" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(head -1 "$work/display")
    unset XAUTHORITY
}

# A private session bus that starts no services of its own: what a test needs on
# it, the test starts. Sets DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    cat >"$work/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    : >"$work/bus-address"
    dbus-daemon --config-file="$work/session.conf" --nofork --print-address=3 \
        3>"$work/bus-address" >"$work/bus.log" 2>&1 &
    started+=($!)
    await $! $start_limit grep -q '^unix:' "$work/bus-address" \
        || die "the session bus did not start: $(cat "$work/bus.log")"
    export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus-address")
}

# The accessibility bus of at-spi2-core as a desktop session starts it, on the
# session bus and the X server: the bus launcher, the bus it launches, and the
# registry that lists the programs on it. Needs start_session_bus first.
start_accessibility_bus() {
    local launcher
    XDG_RUNTIME_DIR=$runtime /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
    launcher=$!
    started+=("$launcher")
    await "$launcher" $start_limit accessibility_bus_address >/dev/null \
        || die "the accessibility bus did not start: $(cat "$work/at-spi.log")"
    started+=($(children_of "$launcher"))
    /usr/libexec/at-spi2-registryd >>"$work/at-spi.log" 2>&1 &
    started+=($!)
    await $! $start_limit registry_listening || die "the accessibility registry did not start: $(cat "$work/at-spi.log")"
}
# The processes whose parent is PID.
children_of() { { grep -ls "^PPid:[[:space:]]*$1\$" /proc/[0-9]*/status || true; } | cut -d/ -f3; }
accessibility_bus_address() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        2>/dev/null | awk '{ print $1 }'
}
registry_listening() {
    dbus-send --bus="$(accessibility_bus_address)" --print-reply=literal --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry 2>/dev/null \
        | grep -qw true
}

# Starts [NAME=VALUE...] PROGRAM [ARGUMENT...] as a user's desktop would, with
# its standard error in $work/stderr and leaks inside system libraries left out
# of LeakSanitizer's report. Sets program_pid; $work/status receives the exit status.
start_program() {
    rm -f "$work/status" "$work/pid"
    (
        env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
            LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$runtime" \
            LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$e2e_dir/lsan.supp:print_suppressions=0" \
            "$@" >"$work/stdout" 2>"$work/stderr" &
        echo $! >"$work/pid"
        status=0
        wait $! || status=$?
        echo $status >"$work/status"
    ) &
    started+=($!)
    await $! $start_limit test -s "$work/pid"
    program_pid=$(cat "$work/pid")
    started+=("$program_pid")
}

program_exited() { test -s "$work/status"; }

# Visible windows of the program under test whose title is exactly TITLE. A
# window manager may title its frames as the windows they hold (mutter 48 draws
# them in a client of its own); without --all, xdotool would list the windows
# that match either the process or the title.
windows_titled() { xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null || true; }
no_window_titled() { [ -z "$(windows_titled "$1")" ]; }

window_geometry() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$WIDTH $HEIGHT"
}

# The first visible window titled TITLE whose width is (or, with !, is not) WIDTH.
window_titled() {
    local title=$1 width=$2 window size
    for window in $(windows_titled "$title"); do
        size=$(window_geometry "$window") || continue
        case $width in
            !*) [ "${size%% *}" != "${width#!}" ] && { echo "$window"; return 0; } ;;
            *) [ "${size%% *}" = "$width" ] && { echo "$window"; return 0; } ;;
        esac
    done
    return 1
}

# Waits up to SECONDS for window_titled TITLE WIDTH while the program runs; prints its id.
wait_window() { await "$program_pid" "$1" window_titled "$2" "$3"; }

# Fails when the sanitizers reported anything on the program's standard error.
check_sanitizers() {
    if grep -qE "ERROR: (LeakSanitizer|AddressSanitizer)|runtime error" "$work/stderr"; then
        fail "${1:+$1: }the sanitizers reported errors:"
        cat "$work/stderr" >&2
    fi
}

# Closes the main window WINDOW as its close box does: the program should end
# with status 0 and no report from the sanitizers.
close_main_window() {
    local status
    "$e2e_dir/x11-client" close "$1"
    poll 10 program_exited || die "asking the window to close should end the program"
    status=$(cat "$work/status")
    [ "$status" = 0 ] || fail "closing the window should exit with status 0, not $status"
    check_sanitizers
}

capture() { import -window "$1" "ppm:$2"; }

# Finds the scene in the window: the background exactly, scene_left from the
# left and scene_top below the menu bar. Sets menu_height. Waits for the first
# painting.
find_scene() { poll 5 scene_shown "$@"; }
scene_shown() {
    local window=$1 background=$2 height
    capture "$window" "$work/located.ppm"
    height=$(($(window_geometry "$window" | cut -d' ' -f2) - client_height))
    for menu_height in $height $(seq 0 80); do
        ((menu_height >= 0)) || continue
        same_pictures "$background" "$work/located.ppm[$scene_size+$scene_left+$((scene_top + menu_height))]" 2>/dev/null \
            && return 0
    done
    return 1
}

# Sets scene_size from a PPM picture.
set_scene_size() { scene_size=$(identify -format '%wx%h' "$1"); }

# Captures the scene of WINDOW into FILE.
capture_scene() {
    capture "$1" "$work/whole.ppm"
    convert "$work/whole.ppm" -crop "$scene_size+$scene_left+$((scene_top + menu_height))" +repage "ppm:$2"
}

# Centre of the button named NAME: prints x y in pixels of the window.
button_centre() {
    local centre=centre_$1 x y
    read -r x y <<<"${!centre}"
    echo "$x" $((y + menu_height))
}
click_start() { click_at "$1" $(button_centre cmdStart); }
click_stop() { click_at "$1" $(button_centre Command1); }
click_clear() { click_at "$1" $(button_centre cmdClear); }
click_about() { click_at "$1" 40 $((menu_height / 2)); }
click_at() { xdo mousemove --window "$1" "$2" "$3" click 1; }

# xdotool, bounded: some of its waits have no end of their own.
xdo() { timeout 10 xdotool "$@"; }

# Gives WINDOW the keyboard focus, as a window manager would, and presses KEYS.
press() {
    local window=$1
    shift
    xdo windowfocus --sync "$window" key "$@"
}

# Starts a Wayland compositor with Xwayland, as COMMAND... followed by the one
# program it is to start; NAME names it in messages and its log. That command
# writes down DISPLAY and XAUTHORITY as the compositor sets them for
# its Xwayland, then waits; the compositor ends when it ends. Exports both.
start_compositor() {
    local name=$1 waiter
    shift
    # Xwayland listens in /tmp/.X11-unix only when the folder is as a desktop's
    # start-up leaves it: sticky and writable by everyone.
    if [ "$(stat -c %a /tmp/.X11-unix 2>/dev/null)" != 1777 ]; then
        mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix \
            || die "/tmp/.X11-unix should be a folder with mode 1777 for the compositor's Xwayland"
    fi
    printf '#!/bin/sh\nprintf "%%s\\n" "$$" "$DISPLAY" "${XAUTHORITY-}" >%q.part && mv %q.part %q && exec sleep infinity\n' \
        "$work/xwayland" "$work/xwayland" "$work/xwayland" >"$work/report-display"
    chmod +x "$work/report-display"
    XDG_RUNTIME_DIR=$runtime "$@" "$work/report-display" >"$work/$name.log" 2>&1 &
    started+=($!)
    await $! $start_limit test -s "$work/xwayland" || die "$name did not start its Xwayland: $(cat "$work/$name.log")"
    { read -r waiter && read -r DISPLAY && read -r XAUTHORITY; } <"$work/xwayland"
    started+=("$waiter")
    export DISPLAY XAUTHORITY
    [ -n "$DISPLAY" ] || die "$name set no DISPLAY: $(cat "$work/$name.log")"
}

# The property PROPERTY of WINDOW, as xprop prints it.
property() { xprop -id "$1" "$2"; }
allowed_actions() { property "$1" _NET_WM_ALLOWED_ACTIONS | grep _NET_WM_ACTION_; }
has_state() { property "$1" _NET_WM_STATE | grep -qw "$2"; }
