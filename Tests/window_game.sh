#!/bin/sh
# A user plays a mini-game in a real window: one pet out, the game's scene from the Goto menu, the sign clicked,
# the game played with the mouse to a win or a loss, and the end checked on what the program tells (its trace and
# the pet's file) with a screenshot of it kept. The mouse moves and presses as a user's do, each press lasting
# longer than a frame; the test waits on the program's trace, never on the clock (ctest's time-out ends a hang).
# Arguments: the program, the content tool, the content root, a work folder, the game (knight, scarab, course,
# gopher, memory), the outcome (win, loss or draw; tic-tac-toe also to a draw).
# 77 (skipped) without xdotool.
program=$1
tool=$2
root=$3
work=$4
game=$5
outcome=$6
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$work" && mkdir -p "$work/user/Adopted Kovi" "$work/config" "$work/run" && chmod 700 "$work/run"
# The course is long, and a dog run down by it is seldom fit to leap through the hoop at its end: its user
# brings it to the course fed and rested, out within the half hour that keeps its drives.
fit=
[ "$game" = course ] && fit="--drive fullness=100 --drive energy=100 --saved-at $(date +%s)"
"$tool" pet make adult "$work/user/Adopted Kovi/Pip.pet" --dog --name Pip --seed 3 $fit >/dev/null || exit 1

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
# Until the program has said it more than `seen` times; false when the game ends first.
wait_past() {
    while [ "$(said "$1")" -le "$2" ]; do
        [ "$(said "mini-game $type ends")" -lt "${games:-1}" ] || return 1
        kill -0 $pid 2>/dev/null || fail "the program ended before it said \"$1\" again"
        sleep 0.05
    done
}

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

# Tic-tac-toe: the board as a row of nine (X the pet's cells, O the gopher's, . empty), each cell's rectangle,
# and the user's choice of cell for a win (its own line, a block, a fork, the corners), a loss (never a line of
# its own nor in the gopher's way) or a draw (blocks the gopher, takes the centre, makes no line of its own).
gopher_cell_rect() {
    echo "329 375 470 440 505 375 622 440 655 375 778 440 329 465 465 545 505 465 630 545 660 465 810 545 330 575 465 710 505 575 645 710 680 575 820 710" |
        awk -v c="$1" '{ print $(c * 4 + 1), $(c * 4 + 2), $(c * 4 + 3), $(c * 4 + 4) }'
}
gopher_board() {
    awk -v rects="$(gopher_cell_rect 0) $(gopher_cell_rect 1) $(gopher_cell_rect 2) $(gopher_cell_rect 3) $(gopher_cell_rect 4) $(gopher_cell_rect 5) $(gopher_cell_rect 6) $(gopher_cell_rect 7) $(gopher_cell_rect 8)" '
        BEGIN { split(rects, r, " "); for (i = 0; i < 9; i++) b[i] = "." }
        /mini-game 5 starts/ { for (i = 0; i < 9; i++) b[i] = "." }
        /tic-tac-toe: the gopher takes cell / { b[$NF] = "O" }
        /mini-game 5 phase 14, the pet at / {
            split($NF, p, ",")
            for (i = 0; i < 9; i++)
                if (p[1] >= r[i * 4 + 1] && p[1] < r[i * 4 + 3] && p[2] >= r[i * 4 + 2] && p[2] < r[i * 4 + 4]) b[i] = "X"
        }
        END { for (i = 0; i < 9; i++) printf "%s", b[i]; print "" }' "$work/trace"
}
choose_cell() {
    echo "$1" | awk -v aim="$2" '
        function line(s, side,   k) {
            for (k = 1; k <= 8; k++)
                if (substr(s, L[k, 1] + 1, 1) == side && substr(s, L[k, 2] + 1, 1) == side && substr(s, L[k, 3] + 1, 1) == side) return 1
            return 0
        }
        function put(s, c, side) { return substr(s, 1, c) side substr(s, c + 2) }
        function completes(c, side) { return substr(b, c + 1, 1) == "." && line(put(b, c, side), side) }
        function threats(c, side,   t, k, j, mine, free, n) {
            t = put(b, c, side); n = 0
            for (k = 1; k <= 8; k++) {
                mine = 0; free = 0
                for (j = 1; j <= 3; j++) { mine += substr(t, L[k, j] + 1, 1) == side; free += substr(t, L[k, j] + 1, 1) == "." }
                n += mine == 2 && free == 1
            }
            return n
        }
        function first(rule,   c) {
            for (c = 0; c < 9; c++) {
                if (substr(b, c + 1, 1) != ".") continue
                if (rule == "quiet edge" && c % 2 == 1 && !completes(c, "X") && !completes(c, "O")) return c
                if (rule == "quiet" && !completes(c, "X") && !completes(c, "O")) return c
                if (rule == "no line" && !completes(c, "X")) return c
                if (rule == "block" && completes(c, "O") && !completes(c, "X")) return c
                if (rule == "harmless" && !completes(c, "X") && threats(c, "X") == 0) return c
                if (rule == "complete" && completes(c, "X")) return c
                if (rule == "fork" && threats(c, "X") >= 2) return c
                if (rule == "facing corner" && c % 2 == 0 && c != 4 && substr(b, 9 - c, 1) == "X") return c
                if (rule == "corner" && c % 2 == 0 && c != 4) return c
                if (rule == "any") return c
            }
            return -1
        }
        {
            b = $0
            split("0 1 2 3 4 5 6 7 8 0 3 6 1 4 7 2 5 8 0 4 8 2 4 6", v, " ")
            for (k = 1; k <= 8; k++) for (j = 1; j <= 3; j++) L[k, j] = v[(k - 1) * 3 + j]
            if (aim == "loss") n = split("quiet edge,quiet,no line,any", rules, ",")
            else if (aim == "win") n = split("complete,block,fork,facing corner,corner,centre,any", rules, ",")
            else n = split("block,centre,harmless,no line,any", rules, ",")
            for (i = 1; i <= n; i++) {
                c = rules[i] == "centre" ? (substr(b, 5, 1) == "." ? 4 : -1) : first(rules[i])
                if (c >= 0) { print c; exit }
            }
        }'
}
# The memory game: each tile's rectangle by colour, and the colours that lit in the round being played.
memory_tile_rect() {
    case $1 in
    0) echo 356 400 454 442 ;;
    1) echo 590 645 766 745 ;;
    2) echo 275 645 424 745 ;;
    3) echo 60 500 172 560 ;;
    4) echo 563 400 680 442 ;;
    5) echo 836 500 980 560 ;;
    esac
}
memory_sequence() {
    awk '/mini-game 3 phase 1,/ { s = "" } /memory game: tile [0-9] lights/ { s = s " " $4 } END { print s }' "$work/trace"
}

