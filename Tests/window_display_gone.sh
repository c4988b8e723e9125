#!/bin/sh
# The display going away under a running program (the X server ends first at a logout) ends it without a fault of
# its own: no sanitizer report on the way out.
# Arguments: the program, its content root, a work folder.
program=$1
root=$2
work=$3
command -v Xvfb >/dev/null 2>&1 || exit 77
rm -rf "$work" && mkdir -p "$work/run" && chmod 700 "$work/run"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -s "$work/display" ]; then kill $server; exit 77; fi
DISPLAY=":$(cat "$work/display")" XDG_RUNTIME_DIR="$work/run" KOVI_TRACE=8 \
    "$program" --root "$root" --user "$work/user" >"$work/output" 2>&1 &
program_pid=$!
# The scene is up once a sprite has moved.
i=0
while ! grep -q "DoUp" "$work/output" && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
kill $server
wait $server
wait $program_pid
if grep -q "ERROR: AddressSanitizer\|runtime error" "$work/output"; then
    cat "$work/output"
    exit 1
fi
exit 0
