#!/bin/sh
# The display going away under a running program (the X server ends first at a logout) ends it without a fault of
# its own (no sanitizer report on the way out), and the pets are saved before it ends, as at any exit: each
# pet's file is written once, and the file from before stays as its backup.
# Arguments: the program, the content tool, its content root, a work folder.
program=$1
tool=$2
root=$3
work=$4
command -v Xvfb >/dev/null 2>&1 || exit 77
rm -rf "$work" && mkdir -p "$work/run" "$work/user/Adopted Kovi" && chmod 700 "$work/run"
"$tool" pet make adult "$work/user/Adopted Kovi/Rex.pet" --name Rex --seed 5 >/dev/null || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -s "$work/display" ]; then kill $server; exit 77; fi
DISPLAY=":$(cat "$work/display")" XDG_RUNTIME_DIR="$work/run" KOVI_TRACE=26 \
    "$program" --root "$root" --user "$work/user" >"$work/output" 2>&1 &
program_pid=$!
# The scene is up once a sprite has moved.
i=0
while ! grep -q "DoUp" "$work/output" && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
# What the run wrote before the display went does not count.
before=$(grep -c "Writing Pet to Disk file .*Rex.pet" "$work/output")
kill $server
wait $server
wait $program_pid
if grep -q "ERROR: AddressSanitizer\|runtime error" "$work/output"; then
    cat "$work/output"
    exit 1
fi
writes=$(($(grep -c "Writing Pet to Disk file .*Rex.pet" "$work/output") - before))
if [ "$writes" -ne 1 ] || [ ! -f "$work/user/Adopted Kovi/Rex.pet.bak" ]; then
    echo "the pet was written $writes times as the display went, not once with its backup kept:"
    tail -30 "$work/output"
    ls -l "$work/user/Adopted Kovi"
    exit 1
fi
"$tool" pet dump "$work/user/Adopted Kovi/Rex.pet" >"$work/dump" 2>&1 || { echo "the saved pet does not load:"; cat "$work/dump"; exit 1; }
exit 0
