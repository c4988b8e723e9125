#!/bin/sh
# Desktop mode in a real window with no window manager: the pets play on what is behind the program, the menu bar
# comes back on a key, the Go To menus (the bar's and the case's) lead back to a scene, and a program ended in
# desktop mode starts again in a window. What is behind is the display's root, painted one colour; the screenshots
# count how much of it shows. Run on a display of its own (run_on_virtual_display.sh).
# Arguments: the program, the content tool, its content root, a work folder. 77 (skipped) without xdotool, xwininfo
# and ImageMagick.
program=$1
tool=$2
root=$3
work=$4
for command in xdotool xwininfo import display convert; do command -v $command >/dev/null 2>&1 || exit 77; done
rm -rf "$work" && mkdir -p "$work/run" "$work/config" "$work/user/Adopted Kovi" && chmod 700 "$work/run"
"$tool" pet make adult "$work/user/Adopted Kovi/Rex.pet" --name Rex >/dev/null || exit 1
backdrop='#3a6ea5'
convert -size 1280x1024 "xc:$backdrop" "$work/backdrop.png" || exit 77

start() {
    XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy KOVI_TRACE=8 \
        "$program" --root "$root" --user "$work/user" >"$work/$1" 2>&1 &
    pid=$!
    output="$work/$1"
}
trap 'kill $pid 2>/dev/null' EXIT

fail() {
    echo "desktop mode: $*"
    tail -20 "$output"
    exit 1
}

# Waits until the program's output has more than $1 lines matching $2; true when it came within $3 tenths of a
# second (default 600), else false.
wait_line() {
    waited=0
    while [ "$(grep -c "$2" "$output")" -le "$1" ]; do
        kill -0 $pid 2>/dev/null || fail "the program ended waiting for \"$2\""
        waited=$((waited + 1))
        [ $waited -le "${3:-600}" ] || return 1
        sleep 0.1
    done
}

# The share (0 to 1) of the screen's rectangle $1 (WxH+X+Y) that shows the backdrop.
shot=0
backdrop_share() {
    shot=$((shot + 1))
    import -window root "$work/shot-$shot.png"
    convert "$work/shot-$shot.png" -crop "$1" +repage -fill white -opaque "$backdrop" -fill black +opaque white \
        -format '%[fx:mean]' info:
}
# $1 below $2, as decimals.
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# The main window's rectangle as WxH+X+Y.
window_rect() {
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "Kovi 5".*/\1/p'); do
        xwininfo -id "$id" | grep -q "Map State: IsViewable" || continue
        xwininfo -id "$id" | sed -n 's/.*-geometry \([0-9]*x[0-9]*+[0-9]*+[0-9]*\).*/\1/p'
        return
    done
}

# Leaves the current scene for desktop mode through the menu bar's Go To menu (Desktop is the sixth step up from
# its end, separators counted).
to_desktop() {
    entered=$(grep -c "Desktop mode: the window is see-through" "$output")
    xdotool mousemove 700 300
    sleep 0.3
    # Keys that come while the program is busy may be lost: the menu is walked again then.
    for try in 1 2 3; do
        xdotool key --delay 60 F10 Right Right Right Down Up Up Up Up Up Up Return
        wait_line "$entered" "Desktop mode: the window is see-through" 100 && break
        [ $try -lt 3 ] || fail "the menu bar's Go To did not lead to desktop mode"
    done
    sleep 1
}

start first.out
wait_line 0 "DoUp" || fail "the program did not open its window"
# Painted once the program holds the display, so the server keeps it.
display -window root "$work/backdrop.png"
rect=$(window_rect)
[ -n "$rect" ] || fail "no main window"
share=$(backdrop_share "$rect")
below "$share" 0.02 || fail "the scene's window shows the backdrop ($share of it)"

to_desktop
share=$(backdrop_share 1280x1024+0+0)
below 0.6 "$share" || fail "desktop mode shows $share of the backdrop, not the desktop behind the pets"
below "$share" 0.995 || fail "desktop mode shows nothing over the backdrop: no case, no pet"
echo "ok: desktop mode shows the backdrop on $share of the screen"

# The menu on a key: F10 lays the bar over the top of the screen, F10 again takes it away.
xdotool key F10
sleep 0.5
share=$(backdrop_share 300x18+0+0)
below "$share" 0.1 || fail "F10 did not show the menu bar in desktop mode"
xdotool key F10
sleep 0.5
share=$(backdrop_share 300x18+0+0)
below 0.9 "$share" || fail "the menu bar stayed after F10 closed it"
echo "ok: F10 shows the menu bar and takes it away"

# Back through the bar: Go To, Family Room (the sixth step down, separators counted).
xdotool key --delay 60 F10 Right Right Right Down Down Down Down Down Down Down Return
wait_line 0 'Scene change: "Fullscreen" to "Family Room"' || fail "the menu bar's Go To did not lead back to a scene"
sleep 1
rect=$(window_rect)
share=$(backdrop_share "$rect")
below "$share" 0.02 || fail "back in the Family Room, the window shows the backdrop ($share of it)"
echo "ok: the menu bar's Go To leads back to a window"

# Back through the case's Go To button: it lies where it lies in the scene's window (the window's client area
# starts at the screen's corner in desktop mode). Its menu, Family Room (the sixth step down). A menu may close
# as the program looks at its pets' folder again: it is opened again then. A pet that came to greet the hand
# resting by the button stands in front of it: the hand goes away a while before it tries again.
to_desktop
tries=0
while [ "$(grep -c 'Scene change: "Fullscreen" to "Family Room"' "$output")" -le 1 ]; do
    tries=$((tries + 1))
    [ $tries -le 5 ] || fail "the case's Go To menu did not lead back to a scene"
    menus=$(grep -c "Menu up" "$output")
    xdotool mousemove 62 453
    sleep 0.3
    xdotool click 1
    if ! wait_line "$menus" "Menu up" 100; then
        xdotool mousemove 1000 300
        sleep 2
        continue
    fi
    sleep 0.5
    xdotool key --delay 60 Down Down Down Down Down Down Return
    i=0
    while [ $i -lt 50 ] && [ "$(grep -c 'Scene change: "Fullscreen" to "Family Room"' "$output")" -le 1 ]; do
        kill -0 $pid 2>/dev/null || fail "the program ended after the case's Go To"
        sleep 0.1
        i=$((i + 1))
    done
done
echo "ok: the case's Go To leads back to a window"

# Ended in desktop mode (File, Exit, and yes to the question), the next start opens the scene it came from.
to_desktop
boxes=$(grep -c '^#### Box "[^"]*": ' "$output")
xdotool key --delay 60 F10 Down Down Down Down Down Return
wait_line "$boxes" '^#### Box "[^"]*": ' || fail "no box asked whether to quit"
xdotool key Return
wait $pid || fail "the program ended with $?"
start second.out
wait_line 0 "DoUp" || fail "the next start did not open its window"
grep -q '^Start scene: "Family Room"' "$output" || fail "the next start did not open the Family Room"
display -window root "$work/backdrop.png"
rect=$(window_rect)
share=$(backdrop_share "$rect")
below "$share" 0.02 || fail "the next start's window shows the backdrop ($share of it)"
echo "ok: the next start opens the scene's window"
kill $pid
wait $pid
if grep -q "ERROR: AddressSanitizer\|runtime error" "$work"/*.out; then
    cat "$work"/*.out
    exit 1
fi
exit 0
