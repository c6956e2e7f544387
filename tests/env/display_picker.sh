#!/usr/bin/env bash
# display_picker.sh: an X server that holds a display number only through its abstract socket
# (as a chroot's host or a container's neighbour does: no lock file, no socket file in sight)
# does not stop the environment: it comes up on another number. Two ways: the picker sees the
# abstract socket and passes the number over; and, blinded to it, it sees its own Xvfb end at
# once and moves on to the next number, saying so.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
state=${ORVA_TESTENV:?}
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work=$state/display-picker
rm -rf "$work"
mkdir -p "$work"
holder=

# The first number from FROM (by default :90) up that nobody holds in any way (an X server
# outside this root may hold lower ones through their abstract sockets alone): one the test can
# hold itself.
first_free() {
    local n
    for (( n = ${1:-90}; n < 190; n++ )); do
        orva_display_taken "$n" || { echo "$n"; return; }
    done
    return 1
}

# hold: a process listens on the abstract socket of the first free display number and nothing
# else; sets held to that number. Another X server can take the number between the look and the
# bind (environments start beside this test): the holder then ends, and the next free number is
# tried.
hold() {
    local from=90 i
    while held=$(first_free "$from"); do
        python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
s.listen(1)
print("held", flush=True)
time.sleep(600)
' "$held" >"$work/holder.out" 2>&1 &
        holder=$!
        for (( i = 0; i < 600; i++ )); do
            grep -q held "$work/holder.out" && return 0
            orva_running "$holder" || break
            sleep 0.05
        done
        release
        from=$(( held + 1 ))
    done
    return 1
}

release() {
    if [ -n "$holder" ]; then
        kill "$holder" 2>/dev/null
        wait "$holder" 2>/dev/null
        holder=
    fi
}

cleanup() {
    release
    bash "$(dirname "${BASH_SOURCE[0]}")/stop" "$work/env" >/dev/null 2>&1
    orva_xvfb_stop "$work/blind.pid"
}
trap cleanup EXIT

xvfb_on() { orva_recorded_alive "$1" Xvfb && [ "$(cut -d' ' -f2 "$1")" = "$2" ]; }

held=
check "a free display number is held through its abstract socket alone" hold
echo "the held display: :$held"

# 1. The whole environment, as the tests start it: one prefix on a display of its own.
start_status=0
bash "$(dirname "${BASH_SOURCE[0]}")/start" --templates "$state" "$work/env" \
    "$state/probe.exe" 96 >"$work/start.log" 2>&1 || start_status=$?
check "the environment comes up beside the held display (see $work/start.log)" [ "$start_status" -eq 0 ]
# shellcheck source=/dev/null
display=$( (. "$work/env/env" && echo "$ORVA_DISPLAY_96") 2>/dev/null)
check "its display is another number than :$held (got '$display')" \
    [ -n "$display" ] && [ "$display" != ":$held" ]
check "its Xvfb runs on that display" xvfb_on "$work/env/xvfb-96.pid" "$display"
bash "$(dirname "${BASH_SOURCE[0]}")/stop" "$work/env"

# 2. A picker blind to the abstract socket tries the held number, whose Xvfb ends at once. It
# starts at that number: on a busy machine a lower one that was held a moment ago may be free
# by now, and it would take that one without ever trying the held one.
orva_display_taken() { [ -e "/tmp/.X11-unix/X$1" ] || [ -e "/tmp/.X$1-lock" ]; }
ORVA_TOOL="display-picker"
picked_status=0
orva_xvfb_start "$work/blind.pid" "$work/blind-xvfb.log" "$held" 2>"$work/blind.err" ||
    picked_status=$?
check "the blind picker still starts an Xvfb" [ "$picked_status" -eq 0 ]
check "on another number than :$held (got '${ORVA_DISPLAY:-}')" \
    [ -n "${ORVA_DISPLAY:-}" ] && [ "${ORVA_DISPLAY:-}" != ":$held" ]
check "its Xvfb runs on that display" xvfb_on "$work/blind.pid" "${ORVA_DISPLAY:-}"
check "it said that :$held could not be taken and which log to read" \
    grep -q "could not take :$held (see $work/blind-xvfb.log)" "$work/blind.err"

checks_done
