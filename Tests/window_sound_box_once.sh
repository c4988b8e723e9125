#!/bin/sh
# On a machine without a sound device the Sound Error box comes at the first start only: it is answered once, and
# every later start says it in one line on the terminal and one in the trace, with no box in the user's way.
# Run on a display of its own (run_on_virtual_display.sh), with no window manager.
# Arguments: the program, its content root, a work folder. 77 (skipped) without xdotool.
program=$1
root=$2
work=$3
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$work" && mkdir -p "$work/run" "$work/config" && chmod 700 "$work/run"

# A driver name that does not exist: SDL finds no sound output, as on a machine with no sound card.
start() {
    XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=kovi-no-such-driver \
        KOVI_TRACE=$2 "$program" --root "$root" --user "$work/user" --frames "$3" >"$work/$1.out" 2>"$work/$1.err" &
    pid=$!
}

fail() {
    echo "sound box: $*"
    for f in "$work"/*.err; do echo "== $f"; tail -20 "$f"; done
    kill $pid 2>/dev/null
    exit 1
}

# Waits until $1 holds a line matching $2, while the program runs.
wait_line() {
    while ! grep -q "$2" "$1"; do
        kill -0 $pid 2>/dev/null || fail "the program ended waiting for \"$2\""
        sleep 0.1
    done
}

# The first start shows the box; the user answers it with the keyboard, over the program's window.
start first 8 200
wait_line "$work/first.err" '^#### Box "Sound Error": '
xdotool mousemove 500 300
i=0
while ! grep -q '^#### Box "Sound Error" closed: ' "$work/first.err"; do
    kill -0 $pid 2>/dev/null || fail "the program ended with the box open"
    # A key pressed longer than a frame, as a user's would be.
    xdotool keydown Return sleep 0.2 keyup Return
    sleep 0.3
    i=$((i + 1))
    [ $i -lt 100 ] || fail "the box did not close with Return"
done
wait $pid || fail "the first start ended with $?"

for run in second third; do
    start $run 10 10
    # A box in a real window would wait for an answer: it counts as there as soon as it is traced.
    while kill -0 $pid 2>/dev/null; do
        grep -q '^#### Box "Sound Error"' "$work/$run.err" && fail "the $run start showed the box again"
        sleep 0.1
    done
    wait $pid || fail "the $run start ended with $?"
    grep -q '^#### Box "Sound Error"' "$work/$run.err" && fail "the $run start showed the box again"
    lines=$(grep -c '^kovi5: no sound output could be opened' "$work/$run.err")
    [ "$lines" -eq 1 ] || fail "the $run start wrote $lines lines about the missing sound on the terminal, not one"
    lines=$(grep -c 'Sound warning: no sound output could be opened' "$work/$run.err")
    [ "$lines" -eq 1 ] || fail "the $run start traced $lines lines about the missing sound, not one"
done
if grep -q "ERROR: AddressSanitizer\|runtime error" "$work"/*.err; then
    cat "$work"/*.err
    exit 1
fi
exit 0
