# SPDX-License-Identifier: MIT
# Sourced by the Windows program's end-to-end tests: tests/e2e/common.sh, with
# a window manager on the X server, since under Wine without one nothing has
# the keyboard focus and no window has a caption, and Wine's server for the
# prefix ended with the test, so that the next test's Wine desktop opens on the
# next test's display.

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"
: "${WINEPREFIX:?must name the Wine prefix, as CTest sets it}"
wine=${TAMBERLOW_WINE:?must name the Wine loader for the build, as CTest sets it}

end_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}
at_exit+=(end_wine)

# An X server of its own with openbox managing its windows. Whatever ran in the
# prefix before, such as the layout tool, ran without a display: its Wine server
# goes first, so that the next program opens the desktop on this display.
start_desktop() {
    end_wine
    start_x_server
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    started+=($!)
    poll 10 window_manager_running || die "openbox did not start: $(cat "$work/openbox.log")"
}
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Standard error as Wine passes it on, with CR LF line ends, turned into lines.
program_errors() { tr -d '\r' <"$work/stderr"; }