# Where the pet is: the game traces the pet's point as it moves, and the hand where it takes and leaves it (a
# held pet's point is the hand's).
pet_at() {
    grep -E "the pet at -?[0-9]+,-?[0-9]+$|the hand (takes|lets go of) [^ ].* at -?[0-9]+,-?[0-9]+$" "$work/trace" |
        tail -1 | sed 's/.* at //'
}
# What the hand is doing for stops as soon as `going` (a command) is false: the pet may finish a piece on its
# own meanwhile, and the game may end with it.
going=true
# Takes the pet by the right button where it is, trying again as it walks on.
take() {
    tries=0
    while :; do
        $going || return 0
        tries=$((tries + 1))
        [ $tries -le 40 ] || fail "the hand could not take the pet"
        taken=$(said "the hand takes")
        p=$(pet_at)
        hx=${p%,*} hy=${p#*,}
        move $hx $hy
        sleep 0.05
        xdotool mousedown 3
        sleep 0.2
        [ "$(said "the hand takes")" -gt "$taken" ] && return
        xdotool mouseup 3
        sleep 0.2
    done
}
# Carries the held pet until the point where it will stand lies well inside the rectangle left top right bottom,
# holds it still there a moment, and lets go. A pet hangs below the hand and stands where the hand let go of it:
# the hand learns by how much from each time it lets go.
sdx=0 sdy=-55
carry_to() {
    l=$1 t=$2 r=$3 b=$4
    # Well inside: a pet's landing varies by some pixels from the last one the hand learned from.
    ml=$(((r - l) / 4)) mt=$(((b - t) / 4))
    [ $ml -lt 12 ] && ml=12
    [ $mt -lt 10 ] && mt=10
    moves=0
    still=0
    while :; do
        if ! $going; then
            xdotool mouseup 3
            return
        fi
        moves=$((moves + 1))
        [ $moves -le 100 ] || fail "the hand could not carry the pet to $l,$t"
        p=$(pet_at)
        ax=$((${p%,*} + sdx)) ay=$((${p#*,} + sdy))
        if [ $ax -ge $((l + ml)) ] && [ $ax -lt $((r - ml)) ] && [ $ay -ge $((t + mt)) ] && [ $ay -lt $((b - mt)) ]; then
            still=$((still + 1))
            [ $still -ge 2 ] && break
            sleep 0.15
            continue
        fi
        still=0
        mx=$(((l + r) / 2 - ax)) my=$(((t + b) / 2 - ay))
        [ $mx -gt 80 ] && mx=80
        [ $mx -lt -80 ] && mx=-80
        [ $my -gt 80 ] && my=80
        [ $my -lt -80 ] && my=-80
        hx=$((hx + mx)) hy=$((hy + my))
        # The hand stays on the stage.
        [ $hx -lt 0 ] && hx=0
        [ $hx -gt 1023 ] && hx=1023
        [ $hy -lt 24 ] && hy=24
        [ $hy -gt 767 ] && hy=767
        move $hx $hy
        sleep 0.15
    done
    # Where the pet hung as the hand let go, and where it stands once let go (the trace's line for the hand).
    hung=$p
    let_go=$(said "the hand lets go of")
    xdotool mouseup 3
    while [ "$(said "the hand lets go of")" -eq $let_go ]; do
        kill -0 $pid 2>/dev/null || fail "the program ended as the hand let go"
        sleep 0.05
    done
    landed=$(grep "the hand lets go of" "$work/trace" | tail -1 | sed 's/.* at //')
    sdx=$((${landed%,*} - ${hung%,*})) sdy=$((${landed#*,} - ${hung#*,}))
}

# The pet's behaviour trace: how often a line matches, and the goal under way (none once the last one finished).
said_pet() { grep -c -- "$1" "$work/behaviour"; }
pet_goal() { grep -E " goal (start|resume|finish) " "$work/behaviour" | tail -1 | awk '/ goal finish /{ print "none"; next } { print $NF }'; }
# The course's hoop: the trace's last word on it, and where it is.
hoop_line() { grep "obstacle course: the hoop at" "$work/trace" | tail -1; }
hoop_at() { hoop_line | sed 's/.* at \(-\{0,1\}[0-9]*,-\{0,1\}[0-9]*\),.*/\1/'; }

# Feeding the dog as a user does: a dog that has run the course a while is hungry, and a dog that hungry is seldom fit
# to play, so it lets the hoop be. The case's drawer offers cheese (its first column's middle cell); the hand takes one,
# sets it down on the grass in front of the dog and waits until the dog has eaten it. False when the dog lets the
# cheese be: it is not hungry (the cheese stays where it lies, for later) or the game ended; false too when the hand
# could take no cheese.
case_at() { grep "mini-game $type: the case at" "$work/trace" | tail -1 | sed 's/.* at //'; }
feed() {
    c=$(case_at)
    [ -n "$c" ] || fail "the trace did not say where the case is"
    cell_x=$((${c%%,*} + 147)) cell_y=$(($(echo "$c" | cut -d, -f2) + 123))
    ate=$(said_pet " goal finish .*# eat$")
    grabs=0
    while :; do
        crossing || return 1
        grabs=$((grabs + 1))
        # A dog that followed the hand to the case stands before the drawer and takes the press: no cheese then.
        [ $grabs -le 10 ] || return 1
        taken=$(said "the hand takes")
        move $cell_x $cell_y
        sleep 0.1
        xdotool mousedown 1
        sleep 0.3
        [ "$(said "the hand takes")" -gt "$taken" ] && break
        xdotool mouseup 1
        sleep 0.5
    done
    # Some 70 pixels before the dog, towards the middle, on the grass before the track.
    p=$(pet_at)
    if [ ${p%,*} -gt 512 ]; then tx=$((${p%,*} - 70)); else tx=$((${p%,*} + 70)); fi
    ty=${p#*,}
    [ $ty -lt 670 ] && ty=670
    [ $ty -gt 720 ] && ty=720
    move $(((cell_x + tx) / 2)) $(((cell_y + ty) / 2))
    sleep 0.15
    move $tx $ty
    sleep 0.3
    xdotool mouseup 1
    sleep 0.2
    move 1124 400
    waited=0
    while crossing && [ "$(said_pet " goal finish .*# eat$")" -eq $ate ]; do
        waited=$((waited + 1))
        [ $waited -le 250 ] || return 1
        sleep 0.1
    done
    [ "$(said_pet " goal finish .*# eat$")" -gt $ate ]
}

# Carries the held pet over a course piece's top (a surface at y `surface`) and lets go of it there: a pet let go with
# its paws a little above a surface lands on it. The pet hangs with its paws some 70 pixels below its point, so
# the point is held between `x0` and `x1` and 90 to 110 pixels above the surface. Again until the pet lands on it.
drop_on() {
    x0=$1 x1=$2 surface=$3
    drops=0
    while :; do
        drops=$((drops + 1))
        [ $drops -le 6 ] || fail "the pet let go over $x0-$x1 did not land on the surface at $surface"
        # The piece is crossed already (the pet walked on along it): nothing left to land on.
        if [ "$(said "mini-game 1 phase 3,")" -ne $crossed ]; then
            [ $drops -eq 1 ] && xdotool mouseup 3
            return
        fi
        landed_on=$(grep -c "StateDropped StateDroppedOntoLedge" "$work/behaviour")
        [ $drops -eq 1 ] || take
        keep_sdx=$sdx keep_sdy=$sdy
        sdx=0 sdy=0
        carry_to $((x0 - 12)) $((surface - 122)) $((x1 + 12)) $((surface - 78))
        sdx=$keep_sdx sdy=$keep_sdy
        waited=0
        while [ $waited -lt 20 ]; do
            [ "$(grep -c "StateDropped StateDroppedOntoLedge" "$work/behaviour")" -gt $landed_on ] && return
            sleep 0.05
            waited=$((waited + 1))
        done
    done
}

# The pet comes out of the case on its own at the first start (its walk out of the door ends on the behaviour
# trace); then the game's scene from the Goto menu, where the pet follows the user.
while ! grep -q "# StateExitPetDoor State$" "$work/behaviour" 2>/dev/null; do
    kill -0 $pid 2>/dev/null || fail "no pet came out"
    sleep 0.1
done
case $game in
knight) scene="Knight Hall" item=250 type=7 sign="917 505" ;;
scarab) scene="Vase Court" item=308 type=4 sign="917 655" ;;
course) scene="Agility Yard" item=76 type=1 sign="917 505" ;;
gopher) scene="Gopher Field" item=192 type=5 sign="917 505" ;;
memory) scene="Bone Tiles" item=134 type=3 sign="927 270" ;;
*) fail "no such game" ;;
esac
click 165 10
sleep 0.5
click 200 "$item"
# The sign starts a game once the pet has come into the scene with the user; a notice that no pet is out yet
# is answered as a user would.
start_game() {
    started=$(said "mini-game $type starts")
    tries=0
    while [ "$(said "mini-game $type starts")" -eq $started ]; do
        tries=$((tries + 1))
        [ $tries -le 40 ] || fail "the sign in the $scene did not start the game"
        click $sign
        sleep 0.5
        [ "$(said "mini-game $type starts")" -eq $started ] && xdotool key Return
    done
}
start_game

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
    # A loss: the user watches, and the first scarab that gets off the stage ends the game. A win: the user puts
    # the pointer a little way ahead of each scarab as it crawls down the court (the trace says where it is).
    if [ "$outcome" = win ]; then
        while [ "$(said "mini-game 4 ends")" -eq 0 ]; do
            at=$(grep "scarab game: a scarab at" "$work/trace" | tail -1 | sed 's/.* at //')
            [ -n "$at" ] && move ${at%,*} $((${at#*,} + 25))
            kill -0 $pid 2>/dev/null || fail "the program ended"
            sleep 0.03
        done
    fi
    ;;
course)
    wait_for "mini-game 1 phase 1,"
    if [ "$outcome" = win ]; then
        # The panel's buttons in turn (bridge, poles, table, hoop); each piece crossed strikes its button off, and
        # the game goes back to phase 3 as the monkey's grin ends.
        crossed=0
        for button in 130 215 300 385; do
            placed=$(said "mini-game 1 phase 4,")
            clicks=0
            while [ "$(said "mini-game 1 phase 4,")" -eq $placed ]; do
                clicks=$((clicks + 1))
                [ $clicks -le 10 ] || fail "the button at $button placed no piece"
                click $button 55
                sleep 1.2
            done
            tries=0
            while [ "$(said "mini-game 1 phase 3,")" -eq $crossed ]; do
                tries=$((tries + 1))
                [ $tries -le 12 ] || fail "the pet did not cross the piece of the button at $button"
                [ "$(said "mini-game 1 ends")" -eq 0 ] || fail "the game ended before the piece at $button was crossed"
                case $button in
                130)
                    # The bridge (its top at 332-692, 500): the pet let go over each quarter of it from the left,
                    # then set down on the grass beyond its right end.
                    for quarter in 0 1 2 3; do
                        [ "$(said "mini-game 1 phase 3,")" -eq $crossed ] || break
                        take
                        drop_on $((362 + quarter * 90)) $((392 + quarter * 90)) 500
                    done
                    if [ "$(said "mini-game 1 phase 3,")" -eq $crossed ]; then
                        take
                        carry_to 720 600 880 700
                    fi
                    ;;
                215)
                    # The poles (at 250, 500, 750, their feet at 550): set down between the first two, then between
                    # the last two.
                    take
                    carry_to 270 505 480 550
                    take
                    carry_to 520 505 730 550
                    ;;
                300)
                    # The table (350-510, its top at 450): the pet let go over it stays there over 15 seconds,
                    # then is lifted off onto the grass.
                    take
                    drop_on 395 465 450
                    sleep 16
                    take
                    carry_to 560 600 720 700
                    ;;
                385)
                    # The hoop: taken where it lies and set down some 170 pixels in front of the pet, which leaps
                    # through it, and set down again soon when the pet lets it be. A pet that only plays with it
                    # may carry it off: the hand waits until it lets go of it, wherever that is.
                    # The pet may leap through it any time: whatever the hand is doing, it stops then.
                    crossing() { [ "$(said "mini-game 1 phase 3,")" -eq $crossed ] && [ "$(said "mini-game 1 ends")" -eq 0 ]; }
                    going=crossing
                    [ -n "$hoops" ] || hoops=0 leapt=0 hungry=1
                    waited=0
                    while hoop_line | grep -q "held by the pet$"; do
                        waited=$((waited + 1))
                        [ $waited -le 1200 ] || fail "the pet kept the hoop for two minutes"
                        [ "$(said "mini-game 1 ends")" -eq 0 ] || fail "the game ended while the pet had the hoop"
                        sleep 0.1
                    done
                    # Once it has come to rest.
                    sleep 0.5
                    crossing || continue
                    # A pet that lies down to sleep is let rest: it hears nothing while asleep, and the hand sets
                    # the hoop down for it once it is up again.
                    rested=0
                    while [ "$(pet_goal)" = sleep ] && crossing; do
                        rested=$((rested + 1))
                        [ $rested -le 3000 ] || fail "the pet slept five minutes"
                        sleep 0.1
                    done
                    # Hoop and pet on the grass before the track: a toy let go of over the track sinks onto it in
                    # perspective and comes to rest up by the fence. A pet on the track or above it is carried
                    # down first.
                    p=$(pet_at)
                    if [ ${p#*,} -lt 650 ]; then
                        x=${p%,*}
                        [ $x -lt 160 ] && x=160
                        [ $x -gt 860 ] && x=860
                        take
                        carry_to $((x - 60)) 660 $((x + 60)) 740
                        sleep 0.5
                    fi
                    # A hungry dog is fed before the hoop is set down: until it lets a cheese be, at most four;
                    # and one more whenever it let the hoop be last time, while it eats what it is given.
                    if [ $hoops -eq 0 ]; then
                        fed=0
                        while [ $fed -lt 4 ] && feed; do fed=$((fed + 1)); done
                        [ $fed -eq 4 ] || hungry=0
                    elif [ $leapt -eq 0 ] && [ $hungry -eq 1 ]; then
                        feed || hungry=0
                    fi
                    crossing || continue
                    hoops=$((hoops + 1))
                    grabs=0
                    while ! hoop_line | grep -q "in the hand$"; do
                        crossing || continue 2
                        grabs=$((grabs + 1))
                        [ $grabs -le 20 ] || fail "the hand could not take the hoop at $(hoop_at)"
                        hoop=$(hoop_at)
                        # A hoop the pet bumped down to the stage's lower edge shows only its upper half: taken there.
                        gy=$((${hoop#*,} - 10))
                        [ $gy -gt 756 ] && gy=756
                        move ${hoop%,*} $gy
                        sleep 0.1
                        xdotool mousedown 1
                        sleep 0.3
                        hoop_line | grep -q "in the hand$" && break
                        # Not taken (the pet stood over it, or took it first): let go and look again.
                        xdotool mouseup 1
                        sleep 0.3
                    done
                    p=$(pet_at)
                    if [ ${p%,*} -gt 512 ]; then tx=$((${p%,*} - 170)); else tx=$((${p%,*} + 170)); fi
                    ty=${p#*,}
                    [ $ty -lt 670 ] && ty=670
                    [ $ty -gt 720 ] && ty=720
                    move $(((${hoop%,*} + tx) / 2)) $(((${hoop#*,} + ty) / 2))
                    sleep 0.1
                    move $tx $ty
                    sleep 0.3
                    asked=$(said_pet " goal add .*# jumpThroughHoop$")
                    ended=$(said_pet " goal \(finish\|delete\) .*# jumpThroughHoop$")
                    xdotool mouseup 1
                    # Then the hand leaves the window, out of the pet's way: a pet that sees the hand in the scene
                    # goes to it, leaves the leap for later and bumps the hoop on the way.
                    sleep 0.2
                    move 1124 400
                    # The pet sets out for the leap as the hoop comes down, or not at all: a leap it sets out on is
                    # waited for until it is done or given up (a bumped hoop spoils it), and a hoop it lets be is
                    # soon set down again.
                    waited=0
                    while crossing && [ "$(said_pet " goal add .*# jumpThroughHoop$")" -eq $asked ] && [ $waited -lt 80 ]; do
                        sleep 0.1
                        waited=$((waited + 1))
                    done
                    leapt=0
                    [ "$(said_pet " goal add .*# jumpThroughHoop$")" -gt $asked ] && leapt=1
                    waited=0
                    while crossing && [ "$(said_pet " goal add .*# jumpThroughHoop$")" -gt $asked ] &&
                        [ "$(said_pet " goal \(finish\|delete\) .*# jumpThroughHoop$")" -eq $ended ] &&
                        [ $waited -lt 600 ]; do
                        sleep 0.1
                        waited=$((waited + 1))
                    done
                    ;;
                esac
                sleep 1
            done
            crossed=$(said "mini-game 1 phase 3,")
        done
    else
        # The selector's quit spot gives the game up as soon as the monkey is awake.
        click 40 60
    fi
    ;;
gopher)
    # On each of the pet's turns the user chooses a cell from the board (the gopher's cells on the trace, the
    # pet's where it was let go as its mark went up) and carries the pet there by the scruff. The gopher wins or
    # blocks whenever it can: only a game the pet begins can be won for sure (a corner, the corner facing it, then
    # a fork), so for a win the user plays game after game, up to eight.
    games=1
    while :; do
        turns=$(said "mini-game 5 phase 3,")
        while :; do
            wait_past "mini-game 5 phase 3," $turns || break
            turns=$(said "mini-game 5 phase 3,")
            marks=$(said "mini-game 5 phase 14,")
            board=$(gopher_board)
            cell=$(choose_cell "$board" "$outcome")
            [ -n "$cell" ] || fail "no cell left on $board"
            set -- $(gopher_cell_rect $cell)
            drops=0
            while [ "$(said "mini-game 5 phase 14,")" -eq $marks ]; do
                [ "$(said "mini-game 5 ends")" -lt $games ] && [ "$(said "mini-game 5 phase 3,")" -eq $turns ] || break
                drops=$((drops + 1))
                [ $drops -le 4 ] || fail "the pet was not taken in cell $cell of $board"
                take
                carry_to "$@"
                sleep 1
            done
        done
        wait_for "mini-game 5 ends" $games
        [ "$outcome" = win ] && [ "$(said "mini-game 5 ends won")" -eq 0 ] && [ $games -lt 8 ] || break
        games=$((games + 1))
        sleep 1
        start_game
    done
    ;;
memory)
    # The user holds the pet while the tiles light (a held pet steps on nothing) and then carries it onto each
    # tile that lit, in turn; for a loss, onto the yellow tile, which no round asks for. A round not answered in
    # time ends the game too (a slow machine can carry too slowly): the hand stops once it has ended.
    game_on() { [ "$(said "mini-game $type ends")" -lt 1 ]; }
    going=game_on
    shows=0
    while :; do
        wait_past "mini-game 3 phase 2," $shows || break
        shows=$(said "mini-game 3 phase 2,")
        take
        # Each round shows once and then asks for the steps once.
        while [ "$(said "mini-game 3 phase 3,")" -lt $shows ]; do
            kill -0 $pid 2>/dev/null || fail "the program ended in the show of round $shows"
            sleep 0.05
        done
        if [ "$outcome" = win ]; then sequence=$(memory_sequence); else sequence=5; fi
        held=1
        for colour in $sequence; do
            stepped=$(said "memory game: the pet steps on")
            tries=0
            while [ "$(said "memory game: the pet steps on")" -eq $stepped ]; do
                tries=$((tries + 1))
                [ $tries -le 5 ] || fail "the pet did not step on tile $colour"
                [ $held -eq 1 ] || take
                set -- $(memory_tile_rect $colour)
                carry_to "$@"
                $going || break 3
                held=0
                waited=0
                while [ "$(said "memory game: the pet steps on")" -eq $stepped ] && [ $waited -lt 30 ]; do
                    sleep 0.05
                    waited=$((waited + 1))
                done
            done
            grep "memory game: the pet steps on" "$work/trace" | tail -1 | grep -q "tile $colour$" ||
                fail "the pet stepped on another tile than $colour"
            # Off the tile at once, before the pet walks onto another.
            [ "$(said "mini-game 3 phase 4,")" -ge $shows ] || { take && held=1; }
        done
    done
    ;;
esac
wait_for "mini-game $type ends"
sleep 1
import -window root "$work/end.png" 2>/dev/null
if [ "$outcome" = win ]; then
    grep -q "mini-game $type ends won" "$work/trace" || fail "the game did not end won"
    grep -q "mini-game prize: " "$work/trace" || fail "no prize came up"
else
    grep -q "mini-game $type ends not won" "$work/trace" || fail "the game did not end $outcome"
    ! grep -q "mini-game prize: " "$work/trace" || fail "a game not won gave a prize"
fi
# The tip line's words at the end.
case $outcome in
win) words="Your pet won the game! Its prize comes up in a puff of smoke." ;;
draw) words="A draw: nobody won this game. Click the sign to play again." ;;
*) words="Your pet lost this game. Click the sign to play again." ;;
esac
# A tip line shown just before the end stays up for 28 frames before the game's words replace it: wait up to 5 s.
waited=0
while ! grep -qF "tip line: $words" "$work/trace" && [ $waited -lt 100 ]; do
    sleep 0.05
    waited=$((waited + 1))
done
grep -qF "tip line: $words" "$work/trace" || fail "the tip line did not say \"$words\""
# The course's score in the pet's file, once the program is ended from its File menu: one game played, won or not.
if [ "$game" = course ]; then
    case $outcome in win) score=1/1 ;; *) score=0/1 ;; esac
    xdotool key --delay 60 F10 Down Down Down Down Down Return
    sleep 1
    xdotool key Return
    ended=0
    while kill -0 $pid 2>/dev/null; do
        ended=$((ended + 1))
        [ $ended -le 300 ] || fail "File, Exit did not end the program"
        sleep 0.1
    done
    "$tool" pet dump "$work/user/Adopted Kovi/Pip.pet" >"$work/dump" 2>&1 || fail "the saved pet does not load"
    grep -q "^games $score " "$work/dump" || fail "the pet's file does not count the course $score: $(grep games "$work/dump")"
fi
# The memory game's six slabs stay in the floor after it: the case, where it stands last, covers none of them.
if [ "$game" = memory ]; then
    c=$(case_at)
    [ -n "$c" ] || fail "the trace did not say where the case is"
    IFS=, read -r cl ct cr cb <<EOF_CASE
$c
EOF_CASE
    for colour in 0 1 2 3 4 5; do
        set -- $(memory_tile_rect $colour)
        if [ "$cl" -lt "$3" ] && [ "$1" -lt "$cr" ] && [ "$ct" -lt "$4" ] && [ "$2" -lt "$cb" ]; then
            fail "after the game the case at $c covers the slab of tile $colour at $*"
        fi
    done
fi
# Tic-tac-toe's end: the gopher's line, or a full board with no line.
if [ "$game" = gopher ]; then
    case $outcome in win) end=7 ;; draw) end=8 ;; *) end=6 ;; esac
    grep -q "mini-game 5 phase $end," "$work/trace" || fail "the board did not end in a $outcome: $(gopher_board)"
fi
exit 0
