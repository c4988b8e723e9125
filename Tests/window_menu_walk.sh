#!/bin/sh
# Walks every menu item, the case's buttons and the pet profile's in a real window with no window manager: each
# window or box that opens must be mapped and on top of the display's windows, and go again when closed; at the
# end the scene still answers a click on a name tag. Run on a display of its own (run_on_virtual_display.sh).
# Arguments: the program, the content tool, its content root, a work folder. 77 (skipped) without xdotool and
# xwininfo.
program=$1
tool=$2
root=$3
work=$4
command -v xdotool >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1 || exit 77
rm -rf "$work" && mkdir -p "$work/run" "$work/config" "$work/user/Adopted Kovi" && chmod 700 "$work/run"
"$tool" pet make adult "$work/user/Adopted Kovi/Rex.pet" --name Rex >/dev/null || exit 1
XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy KOVI_TRACE=8 \
    "$program" --root "$root" --user "$work/user" >"$work/output" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

fail() {
    echo "menu walk: $*"
    xwininfo -root -children | sed -n '/children:/,$p'
    tail -20 "$work/output"
    exit 1
}

# The viewable windows directly under the root, top first: "id title" lines.
shown() {
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
        echo "$id $(xwininfo -id "$id" | sed -n 's/^xwininfo: Window id: 0x[0-9a-f]* //p')"
    done
}

# Waits until the program's output has more than $1 lines matching $2 (the program's own signal, no timer).
wait_line() {
    while [ "$(grep -c "$2" "$work/output")" -le "$1" ]; do
        kill -0 $pid 2>/dev/null || fail "the program ended waiting for \"$2\""
        sleep 0.1
    done
}

