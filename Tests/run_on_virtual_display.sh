#!/bin/sh
# Runs a command on a virtual X display of its own (1280x1024, 24 bits); 77 (skipped) where none can be started.
# The server picks a free display itself and says which once it takes connections, so window tests started
# together never share a display, and a slow start is waited for, not timed out.
command -v Xvfb >/dev/null 2>&1 || exit 77
work=$(mktemp -d) || exit 77
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
while [ ! -s "$work/display" ]; do
    if ! kill -0 $server 2>/dev/null; then
        cat "$work/server.log" >&2
        rm -rf "$work"
        exit 77
    fi
    sleep 0.05
done
DISPLAY=":$(cat "$work/display")" "$@"
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
rm -rf "$work"
exit $status
