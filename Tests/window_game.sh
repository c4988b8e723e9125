#!/bin/sh
# A user plays a mini-game in a real window: one pet out, the game's scene from the Goto menu, the sign clicked,
# the game played with the mouse to a win or a loss, and the end checked on what the program tells (its trace and
# the pet's file) with a screenshot of it kept. The mouse moves and presses as a user's do, each press lasting
# longer than a frame; the test waits on the program's trace, never on the clock (ctest's time-out ends a hang).
# Arguments: the program, the content tool, the content root, a work folder, the game (knight, scarab, course),
# the outcome (win or loss; the scarab game and the course are played to a loss). 77 (skipped) without xdotool.
program=$1
tool=$2
root=$3
work=$4
game=$5
outcome=$6
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$work" && mkdir -p "$work/user/Adopted Kovi" "$work/config" "$work/run" && chmod 700 "$work/run"
"$tool" pet make adult "$work/user/Adopted Kovi/Pip.pet" --dog --name Pip --seed 3 >/dev/null || exit 1

KOVI_TRACE=4 XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy \
    "$program" --root "$root" --user "$work/user" --trace-behaviour "$work/behaviour" 2>"$work/trace" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

fail() {
    echo "$game ($outcome): $*"
    echo "the program's last words:"
    grep -v "tilt/roll" "$work/trace" | tail -20
    [ -n "$DISPLAY" ] && import -window root "$work/failed.png" 2>/dev/null
    exit 1
}
# Until the program has said it `count` times (default once); fails if the program ends first.
wait_for() {
    while [ "$(grep -c -- "$1" "$work/trace")" -lt "${2:-1}" ]; do
        kill -0 $pid 2>/dev/null || fail "the program ended before it said \"$1\""
        sleep 0.05
    done
}
said() { grep -c -- "$1" "$work/trace"; }

# The main window (not the start-up picture, which has the same name), and the stage's place on the screen.
WIDTH=0
while [ "$WIDTH" -lt 640 ]; do
    kill -0 $pid 2>/dev/null || fail "no window came up"
    sleep 0.1
    window=$(xdotool search --onlyvisible --name '^Kovi 5$' 2>/dev/null | head -1)
    [ -n "$window" ] && eval "$(xdotool getwindowgeometry --shell "$window")"
done
left=$X
top=$Y
move() { xdotool mousemove $((left + $1)) $((top + $2)); }
# A press held over a few frames, as a hand clicks.
click() {
    move "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
}

# The pet comes out of the case on its own at the first start (its walk out of the door ends on the behaviour
# trace); then the game's scene from the Goto menu, where the pet follows the user.
while ! grep -q "# StateExitPetDoor State$" "$work/behaviour" 2>/dev/null; do
    kill -0 $pid 2>/dev/null || fail "no pet came out"
    sleep 0.1
done
case $game in
knight) scene="Knight Hall" item=221 type=7 sign="917 505" ;;
scarab) scene="Vase Court" item=279 type=4 sign="917 655" ;;
course) scene="Agility Yard" item=76 type=1 sign="917 505" ;;
*) fail "no such game" ;;
esac
click 165 10
sleep 0.5
click 200 "$item"
# The sign starts the game once the pet has come into the scene with the user; a notice that no pet is out yet
# is answered as a user would.
tries=0
while [ "$(said "mini-game $type starts")" -eq 0 ]; do
    tries=$((tries + 1))
    [ $tries -le 40 ] || fail "the sign in the $scene did not start the game"
    click $sign
    sleep 0.5
    [ "$(said "mini-game $type starts")" -eq 0 ] && xdotool key Return
done

case $game in
knight)
    # The buttons' lower edge, where the walking pet does not stand: rock, paper, scissors.
    round=0
    while [ "$(said "mini-game 7 ends")" -eq 0 ]; do
        round=$((round + 1))
        while [ "$(said "knight: has chosen")" -lt $round ]; do
            [ "$(said "mini-game 7 ends")" -eq 0 ] || break 2
            kill -0 $pid 2>/dev/null || fail "the program ended in round $round"
            sleep 0.05
        done
        knight=$(grep "knight: has chosen" "$work/trace" | sed -n "${round}p" | sed 's/.* //')
        if [ "$outcome" = win ]; then throw=$((knight % 3 + 1)); else throw=$(((knight + 1) % 3 + 1)); fi
        case $throw in 1) x=390 ;; 2) x=505 ;; 3) x=620 ;; esac
        judged=$(said "knight: the user throws")
        while [ "$(said "knight: the user throws")" -eq "$judged" ]; do
            kill -0 $pid 2>/dev/null || fail "the program ended in round $round"
            click $x 650
            sleep 0.5
        done
    done
    ;;
scarab)
    # A loss: the user watches, and the first scarab that gets off the stage ends the game.
    [ "$outcome" = loss ] || fail "only a lost scarab game is played here"
    ;;
course)
    # The selector's quit spot gives the game up as soon as the monkey is awake.
    wait_for "mini-game 1 phase 1,"
    click 40 60
    ;;
esac
wait_for "mini-game $type ends"
sleep 1
import -window root "$work/end.png" 2>/dev/null
if [ "$outcome" = win ]; then
    grep -q "mini-game $type ends won" "$work/trace" || fail "the game did not end won"
    grep -q "mini-game prize: " "$work/trace" || fail "no prize came up"
else
    grep -q "mini-game $type ends not won" "$work/trace" || fail "the game did not end lost"
    ! grep -q "mini-game prize: " "$work/trace" || fail "a lost game gave a prize"
fi
exit 0