# The scene is up once the main window is placed.
wait_line 0 "DoUp"
main=$(shown | grep '"Kovi 5"' | head -1 | cut -d' ' -f1)
[ -n "$main" ] || fail "no main window"
geometry=$(xwininfo -id "$main" | sed -n 's/.*-geometry \([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\).*/\3 \4/p')
left=${geometry% *}
top=${geometry#* }
before=$(shown)

opened() { grep -c '^#### Box "[^"]*": ' "$work/output"; }
closed() { grep -c '^#### Box "[^"]*" closed: ' "$work/output"; }
# Boxes open in the program's window now.
open_boxes() { echo $(($(opened) - $(closed))); }

# $1 the keys or clicks that open something, $2 what it is. Waits until a window of the display comes that was not
# there, which must be on top, or a box comes in the program's window, which must then be the top one. Unless $3
# is "stay", Escape then closes what opened (and what that opened) until the windows and boxes are as before.
walk() {
    was=$(shown)
    boxes=$(opened)
    depth=$(open_boxes)
    eval "$1"
    i=0
    while :; do
        now=$(shown)
        new=$(echo "$now" | grep -v -F -x "$was" | head -1)
        if [ -n "$new" ]; then
            [ "$(echo "$now" | head -1)" = "$new" ] || fail "$2 opened $new under another window"
            break
        fi
        if [ "$(opened)" -gt "$boxes" ]; then
            new="box \"$(grep '^#### Box "[^"]*": ' "$work/output" | tail -1 | sed 's/^#### Box "\([^"]*\)".*/\1/')\""
            [ "$(echo "$now" | head -1)" = "$(echo "$was" | head -1)" ] || fail "$2 opened $new under another window"
            break
        fi
        kill -0 $pid 2>/dev/null || fail "the program ended after $2"
        i=$((i + 1))
        [ $i -lt 300 ] || fail "nothing opened for $2"
        sleep 0.1
    done
    echo "ok: $2 opened $new on top"
    [ "$3" = stay ] && return
    i=0
    settled=0
    while [ $settled -lt 2 ]; do
        if [ "$(shown)" = "$was" ] && [ "$(open_boxes)" -eq "$depth" ]; then
            # A box may open another as it goes: all is closed when it stays so.
            settled=$((settled + 1))
            sleep 0.3
            continue
        fi
        settled=0
        xdotool key Escape
        sleep 0.3
        i=$((i + 1))
        [ $i -lt 20 ] || fail "$2 did not close with Escape"
    done
}

at() { xdotool mousemove $((left + $1)) $((top + $2)); }
xdotool mousemove $((left + 500)) $((top + 300))
# The menu bar with the keys: F10, Right to the title, Down opens its menu, Down to the item, Return.
menu() {
    keys="F10"
    n=0
    while [ $n -lt "$1" ]; do keys="$keys Right"; n=$((n + 1)); done
    keys="$keys Down"
    n=0
    while [ $n -le "$2" ]; do keys="$keys Down"; n=$((n + 1)); done
    echo "xdotool key --delay 60 $keys${3:+ $3} Return"
}
walk "$(menu 0 0)" "File, Activate Screen Saver Now"
walk "$(menu 0 1 Right)" "File, Import From, Ruvo 1.0"
walk "$(menu 0 1 'Right Down')" "File, Import From, Mauk 1.0"
walk "$(menu 0 1 'Right Down Down')" "File, Import From, Kovi II"
walk "$(menu 0 1 'Right Down Down Down')" "File, Import From, Kovi 3"
walk "$(menu 0 2)" "File, Select Skinz"
walk "$(menu 0 3)" "File, Exit"
walk "$(menu 1 0)" "Options, General Options"
walk "$(menu 1 1)" "Options, Screen Saver Options"
walk "$(menu 2 0)" "Web, Go To Kovi Publisher"
walk "$(menu 2 1)" "Web, Go To Web Fun Pack"
walk "$(menu 2 2)" "Web, Go To The Kovi Web Site"
# The Go To menu's last items, counted from its end (Up from no choice goes to the last).
walk "xdotool key --delay 60 F10 Right Right Right Down Up Return" "Goto, Exit"
walk "xdotool key --delay 60 F10 Right Right Right Down Up Up Up Return" "Goto, Kovi Publisher"
walk "xdotool key --delay 60 F10 Right Right Right Down Up Up Up Up Return" "Goto, Kovi On The Web"
walk "$(menu 4 0)" "Help, Help"
walk "$(menu 4 2)" "Help, Startup Screens"
walk "$(menu 4 4)" "Help, About Area"
walk "$(menu 4 5)" "Help, About"

# A menu drawn over the scene comes up for a click at $1 $2 of the window; $3 says what.
menu_at() {
    menus=$(grep -c "Menu up" "$work/output")
    at "$1" "$2"
    xdotool click 1
    wait_line "$menus" "Menu up"
    echo "ok: $3 opened its menu"
}
# The case: its Go To button, then the first name tag brings Rex out through its menu.
menu_at 62 453 "the case's Go To"
xdotool key Escape
# Rex may have come out on his own meanwhile: then the tag says it is in use.
menus=$(grep -c "Menu up" "$work/output")
boxes=$(opened)
at 81 478
xdotool click 1
while [ "$(grep -c "Menu up" "$work/output")" -le "$menus" ] && [ "$(opened)" -le "$boxes" ]; do
    kill -0 $pid 2>/dev/null || fail "the program ended after a click on the first name tag"
    sleep 0.1
done
if [ "$(opened)" -gt "$boxes" ]; then
    xdotool key Escape
else
    at 185 478
    xdotool click 1
fi
while [ "$(open_boxes)" -gt 0 ]; do kill -0 $pid 2>/dev/null || fail "the program ended"; sleep 0.1; done
sleep 2
# The pet profile from the case, and each of its buttons.
walk "at 51 478; xdotool click 1" "the case's profile button" stay
# The tree's button shows its generations menu (the pet has no family: one greyed item); Escape closes only it.
menu_at 269 577 "Profile, Family Tree"
xdotool key Escape
sleep 0.5
[ "$(open_boxes)" -eq 1 ] || fail "Escape in the generations menu closed the profile"
! shown | grep -q "Expandable Menu" || fail "Escape left the generations menu up"
walk "at 384 577; xdotool click 1" "Profile, Rename"
walk "at 500 577; xdotool click 1" "Profile, Return"
walk "at 615 577; xdotool click 1" "Profile, Copy"
walk "at 742 577; xdotool click 1" "Profile, Spay/Neuter"
walk "at 762 611; xdotool click 1" "Profile, Help"
menu_at 302 378 "Profile, Pick A Pet"
xdotool key Escape
sleep 0.5
[ "$(open_boxes)" -eq 1 ] || fail "Escape in the pet menu closed the profile"
xdotool key Escape
while [ "$(open_boxes)" -gt 0 ]; do kill -0 $pid 2>/dev/null || fail "the program ended"; sleep 0.1; done
# A tap of Space takes a photo; the photo window's Save box comes above it.
at 500 300
walk "xdotool key space" "Space" stay
walk "at 621 541; xdotool click 1" "Photo, Save"
xdotool key Escape

# The scene still answers a click on a name tag: its menu of pets comes up.
menu_at 81 501 "the second name tag"
xdotool key Escape
if grep -q "ERROR: AddressSanitizer\|runtime error" "$work/output"; then
    cat "$work/output"
    exit 1
fi
exit 0
