#!/usr/bin/env bash
# Talvane's one entry point.
#   ./talvane.sh run [--lab]   build and start the program (--lab: inside the test network)
#   ./talvane.sh test          build and run every test, inside a loopback-only network namespace;
#                              then the unit and gui tests under ASan+UBSan and every fuzz target briefly
#   ./talvane.sh fuzz [SEG]    run every fuzz target for SEG seconds each (default 120)
#   ./talvane.sh bench         build and run the benchmarks inside the test network, one line per figure
#   ./talvane.sh shots [DIR]   render every window offscreen, light and dark, into PNG files in DIR (default shots)
#   ./talvane.sh package       build the Debian package talvane_<version>_<arch>.deb here
#   ./talvane.sh windows       cross-build for Windows x64 and run the tests under wine64
#   ./talvane.sh windows shots [DIR]  the Windows build's windows under wine64, beside Linux's
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
RAIZ=$PWD
BUILD=${TALVANE_BUILD:-$RAIZ/build}

PACOTES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6sql6-sqlite
  libsqlitecpp-dev libsqlite3-dev libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-open-sans fonts-material-design-icons-iconfont
  iproute2 util-linux xvfb xauth libxcb-damage0-dev
  # GIO: GNOME's appearance settings read in process at start-up (and their schema).
  libglib2.0-dev gsettings-desktop-schemas
  pkexec
  # The program's own authentication agent, for desktops that run none.
  libpolkit-agent-1-dev
  dnsmasq isc-dhcp-client busybox iputils-ping iperf3 arp-scan openssl ca-certificates python3
  # dig, the by-hand comparison of the DNS ranking figure.
  bind9-dnsutils
  # traceroute, the yardstick of the hop probe without privileges (lab test and figure).
  traceroute
  # The lab's NetworkManager client (lab.sh up --nm). On a machine that does not run
  # NetworkManager yet, installing it lets the init system start it for the machine's own
  # interfaces unless service starts are held back (policy-rc.d).
  network-manager dbus-daemon polkitd
  procps curl
  # The screen reader's path (lab test): the accessibility bus and its Python client; the
  # test's own session bus comes from dbus-daemon's dbus-run-session, its display from xvfb-run,
  # and xdotool gives new windows the keyboard where no window manager runs.
  at-spi2-core python3-pyatspi xdotool
  ccache
  # The fuzz targets' compiler and its libFuzzer runtime.
  clang libclang-rt-14-dev
  # The icon's renderings, the checks of the menu entry and the software centres' data, and
  # the Debian package (dpkg-shlibdeps; CPack tells executables apart with file).
  librsvg2-bin desktop-file-utils appstream dpkg-dev file
)

# The Windows build: mingw-w64 with posix threads, wine64 to run the tests, the host's moc and
# rcc for the cross-built Qt, apt-get source's unpacking, and ImageMagick, which gathers the
# icon's renderings into the executable's .ico and puts the Windows pictures beside Linux's.
PACOTES_WINDOWS=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine64 qt6-base-dev-tools dpkg-dev imagemagick
)

como_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

