#!/bin/sh
# wine_session.sh start|stop: the Wine session the Windows tests run in, in
# the prefix that WINEPREFIX names (in the build tree).
#   start: creates the prefix when it is missing and starts one wine server
#          and Wine's services for the whole test run, so no two tests race
#          to create the prefix or start them. The prefix's user folders
#          (Desktop, Documents, ...) are real folders of the prefix, not
#          links into a home.
#   stop:  ends that prefix's wine server.
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the build tree's Wine prefix}"

case "${1:-}" in
start)
    # Wine's home and temporary folder, which its environment sets.
    mkdir -p "$WINEPREFIX" "${HOME:?}" "${TMPDIR:-/tmp}"
    # Lingers for a minute after the last Wine program, so an interrupted
    # run leaves nothing behind for long. Already running is fine.
    wineserver -p60 >/dev/null 2>&1 </dev/null || true
    # Wine's own services start here, detached from our output: services
    # holding it would keep the test open.
    log="$WINEPREFIX/session.log"
    if [ -f "$WINEPREFIX/system.reg" ]; then
        wineboot </dev/null >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    else
        echo "creating the Wine prefix $WINEPREFIX"
        wineboot -i </dev/null >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    fi
    # Wine makes each a link to the home it sees, which in a prefix made
    # before that home lay in the prefix is the user's.
    for folder in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$folder" ]; then
            rm "$folder"
            mkdir "$folder"
        fi
    done
    ;;
stop)
    wineserver -k 2>/dev/null || true
    ;;
*)
    echo "usage: wine_session.sh start|stop" >&2
    exit 2
    ;;
esac
