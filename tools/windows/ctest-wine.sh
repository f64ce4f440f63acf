#!/bin/sh
# One label of the Windows build's tests under wine64 (Debian puts it outside PATH), with a
# Wine server kept up for the whole run, which spares each test starting Wine anew. The
# server starts here, so Wine's network calls answer from this process's network namespace.
#   ctest-wine.sh BUILD RÓTULO TAREFAS
# The Wine variables (WINEPREFIX, WINEPATH...) come from windows.sh.
set -u
/usr/lib/wine/wineserver -p && /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 || exit 1
ctest --test-dir "$1" -L "$2" --output-on-failure -j "$3" --timeout 120
codigo=$?
/usr/lib/wine/wineserver -k
exit $codigo