instalar_pacotes() {
  local faltando=()
  for p in "${PACOTES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltando+=("$p")
  done
  [ ${#faltando[@]} -eq 0 ] && return 0
  echo "Instalando: ${faltando[*]}"
  como_root apt-get update
  segurar_servicos
  trap 'soltar_servicos' EXIT
  trap 'exit 130' INT TERM
  como_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${faltando[@]}"
  soltar_servicos
  trap - EXIT INT TERM
}

# Installing a package that carries a service (NetworkManager, dnsmasq, polkitd) lets the
# init system start it on this machine, where it could take over the machine's interfaces.
# During the install only, policy-rc.d answers "not now" (101) to every start; what was there
# before is put back afterwards, also when the install fails or is interrupted.
POLITICA_RC=/usr/sbin/policy-rc.d
POLITICA_GUARDADA=""
POLITICA_SEGURA=0

segurar_servicos() {
  if [ -e "$POLITICA_RC" ]; then
    POLITICA_GUARDADA=$(mktemp)
    como_root cp -p "$POLITICA_RC" "$POLITICA_GUARDADA"
  fi
  POLITICA_SEGURA=1
  printf '#!/bin/sh\n# Held back while talvane.sh installs packages.\nexit 101\n' | como_root tee "$POLITICA_RC" >/dev/null
  como_root chmod 755 "$POLITICA_RC"
}

soltar_servicos() {
  [ "$POLITICA_SEGURA" -eq 1 ] || return 0
  if [ -n "$POLITICA_GUARDADA" ]; then
    como_root cp -p "$POLITICA_GUARDADA" "$POLITICA_RC"
    rm -f "$POLITICA_GUARDADA"
    POLITICA_GUARDADA=""
  else
    como_root rm -f "$POLITICA_RC"
  fi
  POLITICA_SEGURA=0
}

# ccache keys objects by paths relative to the clone, and not by the folder the compiler
# runs in (which debug info would otherwise add), so other clones and worktrees of the
# project reuse them; three build flavours need more than ccache's default 5 GB.
usar_ccache() {
  export CCACHE_BASEDIR=$RAIZ CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=15G
}

compilar() {
  usar_ccache
  cmake -S "$RAIZ" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$BUILD" -j "$(nproc)"
}

# ----- Instrumented builds: sanitizers and fuzzers -----

# The unit and gui tests again, built with AddressSanitizer and UBSan in a folder of their
# own; a report ends the test process with an error, so it fails the run. The package tests
# check the installed program, which this folder does not build. -Og with line tables only
# compiles in 2/5 of -O2 -g's time, and the reports still name each frame's file and line.
SANITIZADO=$RAIZ/build-sanitizado
testar_sanitizado() {
  usar_ccache
  cmake -S "$RAIZ" -B "$SANITIZADO" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1 -DNDEBUG" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DTALVANE_SANITIZADORES=ON >/dev/null
  cmake --build "$SANITIZADO" -j "$(nproc)" --target talvane_testes_unit talvane_testes_gui
  isolado env UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$RAIZ/tests/lsan.supp" \
    ctest --test-dir "$SANITIZADO" -L "unit|gui" -LE pacote --output-on-failure -j "$(nproc)"
}

# Every libFuzzer target (tests/fuzz), built with clang in a folder of its own and run for
# $1 seconds each; a finding fails the run and is kept in build-fuzz/tests/fuzz/achados.
FUZZ=$RAIZ/build-fuzz
fuzz() {
  local segundos=$1
  shift
  usar_ccache
  CC=clang CXX=clang++ cmake -S "$RAIZ" -B "$FUZZ" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DTALVANE_FUZZ=ON >/dev/null
  cmake --build "$FUZZ" -j "$(nproc)" --target talvane_fuzz
  isolado env TALVANE_FUZZ_SEGUNDOS="$segundos" ctest --test-dir "$FUZZ" -L fuzz -j "$(nproc)" "$@"
}

# Runs a command in a fresh network namespace that holds only loopback: a stray
# packet towards a real address fails with "Network is unreachable".
isolado() {
  como_root unshare --net -- sh -c 'ip link set lo up && exec "$@"' isolado "$@"
}

# The program inside the test network's client namespace, on the display at
# hand or on a private Xvfb; the network is torn down when the program ends.
LAB=$RAIZ/tests/lab/lab.sh
LAB_ID=run$$
LAB_PROGRAMA=""
LAB_XVFB=""

encerrar_lab() {
  set +e
  if [ -n "$LAB_PROGRAMA" ] && kill "$LAB_PROGRAMA" 2>/dev/null; then wait "$LAB_PROGRAMA"; fi
  como_root "$LAB" --id "$LAB_ID" down
  if [ -n "$LAB_XVFB" ]; then kill "$LAB_XVFB" 2>/dev/null; fi
}

rodar_no_lab() {
  local tela=${DISPLAY:-} pronto _ usuario=() ambiente nome
  trap encerrar_lab EXIT
  trap 'exit 130' INT TERM
  como_root "$LAB" --id "$LAB_ID" up --atraso "$BUILD/tests/lab_atraso" --dono $$
  if [ -z "$tela" ]; then
    # Xvfb stays here; the client reaches it through its socket in /tmp/.X11-unix.
    pronto=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$pronto" >/dev/null 2>&1 &
    LAB_XVFB=$!
    for _ in $(seq 100); do [ -s "$pronto" ] && break; sleep 0.05; done
    tela=:$(cat "$pronto")
    rm -f "$pronto"
    [ "$tela" != : ] || { echo "Xvfb não iniciou" >&2; exit 1; }
    echo "Tela virtual $tela"
  fi
  # The program runs as whoever called this script, with that user's session
  # variables (sudo would drop them), never as root by surprise.
  ambiente=(HOME="$HOME" DISPLAY="$tela" LANG="${LANG:-C.UTF-8}")
  [ "$(id -u)" -eq 0 ] || usuario=(setpriv --reuid="$(id -u)" --regid="$(id -g)" --init-groups)
  for nome in USER XAUTHORITY XDG_RUNTIME_DIR; do
    [ -n "${!nome:-}" ] && ambiente+=("$nome=${!nome}")
  done
  # In the background, so a signal to this script ends the program and the lab at
  # once; a plain command (not como_root, a function) so that $! is the program
  # itself (lab.sh exec replaces itself with it) or the sudo that relays signals.
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" "$LAB" --id "$LAB_ID" exec cliente "${usuario[@]}" env "${ambiente[@]}" "$BUILD/talvane" &
  LAB_PROGRAMA=$!
  wait "$LAB_PROGRAMA"
}

# The benchmarks inside the test network (this part runs inside isolado): each
# figure group in the client, unprivileged where the program runs unprivileged;
# iperf3's server in the internet namespace. Only the figures go to stdout.
BENCH_IPERF=""

encerrar_bench() {
  set +e
  if [ -n "$BENCH_IPERF" ] && kill "$BENCH_IPERF" 2>/dev/null; then wait "$BENCH_IPERF"; fi
  encerrar_lab
}

BENCH_FALHAS=0
bench_no_cliente() {
  timeout 600 "$LAB" --id "$LAB_ID" exec cliente "$@" || BENCH_FALHAS=$((BENCH_FALHAS + 1))
}

medir_no_lab() {
  local bench=$BUILD/bench/talvane_bench mbits _
  local ninguem=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  trap encerrar_bench EXIT
  trap 'exit 130' INT TERM
  "$LAB" --id "$LAB_ID" up --atraso "$BUILD/tests/lab_atraso" --dono $$ >&2
  bench_no_cliente "${ninguem[@]}" "$bench" adaptadores
  bench_no_cliente "${ninguem[@]}" "$bench" eco
  # Hops where neither ping sockets nor raw sockets are allowed.
  "$LAB" --id "$LAB_ID" exec cliente sysctl -q -w net.ipv4.ping_group_range="1 0"
  bench_no_cliente "${ninguem[@]}" "$bench" salto
  "$LAB" --id "$LAB_ID" exec cliente sysctl -q -w net.ipv4.ping_group_range="0 2147483647"
  bench_no_cliente "$bench" vizinhos
  bench_no_cliente "$bench" localizador
  bench_no_cliente "${ninguem[@]}" "$bench" partida
  bench_no_cliente "${ninguem[@]}" "$bench" ranking-dns
  bench_no_cliente "${ninguem[@]}" "$bench" rota
  bench_no_cliente "${ninguem[@]}" "$bench" ping-continuo
  "$LAB" --id "$LAB_ID" exec internet iperf3 -s >/dev/null 2>&1 &
  BENCH_IPERF=$!
  for _ in $(seq 100); do
    [ -n "$("$LAB" --id "$LAB_ID" exec internet ss -Hltn sport = :5201)" ] && break
    sleep 0.05
  done
  for mbits in 20 100 500 off; do
    "$LAB" --id "$LAB_ID" rate "$mbits"
    bench_no_cliente "${ninguem[@]}" "$bench" velocidade "${mbits/off/0}"
  done
  # The idle soak last: it takes the adapter down and moves its address. Ten minutes here,
  # the full hour with TALVANE_OCIOSO_MINUTOS=60.
  local minutos=${TALVANE_OCIOSO_MINUTOS:-10}
  timeout $((minutos * 60 + 120)) "$LAB" --id "$LAB_ID" exec cliente \
    env QT_QPA_PLATFORM=offscreen "$bench" ocioso "$minutos" || BENCH_FALHAS=$((BENCH_FALHAS + 1))
  [ "$BENCH_FALHAS" -eq 0 ]
}

case "${1:-}" in
  run)
    instalar_pacotes
    compilar
    if [ "${2:-}" = --lab ]; then
      rodar_no_lab
      exit
    fi
    exec "$BUILD/talvane"
    ;;
  test)
    instalar_pacotes
    compilar
    isolado ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
    testar_sanitizado
    fuzz 20 --output-on-failure
    ;;
  fuzz)
    instalar_pacotes
    # Each target's closing figures (runs, coverage, corpus) are in its output.
    fuzz "${2:-120}" -V
    ;;
  bench)
    if [ "${2:-}" = --isolado ]; then
      medir_no_lab
      exit
    fi
    instalar_pacotes
    compilar
    isolado env TALVANE_BUILD="$BUILD" TALVANE_OCIOSO_MINUTOS="${TALVANE_OCIOSO_MINUTOS:-10}" \
      "$RAIZ/talvane.sh" bench --isolado
    ;;
  shots)
    # From made-up adapters and probe answers, inside a namespace that holds only
    # loopback: nothing can leave the machine. The files belong to whoever called. The
    # exported HTML reports are then drawn by a real browser, as a user would open them.
    instalar_pacotes chromium
    cmake -S "$RAIZ" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD" --target talvane_fotos
    FOTOS=${2:-shots}
    case "$FOTOS" in /*) ;; *) FOTOS=${OLDPWD:-$RAIZ}/$FOTOS ;; esac
    mkdir -p "$FOTOS"
    DONO=()
    [ "$(id -u)" -eq 0 ] || DONO=(setpriv --reuid="$(id -u)" --regid="$(id -g)" --init-groups)
    isolado "${DONO[@]}" env QT_QPA_PLATFORM=offscreen HOME="$HOME" "$BUILD/tests/talvane_fotos" "$FOTOS"
    # Chromium's sandbox refuses root; the page is a local file in a namespace without network.
    SEM_SANDBOX=()
    [ "$(id -u)" -ne 0 ] || SEM_SANDBOX=(--no-sandbox)
    for pagina in "$FOTOS"/*.html; do
      [ -e "$pagina" ] || continue
      perfil=$(mktemp -d)
      isolado "${DONO[@]}" chromium --headless "${SEM_SANDBOX[@]}" --disable-gpu --hide-scrollbars \
        --user-data-dir="$perfil" --window-size=1000,1400 --screenshot="${pagina%.html}.png" \
        "file://$pagina" 2>/dev/null
      rm -rf "$perfil"
      ls "${pagina%.html}.png"
    done
    ;;
  package)
    # CPack stages the files under the build tree (DESTDIR), never on this machine's root.
    instalar_pacotes
    compilar
    rm -rf "$BUILD/pacote"
    cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$BUILD/pacote"
    cp "$BUILD"/pacote/talvane_*.deb "$RAIZ/"
    ls "$RAIZ"/talvane_*.deb
    ;;
  windows)
    instalar_pacotes "${PACOTES_WINDOWS[@]}"
    BUILD_WINDOWS=${TALVANE_BUILD_WINDOWS:-$RAIZ/build-windows}
    if [ "${2:-}" = shots ]; then
      # The Windows pictures, each beside the Linux build's own of the same window and theme.
      FOTOS=${3:-shots-windows}
      case "$FOTOS" in /*) ;; *) FOTOS=${OLDPWD:-$RAIZ}/$FOTOS ;; esac
      compilar
      LINUX_FOTOS=$(mktemp -d)
      trap 'rm -rf "$LINUX_FOTOS"' EXIT
      isolado env QT_QPA_PLATFORM=offscreen HOME="$HOME" "$BUILD/tests/talvane_fotos" "$LINUX_FOTOS" >/dev/null
      "$RAIZ/tools/windows/windows.sh" "$RAIZ" "$BUILD_WINDOWS" fotos "$FOTOS" "$LINUX_FOTOS"
      exit
    fi
    "$RAIZ/tools/windows/windows.sh" "$RAIZ" "$BUILD_WINDOWS"
    ;;
  *)
    echo "uso: $0 run [--lab] | test | fuzz [segundos] | bench | shots [pasta] | package | windows [shots [pasta]]" >&2
    exit 2
    ;;
esac
