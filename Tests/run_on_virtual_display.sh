#!/bin/sh
# Runs a command on a virtual X display; 77 (skipped) where no display can be started.
xvfb-run -a true >/dev/null 2>&1 || exit 77
exec xvfb-run -a "$@"
