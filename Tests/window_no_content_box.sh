#!/bin/sh
# A windowed start that finds no content shows its message in a box on the display, not only on standard error.
# Arguments: the program, a work folder. 77 (skipped) without xwininfo to look for the box.
program=$1
work=$2
command -v xwininfo >/dev/null 2>&1 || exit 77
rm -rf "$work" && mkdir -p "$work/empty"
"$program" --root "$work/empty" --user "$work/user" 2>"$work/stderr" &
pid=$!
shown=1
# Until the box is on the display or the program has ended: a busy machine makes this slower, never wrong
# (ctest's time-out still ends a program that hangs).
while kill -0 $pid 2>/dev/null; do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Kovi 5"'; then
        shown=0
        break
    fi
    sleep 0.1
done
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ $shown -eq 0 ] || { echo "no box came up; the program said:"; cat "$work/stderr"; exit 1; }
# The same line still goes to standard error for whoever started it from a terminal.
grep -q "$work/empty" "$work/stderr" || { echo "standard error does not name the folder tried"; cat "$work/stderr"; exit 1; }
