#!/bin/sh
# The Windows build's tests of one label (or a ctest pattern of labels) under wine64 (Debian
# puts it outside PATH), with a Wine server kept up for the whole run, which spares each test
# starting Wine anew. The server starts here, so Wine's network calls answer from this
# process's network namespace.
#   ctest-wine.sh BUILD RÓTULO TAREFAS
# The Wine variables (WINEPREFIX, WINEPATH...) come from windows.sh.
set -u
/usr/lib/wine/wineserver -p && /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 || exit 1
# Wine now and then fails to start a process (no output, 0.00 s; seen once in some 600
# starts): a test gets a second start, and one that fails twice fails the run.
ctest --test-dir "$1" -L "$2" --output-on-failure -j "$3" --timeout 120 --repeat until-pass:2
codigo=$?
/usr/lib/wine/wineserver -k
exit $codigo
