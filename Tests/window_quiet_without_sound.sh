#!/bin/sh
# A windowed run on a machine without a sound device keeps the terminal quiet: the program warns in its own
# box (never shown by the screen saver), and the sound libraries' own complaints stay off standard error.
# Arguments: the program, its content root, a work folder.
program=$1
root=$2
work=$3
rm -rf "$work" && mkdir -p "$work/run" && chmod 700 "$work/run"
XDG_RUNTIME_DIR="$work/run" "$program" --root "$root" --user "$work/user" --screen-saver --frames 10 2>"$work/stderr"
status=$?
if grep -Eiq "alsa|pulseaudio|jack server|audio device|snd_" "$work/stderr"; then
    echo "the sound libraries wrote to standard error:"
    cat "$work/stderr"
    exit 1
fi
exit $status
